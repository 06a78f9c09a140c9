#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The main key maps onto the file's top level so that the file reads like the registry key.
// Other keys become INI groups named by their path.
constexpr char KeyMarker[] = "_key";

// Holds the override behind fileName(); an empty string means that there is none, so setFileName()
// with an empty path acts like resetFileName().
QString &overriddenFile()
{
    static QString path;
    return path;
}

QSettings openStore()
{
    return QSettings(Settings::fileName(), QSettings::IniFormat);
}

} // namespace

const std::initializer_list<Settings::Key> &Settings::keys()
{
    using T = Settings::Type;
    static const std::initializer_list<Key> table = {
        { "LastProject", T::String, "" },
        { "MainTop", T::Integer, "65" },
        { "MainLeft", T::Integer, "95" },
        { "MainHeight", T::Integer, "710" },
        { "MainWidth", T::Integer, "960" },
        { "FontNaam", T::String, "" },
        { "FontMaat", T::Integer, nullptr },
        { "NoteTop", T::Integer, nullptr },
        { "NoteLeft", T::Integer, nullptr },
        { "NoteHeight", T::Integer, nullptr },
        { "NoteWidth", T::Integer, nullptr },
        { "OvlTop", T::Integer, nullptr },
        { "OvlLeft", T::Integer, nullptr },
        { "OvlHeight", T::Integer, nullptr },
        { "OvlWidth", T::Integer, nullptr },
        { "SearchTop", T::Integer, nullptr },
        { "SearchLeft", T::Integer, nullptr },
        { "SearchHeight", T::Integer, nullptr },
        { "SearchWidth", T::Integer, nullptr },
        { "MRU1", T::String, nullptr },
        { "MRU2", T::String, nullptr },
        { "MRU3", T::String, nullptr },
        { "MRU4", T::String, nullptr },
        { "LocateWorkFiles", T::String, "" },
        { "WorkFileAutoSaveHours", T::String, "1" },
        { "WorkFileAutoSaveMinutes", T::String, "0" },
        { "LocateBackupWorkFiles", T::String, "" },
        // The project that was open when the backup file was chosen.
        { "LocateBackupWorkFilesProject", T::String, "" },
        { "BackupWorkFileAutoSaveHours", T::String, "6" },
        { "BackupWorkFileAutoSaveMinutes", T::String, "0" },
        // The bounds of a project's undo history; the oldest steps go first.
        { "UndoSteps", T::Integer, "200" },
        { "UndoMegabytes", T::Integer, "256" },
        // Minutes between two recovery copies of a project with unsaved changes; 0: only after
        // pauses in editing.
        { "RecoveryMinutes", T::Integer, "2" },
        // The spelling dictionary chosen in the editor (absent: the one of the user's locale)
        // and whether the editor marks misspelt words.
        { "SpellLanguage", T::String, nullptr },
        { "SpellCheck", T::Integer, "1" },
    };
    return table;
}

const Settings::Key *Settings::find(const QString &name)
{
    // A linear, case-sensitive search: "mru1" does not find "MRU1".
    for (const Key &key : keys()) {
        if (name == QLatin1String(key.name))
            return &key;
    }
    return nullptr;
}

Settings::Settings(const QString &keyPath)
    : m_keyPath(keyPath)
{ }

QString Settings::fileName()
{
    if (!overriddenFile().isEmpty())
        return overriddenFile();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Orrel/Brix.ini");
}

void Settings::setFileName(const QString &path)
{
    overriddenFile() = path;
}

void Settings::resetFileName()
{
    overriddenFile().clear();
}

QString Settings::group() const
{
    // The match ignores case but needs the leading backslash. "\Software\Orrel\Brix\Sub" is
    // another key and becomes the group "Software/Orrel/Brix/Sub".
    if (m_keyPath.compare(MainKey, Qt::CaseInsensitive) == 0)
        return {};
    QString path = m_keyPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

QString Settings::fullName(const QString &name) const
{
    const QString g = group();
    return g.isEmpty() ? name : g + QLatin1Char('/') + name;
}

bool Settings::keyExists() const
{
    if (!QFileInfo::exists(fileName()))
        return false;
    // The main key has no group of its own, so the file's existence stands for it, even when the
    // file is empty.
    if (group().isEmpty())
        return true;
    QSettings store = openStore();
    store.beginGroup(group());
    // An INI group exists only through its contents, hence the marker that createKey() writes.
    // Values in deeper groups do not count here.
    return !store.childKeys().isEmpty();
}

void Settings::createKey()
{
    if (keyExists())
        return;
    QDir().mkpath(QFileInfo(fileName()).absolutePath());
    QSettings store = openStore();
    if (!group().isEmpty())
        store.setValue(fullName(QLatin1String(KeyMarker)), true);
    // QSettings delays its writes, so the check for the file below needs this sync first.
    store.sync();
    if (!QFileInfo::exists(fileName())) {
        // QSettings writes nothing for an empty store; the key must exist all the same.
        QFile file(fileName());
        // Opening for writing truncates, which is harmless here because the file was just found to
        // be absent.
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
}

bool Settings::exists(const QString &name) const
{
    return openStore().contains(fullName(name));
}

QString Settings::readString(const QString &name) const
{
    return openStore().value(fullName(name)).toString();
}

std::optional<int32_t> Settings::readInteger(const QString &name) const
{
    const QVariant value = openStore().value(fullName(name));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    // INI values come back as text. " 42 " gives 42, while "12abc" and the overflowing
    // "3000000000" give no integer.
    const int number = value.toString().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

bool Settings::writeString(const QString &name, const QString &value)
{
    createKey();
    QSettings store = openStore();
    store.setValue(fullName(name), value);
    // The store's own status: a fresh store opened by sync() would have nothing left to fail on.
    store.sync();
    return store.status() == QSettings::NoError;
}

bool Settings::writeInteger(const QString &name, int32_t value)
{
    createKey();
    QSettings store = openStore();
    store.setValue(fullName(name), value);
    // The store's own status: a fresh store opened by sync() would have nothing left to fail on.
    store.sync();
    return store.status() == QSettings::NoError;
}

void Settings::remove(const QString &name)
{
    QSettings store = openStore();
    // QSettings also removes whatever is stored below this name. The key's marker stays, so a key
    // made by createKey() outlives its last value.
    store.remove(fullName(name));
}

bool Settings::sync()
{
    QSettings store = openStore();
    store.sync();
    // The stores used by the write methods are gone by now, and their status with them; this is
    // where a failure reaches the caller.
    return store.status() == QSettings::NoError;
}
