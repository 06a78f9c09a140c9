#pragma once

#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "platform/ShellService.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QtGlobal>
#include <optional>

/** Copies the sample project's data files into folder under the given base name. */
inline QString copySample(const QString &folder, const QString &base)
{
    QDir().mkpath(folder);
    for (const char *suffix : { "_Sht", "_Not", "_Rel", "_Pos", "_Att", "_Lnk" }) {
        const QString from
            = QStringLiteral(BRIX_FIXTURES "/data/Sample%1.dat").arg(QLatin1String(suffix));
        const QString to
            = QDir(folder).filePath(base + QLatin1String(suffix) + QStringLiteral(".dat"));
        QFile::remove(to);
        if (!QFile::copy(from, to))
            qFatal("cannot copy fixture");
    }
    const QString project = QDir(folder).filePath(base + QStringLiteral(".brx"));
    QFile file(project);
    if (!file.open(QIODevice::WriteOnly) || file.write("[Brix]\r\nVersion=7.0\r\n") < 0)
        qFatal("cannot write the project file");
    return project;
}

/** The project file and its six data files, one after the other, as a save left them. */
inline QByteArray savedBytes(const QString &project)
{
    QByteArray all;
    QString base = project;
    base.chop(4); // ".brx"
    for (const char *suffix : { "", "_Sht", "_Not", "_Rel", "_Pos", "_Att", "_Lnk" }) {
        const QString path
            = suffix[0] ? base + QLatin1String(suffix) + QStringLiteral(".dat") : project;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read a saved file");
        all += path.toUtf8() + '\n' + file.readAll();
    }
    return all;
}

/**
 * What every main-window test runs in: a home of its own (so its documents folder), its own
 * settings file and current directory, scripted dialogs and a recording shell.
 */
class ShellTestEnvironment
{
public:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_previousHome = qgetenv("HOME");
    }
    void cleanupTestCase() { qputenv("HOME", m_previousHome); }
    void init()
    {
        m_dir.emplace();
        qputenv("HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("home"))));
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        Settings::setFileName(m_dir->filePath(QStringLiteral("config/Orrel/Brix.ini")));
        m_dialogs.clear();
        DialogService::setInstance(&m_dialogs);
        ShellService::setInstance(&m_shell);
    }
    /** False when a scripted answer was left over or a dialog went unanswered. */
    bool cleanup()
    {
        const bool answered = m_dialogs.unanswered() == 0 && m_dialogs.allAnswersUsed();
        DialogService::setInstance(nullptr);
        ShellService::setInstance(nullptr);
        Settings::resetFileName();
        QDir::setCurrent(m_previousDir);
        return answered;
    }

    std::optional<QTemporaryDir> m_dir;
    ScriptedDialogService m_dialogs;
    RecordingShellService m_shell;

private:
    QByteArray m_previousHome;
    QString m_previousDir;
};
