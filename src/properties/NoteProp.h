#pragma once

#include "model/ChangeNotices.h"
#include "properties/PropertyForm.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QGroupBox;
class QScrollArea;
class RichEdit;
class RichRuler;
class TAttachItem;
class TContainer;
class TNoteItem;
class TPoolItem;
class TSheetItem;

/** A list of sheets that takes drops only from its partner list. */
class TNoteSheetList : public QListWidget
{
    Q_OBJECT

public:
    explicit TNoteSheetList(QWidget *parent = nullptr);
    QListWidget *Partner = nullptr;
    /** Runs when the partner's entries are dropped here. */
    std::function<void()> DroppedFromPartner;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

/** A list whose drags carry what the window says (a note drag, an attachment drag). */
template <class Base> class TDragSourceList : public Base
{
public:
    using Base::Base;
    std::function<QMimeData *()> DragData;

protected:
    void startDrag(Qt::DropActions actions) override;
};

/** One of the nine logo cells: accepts the logo drag and tells which cell it passes. */
class TLogoCell : public QFrame
{
    Q_OBJECT

public:
    TLogoCell(int number, QWidget *parent);
    const int Number;
    std::function<void(int)> Passed;
    void SetOutlined(bool outlined);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

/**
 * The colour swatch: a click chooses, a double-click chooses and commits. A click acts once the
 * time for a second one has passed, so that the chooser it opens does not take the second click
 * of a double-click.
 */
class TColorSwatch : public QFrame
{
    Q_OBJECT

public:
    explicit TColorSwatch(QWidget *parent = nullptr);
    std::function<void()> Clicked;
    std::function<void()> DoubleClicked;
    void SetColor(const QColor &color);
    QColor Color() const { return m_color; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QColor m_color;
    bool m_afterDoubleClick = false;
    QTimer *m_click = nullptr;
};

/** The logo picture, which the user drags onto another cell. */
class TLogoPicture : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;
    std::function<void()> DragStarted;
    std::function<void()> DragEnded;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint m_pressPos;
    bool m_pressed = false;
};

/**
 * The note window: the note's rich text with the links that start and end at it, its look on
 * sheets (colour, picture, logo and the logo's cell), the sheets it stands on, and a strip of its
 * attachments. Every change goes through the project's edit layer as one step; the text edits
 * made while the window stays on one note are one step.
 */
class TNotePrp : public TPropertyFrm
{
    Q_OBJECT

public:
    explicit TNotePrp(QWidget *parent = nullptr);
    ~TNotePrp() override;

    /** The open project (not owned); the window follows its change notices. */
    void SetProject(TContainer *project);
    TContainer *Project() const { return m_project; }

    /** Shows the note; the two pools are kept only for the hosts' sake (nothing reads them). */
    void ShowItem(TNoteItem *note, TPoolItem *relationTypes = nullptr, TPoolItem *links = nullptr);
    TItemRef GetItem() const override { return TItemRef(m_note); }
    TNoteItem *Note() const { return m_note; }
    bool Transfer(bool toItem) override;

    /** MakeFloating, then the last closed note window's bounds (or the default ones). */
    void MakeFloatingNote(QWidget *owner);

    bool LogoDragging = false;
    /** The text that last produced an automatic web-address attachment, with a blank appended. */
    std::string LastAutoUrl;

    struct TPlacement
    {
        int Top = 0, Left = 0, Height = 0, Width = 0;
    };
    /** The bounds of the last note window closed; all zero until one closes. */
    static TPlacement NotePlacement;

    /**
     * Opens an attachment window owned by owner for the attachment, modal or floating. The host
     * installs it (the attachment window lives in its own library); without one nothing opens.
     */
    using AttachmentWindowOpener = std::function<void(TNotePrp &owner, TAttachItem *, bool modal)>;
    static void SetAttachmentWindowOpener(AttachmentWindowOpener opener);
    /** The main window's RefreshNavigators with no item; skipped while none is installed. */
    static void SetRefreshNavigators(std::function<void()> refresh);
    /**
     * Asks for a new sheet's name. The host installs the sheet naming dialog (it lives in the
     * sheet window's library); without one the new sheet keeps an empty caption.
     */
    using SheetNamer = std::function<std::string(QWidget *parent)>;
    static void SetSheetNamer(SheetNamer namer);

    /** How the two link lists share their height after Splitter1 moved: ("To", "From"). */
    static std::pair<int, int> ShareLinkHeights(int toHeight, int fromHeight, int available);
    /** The caption an automatic web-address attachment gets from the item text t + " ". */
    static std::string AutoUrlCaption(const std::string &target);
    /**
     * Whether an item text makes an automatic attachment: it holds "www.", or "http://" and no
     * blank, or the text that made the last one (lastAutoUrl, never when empty); case ignored.
     */
    static bool MakesAutoUrl(const std::string &itemText, const std::string &lastAutoUrl);

