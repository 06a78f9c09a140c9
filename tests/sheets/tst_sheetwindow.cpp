// The sheet window's gestures, driven by real mouse, key and drag events on its paint area.

#include "ControlNames.h"
#include "tst_sheetfixture.h"

#include "drawing/QivSpline.h"
#include "drawing/SheetView.h"
#include "drawing/VCanvas.h"
#include "sheets/NewLink.h"
#include "sheets/SheetPrint.h"
#include "sheets/SheetSize.h"
#include "widgets/DragObjects.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPaintEvent>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

QPoint Pt(int x, int y)
{
    return QPoint(x, y);
}

// Equality compares all four fields, so one QCOMPARE catches a box that moved as well as one that
// changed size. The resize tests depend on this, since dragging a top or left corner changes both.
struct Bounds
{
    int32_t x, y, w, h;
    bool operator==(const Bounds &) const = default;
};

// The corner is read from the note's position on the given sheet, the size from the note itself.
// The position is dereferenced unchecked, so the note must stand on that sheet.
Bounds BoundsOf(TContainer &project, TNoteItem *note, TSheetItem *sheet)
{
    const TPosItem *pos = project.PositionOf(note, sheet);
    return { pos->X(), pos->Y(), note->Width(), note->Height() };
}

} // namespace

// Lets a data column hold a Bounds value for QFETCH. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace and after the complete type.
Q_DECLARE_METATYPE(Bounds)

class TestSheetWindow : public QObject, private SheetWindowFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once, but init() and cleanup() around every test function and
    // every data row, so the rows of one table don't inherit each other's window or project.
    void initTestCase() { StartSuite(); }
    void init() { StartCase(); }
    void cleanup() { EndCase(); }

    void pressOnOverlapSelectsFirstPositionedNote();
    void pressKeepsMultipleSelection();
    // A slot ending in _data fills the table for the slot of the same name without the suffix,
    // which then runs once per row. Renaming one of the pair without the other leaves the test
    // without its columns.
    void rubberBandSelects_data();
    void rubberBandSelects();
    void rubberBandFeedbackIsRemoved();
    void resizeAtCorner_data();
    void resizeAtCorner();
    void staleCornerDoesNotResize();
    void handleDragIsClampedAtBorder();
    void drops_data();
    void drops();
    void newNoteDrop();
    void foreignDragsRefused();
    void linkByDropThroughDialog();
    void duplicateLinkRefused();
    void linkHintFollowsTarget();
    void controlsCarryTheirNames();
    void noSecondDragFromStalePress();
    void itemsDeletedElsewhereDropOut();
    void deleteKey_data();
    void deleteKey();
    void expandPlacement();
    void expandWithPlacedNeighbours();
    void zoomCombo_data();
    void zoomCombo();
    void zoomKeepsCentre();
    void zoomFarInAndBackKeepsCentre_data();
    void zoomFarInAndBackKeepsCentre();
    void ctrlWheelZoomKeepsPointUnderMouse();
    void scrolledViewShowsSheetUnderIt_data();
    void scrolledViewShowsSheetUnderIt();
    void popupMenuRules();
    void sizeFrameSetsWindowSize();
    void sizeFrameTakesTheSheetColourAndShowsItsLabels();
    void doubleClickEditsLink();
    void doubleClickOnNoteAsksHost();
    void clickShowsNoteInVisibleNoteWindow();
    void clientAreaRendersAtPrinterResolution();
    void printOnlyAfterConfirmation();
    void mainWindowServicesOverMdiArea();
    void marksRepaintOnlyWhatTheyTouch();
    void partialRepaintsMatchAFullOne();
};

// The boxes overlap: the first covers 100 to 180 across and 100 to 150 down, the second starts at
// (140, 120). The press at (150, 130) lies in both, and the note placed earlier must win.
void TestSheetWindow::pressOnOverlapSelectsFirstPositionedNote()
{
    TNoteItem *first = m_p->note("first", 100, 100);
    m_p->note("second", 140, 120);
    open();
    Hover(area(), Pt(150, 130));
    Press(area(), Pt(150, 130));
    Release(area(), Pt(150, 130));
    QCOMPARE(m_window->SheetView->SelectedNotes(), std::vector<TNoteItem *> { first });
}

void TestSheetWindow::pressKeepsMultipleSelection()
{
    TNoteItem *a = m_p->note("a", 100, 100);
    TNoteItem *b = m_p->note("b", 300, 100);
    TNoteItem *c = m_p->note("c", 500, 100);
    open();
    // Band around a and b.
    Press(area(), Pt(50, 50));
    // The band spans (50, 50) to (400, 200), so the corners of a and b at x = 100 and 300 fall
    // inside it, while c at x = 500 stays out.
    DragTo(area(), Pt(400, 200));
    Release(area(), Pt(400, 200));
    QCOMPARE(m_window->SheetView->SelectedNotes(), (std::vector<TNoteItem *> { a, b }));

    // Pressing on one of them keeps both, ready to be dragged together.
    Hover(area(), Pt(320, 120));
    Press(area(), Pt(320, 120));
    QCOMPARE(m_window->SheetView->SelectedNotes(), (std::vector<TNoteItem *> { a, b }));
    QVERIFY(m_window->Gesture.Moving());
    // The drag data is asked for directly instead of by moving the mouse, so its contents can be
    // counted without a platform drag starting. It must carry both notes, not just the one
    // pressed.
    auto drag = m_window->PB_SheetStartDrag();
    QVERIFY(drag);
    QCOMPARE(drag->Count(), 2);
    Release(area(), Pt(320, 120));

    // Pressing on a note outside the selection replaces it.
    Click(area(), Pt(520, 120));
    QCOMPARE(m_window->SheetView->SelectedNotes(), std::vector<TNoteItem *> { c });
}

// A note counts as caught by its top-left corner and needs no full cover: the band ending at x =
// 350 takes the note at 300, whose box runs on to 380. The first three rows give the same
// rectangle from different starting corners.
void TestSheetWindow::rubberBandSelects_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("expected");
    // Notes at (100,100), (300,100), (100,300); a band reaching exactly to a top-left corner
    // leaves that note out.
    QTest::newRow("top-left to bottom-right") << Pt(50, 50) << Pt(350, 200) << 2;
    QTest::newRow("bottom-right to top-left") << Pt(350, 200) << Pt(50, 50) << 2;
    QTest::newRow("bottom-left to top-right") << Pt(50, 200) << Pt(350, 50) << 2;
    // The band's right edge is exactly 300, the x of the second note, so that note is left out and
    // the one at (100, 100) is caught alone.
    QTest::newRow("edge on a corner excluded") << Pt(50, 50) << Pt(300, 200) << 1;
    QTest::newRow("all three") << Pt(400, 400) << Pt(20, 20) << 3;
}

void TestSheetWindow::rubberBandSelects()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, expected);
    m_p->note("a", 100, 100);
    m_p->note("b", 300, 100);
    m_p->note("c", 100, 300);
    open();
    Hover(area(), from);
    Press(area(), from);
    // The press alone, on an empty place, already starts the band. The count at the end would not
    // tell a band that never started from one that caught nothing.
    QVERIFY(m_window->Gesture.BandActive());
    DragTo(area(), to);
    Release(area(), to);
    QVERIFY(!m_window->Gesture.BandActive());
    QCOMPARE(int(m_window->SheetView->SelectedNotes().size()), expected);
}

void TestSheetWindow::rubberBandFeedbackIsRemoved()
{
    open();
    const QImage before = area()->grab(QRect(0, 0, 400, 400)).toImage();
    Press(area(), Pt(50, 50));
    DragTo(area(), Pt(300, 250));
    const QImage during = area()->grab(QRect(0, 0, 400, 400)).toImage();
    // The band's edges are inverted (dotted: every other pixel along the top edge).
    // The grab is in device pixels: on a scaled screen a row of the sheet covers one or two
    // rows of the picture.
    const qreal ratio = during.devicePixelRatio();
    // Turns a sheet coordinate into the first device pixel it covers, rounding down. At a ratio of
    // 1.5, row 50 begins at device row 75.
    const auto at = [ratio](int v) { return int(v * ratio); };
    // True if any device row belonging to the sheet row y differs at column x. At a ratio of 1.5,
    // row 50 covers rows 75 and 76 (the end is 51 * 1.5 = 76.5, rounded up to 77 and excluded); at
    // a ratio of 1 it is row 50 alone.
    const auto changed = [&](int x, int y) {
        for (int row = at(y); row < std::max(at(y) + 1, int(std::ceil((y + 1) * ratio))); ++row) {
            if (during.pixel(at(x), row) != before.pixel(at(x), row))
                return true;
        }
        return false;
    };
    int inverted = 0;
    for (int x = 50; x < 300; ++x)
        inverted += changed(x, 50);
    // The loop samples 250 columns, of which a dotted line changes about half. The bound of 50 is
    // well below that, so the phase of the dots and the scaling of the screen don't matter.
    QVERIFY2(inverted > 50, qPrintable(QString::number(inverted)));
    QVERIFY(!changed(150, 150)); // no fill
    Release(area(), Pt(300, 250));
    const QImage after = area()->grab(QRect(0, 0, 400, 400)).toImage();
    // The whole picture must be equal again, not just the edge: a single dot left from any
    // intermediate band position would fail here.
    QCOMPARE(after, before);
}

