#include "launcher/Launcher.h"

#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "platform/ShellService.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString ProjectInDocuments = QStringLiteral("/My Brix files/Example project/Sampler.brx");
const QString ProgramName = QStringLiteral("Brix18");

/** The first folder of the list that exists, else the last one. */
QString firstExisting(const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (QFileInfo(folder).isDir())
            return QDir::cleanPath(folder);
    }
    return folders.isEmpty() ? QString() : QDir::cleanPath(folders.last());
}

} // namespace

QString TLauncher::Title()
{
    return QStringLiteral("Brix_Tamsel");
}

TLauncher::Places TLauncher::Installed()
{
    Places places;
    places.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QDir own(QCoreApplication::applicationDirPath());
    // Beside an installed launcher the example lies under the prefix's data folder; a launcher
    // run from the build tree takes the one in the source tree.
    places.example
        = firstExisting({ own.absoluteFilePath(QStringLiteral(BRIX_RELATIVE_EXAMPLE_DIR)),
            QStringLiteral(BRIX_INSTALLED_EXAMPLE_DIR), QStringLiteral(BRIX_SOURCE_EXAMPLE_DIR) });
    const QString beside = own.absoluteFilePath(ProgramName);
    const QString installed
        = QDir(QStringLiteral(BRIX_INSTALLED_BIN_DIR)).absoluteFilePath(ProgramName);
    places.program
        = QFileInfo(beside).isFile() || !QFileInfo(installed).isFile() ? beside : installed;
    return places;
}

QString TLauncher::ExampleProject(const QString &documents)
{
    return documents + ProjectInDocuments;
}

bool TLauncher::CopyExample(const QString &exampleFolder, const QString &projectFile)
{
    const QDir source(exampleFolder);
    const QDir target = QFileInfo(projectFile).absoluteDir();
    const QString projectName = QFileInfo(projectFile).fileName();
    if (!source.exists() || !QDir().mkpath(target.absolutePath()))
        return false;
    bool complete = true;
    auto copy = [&](const QString &relative) {
        const QString to = target.absoluteFilePath(relative);
        if (QFileInfo(to).isFile())
            return; // the user's, or copied by an earlier run
        QDir().mkpath(QFileInfo(to).absolutePath());
        // QFile::copy writes a temporary file and renames it, so a broken copy leaves no part.
        if (!QFile::copy(source.absoluteFilePath(relative), to))
            complete = false;
    };
    QDirIterator files(
        source.absolutePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = source.relativeFilePath(files.next());
        if (relative != projectName)
            copy(relative);
    }
    if (!complete)
        return false;
    copy(projectName);
    return complete && QFileInfo(projectFile).isFile();
}

bool TLauncher::Run(const Places &places)
{
    const QString project = ExampleProject(places.documents);
    // Nothing else on this platform puts the example into the documents folder.
    if (!QFileInfo::exists(project))
        CopyExample(places.example, project);

    Settings settings;
    if (!settings.writeString(QStringLiteral("LastProject"), project)) {
        DialogService::instance().message(nullptr, DialogService::Icon::Error,
            DialogService::Buttons::Ok,
            QStringLiteral("Failed to set data for 'LastProject' in %1").arg(Settings::fileName()),
            Title());
        return false;
    }
    QCoreApplication::processEvents();
    // Whether the main program starts is not reported: there is nobody left to tell.
    ShellService::instance().startProgram(places.program, {});
    return true;
}
