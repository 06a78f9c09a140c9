// The sheet window's offscreen image is drawn in tiles on worker threads: each tile must hold
// exactly the pixels one painter drawing the whole image on one thread puts there, wherever the
// seams fall (wide lines, curves, captions and labels crossing them, pictures and logos, the
// selection and the highlighted link), at zooms that round either way.
#include "tst_sheetfixture.h"

#include "drawing/SheetView.h"
#include "drawing/VCanvas.h"
#include "model/EditHistory.h"
#include "model/ProjectEdits.h"
#include "model/SheetQueries.h"
#include "platform/QtCanvas.h"
#include "sheets/SheetRenderer.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace {

/** A crowded sheet: long captions, thick and thin links of every colour, pictures and logos. */
void Crowd(SheetProject &p, const QString &folder)
{
    uint32_t seed = 11;
    auto next = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(bound));
    };
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    QPainter(&picture).fillRect(5, 5, 20, 10, Qt::yellow);
    const QString picturePath = QDir(folder).filePath(QStringLiteral("picture.png"));
    QVERIFY(picture.save(picturePath));
    TRelationItem *leads = p.relation("leads to");
    TRelationItem *depends = p.relation("depends on a much longer relation name");
    std::vector<TNoteItem *> notes;
    for (int i = 0; i < 60; ++i) {
        const std::string caption = i % 3 == 0
            ? "A caption long enough to wrap over several lines " + std::to_string(i)
            : "n" + std::to_string(i);
        TNoteItem *note = p.note(caption, next(1200), next(900), 60 + next(120), 30 + next(80));
        if (i % 7 == 0)
            note->SetPictureFile(picturePath.toStdString());
        if (i % 11 == 0) {
            note->SetLogoFile(picturePath.toStdString());
            note->SetLogoCell(next(9));
        }
        note->SetColor(next(0x1000000));
        notes.push_back(note);
    }
    for (int i = 0; i < 150; ++i) {
        TNoteItem *from = notes[static_cast<size_t>(next(60))];
        TNoteItem *to = notes[static_cast<size_t>(next(60))];
        if (from == to)
            continue;
        TLinkItem *link = p.link(from, to, i % 2 ? leads : depends, next(3) == 0 ? 0 : 1);
        link->SetLineWidth(next(12));
        link->SetLineColor(next(0x1000000));
        link->SetHandle1X(next(600) - 300);
        link->SetHandle1Y(next(600) - 300);
        link->SetHandle2X(next(600) - 300);
        link->SetHandle2Y(next(600) - 300);
    }
}

/**
 * The crowded sheet in a renderer at a zoom, with two notes selected and a link highlighted,
 * drawn in tiles of the given size.
 */
struct CrowdedSheet
{
    CrowdedSheet(int zoom, int tileSize)
        : p(1400, 1100)
        , canvas(renderer.IdleCanvas())
        , view(&p.project, p.sheet, &canvas)
    {
        Crowd(p, folder.path());
        canvas.SetZoom(zoom);
        view.SelectNote(static_cast<TNoteItem *>(p.project.Notes().Item(3)));
        view.SelectNote(static_cast<TNoteItem *>(p.project.Notes().Item(8)));
        view.HighlightLink(static_cast<TLinkItem *>(p.project.Links().Item(5)));
        renderer.Attach(&view, &canvas, p.sheet);
        renderer.SetTileSize(tileSize);
        area = QSize(canvas.ToDevice(p.sheet->Width()), canvas.ToDevice(p.sheet->Height()));
    }
    std::string picture() const
    {
        return QDir(folder.path()).filePath(QStringLiteral("picture.png")).toStdString();
    }

    QTemporaryDir folder;
    SheetProject p;
    TSheetRenderer renderer;
    TVCanvas canvas;
    TSheetView view;
    QSize area;
};

/** The image as one painter on this thread draws the whole of it through the view. */
QImage PaintWhole(TSheetRenderer &renderer, TVCanvas &canvas, TSheetView &view, const QSize &area,
    const TSheetItem *sheet)
{
    QImage whole(renderer.Image().size(), renderer.Image().format());
    QPainter painter(&whole);
    QtCanvas platform(painter);
    TCanvasBinding binding(canvas, platform, renderer.IdleCanvas());
    platform.Pen().SetColor(clBlack);
    platform.Brush().SetColor(sheet->Color());
    const QPoint at = renderer.Position();
    platform.Rectangle(-at.x(), -at.y(), area.width() - at.x(), area.height() - at.y());
    view.Paint();
    return whole;
}

