// The sheet naming dialog and the protocol around it.

#include "model/Container.h"
#include "model/SheetItem.h"
#include "sheets/NameSheetForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestNameSheetForm : public QObject
{
    Q_OBJECT

private slots:
    void closingWithoutTypingKeepsPrompt();
    void typedNameIsGivenAndPromptComesBack();

private:
    /** Runs the protocol while action drives the shown dialog. */
    template <class F> std::string Name(TNameSheetForm2 &form, TSheetItem *sheet, F action)
    {
        bool ran = false;
        QTimer::singleShot(0, &form, [&] {
            QCOMPARE(QApplication::activeModalWidget(), &form);
            QCOMPARE(form.Edit1->text(), TNameSheetForm2::InitialText);
            QVERIFY(form.Edit1->hasFocus() || QApplication::focusWidget() == form.Edit1
                || !form.isActiveWindow());
            action();
            ran = true;
        });
        const std::string caption = form.NameNewSheet(sheet);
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
    Name(form, sheet, [&] { form.close(); });
    QCOMPARE(sheet->Caption(), std::string("Type Sheet Name"));
}

void TestNameSheetForm::typedNameIsGivenAndPromptComesBack()
{
    TContainer project;
    TSheetItem *first = project.NewSheet(DefaultSheet);
    TSheetItem *second = project.NewSheet(DefaultSheet);
    TNameSheetForm2 form;
    Name(form, first, [&] {
        form.Edit1->setText(QStringLiteral("Caf\u00e9 plans"));
        form.BitBtn1->click();
    });
    QCOMPARE(first->Caption(), std::string("Caf\xe9 plans"));
    QCOMPARE(form.Edit1->text(), TNameSheetForm2::InitialText);
    // Closed with the close button, the second sheet gets whatever is in the field.
    Name(form, second, [&] {
        form.Edit1->setText(QStringLiteral("Second"));
        form.reject();
    });
    QCOMPARE(second->Caption(), std::string("Second"));
}

QTEST_MAIN(TestNameSheetForm)
#include "tst_namesheetform.moc"