// The dragged corner lands on the release point itself, and the opposite corner stays. Top-left
// released at (90, 80) keeps (180, 150) fixed, giving 180 - 90 = 90 by 150 - 80 = 70. The 2 units
// between the hover point and the real corner are not carried over.
void TestSheetWindow::resizeAtCorner_data()
{
    QTest::addColumn<QPoint>("hover");
    QTest::addColumn<int>("corner");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<Bounds>("expected");
    // The note stands at (100, 100), 80 x 50.
    QTest::newRow("top-left") << Pt(102, 102) << 0 << Pt(90, 80) << Bounds { 90, 80, 90, 70 };
    QTest::newRow("top-right") << Pt(178, 102) << 1 << Pt(200, 90) << Bounds { 100, 90, 100, 60 };
    QTest::newRow("bottom-left") << Pt(102, 148) << 2 << Pt(80, 170) << Bounds { 80, 100, 100, 70 };
    QTest::newRow("bottom-right") << Pt(178, 148) << 3 << Pt(200, 170)
                                  << Bounds { 100, 100, 100, 70 };
    // 20 units is the smallest side allowed: released at (120, 120) the box becomes 20 x 20. One
    // unit less in width, as in the next row, and the whole resize is refused, even though the
    // height of 70 would be fine.
    QTest::newRow("smallest box") << Pt(178, 148) << 3 << Pt(120, 120)
                                  << Bounds { 100, 100, 20, 20 };
    QTest::newRow("too narrow refused")
        << Pt(178, 148) << 3 << Pt(119, 170) << Bounds { 100, 100, 80, 50 };
    QTest::newRow("past the opposite corner refused")
        << Pt(178, 148) << 3 << Pt(50, 60) << Bounds { 100, 100, 80, 50 };
    // A refused resize leaves the note exactly as it was. It is not clamped to the sheet's edge,
    // unlike a link handle, which is held at the border.
    QTest::newRow("off the sheet refused")
        << Pt(102, 102) << 0 << Pt(-10, 90) << Bounds { 100, 100, 80, 50 };
}

// Corners are numbered 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, and 4 means none.
// The note is selected first, then hovered, so that the press finds the corner the hover has
// recorded.
void TestSheetWindow::resizeAtCorner()
{
    QFETCH(QPoint, hover);
    QFETCH(int, corner);
    QFETCH(QPoint, release);
    QFETCH(Bounds, expected);
    TNoteItem *note = m_p->note("box", 100, 100);
    open();
    Click(area(), Pt(140, 125)); // select it
    Hover(area(), hover);
    QCOMPARE(m_window->Gesture.Corner(), corner);
    // Corners 0 and 3 lie on the diagonal falling to the right, 1 and 2 on the one rising to the
    // right, so each pair shares a cursor.
    QCOMPARE(area()->cursor().shape(),
        corner == 0 || corner == 3 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    Press(area(), hover);
    QVERIFY(m_window->Gesture.Resizing());
    DragTo(area(), release);
    Release(area(), release);
    QVERIFY(!m_window->Gesture.Resizing());
    // The corner goes back to 4 after the release, also when the resize was refused. A corner left
    // standing would let a later press resize the note from elsewhere.
    QCOMPARE(m_window->Gesture.Corner(), 4);
    QCOMPARE(BoundsOf(m_p->project, note, m_p->sheet), expected);
}

void TestSheetWindow::staleCornerDoesNotResize()
{
    // A link highlighted while a note is selected leaves the hover state of a corner behind
    // when the pointer leaves the note; a press far away must not resize the note.
    TRelationItem *type = m_p->relation("leads to");
    TNoteItem *a = m_p->note("a", 100, 100);
    TNoteItem *b = m_p->note("b", 500, 100);
    TLinkItem *link = m_p->link(a, b, type);
    open();
    Click(area(), Pt(140, 125));
    Click(area(), onCurve(link)); // the release highlights the link, the selection stays
    QVERIFY(m_window->SheetView->HighlightedLink == link);
    Hover(area(), Pt(178, 148));
    // The point is 2 units inside the bottom-right corner at (180, 150), so the hover records
    // corner 3. This is the state that has to be harmless once the pointer has moved away.
    QCOMPARE(m_window->Gesture.Corner(), 3);
    Hover(area(), Pt(300, 400));
    Press(area(), Pt(300, 400));
    QVERIFY(!m_window->Gesture.Resizing());
    DragTo(area(), Pt(350, 450));
    Release(area(), Pt(350, 450));
    QCOMPARE(BoundsOf(m_p->project, a, m_p->sheet), (Bounds { 100, 100, 80, 50 }));
}

void TestSheetWindow::handleDragIsClampedAtBorder()
{
    // A sheet of 600 x 400 replaces the fixture's larger one, so that the border values below are
    // small and known. This has to happen before the notes are made and the window is opened.
    m_p = std::make_unique<SheetProject>(600, 400);
    TRelationItem *type = m_p->relation("leads to");
    TNoteItem *a = m_p->note("a", 100, 100);
    TNoteItem *b = m_p->note("b", 400, 250);
    TLinkItem *link = m_p->link(a, b, type, 0);
    link->SetHandle1X(30);
    link->SetHandle1Y(20);
    open();
    Click(area(), onCurve(link));
    QVERIFY(m_window->SheetView->HighlightedLink == link);

    // Handle 0 sits at the to-note's centre (440, 275) plus (30, 20).
    const QPoint handle(470, 295);
    Hover(area(), handle);
    QCOMPARE(m_window->Gesture.HandleHit(), 0);
    QCOMPARE(area()->cursor().shape(), Qt::CrossCursor);
    const QImage before = area()->grab().toImage();
    Press(area(), handle);
    QVERIFY(m_window->Gesture.HandleDragging());
    DragTo(area(), Pt(520, 330));
    // The handle offset grows by the pointer's travel: 30 + (520 - 470) = 80 across and 20 + (330
    // - 295) = 55 down. The link changes during the drag, not just at the release.
    QCOMPARE(link->Handle1X(), 80);
    QCOMPARE(link->Handle1Y(), 55);
    // The bent curve shows in XOR over the sheet as drawn before the press.
    const QImage during = area()->grab().toImage();
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            changed += before.pixel(x, y) != during.pixel(x, y);
    QVERIFY2(changed > 100, qPrintable(QString::number(changed)));
    // Far outside the sheet the pointer is held at its border: (599, 399).
    DragTo(area(), Pt(5000, 5000));
    // The pointer is limited to one unit inside the sheet, width - 1 and height - 1, so the
    // offsets stop at 30 + 129 = 159 and 20 + 104 = 124 however far out the mouse goes.
    QCOMPARE(link->Handle1X(), 30 + 599 - 470);
    QCOMPARE(link->Handle1Y(), 20 + 399 - 295);
    DragTo(area(), Pt(-300, -300));
    // At the other end the limit is 1, not 0, which gives -439 and -274. The offsets may be
    // negative; it is the pointer that is clamped, not the offset.
    QCOMPARE(link->Handle1X(), 30 + 1 - 470);
    QCOMPARE(link->Handle1Y(), 20 + 1 - 295);
    Release(area(), Pt(-300, -300));
    QVERIFY(!m_window->Gesture.HandleDragging());
    // Handles are numbered 0 and 1, and 2 means that none is under the pointer, in the way 4 means
    // no corner.
    QCOMPARE(m_window->Gesture.HandleHit(), 2);
    QCOMPARE(link->Handle2X(), DefaultLink.Handle2X); // the other handle stays
}

// A drag from another sheet window is refused if the note already stands here, and its position
// must stay at (10, 20). A drag from the navigator is accepted for a note whose position here was
// never given a place, and that position is then filled in.
void TestSheetWindow::drops_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("placedHere");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QPoint>("expected");
    // Dropped at (400, 300); without offsets a note lands one unit left of and above it.
    QTest::newRow("navigator, not on the sheet") << "navigator" << false << true << Pt(399, 299);
    QTest::newRow("navigator, unplaced position") << "navigator" << true << true << Pt(399, 299);
    QTest::newRow("other sheet window, not here") << "other" << false << true << Pt(399, 299);
    QTest::newRow("other sheet window, placed here refused")
        << "other" << true << false << Pt(10, 20);
}