/**
 * The image as a view made afresh, which has kept nothing of the sheet yet, draws the whole of
 * it with one painter: what the renderer's view kept from earlier paints must not show.
 */
QImage PaintFresh(CrowdedSheet &crowd)
{
    TVCanvas canvas(crowd.renderer.IdleCanvas());
    canvas.SetZoom(crowd.canvas.Zoom);
    canvas.OriginX = crowd.canvas.OriginX;
    canvas.OriginY = crowd.canvas.OriginY;
    TSheetView fresh(&crowd.p.project, crowd.p.sheet, &canvas);
    fresh.Selection = crowd.view.Selection;
    fresh.HighlightedLink = crowd.view.HighlightedLink;
    fresh.ShowAllRelations = crowd.view.ShowAllRelations;
    return PaintWhole(crowd.renderer, canvas, fresh, crowd.area, crowd.p.sheet);
}

/** Fails, leaving both images in the temporary folder, where they differ. */
void CompareImages(const QImage &tiled, const QImage &whole, const QString &name)
{
    if (tiled == whole)
        return;
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            if (tiled.pixel(x, y) != whole.pixel(x, y)) {
                if (differing++ == 0)
                    first = QPoint(x, y);
            }
        }
    }
    const QString stem = QDir::temp().filePath(name);
    tiled.save(stem + QStringLiteral("-tiled.png"));
    whole.save(stem + QStringLiteral("-whole.png"));
    QFAIL(qPrintable(QStringLiteral("%1 pixels differ, the first at (%2, %3); images in %4-*.png")
                         .arg(differing)
                         .arg(first.x())
                         .arg(first.y())
                         .arg(stem)));
}

TNoteItem *NoteNo(SheetProject &p, int i)
{
    return static_cast<TNoteItem *>(p.project.Notes().Item(i));
}

TLinkItem *LinkNo(SheetProject &p, int i)
{
    return static_cast<TLinkItem *>(p.project.Links().Item(i));
}

TRelationItem *RelationNamed(SheetProject &p, const std::string &caption)
{
    for (int32_t i = 0; i < p.project.Relations().Count(); ++i) {
        auto *relation = static_cast<TRelationItem *>(p.project.Relations().Item(i));
        if (relation->Caption() == caption)
            return relation;
    }
    return nullptr;
}

void MoveBy(SheetProject &p, TNoteItem *note, int32_t dx, int32_t dy)
{
    const TPosItem *pos = SheetQueries::PositionOf(note, p.sheet);
    p.project.Edits().PlaceNote(note, p.sheet, pos->X() + dx, pos->Y() + dy);
}

/**
 * The whole image drawn afresh in tiles at the canvas's zoom, scrolled to the first note, whose
 * long caption, picture and logo the window shows at every zoom.
 */
void PaintAtFirstNote(CrowdedSheet &crowd)
{
    SheetProject &p = crowd.p;
    crowd.area
        = QSize(crowd.canvas.ToDevice(p.sheet->Width()), crowd.canvas.ToDevice(p.sheet->Height()));
    const TPosItem *pos = SheetQueries::PositionOf(NoteNo(p, 0), p.sheet);
    const QSize visible = crowd.area.boundedTo(QSize(900, 700));
    const QPoint scroll(
        std::clamp(crowd.canvas.ToDevice(pos->X()) - 20, 0, crowd.area.width() - visible.width()),
        std::clamp(
            crowd.canvas.ToDevice(pos->Y()) - 20, 0, crowd.area.height() - visible.height()));
    const TSheetRenderer::TViewport viewport { crowd.area, scroll, visible };
    QImage screen(crowd.area.boundedTo(QSize(4000, 4000)), QImage::Format_RGB32);
    QPainter painter(&screen);
    painter.translate(-scroll);
    crowd.renderer.Invalidate();
    crowd.renderer.Paint(painter, viewport);
    // A window as large as the image sees every tile.
    crowd.renderer.Paint(
        painter, { crowd.area, crowd.renderer.Position(), crowd.renderer.Image().size() });
}

