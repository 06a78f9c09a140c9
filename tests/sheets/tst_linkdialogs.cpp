// The new and edit relation dialogs: sorted list, mapping back to relation types, duplicates.

#include "ControlNames.h"
#include "tst_sheetfixture.h"

#include "model/Errors.h"
#include "sheets/EditLink.h"
#include "sheets/NewLink.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>

// Drives the new and edit relation forms directly, without an event loop of their own, and
// compares their widgets and Chosen... results with expected values. Qt Test runs init before and
// cleanup after each test function and each data row, so a test starts with a fresh project
// holding notes a and b. The usual path is to create relations, call Setup, change widgets, click
// a button and read the results. Message and colour dialogs go to one scripted service shared by
// the whole run, so replies must be queued before the click that needs them.
class TestLinkDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DialogService::setInstance(&m_dialogs); }
    void init()
    {
        // The service outlives the single test, so replies and messages of the previous one are
        // dropped before anything new is scripted.
        m_dialogs.clear();
        m_p = std::make_unique<SheetProject>();
        m_a = m_p->note("a", 10, 10);
        m_b = m_p->note("b", 300, 10);
    }
    void cleanup()
    {
        // Checked after each test, so a script whose unanswered count is not back at zero fails
        // the test that left it so.
        QCOMPARE(m_dialogs.unanswered(), 0);
        m_p.reset();
    }

    void listIsSortedAndMapsBackByCaption();
    void sameCaptionChoosesFirstInPool();
    void controlsCarryTheirNames();
    void okChoosesPreselectedType();
    void duplicateRefusedAndDialogStaysOpen();
    void widthStaysWithinOneToTen();
    void colourPanelTakesChosenColour();
    void editShowsLinkAndKeepsOwnType();
    void editRefusesOtherExistingType();
    void editOfLinkWithoutTypeInProject();
    void cancelLeavesResults();
    void centredOnTheScreen_data();
    void centredOnTheScreen();

private:
    ScriptedDialogService m_dialogs;
    std::unique_ptr<SheetProject> m_p;
    // Both notes are made by m_p and replaced in init, so they must not be kept from one test to
    // the next.
    TNoteItem *m_a = nullptr;
    TNoteItem *m_b = nullptr;
};

void TestLinkDialogs::listIsSortedAndMapsBackByCaption()
{
    // Creation order fixes the pool indexes: leads to is 0, consists of is 1, assumes is 2. It
    // differs from alphabetical order on purpose of the mapping checks below.
    TRelationItem *leads = m_p->relation("leads to");
    TRelationItem *consists = m_p->relation("consists of");
    TRelationItem *assumes = m_p->relation("assumes");
    TNewLinkForm form;
    form.Setup(&m_p->project, m_a, m_p->sheet, m_b);
    QCOMPARE(form.windowTitle(), QStringLiteral("New Relation"));
    QCOMPARE(form.CB_LinkType->count(), 3);
    QCOMPARE(form.CB_LinkType->itemText(0), QStringLiteral("assumes"));
    QCOMPARE(form.CB_LinkType->itemText(1), QStringLiteral("consists of"));
    QCOMPARE(form.CB_LinkType->itemText(2), QStringLiteral("leads to"));
    QCOMPARE(form.CB_LinkType->currentIndex(), 0);
    // Entry -> pool index, pool index -> entry.
    QCOMPARE(form.RelationIndexOf(0), 2);
    QCOMPARE(form.RelationIndexOf(2), 0);
    // Pool index 0, leads to, is the last of the sorted entries, hence 2. Consists of sits at 1 in
    // both orders. Index 7 is outside the pool and yields the entry count, 3, instead of a valid
    // entry.
    QCOMPARE(form.ComboIndexOf(0), 2);
    QCOMPARE(form.ComboIndexOf(1), 1);
    QCOMPARE(form.ComboIndexOf(7), 3);
    form.CB_LinkType->setCurrentIndex(1);
    QCOMPARE(form.SelectedRelation(), consists);
    Q_UNUSED(leads);
    Q_UNUSED(assumes);
}

void TestLinkDialogs::controlsCarryTheirNames()
{
    TNewLinkForm form;
    // Setup is not called here, so the names have to be in place once the constructor has run. An
    // empty list means that each control matched.
    QCOMPARE(misnamedControls(form,
                 { { "CB_LinkType", form.CB_LinkType }, { "PN_LinkColor", form.PN_LinkColor },
                     { "SP_LinkWidth", form.SP_LinkWidth }, { "ED_LinkWidth", form.ED_LinkWidth },
                     { "CB_ArrowType", form.CB_ArrowType }, { "BTN_Ok", form.BTN_Ok },
                     { "BTN_Cancel", form.BTN_Cancel } }),
        QStringList());
}

