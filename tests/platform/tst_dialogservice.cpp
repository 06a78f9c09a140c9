/*
 * Tests a dialog service in two forms: a scripted one, which is given its answers beforehand and
 * asked afterwards what it showed, and the real Qt one, whose dialogs are operated while they are
 * open. Scripted calls take queued answers in order, record what was asked, and fall back to a
 * default answer that is counted when nothing is queued. The real tests post a zero timer before
 * the blocking call, so the lambda runs inside the dialog's own event loop and passes its findings
 * back through captured locals. The last tests run two string helpers over tables of rows.
 */
#include "platform/DialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Answer = DialogService::Answer;
using Buttons = DialogService::Buttons;

class TestDialogService : public QObject
{
    Q_OBJECT

private slots:
    void scriptedAnswersInOrderAndRecordsTexts()
    {
        ScriptedDialogService dialogs;
        // confirm() is static and instance() takes no argument, so installing the object here is
        // what leads the calls below to it.
        DialogService::setInstance(&dialogs);
        // The queue mixes kinds of answer and must be filled in the order of the calls below: No
        // for confirm(), the text for inputBox(), the path for saveFile(), the cancel for
        // openFile().
        dialogs.answer(Answer::No);
        dialogs.reply(QStringLiteral("Ideas"));
        dialogs.reply(QStringLiteral("/tmp/p/x"));
        dialogs.cancel();

        QCOMPARE(DialogService::confirm(nullptr, Buttons::YesNoCancel, QStringLiteral("Save?")),
            Answer::No);
        QCOMPARE(DialogService::instance().inputBox(
                     nullptr, QStringLiteral("T"), QStringLiteral("Prompt"), QStringLiteral("p")),
            QStringLiteral("Ideas"));
        // One request serves both file calls. Saving adds the default extension to the scripted
        // path, so /tmp/p/x comes back as /tmp/p/x.qiv, while the queued cancel makes openFile()
        // return an empty optional.
        DialogService::FileRequest request;
        request.defaultExtension = QStringLiteral("qiv");
        QCOMPARE(DialogService::instance().saveFile(nullptr, request),
            std::optional<QString>(QStringLiteral("/tmp/p/x.qiv")));
        QCOMPARE(DialogService::instance().openFile(nullptr, request), std::nullopt);
        QVERIFY(dialogs.allAnswersUsed());
        QCOMPARE(dialogs.unanswered(), 0);

        // A cancelled dialog is recorded too, hence four entries for four calls. messages() is
        // narrower: the input box's prompt is the text of entry 1 but does not appear there.
        QCOMPARE(dialogs.shown().size(), size_t(4));
        QCOMPARE(dialogs.shown()[0].icon, DialogService::Icon::Confirmation);
        QCOMPARE(dialogs.shown()[0].buttons, Buttons::YesNoCancel);
        QCOMPARE(dialogs.messages(), QStringList { QStringLiteral("Save?") });
        QCOMPARE(dialogs.shown()[1].title, QStringLiteral("T"));
        QCOMPARE(dialogs.shown()[1].text, QStringLiteral("Prompt"));
        DialogService::setInstance(nullptr);
    }

    void realSaveDialogExtensionFollowsTheFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // The test's default extension is qiv, so this row shows that the chosen filter wins over
        // it. In the last row the typed brx stays although the Qiv filter is chosen.
        QTest::newRow("Brix") << "Brix (*.brx)"
                              << "Copy"
                              << "Copy.brx";
        QTest::newRow("Qiv") << "Qiv (*.qiv)"
                             << "Copy"
                             << "Copy.qiv";
        QTest::newRow("typed extension") << "Qiv (*.qiv)"
                                         << "Copy.brx"
                                         << "Copy.brx";
    }
    void realSaveDialogExtensionFollowsTheFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QtDialogService service;
        DialogService::FileRequest request;
        request.filter = QStringLiteral("Brix|*.brx|Qiv|*.qiv");
        request.defaultExtension = QStringLiteral("qiv");
        request.initialFolder = dir.path();
        bool answered = false;
        // The dialog runs its own loop: chosen as a user would, through its filter box and name.
        QTimer::singleShot(0, [&] {
            // The dialog is created inside chooseSaveFile(), so the test has no pointer to it and
            // looks for the active modal widget instead.
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // These object names belong to Qt's own widget-based file dialog. A native dialog has
            // no such children, and answered would then stay false.
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (types && name) {
                // Key presses count as a user's choice and make the combo box emit activated(),
                // which setCurrentIndex() does not. The loop only moves down, so the wanted entry
                // must not lie above the preselected one.
                const int wanted = types->findText(filter);
                while (types->currentIndex() < wanted)
                    QTest::keyClick(types, Qt::Key_Down);
                name->setText(typed);
                answered = true;
                QTest::keyClick(name, Qt::Key_Return);
            }
            // If Return did not close the dialog, it is rejected here; otherwise its loop would
            // keep running and chooseSaveFile() would not return.
            if (dialog->isVisible())
                dialog->reject();
        });
        const std::optional<DialogService::FileChoice> choice
            = service.chooseSaveFile(nullptr, request);
        QVERIFY(answered);
        QVERIFY(choice);
        // Only the file name is compared, as the folder is a temporary one. The filter is expected
        // as its bare name: cutting "Qiv (*.qiv)" at the first space gives "Qiv".
        QCOMPARE(QFileInfo(choice->path).fileName(), expected);
        QCOMPARE(choice->filter, filter.section(QLatin1Char(' '), 0, 0));
    }

    // The buttons a user sees are the texts given, in order; the one clicked is answered, and
    // Escape answers the last.
    void realChooseAnswersTheButtonClicked_data()
    {
        QTest::addColumn<QString>("click");
        QTest::addColumn<int>("expected");
        QTest::newRow("first") << "&Recover" << 0;
        QTest::newRow("second") << "&Discard" << 1;
        QTest::newRow("last") << "&Later" << 2;
        // No button has this text, so the lambda finds no target and presses Escape; 2 is the
        // index of the last button.
        QTest::newRow("escape") << QString() << 2;
    }
    void realChooseAnswersTheButtonClicked()
    {
        QFETCH(QString, click);
        QFETCH(int, expected);
        QtDialogService service;
        QStringList seen;
        QString text;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The text and labels are copied while the box is open, to be compared once choose()
            // has returned.
            text = box->text();
            for (QAbstractButton *button : box->buttons())
                seen << button->text();
            QAbstractButton *target = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == click)
                    target = button;
            }
            if (target)
                QTest::mouseClick(target, Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Escape);
            // Ends the box's loop if the click or key did not, so that a failure shows as a wrong
            // result and not as a hang.
            if (box->isVisible())
                box->done(0);
        });
        const QStringList buttons { QStringLiteral("&Recover"), QStringLiteral("&Discard"),
            QStringLiteral("&Later") };
        QCOMPARE(service.choose(nullptr, DialogService::Icon::Confirmation,
                     QStringLiteral("Recover?"), buttons),
            expected);
        QCOMPARE(text, QStringLiteral("Recover?"));
        // Together with the loop below, this shows that no extra button was added, for instance a
        // Cancel to serve Escape.
        QCOMPARE(seen.size(), 3);
        for (const QString &button : buttons)
            QVERIFY2(seen.contains(button), qPrintable(button));
    }

    void scriptedChooseAnswersTheQueuedButtonAndRecordsThem()
    {
        ScriptedDialogService dialogs;
        const QStringList buttons { QStringLiteral("&A"), QStringLiteral("&B"),
            QStringLiteral("&C") };
        // A queued choice is an index into the button list, so 1 means "&B".
        dialogs.choice(1);
        QCOMPARE(dialogs.choose(
                     nullptr, DialogService::Icon::Confirmation, QStringLiteral("q"), buttons),
            1);
        QCOMPARE(dialogs.shown().back().choices, buttons);
        QCOMPARE(dialogs.messages(), QStringList { QStringLiteral("q") });
        // Unanswered, it is answered as Escape would be, and counted.
        QCOMPARE(
            dialogs.choose(nullptr, DialogService::Icon::None, QStringLiteral("r"), buttons), 2);
        QCOMPARE(dialogs.unanswered(), 1);
    }

    // Nothing is queued, so each call gets its default: Ok where that is the only button, No for a
    // yes/no question, the preset for an input box. The plain Ok message counts as unanswered as
    // well, which makes three.
    void unexpectedDialogsAreCountedAndCancelled()
    {
        ScriptedDialogService dialogs;
        QCOMPARE(
            dialogs.message(nullptr, DialogService::Icon::Error, Buttons::Ok, QStringLiteral("e")),
            Answer::Ok);
        QCOMPARE(dialogs.message(nullptr, DialogService::Icon::Confirmation, Buttons::YesNo,
                     QStringLiteral("q")),
            Answer::No);
        // A cancelled input box gives its preset text back.
        QCOMPARE(dialogs.inputBox(nullptr, {}, {}, QStringLiteral("New sheet")),
            QStringLiteral("New sheet"));
        QCOMPARE(dialogs.unanswered(), 3);
    }

    // inputQuery() returns an optional, so a confirmed empty text differs from a cancel, whereas
    // inputBox() gives the preset back on a cancel. A queued cancel is itself an answer, so the
    // unanswered count stays at 0.
    void inputQueryTellsAnEmptyTextFromACancel()
    {
        ScriptedDialogService dialogs;
        dialogs.reply(QString());
        dialogs.cancel();
        QCOMPARE(dialogs.inputQuery(nullptr, QStringLiteral("T"), QStringLiteral("P"),
                     QStringLiteral("New Relation")),
            std::optional<QString>(QString()));
        QCOMPARE(dialogs.inputQuery(nullptr, {}, {}, QStringLiteral("New Relation")), std::nullopt);
        QCOMPARE(dialogs.shown().front().preset, QStringLiteral("New Relation"));
        QCOMPARE(dialogs.unanswered(), 0);
    }

    // The input alternates names and patterns between bars. Pairs are joined with ";;" and the
    // semicolons between patterns become spaces, so "Pictures|*.png;*.jpg" turns into "Pictures
    // (*.png *.jpg)".
    void filterConversion_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two") << QStringLiteral("brix|*.brx|qiv|*.qiv")
                             << QStringLiteral("brix (*.brx);;qiv (*.qiv)");
        QTest::newRow("one") << QStringLiteral("brx|*.brx") << QStringLiteral("brx (*.brx)");
        QTest::newRow("several patterns")
            << QStringLiteral("Pictures|*.png;*.jpg") << QStringLiteral("Pictures (*.png *.jpg)");
        QTest::newRow("empty") << QString() << QString();
    }
    void filterConversion()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(DialogService::qtFilter(filter), expected);
    }

    // Only a dot in the last path component counts as an extension, so /a.d/b still gets .qiv. An
    // empty path stays empty and does not become a bare ".qiv".
    void defaultExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringLiteral("/a/b") << QStringLiteral("/a/b.qiv");
        QTest::newRow("has one") << QStringLiteral("/a/b.brx") << QStringLiteral("/a/b.brx");
        QTest::newRow("dot in folder") << QStringLiteral("/a.d/b") << QStringLiteral("/a.d/b.qiv");
        QTest::newRow("empty") << QString() << QString();
    }
    void defaultExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(DialogService::withDefaultExtension(path, QStringLiteral("qiv")), expected);
    }
};

QTEST_MAIN(TestDialogService)
#include "tst_dialogservice.moc"
