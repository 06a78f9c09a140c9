#include "platform/DialogService.h"

#include <QTest>

using Answer = DialogService::Answer;
using Buttons = DialogService::Buttons;

class TestDialogService : public QObject
{
    Q_OBJECT

private slots:
    void scriptedAnswersInOrderAndRecordsTexts()
    {
        ScriptedDialogService dialogs;
        DialogService::setInstance(&dialogs);
        dialogs.answer(Answer::No);
        dialogs.reply(QStringLiteral("Ideas"));
        dialogs.reply(QStringLiteral("/tmp/p/x"));
        dialogs.cancel();

        QCOMPARE(DialogService::confirm(nullptr, Buttons::YesNoCancel, QStringLiteral("Save?")),
            Answer::No);
        QCOMPARE(DialogService::instance().inputBox(
                     nullptr, QStringLiteral("T"), QStringLiteral("Prompt"), QStringLiteral("p")),
            QStringLiteral("Ideas"));
        DialogService::FileRequest request;
        request.defaultExtension = QStringLiteral("qiv");
        QCOMPARE(DialogService::instance().saveFile(nullptr, request),
            std::optional<QString>(QStringLiteral("/tmp/p/x.qiv")));
        QCOMPARE(DialogService::instance().openFile(nullptr, request), std::nullopt);
        QVERIFY(dialogs.allAnswersUsed());
        QCOMPARE(dialogs.unanswered(), 0);

        QCOMPARE(dialogs.shown().size(), size_t(4));
        QCOMPARE(dialogs.shown()[0].icon, DialogService::Icon::Confirmation);
        QCOMPARE(dialogs.shown()[0].buttons, Buttons::YesNoCancel);
        QCOMPARE(dialogs.messages(), QStringList { QStringLiteral("Save?") });
        QCOMPARE(dialogs.shown()[1].title, QStringLiteral("T"));
        QCOMPARE(dialogs.shown()[1].text, QStringLiteral("Prompt"));
        DialogService::setInstance(nullptr);
    }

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
