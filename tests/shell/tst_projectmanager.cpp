#include "QuietPlatform.h"
#include "ShellFixtures.h"
#include "model/Container.h"
#include "shell/ProjectManager.h"

#include <QFileInfo>
#include <QTest>
#include <QWidget>

using Answer = DialogService::Answer;

namespace {

/** The windows of a project manager, as a log of what it asked of them. */
class FakeWindows : public TProjectWindows
{
public:
    // One entry per request, in the order they arrive.
    QStringList log;
    // A real widget, so that windows created for the project manager become its children and are
    // destroyed with it.
    QWidget parent;
    QWidget *DialogParent() override { return &parent; }
    void ShowProjectName(const QString &fileName) override
    {
        log << QStringLiteral("title ") + fileName;
    }
    void ShowProject(TContainer *project) override
    {
        // The count is taken at the moment of the call. That is how a test can tell whether the
        // project was shown before or after its relation types were added.
        log << QStringLiteral("show %1 relations").arg(project->RelationCount());
    }
    void SyncSheetWindows() override { log << QStringLiteral("sync"); }
    void RefreshNavigators(TPoolItem *) override { log << QStringLiteral("refresh"); }
    void CommitNavigatorPage() override { log << QStringLiteral("commit"); }
    void CommitNewNoteWindow() override { log << QStringLiteral("commit note"); }
    QPoint SaveProgressPlace() override { return { 10, 10 }; }
};

} // namespace

/** The project manager on its own: what it asks of the windows, in which order. */
class TestProjectManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        quietOffscreenPlatform();
        m_env.initTestCase();
    }
    void cleanupTestCase() { m_env.cleanupTestCase(); }
    void init() { m_env.init(); }
    void cleanup() { QVERIFY(m_env.cleanup()); }

    void newShowsTheEmptyProjectBeforeItsRelationTypes()
    {
        FakeWindows windows;
        TProjectManager manager(windows, nullptr, nullptr);
        int changes = 0;
        // The manager is destroyed before the counter it refers to, since it is declared after the
        // windows and before nothing else that uses it; the test just needs to know that the
        // signal came.
        connect(&manager, &TProjectManager::HistoryChanged, [&changes] { ++changes; });
        TContainer *before = manager.Project();
        m_env.m_dialogs.answer(Answer::Yes);
        manager.New(); // not modified: no close question
        QVERIFY(manager.Project() != before);
        // The project is shown while it has 0 relation types, and the count of 3 is found
        // afterwards, so the types were added after the windows had their new project.
        QCOMPARE(windows.log,
            QStringList({ QStringLiteral("title Noname.brx"), QStringLiteral("show 0 relations"),
                QStringLiteral("sync") }));
        QCOMPARE(manager.Project()->RelationCount(), 3);
        QVERIFY(changes > 0); // the menu follows the new project's history
        // Adding the first relation types must not become a step the user could undo.
        QVERIFY(!manager.Project()->History().CanUndo());
    }

    void undoAndRedoBringTheWindowsUpToDate()
    {
        FakeWindows windows;
        TProjectManager manager(windows, nullptr, nullptr);
        // A copied sample supplies a note to rename, and the copy keeps the sample itself
        // unchanged.
        manager.OpenProject(
            copySample(m_env.m_dir->filePath(QStringLiteral("u")), QStringLiteral("U")));
        windows.log.clear();
        manager.Undo(); // nothing to undo: nothing asked
        QVERIFY(windows.log.isEmpty());
        TContainer &project = *manager.Project();
        project.Edits().Rename(project.Note(0), "Renamed");
        manager.Undo();
        // Undo asks for these two updates. The rename before it, made directly on the project,
        // added nothing to the log.
        QCOMPARE(windows.log, QStringList({ QStringLiteral("refresh"), QStringLiteral("sync") }));
        manager.Redo();
        QCOMPARE(project.Note(0)->Caption(), std::string("Renamed"));
        // Redo adds the same pair again, so two entries become four.
        QCOMPARE(windows.log.size(), qsizetype(4));
    }

    void aSaveProgressNoteIsOwnedByTheWindowAlone()
    {
        FakeWindows windows;
        TProjectManager manager(windows, nullptr, nullptr);
        const QString path = m_env.m_dir->filePath(QStringLiteral("s/S.brx"));
        // The folder s does not exist before this call, so a successful save also shows that it
        // was created.
        QVERIFY(manager.SaveProject(path));
        manager.SaveBackup(m_env.m_dir->filePath(QStringLiteral("s/Backup.brx")));
        // Hidden at once; gone with the next pass of the loop, or with the window at the latest.
        const QList<QWidget *> notes = windows.parent.findChildren<QWidget *>(
            QStringLiteral("SaveLoadFrm"), Qt::FindDirectChildrenOnly);
        // The list may be empty if the windows are gone already; what matters is that none of
        // those left is visible.
        for (QWidget *note : notes)
            QVERIFY(!note->isVisible());
        // Deferred deletions wait for an event loop, and none runs in this test, so they are
        // carried out here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(windows.parent.findChildren<QWidget *>(QStringLiteral("SaveLoadFrm")).isEmpty());
        // The backup's data goes into files named after it, beside the project.
        QVERIFY(QFileInfo::exists(m_env.m_dir->filePath(QStringLiteral("s/Backup_Not.dat"))));
    }

private:
    ShellTestEnvironment m_env;
};

QTEST_MAIN(TestProjectManager)
#include "tst_projectmanager.moc"
