/*
 * Judges words against a Hunspell dictionary, found as a .aff/.dic pair in the dictionary folders,
 * together with the personal and ignored words. Loading is lazy: ensureLoaded() reads the personal
 * list, picks a language and loads it on first need. Text passes through encode() on its way into
 * Hunspell and decode() on its way back, because each dictionary has its own encoding. Verdicts
 * are kept in m_known, which must be cleared or corrected whenever a word's standing changes.
 */
#include "platform/SpellChecker.h"

#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

namespace {

const QString kLanguageValue = QStringLiteral("SpellLanguage");
const QString kCheckValue = QStringLiteral("SpellCheck");

QStringList &folderOverride()
{
    static QStringList folders;
    return folders;
}

QString &personalOverride()
{
    static QString path;
    return path;
}

/** Hunspell's names for encodings ("ISO8859-1", "microsoft-cp1251") as the codec layer knows them.
 */
QByteArray codecName(const std::string &set)
{
    QByteArray name = QByteArray::fromStdString(set).trimmed();
    if (name.isEmpty())
        return "ISO-8859-1"; // an .aff without SET
    // "ISO8859-1" becomes "ISO-8859-1", and below "microsoft-cp1251" loses its first 12 characters
    // to become "windows-1251".
    if (name.startsWith("ISO8859-"))
        name.insert(3, '-');
    else if (name.startsWith("microsoft-cp"))
        name = "windows-" + name.mid(12);
    return name;
}

} // namespace

SpellChecker &SpellChecker::instance()
{
    static SpellChecker checker;
    return checker;
}

// Defined here because the header only forward-declares Hunspell and the codecs, and unique_ptr
// needs the complete types to delete them.
SpellChecker::~SpellChecker() = default;

QStringList SpellChecker::dictionaryFolders()
{
    // An override replaces the search entirely; setting an empty list brings the standard folders
    // back.
    if (!folderOverride().isEmpty())
        return folderOverride();
    QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
        QStringLiteral("hunspell"), QStandardPaths::LocateDirectory);
    const QString system = QStringLiteral("/usr/share/hunspell");
    if (!folders.contains(system))
        folders << system;
    return folders;
}

void SpellChecker::setDictionaryFolders(const QStringList &folders)
{
    folderOverride() = folders;
}

QString SpellChecker::personalListFile()
{
    if (!personalOverride().isEmpty())
        return personalOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/personal-words.txt");
}

void SpellChecker::setPersonalListFile(const QString &path)
{
    personalOverride() = path;
}

QStringList SpellChecker::languages() const
{
    QStringList out;
    for (const QString &folder : dictionaryFolders()) {
        const QDir dir(folder);
        for (const QFileInfo &dic : dir.entryInfoList({ QStringLiteral("*.dic") }, QDir::Files)) {
            const QString name = dic.completeBaseName();
            // A .dic without its .aff cannot be loaded, so it is not listed. A name found in
            // several folders is listed once.
            if (dir.exists(name + QStringLiteral(".aff")) && !out.contains(name))
                out << name;
        }
    }
    out.sort();
    return out;
}

QString SpellChecker::pathOf(const QString &language) const
{
    // The first folder holding both files wins, so the folder order decides between dictionaries
    // of the same name.
    for (const QString &folder : dictionaryFolders()) {
        const QString base = folder + QLatin1Char('/') + language;
        if (QFileInfo::exists(base + QStringLiteral(".dic"))
            && QFileInfo::exists(base + QStringLiteral(".aff")))
            return base;
    }
    return {};
}

QString SpellChecker::pickLanguage() const
{
    const QStringList installed = languages();
    const QString stored = Settings().readString(kLanguageValue);
    if (installed.contains(stored))
        return stored;
    // No choice made yet (or its dictionary is gone): the user's locale, then its language.
    const QString locale = QLocale().name();
    if (installed.contains(locale))
        return locale;
    // The underscore stays in the prefix so that only whole language codes match: with the locale
    // "de_AT", "de_" finds "de_DE", while "fi_" does not find "fil_PH".
    const QString prefix = locale.section(QLatin1Char('_'), 0, 0) + QLatin1Char('_');
    for (const QString &name : installed) {
        if (name.startsWith(prefix))
            return name;
    }
    if (installed.contains(QStringLiteral("en_US")))
        return QStringLiteral("en_US");
    // Gives an empty string when nothing is installed, which load() takes as no dictionary.
    return installed.value(0);
}

void SpellChecker::ensureLoaded()
{
    if (m_loaded)
        return;
    // Set even if no dictionary turns up, so that the folders are not searched again for every
    // word.
    m_loaded = true;
    // The personal words must be in m_personal before load() runs, as it hands them to Hunspell.
    QFile list(personalListFile());
    if (list.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : list.readAll().split('\n')) {
            const QString word = QString::fromUtf8(line).trimmed();
            if (!word.isEmpty())
                m_personal.insert(word);
        }
    }
    load(pickLanguage());
}