    /** Stores the text if an edit has not been stored yet (the store waits for a short pause). */
    void StorePendingText();
    bool TextPending() const { return m_textPending; }
    /** How long the editor must be idle before an edit is stored; tests may set 0. */
    static int StoreDelayMs;

    // The logo drag's steps, as the logo picture and the cells run them.
    void LogoDragStart();
    void LogoDragPass(int cell);
    void LogoDragEnd();

    // Controls, named as the window's layout names them.
    QTabWidget *PC_Note = nullptr;
    QWidget *TS_Memo = nullptr;
    QWidget *TS_NoteProp = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *ToolBand = nullptr;
    RichRuler *RVRuler1 = nullptr;
    RichEdit *RichViewEdit1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    TDragSourceList<QTreeWidget> *LV_LinksFrom = nullptr;
    TDragSourceList<QTreeWidget> *LV_LinksTo = nullptr;
    QGroupBox *GB_Picture = nullptr;
    QScrollArea *SB_Picture = nullptr;
    QLabel *IM_Picture = nullptr;
    std::array<TLogoCell *, 9> pos {};
    TLogoPicture *IM_Logo = nullptr;
    QPushButton *BT_Stretch = nullptr;
    QPushButton *BT_LoadImage = nullptr;
    TColorSwatch *PN_NoteColor = nullptr;
    QPushButton *BT_ClearImage = nullptr;
    QPushButton *BT_LoadLogo = nullptr;
    QPushButton *BT_ClearLogo = nullptr;
    TNoteSheetList *lst_presentinsheets = nullptr;
    TNoteSheetList *lst_availablesheets = nullptr;
    QPushButton *BT_SortPresent = nullptr;
    QPushButton *BT_SortAvailable = nullptr;
    QPushButton *BT_NewSheet = nullptr;
    TDragSourceList<QListWidget> *LV_Contents = nullptr;
    QAction *AC_AddSheet = nullptr;
    QAction *AC_AddAttachment = nullptr;
    QAction *AC_OpenAttachment = nullptr;

    // The window's commands.
    void LoadImage();
    void ClearImage();
    void ToggleStretch();
    void LoadLogo();
    void ClearLogo();
    void ChooseColor(bool commit);
    void MoveToPresent();
    void MoveToAvailable();
    void NewSheet();
    void JumpTo(const QString &caption);
    void AddAttachment();
    void OpenAttachment();

protected:
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildMemoPage();
    void BuildPropertiesPage();
    void BuildSheetsPage();
    void BuildAttachmentStrip();
    QPushButton *HelpButton(QWidget *parent, const QString &page);

    void LoadText();
    void ShowPicture();
    void ShowLogo();
    void PlaceLogo(int cell);
    void FillLinks();
    void FillAttachments();
    void FillSheets();
    void TextEdited();
    void WordEnded(int key);
    void SplitterMoved();
    /**
     * Moves the selected entries of one sheet list to the other, last to first; their sheets in
     * that order.
     */
    std::vector<TSheetItem *> MoveSelectedEntries(QListWidget *from, QListWidget *to);
    /** Copies a chosen file into the project folder; the stored name (folder + file name). */
    std::string CopyIntoFolder(const QString &path) const;
    /** The picture chooser in the project folder; extension is added to a name typed without. */
    std::optional<QString> ChooseImage(const QString &title, const QString &extension);
    bool Gone() const;
    void NoteGone();
    QMimeData *LinkDragData(QTreeWidget *list);

    /** Loads every control; the editor too when text is true. */
    void LoadControls(bool text);
    /**
     * Whether the editor is to read the note's text: not over typing still to be stored, nor
     * when it holds that very text of that note already.
     */
    bool TextToLoad() const;

    TContainer *ItemProject() const override { return m_project; }
    void Reload() override;
    void ItemLeaving() override;
    void ProjectReleased() override;

    TContainer *m_project = nullptr;
    TNoteItem *m_note = nullptr;
    TPoolItem *m_relationTypes = nullptr;
    TPoolItem *m_links = nullptr;
    QTimer *m_storeTimer = nullptr;
    bool m_textPending = false;
    bool m_loading = false;
    bool m_stretched = false;
    std::string m_lastStored; // the text this window last loaded or stored
    const TNoteItem *m_editorNote = nullptr; // the note whose text the editor holds; compared only
    int m_ownIcons = 0;
    QPixmap m_picture;
};

#include <QDrag>

template <class Base> void TDragSourceList<Base>::startDrag(Qt::DropActions)
{
    QMimeData *data = DragData ? DragData() : nullptr;
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}