void TestSheetWindow::drops()
{
    QFETCH(QString, source);
    QFETCH(bool, placedHere);
    QFETCH(bool, accepted);
    QFETCH(QPoint, expected);
    TNote record = DefaultNote;
    record.Caption = "dragged";
    TNoteItem *note = m_p->project.NewNote(record);
    if (placedHere && source == QStringLiteral("navigator"))
        QVERIFY(m_p->project.PutNoteOnSheet(note, m_p->sheet)); // X = Y = -1
    else if (placedHere)
        m_p->project.PlaceNote(note, m_p->sheet, 10, 20);
    open();
    // Two bare objects serve as drag sources. Just their identity matters: the host names one of
    // them as the navigator, and the drag carries a pointer to one or the other.
    QObject navigator, otherWindow;
    m_host->navigator = &navigator;
    TDragNotes drag(source == QStringLiteral("navigator") ? &navigator : &otherWindow);
    drag.Add(note);

    QDragEnterEvent enter(Pt(400, 300), Qt::MoveAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    QDragMoveEvent move(Pt(400, 300), Qt::MoveAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area(), &move);
    QCOMPARE(move.isAccepted(), accepted);
    // The drop is sent even when the enter and move events were refused, which a real drag would
    // not do. The drop must reach the same verdict without leaning on the earlier events.
    QDropEvent drop(QPointF(400, 300), Qt::MoveAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area(), &drop);
    const TPosItem *pos = m_p->project.PositionOf(note, m_p->sheet);
    if (!accepted && !placedHere) {
        QVERIFY(!pos);
        return;
    }
    QVERIFY(pos);
    QCOMPARE(QPoint(pos->X(), pos->Y()), expected);
    // There must be one position, whichever way it came about: a drop onto an unplaced position
    // reuses it instead of adding a second one for the same note.
    QCOMPARE(m_p->sheet->PositionCount(), 1);
    if (accepted)
        QVERIFY(m_host->syncs >= 1);
}

// A new note's corner lands exactly on the drop point, (250, 180), while a dragged existing note
// without an offset lands one unit left of and above it. With the note window visible, the host is
// asked to show the new note.
void TestSheetWindow::newNoteDrop()
{
    open();
    m_host->noteWindowVisible = true;
    TDragNewNote drag;
    QDragEnterEvent enter(Pt(250, 180), Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(250, 180), Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area(), &drop);
    QCOMPARE(m_p->project.NoteCount(), 1);
    TNoteItem *note = m_p->project.Note(0);
    QCOMPARE(note->Caption(), DefaultNote.Caption);
    const TPosItem *pos = m_p->project.PositionOf(note, m_p->sheet);
    QCOMPARE(QPoint(pos->X(), pos->Y()), Pt(250, 180));
    QCOMPARE(m_host->notesShown, std::vector<TNoteItem *> { note });
}

// Two kinds of refusal: a drag of sheets is turned away on entering, and a plain text drop is sent
// with no enter event before it, so the drop has to check its data itself. Neither may leave a
// note or a position behind.
void TestSheetWindow::foreignDragsRefused()
{
    TSheet other = DefaultSheet;
    TSheetItem *second = m_p->project.NewSheet(other);
    open();
    TDragSheets sheets(nullptr);
    sheets.Add(second);
    QDragEnterEvent enter(Pt(100, 100), Qt::MoveAction, &sheets, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area(), &enter);
    QVERIFY(!enter.isAccepted());
    QMimeData text;
    text.setText(QStringLiteral("plain"));
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area(), &drop);
    QCOMPARE(m_p->project.NoteCount(), 0);
    QCOMPARE(m_p->project.PositionCount(), 0);
}

// Drags note a onto note b and answers the dialog that follows. The link must run from the dragged
// note to the one dropped on, and the dropped note must stay where it was.
void TestSheetWindow::linkByDropThroughDialog()
{
    TNoteItem *a = m_p->note("a", 100, 100);
    TNoteItem *b = m_p->note("b", 400, 300);
    m_p->relation("leads to");
    TRelationItem *assumes = m_p->relation("assumes");
    open();
    auto drag = GrabNote(m_window, Pt(120, 120));
    QVERIFY(drag);
    EnterAt(area(), *drag, Pt(120, 120));
    QVERIFY(m_window->GhostShown());
    DragOverTo(area(), *drag, Pt(420, 320));
    QVERIFY(m_window->Gesture.HintShown());
    QVERIFY(m_window->Gesture.LinkOnDrop());
    // The outline and the hint exclude each other: over a target note the drop makes a link, so
    // the outline of a move would mislead.
    QVERIFY(!m_window->GhostShown());
    QVERIFY(m_window->LinkHint->isVisible());
    QCOMPARE(m_window->LinkHint->text(), QStringLiteral("Link to this note..."));
    QCOMPARE(m_window->LinkHint->height(), 15);
    QVERIFY(m_window->LinkHint->width() >= 100);
    QCOMPARE(m_window->LinkHint->geometry().topLeft(), area()->mapToGlobal(Pt(400, 300)));

    // The checks inside the timer's lambda return from the lambda alone. This flag, set after the
    // dialog is found and verified after the drop, is what fails the test if no dialog appeared.
    bool shown = false;
    // Queued before the drop, because the modal dialog runs its own event loop inside DropAt. The
    // timer fires in that loop, works the dialog and closes it; queued afterwards it would never
    // get the chance.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<TNewLinkForm *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shown = true;
        // This relation was made second but is the one preselected: the list is not in order of
        // creation. doubleClickEditsLink likewise finds it at index 0.
        QCOMPARE(dialog->CB_LinkType->currentText(), QStringLiteral("assumes"));
        dialog->SP_LinkWidth->setValue(4);
        dialog->BTN_Ok->click();
    });
    DropAt(area(), *drag, Pt(420, 320));
    QVERIFY(shown);
    QVERIFY(!m_window->Gesture.LinkOnDrop());
    QVERIFY(!m_window->LinkHint->isVisible());
    QCOMPARE(m_p->project.LinkCount(), 1);
    TLinkItem *link = m_p->project.Link(0);
    QCOMPARE(link->FromNote(), a);
    QCOMPARE(link->ToNote(), b);
    QCOMPARE(link->Relation(), assumes);
    QCOMPARE(link->LineWidth(), 4);
    QCOMPARE(int(link->ArrowStyle()), 2);
    // The dragged note did not move.
    QCOMPARE(m_p->project.PositionOf(a, m_p->sheet)->X(), 100);
}

// The duplicate is not refused while dragging, since the drop is still offered as a link. It is
// refused when Ok is pressed, with a message, and the dialog stays open for another choice.
void TestSheetWindow::duplicateLinkRefused()
{
    TNoteItem *a = m_p->note("a", 100, 100);
    TNoteItem *b = m_p->note("b", 400, 300);
    TRelationItem *type = m_p->relation("leads to");
    m_p->link(a, b, type);
    open();
    auto drag = GrabNote(m_window, Pt(120, 120));
    QVERIFY(drag);
    EnterAt(area(), *drag, Pt(120, 120));
    DragOverTo(area(), *drag, Pt(420, 320));
    QVERIFY(m_window->Gesture.LinkOnDrop());
    // The reply to the message box must be in place before the drop, as the box comes up while the
    // dialog's Ok is being handled.
    m_dialogs.answer(DialogService::Answer::Ok);
    bool stayedOpen = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<TNewLinkForm *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->BTN_Ok->click();
        // Visibility is read between the two clicks: after Ok, which must not close the dialog,
        // and before Cancel, which must. Without the Cancel the modal loop would go on and DropAt
        // would not return.
        stayedOpen = dialog->isVisible();
        dialog->BTN_Cancel->click();
    });
    DropAt(area(), *drag, Pt(420, 320));
    QVERIFY(stayedOpen);
    QCOMPARE(m_dialogs.messages(),
        QStringList { QStringLiteral("Notes already have this type of relation...") });
    QCOMPARE(m_p->project.LinkCount(), 1);
}

