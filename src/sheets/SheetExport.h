#pragma once

#include <QDialog>
#include <QRect>

class QDialogButtonBox;
class QRadioButton;
class QSpinBox;
class TContainer;
class TSheetItem;

/**
 * The choices of "Export Sheet..." once the file is chosen: the whole sheet or only the part the
 * window shows, and for a PNG picture its zoom (100 % at first).
 */
class TExportSheetForm : public QDialog
{
    Q_OBJECT

public:
    TExportSheetForm(QWidget *parent, bool picture, int zoom);

    QRadioButton *RB_WholeSheet;
    QRadioButton *RB_VisiblePart;
    QSpinBox *ED_Zoom;
    QDialogButtonBox *BB_Ok;
};

/**
 * "Export Sheet...": the save chooser (PNG, SVG, PDF or JSON Canvas, by its filter), the choices,
 * and the export with a progress dialog that can cancel it once it takes over half a second.
 * Failures and refusals (a PNG too large) are shown as error messages; nothing is written then.
 */
namespace SheetExport {

inline constexpr const char *Filter
    = "PNG Picture|*.png|SVG Drawing|*.svg|PDF Document|*.pdf|JSON Canvas|*.canvas";

/**
 * Runs the command for the sheet as its window draws it; visiblePart is the part the window
 * shows, in sheet units. Returns true when a file was written.
 */
bool Run(QWidget *parent, TContainer &project, TSheetItem *sheet, const QRect &visiblePart,
    bool showAllRelations);

} // namespace SheetExport
