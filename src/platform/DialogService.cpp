/*
 * Gives the program one place to ask the user something, with two interchangeable implementations.
 * The static helpers go through instance(), which returns the installed service or else the Qt
 * one. The Qt service shows modal dialogs; the scripted one shows nothing, records each request
 * and answers from a queue filled beforehand. File filters arrive as one string of name and
 * pattern pairs separated by bars, and both services use the same helpers to derive extensions
 * from it. A dismissed dialog comes back as an empty optional, or as the mildest answer for
 * message boxes.
 */
#include "platform/DialogService.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Returns a reference to the pointer, so that the same function serves for reading and for setting
// it. It is null until setInstance is called.
DialogService *&installed()
{
    static DialogService *service = nullptr;
    return service;
}

QString applicationTitle()
{
    return QStringLiteral("Brix");
}

} // namespace

// The Qt service is created on the first call and lives until the program ends, whether or not
// another one is installed.
DialogService &DialogService::instance()
{
    static QtDialogService real;
    return installed() ? *installed() : real;
}

// The service is not owned: the caller keeps it alive while it is installed. Passing nullptr
// brings the Qt service back.
void DialogService::setInstance(DialogService *service)
{
    installed() = service;
}

void DialogService::information(QWidget *parent, const QString &text)
{
    instance().message(parent, Icon::Information, Buttons::Ok, text);
}

void DialogService::error(QWidget *parent, const QString &text)
{
    instance().message(parent, Icon::Error, Buttons::Ok, text);
}

DialogService::Answer DialogService::confirm(
    QWidget *parent, Buttons buttons, const QString &text, const QString &title)
{
    return instance().message(parent, Icon::Confirmation, buttons, text, title);
}

// "Text|*.txt;*.asc|All|*.*" becomes "Text (*.txt *.asc);;All (*.*)". A last name without a
// pattern is dropped, and an empty filter gives an empty string.
QString DialogService::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

// The extension is given without its dot. "plan" with "txt" becomes "plan.txt", while "plan.v2"
// stays as it is because "v2" already counts as a suffix.
QString DialogService::withDefaultExtension(const QString &path, const QString &ext)
{
    if (path.isEmpty() || ext.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + ext;
}

// Walks the pairs just as qtFilter does, so name i belongs to Qt filter i. chooseSaveFile depends
// on this when it translates between the two.
QStringList DialogService::filterNames(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        names << parts[i];
    return names;
}

// The first filter with this name decides. Its pattern counts only if it is a single plain
// extension: "*.txt" gives "txt", but "*.txt;*.asc", "*.*" and "*.tar.gz" fall back to the default
// extension, as does an unknown name.
QString DialogService::extensionFor(const FileRequest &request, const QString &filterName)
{
    const QStringList parts = request.filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i] != filterName)
            continue;
        static const QRegularExpression single(QStringLiteral("^\\*\\.([^.*?;\\s]+)$"));
        const QRegularExpressionMatch match = single.match(parts[i + 1].trimmed());
        return match.hasMatch() ? match.captured(1) : request.defaultExtension;
    }
    return request.defaultExtension;
}

// A cancelled box returns the preset, so the caller can't tell it from an accepted, unchanged
// text. Use inputQuery where that matters.
QString DialogService::inputBox(
    QWidget *parent, const QString &title, const QString &prompt, const QString &preset)
{
    return inputQuery(parent, title, prompt, preset).value_or(preset);
}

std::optional<QString> DialogService::saveFile(QWidget *parent, const FileRequest &request)
{
    const std::optional<FileChoice> choice = chooseSaveFile(parent, request);
    if (!choice)
        return std::nullopt;
    return choice->path;
}

namespace {

/** The filter a save dialog starts with: the one asked for when it exists, else the first. */
QString initialFilter(const DialogService::FileRequest &request)
{
    const QStringList names = DialogService::filterNames(request.filter);
    if (names.contains(request.selectedFilter))
        return request.selectedFilter;
    // Without filters the name is empty, and extensionFor then yields the default extension.
    return names.isEmpty() ? QString() : names.first();
}

} // namespace

