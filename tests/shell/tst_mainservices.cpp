#include "QuietPlatform.h"
#include "model/Container.h"
#include "model/SheetItem.h"
#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "shell/ChildWindows.h"
#include "shell/Main.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {

/** A navigator as the main window sees it, recording the calls it gets. */
class FakeNavigator : public QWidget, public TNavigatorWindow
{
public:
    TContainer *project = nullptr;
    QList<TPoolItem *> refreshed;
    int commits = 0;
    int newSheets = 0;
    bool propertiesShown = false;
    int toggles = 0;
    int treeWidth = -1;

    void SetProject(TContainer *p) override { project = p; }
    void Refresh(TPoolItem *item, bool) override { refreshed << item; }
    void CommitProperties() override { ++commits; }
    void NewSheet() override { ++newSheets; }
    bool PropertiesShown() const override { return propertiesShown; }
    void btn_togglepropClick() override
    {
        propertiesShown = !propertiesShown;
        ++toggles;
        // Hiding the panel narrows the window by the panel and its splitter.
        if (QWidget *frame = parentWidget())
            frame->resize(frame->width() + (propertiesShown ? 150 : -150), frame->height());
    }
    void SetTreePanelClientWidth(int width) override { treeWidth = width; }
};

class FakeSheetWindow : public QWidget, public TSheetWindow
{
public:
    explicit FakeSheetWindow(TSheetItem *sheet)
        : m_sheet(sheet)
    { }
    TSheetItem *Sheet() const override { return m_sheet; }
    void Redraw(bool notify) override { redraws << notify; }
    void ZoomIn() override { zoom += 10; }
    void ZoomOut() override { zoom -= 10; }
    void SetZoom(int percent) override { zoom = percent; }

    QList<bool> redraws;
    int zoom = 100;

private:
    TSheetItem *m_sheet;
};

} // namespace

class TestMainServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { quietOffscreenPlatform(); }
    void init()
    {
        m_dir.emplace();
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        Settings::setFileName(m_dir->filePath(QStringLiteral("Brix.ini")));
        m_dialogs.clear();
        DialogService::setInstance(&m_dialogs);
    }
    void cleanup()
    {
        QCOMPARE(m_dialogs.unanswered(), 0);
        DialogService::setInstance(nullptr);
        Settings::resetFileName();
        QDir::setCurrent(m_previous);
    }

    void servicesReachTheChildWindows()
    {
        TQivMain main;
        main.CreateProgramWindows();
        QVERIFY(!main.MI_NewSheet->isEnabled());
        auto *navigator = new FakeNavigator;
        main.MdiArea()->addSubWindow(navigator)->show();
        TSheetItem *kept = main.Project()->NewSheet(DefaultSheet);
        TSheetItem *gone = main.Project()->NewSheet(DefaultSheet);
        // The container tells the main window, which tells the navigator.
        QCOMPARE(navigator->refreshed.size(), qsizetype(2));
        QCOMPARE(navigator->refreshed[0], static_cast<TPoolItem *>(kept));

        auto *keptWindow = new FakeSheetWindow(kept);
        auto *goneWindow = new FakeSheetWindow(gone);
        QMdiSubWindow *keptChild = main.MdiArea()->addSubWindow(keptWindow);
        QMdiSubWindow *goneChild = main.MdiArea()->addSubWindow(goneWindow);
        keptChild->show();
        goneChild->show();
        QVERIFY(main.IsSheetOpen(gone));
        QTRY_VERIFY(main.MI_NewSheet->isEnabled());
        main.NewSheet();
        QCOMPARE(navigator->newSheets, 1);

        gone->Delete();
        QVERIFY(!main.SheetExists(gone));
        main.SyncSheetWindows();
        QCOMPARE(keptWindow->redraws, QList<bool> { false });
        QTRY_VERIFY(!main.MdiArea()->subWindowList().contains(goneChild));
        QVERIFY(!main.IsSheetOpen(gone));

        main.MdiArea()->setActiveSubWindow(keptChild);
        main.ZoomIn();
        QCOMPARE(keptWindow->zoom, 110);
        main.CB_Zoom->setCurrentIndex(4);
        main.CB_ZoomChange();
        QCOMPARE(keptWindow->zoom, 40);

        main.CommitNavigatorPage();
        QCOMPARE(navigator->commits, 1);
    }

    void fitToScreenPlacesChildrenRightOfTheNavigator()
    {
        TQivMain main;
        main.resize(1000, 700);
        main.show();
        auto *navigator = new FakeNavigator;
        QMdiSubWindow *navigatorChild = main.MdiArea()->addSubWindow(navigator);
        navigatorChild->setGeometry(50, 60, 300, 300);
        navigatorChild->show();
        QList<QMdiSubWindow *> sheets;
        for (int i = 0; i < 3; ++i) {
            QMdiSubWindow *child = main.MdiArea()->addSubWindow(new FakeSheetWindow(nullptr));
            child->setGeometry(10 * i, 10 * i, 200, 150);
            child->show();
            sheets << child;
        }
        main.FitToScreen();
        const QSize client = main.MdiArea()->viewport()->size();
        QCOMPARE(navigatorChild->pos(), QPoint(0, 0));
        QCOMPARE(navigator->treeWidth, 240);
        QVERIFY(!navigator->propertiesShown); // shown, sized, then hidden again
        QCOMPARE(navigator->toggles, 2);
        QCOMPARE(navigatorChild->width(), client.width() - 181 - 150); // hidden panel: 150
        for (QMdiSubWindow *child : sheets) {
            QCOMPARE(child->geometry(),
                QRect(navigatorChild->width(), 0, client.width() - navigatorChild->width() - 4,
                    navigatorChild->height()));
        }
    }

    void failedSaveInTheCloseCheckKeepsTheProject()
    {
        TQivMain main;
        main.CreateProgramWindows();
        main.OpenLastProject();
        main.Project()->FileName
            = QFile::encodeName(m_dir->filePath(QStringLiteral("missing/folder/P.brx")))
                  .toStdString();
        m_dialogs.answer(DialogService::Answer::Yes);
        m_dialogs.answer(DialogService::Answer::Ok);
        QVERIFY(!main.ConfirmClose());
        QVERIFY(m_dialogs.messages().at(1).startsWith(
            QStringLiteral("An error occurred while trying to save the current project!")));
        QVERIFY(main.Project()->IsModified());
    }

    void printWithoutASheetWindowOnlyShowsTheDialog()
    {
        TQivMain main;
        m_dialogs.answer(DialogService::Answer::Ok);
        main.Print();
        QCOMPARE(m_dialogs.shown().size(), size_t(1));
        QCOMPARE(m_dialogs.shown()[0].kind, ScriptedDialogService::Kind::Print);
    }

    void fontBoxesSetTheDefaultNoteFont()
    {
        TQivMain main;
        TQivMain::DefaultNoteFontName.clear();
        TQivMain::DefaultNoteFontSize = 0;
        main.cmbFont->setEditText(QStringLiteral("Liberation Serif"));
        main.cmbFontSize->setEditText(QStringLiteral("11"));
        main.FontBoxChange();
        QCOMPARE(TQivMain::DefaultNoteFontName, QStringLiteral("Liberation Serif"));
        QCOMPARE(TQivMain::DefaultNoteFontSize, 11);
        // A size that is no number is reported; the name is taken all the same.
        main.cmbFont->setEditText(QStringLiteral("DejaVu Sans"));
        main.cmbFontSize->setEditText(QStringLiteral("x"));
        m_dialogs.answer(DialogService::Answer::Ok);
        main.FontBoxChange();
        QCOMPARE(TQivMain::DefaultNoteFontName, QStringLiteral("DejaVu Sans"));
        QCOMPARE(TQivMain::DefaultNoteFontSize, 11);
        QCOMPARE(m_dialogs.messages(),
            QStringList { QStringLiteral("'x' is not a valid integer value") });
        TQivMain::DefaultNoteFontName.clear();
    }

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_previous;
    ScriptedDialogService m_dialogs;
};

QTEST_MAIN(TestMainServices)
#include "tst_mainservices.moc"
