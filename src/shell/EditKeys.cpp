#include "shell/EditKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

TEditKeys::Key TEditKeys::KeyOf(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers()
        & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event.key() == Qt::Key_Z && modifiers == Qt::ControlModifier)
        return Key::Undo;
    if ((event.key() == Qt::Key_Y && modifiers == Qt::ControlModifier)
        || (event.key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)))
        return Key::Redo;
    return Key::None;
}

QWidget *TEditKeys::TextField(QWidget *focus)
{
    // Spin boxes and editable combo boxes hold a line edit that has the focus.
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return line->isReadOnly() ? nullptr : line;
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return text->isReadOnly() ? nullptr : text;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        return plain->isReadOnly() ? nullptr : plain;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
        return spin->isReadOnly() ? nullptr : spin;
    if (auto *combo = qobject_cast<QComboBox *>(focus))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    return nullptr;
}

namespace {

/** The field's own undo or redo; false when the field has no such history. */
bool runOn(QWidget *field, TEditKeys::Key key)
{
    const bool undo = key == TEditKeys::Key::Undo;
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        undo ? line->undo() : line->redo();
        return true;
    }
    if (auto *text = qobject_cast<QTextEdit *>(field)) {
        undo ? text->undo() : text->redo();
        return true;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) {
        undo ? plain->undo() : plain->redo();
        return true;
    }
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field)) {
        // The spin box's line edit is its text; it is not reachable otherwise.
        if (auto *line = spin->findChild<QLineEdit *>()) {
            undo ? line->undo() : line->redo();
            return true;
        }
    }
    return false;
}

} // namespace

bool TEditKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const Key key = KeyOf(*keyEvent);
    if (key == Key::None || watched != QApplication::focusWidget())
        return QObject::eventFilter(watched, event);
    QWidget *field = TextField(QApplication::focusWidget());
    if (!field)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // The key goes to the field as a key press instead of to the window's shortcut.
        event->accept();
        return true;
    }
    // Every field undoes with each of the keys, whatever the platform binds to its own.
    return runOn(field, key);
}
