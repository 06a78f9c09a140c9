#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

/**
 * Gives the undo and redo keys (Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z) to the text field that has the
 * focus: a line edit (also inside a spin box or an editable combo box), a text or plain-text
 * editor undoes and redoes its own typing, and the main window's Undo and Redo, which carry the
 * same keys, take the project's steps only when no editable text field has the focus. Installed
 * on the application, as shortcuts are matched before the focused widget sees the key.
 */
class TEditKeys : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    enum class Key
    {
        None,
        Undo,
        Redo
    };
    /** Which of the keys the event is. */
    static Key KeyOf(const QKeyEvent &event);
    /** The focused widget when it is an editable text field, else nullptr. */
    static QWidget *TextField(QWidget *focus);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