// --- QtDialogService -------------------------------------------------------------------------

namespace {

/** Title, text and icon of a message box. */
void prepareBox(
    QMessageBox &box, DialogService::Icon icon, const QString &text, const QString &title)
{
    using Icon = DialogService::Icon;
    box.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
}

} // namespace

DialogService::Answer QtDialogService::message(
    QWidget *parent, Icon icon, Buttons buttons, const QString &text, const QString &title)
{
    QMessageBox box(parent);
    prepareBox(box, icon, text, title);
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    // The Cancel button has no case of its own and ends up here too.
    default:
        // Escape or the close box: Cancel where there is one, else the harmless answer.
        return buttons == Buttons::YesNo ? Answer::No
            : buttons == Buttons::Ok     ? Answer::Ok
                                         : Answer::Cancel;
    }
}

// Returns the index of the button pressed. An empty button list returns -1 without showing a box.
int QtDialogService::choose(QWidget *parent, Icon icon, const QString &text,
    const QStringList &buttons, const QString &title)
{
    QMessageBox box(parent);
    prepareBox(box, icon, text, title);
    std::vector<QAbstractButton *> made;
    // The pointers are kept in the order of the list, so a button's position here is the index to
    // return, wherever the platform places it in the box.
    for (const QString &button : buttons)
        made.push_back(box.addButton(button, QMessageBox::AcceptRole));
    if (made.empty())
        return -1;
    box.setDefaultButton(qobject_cast<QPushButton *>(made.front()));
    // All buttons share one role, so with several of them Qt could not pick an escape button by
    // itself, and Escape and the close box would do nothing.
    box.setEscapeButton(made.back());
    box.exec();
    // With three buttons, pressing the first gives 0 and dismissing the box gives 2.
    const auto chosen = std::find(made.begin(), made.end(), box.clickedButton());
    // The close box counts as Escape.
    return chosen == made.end() ? int(made.size()) - 1 : int(chosen - made.begin());
}