void TestSheetWindow::controlsCarryTheirNames()
{
    open();
    TDrawSheet &w = *m_window;
    // The result is compared with an empty list rather than tested for emptiness, so a failure
    // prints what the list holds.
    QCOMPARE(misnamedControls(w,
                 { { "PB_Sheet", w.PB_Sheet }, { "SB_Sheet", w.SB_Sheet },
                     { "ME_FormPopup", w.ME_FormPopup }, { "MI_AllLinks", w.MI_AllLinks },
                     { "MI_Expand", w.MI_Expand }, { "MI_LineStyle", w.MI_LineStyle },
                     { "SheetBackgroundColor1", w.SheetBackgroundColor1 },
                     { "SizeSheet1", w.SizeSheet1 } }),
        QStringList());
}

// Moves one drag over a target, off it, over the dragged note itself and then to an empty place.
// The hint and the link-on-drop state have to follow the pointer both ways, or the last drop would
// make a link instead of moving the note.
void TestSheetWindow::linkHintFollowsTarget()
{
    m_p->note("a", 100, 100);
    m_p->note("b", 400, 300);
    m_p->relation("leads to");
    open();
    auto drag = GrabNote(m_window, Pt(120, 120));
    EnterAt(area(), *drag, Pt(120, 120));
    DragOverTo(area(), *drag, Pt(420, 320));
    QVERIFY(m_window->Gesture.HintShown());
    // Leaving the target takes the hint away and brings the outline back.
    DragOverTo(area(), *drag, Pt(300, 500));
    QVERIFY(!m_window->Gesture.HintShown());
    QVERIFY(!m_window->Gesture.LinkOnDrop());
    QVERIFY(!m_window->LinkHint->isVisible());
    QVERIFY(m_window->GhostShown());
    // The note itself is no link target.
    DragOverTo(area(), *drag, Pt(130, 130));
    QVERIFY(!m_window->Gesture.HintShown());
    // A plain drop moves the note by the grab offset: grabbed at (20, 20) inside the box.
    DropAt(area(), *drag, Pt(600, 500));
    const TPosItem *pos = m_p->project.PositionOf(m_p->project.Note(0), m_p->sheet);
    // The note is grabbed at (120, 120) with its corner at (100, 100), so a drop at (600, 500)
    // puts the corner at (580, 480).
    QCOMPARE(QPoint(pos->X(), pos->Y()), Pt(580, 480));
    QVERIFY(!m_window->GhostShown());
    QCOMPARE(m_p->project.LinkCount(), 0);
}

void TestSheetWindow::noSecondDragFromStalePress()
{
    m_p->note("a", 100, 100);
    open();
    QSignalSpy started(m_window.data(), &TDrawSheet::DragStarted);
    Hover(area(), Pt(120, 120));
    Press(area(), Pt(120, 120));
    // The pointer has moved 3 units each way, which is still a click. The next step, 10 units
    // across from the press, is far enough to start a drag.
    DragTo(area(), Pt(123, 123)); // within 5 pixels: no drag yet
    QCOMPARE(started.count(), 0);
    DragTo(area(), Pt(130, 120));
    // Offscreen the platform drag returns at once, and its release never reaches the area.
    QCOMPARE(started.count(), 1);
    QVERIFY(!m_window->DragInProgress());
    QVERIFY(!m_window->Gesture.Moving());
    // These moves come after the drag has ended, with no release seen in between. If the press
    // still counted, the distance from (120, 120) would start a second drag.
    DragTo(area(), Pt(160, 150));
    Hover(area(), Pt(200, 200));
    QCOMPARE(started.count(), 1);
    // A fresh press drags again.
    Hover(area(), Pt(120, 120));
    Press(area(), Pt(120, 120));
    DragTo(area(), Pt(140, 140));
    QCOMPARE(started.count(), 2);
}

void TestSheetWindow::itemsDeletedElsewhereDropOut()
{
    TRelationItem *type = m_p->relation("leads to");
    TNoteItem *a = m_p->note("a", 100, 100);
    TNoteItem *b = m_p->note("b", 500, 100);
    TNoteItem *c = m_p->note("c", 100, 400);
    TLinkItem *link = m_p->link(b, c, type);
    open();
    Click(area(), Pt(120, 120));
    // Clicking the link keeps the note selected, so there are now both a selection and a highlight
    // for the deletions below to invalidate.
    Click(area(), onCurve(link));
    // Another window takes the selected note off the sheet and deletes the highlighted link.
    m_p->project.PositionOf(a, m_p->sheet)->Delete();
    link->Delete();
    // This point was the bottom-right corner of the removed note. The window has not been told of
    // the deletion, so the hit test must notice by itself that the note is no longer there.
    Hover(area(), Pt(178, 148));
    QCOMPARE(m_window->Gesture.Corner(), 4);
    m_window->UpdateMenu();
    QVERIFY(!m_window->MI_Expand->isEnabled());
    QVERIFY(!m_window->MI_LineStyle->isVisible());
    QTest::keyClick(area(), Qt::Key_Delete); // nothing selected, nothing highlighted: no question
    QVERIFY(m_dialogs.shown().empty());
    // The two positions left are those of b and c: the Delete key found nothing to act on.
    QCOMPARE(m_p->sheet->PositionCount(), 2);
    area()->grab();
    // This looks at the raw selection list, not at SelectedNotes(), after a paint over the changed
    // sheet: the entry for the removed note must be gone from it.
    QVERIFY(m_window->SheetView->Selection.empty());
}

// Deleting selected notes asks first and takes them off this sheet alone: with Yes one position
// goes, while the link and both notes remain in the project. A highlighted link is deleted from
// the project without a question.
void TestSheetWindow::deleteKey_data()
{
    QTest::addColumn<bool>("selectNote");
    QTest::addColumn<bool>("highlightLink");
    QTest::addColumn<int>("answer"); // -1: no question expected
    QTest::addColumn<int>("positionsLeft");
    QTest::addColumn<int>("linksLeft");
    QTest::newRow("selection, yes") << true << false << int(DialogService::Answer::Yes) << 1 << 1;
    QTest::newRow("selection, no") << true << false << int(DialogService::Answer::No) << 2 << 1;
    QTest::newRow("highlighted link") << false << true << -1 << 2 << 0;
    QTest::newRow("nothing") << false << false << -1 << 2 << 1;
}

void TestSheetWindow::deleteKey()
{
    QFETCH(bool, selectNote);
    QFETCH(bool, highlightLink);
    QFETCH(int, answer);
    QFETCH(int, positionsLeft);
    QFETCH(int, linksLeft);
    TRelationItem *type = m_p->relation("leads to");
    TNoteItem *a = m_p->note("a", 100, 100);
    TNoteItem *b = m_p->note("b", 500, 100);
    TLinkItem *link = m_p->link(a, b, type);
    // The note also stands on another sheet, where it stays.
    TSheetItem *other = m_p->project.NewSheet(DefaultSheet);
    m_p->project.PlaceNote(a, other, 5, 5);
    open();
    if (selectNote)
        Click(area(), Pt(120, 120));
    if (highlightLink)
        Click(area(), onCurve(link));
    if (answer >= 0)
        m_dialogs.answer(DialogService::Answer(answer));
    // The dialog is answered while this call is running, so the reply had to be set before it. In
    // the rows with -1 no reply is set and the list of shown dialogs must stay empty.
    QTest::keyClick(area(), Qt::Key_Delete);
    QCOMPARE(m_p->sheet->PositionCount(), positionsLeft);
    QCOMPARE(m_p->project.LinkCount(), linksLeft);
    QCOMPARE(m_p->project.NoteCount(), 2);
    // The removed note still stands on the second sheet, which tells taking it off one sheet from
    // deleting the note.
    QVERIFY(a->HasPositionOn(other));
    if (answer >= 0) {
        QCOMPARE(m_dialogs.shown().size(), size_t(1));
        QCOMPARE(m_dialogs.shown()[0].text,
            QStringLiteral("Are you sure about deleting the selected notes ?"));
        QCOMPARE(m_dialogs.shown()[0].buttons, DialogService::Buttons::YesNo);
    } else {
        QVERIFY(m_dialogs.shown().empty());
    }
    if (answer == int(DialogService::Answer::Yes))
        QVERIFY(m_window->SheetView->SelectedNotes().empty());
}

