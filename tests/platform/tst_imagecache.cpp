/*
 * Checks that the image cache decodes a file once, notices when it changes and keeps within its
 * memory limit. The tests write real picture files into a temporary folder, load them by path and
 * read decodeCount() to tell a fresh decode from a reused image. A load that fails gives null.
 */
#include "platform/ImageCache.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A 1 x 1 GIF; Qt reads GIF but does not write it.
const char TinyGif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04"
                       "\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                       "D\x01\x00;";

// The cache takes paths as std::string; toStdString() encodes them as UTF-8.
std::string bytes(const QString &path)
{
    return path.toStdString();
}

} // namespace

// The temporary folder is shared by all the slots, so each uses file names of its own. The caches
// are local to the slots, so decode counts start at zero in each.
class TestImageCache : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again for each data row, so without a
    // usable folder the test fails here and not at a later load.
    void init() { QVERIFY(m_dir.isValid()); }

    void missingOrEmptyPathGivesNothing()
    {
        ImageCache cache;
        // Three ways to have no picture are tried: no path, no file, and a file that exists but
        // cannot be decoded.
        QCOMPARE(cache.load(""), nullptr);
        QCOMPARE(cache.load(bytes(m_dir.filePath(QStringLiteral("missing.png")))), nullptr);
        QFile garbage(m_dir.filePath(QStringLiteral("garbage.png")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not an image");
        // Closing writes out the buffered text, so the load below meets the real bytes and not an
        // empty file.
        garbage.close();
        QCOMPARE(cache.load(bytes(garbage.fileName())), nullptr);
    }

    void readsTheCommonFormats_data()
    {
        QTest::addColumn<QString>("format");
        for (const char *format : { "bmp", "png", "jpg", "ico" })
            QTest::newRow(format) << QString::fromLatin1(format);
        QTest::newRow("gif") << QStringLiteral("gif");
    }

    void readsTheCommonFormats()
    {
        QFETCH(QString, format);
        const QString path = m_dir.filePath(QStringLiteral("picture.") + format);
        if (format == QStringLiteral("gif")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // sizeof counts the zero byte that ends the string literal, so one is taken off.
            // strlen would not do, as the data contain zero bytes themselves.
            file.write(TinyGif, sizeof TinyGif - 1);
        } else {
            QImage image(16, 12, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY2(image.save(path, format.toLatin1().constData()), qPrintable(format));
        }
        ImageCache cache;
        const auto image = cache.load(bytes(path));
        QVERIFY(image != nullptr);
        QVERIFY(image->Width() > 0 && image->Height() > 0);
        // The pictures written above are 16 by 12; the GIF has its own size, so for it the check
        // for a positive size has to do.
        if (format != QStringLiteral("gif")) {
            QCOMPARE(image->Width(), 16);
            QCOMPARE(image->Height(), 12);
        }
    }

    void repaintsDoNotDecodeAgainUntilTheFileChanges()
    {
        const QString path = m_dir.filePath(QStringLiteral("logo.png"));
        QImage small(8, 8, QImage::Format_RGB32);
        small.fill(Qt::blue);
        QVERIFY(small.save(path));
        ImageCache cache;
        const auto first = cache.load(bytes(path));
        // Nothing changed between the two loads, so both must hand out the very same object, with
        // one decode.
        const auto again = cache.load(bytes(path));
        QCOMPARE(cache.decodeCount(), 1);
        QCOMPARE(first.get(), again.get());

        QImage bigger(20, 10, QImage::Format_RGB32);
        bigger.fill(Qt::green);
        // The file is replaced under the same path and the cache is not told; the next load has to
        // find out by itself.
        QVERIFY(bigger.save(path));
        const auto changed = cache.load(bytes(path));
        QCOMPARE(cache.decodeCount(), 2);
        QCOMPARE(changed->Width(), 20);
        // The image handed out before stays valid for whoever still draws it.
        QCOMPARE(first->Width(), 8);

        // Once the file is gone the load gives null, although the cache had a decoded image for
        // that path.
        QVERIFY(QFile::remove(path));
        QCOMPARE(cache.load(bytes(path)), nullptr);
    }

    void leastRecentlyUsedGoFirstOverTheLimit()
    {
        // Room for three pictures of 100 by 100 at four bytes a pixel: 3 * 40000 = 120000 bytes.
        // The fourth would bring the total to 160000, so one has to go.
        ImageCache cache(3 * 100 * 100 * 4);
        std::vector<std::string> paths;
        for (int i = 0; i < 4; ++i) {
            const QString path = m_dir.filePath(QStringLiteral("p%1.png").arg(i));
            QImage image(100, 100, QImage::Format_RGB32);
            image.fill(QColor(i * 60, 0, 0));
            QVERIFY(image.save(path));
            paths.push_back(bytes(path));
        }
        for (int i = 0; i < 3; ++i)
            cache.load(paths[static_cast<size_t>(i)]);
        cache.load(paths[0]); // p0 is now the most recent
        cache.load(paths[3]); // p1 goes
        QCOMPARE(cache.decodeCount(), 4);
        QVERIFY(cache.byteCount() <= 3 * 100 * 100 * 4);
        // Hits on p0 and p2 leave the count at 4, so neither was dropped; loading p1 then raises
        // it to 5, which shows that p1 was the one.
        cache.load(paths[0]);
        cache.load(paths[2]);
        QCOMPARE(cache.decodeCount(), 4);
        cache.load(paths[1]);
        QCOMPARE(cache.decodeCount(), 5);
    }

    void windowsSeparatorsAreAccepted()
    {
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("pics")));
        const QString path = m_dir.filePath(QStringLiteral("pics/a.png"));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::black);
        QVERIFY(image.save(path));
        std::string windows = bytes(path);
        // The whole path is changed, the temporary folder's part included, so no forward slash is
        // left to help.
        std::replace(windows.begin(), windows.end(), '/', '\\');
        ImageCache cache;
        QVERIFY(cache.load(windows) != nullptr);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestImageCache)
#include "tst_imagecache.moc"
