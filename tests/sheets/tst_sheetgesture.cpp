// The sheet window's gesture state, fed with presses, moves, releases and drag events, without
// any widget: what each event answers and the state it leaves.

#include "sheets/SheetGesture.h"

#include <QStringList>
#include <QTest>

namespace {

using G = TSheetGesture;

/**
 * "E" nothing, "N" a note, "L" a drawn link; "s<c>": on the single selected note, at corner c;
 * "h<h>": a link is highlighted, handle h under the pointer.
 */
G::THit ParseHit(const QString &text)
{
    // "E" matches no branch and so leaves the default hit. Tokens add up: "s2 h0" is corner 2 of
    // the selected note and handle 0 of the highlighted link at once.
    G::THit hit;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == QLatin1String("N"))
            hit.What = G::THit::Note;
        else if (token == QLatin1String("L"))
            hit.What = G::THit::Link;
        else if (token.startsWith(QLatin1Char('s'))) {
            hit.What = G::THit::Note;
            hit.OnSingleSelected = true;
            // Corners run from 0 to 3, and the rows use 4 for "on the note but at no corner". A
            // bare "s" would read as corner 0, because toInt answers 0 when there is no number.
            hit.Corner = token.mid(1).toInt();
        } else if (token.startsWith(QLatin1Char('h'))) {
            // What stays untouched here, so "h1" alone is a hit on neither a note nor a drawn
            // link. Handle 2 in the rows means the link is highlighted but neither handle is under
            // the pointer.
            hit.Highlight = true;
            hit.Handle = token.mid(1).toInt();
        }
    }
    return hit;
}

QString StateName(G::TState s)
{
    // There is no default case, so a compiler can warn when a state is added without a name. Such
    // a state would come out as an empty string and fail the comparison.
    switch (s) {
    case G::TState::Idle:
        return QStringLiteral("Idle");
    case G::TState::Band:
        return QStringLiteral("Band");
    case G::TState::Resizing:
        return QStringLiteral("Resizing");
    case G::TState::HandleDragging:
        return QStringLiteral("HandleDragging");
    case G::TState::Moving:
        return QStringLiteral("Moving");
    case G::TState::Dragging:
        return QStringLiteral("Dragging");
    case G::TState::LinkOnDrop:
        return QStringLiteral("LinkOnDrop");
    }
    return {};
}

QString PressName(G::TPress p)
{
    switch (p) {
    case G::TPress::SelectAndMove:
        return QStringLiteral("select");
    case G::TPress::HighlightLink:
        return QStringLiteral("highlight");
    case G::TPress::StartBand:
        return QStringLiteral("band");
    case G::TPress::StartResize:
        return QStringLiteral("resize");
    case G::TPress::StartHandleDrag:
        return QStringLiteral("handle");
    }
    return {};
}

QString MoveName(const G::TMove &m)
{
    // The parts keep a fixed order: feedback, cursor, drag. No feedback with a diagonal cursor
    // gives "-/fdiag", and a move that starts a drag gives "-/drag". The arrow adds nothing, so a
    // missing cursor part means the arrow.
    QString s;
    switch (m.Feedback) {
    case G::TFeedback::None:
        s = QStringLiteral("-");
        break;
    case G::TFeedback::Band:
        s = QStringLiteral("band");
        break;
    case G::TFeedback::HandleCurve:
        s = QStringLiteral("curve");
        break;
    }
    switch (m.Cursor) {
    case G::TCursor::Arrow:
        break;
    case G::TCursor::SizeFDiag:
        s += QStringLiteral("/fdiag");
        break;
    case G::TCursor::SizeBDiag:
        s += QStringLiteral("/bdiag");
        break;
    case G::TCursor::Cross:
        s += QStringLiteral("/cross");
        break;
    }
    if (m.StartDrag)
        s += QStringLiteral("/drag");
    return s;
}

