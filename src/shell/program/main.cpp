/*
 * Starts the program: sets up the application and help address, builds the main window, runs the
 * event loop and stores the settings at its end.
 */
#include "shell/Main.h"
#include "platform/Help.h"
#include "shell/About.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

/** The help site: the build setting, else the installed pages, else the source tree's. */
QUrl helpSite()
{
    const QString configured = QStringLiteral(BRIX_HELP_SITE);
    if (!configured.isEmpty())
        return QUrl::fromUserInput(configured);
    // Needs the application object, which supplies the program's directory. For a program in
    // /opt/brix/bin this resolves to /opt/brix/share/brix/help.
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .absoluteFilePath(QStringLiteral("../share/brix/help"));
    if (QFileInfo::exists(installed + QStringLiteral("/index.htm")))
        return QUrl::fromLocalFile(QDir::cleanPath(installed));
    return QUrl::fromLocalFile(QStringLiteral(BRIX_SOURCE_HELP_DIR));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brix"));
    QApplication::setOrganizationName(QStringLiteral("Orrel"));
    Help::setSiteAddress(helpSite());

    TQivMain main;
    main.CreateProgramWindows();
    const QString website = QStringLiteral(BRIX_WEBSITE);
    // Without a configured website the help index is used, so the help address must already be
    // set.
    main.AboutBox()->SetWebsite(
        website.isEmpty() ? Help::pageUrl(QStringLiteral("index.htm")) : QUrl(website));
    const QStringList arguments = QApplication::arguments();
    // Made absolute now, while the current directory is still the one a relative path refers to.
    if (arguments.size() > 1)
        main.SetStartProject(QFileInfo(arguments.at(1)).absoluteFilePath());
    main.show();
    const int result = QApplication::exec();
    // Runs after the event loop, while the main window still exists.
    main.StoreSettings();
    return result;
}
