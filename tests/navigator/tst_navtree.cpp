/*
 * Checks the navigator's tree model by comparing text dumps of its nodes with hand-written lists
 * or with a tree worked out from the project. Build makes the root and three groups; FillNode and
 * FillWholeTree open nodes, and the nodes made on opening are registered with the project's items,
 * which is how later renames, moves and deletions find them. The Fixture tests rely on those
 * registrations alone, so additions there need an explicit Add call, while Followed attaches a
 * TNavFollower and edits through the project's edit layer with undo and redo. The last tests check
 * that rows of an opened group exist without nodes until they are shown.
 */
#include "NavTestHost.h"

#include "model/Container.h"
#include "model/PosItem.h"
#include "navigator/NavTree.h"
#include "platform/CodePage.h"
#include "widgets/NavIcons.h"

#include "model/AttachItem.h"
#include "model/EditHistory.h"
#include "model/NoteItem.h"
#include "model/ProjectEdits.h"
#include "model/SheetItem.h"
#include "model/TreeNodeItem.h"
#include "navigator/NavTreeView.h"

#include <QAbstractItemModelTester>
#include <QObject>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Puts the item's kind and address into a dump line, so two nodes with the same caption and image
// still differ when they stand for different items. The fixture needs this: "Ideas" names both a
// sheet and a note. The addresses hold for one run only, so such dumps are compared with each
// other and not with fixed text.
QString tag(const TItemRef &data)
{
    // The first pointer that is set wins. The casts to const void * give the branches one common
    // type, which the conditional operator needs for unrelated classes.
    const void *target = data.Project() ? static_cast<const void *>(data.Project())
        : data.SheetPool()              ? static_cast<const void *>(data.SheetPool())
        : data.NotePool()               ? static_cast<const void *>(data.NotePool())
        : data.AttachPool()             ? static_cast<const void *>(data.AttachPool())
        : data.Sheet()                  ? static_cast<const void *>(data.Sheet())
        : data.Note()                   ? static_cast<const void *>(data.Note())
                                        : static_cast<const void *>(data.Attachment());
    // The kind is part of the tag as well as the address, so a reference of the wrong kind shows
    // up even if the address were the same.
    return QStringLiteral(" @%1:%2")
        .arg(static_cast<int>(data.kind()))
        .arg(reinterpret_cast<quintptr>(target), 0, 16);
}

/** Every node with its level, text, image and data, in tree order. */
QStringList DumpWithData(TNavTreeNode *parent, int depth = 0)
{
    // Walks only the nodes that exist and opens nothing, so a closed node adds its own line and no
    // more. The parent is left out: called on TopNode, the root comes out at depth 0.
    QStringList lines;
    for (int i = 0; i < parent->childCount(); ++i) {
        auto *node = static_cast<TNavTreeNode *>(parent->child(i));
        lines << QString(depth * 2, QLatin1Char(' ')) + node->text(0) + QLatin1Char('/')
                + QString::number(node->ImageIndex()) + tag(node->Data());
        lines << DumpWithData(node, depth + 1);
    }
    return lines;
}

/** The complete tree as the layout prescribes it, worked out from the project alone. */
QStringList ExpectedTree(TContainer &p, const QString &rootText)
{
    // Has to build the same text as DumpWithData, character for character, since the two lists are
    // compared whole. Item captions are bytes in the project's code page and are converted here,
    // while node texts are already QString.
    auto line = [](int level, const std::string &caption, int image, const TItemRef &data) {
        return QString(level * 2, QLatin1Char(' ')) + CodePage::toQString(caption)
            + QLatin1Char('/') + QString::number(image) + tag(data);
    };
    QStringList lines;
    // The root's text is passed in because it is the file name without its folder and not an
    // item's caption.
    lines << rootText + QStringLiteral("/0") + tag(TItemRef(&p));
    lines << line(1, "Attachments", 3, TItemRef(&p.Attachments()));
    for (int32_t i = 0; i < p.AttachmentCount(); ++i)
        lines << line(2, p.Attachment(i)->Caption(), 3, TItemRef(p.Attachment(i)));
    lines << line(1, "Notes", 2, TItemRef(&p.Notes()));
    for (int32_t i = 0; i < p.NoteCount(); ++i) {
        TNoteItem *note = p.Note(i);
        // An aggregation note carries image 1, the sheet image, wherever it appears. It also gets
        // no attachment rows, hence the check before the inner loop.
        lines << line(2, note->Caption(), note->IsAggregation() ? 1 : 2, TItemRef(note));
        if (!note->IsAggregation())
            for (int32_t k = 0; k < note->AttachmentCount(); ++k)
                lines << line(3, note->Attachment(k)->Caption(), 3, TItemRef(note->Attachment(k)));
    }
    lines << line(1, "Sheets", 1, TItemRef(&p.Sheets()));
    for (int32_t i = 0; i < p.SheetCount(); ++i) {
        TSheetItem *sheet = p.Sheet(i);
        lines << line(2, sheet->Caption(), 1, TItemRef(sheet));
        for (int32_t k = 0; k < sheet->PositionCount(); ++k) {
            TPosItem *position = sheet->Position(k);
            TNoteItem *note = position->Note();
            // Aggregation is tested first, so such a note keeps image 1 whatever its position.
            // Otherwise both coordinates must be zero or more to count as placed: (0, 0) gives 4,
            // while (5, -1) gives 2.
            const int image = note->IsAggregation()        ? 1
                : position->X() >= 0 && position->Y() >= 0 ? 4
                                                           : 2;
            // The row refers to the note although it stands for a position; the position itself
            // appears only in the project's registrations.
            lines << line(3, note->Caption(), image, TItemRef(note));
        }
    }
    return lines;
}

} // namespace

