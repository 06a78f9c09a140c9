/*
 * Exports one sheet to a file the user names. Run first settles path and format, because the
 * format decides what follows: a canvas file is written at once, while a picture goes through
 * TExportSheetForm and a progress dialog. The form only holds the choices; Run reads its controls
 * after exec() and copies them into the options for SheetPicture. A cancel in either dialog before
 * writing returns false, and exceptions end in one error message.
 */
#include "sheets/SheetExport.h"

#include "exchange/CanvasExchange.h"
#include "exchange/SheetPicture.h"
#include "model/SheetItem.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <exception>

TExportSheetForm::TExportSheetForm(QWidget *parent, bool picture, int zoom)
    : QDialog(parent)
    , RB_WholeSheet(new QRadioButton(QStringLiteral("&Whole sheet"), this))
    , RB_VisiblePart(new QRadioButton(QStringLiteral("&Visible part"), this))
    , ED_Zoom(new QSpinBox(this))
    , BB_Ok(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("TExportSheetForm"));
    setWindowTitle(QStringLiteral("Export Sheet"));
    RB_WholeSheet->setObjectName(QStringLiteral("RB_WholeSheet"));
    RB_VisiblePart->setObjectName(QStringLiteral("RB_VisiblePart"));
    ED_Zoom->setObjectName(QStringLiteral("ED_Zoom"));
    BB_Ok->setObjectName(QStringLiteral("BB_Ok"));
    RB_WholeSheet->setChecked(true);
    // The range is set before the value, since a spin box clamps to the range it has at that
    // moment and starts with 0 to 99: a zoom of 100 would otherwise become 99.
    ED_Zoom->setRange(10, 10000);
    ED_Zoom->setSingleStep(10);
    ED_Zoom->setSuffix(QStringLiteral(" %"));
    ED_Zoom->setValue(zoom);
    // Without a PNG the zoom stays visible but fixed at the value passed in.
    ED_Zoom->setEnabled(picture);

    auto *form = new QFormLayout;
    // The form layout makes the spin box the buddy of this label, so the "&Z" shortcut leads to
    // it.
    form->addRow(QStringLiteral("&Zoom:"), ED_Zoom);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RB_WholeSheet);
    layout->addWidget(RB_VisiblePart);
    layout->addLayout(form);
    layout->addWidget(BB_Ok);
    connect(BB_Ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(BB_Ok, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

namespace SheetExport {

bool Run(QWidget *parent, TContainer &project, TSheetItem *sheet, const QRect &visiblePart,
    bool showAllRelations)
{
    DialogService::FileRequest request;
    request.title = QStringLiteral("Export Sheet");
    request.filter = QString::fromLatin1(Filter);
    request.defaultExtension = QStringLiteral("png");
    request.fileName = CodePage::toQString(sheet->Caption());
    const auto choice = DialogService::instance().chooseSaveFile(parent, request);
    if (!choice)
        return false;
    const QString &path = choice->path;

    try {
        // An extension typed counts; otherwise the filter chosen says what to write.
        SheetPicture::Options options;
        // A known suffix beats the filter: "plan.CANVAS" is a canvas under any filter, and
        // "plan.svg" stays an SVG under "JSON Canvas", while plain "plan" follows the filter.
        // formatOfSuffix also fills options.format when it knows the suffix.
        const bool canvas
            = QFileInfo(path).suffix().compare(QLatin1String("canvas"), Qt::CaseInsensitive) == 0
            || (!SheetPicture::formatOfSuffix(path, options.format)
                && choice->filter == QLatin1String("JSON Canvas"));
        if (canvas) {
            CanvasExchange::exportFile(project, sheet, path);
            return true;
        }
        if (!SheetPicture::formatOfSuffix(path, options.format)) {
            // Reached only when the suffix names no picture format. With neither filter matching,
            // the format is left alone.
            if (choice->filter == QLatin1String("SVG Drawing"))
                options.format = SheetPicture::Format::Svg;
            else if (choice->filter == QLatin1String("PDF Document"))
                options.format = SheetPicture::Format::Pdf;
        }
        TExportSheetForm form(parent, options.format == SheetPicture::Format::Png, 100);
        if (form.exec() != QDialog::Accepted)
            return false;
        options.zoom = form.ED_Zoom->value();
        options.showAllRelations = showAllRelations;
        // With the whole sheet chosen, options.part is left as it was constructed.
        if (form.RB_VisiblePart->isChecked())
            options.part = visiblePart;

        // Starts with a placeholder range of 0 to 1 until the first callback brings the real
        // total. As a local of the try block it is gone before an error message appears.
        QProgressDialog progress(
            QStringLiteral("Exporting \"%1\"...").arg(QFileInfo(path).fileName()),
            QStringLiteral("Cancel"), 0, 1, parent);
        progress.setObjectName(QStringLiteral("PD_Export"));
        progress.setWindowTitle(QStringLiteral("Export Sheet"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        progress.setValue(0);
        const bool written
            = SheetPicture::write(project, sheet, options, path, [&](int done, int total) {
                  // The maximum comes first, or a step such as 3 of 8 would lie outside the old
                  // range. For a modal dialog setValue also processes events, so a click on Cancel
                  // is seen by the wasCanceled call after it; returning false tells the writer to
                  // stop.
                  progress.setMaximum(total);
                  progress.setValue(done);
                  return !progress.wasCanceled();
              });
        return written;
    } catch (const std::exception &e) {
        DialogService::error(parent, QString::fromStdString(e.what()));
        return false;
    }
}

} // namespace SheetExport
