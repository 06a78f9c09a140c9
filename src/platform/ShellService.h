#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

/**
 * Hands files and web addresses to their default programs and starts programs, as the Windows
 * shell's "open" verb did. Windows call only the installed ShellService; tests install a
 * RecordingShellService and read back the calls.
 */
class ShellService
{
public:
    virtual ~ShellService() = default;

    /** Opens a web address (or a file:// URL) with its default program; false on failure. */
    virtual bool openUrl(const QUrl &url) = 0;
    /** Opens a local file with its default program. */
    virtual bool openFile(const QString &path) = 0;
    /** Starts a program detached from this one. */
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;

    static ShellService &instance();
    /** Installs a service not owned here; nullptr goes back to the real one. */
    static void setInstance(ShellService *service);
};

/** QDesktopServices and QProcess::startDetached. */
class QtShellService : public ShellService
{
public:
    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
};

/** Test double: records every call and reports success (or the failure set for it). */
class RecordingShellService : public ShellService
{
public:
    enum class Kind
    {
        Url,
        File,
        Program
    };
    struct Call
    {
        Kind kind;
        QString target; // URL text, file path or program
        QStringList arguments;
    };

    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;

    const std::vector<Call> &calls() const { return m_calls; }
    void setSucceeds(bool succeeds) { m_succeeds = succeeds; }
    void clear() { m_calls.clear(); }

private:
    std::vector<Call> m_calls;
    bool m_succeeds = true;
};
