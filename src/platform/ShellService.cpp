/*
 * Routes requests to open or start something through one replaceable service. instance() returns
 * the installed service or, without one, a built-in Qt service that lives until the program exits.
 * The recording service launches nothing and notes each request.
 */
#include "platform/ShellService.h"

#include <QDesktopServices>
#include <QProcess>

namespace {

ShellService *&installed()
{
    static ShellService *service = nullptr;
    return service;
}

} // namespace

ShellService &ShellService::instance()
{
    static QtShellService real;
    // The installed service is not owned, so it must be uninstalled before it is destroyed.
    return installed() ? *installed() : real;
}

void ShellService::setInstance(ShellService *service)
{
    installed() = service;
}

bool QtShellService::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool QtShellService::openFile(const QString &path)
{
    // fromLocalFile() keeps characters such as '#' part of the path instead of starting a URL
    // fragment.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtShellService::startProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool RecordingShellService::openUrl(const QUrl &url)
{
    m_calls.push_back({ Kind::Url, url.toString(), {} });
    return m_succeeds;
}

bool RecordingShellService::openFile(const QString &path)
{
    m_calls.push_back({ Kind::File, path, {} });
    return m_succeeds;
}

bool RecordingShellService::startProgram(const QString &program, const QStringList &arguments)
{
    m_calls.push_back({ Kind::Program, program, arguments });
    return m_succeeds;
}
