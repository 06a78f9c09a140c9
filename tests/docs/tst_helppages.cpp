// The bundled manual, checked as a user would meet it offline: F1 in a window must find its page,
// no link or picture may lead nowhere, and every page must parse cleanly in a browser's sense.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kHelpDir = QStringLiteral(BRIX_SOURCE_DIR "/docs/help");

// Gives an empty string when the file cannot be opened, so a missing file shows up in the callers
// as text that lacks what they look for.
QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

/** The page names the program opens: every "html/....htm" literal in the sources. */
QStringList pageNamesInSources()
{
    // The capture leaves out the quotes. The name part allows no slash, so only pages directly in
    // html/ match, and only where the whole literal is the page name.
    static const QRegularExpression literal(QStringLiteral("\"(html/[A-Za-z0-9_\\-]+\\.htm)\""));
    QSet<QString> names;
    for (const QString &root : { QStringLiteral("src"), QStringLiteral("tools") }) {
        QDirIterator it(QStringLiteral(BRIX_SOURCE_DIR "/") + root,
            { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString text = readAll(it.next());
            for (const auto &m : literal.globalMatch(text))
                names.insert(m.captured(1));
        }
    }
    // The set folds a page named in several sources into one row, but its order is unspecified;
    // sorting keeps the rows stable between runs.
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}

// Full paths, sorted because QDirIterator promises no order.
QStringList helpPages()
{
    QStringList pages;
    QDirIterator it(
        kHelpDir, { QStringLiteral("*.htm") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << it.next();
    pages.sort();
    return pages;
}

// The path as index.htm would link it, such as html/exchanging.htm. It serves both as a readable
// row name and for comparing with link targets.
QString relativeName(const QString &page)
{
    return QDir(kHelpDir).relativeFilePath(page);
}

/** The href and src targets of a page (links, pictures, the style sheet). */
QStringList targetsOf(const QString &html)
{
    // Only double-quoted values are found; the case of the attribute name does not matter.
    static const QRegularExpression attr(QStringLiteral("\\b(?:href|src)\\s*=\\s*\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);
    QStringList targets;
    for (const auto &m : attr.globalMatch(html))
        targets << m.captured(1);
    return targets;
}

// Targets that need the network or a mail program are left unchecked, so the test gives the same
// result offline.
bool isExternal(const QString &target)
{
    return target.startsWith(QLatin1String("http:")) || target.startsWith(QLatin1String("https:"))
        || target.startsWith(QLatin1String("mailto:"));
}

} // namespace

// Each _data slot supplies the rows of the test it is named after, one page or command a row, so a
// failure names the page or command at fault. The two tests without rows gather the offenders in a
// list and report them together.
class tst_HelpPages : public QObject
{
    Q_OBJECT

private slots:
    void programPageExists_data();
    void programPageExists();
    void linksAndPicturesResolve_data();
    void linksAndPicturesResolve();
    void pageIsWellFormed_data();
    void pageIsWellFormed();
    void indexReachesEveryPage();
    void everyPictureIsShown();
    void toolCommandsAreDescribed_data();
    void toolCommandsAreDescribed();
};

void tst_HelpPages::programPageExists_data()
{
    QTest::addColumn<QString>("page");
    const QStringList names = pageNamesInSources();
    // A scan that finds nothing (sources moved, pattern broken) must not pass as "all present".
    QVERIFY2(names.size() >= 8, qPrintable(names.join(QLatin1Char(' '))));
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void tst_HelpPages::programPageExists()
{
    QFETCH(QString, page);
    const QFileInfo file(kHelpDir + QLatin1Char('/') + page);
    QVERIFY2(
        file.isFile(), qPrintable(page + QStringLiteral(" is opened by the program but missing")));
    QVERIFY2(file.size() > 0, qPrintable(page));
}

void tst_HelpPages::linksAndPicturesResolve_data()
{
    QTest::addColumn<QString>("page");
    for (const QString &page : helpPages())
        QTest::newRow(qPrintable(relativeName(page))) << page;
}

void tst_HelpPages::linksAndPicturesResolve()
{
    QFETCH(QString, page);
    const QString html = readAll(page);
    QVERIFY(!html.isEmpty());
    // Relative links start from the folder of the page itself, so ../images/x.png in a page under
    // html/ leads to images/x.png.
    const QDir here = QFileInfo(page).dir();
    QStringList broken;
    for (const QString &target : targetsOf(html)) {
        if (isExternal(target))
            continue;
        // Pages are read straight from disk: an absolute path or a file: address would only
        // work on the machine that wrote it.
        if (target.startsWith(QLatin1Char('/')) || target.contains(QLatin1Char(':'))) {
            broken << target;
            continue;
        }
        // Splits a target at the hash: x.htm#top gives the file x.htm and the fragment top. With
        // #top alone the path is empty, and the fragment is looked for in the page itself.
        const qsizetype hash = target.indexOf(QLatin1Char('#'));
        const QString path = hash < 0 ? target : target.left(hash);
        const QString fragment = hash < 0 ? QString() : target.mid(hash + 1);
        const QString file = path.isEmpty() ? page : here.absoluteFilePath(path);
        if (!QFileInfo(file).isFile()) {
            broken << target;
            continue;
        }
        // Only an id attribute written exactly this way, in double quotes, counts as an anchor. A
        // target that ends in a bare hash has no fragment to check.
        if (!fragment.isEmpty()
            && !readAll(file).contains(QStringLiteral("id=\"%1\"").arg(fragment)))
            broken << target;
    }
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QStringLiteral(", "))));
}

void tst_HelpPages::pageIsWellFormed_data()
{
    // The same rows serve here: every help page, by full path.
    linksAndPicturesResolve_data();
}

void tst_HelpPages::pageIsWellFormed()
{
    QFETCH(QString, page);
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // A missing xmllint fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    QVERIFY2(!xmllint.isEmpty(), "xmllint (libxml2-utils) is not installed");
    QProcess run;
    run.start(xmllint, { QStringLiteral("--html"), QStringLiteral("--noout"), page });
    QVERIFY(run.waitForFinished(30000));
    const QString complaints = QString::fromUtf8(run.readAllStandardError());
    // The HTML parser recovers from many errors and carries on, so anything written to standard
    // error counts as a failure too, not just the exit code.
    QVERIFY2(
        run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 && complaints.isEmpty(),
        qPrintable(complaints));
    // xmllint accepts a page without its parts; a browser tab and the style need them.
    const QString html = readAll(page);
    for (const char *part :
        { "<!DOCTYPE html>", "<title>", "<h1>", "help.css", "charset=\"utf-8\"" })
        QVERIFY2(html.contains(QLatin1String(part)), part);
}

// A page has to be linked from the index directly; being reachable through another page is not
// enough. Names are compared whole, so a link with a fragment does not count.
void tst_HelpPages::indexReachesEveryPage()
{
    const QString index = kHelpDir + QStringLiteral("/index.htm");
    const QStringList targets = targetsOf(readAll(index));
    QStringList unlinked;
    for (const QString &page : helpPages()) {
        const QString name = relativeName(page);
        if (name != QLatin1String("index.htm") && !targets.contains(name))
            unlinked << name;
    }
    QVERIFY2(unlinked.isEmpty(), qPrintable(unlinked.join(QStringLiteral(", "))));
}

// Searches the joined text of all pages for images/ and the file name, which matches links from
// the top folder and from html/ alike.
void tst_HelpPages::everyPictureIsShown()
{
    QString allPages;
    for (const QString &page : helpPages())
        allPages += readAll(page);
    QStringList unused;
    const QDir images(kHelpDir + QStringLiteral("/images"));
    for (const QString &picture : images.entryList({ QStringLiteral("*.png") }, QDir::Files))
        if (!allPages.contains(QStringLiteral("images/") + picture))
            unused << picture;
    QVERIFY2(unused.isEmpty(), qPrintable(unused.join(QStringLiteral(", "))));
}

// Takes the commands from the help output of the built tool itself, so a newly listed command gets
// its row without a change here.
void tst_HelpPages::toolCommandsAreDescribed_data()
{
    QTest::addColumn<QString>("command");
    QProcess tool;
    tool.start(QStringLiteral(BRIXTOOL), { QStringLiteral("--help") });
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    // Usage lines read "  brixtool COMMAND ARGS"; their commands are what scripts can call.
    static const QRegularExpression usage(
        QStringLiteral("^  brixtool ([a-z][a-z\\-]*)"), QRegularExpression::MultilineOption);
    QStringList commands;
    for (const auto &m : usage.globalMatch(QString::fromUtf8(tool.readAllStandardOutput())))
        commands << m.captured(1);
    // Guards against a changed usage format: too few matches would otherwise leave commands
    // unchecked without a failure.
    QVERIFY2(commands.size() >= 5, qPrintable(commands.join(QLatin1Char(' '))));
    for (const QString &command : commands)
        QTest::newRow(qPrintable(command)) << command;
}

void tst_HelpPages::toolCommandsAreDescribed()
{
    QFETCH(QString, command);
    const QString page = readAll(kHelpDir + QStringLiteral("/html/exchanging.htm"));
    // The space after the command keeps a longer name from standing in for a shorter one: a
    // command list would not be satisfied by list-all.
    QVERIFY2(page.contains(QStringLiteral("brixtool ") + command + QLatin1Char(' ')),
        qPrintable(command + QStringLiteral(" is missing from html/exchanging.htm")));
    // The manual page writes each command as a tagged paragraph, hyphens escaped for troff.
    QString escaped = command;
    // The C++ literal is a backslash and a hyphen, so a command a-b is searched for as a\-b.
    escaped.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    const QString man = readAll(QStringLiteral(BRIX_SOURCE_DIR "/packaging/brixtool.1"));
    QVERIFY2(man.contains(QStringLiteral(".BI \"") + escaped + QLatin1Char(' ')),
        qPrintable(command + QStringLiteral(" is missing from brixtool.1")));
}

QTEST_MAIN(tst_HelpPages)
#include "tst_helppages.moc"
