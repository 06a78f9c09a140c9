#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

/**
 * Every message box and standard dialog the windows show goes through the one installed
 * DialogService, so that tests can answer them in order and read back every text shown.
 * QtDialogService is the real one; ScriptedDialogService the test double.
 */
class DialogService
{
public:
    enum class Icon
    {
        None,
        Information,
        Confirmation,
        Error
    };
    enum class Buttons
    {
        Ok,
        YesNo,
        YesNoCancel
    };
    enum class Answer
    {
        Ok,
        Yes,
        No,
        Cancel
    };

    /** An open or save dialog. The filter is written as pairs "Name|*.ext|Name|*.ext". */
    struct FileRequest
    {
        QString title;
        QString filter;
        /**
         * Appended (with ".") to a chosen name without extension when the chosen filter does not
         * name one extension of its own; otherwise the filter's extension is appended.
         */
        QString defaultExtension;
        QString initialFolder;
        QString fileName;
        QString selectedFilter; // the name of the filter chosen at first; empty: the first one
        bool askBeforeOverwriting = true; // save dialogs only
    };

    /** What a confirmed save dialog returns: the path and the name of the filter chosen. */
    struct FileChoice
    {
        QString path;
        QString filter;
        bool operator==(const FileChoice &) const = default;
    };

    virtual ~DialogService() = default;

    /** A message box; an empty title shows the program's own. */
    virtual Answer message(QWidget *parent, Icon icon, Buttons buttons, const QString &text,
        const QString &title = QString())
        = 0;
    /**
     * A message box with buttons of its own (texts with their "&" accelerators), the first the
     * default and the last the answer to Escape and the close box. Answers the index of the
     * button chosen.
     */
    virtual int choose(QWidget *parent, Icon icon, const QString &text, const QStringList &buttons,
        const QString &title = QString())
        = 0;
    /** An input box that tells a confirmed text (empty, perhaps) from a cancel. */
    virtual std::optional<QString> inputQuery(
        QWidget *parent, const QString &title, const QString &prompt, const QString &preset)
        = 0;
    /** Like the input box of the original toolkit: a cancel returns the preset text. */
    QString inputBox(
        QWidget *parent, const QString &title, const QString &prompt, const QString &preset);
    /** The chosen file, or none after a cancel. */
    virtual std::optional<QString> openFile(QWidget *parent, const FileRequest &request) = 0;
    /** The chosen path, its extension following the chosen filter, and that filter. */
    virtual std::optional<FileChoice> chooseSaveFile(QWidget *parent, const FileRequest &request)
        = 0;
    /** chooseSaveFile for callers that need only the path. */
    std::optional<QString> saveFile(QWidget *parent, const FileRequest &request);
    virtual std::optional<QString> folder(
        QWidget *parent, const QString &title, const QString &initialFolder)
        = 0;
    virtual std::optional<QColor> color(QWidget *parent, const QColor &initial) = 0;
    virtual std::optional<QFont> font(QWidget *parent, const QFont &initial) = 0;
    /** Shows the print dialog for printer; true when it was confirmed. */
    virtual bool print(QWidget *parent, QPrinter &printer) = 0;

    /** The installed service (a QtDialogService unless a test installed another). */
    static DialogService &instance();
    /** Installs a service not owned here; nullptr goes back to the real one. */
    static void setInstance(DialogService *service);

    /** Shorthands for the three kinds of message box the program uses. */
    static void information(QWidget *parent, const QString &text);
    static void error(QWidget *parent, const QString &text);
    static Answer confirm(
        QWidget *parent, Buttons buttons, const QString &text, const QString &title = QString());

    /** "Brix|*.brx|Qiv|*.qiv" as QFileDialog's "Brix (*.brx);;Qiv (*.qiv)". */
    static QString qtFilter(const QString &filter);
    /** path with ".ext" appended when its file name has no extension and ext is not empty. */
    static QString withDefaultExtension(const QString &path, const QString &ext);
    /** The names of the request's filters, in order ("Brix", "Qiv"). */
    static QStringList filterNames(const QString &filter);
    /**
     * The extension a name typed without one gets under the named filter: the filter's own when
     * its pattern is one "*.ext", else the request's default extension.
     */
    static QString extensionFor(const FileRequest &request, const QString &filterName);
};