/** A change of the project, given the crowded sheet and its picture file. */
using TChange = std::function<void(SheetProject &, const std::string &)>;

/** How much of the image a change draws again. */
enum class TRedraw
{
    Nothing,
    Parts, // well under half the image
    ManyParts, // parts, as many as the links it touches
    Whole,
};

} // namespace

Q_DECLARE_METATYPE(TRedraw)

class TestSheetTiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { quietOffscreenPlatform(); }
    void tilesMatchOnePainting_data();
    void tilesMatchOnePainting();
    void keptLayoutsFollowZoomAndEdits();
    void farInTilesMatchOnePaintingAfterOtherZooms();
    void scrollDrawsTheTilesComingIntoSight();
    void changeDrawsOnlyWhatItTouches_data();
    void changeDrawsOnlyWhatItTouches();
    void aggregationLinksAreDrawnAfresh_data();
    void aggregationLinksAreDrawnAfresh();
};

void TestSheetTiles::tilesMatchOnePainting_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("tileSize");
    QTest::addColumn<QPoint>("scroll");
    QTest::newRow("10 %, small tiles") << 10 << 29 << QPoint(0, 0);
    QTest::newRow("20 %, small tiles") << 20 << 37 << QPoint(0, 0);
    QTest::newRow("37 %, small tiles") << 37 << 29 << QPoint(0, 0);
    QTest::newRow("80 %, small tiles, scrolled") << 80 << 41 << QPoint(130, 77);
    QTest::newRow("80 %, window tiles") << 80 << 256 << QPoint(0, 0);
    QTest::newRow("250 %, small tiles, scrolled") << 250 << 53 << QPoint(1001, 613);
    QTest::newRow("250 %, window tiles") << 250 << 256 << QPoint(1500, 900);
}

void TestSheetTiles::tilesMatchOnePainting()
{
    QFETCH(int, zoom);
    QFETCH(int, tileSize);
    QFETCH(QPoint, scroll);
    CrowdedSheet crowd(zoom, tileSize);
    if (QTest::currentTestFailed())
        return;
    TSheetRenderer &renderer = crowd.renderer;
    const QSize area = crowd.area;
    const TSheetRenderer::TViewport viewport { area, scroll, QSize(900, 700) };
    QImage screen(area, QImage::Format_RGB32);
    {
        QPainter painter(&screen);
        renderer.Paint(painter, viewport);
        // A window as large as the image sees every tile.
        renderer.Paint(painter, { area, renderer.Position(), renderer.Image().size() });
    }
    const QImage tiled = renderer.Image();
    QVERIFY(tiled.width() > 2 * tileSize && tiled.height() > 2 * tileSize);

    // The same image drawn by one painter on this thread, as the view paints the whole.
    CompareImages(tiled, PaintWhole(renderer, crowd.canvas, crowd.view, area, crowd.p.sheet),
        QStringLiteral("tiles-%1-%2").arg(zoom).arg(tileSize));
}

