// Every change the sheet window makes is one step of the project's history: done through the
// window's own controls, undone and redone, a save writes the bytes of before and after. And
// the window follows the project: an undo elsewhere shows at once, a deleted sheet closes it.

#include "tst_savedbytes.h"
#include "tst_sheetfixture.h"

#include "drawing/QivSpline.h"
#include "drawing/VCanvas.h"
#include "model/EditHistory.h"
#include "model/ProjectEdits.h"
#include "platform/QtCanvas.h"
#include "sheets/NewLink.h"
#include "sheets/SheetRenderer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <stdexcept>

namespace {

QPoint Pt(int x, int y)
{
    return QPoint(x, y);
}

} // namespace

// QObject has to stay the first base, as moc requires. Each test starts from the small project
// built in init, and the steps act on the window through events, keys and menu actions.
class TestSheetUndo : public QObject, private SheetWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { StartSuite(); }
    void init()
    {
        // Must come first: it creates the project that the notes and links below are put into.
        StartCase();
        m_leads = m_p->relation("leads to");
        m_assumes = m_p->relation("assumes");
        m_a = m_p->note("a", 100, 100);
        m_b = m_p->note("b", 400, 250);
        m_c = m_p->note("c", 700, 100);
        TNote record = DefaultNote;
        record.Caption = "d";
        m_d = m_p->project.NewNote(record); // on no sheet; linked to a
        // Line style 0 instead of the helper's default 1, so that the "curved line" step has a
        // curve to straighten.
        m_link = m_p->link(m_a, m_b, m_leads, 0);
        // Set on the link itself and not through Edits(), so the history is still empty when a
        // test begins.
        m_link->SetHandle1X(30);
        m_link->SetHandle1Y(20);
        // Gives a a linked note that is not on the sheet, which the "expand" step works with.
        m_p->link(m_d, m_a, m_leads);
    }
    void cleanup() { EndCase(); }

    void everyStepUndoesToTheSavedBytes_data();
    void everyStepUndoesToTheSavedBytes();
    void anUndoElsewhereShowsAtOnce();
    void twoHandleDragsAreTwoSteps();
    void zoomIsNoStep();
    void deletedSheetClosesItsWindow();
    void releasedProjectClosesTheWindow();
    void paintBindingIsReleasedWhenPaintingThrows();

private:
    /** Answers the link dialog the step opens. */
    void AnswerLinkDialog(std::function<void(TNewLinkForm &)> answer)
    {
        // Call this before the event that opens the dialog, because that event blocks until the
        // dialog closes. The answer is copied into the timer's lambda, as this function has
        // returned by the time it runs.
        QTimer::singleShot(0, this, [answer] {
            auto *dialog = qobject_cast<TNewLinkForm *>(QApplication::activeModalWidget());
            // With no link dialog on top the cast gives null, and the check leaves the lambda
            // before the pointer is used.
            QVERIFY(dialog);
            answer(*dialog);
            dialog->BTN_Ok->click();
        });
    }
    void DragHandle(QPoint from, QPoint to)
    {
        // The gesture learns of the handle from a move, so a press without this hover would not
        // take hold of it.
        Hover(area(), from);
        QCOMPARE(m_window->Gesture.HandleHit(), 0);
        Press(area(), from);
        // Ten moves stand for a real drag. Multiplying before dividing makes the last one land
        // exactly on the target: from (470, 295) to (560, 380) the first move goes to (479, 304)
        // and the tenth to (560, 380).
        for (int i = 1; i <= 10; ++i)
            DragTo(area(), from + (to - from) * i / 10);
        Release(area(), to);
    }
    /** The colour the offscreen image shows at a paint-area point, once the window painted. */
    QColor Shown(QPoint p)
    {
        // The picture itself is dropped; grabbing makes the widget paint, which brings the
        // offscreen image up to date.
        area()->grab();
        const QImage &image = m_window->Offscreen();
        // The image covers the paint area from OffscreenPos on, so that offset is taken off first.
        // The point has to lie within the image.
        return QColor(image.pixel(p - m_window->OffscreenPos()));
    }

    std::map<std::string, std::function<void()>> Steps();

    TRelationItem *m_leads = nullptr;
    TRelationItem *m_assumes = nullptr;
    TNoteItem *m_a = nullptr, *m_b = nullptr, *m_c = nullptr, *m_d = nullptr;
    TLinkItem *m_link = nullptr;
};