std::optional<QString> QtDialogService::inputQuery(
    QWidget *parent, const QString &title, const QString &prompt, const QString &preset)
{
    bool ok = false;
    const QString text
        = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, preset, &ok);
    // The flag decides, not the text: an accepted empty text is a valid reply.
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtDialogService::openFile(QWidget *parent, const FileRequest &request)
{
    QFileDialog dialog(parent, request.title, request.initialFolder, qtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Completes a name typed without a suffix.
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // The second test protects constFirst, which needs a list that is not empty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// Keeps the dialog's suffix in step with the chosen filter, then returns the path together with
// the filter's plain name rather than Qt's form of it.
std::optional<DialogService::FileChoice> QtDialogService::chooseSaveFile(
    QWidget *parent, const FileRequest &request)
{
    QFileDialog dialog(parent, request.title, request.initialFolder, qtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList names = filterNames(request.filter);
    const QStringList qtNames = qtFilter(request.filter).split(QStringLiteral(";;"));
    // Turns Qt's filter text back into the plain name by position: "Text (*.txt *.asc)" at index 0
    // gives "Text". The bounds check is needed because splitting an empty filter string still
    // yields one entry, while names is empty.
    auto nameOf = [&](const QString &qtName) {
        const qsizetype i = qtNames.indexOf(qtName);
        return i >= 0 && i < names.size() ? names[i] : QString();
    };
    // The suffix follows the filter, so that the overwrite question asks about the real name.
    const QString first = initialFilter(request);
    if (const qsizetype i = names.indexOf(first); i >= 0 && i < qtNames.size())
        dialog.selectNameFilter(qtNames[i]);
    // Set by hand because filterSelected reports only a choice made by the user, not the filter
    // the dialog starts with.
    dialog.setDefaultSuffix(extensionFor(request, first));
    // The lambda refers to locals of this function, so the dialog has to run and finish inside it,
    // as exec() does.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &qtName) {
        dialog.setDefaultSuffix(extensionFor(request, nameOf(qtName)));
    });
    if (!request.askBeforeOverwriting)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString filter = nameOf(dialog.selectedNameFilter());
    // Adds the extension only if the dialog left the name without a suffix, so it is never added
    // twice.
    return FileChoice { withDefaultExtension(
                            dialog.selectedFiles().constFirst(), extensionFor(request, filter)),
        filter };
}

// Qt reports a cancelled folder dialog as an empty string.
std::optional<QString> QtDialogService::folder(
    QWidget *parent, const QString &title, const QString &initialFolder)
{
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, initialFolder);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

// Qt reports a cancelled colour dialog as an invalid colour.
std::optional<QColor> QtDialogService::color(QWidget *parent, const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

// On cancel getFont returns the initial font, so only the flag tells a cancel from an unchanged
// choice.
std::optional<QFont> QtDialogService::font(QWidget *parent, const QFont &initial)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
    if (!ok)
        return std::nullopt;
    return chosen;
}

// On acceptance the dialog writes the chosen settings into the caller's printer.
bool QtDialogService::print(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// --- ScriptedDialogService -------------------------------------------------------------------

void ScriptedDialogService::answer(Answer answer)
{
    // Each dialog, of whatever kind, uses up one reply, first in, first out. Queue them in the
    // order in which the dialogs will appear.
    m_queue.push_back({ answer, {}, {}, {} });
}

void ScriptedDialogService::choice(int index)
{
    m_queue.push_back({ Answer::Ok, {}, {}, {}, index });
}

// The text serves as the input text, the file or folder path, or the font family, depending on
// which dialog takes it.
void ScriptedDialogService::reply(const QString &text)
{
    m_queue.push_back({ Answer::Ok, text, {}, {} });
}

// With an empty filter the save dialog reports the one it would have started with.
void ScriptedDialogService::fileReply(const QString &path, const QString &filter)
{
    m_queue.push_back({ Answer::Ok, path, {}, filter });
}

void ScriptedDialogService::cancel()
{
    m_queue.push_back({ Answer::Cancel, {}, {}, {} });
}

void ScriptedDialogService::colorReply(const QColor &color)
{
    m_queue.push_back({ Answer::Ok, {}, color, {} });
}

// Includes the texts from choose, which records its requests under the same kind. Input prompts
// are left out.
QStringList ScriptedDialogService::messages() const
{
    QStringList texts;
    for (const Shown &s : m_shown) {
        if (s.kind == Kind::Message)
            texts << s.text;
    }
    return texts;
}

void ScriptedDialogService::clear()
{
    m_queue.clear();
    m_shown.clear();
    m_unanswered = 0;
}

// An empty queue is counted and returns nothing, which the callers treat as a dismissed dialog
// rather than an error.
std::optional<ScriptedDialogService::Reply> ScriptedDialogService::next()
{
    if (m_queue.empty()) {
        ++m_unanswered;
        return std::nullopt;
    }
    // Copied before pop_front, which destroys the queued element.
    Reply reply = m_queue.front();
    m_queue.pop_front();
    return reply;
}

// Cancel, No and an empty queue all mean that the user declined. Any other answer returns its
// text, even an empty one.
std::optional<QString> ScriptedDialogService::textReply()
{
    const std::optional<Reply> reply = next();
    if (!reply || reply->answer == Answer::Cancel || reply->answer == Answer::No)
        return std::nullopt;
    return reply->text;
}

// Records the request before taking a reply, so it is listed even when none was queued. The
// fallback answers match those of a dismissed Qt box.
DialogService::Answer ScriptedDialogService::message(
    QWidget *, Icon icon, Buttons buttons, const QString &text, const QString &title)
{
    m_shown.push_back({ Kind::Message, icon, buttons, title, text, {}, {}, {} });
    if (const std::optional<Reply> reply = next())
        return reply->answer;
    return buttons == Buttons::YesNo ? Answer::No
        : buttons == Buttons::Ok     ? Answer::Ok
                                     : Answer::Cancel;
}

int ScriptedDialogService::choose(
    QWidget *, Icon icon, const QString &text, const QStringList &buttons, const QString &title)
{
    m_shown.push_back({ Kind::Message, icon, Buttons::Ok, title, text, {}, buttons, {} });
    const std::optional<Reply> reply = next();
    // An index outside the list counts as Escape: with three buttons, 1 returns 1, but 5 returns
    // 2.
    if (reply && reply->choice >= 0 && reply->choice < buttons.size())
        return reply->choice;
    return int(buttons.size()) - 1; // as Escape
}

// The preset is recorded but not returned. Without a reply, inputBox still ends up with it through
// its own fallback.
std::optional<QString> ScriptedDialogService::inputQuery(
    QWidget *, const QString &title, const QString &prompt, const QString &preset)
{
    m_shown.push_back({ Kind::Input, Icon::None, Buttons::Ok, title, prompt, {}, {}, preset });
    return textReply();
}

// The queued path is returned as it stands, with no check that the file exists and no suffix
// added.
std::optional<QString> ScriptedDialogService::openFile(QWidget *, const FileRequest &request)
{
    m_shown.push_back(
        { Kind::OpenFile, Icon::None, Buttons::Ok, request.title, {}, request, {}, {} });
    return textReply();
}

// Applies the same extension rules as the Qt dialog. If the starting filter is "Text" with
// "*.txt", the reply "plan" without a filter returns "plan.txt" and "Text". Nothing is asked about
// overwriting; the wish for it is only recorded with the request.
std::optional<DialogService::FileChoice> ScriptedDialogService::chooseSaveFile(
    QWidget *, const FileRequest &request)
{
    m_shown.push_back(
        { Kind::SaveFile, Icon::None, Buttons::Ok, request.title, {}, request, {}, {} });
    const std::optional<Reply> reply = next();
    if (!reply || reply->answer == Answer::Cancel || reply->answer == Answer::No)
        return std::nullopt;
    const QString filter = reply->filter.isEmpty() ? initialFilter(request) : reply->filter;
    return FileChoice { withDefaultExtension(reply->text, extensionFor(request, filter)), filter };
}

std::optional<QString> ScriptedDialogService::folder(
    QWidget *, const QString &title, const QString &initialFolder)
{
    // The starting folder is recorded inside an otherwise default file request.
    FileRequest request;
    request.initialFolder = initialFolder;
    m_shown.push_back({ Kind::Folder, Icon::None, Buttons::Ok, title, {}, request, {}, {} });
    return textReply();
}

std::optional<QColor> ScriptedDialogService::color(QWidget *, const QColor &)
{
    m_shown.push_back({ Kind::Color, Icon::None, Buttons::Ok, {}, {}, {}, {}, {} });
    const std::optional<Reply> reply = next();
    // A reply queued without a colour holds an invalid one and so counts as a cancel.
    if (!reply || reply->answer == Answer::Cancel || !reply->color.isValid())
        return std::nullopt;
    return reply->color;
}

// Only the family comes from the reply; size, weight and style stay those of the initial font.
std::optional<QFont> ScriptedDialogService::font(QWidget *, const QFont &initial)
{
    m_shown.push_back({ Kind::Font, Icon::None, Buttons::Ok, {}, {}, {}, {}, {} });
    const std::optional<QString> family = textReply();
    if (!family)
        return std::nullopt;
    QFont chosen = initial;
    chosen.setFamily(*family);
    return chosen;
}

// Leaves the printer untouched. Without a queued reply the result is false, as if the dialog had
// been cancelled.
bool ScriptedDialogService::print(QWidget *, QPrinter &)
{
    m_shown.push_back({ Kind::Print, Icon::None, Buttons::Ok, {}, {}, {}, {}, {} });
    const std::optional<Reply> reply = next();
    return reply && (reply->answer == Answer::Ok || reply->answer == Answer::Yes);
}