void TestLinkDialogs::sameCaptionChoosesFirstInPool()
{
    TRelationItem *first = m_p->relation("twin");
    m_p->relation("twin");
    TNewLinkForm form;
    form.Setup(&m_p->project, m_a, m_p->sheet, m_b);
    QCOMPARE(form.CB_LinkType->count(), 2);
    // Both entries read twin. As the way back to the pool goes by caption, the second entry also
    // finds the relation created first.
    form.CB_LinkType->setCurrentIndex(1);
    QCOMPARE(form.SelectedRelation(), first);
    // An entry that does not exist gives the pool size, here 2, which is one past the last valid
    // index.
    QCOMPARE(form.RelationIndexOf(5), 2); // no such entry
}

void TestLinkDialogs::okChoosesPreselectedType()
{
    m_p->relation("leads to");
    m_p->relation("consists of");
    TRelationItem *assumes = m_p->relation("assumes");
    TNewLinkForm form;
    form.Setup(&m_p->project, m_a, m_p->sheet, m_b);
    // Nothing is touched between Setup and OK, so the results are the defaults: first sorted
    // entry, colour 0, width 1 and arrow style 2.
    form.BTN_Ok->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.ChosenRelation, assumes);
    QCOMPARE(form.ChosenColor, TColor(0));
    QCOMPARE(form.ChosenWidth, 1);
    QCOMPARE(int(form.ChosenArrowStyle), 2);
}

void TestLinkDialogs::duplicateRefusedAndDialogStaysOpen()
{
    TRelationItem *type = m_p->relation("leads to");
    m_p->link(m_a, m_b, type);
    TNewLinkForm form;
    form.Setup(&m_p->project, m_a, m_p->sheet, m_b);
    form.show();
    form.SP_LinkWidth->setValue(5);
    // The reply is queued first because the click raises the message at once and needs an answer
    // to return.
    m_dialogs.answer(DialogService::Answer::Ok);
    form.BTN_Ok->click();
    QCOMPARE(m_dialogs.messages(),
        QStringList { QStringLiteral("Notes already have this type of relation...") });
    QVERIFY(form.isVisible());
    // A refusal keeps what the user has entered and leaves ChosenRelation null, so a caller cannot
    // mistake it for a choice.
    QCOMPARE(form.SP_LinkWidth->value(), 5);
    QVERIFY(!form.ChosenRelation);
    // The other direction is another link.
    m_dialogs.clear();
    // The same form is set up again with the ends swapped. The existing link runs from a to b, so
    // b to a with the same type is accepted without a message.
    form.Setup(&m_p->project, m_b, m_p->sheet, m_a);
    form.BTN_Ok->click();
    QVERIFY(m_dialogs.shown().empty());
    QCOMPARE(form.ChosenRelation, type);
}

void TestLinkDialogs::widthStaysWithinOneToTen()
{
    m_p->relation("leads to");
    TNewLinkForm form;
    form.Setup(&m_p->project, m_a, m_p->sheet, m_b);
    QCOMPARE(form.ED_LinkWidth->text(), QStringLiteral("1"));
    QVERIFY(form.ED_LinkWidth->isReadOnly());
    // Values outside the range are pulled to the nearest limit: 0 becomes 1 and 11 becomes 10. The
    // read-only edit follows the spin box.
    form.SP_LinkWidth->setValue(0);
    QCOMPARE(form.SP_LinkWidth->value(), 1);
    form.SP_LinkWidth->setValue(11);
    QCOMPARE(form.SP_LinkWidth->value(), 10);
    QCOMPARE(form.ED_LinkWidth->text(), QStringLiteral("10"));
    // Stepping up at the upper limit stays at 10 and does not wrap round to 1.
    form.SP_LinkWidth->stepUp();
    QCOMPARE(form.SP_LinkWidth->value(), 10);
    form.BTN_Ok->click();
    QCOMPARE(form.ChosenWidth, 10);
}

void TestLinkDialogs::colourPanelTakesChosenColour()
{
    m_p->relation("leads to");
    TNewLinkForm form;
    form.Setup(&m_p->project, m_a, m_p->sheet, m_b);
    m_dialogs.colorReply(QColor(0x10, 0x20, 0x30));
    QTest::mouseDClick(form.PN_LinkColor, Qt::LeftButton);
    // TColor keeps red in the lowest byte and blue in the highest, so red 0x10, green 0x20, blue
    // 0x30 becomes 0x302010.
    QCOMPARE(form.PanelColor(), TColor(0x302010));
    // A cancelled colour dialog must leave the earlier choice on the panel, and OK then hands over
    // that same colour.
    m_dialogs.cancel();
    QTest::mouseDClick(form.PN_LinkColor, Qt::LeftButton);
    QCOMPARE(form.PanelColor(), TColor(0x302010));
    form.BTN_Ok->click();
    QCOMPARE(form.ChosenColor, TColor(0x302010));
}

