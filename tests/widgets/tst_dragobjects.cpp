/*
 * Exercises the objects that carry items through a drag: their item list, the offsets of dragged
 * notes from the grab point, and the lookup of what a QMimeData carries by class. Items come from
 * a project made in each test, and are handed to the drag object by pointer. Offsets exist after
 * ComputeOffsets, which must follow Add, Insert or Assign, since it works on the list as it then
 * stands.
 */
#include "model/Container.h"
#include "widgets/DragObjects.h"

#include <QObject>
#include <QTest>

class TestDragObjects : public QObject
{
    Q_OBJECT

private slots:
    void listBounds()
    {
        TContainer project;
        TNoteItem *a = project.NewNote(DefaultNote);
        TNoteItem *b = project.NewNote(DefaultNote);
        TDragNotes drag(this);
        QCOMPARE(drag.SourceForm, this);
        QCOMPARE(drag.Count(), 0);
        QCOMPARE(drag.Item(0), nullptr);
        drag.Add(a);
        QCOMPARE(drag.Item(1), nullptr); // Item(Count)
        QCOMPARE(drag.Item(-1), nullptr);
        drag.Insert(2, b); // Count + 1: ignored
        QCOMPARE(drag.Count(), 1);
        drag.Insert(0, b);
        QCOMPARE(drag.Item(0), b);
        QCOMPARE(drag.Item(1), a);
        drag.Insert(2, b); // at Count: appends
        QCOMPARE(drag.Count(), 3);
        drag.Assign({});
        QCOMPARE(drag.Count(), 0);
        drag.Assign({ a, b });
        QCOMPARE(drag.Count(), 2);
        QCOMPARE(drag.Item(1), b);
    }

    void offsetsWithoutComputing()
    {
        TDragNotes drag(nullptr);
        // Before ComputeOffsets there is no entry at all, so even index 0 gives -1.
        for (int i : { -1, 0, 1, 5 }) {
            QCOMPARE(drag.OffsetX(i), -1);
            QCOMPARE(drag.OffsetY(i), -1);
        }
    }

    void computeOffsets()
    {
        TContainer project;
        TSheetItem *sheet = project.NewSheet(DefaultSheet);
        TSheetItem *other = project.NewSheet(DefaultSheet);
        TNoteItem *first = project.NewNote(DefaultNote);
        TNoteItem *second = project.NewNote(DefaultNote);
        TNoteItem *third = project.NewNote(DefaultNote);
        project.PlaceNote(first, sheet, 100, 50);
        project.PlaceNote(second, other, 7, 7); // on another sheet only
        project.PlaceNote(third, other, 1, 1);
        // The later of two positions; the offsets must come from this one, as (1, 1) would give
        // -39 and -59.
        project.PlaceNote(third, sheet, 20, 300);

        TDragNotes drag(nullptr);
        drag.Assign({ first, second, third });
        drag.ComputeOffsets(sheet, 40, 60);
        QCOMPARE(drag.OffsetsX.size(), size_t(3));
        // Position less grab point: 100 - 40 = 60 and 50 - 60 = -10.
        QCOMPARE(drag.OffsetX(0), 60);
        QCOMPARE(drag.OffsetY(0), -10);
        // A note without a position on the sheet keeps its place in the list with offset 0, so
        // indices still match the items.
        QCOMPARE(drag.OffsetX(1), 0);
        QCOMPARE(drag.OffsetY(1), 0);
        QCOMPARE(drag.OffsetX(2), -20);
        QCOMPARE(drag.OffsetY(2), 240);
        QCOMPARE(drag.OffsetX(3), -1);

        // Computing again replaces the offsets; without items there are none.
        drag.Assign({});
        drag.ComputeOffsets(sheet, 0, 0);
        QVERIFY(drag.OffsetsX.empty());
        QVERIFY(drag.OffsetsY.empty());
    }

    void classesTellWhatIsCarried()
    {
        TDragSheets sheets(nullptr);
        TDragAttach attachments(nullptr);
        TDragNewNote newNote;
        const QMimeData *data = &sheets;
        QVERIFY(TDragObject::From<TDragSheets>(data));
        QVERIFY(!TDragObject::From<TDragNotes>(data));
        // A base class matches as well.
        QVERIFY(TDragObject::From<TMultiDragObject>(data));
        QVERIFY(TDragObject::From<TDragAttach>(&attachments));
        QVERIFY(!TDragObject::From<TMultiDragObject>(&newNote));
        QVERIFY(newNote.hasFormat(TDragObject::MimeType));
        QMimeData foreign;
        QVERIFY(!TDragObject::From<TDragObject>(&foreign));
    }
};

QTEST_MAIN(TestDragObjects)
#include "tst_dragobjects.moc"