QString PointName(QPoint p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

QString ReleaseName(const G::TReleaseResult &r)
{
    switch (r.Kind) {
    case G::TRelease::Resize:
        // The first arg fills the lowest marker, the corner, and the second call fills the two
        // points together. Corner 3 with a box from 100,100 to 250,260 gives "resize c3
        // 100,100-250,260".
        return QStringLiteral("resize c%1 %2-%3")
            .arg(r.Corner)
            .arg(PointName(r.BandStart), PointName(r.BandEnd));
    case G::TRelease::HandleDrag:
        return QStringLiteral("handle");
    case G::TRelease::Plain:
        break;
    }
    QString s = QStringLiteral("plain");
    // Only the start of the band is written out; its end is checked in pointsFollowTheGesture.
    if (r.Band)
        s += QStringLiteral(" band ") + PointName(r.BandStart);
    if (r.DragInProgress)
        s += QStringLiteral(" dragging");
    return s;
}

/**
 * Runs events separated by ";": "verb x,y hit" with verb hover (no button), drag (left button
 * alone), ctrldrag (left button with Ctrl), press, release; or one of click, began, ended, hint,
 * unhint, band (the window sets the resize band to 100,100-200,200). Answers what each event
 * answered, then the state with its corner, handle and flags.
 */
QString Run(const QString &script)
{
    // Each script gets a fresh gesture, so no row depends on what another left behind.
    G gesture;
    QStringList log;
    for (const QString &raw : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Without the trim, the blank after each ";" would make the first section empty and the
        // verb would be lost.
        const QString event = raw.trimmed();
        const QString verb = event.section(QLatin1Char(' '), 0, 0);
        const QStringList xy = event.section(QLatin1Char(' '), 1, 1).split(QLatin1Char(','));
        // Verbs without coordinates split into a single empty part and get the point 0,0, which
        // they don't use.
        const QPoint p = xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : QPoint();
        // Takes everything from the third word on, so a hit of several tokens such as "s2 h0"
        // reaches ParseHit whole.
        const G::THit hit = ParseHit(event.section(QLatin1Char(' '), 2));
        // Only presses, moves and releases write to the log; the other verbs are silent and show
        // up in the final state alone. In Move the first flag is the left button without Ctrl, the
        // second the left button in any case, hence false and true for ctrldrag. "drawn" reports
        // that the handle curve has been painted. An unknown verb is logged with a "?", so a
        // typing mistake fails its row.
        if (verb == QLatin1String("press"))
            log << PressName(gesture.Press(p, hit));
        else if (verb == QLatin1String("hover"))
            log << MoveName(gesture.Move(p, false, false, hit));
        else if (verb == QLatin1String("drag"))
            log << MoveName(gesture.Move(p, true, true, hit));
        else if (verb == QLatin1String("ctrldrag"))
            log << MoveName(gesture.Move(p, false, true, hit));
        else if (verb == QLatin1String("release"))
            log << ReleaseName(gesture.Release(p));
        else if (verb == QLatin1String("click"))
            gesture.SuppressDragOfPress();
        else if (verb == QLatin1String("began"))
            gesture.DragBegan();
        else if (verb == QLatin1String("ended"))
            gesture.DragEnded();
        else if (verb == QLatin1String("hint"))
            gesture.ShowHint();
        else if (verb == QLatin1String("unhint"))
            gesture.HideHint();
        else if (verb == QLatin1String("band"))
            gesture.SetBand(QPoint(100, 100), QPoint(200, 200));
        else if (verb == QLatin1String("drawn"))
            gesture.HandleFeedbackDrawn();
        else
            log << QStringLiteral("?") + verb;
    }
    // Corner and handle are always written, the flags only when set and always in the order
    // suppress, moving, first. Rows therefore also prove that a flag they don't name is off.
    QString state = StateName(gesture.State())
        + QStringLiteral(" c%1 h%2").arg(gesture.Corner()).arg(gesture.HandleHit());
    if (gesture.SuppressDrag())
        state += QStringLiteral(" suppress");
    if (gesture.Moving())
        state += QStringLiteral(" moving");
    if (gesture.FirstHandleMove())
        state += QStringLiteral(" first");
    // The state comes last, so a script of silent verbs answers with the state alone, as "hint;
    // unhint" does with "Idle c4 h2".
    log << state;
    return log.join(QStringLiteral(" | "));
}

} // namespace