// Expanding a selected note places the notes linked to it that are not on the sheet in a row below
// it. The neighbours here are made in the project without a position, one by an incoming link and
// two by outgoing ones.
void TestSheetWindow::expandPlacement()
{
    TRelationItem *type = m_p->relation("leads to");
    TNoteItem *n = m_p->note("N", 200, 100);
    std::vector<TNoteItem *> others;
    TNote record = DefaultNote;
    for (int i = 0; i < 3; ++i) {
        record.Caption = "M" + std::to_string(i);
        others.push_back(m_p->project.NewNote(record));
    }
    m_p->link(others[0], n, type); // incoming
    m_p->link(n, others[1], type); // outgoing
    m_p->link(n, others[2], type);
    open();
    Click(area(), Pt(220, 120));
    QVERIFY(m_window->MI_Expand->isEnabled());
    m_window->MI_Expand->trigger();
    // x = 200 + 40 - 120 - 20 = 100, y0 = 100 + 50 + 50; the index restarts for outgoing links.
    auto at = [&](TNoteItem *m) {
        const TPosItem *pos = m_p->project.PositionOf(m, m_p->sheet);
        return pos ? QPoint(pos->X(), pos->Y()) : Pt(-99, -99);
    };
    QCOMPARE(at(others[0]), Pt(100, 200));
    QCOMPARE(at(others[1]), Pt(180, 200));
    // Each note already placed adds 80 across, and each step of the index adds 20 across and 25
    // down. The second outgoing note is the third placed and has index 1: 100 + 2 * 80 + 20 = 280
    // and 200 + 25 = 225. The first outgoing note has index 0, hence 180 and 200.
    QCOMPARE(at(others[2]), Pt(280, 225));
}

void TestSheetWindow::expandWithPlacedNeighbours()
{
    TRelationItem *type = m_p->relation("leads to");
    TNoteItem *n = m_p->note("N", 200, 100);
    TNoteItem *placed = m_p->note("placed", 600, 600);
    TNote record = DefaultNote;
    TNoteItem *absent = m_p->project.NewNote(record);
    m_p->link(n, placed, type);
    m_p->link(n, absent, type);
    open();
    Click(area(), Pt(220, 120));
    m_window->Expand();
    QCOMPARE(m_p->project.PositionOf(placed, m_p->sheet)->X(), 600);
    // One absent neighbour: x = 200 + 40 - 40 - 0 = 200; the placed one still counts for h.
    const TPosItem *pos = m_p->project.PositionOf(absent, m_p->sheet);
    // The placed neighbour has taken index 0, so the absent one has index 1 and shifts by 20 and
    // 25 from (200, 200). It adds no 80, because nothing was placed before it.
    QCOMPARE(QPoint(pos->X(), pos->Y()), Pt(220, 225));
    // Without a selection there is nothing to expand.
    Click(area(), Pt(800, 800));
    QVERIFY(!m_window->MI_Expand->isEnabled());
}

// Entries stand for ranges, not exact values: 200 and 101 both select entry 0. The pairs 61 and
// 60, and 21 and 20, sit on either side of a boundary. Above 200, as with 250, no entry is chosen.
void TestSheetWindow::zoomCombo_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("applied");
    QTest::addColumn<int>("entry"); // -1: the combo is left alone
    QTest::newRow("250") << 250 << 250 << -1;
    QTest::newRow("200") << 200 << 200 << 0;
    QTest::newRow("101") << 101 << 101 << 0;
    QTest::newRow("90") << 90 << 90 << 1;
    QTest::newRow("61") << 61 << 61 << 2;
    QTest::newRow("60") << 60 << 60 << 3;
    QTest::newRow("21") << 21 << 21 << 4;
    QTest::newRow("20") << 20 << 20 << 5;
    // The entry follows the limited zoom, not the requested one: 0 becomes 10, which falls in the
    // last range.
    QTest::newRow("0 is held at 10") << 0 << 10 << 5;
    QTest::newRow("beyond 10000") << 20000 << 10000 << -1;
}

void TestSheetWindow::zoomCombo()
{
    QFETCH(int, zoom);
    QFETCH(int, applied);
    QFETCH(int, entry);
    open();
    // Drops whatever was recorded while the window opened, so that the list compared below holds
    // just what SetZoom() reported.
    m_host->zoomEntries.clear();
    m_window->SetZoom(zoom);
    QCOMPARE(m_p->sheet->Zoom(), applied);
    QCOMPARE(m_window->ScreenCanvas->Zoom, applied);
    QCOMPARE(m_host->zoomEntries, entry < 0 ? std::vector<int> {} : std::vector<int> { entry });
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Worksheet - Plan (%1%)").arg(applied));
    // The sheet is 2000 units wide, and the paint area takes the full scaled width, so that the
    // scroll range grows and shrinks with the zoom.
    QCOMPARE(m_window->PB_Sheet->width(), m_window->OffscreenCanvas->ToDevice(2000));
}

// Works out the sheet point in the middle of the view before and after a zoom step. At 100 % the
// divisor is 1.0, after one ZoomIn it is 1.1. Scroll bars hold whole pixels, hence the tolerance
// of one unit.
void TestSheetWindow::zoomKeepsCentre()
{
    m_p->note("a", 100, 100);
    open(400, 300);
    auto *h = m_window->SB_Sheet->horizontalScrollBar();
    auto *v = m_window->SB_Sheet->verticalScrollBar();
    h->setValue(500);
    v->setValue(400);
    const QSize view = m_window->SB_Sheet->viewport()->size();
    const QPointF centre((500 + view.width() / 2.0) / 1.0, (400 + view.height() / 2.0) / 1.0);
    m_window->ZoomIn();
    QCOMPARE(m_p->sheet->Zoom(), 110);
    QVERIFY(qAbs((h->value() + view.width() / 2.0) / 1.1 - centre.x()) <= 1.0);
    QVERIFY(qAbs((v->value() + view.height() / 2.0) / 1.1 - centre.y()) <= 1.0);
    // At either limit a further step changes nothing: 10000 stays on zooming in and 10 on zooming
    // out.
    m_window->SetZoom(10000);
    m_window->ZoomIn();
    QCOMPARE(m_p->sheet->Zoom(), 10000);
    m_window->SetZoom(10);
    m_window->ZoomOut();
    QCOMPARE(m_p->sheet->Zoom(), 10);
}

void TestSheetWindow::zoomFarInAndBackKeepsCentre_data()
{
    QTest::addColumn<bool>("inMdiArea");
    QTest::newRow("alone") << false;
    QTest::newRow("in an MDI area") << true;
}

void TestSheetWindow::zoomFarInAndBackKeepsCentre()
{
    QFETCH(bool, inMdiArea);
    // Set before the window opens, so the first view is already at 80 % and the centre is measured
    // from there.
    m_p->sheet->SetZoom(80);
    std::unique_ptr<QMdiArea> mdi;
    if (inMdiArea) {
        mdi = std::make_unique<QMdiArea>();
        mdi->resize(900, 700);
        mdi->show();
        QVERIFY(QTest::qWaitForWindowExposed(mdi.get()));
        m_window = TDrawSheet::OpenInArea(*mdi, m_host.get(), &m_p->project, m_p->sheet);
        // In an MDI area the sheet window sits inside a sub-window, and it is the sub-window that
        // has to be resized.
        m_window->parentWidget()->resize(500, 400);
    } else {
        open(500, 400);
    }
    auto *h = m_window->SB_Sheet->horizontalScrollBar();
    auto *v = m_window->SB_Sheet->verticalScrollBar();
    h->setValue(300);
    v->setValue(200);
    const QSize view = m_window->SB_Sheet->viewport()->size();
    // The middle of the view in sheet units. It uses the view size captured before any zoom, which
    // is why the loop checks that the size has not changed before calling this.
    auto centre = [&] {
        const double scale = m_window->OffscreenCanvas->Scale;
        return QPointF(
            (h->value() + view.width() / 2.0) / scale, (v->value() + view.height() / 2.0) / scale);
    };
    const QPointF before = centre();
    // Each result is compared with the very first centre, not with the previous step, so small
    // errors that add up from step to step are caught too.
    for (int zoom : { 10000, 80, 10000, 200, 40, 80 }) {
        m_window->SetZoom(zoom);
        QCoreApplication::processEvents();
        QCOMPARE(m_window->SB_Sheet->viewport()->size(), view);
        const QPointF now = centre();
        // Within one pixel of the coarser of the two zooms.
        const double tolerance = 100.0 / std::min(zoom, 80) + 1;
        QVERIFY2(qAbs(now.x() - before.x()) <= tolerance && qAbs(now.y() - before.y()) <= tolerance,
            qPrintable(QStringLiteral("at %1 %: %2,%3 instead of %4,%5")
                           .arg(zoom)
                           .arg(now.x())
                           .arg(now.y())
                           .arg(before.x())
                           .arg(before.y())));
    }
    if (mdi)
        mdi.reset();
}