void TestLinkDialogs::editShowsLinkAndKeepsOwnType()
{
    m_p->relation("leads to");
    TRelationItem *assumes = m_p->relation("assumes");
    TLinkItem *link = m_p->link(m_a, m_b, assumes);
    link->SetLineColor(0x00FF00);
    link->SetLineWidth(7);
    TEditLinkForm form;
    form.Setup(&m_p->project, link);
    // The edit form shows the same title as the new one.
    QCOMPARE(form.windowTitle(), QStringLiteral("New Relation"));
    QCOMPARE(form.CB_LinkType->currentText(), QStringLiteral("assumes"));
    QCOMPARE(form.PanelColor(), TColor(0x00FF00));
    QCOMPARE(form.SP_LinkWidth->value(), 7);
    QVERIFY(!form.RelationChanged());
    // Its own type exists (it is the link itself) and is not refused.
    form.BTN_Ok->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.ChosenRelation, assumes);
    QCOMPARE(form.ChosenWidth, 7);
}

void TestLinkDialogs::editRefusesOtherExistingType()
{
    TRelationItem *leads = m_p->relation("leads to");
    TRelationItem *assumes = m_p->relation("assumes");
    TLinkItem *link = m_p->link(m_a, m_b, assumes);
    // A second link between the same notes in the same direction makes leads to a taken type,
    // while the edited link keeps assumes.
    m_p->link(m_a, m_b, leads);
    TEditLinkForm form;
    form.Setup(&m_p->project, link);
    form.CB_LinkType->setCurrentText(QStringLiteral("leads to"));
    QVERIFY(form.RelationChanged());
    m_dialogs.answer(DialogService::Answer::Ok);
    form.BTN_Ok->click();
    QCOMPARE(m_dialogs.messages().size(), 1);
    QVERIFY(form.result() != int(QDialog::Accepted));
    // OriginalRelation still names the type the link had at Setup, whatever is selected in the
    // list.
    QCOMPARE(form.OriginalRelation, assumes);
}

void TestLinkDialogs::editOfLinkWithoutTypeInProject()
{
    // A link whose type is another project's cannot be loaded.
    SheetProject other;
    TRelationItem *foreignType = other.relation("foreign");
    m_p->relation("leads to");
    TLinkItem *link = m_p->link(m_a, m_b, foreignType);
    TEditLinkForm form;
    try {
        // The pool is not empty, as it holds leads to. Setup throws because the link's own type,
        // foreign, is not among its entries.
        form.Setup(&m_p->project, link);
        QFAIL("no error");
    } catch (const EInternalError &error) {
        QCOMPARE(QString::fromUtf8(error.what()),
            QStringLiteral("TEditLinkForm: Empty List [No Relations]..."));
    }
    // The local project other ends with this function, but m_p lives on until cleanup, so the link
    // goes while its type still exists.
    link->Delete();
}

void TestLinkDialogs::cancelLeavesResults()
{
    m_p->relation("leads to");
    TNewLinkForm form;
    form.Setup(&m_p->project, m_a, m_p->sheet, m_b);
    form.BTN_Cancel->click();
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!form.ChosenRelation);
}

void TestLinkDialogs::centredOnTheScreen_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("new") << false;
    QTest::newRow("edit") << true;
}

void TestLinkDialogs::centredOnTheScreen()
{
    QFETCH(bool, edit);
    TRelationItem *type = m_p->relation("leads to");
    TLinkItem *link = m_p->link(m_a, m_b, type);
    // The window that opens it lies in a corner of the screen.
    QWidget owner;
    // The centre of this window is near 159,109, far from the middle of a usual screen, so a form
    // centred on its owner would fail the check.
    owner.setGeometry(10, 10, 300, 200);
    owner.show();
    // Declared after owner and so destroyed before it. In the other order owner would delete its
    // child form first and the pointer would delete it again.
    std::unique_ptr<TNewLinkForm> form;
    if (edit) {
        // The derived pointer is kept for Setup, which takes a link here and not two notes and a
        // sheet.
        auto *editForm = new TEditLinkForm(&owner);
        form.reset(editForm);
        editForm->Setup(&m_p->project, link);
    } else {
        form = std::make_unique<TNewLinkForm>(&owner);
        form->Setup(&m_p->project, m_a, m_p->sheet, m_b);
    }
    // The second round shows that a form hidden and shown again is still centred. Two pixels
    // either way are allowed.
    for (int shown = 0; shown < 2; ++shown) {
        form->show();
        const QPoint centre = form->screen()->geometry().center();
        const QPoint off = form->frameGeometry().center() - centre;
        QVERIFY2(std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2,
            qPrintable(QStringLiteral("centre at %1,%2, screen centre %3,%4")
                           .arg(form->frameGeometry().center().x())
                           .arg(form->frameGeometry().center().y())
                           .arg(centre.x())
                           .arg(centre.y())));
        form->hide();
    }
}

QTEST_MAIN(TestLinkDialogs)
#include "tst_linkdialogs.moc"
