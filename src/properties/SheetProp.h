#pragma once

#include "properties/PropertyForm.h"

#include <QColor>
#include <QListWidget>

#include <functional>
#include <vector>

class QAction;
class QFrame;
class QPrinter;
class QSplitter;
class QTextDocument;
class RichEdit;
class RichRuler;
class TContainer;
class TNoteItem;
class TSheetItem;
class TSheetPrp;

/** The sheet window's note list: icons of the notes on the sheet, dragged as notes. */
class TSheetNoteList : public QListWidget
{
    Q_OBJECT

public:
    static constexpr int NoteRole = Qt::UserRole + 1;
    static constexpr int IconRole = Qt::UserRole + 2;

    explicit TSheetNoteList(TSheetPrp *owner);
    /** The notes of the selected entries, in list order. */
    std::vector<TNoteItem *> SelectedNotes() const;
    static TNoteItem *EntryNote(const QListWidgetItem *entry);

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    TSheetPrp *m_owner;
};

/**
 * The sheet window: a sheet's caption, colour, size and description, the notes it collects and
 * a read-only document of their captions and texts, which prints together with the description.
 */
class TSheetPrp : public TPropertyFrm
{
    Q_OBJECT

public:
    explicit TSheetPrp(QWidget *parent = nullptr);
    ~TSheetPrp() override;

    /** The open project; not owned, absent for the drawing window's own sheet window. */
    TContainer *Project = nullptr;
    /**
     * The project whose edit layer records the commits when it is not Project (the drawing
     * window's sheet window knows no Project but its edits are still steps to undo). Without
     * either, commits write the sheet's fields directly.
     */
    TContainer *EditProject = nullptr;

    void ShowItem(TSheetItem *sheet);
    TItemRef GetItem() const override { return m_sheet; }
    TSheetItem *Sheet() const { return m_sheet; }
    bool Transfer(bool toItem) override;

    /**
     * A floating sheet window owned by owner, showing sheet, with the system menu and its
     * minimise and maximise buttons; not yet shown. The sheet kind's factory of PropertyWindows.
     */
    static TSheetPrp *NewFloating(QWidget *owner, TContainer *project, TSheetItem *sheet);

    /** Opens the window for the first selected entry of the note list; failures are ignored. */
    void OpenSelected();

    /** The description followed by the contents, as print and preview show them. */
    void BuildPrintDocument(QTextDocument &print) const;
    /** Lays the print document out on printer with 20 mm margins, without a background. */
    void PrintTo(QPrinter &printer) const;
    /** Prints on the default printer without a dialog; a message when there is no printer. */
    void PrintSheet();
    void PrintPreview();
    /**
     * "Export Contents...": the description and the contents document, as the print document
     * joins them, saved as ODF text, HTML or Markdown, chosen by the save chooser's filter.
     */
    void ExportContents();
    /** The text shown when there is no printer to print on. */
    static QString NoPrinterText();
    /** The colour the swatch shows. */
    QColor SwatchColor() const;

    QFrame *PN_SheetColor = nullptr;
    QLineEdit *ED_SheetWidth = nullptr;
    QLineEdit *ED_SheetHeight = nullptr;
    RichRuler *RVRuler1 = nullptr;
    RichEdit *RichViewEdit2 = nullptr;
    RichEdit *RichViewEdit3 = nullptr;
    TSheetNoteList *LV_Contents = nullptr;
    QSplitter *Splitter2 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    TContainer *ItemProject() const override { return Edited(); }
    bool Concerns(std::span<TPoolItem *const> items) const override;
    void Reload() override;
    void ProjectReleased() override;

private:
    bool SheetVanished() const;
    /** Loads every field; the description too when description is true. */
    void LoadFields(bool description);
    /** The project whose edit layer records commits, or null. */
    TContainer *Edited() const;
    void RebuildContents();
    void SetSwatch(const QColor &color);
    void ChooseColor();
    void KeepContentsTall();

    TSheetItem *m_sheet = nullptr;
    QColor m_swatch;
    bool m_descriptionEdited = false;
    QAction *m_help = nullptr;
    QAction *m_print = nullptr;
    QAction *m_preview = nullptr;
    QAction *m_exportContents = nullptr;
};