void TestSheetWindow::ctrlWheelZoomKeepsPointUnderMouse()
{
    open(500, 400);
    auto *h = m_window->SB_Sheet->horizontalScrollBar();
    auto *v = m_window->SB_Sheet->verticalScrollBar();
    h->setValue(400);
    v->setValue(300);
    const QPoint mouse(520, 410); // paint-area pixels, 120 and 110 into the view
    // The event position is in paint-area coordinates, which include the scrolled-off part: (520,
    // 410) less the scroll of (400, 300) is the place in the view.
    auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        QWheelEvent event(QPointF(mouse), area()->mapToGlobal(QPointF(mouse)), QPoint(),
            QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area(), &event);
    };
    // A wheel notch is 120, so this is two notches, and each adds 10 to the zoom.
    wheel(240, Qt::ControlModifier);
    QCOMPARE(m_p->sheet->Zoom(), 120);
    // The sheet point that was under the mouse (520, 410) is under it again.
    QVERIFY(qAbs((h->value() + 120) / 1.2 - 520) <= 1.0);
    QVERIFY(qAbs((v->value() + 110) / 1.2 - 410) <= 1.0);
    // Without Ctrl the wheel scrolls and leaves the zoom alone.
    wheel(-120, Qt::NoModifier);
    QCOMPARE(m_p->sheet->Zoom(), 120);
}

void TestSheetWindow::scrolledViewShowsSheetUnderIt_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("scroll");
    QTest::newRow("100 %, small step") << 100 << Pt(30, 20);
    QTest::newRow("100 %, far") << 100 << Pt(1300, 1000);
    QTest::newRow("250 %, far") << 250 << Pt(3500, 2800);
    QTest::newRow("30 %, to the end") << 30 << Pt(110, 60);
}

// Two coloured notes stand far apart, and each row scrolls so that one of them is in view. The
// pixel painted there and the hit test at the same point must agree on which note it is.
void TestSheetWindow::scrolledViewShowsSheetUnderIt()
{
    QFETCH(int, zoom);
    QFETCH(QPoint, scroll);
    TNoteItem *note = m_p->note("far", 1500, 1200, 80, 50);
    // The colour's lowest byte is red, so 0x0000FF is pure red and 0x00FF00 below is green.
    note->SetColor(0x0000FF);
    TNoteItem *near = m_p->note("near", 40, 30, 80, 50);
    near->SetColor(0x00FF00);
    open(500, 400);
    m_window->SetZoom(zoom);
    // Painting once before the scroll gives the window something from the old position to keep. If
    // it were shown again without regard to the scroll, the colour check would fail.
    area()->grab(); // drawn once at the first position
    m_window->SB_Sheet->horizontalScrollBar()->setValue(scroll.x());
    m_window->SB_Sheet->verticalScrollBar()->setValue(scroll.y());
    // A scroll bar silently limits a value beyond its range. This makes sure the view really is
    // where the row wants it.
    QCOMPARE(m_window->SB_Sheet->horizontalScrollBar()->value(), scroll.x());
    const TVCanvas &c = *m_window->OffscreenCanvas;
    // The pixel where each note's box is, in paint-area coordinates, as the hit tests see it.
    int checked = 0;
    for (auto [n, colour] : { std::pair { note, QColor(Qt::red) }, { near, QColor(Qt::green) } }) {
        const TPosItem *pos = m_p->project.PositionOf(n, m_p->sheet);
        // A point near the lower right of the 80 x 50 box. For the far note at 250 % it is (1560 *
        // 2.5, 1240 * 2.5) = (3900, 3100), which is (400, 300) into the view scrolled to (3500,
        // 2800).
        const QPoint inside(c.ToDevice(pos->X() + 60), c.ToDevice(pos->Y() + 40));
        const QRect visible(scroll, m_window->SB_Sheet->viewport()->size());
        if (!visible.contains(inside))
            continue;
        const QImage shot = area()->grab(QRect(inside, QSize(1, 1))).toImage();
        QCOMPARE(QColor(shot.pixel(0, 0)), colour);
        QCOMPARE(m_window->SheetView->NoteAt(inside.x(), inside.y()), n);
        ++checked;
    }
    // Guards against a run in which neither probe is in view: the loop would then skip both notes
    // and pass without having compared a pixel.
    QCOMPARE(checked, 1);
}

void TestSheetWindow::popupMenuRules()
{
    TRelationItem *type = m_p->relation("leads to");
    TNoteItem *a = m_p->note("a", 100, 100);
    TNoteItem *b = m_p->note("b", 500, 100);
    TNoteItem *c = m_p->note("c", 100, 400);
    TLinkItem *link = m_p->link(a, b, type, 1);
    TSheetItem *elsewhere = m_p->project.NewSheet(DefaultSheet);
    open();
    QVERIFY(!m_window->MI_LineStyle->isVisible());
    Click(area(), onCurve(link));
    QVERIFY(m_window->MI_LineStyle->isVisible());
    // The menu item is checked for line style 0 and clear for style 1, which this link starts
    // with. Each trigger flips both the style and the check mark.
    QVERIFY(!m_window->MI_LineStyle->isChecked());
    m_window->MI_LineStyle->trigger();
    QCOMPARE(link->LineStyle(), 0);
    QVERIFY(m_window->MI_LineStyle->isChecked());
    m_window->MI_LineStyle->trigger();
    QCOMPARE(link->LineStyle(), 1);

    // A link made on another sheet is only drawn, and only hit, while all relations show.
    TLink record = link->Data();
    record.Sheet = elsewhere;
    record.ToNote = c;
    TLinkItem *foreign = m_p->project.NewLink(record);
    QVERIFY(m_window->MI_AllLinks->isChecked());
    m_window->MI_AllLinks->trigger();
    QVERIFY(!m_window->SheetView->ShowAllRelations);
    Click(area(), Pt(300, 700)); // clear
    Click(area(), onCurve(foreign));
    QVERIFY(!m_window->SheetView->HighlightedLink);
    m_window->MI_AllLinks->trigger();
    Click(area(), onCurve(foreign));
    QVERIFY(m_window->SheetView->HighlightedLink == foreign);

    // Sheet colour through the colour dialog.
    m_dialogs.colorReply(QColor(0x11, 0x22, 0x33));
    m_window->SheetBackgroundColor1->trigger();
    // QColor takes red, green, blue, while TColor holds blue in the highest of its three bytes, so
    // the bytes come out reversed: 0x11, 0x22, 0x33 becomes 0x332211.
    QCOMPARE(m_p->sheet->Color(), TColor(0x332211));
    m_window->SizeSheet1->trigger();
    QVERIFY(m_window->TSheet_Size1->isVisible());
}

void TestSheetWindow::sizeFrameSetsWindowSize()
{
    open(600, 400);
    m_window->SizeSheet1->trigger();
    TSheet_Size *frame = m_window->TSheet_Size1;
    QCOMPARE(frame->geometry(), QRect(80, 3, 191, 30));
    QCOMPARE(frame->ED_SheetWidth->text(), QStringLiteral("9999"));
    // The fields take effect when they lose the focus. Sending the event by hand avoids depending
    // on real focus changes, which need an active window.
    auto leave = [](QWidget *field) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(field, &out);
    };
    frame->ED_SheetWidth->setText(QStringLiteral("450"));
    leave(frame->ED_SheetWidth);
    QCOMPARE(m_window->width(), 450);
    frame->ED_SheetHeight->setText(QStringLiteral("330"));
    leave(frame->ED_SheetHeight);
    QCOMPARE(m_window->height(), 330);
    // An empty field is no number: reported, and the window keeps its size.
    frame->ED_SheetWidth->clear();
    m_dialogs.answer(DialogService::Answer::Ok);
    leave(frame->ED_SheetWidth);
    QCOMPARE(m_window->width(), 450);
    QCOMPARE(
        m_dialogs.messages(), QStringList { QStringLiteral("'' is not a valid integer value") });
    QCOMPARE(m_p->sheet->Width(), 2000); // the sheet's own size is not touched
    frame->SheetSizeOK->click();
    QVERIFY(!frame->isVisible());
}

void TestSheetWindow::sizeFrameTakesTheSheetColourAndShowsItsLabels()
{
    open(600, 400);
    m_p->sheet->SetColor(TColor(0x3366CC)); // 0x00BBGGRR
    m_window->SizeSheet1->trigger();
    TSheet_Size *frame = m_window->TSheet_Size1;
    QVERIFY(frame->isVisible());
    // The frame is painted in the sheet's colour, between its fields too.
    const QImage image = frame->grab().toImage();
    // A point 2 pixels right of the width field, halfway down, where no field covers the frame. A
    // frame that coloured its fields alone would fail here.
    const QPoint gap(frame->ED_SheetWidth->geometry().right() + 2, frame->height() / 2);
    QCOMPARE(QColor(image.pixel(gap)), QColor(0xCC, 0x66, 0x33));
    // Each label has the room its text needs, inside the frame.
    for (QLabel *label : { frame->LB_Width, frame->LB_Height }) {
        // A label narrower than its size hint would cut its text. The checks that follow keep it
        // inside the frame and clear of both fields.
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        QVERIFY(frame->contentsRect().contains(label->geometry()));
        QVERIFY(!label->geometry().intersects(frame->ED_SheetWidth->geometry()));
        QVERIFY(!label->geometry().intersects(frame->ED_SheetHeight->geometry()));
    }
}