void TestSheetTiles::keptLayoutsFollowZoomAndEdits()
{
    // Caption lines are laid out once per zoom and a curve's marks kept with its points: after
    // every zoom step and edit the tiles hold what a view that kept nothing draws.
    CrowdedSheet crowd(100, 97);
    if (QTest::currentTestFailed())
        return;
    SheetProject &p = crowd.p;
    const std::function<void()> steps[] = {
        [&] { crowd.canvas.SetZoom(40); },
        [&] {
            p.project.Edits().Rename(
                NoteNo(p, 3), "A selected note renamed to a caption that wraps and wraps again");
        },
        // The wrapped caption breaks its lines anew in a narrower box, and its count of links
        // grows with a new link; the other notes keep their lines.
        [&] { p.project.Edits().SetNoteSize(NoteNo(p, 3), 320, 96); },
        [&] {
            p.project.Edits().CreateLink(
                NoteNo(p, 3), NoteNo(p, 0), p.sheet, RelationNamed(p, "leads to"));
        },
        [&] { crowd.canvas.SetZoom(130); },
        [&] { p.project.Edits().SetNoteSize(NoteNo(p, 9), 200, 90); },
        [&] { MoveBy(p, NoteNo(p, 10), 90, -70); },
        [&] { p.project.Edits().Rename(RelationNamed(p, "leads to"), "goes"); },
        [&] { crowd.canvas.SetZoom(10); },
        [&] { crowd.view.ShowAllRelations = false; },
        // Far in, the measured widths round to whole hundreds of units: other line breaks.
        [&] { crowd.canvas.SetZoom(5000); },
        [&] { crowd.canvas.SetZoom(100); },
    };
    int step = 0;
    for (const auto &change : steps) {
        change();
        PaintAtFirstNote(crowd);
        CompareImages(
            crowd.renderer.Image(), PaintFresh(crowd), QStringLiteral("kept-step-%1").arg(step++));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestSheetTiles::farInTilesMatchOnePaintingAfterOtherZooms()
{
    // After the low zooms have warmed every thread's caches, far in, where captions are drawn
    // from outlines and a picture is stretched over several tiles, the tiles still hold what
    // one painting on this thread does.
    CrowdedSheet crowd(100, 97);
    if (QTest::currentTestFailed())
        return;
    for (const int32_t zoom : { 100, 63, 140, 1000, 3000 }) {
        crowd.canvas.SetZoom(zoom);
        PaintAtFirstNote(crowd);
        CompareImages(crowd.renderer.Image(),
            PaintWhole(crowd.renderer, crowd.canvas, crowd.view, crowd.area, crowd.p.sheet),
            QStringLiteral("far-in-%1").arg(zoom));
        if (QTest::currentTestFailed())
            return;
    }
}

void TestSheetTiles::scrollDrawsTheTilesComingIntoSight()
{
    // Tiles out of sight wait: a paint draws those the window shows, a scroll the next ones, and
    // what the window shows is complete at every step.
    QTemporaryDir folder;
    SheetProject p(1400, 1100);
    Crowd(p, folder.path());
    TSheetRenderer renderer;
    TVCanvas canvas(renderer.IdleCanvas());
    canvas.SetZoom(200);
    TSheetView view(&p.project, p.sheet, &canvas);
    renderer.Attach(&view, &canvas, p.sheet);
    renderer.SetTileSize(100);
    const QSize area(canvas.ToDevice(p.sheet->Width()), canvas.ToDevice(p.sheet->Height()));
    QImage screen(area, QImage::Format_RGB32);
    QPainter painter(&screen);
    renderer.Paint(painter, { area, QPoint(0, 0), QSize(400, 300) });
    // The image reaches half a window beyond the view; 4 x 3 of its tiles are in sight.
    QVERIFY(renderer.Image().width() > 500 && renderer.Image().height() > 400);
    QCOMPARE(renderer.TilesDrawn(), 4 * 3);
    renderer.Paint(painter, { area, QPoint(150, 0), QSize(400, 300) });
    QCOMPARE(renderer.TilesDrawn(), 6 * 3);
    renderer.Paint(painter, { area, QPoint(150, 0), QSize(400, 300) });
    QCOMPARE(renderer.TilesDrawn(), 6 * 3);
}

void TestSheetTiles::changeDrawsOnlyWhatItTouches_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<TChange>("change");
    QTest::addColumn<TRedraw>("redraw");
    struct Row
    {
        const char *name;
        TChange change;
        TRedraw redraw;
    };
    using P = SheetProject;
    using S = const std::string;
    const Row rows[] = {
        { "move a note", [](P &p, S &) { MoveBy(p, NoteNo(p, 10), 37, -21); }, TRedraw::Parts },
        { "move the selected note", [](P &p, S &) { MoveBy(p, NoteNo(p, 3), -45, 60); },
            TRedraw::Parts },
        { "move a note far", [](P &p, S &) { MoveBy(p, NoteNo(p, 20), 500, 300); },
            TRedraw::ManyParts },
        { "resize a note",
            [](P &p, S &) {
                TNoteItem *note = NoteNo(p, 14);
                p.project.Edits().SetNoteSize(note, note->Width() + 70, note->Height() + 40);
            },
            TRedraw::Parts },
        { "shrink a note", [](P &p, S &) { p.project.Edits().SetNoteSize(NoteNo(p, 15), 20, 12); },
            TRedraw::Parts },
        { "colour a note",
            [](P &p, S &) { p.project.Edits().SetNoteColor(NoteNo(p, 16), 0x00ff00); },
            TRedraw::Parts },
        { "rename a note",
            [](P &p, S &) {
                p.project.Edits().Rename(
                    NoteNo(p, 17), "Renamed to a caption long enough to wrap twice over");
            },
            TRedraw::Parts },
        { "give a note a picture",
            [](P &p, S &picture) { p.project.Edits().SetNotePicture(NoteNo(p, 18), picture); },
            TRedraw::Parts },
        { "move a logo",
            [](P &p, S &picture) {
                TNoteItem *note = NoteNo(p, 22);
                p.project.Edits().SetNoteLogo(note, picture, (note->LogoCell() + 4) % 9);
            },
            TRedraw::Parts },
        { "drag a link's handles",
            [](P &p, S &) {
                TLinkItem *link = LinkNo(p, 7);
                p.project.Edits().SetLinkStyle(link, 0);
                p.project.Edits().SetLinkHandles(link, 240, -180, -150, 90);
            },
            TRedraw::Parts },
        { "drag the highlighted link's handles",
            [](P &p, S &) {
                TLinkItem *link = LinkNo(p, 5);
                p.project.Edits().SetLinkStyle(link, 0);
                p.project.Edits().SetLinkHandles(link, -200, 130, 170, -60);
            },
            TRedraw::Parts },
        { "thicken a link",
            [](P &p, S &) {
                p.project.Edits().SetLinkLook(LinkNo(p, 11), { 1, 0x0000ff, 30 });
            },
            TRedraw::Parts },
        { "change a link's relation",
            [](P &p, S &) {
                p.project.Edits().ChangeLinkRelation(LinkNo(p, 12), RelationNamed(p, "leads to"));
            },
            TRedraw::Parts },
        { "rename a relation",
            [](P &p, S &) {
                p.project.Edits().Rename(RelationNamed(p, "leads to"), "now leads much further");
            },
            TRedraw::ManyParts },
        { "add a link",
            [](P &p, S &) {
                p.project.Edits().CreateLink(
                    NoteNo(p, 30), NoteNo(p, 31), p.sheet, RelationNamed(p, "leads to"));
            },
            TRedraw::Parts },
        { "delete a link", [](P &p, S &) { p.project.Edits().Delete(LinkNo(p, 9)); },
            TRedraw::Parts },
        { "delete a note with its links",
            [](P &p, S &) { p.project.Edits().Delete(NoteNo(p, 12)); }, TRedraw::Parts },
        { "take a note off the sheet",
            [](P &p, S &) {
                p.project.Edits().Delete(SheetQueries::PositionOf(NoteNo(p, 24), p.sheet));
            },
            TRedraw::Parts },
        { "undo a move",
            [](P &p, S &) {
                MoveBy(p, NoteNo(p, 25), 80, 80);
                p.project.History().Undo();
            },
            TRedraw::Nothing },
        { "undo a deletion",
            [](P &p, S &) {
                p.project.Edits().Delete(NoteNo(p, 26));
                p.project.History().Undo();
            },
            TRedraw::Nothing },
        { "redo a move",
            [](P &p, S &) {
                MoveBy(p, NoteNo(p, 27), -60, 45);
                p.project.History().Undo();
                p.project.History().Redo();
            },
            TRedraw::Parts },
        { "edit a note's text",
            [](P &p, S &) { p.project.Edits().SetNoteText(NoteNo(p, 28), "{\\rtf1 x}"); },
            TRedraw::Nothing },
        { "colour the sheet", [](P &p, S &) { p.project.Edits().SetSheetColor(p.sheet, 0xc0c0c0); },
            TRedraw::Whole },
    };
    for (const int zoom : { 30, 100, 170 }) {
        for (const Row &row : rows)
            QTest::addRow("%s at %d %%", row.name, zoom) << zoom << row.change << row.redraw;
    }
}

void TestSheetTiles::changeDrawsOnlyWhatItTouches()
{
    // After a change only the parts it touches are drawn again; the image must then hold what a
    // full painting of the changed project does.
    QFETCH(int, zoom);
    QFETCH(TChange, change);
    QFETCH(TRedraw, redraw);
    CrowdedSheet crowd(zoom, 97);
    if (QTest::currentTestFailed())
        return;
    TSheetRenderer &renderer = crowd.renderer;
    const QSize area = crowd.area;
    // A window as large as the sheet: every tile is in sight, and every part drawn at once.
    const TSheetRenderer::TViewport viewport { area, QPoint(0, 0), area };
    QImage screen(area, QImage::Format_RGB32);
    QPainter painter(&screen);
    renderer.Paint(painter, viewport);

    change(crowd.p, crowd.picture());
    std::vector<QRect> parts;
    const bool partial = renderer.Changed(viewport, parts);
    QCOMPARE(partial, redraw != TRedraw::Whole);
    if (redraw == TRedraw::Nothing)
        QVERIFY(parts.empty());
    if (redraw == TRedraw::Parts || redraw == TRedraw::ManyParts)
        QVERIFY(!parts.empty());
    if (redraw == TRedraw::Parts) {
        // What the change touches, not the whole sheet over again.
        QRegion region;
        for (const QRect &part : parts)
            region += part;
        qint64 covered = 0;
        for (const QRect &r : region)
            covered += qint64 { r.width() } * r.height();
        QVERIFY2(covered < qint64 { area.width() } * area.height() / 2,
            qPrintable(QStringLiteral("%1 parts cover %2 pixels").arg(parts.size()).arg(covered)));
    }
    renderer.Paint(painter, viewport);
    QCOMPARE(renderer.Image().size(), area);
    CompareImages(renderer.Image(),
        PaintWhole(renderer, crowd.canvas, crowd.view, area, crowd.p.sheet),
        QStringLiteral("change-%1-%2")
            .arg(zoom)
            .arg(QString::fromUtf8(QTest::currentDataTag()))
            .replace(QLatin1Char(' '), QLatin1Char('-')));
}

void TestSheetTiles::aggregationLinksAreDrawnAfresh_data()
{
    QTest::addColumn<bool>("showAll");
    QTest::newRow("shown") << true;
    QTest::newRow("hidden") << false;
}

void TestSheetTiles::aggregationLinksAreDrawnAfresh()
{
    // An aggregation link follows notes on another sheet as well: while the sheet shows them, a
    // change draws the whole image again; with them hidden, only what the change touches.
    QFETCH(bool, showAll);
    CrowdedSheet crowd(100, 97);
    if (QTest::currentTestFailed())
        return;
    SheetProject &p = crowd.p;
    TSheet elsewhereRecord = DefaultSheet;
    elsewhereRecord.Caption = "Elsewhere";
    TSheetItem *elsewhere = p.project.NewSheet(elsewhereRecord);
    TNote aggregation = DefaultNote;
    aggregation.Caption = "Elsewhere";
    aggregation.Kind = 0;
    aggregation.Sheet = elsewhere;
    p.project.PlaceNote(p.project.NewNote(aggregation), p.sheet, 700, 500);
    TNoteItem *inside = p.note("inside", 10, 10, 80, 50, elsewhere);
    p.link(NoteNo(p, 10), inside, RelationNamed(p, "leads to"));
    crowd.view.ShowAllRelations = showAll;

    const TSheetRenderer::TViewport viewport { crowd.area, QPoint(0, 0), crowd.area };
    QImage screen(crowd.area, QImage::Format_RGB32);
    QPainter painter(&screen);
    crowd.renderer.Paint(painter, viewport);
    MoveBy(p, NoteNo(p, 10), 50, 30);
    std::vector<QRect> parts;
    QCOMPARE(crowd.renderer.Changed(viewport, parts), !showAll);
    crowd.renderer.Paint(painter, viewport);
    CompareImages(crowd.renderer.Image(),
        PaintWhole(crowd.renderer, crowd.canvas, crowd.view, crowd.area, p.sheet),
        QStringLiteral("aggregation-%1").arg(showAll));
}

QTEST_MAIN(TestSheetTiles)
#include "tst_sheettiles.moc"
