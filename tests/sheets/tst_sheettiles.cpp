// The sheet window's offscreen image is drawn in tiles on worker threads: each tile must hold
// exactly the pixels one painter drawing the whole image on one thread puts there, wherever the
// seams fall (wide lines, curves, captions and labels crossing them, pictures and logos, the
// selection and the highlighted link), at zooms that round either way.
#include "tst_sheetfixture.h"

#include "drawing/SheetView.h"
#include "drawing/VCanvas.h"
#include "platform/QtCanvas.h"
#include "sheets/SheetRenderer.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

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

} // namespace

class TestSheetTiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { quietOffscreenPlatform(); }
    void tilesMatchOnePainting_data();
    void tilesMatchOnePainting();
    void scrollDrawsTheTilesComingIntoSight();
};

void TestSheetTiles::tilesMatchOnePainting_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("tileSize");
    QTest::addColumn<QPoint>("scroll");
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
    QTemporaryDir folder;
    SheetProject p(1400, 1100);
    Crowd(p, folder.path());
    if (QTest::currentTestFailed())
        return;

    TSheetRenderer renderer;
    TVCanvas canvas(renderer.IdleCanvas());
    canvas.SetZoom(zoom);
    TSheetView view(&p.project, p.sheet, &canvas);
    view.SelectNote(static_cast<TNoteItem *>(p.project.Notes().Item(3)));
    view.SelectNote(static_cast<TNoteItem *>(p.project.Notes().Item(8)));
    view.HighlightLink(static_cast<TLinkItem *>(p.project.Links().Item(5)));
    renderer.Attach(&view, &canvas, p.sheet);
    renderer.SetTileSize(tileSize);
    const QSize area(canvas.ToDevice(p.sheet->Width()), canvas.ToDevice(p.sheet->Height()));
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
    QImage whole(tiled.size(), tiled.format());
    {
        QPainter painter(&whole);
        QtCanvas platform(painter);
        TCanvasBinding binding(canvas, platform, renderer.IdleCanvas());
        platform.Pen().SetColor(clBlack);
        platform.Brush().SetColor(p.sheet->Color());
        const QPoint at = renderer.Position();
        platform.Rectangle(-at.x(), -at.y(), area.width() - at.x(), area.height() - at.y());
        view.Paint();
    }
    if (tiled != whole) {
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
        const QString stem
            = QDir::temp().filePath(QStringLiteral("tiles-%1-%2").arg(zoom).arg(tileSize));
        tiled.save(stem + QStringLiteral("-tiled.png"));
        whole.save(stem + QStringLiteral("-whole.png"));
        QFAIL(
            qPrintable(QStringLiteral("%1 pixels differ, the first at (%2, %3); images in %4-*.png")
                           .arg(differing)
                           .arg(first.x())
                           .arg(first.y())
                           .arg(stem)));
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

QTEST_MAIN(TestSheetTiles)
#include "tst_sheettiles.moc"