// Accepting the dialog after a double-click leaves one link with the new relation and width, and
// that link must be the highlighted one.
void TestSheetWindow::doubleClickEditsLink()
{
    TRelationItem *leads = m_p->relation("leads to");
    TRelationItem *assumes = m_p->relation("assumes");
    TNoteItem *a = m_p->note("a", 100, 100);
    TNoteItem *b = m_p->note("b", 500, 100);
    TLinkItem *link = m_p->link(a, b, leads);
    link->SetLineWidth(2);
    open();
    const QPoint p = onCurve(link);
    Click(area(), p);
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<TNewLinkForm *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->CB_LinkType->currentText(), QStringLiteral("leads to"));
        QCOMPARE(dialog->SP_LinkWidth->value(), 2);
        dialog->CB_LinkType->setCurrentIndex(0); // "assumes"
        dialog->SP_LinkWidth->setValue(6);
        dialog->BTN_Ok->click();
    });
    SendMouse(area(), QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    Release(area(), p);
    QCOMPARE(m_p->project.LinkCount(), 1);
    // The link is read from the project again, and the old pointer is not used past this point,
    // since the edit may put another object in its place.
    TLinkItem *replaced = m_p->project.Link(0);
    QCOMPARE(replaced->Relation(), assumes);
    QCOMPARE(replaced->LineWidth(), 6);
    QVERIFY(m_window->SheetView->HighlightedLink == replaced);
    QVERIFY(m_window->Gesture.SuppressDrag() == false); // the release ended the gesture
}

void TestSheetWindow::doubleClickOnNoteAsksHost()
{
    TNoteItem *a = m_p->note("a", 100, 100);
    open();
    Click(area(), Pt(120, 120));
    SendMouse(area(), QEvent::MouseButtonDblClick, Pt(120, 120), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(m_host->commits, 1);
    QCOMPARE(m_host->notesShown, std::vector<TNoteItem *> { a });
    // After the double-click the press that follows must not start a drag.
    QVERIFY(m_window->Gesture.SuppressDrag());
    QSignalSpy started(m_window.data(), &TDrawSheet::DragStarted);
    DragTo(area(), Pt(160, 160));
    QCOMPARE(started.count(), 0);
    Release(area(), Pt(160, 160));
}

void TestSheetWindow::clickShowsNoteInVisibleNoteWindow()
{
    TNoteItem *a = m_p->note("a", 100, 100);
    open();
    Click(area(), Pt(120, 120));
    QVERIFY(m_host->notesShown.empty()); // the note window is hidden
    QVERIFY(m_host->notesShownQuietly.empty());
    // From here on a single click on a note is reported to the host through the quiet list. With
    // the window hidden, neither list received anything.
    m_host->noteWindowVisible = true;
    Hover(area(), Pt(120, 120));
    Press(area(), Pt(120, 120));
    Release(area(), Pt(120, 120));
    // Shown there, with the keyboard left on the sheet.
    QCOMPARE(m_host->notesShownQuietly, std::vector<TNoteItem *> { a });
    QVERIFY(m_host->notesShown.empty());
    Click(area(), Pt(600, 600)); // empty place: nothing to show
    QCOMPARE(m_host->notesShownQuietly.size(), size_t(1));
    // A double-click brings the window to the front.
    SendMouse(area(), QEvent::MouseButtonDblClick, Pt(120, 120), Qt::LeftButton, Qt::LeftButton);
    Release(area(), Pt(120, 120));
    QCOMPARE(m_host->notesShown, std::vector<TNoteItem *> { a });
}

// The page is three times the view in both directions, so a sheet point (x, y) is expected at (3x,
// 3y). The view is unscrolled and at 100 %.
void TestSheetWindow::clientAreaRendersAtPrinterResolution()
{
    m_p->note("a", 100, 100, 80, 50);
    m_p->project.Note(0)->SetColor(0x0000FF); // red
    open(400, 300);
    const QSize view = m_window->SB_Sheet->viewport()->size();
    QImage page(view * 3, QImage::Format_RGB32);
    // Black occurs nowhere in the expected colours, so an area that was never painted can't pass
    // for the white sheet.
    page.fill(Qt::black);
    QPainter painter(&page);
    m_window->RenderClientArea(painter, page.rect());
    painter.end();
    // Inside the note, three times as far from the corner; outside it the white sheet.
    QCOMPARE(QColor(page.pixel(3 * 140, 3 * 140)), QColor(Qt::red));
    QCOMPARE(QColor(page.pixel(3 * 60, 3 * 60)), QColor(Qt::white));
    // (140, 200) is below the note, whose box ends at y = 150. A picture drawn at the wrong
    // vertical scale would put red or another colour here.
    QCOMPARE(QColor(page.pixel(3 * 140, 3 * 200)), QColor(Qt::white));
}

// Nothing may be written unless the dialog is accepted and there is a sheet window to print.
// Output goes to a PDF file, so the file's existence shows whether printing took place and no
// printer is needed.
void TestSheetWindow::printOnlyAfterConfirmation()
{
    m_p->note("a", 100, 100);
    open(400, 300);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sheet.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);

    m_dialogs.cancel();
    QVERIFY(!SheetPrint::PrintActiveSheet(m_window, m_window, printer));
    QVERIFY(!QFile::exists(file));
    m_dialogs.answer(DialogService::Answer::Ok);
    QVERIFY(!SheetPrint::PrintActiveSheet(m_window, nullptr, printer));
    QVERIFY(!QFile::exists(file));
    // The question came up both times, so it is asked even when there is no active sheet window.
    QCOMPARE(m_dialogs.shown().size(), size_t(2));

    m_dialogs.answer(DialogService::Answer::Ok);
    QVERIFY(SheetPrint::PrintActiveSheet(m_window, m_window, printer));
    QVERIFY(QFileInfo(file).size() > 1000);
}

void TestSheetWindow::mainWindowServicesOverMdiArea()
{
    TSheetItem *second = m_p->project.NewSheet(DefaultSheet);
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    QVERIFY(!TDrawSheet::WindowOf(area, m_p->sheet));
    TDrawSheet *first = TDrawSheet::OpenInArea(area, m_host.get(), &m_p->project, m_p->sheet);
    // Held in a QPointer, which turns null when the window is destroyed. That is how the closing
    // is observed below.
    QPointer<TDrawSheet> other = TDrawSheet::OpenInArea(area, m_host.get(), &m_p->project, second);
    QCOMPARE(TDrawSheet::WindowOf(area, m_p->sheet), first);
    QCOMPARE(TDrawSheet::WindowOf(area, second), other.data());
    area.setActiveSubWindow(area.subWindowList().front());
    QCOMPARE(TDrawSheet::ActiveWindow(area), first);
    QCOMPARE(first->parentWidget()->windowTitle(), QStringLiteral("Worksheet - Plan (100%)"));

    // A deleted sheet's window closes; the others redraw.
    second->Delete();
    TDrawSheet::SyncWindows(area, m_p->project);
    QTest::qWait(0);
    // A deferred deletion posted here is not carried out by ordinary event processing at this loop
    // level, so it is delivered explicitly. Without this the window could still exist when it is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!other);
    QCOMPARE(area.subWindowList().size(), 1);
    QCOMPARE(TDrawSheet::WindowOf(area, m_p->sheet), first);

    // The size frame resizes the child window around the sheet window.
    first->TSheet_Size1->ED_SheetWidth->setText(QStringLiteral("400"));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(first->TSheet_Size1->ED_SheetWidth, &out);
    QCOMPARE(first->parentWidget()->width(), 400);
}

namespace {

/** The regions the paint area is asked to paint, in order. */
class PaintSpy : public QObject
{
public:
    // Qt drops the filter by itself when either object is destroyed, so the spy needs no clean-up
    // of its own.
    explicit PaintSpy(QWidget *w) { w->installEventFilter(this); }
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent *>(event)->region());
        // Returning false passes the event on, so the area still paints. The spy records without
        // changing what is drawn.
        return false;
    }
};