// Most behaviour is checked as rows of script and expected log; the points, which the log mostly
// leaves out, are checked by direct calls.
class TestSheetGesture : public QObject
{
    Q_OBJECT

private slots:
    void transitions_data();
    void transitions();
    void pointsFollowTheGesture();
};

void TestSheetGesture::transitions_data()
{
    // The expected text must match the whole log, answers and final state, character for
    // character.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");

    // Press: what lies under the pointer chooses the gesture.
    QTest::newRow("press on empty space starts a band") << "press 10,10 E"
                                                        << "band | Band c4 h2";
    QTest::newRow("press on a note selects and moves") << "press 10,10 N"
                                                       << "select | Moving c4 h2 moving";
    // Highlighting a link is over with the press itself, so the state stays Idle and a following
    // move has no gesture to continue.
    QTest::newRow("press on a drawn link highlights it") << "press 10,10 L"
                                                         << "highlight | Idle c4 h2";
    // The hover comes first because a move is what records the corner; the press then starts the
    // resize from it.
    QTest::newRow("hovered corner then press resizes") << "hover 10,10 s3; press 10,10 s3"
                                                       << "-/fdiag | resize | Resizing c3 h2";
    // Corners 1 and 2 share one diagonal, 0 and 3 the other. The state keeps the last one hovered,
    // hence c2.
    QTest::newRow("corners 1 and 2 show the other diagonal") << "hover 10,10 s1; hover 10,10 s2"
                                                             << "-/bdiag | -/bdiag | Idle c2 h2";
    // Corner 0 was recorded by the hover, but the press itself reports corner 4, so the old corner
    // is dropped and the note moves instead.
    QTest::newRow("a corner left behind does not resize")
        << "hover 10,10 s0; press 50,50 s4"
        << "-/fdiag | select | Moving c4 h2 moving";
    // The point is the same as in the hover, yet the hit is now a note that is not the single
    // selected one. The press must go by its own hit, or it would resize the wrong note.
    QTest::newRow("a stale corner on another note is dropped")
        << "hover 10,10 s0; press 10,10 N"
        << "-/fdiag | select | Moving c4 h2 moving";
    // "first" stays set until the curve has been drawn once; no "drawn" follows here.
    QTest::newRow("hovered handle then press drags it")
        << "hover 10,10 h1; press 10,10 h1"
        << "-/cross | handle | HandleDragging c4 h1 first";
    // The press reports no highlighted link, so the remembered handle 0 is reset to 2 and the
    // press counts as one on empty space.
    QTest::newRow("a handle without its highlight does not drag") << "hover 10,10 h0; press 10,10 E"
                                                                  << "-/cross | band | Band c4 h2";
    // Both are under the pointer: the cursor and the press follow the corner, while the handle is
    // still remembered, as h0 shows.
    QTest::newRow("the corner wins over a handle")
        << "hover 10,10 h0; hover 10,10 s2 h0; press 10,10 s2 h0"
        << "-/cross | -/bdiag | resize | Resizing c2 h0";

    // Moves during a gesture.
    QTest::newRow("band follows the pointer and ends in a selection")
        << "press 10,10 E; drag 50,60 N; release 50,60 N"
        << "band | band | plain band 10,10 | Idle c4 h2";
    // While a band is open, what lies under the pointer is not looked at: no diagonal cursor
    // appears and the corner stays 4.
    QTest::newRow("the band hides corners under it") << "press 10,10 E; drag 50,60 s0"
                                                     << "band | band | Band c4 h2";
    // The "band" verb plays the window, which sets the box to 100,100-200,200 after the press. The
    // drag then moves its end to 250,260 and leaves its start alone.
    QTest::newRow("a resize follows and ends with the corner and box")
        << "hover 200,200 s3; press 200,200 s3; band; drag 250,260 E; release 250,260 E"
        << "-/fdiag | resize | band | resize c3 100,100-250,260 | Idle c4 h2";
    // The second drag reports empty space and still answers "curve": once the handle is held, the
    // state decides and not the hit.
    QTest::newRow("a handle drag draws its curve and ends")
        << "hover 10,10 h0; press 10,10 h0; drag 20,20 h0; drawn; drag 30,30 E; release 30,30 E"
        << "-/cross | handle | curve | curve | handle | Idle c4 h2";
    // The pointer is far from the note, yet corner 1 is kept, unlike in the next two rows, where
    // Ctrl is held or no button is down.
    QTest::newRow("a hovered corner stays while the left button alone is held")
        << "hover 10,10 s1; drag 300,300 E"
        << "-/bdiag | - | Idle c1 h2";
    QTest::newRow("a hovered corner goes with Ctrl or no button")
        << "hover 10,10 s1; ctrldrag 300,300 E"
        << "-/bdiag | - | Idle c4 h2";
    QTest::newRow("off the note without a highlight the corner goes")
        << "hover 10,10 s1; hover 300,300 E"
        << "-/bdiag | - | Idle c4 h2";
    // Handle 2 means the link is still highlighted but the pointer has left its handles, so the
    // cross gives way to the arrow.
    QTest::newRow("hovering a highlighted link's handle and leaving it")
        << "hover 10,10 h1; hover 30,30 h2"
        << "-/cross | - | Idle c4 h2";

    // Moving notes: a drag after more than five pixels, once.
    QTest::newRow("within five pixels no drag") << "press 100,100 N; drag 105,95 N"
                                                << "select | - | Moving c4 h2 moving";
    // One axis is enough: 106 - 100 = 6 starts a drag. The row before moved 5 along both axes,
    // about 7 in a straight line, and started none, so each axis is measured by itself. The state
    // remains Moving until DragBegan is called.
    QTest::newRow("beyond five pixels a drag starts") << "press 100,100 N; drag 106,100 N"
                                                      << "select | -/drag | Moving c4 h2 moving";
    // The pointer is 20 pixels away, but with no button down the distance does not count.
    QTest::newRow("no drag without the button") << "press 100,100 N; hover 120,100 N"
                                                << "select | - | Moving c4 h2 moving";
    // DragBegan switches to Dragging, and from there another 40 pixels ask for no new drag. The
    // moving flag stays on while the drag runs.
    QTest::newRow("a running drag starts no second one")
        << "press 100,100 N; drag 120,100 N; began; drag 140,100 N"
        << "select | -/drag | - | Dragging c4 h2 moving";
    // DragEnded clears the moving flag too, so the old press point can't start another drag
    // although the button still reads as held.
    QTest::newRow("after the drag a stale press drags nothing")
        << "press 100,100 N; drag 120,100 N; began; ended; drag 140,100 N"
        << "select | -/drag | - | Idle c4 h2";
    QTest::newRow("a click that opened the note window suppresses the drag")
        << "press 100,100 N; click; drag 120,100 N"
        << "select | - | Moving c4 h2 suppress moving";
    // The click comes before the press here, and a press on a note must not clear it. A press on
    // empty space does, as the next row shows.
    QTest::newRow("a double-click's press stays suppressed")
        << "click; press 100,100 N; drag 120,100 N"
        << "select | - | Moving c4 h2 suppress moving";
    QTest::newRow("a band press clears the suppression") << "click; press 10,10 E"
                                                         << "band | Band c4 h2";
    QTest::newRow("a release ends the press and the suppression")
        << "press 100,100 N; click; release 100,100 N"
        << "select | plain | Idle c4 h2";
    // The release is answered as plain but marked "dragging", and the state waits for DragEnded
    // instead of falling back to Idle.
    QTest::newRow("a release during a drag leaves it running")
        << "press 100,100 N; began; release 130,100 N"
        << "select | plain dragging | Dragging c4 h2 moving";

    // Link on drop: the hint over a target note.
    QTest::newRow("the hint over a target") << "press 100,100 N; began; hint"
                                            << "select | LinkOnDrop c4 h2 moving";
    QTest::newRow("the hint goes back to the drag") << "press 100,100 N; began; hint; unhint"
                                                    << "select | Dragging c4 h2 moving";
    // Hints are not counted: a single unhint after two of them returns to Dragging.
    QTest::newRow("a second hint changes nothing") << "press 100,100 N; began; hint; hint; unhint"
                                                   << "select | Dragging c4 h2 moving";
    QTest::newRow("the end of the drag takes the hint away")
        << "press 100,100 N; began; hint; ended"
        << "select | Idle c4 h2";
    // The hint came while the press was still Moving. Once the drag has begun, taking the hint
    // away must lead to Dragging and not back to Moving.
    QTest::newRow("a drag beginning under the hint") << "press 100,100 N; hint; began; unhint"
                                                     << "select | Dragging c4 h2 moving";
    QTest::newRow("drag events without a running drag") << "hint; unhint"
                                                        << "Idle c4 h2";
    // No drag ever began, so the release says "plain" without "dragging". It also ends the press
    // for good: the late unhint does not bring Moving back.
    QTest::newRow("no hint without a drag reports dragging")
        << "press 100,100 N; hint; release 100,100 N; unhint"
        << "select | plain | Idle c4 h2";
    // A drag can only begin from a press on a note, so DragBegan leaves an idle gesture as it is.
    QTest::newRow("a drag ends once: no drag from idle") << "began"
                                                         << "Idle c4 h2";
}