std::map<std::string, std::function<void()>> TestSheetUndo::Steps()
{
    // Handle 0 of the link sits at b's centre (440, 275) plus (30, 20).
    const QPoint handle(470, 295);
    // These lambdas run after Steps has returned, so they may reach members but no local by
    // reference. That is why "handle drag" captures the handle point by value.
    return {
        { "move notes",
            [&] {
                // The band from (50, 50) to (800, 400) takes in a, b and c, whose right and bottom
                // edges reach at most 780 and 300.
                Press(area(), Pt(50, 50));
                DragTo(area(), Pt(800, 400));
                Release(area(), Pt(800, 400));
                // The point is inside a. Grabbing one note of the selection takes all three along,
                // so the drop moves each and still has to be one step.
                auto drag = GrabNote(m_window, Pt(120, 120));
                QCOMPARE(drag->Count(), 3);
                EnterAt(area(), *drag, Pt(120, 120));
                DragOverTo(area(), *drag, Pt(150, 600));
                DropAt(area(), *drag, Pt(150, 600));
            } },
        { "resize",
            [&] {
                // The centre of a: 100 + 80 / 2 and 100 + 50 / 2. Only the single selected note
                // offers its corners.
                Click(area(), Pt(140, 125));
                // Two pixels inside the bottom right corner of a at (180, 150). The hover records
                // the corner that the press then resizes from.
                Hover(area(), Pt(178, 148));
                Press(area(), Pt(178, 148));
                DragTo(area(), Pt(200, 190));
                DragTo(area(), Pt(220, 200));
                Release(area(), Pt(220, 200));
            } },
        { "handle drag",
            [this, handle] {
                // The click highlights the link; without that its handles don't answer to the
                // pointer.
                Click(area(), onCurve(m_link));
                DragHandle(handle, Pt(560, 380));
            } },
        { "drop from navigator",
            [&] {
                QObject navigator;
                // The fake host recognises a navigator by comparing pointers, so this object has
                // to be both the drag's source and the host's navigator.
                m_host->navigator = &navigator;
                TDragNotes drag(&navigator);
                drag.Add(m_d);
                EnterAt(area(), drag, Pt(400, 600));
                DropAt(area(), drag, Pt(400, 600));
                // The navigator object is a local of this step, so the host must let go of its
                // address before it is destroyed.
                m_host->navigator = nullptr;
            } },
        { "new note",
            [&] {
                TDragNewNote drag;
                QDragEnterEvent enter(
                    Pt(250, 600), Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(area(), &enter);
                // The platform would not deliver a drop after a refused enter, but events sent by
                // hand skip that rule, so the acceptance is checked here.
                QVERIFY(enter.isAccepted());
                QDropEvent drop(
                    QPointF(250, 600), Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(area(), &drop);
            } },
        { "link by drop",
            [&] {
                auto drag = GrabNote(m_window, Pt(720, 120));
                QCOMPARE(drag->Count(), 1);
                EnterAt(area(), *drag, Pt(720, 120));
                // The point lies inside b, which spans (400, 250) to (480, 300), so the drag
                // changes to linking c with b.
                DragOverTo(area(), *drag, Pt(420, 270));
                QVERIFY(m_window->Gesture.LinkOnDrop());
                // Queued before the drop, since DropAt does not return until the dialog is
                // answered.
                AnswerLinkDialog([](TNewLinkForm &dialog) { dialog.SP_LinkWidth->setValue(4); });
                DropAt(area(), *drag, Pt(420, 270));
            } },
        { "edit link",
            [&] {
                const QPoint p = onCurve(m_link);
                Click(area(), p);
                AnswerLinkDialog([](TNewLinkForm &dialog) {
                    dialog.CB_LinkType->setCurrentIndex(0); // "assumes"
                    dialog.SP_LinkWidth->setValue(6);
                });
                // A real double-click sends press, release, double-click, release. The click above
                // supplied the first two, and the release below completes it.
                SendMouse(area(), QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
                Release(area(), p);
                // The edited link is read from the end of the project's list and not through
                // m_link.
                QCOMPARE(m_p->project.Link(m_p->project.LinkCount() - 1)->Relation(), m_assumes);
            } },
        { "delete link",
            [&] {
                Click(area(), onCurve(m_link));
                // No answer is scripted here, and EndCase fails on an unanswered dialog, so
                // deleting a link has to go without a question.
                QTest::keyClick(area(), Qt::Key_Delete);
            } },
        { "delete positions",
            [&] {
                // The band ends at x 500, which takes in a and b and leaves out c at 700.
                Press(area(), Pt(50, 50));
                DragTo(area(), Pt(500, 320));
                Release(area(), Pt(500, 320));
                QCOMPARE(m_window->SheetView->SelectedNotes().size(), size_t(2));
                // Removing notes does ask, so the reply has to be waiting before the key is
                // pressed. EndCase also fails if it is never used.
                m_dialogs.answer(DialogService::Answer::Yes);
                QTest::keyClick(area(), Qt::Key_Delete);
            } },
        { "expand",
            [&] {
                Click(area(), Pt(140, 125));
                m_window->UpdateMenu();
                // Triggering a disabled action does nothing, so without this check the failure
                // would show up later as a missing step.
                QVERIFY(m_window->MI_Expand->isEnabled());
                m_window->MI_Expand->trigger();
            } },
        { "curved line",
            [&] {
                Click(area(), onCurve(m_link));
                m_window->UpdateMenu();
                m_window->MI_LineStyle->trigger();
            } },
        { "sheet colour",
            [&] {
                m_dialogs.colorReply(QColor(0x11, 0x22, 0x33));
                m_window->SheetBackgroundColor1->trigger();
            } },
    };
}

void TestSheetUndo::everyStepUndoesToTheSavedBytes_data()
{
    // The first column is a key of the map from Steps, the second the undo text the history must
    // show afterwards.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("text");
    // Three notes are moved, but they count as one step with one text.
    QTest::newRow("move 3 notes") << "move notes"
                                  << "Move 3 Notes";
    QTest::newRow("resize") << "resize"
                            << "Resize Note \"a\"";
    QTest::newRow("handle drag") << "handle drag"
                                 << "Move Link Handle";
    QTest::newRow("drop from navigator") << "drop from navigator"
                                         << "Place Note \"d\"";
    QTest::newRow("new note")
        << "new note"
        << QStringLiteral("New Note \"%1\"").arg(QString::fromStdString(DefaultNote.Caption));
    QTest::newRow("link by drop") << "link by drop"
                                  << "New Link";
    QTest::newRow("edit link dialog") << "edit link"
                                      << "Change Link";
    QTest::newRow("delete link") << "delete link"
                                 << "Delete Link";
    QTest::newRow("delete positions") << "delete positions"
                                      << "Remove 2 Notes from Sheet \"Plan\"";
    QTest::newRow("expand") << "expand"
                            << "Expand Note \"a\"";
    QTest::newRow("curved line") << "curved line"
                                 << "Straighten Link";
    QTest::newRow("sheet colour") << "sheet colour"
                                  << "Change Colour of Sheet \"Plan\"";
}

void TestSheetUndo::everyStepUndoesToTheSavedBytes()
{
    QFETCH(QString, step);
    QFETCH(QString, text);
    // The window is larger than the fixture's default so that points such as (150, 600) lie well
    // within it.
    open(900, 700);
    TEditHistory &history = m_p->project.History();
    // Taken after the window has opened, so that opening it can't be mistaken for part of the
    // step.
    const QByteArray before = SavedBytes(m_p->project);
    QCOMPARE(history.Count(), size_t(0));
    // An unknown key makes at() throw instead of passing quietly. The temporary map lives until
    // the step has finished.
    Steps().at(step.toStdString())();
    // A failed check inside a step leaves only that step's lambda, so the test still carries on to
    // here.
    QCOMPARE(history.Count(), size_t(1));
    QCOMPARE(QString::fromStdString(history.UndoText()), text);
    const QByteArray after = SavedBytes(m_p->project);
    // Without this, a step that did nothing would pass every comparison below.
    QVERIFY2(after != before, "the step changed nothing");
    // The second round catches an undo or redo that works once but leaves something behind for the
    // next.
    for (int round = 0; round < 2; ++round) {
        history.Undo();
        QCOMPARE(SavedBytes(m_p->project), before);
        history.Redo();
        QCOMPARE(SavedBytes(m_p->project), after);
    }
    // The window follows: nothing it shows is stale after all that.
    QVERIFY(m_window);
    area()->grab();
}

void TestSheetUndo::anUndoElsewhereShowsAtOnce()
{
    m_a->SetColor(0x0000FF); // red
    open(900, 700);
    QCOMPARE(Shown(Pt(140, 125)), QColor(Qt::red));
    QCOMPARE(Shown(Pt(640, 525)), QColor(Qt::white));
    Click(area(), Pt(140, 125));
    auto drag = GrabNote(m_window, Pt(140, 125));
    EnterAt(area(), *drag, Pt(140, 125));
    DragOverTo(area(), *drag, Pt(640, 525));
    // Grabbed at its centre and dropped 500 to the right and 400 down, a now spans (600, 500) to
    // (680, 550), so the old centre shows the sheet again.
    DropAt(area(), *drag, Pt(640, 525));
    QCOMPARE(Shown(Pt(640, 525)), QColor(Qt::red));
    QCOMPARE(Shown(Pt(140, 125)), QColor(Qt::white));

    // The main window's Undo: the note is back where it was, with no repaint asked by hand.
    const int syncs = m_host->syncs;
    m_p->project.History().Undo();
    // The fake host redraws its windows when asked to sync, so an unchanged count proves that the
    // window redrew without its help.
    QCOMPARE(m_host->syncs, syncs);
    QCOMPARE(Shown(Pt(140, 125)), QColor(Qt::red));
    QCOMPARE(Shown(Pt(640, 525)), QColor(Qt::white));
    m_p->project.History().Redo();
    QCOMPARE(Shown(Pt(640, 525)), QColor(Qt::red));

    // Another window's changes show too: a new note placed on this sheet, a colour.
    TNote record = DefaultNote;
    record.Color = 0x00FF00;
    TNoteItem *e = m_p->project.Edits().NewNote(record);
    m_p->project.Edits().PlaceNote(e, m_p->sheet, 300, 500);
    QCOMPARE(Shown(Pt(320, 520)), QColor(Qt::green));
    // Colours keep red in the lowest byte and blue in the highest, so 0xFF0000 is blue here and
    // 0x0000FF was red.
    m_p->project.Edits().SetNoteColor(e, 0xFF0000);
    QCOMPARE(Shown(Pt(320, 520)), QColor(Qt::blue));
    // Two undos take back the colour and then the placing. The note itself still exists but is on
    // no sheet, so the point turns white.
    m_p->project.History().Undo();
    m_p->project.History().Undo();
    QCOMPARE(Shown(Pt(320, 520)), QColor(Qt::white));
}

void TestSheetUndo::twoHandleDragsAreTwoSteps()
{
    open(900, 700);
    Click(area(), onCurve(m_link));
    DragHandle(Pt(470, 295), Pt(500, 320));
    // The handle follows the pointer at 100 %: 30 + (500 - 470) = 60, and for y 20 + (320 - 295) =
    // 45. The second drag adds 20 more to x.
    QCOMPARE(m_link->Handle1X(), 60);
    DragHandle(Pt(500, 320), Pt(520, 330));
    QCOMPARE(m_link->Handle1X(), 80);
    TEditHistory &history = m_p->project.History();
    // Two steps although both drags moved the same handle: the ten moves of a drag fold into one
    // step, but separate drags are not merged.
    QCOMPARE(history.Count(), size_t(2));
    history.Undo();
    QCOMPARE(m_link->Handle1X(), 60);
    QCOMPARE(m_link->Handle1Y(), 45);
    history.Undo();
    QCOMPARE(m_link->Handle1X(), 30);
    QCOMPARE(m_link->Handle1Y(), 20);
}

void TestSheetUndo::zoomIsNoStep()
{
    open(900, 700);
    TEditHistory &history = m_p->project.History();
    m_dialogs.colorReply(QColor(0x11, 0x22, 0x33));
    m_window->SheetBackgroundColor1->trigger();
    const QByteArray colored = SavedBytes(m_p->project);
    m_window->SetZoom(150);
    QCOMPARE(m_p->sheet->Zoom(), 150);
    QCOMPARE(history.Count(), size_t(1));
    // The project was saved just before the zoom changed, so the zoom alone is what makes it count
    // as modified.
    QVERIFY(m_p->project.IsModified());
    // Undoing the colour keeps the zoom; back at the saved step the file still has the old one.
    history.Undo();
    QCOMPARE(m_p->sheet->Zoom(), 150);
    history.Redo();
    // The history stands at the saved step again, yet the zoom differs from the saved one, so the
    // project still has something to save.
    QVERIFY(m_p->project.IsModified());
    // The zoom is part of the saved bytes, so it has to be back at 100 before they can match.
    m_window->SetZoom(100);
    QCOMPARE(SavedBytes(m_p->project), colored);
    QVERIFY(m_window->windowTitle().endsWith(QStringLiteral("(100%)")));
}

void TestSheetUndo::deletedSheetClosesItsWindow()
{
    QMdiArea mdi;
    mdi.resize(1000, 800);
    mdi.show();
    TSheetItem *other = m_p->project.NewSheet(DefaultSheet);
    TDrawSheet *plan = TDrawSheet::OpenInArea(mdi, m_host.get(), &m_p->project, m_p->sheet);
    QPointer<TDrawSheet> second = TDrawSheet::OpenInArea(mdi, m_host.get(), &m_p->project, other);
    QPointer<TDrawSheet> planWindow = plan;
    QCOMPARE(mdi.subWindowList().size(), 2);
    m_p->project.Edits().Delete(other);
    // No event loop runs in this test, so the deferred deletion of the closed window is carried
    // out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!second);
    QVERIFY(planWindow);
    QCOMPARE(mdi.subWindowList().size(), 1);
    // Undone, the sheet is back; the window is not, and the other window is unharmed.
    m_p->project.History().Undo();
    // The same pointer is valid again after the undo, so the history brings back the very sheet it
    // took out.
    QVERIFY(m_p->project.ContainsSheet(other));
    QVERIFY(!TDrawSheet::WindowOf(mdi, other));
    planWindow->grab();
    // The main window's SyncSheetWindows keeps its meaning over the same area.
    TDrawSheet::SyncWindows(mdi, m_p->project);
    QCOMPARE(mdi.subWindowList().size(), 1);
}

void TestSheetUndo::releasedProjectClosesTheWindow()
{
    open(900, 700);
    // Keeps the window object after it closes; otherwise there would be nothing left to examine
    // below.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(m_window->isVisible());
    // Destroys the project while its window is open. From here on m_link and the note pointers
    // dangle, so the rest uses fixed points and not onCurve.
    m_p.reset();
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_window->SheetAlive());
    // Whatever still reaches the window leaves the gone project alone.
    Click(area(), Pt(140, 125));
    m_window->Redraw(true);
    m_window->grab();
}

void TestSheetUndo::paintBindingIsReleasedWhenPaintingThrows()
{
    TSheetRenderer renderer;
    TVCanvas canvas(renderer.IdleCanvas());
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    QtCanvas platform(painter);
    try {
        // The binding lives inside the try block, so the exception destroys it before the handler
        // is entered, and its destructor puts the idle canvas back.
        TCanvasBinding binding(canvas, platform, renderer.IdleCanvas());
        QCOMPARE(canvas.Canvas, &platform);
        throw std::runtime_error("a bot failed");
    } catch (const std::runtime_error &) { }
    QCOMPARE(canvas.Canvas, &renderer.IdleCanvas());
    // The pen holds a pointer of its own, so restoring the canvas alone would leave it on the
    // platform canvas.
    QCOMPARE(canvas.VPen->Pen, &renderer.IdleCanvas().Pen());
}

QTEST_MAIN(TestSheetUndo)
#include "tst_sheetundo.moc"