/** A crowded sheet: long, thick, coloured links crossing each other and the notes. */
void Crowd(SheetProject &p, std::vector<TNoteItem *> &notes, std::vector<TLinkItem *> &links)
{
    // A fixed start value gives the same sheet on every run. The arithmetic is unsigned, so its
    // overflow is well defined, and the low 8 bits, the least random ones of such a generator, are
    // dropped. The bound must be above zero.
    uint32_t seed = 7;
    auto next = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(bound));
    };
    TRelationItem *type = p.relation("leads to");
    for (int i = 0; i < 40; ++i)
        notes.push_back(p.note("n" + std::to_string(i), next(1850), next(1400)));
    for (int i = 0; i < 120; ++i) {
        TNoteItem *from = notes[static_cast<size_t>(next(40))];
        TNoteItem *to = notes[static_cast<size_t>(next(40))];
        // A link from a note to itself is skipped, so there may be fewer than 120 links in the
        // list.
        if (from == to)
            continue;
        TLinkItem *link = p.link(from, to, type, next(4) == 0 ? 0 : 1);
        link->SetLineWidth(1 + next(10));
        link->SetLineColor(next(0x1000000));
        link->SetHandle1X(next(400) - 200);
        link->SetHandle2Y(next(400) - 200);
        links.push_back(link);
    }
}

} // namespace

void TestSheetWindow::marksRepaintOnlyWhatTheyTouch()
{
    // Selecting a note changes its box and nothing else: only that box is painted again, not the
    // whole view of a crowded sheet.
    std::vector<TNoteItem *> notes;
    std::vector<TLinkItem *> links;
    Crowd(*m_p, notes, links);
    // These two come after the crowd, and a press picks the note placed first. The test therefore
    // needs the points it clicks to be free of crowd notes; the comparisons of the selection would
    // show if they were not.
    TNoteItem *a = m_p->note("a", 100, 100);
    TNoteItem *b = m_p->note("b", 500, 300);
    open(800, 600);
    // Lets the paints caused by opening happen before the spy is attached. They cover the whole
    // view and would fail the check on the region.
    QCoreApplication::processEvents();
    PaintSpy spy(area());
    Click(area(), Pt(120, 120));
    QCoreApplication::processEvents();
    QCOMPARE(m_window->SheetView->SelectedNotes(), std::vector<TNoteItem *> { a });
    Click(area(), Pt(520, 320));
    QCoreApplication::processEvents();
    QCOMPARE(m_window->SheetView->SelectedNotes(), std::vector<TNoteItem *> { b });
    // Without this a window that painted nothing at all would pass, as an empty region is never
    // beyond the boxes.
    QVERIFY(!spy.regions.empty());
    QRegion painted;
    for (const QRegion &r : spy.regions)
        painted += r;
    // The two boxes (80 x 50) with a few pixels round them.
    const QRegion boxes = QRegion(QRect(90, 90, 100, 70)) + QRegion(QRect(490, 290, 100, 70));
    QVERIFY2((painted - boxes).isEmpty(), "painted beyond the boxes of the two notes");
}

void TestSheetWindow::partialRepaintsMatchAFullOne()
{
    // After each gesture the window shows what a window opened afresh with the same selection
    // and highlight draws, at a zoom that rounds, and after a scroll that brings parts drawn
    // again out of sight into view.
    std::vector<TNoteItem *> notes;
    std::vector<TLinkItem *> links;
    Crowd(*m_p, notes, links);
    m_p->sheet->SetZoom(80);
    open(800, 600);
    QScrollBar *h = m_window->SB_Sheet->horizontalScrollBar();
    QScrollBar *v = m_window->SB_Sheet->verticalScrollBar();
    const QSize view = m_window->SB_Sheet->viewport()->size();
    // Grabs just the part in view. Parts drawn out of sight are not compared until a scroll brings
    // them in.
    auto shown = [&](TDrawSheet *w) {
        const QPoint scroll(
            w->SB_Sheet->horizontalScrollBar()->value(), w->SB_Sheet->verticalScrollBar()->value());
        return w->PB_Sheet->grab(QRect(scroll, view)).toImage();
    };
    // Builds a second window on the same project and copies the selection, highlight and scroll
    // from the first. It has painted nothing before, so its picture holds no remains of earlier
    // gestures.
    auto fresh = [&] {
        FakeSheetHost host;
        TDrawSheet w(&host);
        // The window lives on the stack, so it must not delete itself when closed.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(800, 600);
        w.OpenSheet(&m_p->project, m_p->sheet);
        w.SheetView->Selection = m_window->SheetView->Selection;
        w.SheetView->HighlightedLink = m_window->SheetView->HighlightedLink;
        w.show();
        w.SB_Sheet->horizontalScrollBar()->setValue(h->value());
        w.SB_Sheet->verticalScrollBar()->setValue(v->value());
        return shown(&w);
    };
    // Walks the curve in steps of 0.01, leaving out the first 5 % near one end. 0.8 is the zoom
    // set above. Where links cross, the hit test may name another one, so a point counts only if
    // it yields this link. The answer is in paint-area coordinates, or (-1, -1) if no point fits.
    auto onScreen = [&](TLinkItem *link) {
        // A point of the curve in view, away from every note.
        TQivSpline spline;
        spline.Build(link, m_p->sheet);
        for (float t = 0.05f; t < 1.0f; t += 0.01f) {
            const TVertex p = spline.Evaluate(t);
            const QPoint at(qRound(p.x * 0.8) - h->value(), qRound(p.y * 0.8) - v->value());
            const QPoint inArea = at + QPoint(h->value(), v->value());
            if (QRect(QPoint(10, 10), view - QSize(20, 20)).contains(at)
                && !m_window->SheetView->NoteAt(inArea.x(), inArea.y())
                && m_window->SheetView->LinkAt(inArea.x(), inArea.y()) == link)
                return inArea;
        }
        return QPoint(-1, -1);
    };
    // The middle of an 80 x 50 note at 80 %: a note at (100, 100) gives (140 * 0.8, 125 * 0.8) =
    // (112, 100).
    auto noteAt = [&](TNoteItem *note) {
        const TPosItem *pos = m_p->project.PositionOf(note, m_p->sheet);
        return QPoint(qRound((pos->X() + 40) * 0.8), qRound((pos->Y() + 25) * 0.8));
    };
    std::vector<QPoint> linkPoints;
    for (TLinkItem *link : links) {
        const QPoint at = onScreen(link);
        if (at.x() >= 0)
            linkPoints.push_back(at);
        if (linkPoints.size() == 3)
            break;
    }
    QCOMPARE(linkPoints.size(), size_t(3));
    std::vector<QPoint> notePoints;
    for (TNoteItem *note : notes) {
        const QPoint at = noteAt(note);
        // The hit test must return this very note: one covered at its middle by an earlier note
        // would select the other when clicked.
        if (at.x() < view.width() - 10 && at.y() < view.height() - 10
            && m_window->SheetView->NoteAt(at.x(), at.y()) == note)
            notePoints.push_back(at);
    }
    QVERIFY(notePoints.size() >= 2);

    // The order runs through the changes of mark: note to note, note to link, link to link and
    // back to a note. Each step must both remove the old mark and draw the new one, and a remnant
    // would show in the comparison after it.
    const std::vector<QPoint> clicks = { notePoints[0], notePoints[1], linkPoints[0], linkPoints[1],
        notePoints[0], linkPoints[2], Pt(view.width() - 3, view.height() - 3) };
    for (size_t i = 0; i < clicks.size(); ++i) {
        Click(area(), clicks[i]);
        QCOMPARE(shown(m_window), fresh());
    }
    // A band over the top-left quarter, then a scroll within the part drawn beyond the view.
    Click(area(), linkPoints[1]);
    // The press has to fall on an empty place for a band to start, here almost at the corner of
    // the view. The check on the selection afterwards shows that the band caught something.
    Press(area(), Pt(2, 2));
    DragTo(area(), Pt(view.width() / 2, view.height() / 2));
    Release(area(), Pt(view.width() / 2, view.height() / 2));
    QVERIFY(m_window->SheetView->SelectedNotes().size() >= 1);
    QCOMPARE(shown(m_window), fresh());
    Click(area(), linkPoints[2]);
    // The link's repaint has just been limited to some parts, a few of which may lie outside the
    // view. Scrolling by a third brings such parts in, where a piece left undrawn would be seen.
    h->setValue(h->value() + view.width() / 3);
    v->setValue(v->value() + view.height() / 3);
    QCOMPARE(shown(m_window), fresh());
}

QTEST_MAIN(TestSheetWindow)
#include "tst_sheetwindow.moc"
