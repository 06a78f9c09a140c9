#pragma once

#include "model/DataStructures.h"
#include "widgets/ItemRef.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class TContainer;
class TContainerSearch;
class TExpDataFrm;
class TPropertyFrm;
class TResultTreeView;
class TSearchHost;
class TTVEngine;

/**
 * The swatch of a colour filter. While disabled (its check box unticked) a cross-hatched square
 * covers it.
 */
class TFilterSwatch : public QFrame
{
    Q_OBJECT

public:
    explicit TFilterSwatch(QWidget *parent = nullptr);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QColor m_color = Qt::white;
};

/** The busy sign while a search runs: a ring of dots, drawn here, turning while running. */
class TBusySpinner : public QWidget
{
    Q_OBJECT

public:
    explicit TBusySpinner(QWidget *parent = nullptr);
    /** Starts turning and shows the first frame at once: the search that follows holds the loop. */
    void Start();
    void Stop();
    bool Running() const { return m_running; }
    /** How often it was started; for tests. */
    int Starts() const { return m_starts; }
    QSize sizeHint() const override { return { 20, 20 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    int m_frame = 0;
    bool m_running = false;
    int m_starts = 0;
};

/**
 * The search window: four pages of criteria ("Global", "Notes", "Sheets", "Attachments"), the
 * "&New search" and "&Find now" buttons and the tree of the hits. The window copies its criteria
 * into its own search engine, runs the page's search and shows what the engine left in the
 * project's filtered lists as a tree, then clears the filters again. From the tree the user
 * opens items in property and drawing windows, which the search window owns and closes with
 * itself, and drags notes and attachments to other windows.
 *
 * Searching changes nothing in the project; what the opened windows change goes through their
 * own edit steps. When the project goes (another one is opened), the window closes.
 */
class TfrmSearch : public QWidget
{
    Q_OBJECT

public:
    /** Hidden at first; owner is the main window, above which it stays. */
    explicit TfrmSearch(TSearchHost *host, QWidget *owner = nullptr);
    ~TfrmSearch() override;

    static const QStringList PageNames;

    /** Stores the project and makes a new search engine and result tree for it. */
    void SetProject(TContainer *project);
    /** 0 "Global", 1 "Notes", 2 "Sheets", 3 "Attachments"; other values do nothing. */
    void SelectPage(int kind);
    /** The creation protocol's placement: the stored geometry, else beside the main window. */
    void PlaceWindow();
    /** Focuses the first field of the active page. */
    void FocusFirstField();
    /** Empties the criteria and the tree and resets the engine. */
    void NewSearch();
    /** Searches with the criteria of the active page and shows the hits. */
    void FindNow();
    /** Exports what the active page's search finds to target (a path without extension). */
    void ExportResults(const std::string &mode, const std::string &target);
    /** The name of the active page, which is also the kind of search it runs. */
    QString CurrentPageName() const;

    TContainer *Project = nullptr;
    std::unique_ptr<TContainerSearch> Engine;
    std::unique_ptr<TTVEngine> TreeEngine;
    /** The note and sheet windows opened last from the results (freed with this window). */
    QPointer<TPropertyFrm> NoteWindow;
    QPointer<TPropertyFrm> SheetWindow;
    /** The drawing windows opened from the results; closed with this window. */
    QList<QPointer<QWidget>> DrawingWindows;

    // ---- controls ----------------------------------------------------------------------------
    QLabel *imgSearchKind = nullptr;
    QTabWidget *SearchKind = nullptr;
    QWidget *TS_Global = nullptr;
    QWidget *TS_Notes = nullptr;
    QWidget *TS_Sheets = nullptr;
    QWidget *TS_Attachments = nullptr;
    QCheckBox *chk_globaltextcasesensitive = nullptr;
    QComboBox *cbGlobalText[4] = {};
    QPushButton *btnExport = nullptr;
    QLineEdit *edt_notecaption = nullptr;
    QCheckBox *chk_notecaptioncasesensitive = nullptr;
    QLineEdit *edt_notememo = nullptr;
    QCheckBox *chk_notememocasesensitive = nullptr;
    QCheckBox *chk_notecolor = nullptr;
    TFilterSwatch *pnl_notecolor = nullptr;
    QLineEdit *edt_noteonsheetcaption = nullptr;
    QCheckBox *chk_noteonsheetcaptioncasesensitive = nullptr;
    QCheckBox *chk_noteonsheetcolor = nullptr;
    TFilterSwatch *pnl_noteonsheetcolor = nullptr;
    QLineEdit *edt_sheetcaption = nullptr;
    QCheckBox *chk_sheetcaptioncasesensitive = nullptr;
    QCheckBox *chk_Description = nullptr;
    QCheckBox *chk_sheetcolor = nullptr;
    TFilterSwatch *pnl_sheetcolor = nullptr;
    QLineEdit *edt_attachmentcaption = nullptr;
    QCheckBox *chk_attachmentcaptioncasesensitive = nullptr;
    QLineEdit *edt_attachmentfilename = nullptr;
    QCheckBox *chk_attachmentfilenamecasesensitive = nullptr;
    QPushButton *btnNewSearch = nullptr;
    TBusySpinner *Animate1 = nullptr;
    QPushButton *btnFindNow = nullptr;
    QPushButton *btnHelp = nullptr;
    TResultTreeView *trvSearchResults = nullptr;
    QMenu *ME_Results = nullptr;
    QAction *MI_Open = nullptr;

    // ---- what the result tree does ------------------------------------------------------------
    /** What the tree's current node refers to. */
    TItemRef SelectedRef() const;
    void ResultClicked(const QModelIndex &index);
    void ResultDoubleClicked(const QModelIndex &index);
    void OpenSelected();
    void ShowExportWindow();
    void ShowHelp();

    /** The help page the help button opens. */
    static const QString HelpPage;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildControls();
    QWidget *BuildGlobalPage();
    QWidget *BuildNotesPage();
    QWidget *BuildSheetsPage();
    QWidget *BuildAttachmentsPage();
    void PageChangedByUser(int index);
    void UpdateOpenCommand();
    void ChooseColor(TFilterSwatch *swatch);
    void CopyCriteria(const QString &page);
    /** A note window on the note, or a sheet window for an aggregation note; remembered. */
    void OpenNoteWindow(TNoteItem *note);
    QList<QLineEdit *> TextFields() const;
    QList<QCheckBox *> CaseBoxes() const;

    TSearchHost *m_host;
    QPointer<TExpDataFrm> m_exportWindow;
    bool m_selectingPage = false;
    QList<QPixmap> m_kindIcons;
};