void TestSheetGesture::transitions()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QCOMPARE(Run(script), expected);
}

void TestSheetGesture::pointsFollowTheGesture()
{
    G gesture;
    G::THit note;
    note.What = G::THit::Note;
    gesture.Press(QPoint(40, 50), note);
    QCOMPARE(gesture.DownPoint(), QPoint(40, 50));
    QCOMPARE(gesture.LastMouse(), QPoint(40, 50));
    // The last mouse position follows each move, while the press point stays put, since the drag
    // distance is measured from it.
    gesture.Move(QPoint(42, 51), true, true, note);
    QCOMPARE(gesture.LastMouse(), QPoint(42, 51));
    QCOMPARE(gesture.DownPoint(), QPoint(40, 50));
    gesture.Release(QPoint(42, 51));

    // A band starts and ends at the press; its end follows the pointer.
    gesture.Press(QPoint(7, 8), G::THit());
    QCOMPARE(gesture.BandStart(), QPoint(7, 8));
    QCOMPARE(gesture.BandEnd(), QPoint(7, 8));
    gesture.Move(QPoint(70, 80), true, true, G::THit());
    QCOMPARE(gesture.BandEnd(), QPoint(70, 80));
    QCOMPARE(gesture.BandStart(), QPoint(7, 8));
    gesture.Release(QPoint(71, 81));

    // A handle drag keeps the handle it started from.
    G::THit handle;
    handle.Highlight = true;
    handle.Handle = 0;
    // The hover has to come before the press, because it records handle 0 for the press to pick
    // up.
    gesture.Move(QPoint(5, 5), false, false, handle);
    gesture.Press(QPoint(5, 5), handle);
    // The value is unrelated to the press point, which shows that the gesture hands back what the
    // window stored and computes nothing from it.
    gesture.SetSavedHandle(QPoint(-30, 12));
    QCOMPARE(gesture.DownPoint(), QPoint(5, 5));
    QVERIFY(gesture.FirstHandleMove());
    gesture.HandleFeedbackDrawn();
    QVERIFY(!gesture.FirstHandleMove());
    // Drawing the curve clears the first-move flag and sets this one in the same call; the release
    // below clears it again.
    QVERIFY(gesture.HandleFeedbackShown());
    QCOMPARE(gesture.SavedHandle(), QPoint(-30, 12));
    gesture.Release(QPoint(9, 9));
    QVERIFY(!gesture.HandleFeedbackShown());
}

QTEST_MAIN(TestSheetGesture)
#include "tst_sheetgesture.moc"