/** The tree model on its own, over a plain tree widget. */
class TestNavTree : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // The order of the members matters: they are destroyed in reverse, so the tree goes first,
        // then the view, and the project, whose items the tree refers to, goes last.
        std::unique_ptr<TContainer> project = OpenFixture();
        TNavItemView view;
        TNavTree tree;
        Fixture()
        {
            // Build alone leaves the groups closed, so the tree is opened fully here to have nodes
            // and registrations for the tests that look them up directly.
            tree.Build(project.get(), &view);
            FillWholeTree(tree);
        }
        /** The whole tree, as it shows with every node opened. */
        QStringList dump()
        {
            // Filling again before the dump opens nodes that were closed or have come up since the
            // last call, such as those after a Rebuild.
            FillWholeTree(tree);
            return DumpTree(tree.TopNode());
        }
    };

    // The number after the slash is the image index and each level indents by two spaces. Alpha
    // shows three cases at once: 2 under Notes, 4 on Plan where it is placed, and 2 on the Ideas
    // sheet where it is not.
    const QStringList fixtureTree = Lines({
        "Ideas.brx/0",
        "  Attachments/3",
        "    Minutes/3",
        "    Website/3",
        "  Notes/2",
        "    Delta/2",
        "    Alpha/2",
        "      Minutes/3",
        "    Charlie/2",
        "      Website/3",
        "    Ideas/1",
        "  Sheets/1",
        "    Plan/1",
        "      Delta/4",
        "      Alpha/4",
        "      Ideas/1",
        "    Ideas/1",
        "      Alpha/2",
        "      Charlie/4",
    });

    /** A tree that follows its project, as the navigator's does, checked by the model tester. */
    struct Followed
    {
        std::unique_ptr<TContainer> project = OpenFixture();
        TNavItemView view;
        TNavTree tree;
        // Holds on to the tree, so it is declared after it and is destroyed before it.
        TNavFollower follower { tree };
        std::unique_ptr<QAbstractItemModelTester> tester;
        explicit Followed(bool filled)
        {
            // Following starts before the tree is built, so no edit can fall between the two.
            follower.Follow(project.get());
            tree.Build(project.get(), &view);
            if (filled)
                FillWholeTree(tree);
            // From here on: the tester fetches more from inside its check of a reset, which it
            // then takes for an insertion during the reset.
            tester = std::make_unique<QAbstractItemModelTester>(
                &tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
        }
        // Lets go of the project while project, tree and follower are all still alive; the members
        // are destroyed only after this body has run.
        ~Followed() { follower.Follow(nullptr); }
        /** What the model holds against what the project prescribes, every row opened. */
        bool matches()
        {
            // Opening everything first makes this a check of the final content only. A row that
            // was wrong before but is put right by opening would pass, so a test that cares about
            // this has to compare before calling matches().
            FillWholeTree(tree);
            const QStringList actual = DumpWithData(tree.TopNode());
            const QStringList expected = ExpectedTree(*project, QStringLiteral("Ideas.brx"));
            // The caller sees just a bool from QVERIFY, so the two lists are printed here to show
            // where they differ.
            if (actual != expected)
                qWarning() << "actual" << actual << "expected" << expected;
            return actual == expected;
        }
    };

private slots:
    void emptyProject()
    {
        TContainer project;
        // Only the last part of the path is expected as the root's text.
        project.FileName = "/some/folder/Empty.brx";
        TNavItemView view;
        TNavTree tree;
        tree.Build(&project, &view);
        QCOMPARE(DumpTree(tree.TopNode()),
            Lines({ "Empty.brx/0", "  Attachments/3", "  Notes/2", "  Sheets/1" }));
        // Build also makes the root the current item.
        QCOMPARE(view.currentItem(), tree.RootNode);
        QCOMPARE(tree.AttachmentsNode->Data(), TItemRef(&project.Attachments()));
        QCOMPARE(tree.NotesNode->Data(), TItemRef(&project.Notes()));
        QCOMPARE(tree.SheetsNode->Data(), TItemRef(&project.Sheets()));
        QCOMPARE(tree.RootNode->Data(), TItemRef(&project));
        // The groups carry the expand mark even when they are empty, because their content is
        // looked up only on opening.
        for (TNavTreeNode *group : { tree.AttachmentsNode, tree.NotesNode, tree.SheetsNode })
            QCOMPARE(group->childIndicatorPolicy(), TNavTreeNode::ShowIndicator);
        QCOMPARE(tree.LastAdded, nullptr);
        // The four nodes of the skeleton are not registered: registrations belong to sheets,
        // notes, positions and attachments.
        QCOMPARE(project.SheetNodes().Count() + project.NoteNodes().Count()
                + project.PosNodes().Count() + project.AttachNodes().Count(),
            0);
    }

    void fixtureLayoutAndRegistrations()
    {
        Fixture f;
        QCOMPARE(f.dump(), fixtureTree);
        TContainer &p = *f.project;
        // The counts follow from the layout: two sheets, four notes, three positions on Plan plus
        // two on Ideas, and two attachments shown both in their group and under their note.
        QCOMPARE(p.SheetNodes().Count(), 2);
        QCOMPARE(p.NoteNodes().Count(), 4);
        QCOMPARE(p.PosNodes().Count(), 5);
        QCOMPARE(p.AttachNodes().Count(), 4);
        // The sheet registrations follow sheet pool order.
        for (int i = 0; i < p.SheetCount(); ++i)
            QCOMPARE(p.SheetNodes().Item(i)->Item(), p.Sheet(i));
        // The first registration of a sheet or note is its node in its group.
        QCOMPARE(f.tree.FirstNodeOf(p.Sheet(1))->parent(), f.tree.SheetsNode);
        QCOMPARE(f.tree.FirstNodeOf(p.Note(1))->parent(), f.tree.NotesNode);
        // Each attachment is registered twice; a position node shows the note but is registered
        // with the position.
        QCOMPARE(p.Attachment(0)->TreeNodeCount(), 2);
        TPosItem *position = p.PositionOf(p.Note(1), p.Sheet(0));
        QCOMPARE(position->TreeNodeCount(), 1);
        QCOMPARE(p.Note(1)->TreeNodeCount(), 1);
        // A registration does not hold the tree node itself but a TNavNodeHandle, which leads to
        // it. The cast holds because the registrations here were made by TNavTree.
        auto *node = static_cast<TNavNodeHandle *>(position->TreeNode(0)->Node())->Node();
        QCOMPARE(node->Data(), TItemRef(p.Note(1)));
        QCOMPARE(node->parent(), f.tree.FirstNodeOf(p.Sheet(0)));
        // Levels count from the root at 0: group 1, sheet 2, and the position's row 3.
        QCOMPARE(node->Level(), 3);
    }

    void renameReachesEveryNode()
    {
        Fixture f;
        TNoteItem *alpha = f.project->Note(1);
        alpha->SetCaption("Omega");
        // Alpha stands under Notes and on both sheets. No Add or Refresh call is made, so the new
        // caption arrives through the registrations.
        QCOMPARE(f.dump().filter(QStringLiteral("Omega")).size(), 3);
        QCOMPARE(f.dump().filter(QStringLiteral("Alpha")).size(), 0);
        f.project->Sheet(1)->SetCaption("Later");
        QCOMPARE(f.dump().filter(QStringLiteral("Later/1")).size(), 1);
        // The match includes the slash and the image, so the root "Ideas.brx/0" does not count.
        // What remains are the note's rows under Notes and on Plan.
        QCOMPARE(f.dump().filter(QStringLiteral("Ideas/1")).size(), 2); // the aggregation note
        f.project->Attachment(0)->SetCaption("Agenda");
        QCOMPARE(f.dump().filter(QStringLiteral("Agenda/3")).size(), 2);
        // Windows-1252 captions reach the tree as their characters.
        f.project->Note(0)->SetCaption("Caf\xE9");
        // The byte E9 is U+00E9 in Windows-1252. Read as UTF-8 it would be an incomplete sequence,
        // so this fails if the conversion is skipped.
        QCOMPARE(f.tree.FirstNodeOf(f.project->Note(0))->text(0), QStringLiteral("Caf\u00e9"));
    }

    void placingChangesTheImage()
    {
        Fixture f;
        TSheetItem *ideas = f.project->Sheet(1);
        TNoteItem *alpha = f.project->Note(1);
        TNavTreeNode *sheetNode = f.tree.FirstNodeOf(ideas);
        // Looked up by caption again after the move, so the test accepts either an updated node or
        // a new one, as long as its image is right.
        QCOMPARE(ChildNamed(sheetNode, "Alpha")->ImageIndex(), NavIcons::Note);
        f.project->PlaceNote(alpha, ideas, 5, 5);
        QCOMPARE(ChildNamed(sheetNode, "Alpha")->ImageIndex(), NavIcons::PlacedNote);
        // An aggregation note keeps the sheet image when it moves.
        TSheetItem *plan = f.project->Sheet(0);
        // Note 3 is the aggregation note. It gets valid coordinates here, which would turn an
        // ordinary note's image into PlacedNote.
        f.project->PlaceNote(f.project->Note(3), plan, 1, 1);
        QCOMPARE(ChildNamed(f.tree.FirstNodeOf(plan), "Ideas")->ImageIndex(), NavIcons::Sheet);
    }

    void deletionsRemoveEveryNode_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("gone");
        // Exact lines, indentation and all.
        QTest::newRow("attachment")
            << "attachment" << Lines({ "    Minutes/3", "      Minutes/3" });
        QTest::newRow("note") << "note"
                              << Lines({ "    Alpha/2", "      Alpha/4", "      Alpha/2",
                                     "      Minutes/3" });
        QTest::newRow("sheet with its positions")
            << "sheet" << Lines({ "    Plan/1", "      Delta/4", "      Alpha/4" });
        // The image tells the rows apart: the position removed is Alpha's on the Ideas sheet,
        // while Alpha on Plan reads "Alpha/4" and stays.
        QTest::newRow("position") << "position" << Lines({ "      Alpha/2" });
    }
    void deletionsRemoveEveryNode()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, gone);
        Fixture f;
        TContainer &p = *f.project;
        // The full fixture has 19 lines, so the cases must leave 17, 14, 15 and 18.
        const int before = f.dump().size();
        int removed = 0;
        if (what == QLatin1String("attachment")) {
            p.Attachment(0)->Delete();
            removed = 2;
        } else if (what == QLatin1String("note")) {
            p.Note(1)->Delete(); // Alpha: under Notes, two sheets, and its attachment twice
            // The count covers more than the list of lines does: the attachment's row in the
            // Attachments group goes too, although only the one under the note is listed.
            removed = 5;
        } else if (what == QLatin1String("sheet")) {
            p.Sheet(0)->Delete();
            // Plan's own row and the three notes on it. The notes themselves stay under Notes.
            removed = 4;
        } else {
            p.PositionOf(p.Note(1), p.Sheet(1))->Delete();
            removed = 1;
        }
        const QStringList after = f.dump();
        QCOMPARE(after.size(), before - removed);
        // QStringList::contains compares whole strings, so "    Ideas/1" and "      Ideas/1" are
        // different rows to it.
        for (const QString &line : gone)
            QVERIFY2(!after.contains(line), qPrintable(line));
        // Renaming what is left touches only live nodes.
        for (int i = 0; i < p.NoteCount(); ++i)
            p.Note(i)->SetCaption("n" + std::to_string(i));
        // At least three notes are left in each case, so there is a first one to carry the new
        // name.
        QCOMPARE(f.dump().filter(QStringLiteral("n0")).size() > 0, true);
    }

    void rebuildAndImportTouchNoDeletedNode()
    {
        Fixture f;
        TContainer &p = *f.project;
        TNoteItem *alpha = p.Note(1);
        // Leaves the tree with closed groups again, which is why the registrations are at zero
        // until it is filled.
        f.tree.Rebuild();
        QCOMPARE(p.NoteNodes().Count(), 0); // the earlier registrations were dropped
        FillWholeTree(f.tree);
        QCOMPARE(p.NoteNodes().Count(), 4);
        QCOMPARE(p.AttachNodes().Count(), 4);
        // A rebuild must replace the old registration and not add a second one. The rows on the
        // sheets do not count here, since they are registered with the positions.
        QCOMPARE(alpha->TreeNodeCount(), 1);

        // Importing the fixture into itself doubles it: four notes become eight and five positions
        // ten. The tree has no follower here, so it is rebuilt to show the new items.
        p.Import(FixturePath().toStdString(), p.ImportBase());
        f.tree.Rebuild();
        FillWholeTree(f.tree);
        QCOMPARE(p.NoteCount(), 8);
        QCOMPARE(p.NoteNodes().Count(), 8);
        QCOMPARE(p.PosNodes().Count(), 10);
        alpha->SetCaption("Renamed");
        // Only the original is renamed; the imported note called Alpha is an item of its own with
        // its own registrations.
        QCOMPARE(f.dump().filter(QStringLiteral("Renamed")).size(), 3);
        p.PlaceNote(alpha, p.Sheet(1), 3, 3);
        alpha->Delete();
        QCOMPARE(f.dump().filter(QStringLiteral("Renamed")).size(), 0);
        QCOMPARE(f.dump().filter(QStringLiteral("Alpha")).size(), 3); // the imported copy
    }

    void losingTheViewLeavesRegistrationsHarmless()
    {
        // The window may let go of the tree on its own (for instance when it is destroyed).
        Fixture f;
        // Detaches the view while the tree and its nodes live on, so the changes below reach nodes
        // that no view shows.
        f.view.setModel(nullptr);
        f.project->Note(1)->SetCaption("x");
        f.project->PlaceNote(f.project->Note(1), f.project->Sheet(1), 1, 1);
        f.project->Sheet(0)->Delete();
        f.project->Note(1)->Delete();
        // The view has no model left, so it reports no rows even though the tree still holds its
        // nodes.
        QCOMPARE(f.view.topLevelItemCount(), 0);
        // The tree still follows: the sheet and the renamed note are gone with their nodes.
        QCOMPARE(f.dump(),
            Lines({ "Ideas.brx/0", "  Attachments/3", "    Website/3", "  Notes/2", "    Delta/2",
                "    Charlie/2", "      Website/3", "    Ideas/1", "  Sheets/1", "    Ideas/1",
                "      Charlie/4" }));
    }

    void fillNodeOnDemand()
    {
        auto project = OpenFixture();
        TNavItemView view;
        TNavTree tree;
        // Sets up by hand what is needed for filling, without calling Build, so that each FillNode
        // step can be watched separately.
        tree.Project = project.get();
        tree.TreeView = &view;
        tree.AddSkeleton();
        QCOMPARE(tree.SheetsNode->childCount(), 0);

        // Fills one level only: Plan and Ideas appear, but the notes on them do not.
        tree.FillNode(tree.SheetsNode);
        QCOMPARE(DumpTree(tree.SheetsNode), Lines({ "Plan/1", "Ideas/1" }));
        TNavTreeNode *plan = ChildNamed(tree.SheetsNode, "Plan");
        // The mark is set from the project's content, before any child node exists, so the view
        // can offer to open the sheet.
        QCOMPARE(plan->childIndicatorPolicy(), TNavTreeNode::ShowIndicator);
        tree.FillNode(plan);
        QCOMPARE(DumpTree(plan), Lines({ "Delta/4", "Alpha/4", "Ideas/1" }));
        tree.FillNode(plan); // has children already: nothing more
        QCOMPARE(plan->childCount(), 3);

        tree.FillNode(tree.NotesNode);
        QCOMPARE(DumpTree(tree.NotesNode), Lines({ "Delta/2", "Alpha/2", "Charlie/2", "Ideas/1" }));
        QCOMPARE(ChildNamed(tree.NotesNode, "Alpha")->childIndicatorPolicy(),
            TNavTreeNode::ShowIndicator);
        // Delta has no attachments and so gets no mark.
        QVERIFY(ChildNamed(tree.NotesNode, "Delta")->childIndicatorPolicy()
            != TNavTreeNode::ShowIndicator);
        QVERIFY(ChildNamed(tree.NotesNode, "Ideas")->childIndicatorPolicy()
            != TNavTreeNode::ShowIndicator);
        TNavTreeNode *aggregation = ChildNamed(tree.NotesNode, "Ideas");
        // Filling an aggregation note is allowed and adds nothing.
        tree.FillNode(aggregation);
        QCOMPARE(aggregation->childCount(), 0);
        tree.FillNode(ChildNamed(tree.NotesNode, "Alpha"));
        QCOMPARE(DumpTree(ChildNamed(tree.NotesNode, "Alpha")), Lines({ "Minutes/3" }));

        tree.FillNode(ChildNamed(plan, "Alpha")); // a note under a sheet gets no children
        QCOMPARE(ChildNamed(plan, "Alpha")->childCount(), 0);

        tree.FillNode(tree.AttachmentsNode);
        QCOMPARE(DumpTree(tree.AttachmentsNode), Lines({ "Minutes/3", "Website/3" }));
        // Nodes made on demand are registered like built ones.
        QCOMPARE(project->SheetNodes().Count(), 2);
        // Only what was opened counts: Plan's three positions but not the two on the Ideas sheet.
        // Likewise the attachments come to three, two in their group and Minutes under Alpha, as
        // Charlie was not opened.
        QCOMPARE(project->PosNodes().Count(), 3);
        QCOMPARE(project->AttachNodes().Count(), 3);
        project->Note(1)->SetCaption("Renamed");
        // Two rows and not three, because the Ideas sheet is still closed.
        QCOMPARE(DumpTree(tree.TopNode()).filter(QStringLiteral("Renamed")).size(), 2);
    }

    void addedItemsAppendAndSetLastAdded()
    {
        Fixture f;
        TContainer &p = *f.project;
        TSheetItem *sheet = p.NewSheet(DefaultSheet);
        // Creating the sheet in the project gives it no row here, as nothing follows the project;
        // the node comes from this call.
        TNavTreeNode *node = f.tree.AddSheetNode(sheet);
        QCOMPARE(f.tree.LastAdded, node);
        QCOMPARE(f.tree.SheetsNode->child(f.tree.SheetsNode->childCount() - 1), node);
        QCOMPARE(node->text(0), QStringLiteral("New Sheet"));

        TNote record = DefaultNote;
        // These two fields make the note an aggregation of the sheet, which the sheet image below
        // confirms.
        record.Kind = 0;
        record.Sheet = sheet;
        TNoteItem *aggregation = p.NewNote(record);
        QCOMPARE(f.tree.AddNoteNode(aggregation)->ImageIndex(), NavIcons::Sheet);
        TNoteItem *note = p.NewNote(DefaultNote);
        QCOMPARE(f.tree.AddNoteNode(note)->ImageIndex(), NavIcons::Note);

        TPosition position = DefaultPosition;
        position.Note = note;
        position.Sheet = sheet;
        TPosItem *pos = p.NewPosition(position);
        TNavTreeNode *posNode = f.tree.AddPositionNode(pos);
        QCOMPARE(posNode->parent(), node);
        QCOMPARE(posNode->ImageIndex(), NavIcons::Note);
        QCOMPARE(f.tree.LastAdded, posNode);
        // Changing the position item directly is enough for the node to change its image, through
        // the registration made by AddPositionNode.
        pos->SetX(5);
        pos->SetY(5);
        QCOMPARE(posNode->ImageIndex(), NavIcons::PlacedNote);

        TAttachment attachment = DefaultAttachment;
        attachment.Note = note;
        TAttachItem *att = p.NewAttachment(attachment);
        TNavTreeNode *attNode = f.tree.AddAttachmentNode(att);
        // One call makes two rows, under the note and in the Attachments group. The one returned,
        // and kept in LastAdded, is the row under the note.
        QCOMPARE(attNode->parent(), f.tree.FirstNodeOf(note));
        QCOMPARE(f.tree.LastAdded, attNode);
        QCOMPARE(f.tree.AttachmentsNode->child(f.tree.AttachmentsNode->childCount() - 1)->text(0),
            QStringLiteral("New Attachment"));
        att->Delete();
        QCOMPARE(f.tree.LastAdded, nullptr); // never left pointing at a deleted node
    }

    void lazyTreeOpenedFullyIsTheCompleteTree_data()
    {
        QTest::addColumn<int>("imports");
        QTest::addColumn<bool>("placeAll");
        // A negative number stands for a project without the fixture. Otherwise it says how often
        // the fixture is imported on top of itself, so 2 gives three copies: twelve notes and
        // fifteen positions.
        QTest::newRow("empty project") << -1 << false;
        QTest::newRow("fixture") << 0 << false;
        QTest::newRow("fixture imported into itself") << 1 << false;
        QTest::newRow("fixture twice more, all placed") << 2 << true;
    }
    void lazyTreeOpenedFullyIsTheCompleteTree()
    {
        QFETCH(int, imports);
        QFETCH(bool, placeAll);
        std::unique_ptr<TContainer> project;
        if (imports < 0) {
            project = std::make_unique<TContainer>();
            project->FileName = "/folder/Empty.brx";
        } else {
            project = OpenFixture();
        }
        // Does not run for -1 or 0.
        for (int i = 0; i < imports; ++i)
            project->Import(FixturePath().toStdString(), project->ImportBase());
        TContainer &p = *project;
        if (placeAll)
            for (int32_t i = 0; i < p.SheetCount(); ++i)
                for (int32_t k = 0; k < p.Sheet(i)->PositionCount(); ++k) {
                    // Both coordinates have to be set for the image to become that of a placed
                    // note; aggregation notes keep theirs.
                    p.Sheet(i)->Position(k)->SetX(1);
                    p.Sheet(i)->Position(k)->SetY(1);
                }
        TNavItemView view;
        TNavTree tree;
        tree.Build(&p, &view);
        // Nothing below the groups exists before it is asked for.
        QCOMPARE(DumpTree(tree.TopNode()).size(), 4);
        QCOMPARE(p.SheetNodes().Count() + p.NoteNodes().Count() + p.PosNodes().Count()
                + p.AttachNodes().Count(),
            0);

        FillWholeTree(tree);
        const QString root
            = imports < 0 ? QStringLiteral("Empty.brx") : QStringLiteral("Ideas.brx");
        // Compares the items behind the nodes too, which matters after an import, when several
        // rows share a caption.
        QCOMPARE(DumpWithData(tree.TopNode()), ExpectedTree(p, root));
        // One registration per sheet, note and position, two per attachment, the sheets' in
        // sheet pool order.
        int32_t positions = 0;
        for (int32_t i = 0; i < p.SheetCount(); ++i)
            positions += p.Sheet(i)->PositionCount();
        QCOMPARE(p.SheetNodes().Count(), p.SheetCount());
        QCOMPARE(p.NoteNodes().Count(), p.NoteCount());
        QCOMPARE(p.PosNodes().Count(), positions);
        // Holds because each attachment in these projects belongs to an ordinary note: one row in
        // the group, one under the note.
        QCOMPARE(p.AttachNodes().Count(), 2 * p.AttachmentCount());
        for (int32_t i = 0; i < p.SheetCount(); ++i) {
            QCOMPARE(p.SheetNodes().Item(i)->Item(), p.Sheet(i));
            QCOMPARE(tree.FirstNodeOf(p.Sheet(i))->parent(), tree.SheetsNode);
        }
        for (int32_t i = 0; i < p.NoteCount(); ++i)
            QCOMPARE(tree.FirstNodeOf(p.Note(i))->parent(), tree.NotesNode);
    }

    void itemsUnderUnopenedNodesGetTheirNodesWhenOpened()
    {
        auto project = OpenFixture();
        TContainer &p = *project;
        TNavItemView view;
        TNavTree tree;
        tree.Build(&p, &view);
        // Changes while nothing is shown: no node is made, none is missed.
        TSheetItem *sheet = p.NewSheet(DefaultSheet);
        // A null result is not a failure: the group is closed, and the sheet gets its node when
        // the group is filled.
        QCOMPARE(tree.AddSheetNode(sheet), nullptr);
        TNoteItem *note = p.NewNote(DefaultNote);
        QCOMPARE(tree.AddNoteNode(note), nullptr);
        p.Note(1)->SetCaption("Renamed before shown");
        // A change to an item without a node must pass without making one, and so LastAdded stays
        // null.
        tree.ItemChanged(p.Note(1));
        QCOMPARE(tree.LastAdded, nullptr);
        QCOMPARE(tree.SheetsNode->childCount(), 0);

        tree.FillNode(tree.SheetsNode);
        TNavTreeNode *plan = ChildNamed(tree.SheetsNode, "Plan");
        QCOMPARE(plan->childIndicatorPolicy(), TNavTreeNode::ShowIndicator);
        // A position added while its sheet's node is closed waits for the sheet to open.
        QCOMPARE(p.PutNoteOnSheet(note, p.Sheet(0)), true);
        // Plan has a node but has not been opened. Adding just this row would make it look filled,
        // and FillNode, which skips nodes with children, would then leave out the three notes
        // already there.
        QCOMPARE(tree.AddPositionNode(p.PositionOf(note, p.Sheet(0))), nullptr);
        QCOMPARE(plan->childCount(), 0);
        // An empty sheet's node gets the mark once something is put on it.
        TNavTreeNode *fresh = tree.FirstNodeOf(sheet);
        QVERIFY(fresh->childIndicatorPolicy() != TNavTreeNode::ShowIndicator);
        QCOMPARE(p.PutNoteOnSheet(note, sheet), true);
        // Makes no row either, but the closed sheet now has content and needs the mark to be
        // opened at all.
        tree.AddPositionNode(p.PositionOf(note, sheet));
        QCOMPARE(fresh->childIndicatorPolicy(), TNavTreeNode::ShowIndicator);

        FillWholeTree(tree);
        QCOMPARE(DumpWithData(tree.TopNode()), ExpectedTree(p, QStringLiteral("Ideas.brx")));
        // The registrations made on opening follow the project from then on.
        note->SetCaption("Late");
        // The note's rows under Notes, on Plan and on the new sheet; deleting that sheet takes one
        // of them away.
        QCOMPARE(DumpTree(tree.TopNode()).filter(QStringLiteral("Late/")).size(), 3);
        sheet->Delete();
        QCOMPARE(DumpTree(tree.TopNode()).filter(QStringLiteral("Late/")).size(), 2);
    }

    // ---- the tree as an item model, following the edit layer's notices ----------------------

    void rowsFollowEditsUndoAndRedo_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<int>("edit");
        const char *edits[] = { "delete a note in the middle", "delete a sheet with its notes",
            "take a note off a sheet", "delete an attachment", "new note", "new sheet",
            "put a note on a sheet", "new attachment", "rename a note shown three times",
            "delete a note with positions and an attachment" };
        // Twenty rows: each edit runs once with all nodes made and once with closed groups, where
        // there may be no node to update.
        for (bool filled : { true, false })
            for (int edit = 0; edit < int(std::size(edits)); ++edit)
                QTest::addRow("%s, %s", filled ? "filled" : "not filled", edits[edit])
                    << filled << edit;
    }

    void rowsFollowEditsUndoAndRedo()
    {
        QFETCH(bool, filled);
        QFETCH(int, edit);
        Followed f(filled);
        TContainer &p = *f.project;
        TProjectEdits &edits = p.Edits();
        switch (edit) {
        case 0:
            edits.Delete(p.Note(1));
            break;
        case 1:
            edits.Delete(p.Sheet(0));
            break;
        case 2:
            edits.Delete(p.PositionOf(p.Note(0), p.Sheet(0)));
            break;
        case 3:
            edits.Delete(p.Attachment(0));
            break;
        case 4:
            edits.NewNote(DefaultNote);
            break;
        case 5:
            edits.NewSheet(DefaultSheet);
            break;
        case 6:
            edits.PutNoteOnSheet(p.Note(2), p.Sheet(0));
            break;
        case 7: {
            TAttachment attachment = DefaultAttachment;
            // Delta had no attachment before, so its node has to gain its first child, and lose it
            // again on undo.
            attachment.Note = p.Note(0);
            edits.NewAttachment(attachment);
            break;
        }
        case 8:
            edits.Rename(p.Note(1), "Renamed");
            break;
        default:
            edits.Delete(p.Note(1));
            break;
        }
        // Checked without opening anything first: rows must be right where they are.
        if (filled)
            QCOMPARE(DumpWithData(f.tree.TopNode()), ExpectedTree(p, QStringLiteral("Ideas.brx")));
        QVERIFY(f.matches());
        // Undo, redo and undo again: the second undo works on a tree that has already lost and
        // regained its rows, where a stale node or registration would show.
        p.History().Undo();
        QVERIFY(f.matches());
        p.History().Redo();
        QVERIFY(f.matches());
        p.History().Undo();
        QVERIFY(f.matches());
    }

    void aDeletedSheetGoesInOneRemoval()
    {
        // Its rows go with it: the view hears of one removal, not one per note on the sheet.
        Followed f(true);
        // The signal's first argument is the parent index. With Plan's three notes removed one by
        // one, there would be four signals, three of them with the sheet as parent.
        QSignalSpy removals(&f.tree, &QAbstractItemModel::rowsAboutToBeRemoved);
        f.project->Edits().Delete(f.project->Sheet(0));
        QCOMPARE(removals.size(), 1);
        QCOMPARE(removals.at(0).at(0).value<QModelIndex>(), f.tree.SheetsNode->Index());
    }

    void currentNodeSurvivesSortAndDeletion()
    {
        Followed f(true);
        TContainer &p = *f.project;
        TNavTreeNode *charlie = ChildNamed(f.tree.NotesNode, "Charlie");
        f.view.setCurrentItem(charlie);
        // Pool order at this point: Delta, Alpha, Charlie, Ideas.
        QCOMPARE(f.view.currentIndex().row(), 2);
        f.tree.SetComparison([](const TNavTreeNode &a, const TNavTreeNode &b) {
            return QString::compare(a.text(), b.text());
        });
        f.tree.SortChildren(f.tree.NotesNode);
        QCOMPARE(DumpTree(f.tree.NotesNode),
            Lines({ "Alpha/2", "  Minutes/3", "Charlie/2", "  Website/3", "Delta/2", "Ideas/1" }));
        // The current item is compared by node and by row: the node must be the same object while
        // its row changes from 2 to 1.
        QCOMPARE(f.view.currentItem(), charlie);
        QCOMPARE(f.view.currentIndex().row(), 1);
        // Its children keep their parent through the move.
        QCOMPARE(charlie->child(0)->parent(), charlie);
        // Asks through the model index as a view would, since a stale index after the sort could
        // name the wrong parent even if the node's own link is right.
        QCOMPARE(f.tree.parent(charlie->child(0)->Index()), charlie->Index());
        p.Edits().Delete(p.Note(1)); // Alpha, before it
        QCOMPARE(f.view.currentItem(), charlie);
        QCOMPARE(f.view.currentIndex().row(), 0);
        // Note(0) counts in the project's order, which the sort did not touch, so this is Delta
        // although it is not the first row.
        p.Edits().Delete(p.Note(0)); // Delta, after it
        QCOMPARE(f.view.currentItem(), charlie);
        QCOMPARE(DumpTree(f.tree.NotesNode), Lines({ "Charlie/2", "  Website/3", "Ideas/1" }));
        p.History().Undo();
        // Brought back where it stood in the note list, which the sorted group no longer follows.
        QCOMPARE(f.view.currentItem(), charlie);
        // Only the number of rows is checked, as the place of the restored note in a sorted group
        // is not fixed here.
        QCOMPARE(f.tree.NotesNode->childCount(), 3);
    }

    void rowsNotShownKnowWhetherTheyHaveChildren()
    {
        // Asked of every row of an opened group, before any of them has a node.
        auto project = OpenFixture();
        TNavItemView view;
        TNavTree tree;
        TNavFollower follower(tree);
        follower.Follow(project.get());
        tree.Build(project.get(), &view);
        tree.FillNode(tree.NotesNode);
        tree.FillNode(tree.SheetsNode);
        // Goes through a model index and not through child(), so the question itself does not have
        // to make a node.
        auto hasChildren = [&](TNavTreeNode *group, int row) {
            return tree.hasChildren(tree.index(row, 0, group->Index()));
        };
        const size_t nodes = tree.NodeCount();
        // Delta, Alpha (an attachment), Charlie (one), Ideas (an aggregation note).
        QCOMPARE(hasChildren(tree.NotesNode, 0), false);
        QCOMPARE(hasChildren(tree.NotesNode, 1), true);
        QCOMPARE(hasChildren(tree.NotesNode, 2), true);
        QCOMPARE(hasChildren(tree.NotesNode, 3), false);
        QCOMPARE(hasChildren(tree.SheetsNode, 0), true);
        QCOMPARE(tree.flags(tree.index(0, 0, tree.NotesNode->Index())) & Qt::ItemIsEditable,
            Qt::ItemIsEditable);
        // Compared again after the edits below: neither the questions nor the changes to rows
        // without nodes may create any.
        QCOMPARE(tree.NodeCount(), nodes);

        TAttachment attachment = DefaultAttachment;
        attachment.Note = project->Note(0);
        project->Edits().NewAttachment(attachment);
        // The answer has to change at once although Delta's row has no node that could be updated.
        QCOMPARE(hasChildren(tree.NotesNode, 0), true);
        project->History().Undo();
        QCOMPARE(hasChildren(tree.NotesNode, 0), false);
        project->Edits().Delete(project->Attachment(1)); // Charlie's
        QCOMPARE(hasChildren(tree.NotesNode, 2), false);
        project->History().Undo();
        QCOMPARE(hasChildren(tree.NotesNode, 2), true);
        QCOMPARE(tree.NodeCount(), nodes);
        follower.Follow(nullptr);
    }

    void registrationsOnlyForShownRows()
    {
        TContainer project;
        project.FileName = "/some/folder/Many.brx";
        // Added directly to the project and not through its edits; the undo steps further down
        // therefore reverse only the two deletions.
        for (int i = 0; i < 5000; ++i) {
            TNote note = DefaultNote;
            note.Caption = "Note " + std::to_string(i);
            project.NewNote(note);
        }
        TNavItemView view;
        // The fixed size limits how many rows fit, which the bound of 40 below relies on.
        view.resize(300, 300);
        TNavTree tree;
        TNavFollower follower(tree);
        follower.Follow(&project);
        tree.Build(&project, &view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        tree.RootNode->setExpanded(true);
        tree.NotesNode->setExpanded(true);
        // The view fetches the rows when it lays the opened group out.
        QTRY_COMPARE(tree.NotesNode->childCount(), 5000);
        // repaint() paints before it returns, so the nodes of the visible rows exist when they are
        // counted.
        view.viewport()->repaint();
        // A row is made when it is shown: the first screenful, not the group.
        const int32_t shown = project.NoteNodes().Count();
        QVERIFY2(shown > 0 && shown < 40, qPrintable(QString::number(shown)));
        // The four skeleton nodes plus the rows shown; childCount() is 5000 all the same, since it
        // counts rows and not nodes.
        QCOMPARE(tree.NodeCount(), size_t(4 + shown));
        QCOMPARE(project.Note(0)->TreeNodeCount(), 1);
        QCOMPARE(project.Note(4999)->TreeNodeCount(), 0);

        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        view.viewport()->repaint();
        const int32_t atEnd = project.NoteNodes().Count();
        // The jump to the end may add one more screenful and one row besides. With 15 rows shown
        // at first, 16 to 31 are accepted.
        QVERIFY(atEnd > shown && atEnd < 2 * shown + 2);
        QCOMPARE(project.Note(4999)->TreeNodeCount(), 1);
        QVERIFY(view.viewport()->rect().intersects(
            view.visualRect(tree.index(4999, 0, tree.NotesNode->Index()))));

        // Typing a caption searches the rows; only the row found and the rows drawn get nodes.
        view.setCurrentIndex(tree.index(0, 0, tree.NotesNode->Index()));
        // Counted after the jump back to the first row, so that only the search and its scrolling
        // add to it.
        const int32_t before = project.NoteNodes().Count();
        view.keyboardSearch(QStringLiteral("Note 4990"));
        QCOMPARE(view.currentItem()->text(), QStringLiteral("Note 4990"));
        view.viewport()->repaint();
        QVERIFY(project.NoteNodes().Count() <= before + shown + 1);
        // The search has to pass this row on its way to 4990, yet it reads the caption without
        // making a node.
        QVERIFY(!project.Note(3000)->TreeNodeCount());
        const int32_t scrolled = project.NoteNodes().Count();

        // The row goes with its note, and its registration with the row.
        project.Edits().Delete(project.Note(4999));
        // Note 4999 was drawn at the end of the list, so it has a node and a registration to lose.
        QCOMPARE(project.NoteNodes().Count(), scrolled - 1);
        QCOMPARE(tree.NodeCount(), size_t(4 + scrolled - 1));
        QCOMPARE(tree.NotesNode->childCount(), 4999);
        // Not shown, not made: deleting it changes the rows and nothing else.
        project.Edits().Delete(project.Note(2500));
        QCOMPARE(project.NoteNodes().Count(), scrolled - 1);
        QCOMPARE(tree.NotesNode->childCount(), 4998);
        // The row without a node is gone, and the later captions have moved up by one.
        QCOMPARE(tree.RowText(tree.NotesNode, 2500), QStringLiteral("Note 2501"));
        // Undo runs backwards: first note 2500 returns to its row, then note 4999 to the end.
        project.History().Undo();
        QCOMPARE(tree.RowText(tree.NotesNode, 2500), QStringLiteral("Note 2500"));
        project.History().Undo();
        QCOMPARE(tree.RowText(tree.NotesNode, 4999), QStringLiteral("Note 4999"));
        // Drops the nodes gathered by scrolling and searching; only the skeleton is left until
        // rows are shown again.
        tree.Rebuild();
        QCOMPARE(project.NoteNodes().Count(), 0);
        QCOMPARE(tree.NodeCount(), size_t(4));
        follower.Follow(nullptr);
    }

    void rebuildWithoutProjectOrViewDoesNothing()
    {
        TNavTree tree;
        // Neither a project nor a view has been set at this point, and the call must return
        // without touching either.
        tree.Rebuild();
        TNavItemView view;
        tree.Build(nullptr, &view);
        QCOMPARE(view.topLevelItemCount(), 0);
    }
};

// QTEST_MAIN sets up the application object that the views need and runs the slots. The moc output
// is included after it because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_MAIN(TestNavTree)
#include "tst_navtree.moc"
