// The sheet naming dialog and the protocol around it.

#include "tst_savedbytes.h"

#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/SheetItem.h"
#include "sheets/NameSheetForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Drives the modal naming dialog from inside its own event loop. Each test queues a zero-delay
// timer and then makes the call that blocks, so the timer's code types, clicks or closes while the
// dialog is up. Captions, the undo history and, for an added sheet, the saved bytes are checked
// once that call has returned. Project and dialog are built anew in each test, so no history or
// field text carries over.
class TestNameSheetForm : public QObject
{
    Q_OBJECT

private slots:
    void closingWithoutTypingKeepsPrompt();
    void typedNameIsGivenAndPromptComesBack();
    void addingASheetIsOneStep();

private:
    /** Runs the protocol while action drives the shown dialog. */
    template <class F>
    std::string Name(TNameSheetForm2 &form, TContainer &project, TSheetItem *sheet, F action)
    {
        // A failed check in the timer's lambda returns from the lambda alone, before ran is set,
        // so the caller learns of it here.
        bool ran = false;
        // Has to be queued before NameNewSheet, which does not return until the dialog is closed.
        QTimer::singleShot(0, &form, [&] {
            QCOMPARE(QApplication::activeModalWidget(), &form);
            QCOMPARE(form.Edit1->text(), TNameSheetForm2::InitialText);
            // Without an active window no widget can hold the focus, so the check is waived in
            // that case.
            QVERIFY(form.Edit1->hasFocus() || QApplication::focusWidget() == form.Edit1
                || !form.isActiveWindow());
            action();
            ran = true;
        });
        const std::string caption = form.NameNewSheet(&project, sheet);
        // QVERIFY expands to a bare return, which a function returning std::string cannot contain,
        // hence the void lambda around it.
        [&] { QVERIFY(ran); }();
        return caption;
    }
};

void TestNameSheetForm::closingWithoutTypingKeepsPrompt()
{
    TContainer project;
    TSheetItem *sheet = project.NewSheet(DefaultSheet);
    TNameSheetForm2 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("New Sheet"));
    QCOMPARE(form.BitBtn1->text(), QStringLiteral("Okay"));
    Name(form, project, sheet, [&] { form.close(); });
    QCOMPARE(sheet->Caption(), std::string("Type Sheet Name"));
}

void TestNameSheetForm::typedNameIsGivenAndPromptComesBack()
{
    TContainer project;
    TSheetItem *first = project.NewSheet(DefaultSheet);
    TSheetItem *second = project.NewSheet(DefaultSheet);
    TNameSheetForm2 form;
    // Emptied so that the count of 1 below covers the naming alone, not the creation of the two
    // sheets.
    project.History().Clear();
    const std::string original = first->Caption();
    Name(form, project, first, [&] {
        form.Edit1->setText(QStringLiteral("Caf\u00e9 plans"));
        form.BitBtn1->click();
    });
    // The caption holds one byte per character: U+00E9 becomes the single byte E9, where UTF-8
    // would give C3 A9.
    QCOMPARE(first->Caption(), std::string("Caf\xe9 plans"));
    // A step of the project's history, so that the other windows hear of it and undo takes it.
    QCOMPARE(project.History().Count(), size_t(1));
    project.History().Undo();
    QCOMPARE(first->Caption(), original);
    project.History().Redo();
    QCOMPARE(form.Edit1->text(), TNameSheetForm2::InitialText);
    // Closed with the close button, the second sheet gets whatever is in the field.
    Name(form, project, second, [&] {
        form.Edit1->setText(QStringLiteral("Second"));
        form.reject();
    });
    QCOMPARE(second->Caption(), std::string("Second"));
}

void TestNameSheetForm::addingASheetIsOneStep()
{
    TContainer project;
    project.NewSheet(DefaultSheet);
    TNameSheetForm2 form;
    const QByteArray before = SavedBytes(project);
    TSheetItem *sheet = nullptr;
    QTimer::singleShot(0, &form, [&] {
        // The sheet is there while the dialog asks for its name.
        QCOMPARE(project.SheetCount(), 2);
        form.Edit1->setText(QStringLiteral("Plan"));
        form.BitBtn1->click();
    });
    TSheet record = DefaultSheet;
    // Differs from both the prompt and the typed name, so "Plan" can only have come from the
    // dialog.
    record.Caption = "Untitled";
    sheet = form.AddSheet(project, record);
    QVERIFY(sheet);
    QCOMPARE(sheet->Caption(), std::string("Plan"));
    QCOMPARE(form.Edit1->text(), TNameSheetForm2::InitialText);
    // Creating and naming the sheet share one step, and its text already carries the typed name.
    QCOMPARE(project.History().Count(), size_t(1));
    QCOMPARE(project.History().UndoText(), std::string("New Sheet \"Plan\""));
    const QByteArray after = SavedBytes(project);

    project.History().Undo();
    QCOMPARE(project.SheetCount(), 1);
    // The undo has to remove the sheet itself, not just its name, for the bytes to match again.
    QCOMPARE(SavedBytes(project), before);
    project.History().Redo();
    QCOMPARE(SavedBytes(project), after);
    QCOMPARE(project.Sheet(1)->Caption(), std::string("Plan"));
}

QTEST_MAIN(TestNameSheetForm)
#include "tst_namesheetform.moc"
