// Item references: what each kind of target reads back as, and that an empty lookup stays empty.
#include "model/AttachItem.h"
#include "model/Container.h"
#include "model/NoteItem.h"
#include "model/Pools.h"
#include "model/SheetItem.h"
#include "widgets/ItemRef.h"

#include <QObject>
#include <QTest>

// Lets QTest keep a Kind in a data column and fetch it again.
Q_DECLARE_METATYPE(TItemRef::Kind)

class TestItemRef : public QObject
{
    Q_OBJECT

    TContainer m_project;
    // The three items are made once in initTestCase and shared by the rows; no test changes the
    // project afterwards.
    TSheetItem *m_sheet = nullptr;
    TNoteItem *m_note = nullptr;
    TAttachItem *m_attachment = nullptr;

    // Builds the reference through the implicit conversion from the pointer type of the target.
    // The null pointer is cast to that same type, so both cases go through the same conversion and
    // differ in the pointer's value alone.
    TItemRef refFor(const QByteArray &name, bool null)
    {
        if (name == "project")
            return null ? static_cast<TContainer *>(nullptr) : &m_project;
        if (name == "sheets")
            return null ? static_cast<TSheetPool *>(nullptr) : &m_project.Sheets();
        if (name == "notes")
            return null ? static_cast<TNotePool *>(nullptr) : &m_project.Notes();
        if (name == "attachments")
            return null ? static_cast<TAttachPool *>(nullptr) : &m_project.Attachments();
        if (name == "sheet")
            return null ? static_cast<TSheetItem *>(nullptr) : m_sheet;
        if (name == "note")
            return null ? static_cast<TNoteItem *>(nullptr) : m_note;
        if (name == "attachment")
            return null ? static_cast<TAttachItem *>(nullptr) : m_attachment;
        // A misspelled row name ends here and then fails the comparison of the kind.
        return {};
    }

private slots:
    void initTestCase()
    {
        m_sheet = m_project.NewSheet(DefaultSheet);
        m_note = m_project.NewNote(DefaultNote);
        TAttachment attachment = DefaultAttachment;
        // The attachment names its note, so the note has to be made first.
        attachment.Note = m_note;
        m_attachment = m_project.NewAttachment(attachment);
    }

    void eachTarget_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<TItemRef::Kind>("kind");
        // The project is neither pool nor item, so both columns are false for it; for the other
        // targets exactly one is true.
        QTest::addColumn<bool>("pool");
        QTest::addColumn<bool>("item");
        QTest::newRow("project") << QByteArray("project") << TItemRef::Kind::Project << false
                                 << false;
        QTest::newRow("sheets") << QByteArray("sheets") << TItemRef::Kind::SheetPool << true
                                << false;
        QTest::newRow("notes") << QByteArray("notes") << TItemRef::Kind::NotePool << true << false;
        QTest::newRow("attachments")
            << QByteArray("attachments") << TItemRef::Kind::AttachPool << true << false;
        QTest::newRow("sheet") << QByteArray("sheet") << TItemRef::Kind::Sheet << false << true;
        QTest::newRow("note") << QByteArray("note") << TItemRef::Kind::Note << false << true;
        QTest::newRow("attachment")
            << QByteArray("attachment") << TItemRef::Kind::Attachment << false << true;
    }

    void eachTarget()
    {
        QFETCH(QByteArray, name);
        QFETCH(TItemRef::Kind, kind);
        QFETCH(bool, pool);
        QFETCH(bool, item);
        const TItemRef ref = refFor(name, false);
        QCOMPARE(ref.kind(), kind);
        QVERIFY(!ref.IsNone());
        QCOMPARE(ref.IsPool(), pool);
        QCOMPARE(ref.IsItem(), item);
        // Exactly one typed accessor answers.
        const int answered = (ref.Project() != nullptr) + (ref.SheetPool() != nullptr)
            + (ref.NotePool() != nullptr) + (ref.AttachPool() != nullptr) + (ref.Sheet() != nullptr)
            + (ref.Note() != nullptr) + (ref.Attachment() != nullptr);
        // Each comparison counts as 0 or 1, so a second accessor that answers for a foreign kind
        // makes the sum 2 and is caught along with one that stays silent.
        QCOMPARE(answered, 1);
        if (item) {
            QVERIFY(ref.Item() != nullptr);
            // The way back: from the bare item pointer FromItem must find the same kind and target
            // again.
            QCOMPARE(TItemRef::FromItem(ref.Item()), ref);
        } else {
            QCOMPARE(ref.Item(), nullptr);
        }
        // A reference built a second time is equal, so equality rests on the target and not on the
        // object that holds it.
        QCOMPARE(refFor(name, false), ref);
        QVERIFY(!(ref == TItemRef()));

        // A null pointer of the same type is no reference at all, equal to the empty one.
        const TItemRef none = refFor(name, true);
        QVERIFY(none.IsNone());
        QCOMPARE(none.kind(), TItemRef::Kind::None);
        QVERIFY(!none.IsPool());
        QVERIFY(!none.IsItem());
        QCOMPARE(none, TItemRef());
    }

    // A null item is a valid argument and gives the empty reference.
    void fromItemOfNothing() { QVERIFY(TItemRef::FromItem(nullptr).IsNone()); }

    void equalityByTarget()
    {
        // A sheet and the pool that holds it are different targets.
        QVERIFY(!(TItemRef(m_sheet) == TItemRef(&m_project.Sheets())));
        QVERIFY(!(TItemRef(m_note) == TItemRef(m_sheet)));
        QCOMPARE(TItemRef(m_note), TItemRef(m_note));
    }
};

QTEST_MAIN(TestItemRef)
#include "tst_itemref.moc"