bool SpellChecker::load(const QString &language)
{
    // The remembered verdicts belong to the previous dictionary.
    m_known.clear();
    const QString base = language.isEmpty() ? QString() : pathOf(language);
    if (base.isEmpty()) {
        m_hunspell.reset();
        m_language.clear();
        return false;
    }
    m_hunspell
        = std::make_unique<Hunspell>(QFile::encodeName(base + QStringLiteral(".aff")).constData(),
            QFile::encodeName(base + QStringLiteral(".dic")).constData());
    const QByteArray codec = codecName(m_hunspell->get_dict_encoding());
    m_encoder = std::make_unique<QStringEncoder>(codec.constData());
    m_decoder = std::make_unique<QStringDecoder>(codec.constData());
    // Both directions fall back together, so that encoding and decoding always use the same
    // character set.
    if (!m_encoder->isValid() || !m_decoder->isValid()) {
        m_encoder = std::make_unique<QStringEncoder>(QStringConverter::Latin1);
        m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Latin1);
    }
    m_language = language;
    std::string bytes;
    // A new Hunspell object knows nothing of words added to the earlier one. Those its encoding
    // cannot hold are skipped here but still accepted by isCorrect() through m_personal.
    for (const QString &word : std::as_const(m_personal)) {
        if (encode(word, bytes))
            m_hunspell->add(bytes);
    }
    return true;
}

// Needs a loaded dictionary, since load() creates m_encoder along with m_hunspell. On failure, out
// is left untouched.
bool SpellChecker::encode(const QString &word, std::string &out) const
{
    // The conversion to QByteArray is what runs the encoder, so hasError() means something only
    // after it.
    const QByteArray bytes = m_encoder->encode(word);
    if (m_encoder->hasError()) {
        // Without this the error would stick and the next word would be refused too.
        m_encoder->resetState();
        return false;
    }
    out.assign(bytes.constData(), size_t(bytes.size()));
    return true;
}

QString SpellChecker::decode(const std::string &bytes) const
{
    return m_decoder->decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

QString SpellChecker::language()
{
    ensureLoaded();
    return m_language;
}

bool SpellChecker::setLanguage(const QString &language)
{
    ensureLoaded();
    if (language == m_language)
        return true;
    // Checked before load(), which would drop the current dictionary on finding none.
    if (pathOf(language).isEmpty())
        return false;
    load(language);
    Settings().writeString(kLanguageValue, language);
    emit changed();
    return true;
}

bool SpellChecker::isEnabled()
{
    // A missing setting counts as on, and any value but 0 does too.
    if (m_enabled < 0)
        m_enabled = Settings().readInteger(kCheckValue).value_or(1) != 0 ? 1 : 0;
    return m_enabled == 1;
}

void SpellChecker::setEnabled(bool enabled)
{
    if (isEnabled() == enabled)
        return;
    m_enabled = enabled ? 1 : 0;
    Settings().writeInteger(kCheckValue, m_enabled);
    emit changed();
}

bool SpellChecker::isCorrect(const QString &word)
{
    ensureLoaded();
    // With no dictionary every word fails, even ignored and personal ones, and nothing is
    // remembered.
    if (!m_hunspell)
        return false;
    const auto known = m_known.constFind(word);
    if (known != m_known.constEnd())
        return *known;
    bool correct = m_ignored.contains(word) || m_personal.contains(word);
    std::string bytes;
    // A word the dictionary's encoding cannot hold is not in it; one longer than Hunspell
    // looks at is beyond judging and left alone.
    if (!correct && encode(word, bytes))
        correct = bytes.size() >= MAXWORDLEN || m_hunspell->spell(bytes);
    m_known.insert(word, correct);
    return correct;
}

QStringList SpellChecker::suggestions(const QString &word)
{
    ensureLoaded();
    QStringList out;
    std::string bytes;
    // The dictionary test comes first because encode() relies on it.
    if (!m_hunspell || !encode(word, bytes) || bytes.size() >= MAXWORDLEN)
        return out;
    for (const std::string &s : m_hunspell->suggest(bytes)) {
        if (out.size() == kMaxSuggestions)
            break;
        out << decode(s);
    }
    return out;
}

void SpellChecker::ignoreAll(const QString &word)
{
    // m_ignored outlives a change of language, while the entry in m_known replaces an earlier
    // "wrong" verdict at once.
    m_ignored.insert(word);
    m_known.insert(word, true);
    emit changed();
}

bool SpellChecker::addToPersonal(const QString &word)
{
    // The whole list is rewritten below, so the saved words must be read first or they would be
    // lost.
    ensureLoaded();
    m_personal.insert(word);
    m_known.insert(word, true);
    std::string bytes;
    if (m_hunspell && encode(word, bytes))
        m_hunspell->add(bytes);
    // Sent before saving: the word counts for this run even if the file cannot be written.
    emit changed();

    QStringList words(m_personal.begin(), m_personal.end());
    words.sort();
    const QString path = personalListFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(words.join(QLatin1Char('\n')).toUtf8() + '\n');
    // The old list is replaced only here. A failed write also makes commit() return false, so
    // write() needs no check of its own.
    return file.commit();
}

void SpellChecker::reset()
{
    // Clearing m_loaded makes the next query load everything again; the folder and file overrides
    // stay in force.
    m_hunspell.reset();
    m_language.clear();
    m_loaded = false;
    m_enabled = -1;
    m_ignored.clear();
    m_personal.clear();
    m_known.clear();
}