/** The real dialogs: QMessageBox, QInputDialog, QFileDialog, QColorDialog, ... */
class QtDialogService : public DialogService
{
public:
    Answer message(QWidget *parent, Icon icon, Buttons buttons, const QString &text,
        const QString &title = QString()) override;
    int choose(QWidget *parent, Icon icon, const QString &text, const QStringList &buttons,
        const QString &title = QString()) override;
    std::optional<QString> inputQuery(QWidget *parent, const QString &title, const QString &prompt,
        const QString &preset) override;
    std::optional<QString> openFile(QWidget *parent, const FileRequest &request) override;
    std::optional<FileChoice> chooseSaveFile(QWidget *parent, const FileRequest &request) override;
    std::optional<QString> folder(
        QWidget *parent, const QString &title, const QString &initialFolder) override;
    std::optional<QColor> color(QWidget *parent, const QColor &initial) override;
    std::optional<QFont> font(QWidget *parent, const QFont &initial) override;
    bool print(QWidget *parent, QPrinter &printer) override;
};

/**
 * Test double: answers from a queue, in order, and records every dialog shown. When the queue is
 * empty a dialog is answered as cancelled (No for Yes/No, OK for OK) and counted in unanswered(),
 * which a test's cleanup checks so that an unexpected question fails the test.
 */
class ScriptedDialogService : public DialogService
{
public:
    enum class Kind
    {
        Message,
        Input,
        OpenFile,
        SaveFile,
        Folder,
        Color,
        Font,
        Print
    };

    struct Shown
    {
        Kind kind;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        QString title;
        QString text; // message text or input prompt
        FileRequest file; // open and save dialogs
        QStringList choices; // the buttons of a choose
        QString preset; // the text an input box starts with
    };

    /** Queues the answer to the next message box (or Ok/Cancel for any other dialog). */
    void answer(Answer answer);
    /** Queues the button (its index) chosen in the next choose. */
    void choice(int index);
    /** Queues a confirmed input box, file or folder dialog returning text. */
    void reply(const QString &text);
    /** Queues a confirmed save dialog returning path with the named filter chosen. */
    void fileReply(const QString &path, const QString &filter);
    /** Queues a cancel of the next dialog of any kind. */
    void cancel();
    void colorReply(const QColor &color);

    const std::vector<Shown> &shown() const { return m_shown; }
    /** The texts of the message boxes shown, in order. */
    QStringList messages() const;
    int unanswered() const { return m_unanswered; }
    bool allAnswersUsed() const { return m_queue.empty(); }
    void clear();

    Answer message(QWidget *parent, Icon icon, Buttons buttons, const QString &text,
        const QString &title = QString()) override;
    int choose(QWidget *parent, Icon icon, const QString &text, const QStringList &buttons,
        const QString &title = QString()) override;
    std::optional<QString> inputQuery(QWidget *parent, const QString &title, const QString &prompt,
        const QString &preset) override;
    std::optional<QString> openFile(QWidget *parent, const FileRequest &request) override;
    std::optional<FileChoice> chooseSaveFile(QWidget *parent, const FileRequest &request) override;
    std::optional<QString> folder(
        QWidget *parent, const QString &title, const QString &initialFolder) override;
    std::optional<QColor> color(QWidget *parent, const QColor &initial) override;
    std::optional<QFont> font(QWidget *parent, const QFont &initial) override;
    bool print(QWidget *parent, QPrinter &printer) override;

private:
    struct Reply
    {
        Answer answer;
        QString text;
        QColor color;
        QString filter;
        int choice = -1; // the button of a choose
    };
    std::optional<Reply> next();
    std::optional<QString> textReply();

    std::deque<Reply> m_queue;
    std::vector<Shown> m_shown;
    int m_unanswered = 0;
};
