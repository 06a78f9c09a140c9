/*
 * Writes a project to a workbook and asks the desktop to open it. Button1Click turns the project
 * into an absolute path, which is the key into m_chosen; only a path without an entry brings up
 * the save chooser, preset from DefaultPath. Writing and opening are separate steps, so a workbook
 * that nothing can open still counts as exported.
 */
#include "sheets/QivToExcel.h"

#include "model/Container.h"
#include "model/Errors.h"
#include "model/SpreadsheetLayout.h"
#include "platform/DialogService.h"
#include "platform/ShellService.h"
#include "platform/SpreadsheetWriter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

/** Keeps the wait cursor up while the workbook is written. */
class TWaitCursor
{
public:
    // Qt stacks override cursors, so each one set needs exactly one restore; a copy of this object
    // would restore twice.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

} // namespace

QString TQivToExcl::DefaultPath(const QString &projectFile)
{
    const QFileInfo project(projectFile);
    // Only the last suffix is replaced: "Ideas.v2.brx" gives "Ideas.v2.xlsx".
    return QDir(project.absolutePath())
        .filePath(project.completeBaseName() + QStringLiteral(".xlsx"));
}

QString TQivToExcl::Button1Click(QWidget *parent, const TContainer &project, const QString &title)
{
    // A project that has no file yet is named as a new one is, in the documents folder.
    const QString projectFile = project.FileName.empty()
        ? QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
              .filePath(QStringLiteral("Noname.brx"))
        : QFileInfo(QFile::decodeName(QByteArray::fromStdString(project.FileName)))
              .absoluteFilePath();
    auto chosen = m_chosen.find(projectFile);
    if (chosen == m_chosen.end()) {
        const QFileInfo preset(DefaultPath(projectFile));
        DialogService::FileRequest request;
        request.title = QStringLiteral("Export to Excel");
        request.filter = QStringLiteral("Excel workbook|*.xlsx");
        request.defaultExtension = QStringLiteral("xlsx");
        request.initialFolder = preset.absolutePath();
        request.fileName = preset.fileName();
        request.askBeforeOverwriting = true;
        const std::optional<QString> path = DialogService::instance().saveFile(parent, request);
        // A cancelled chooser stores nothing, so the next export asks again.
        if (!path || path->isEmpty())
            return {};
        chosen = m_chosen.emplace(projectFile, QFileInfo(*path).absoluteFilePath()).first;
    }
    const QString target = chosen->second;
    try {
        // Lives inside the try block, so a throw restores the cursor before the handler shows its
        // message. Exceptions other than EBrixError pass on to the caller.
        TWaitCursor wait;
        SpreadsheetWriter::write(target, SpreadsheetLayout(project, title.toStdString()));
    } catch (const EBrixError &error) {
        DialogService::error(parent, QString::fromStdString(error.what()));
        return {};
    }
    if (!ShellService::instance().openFile(target))
        DialogService::information(parent,
            QStringLiteral("No spreadsheet application could be started. The workbook was written "
                           "to %1.")
                .arg(QDir::toNativeSeparators(target)));
    return target;
}
