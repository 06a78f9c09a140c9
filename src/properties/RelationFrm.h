#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TContainer;
class TRelationItem;

/**
 * The relation type dialog: adds, renames and deletes the relation types of the open project.
 * Its list shows one entry per relation type, sorted by caption and renamed in place; an entry
 * that refers to no relation type is a pending one, created when the user confirms. Renames and
 * additions are applied together by "&Ok" as one undo step; a type that no link uses is deleted
 * at once, each deletion a step of its own.
 */
class TRelationForm : public QDialog
{
    Q_OBJECT

public:
    explicit TRelationForm(QWidget *parent = nullptr);

    static constexpr int HelpContext = 2108;
    static const QString HelpPage;
    static const char *const NoProjectError;

    /** The project whose relation types are edited; set before each showing. Not owned. */
    void SetProject(TContainer *project) { m_project = project; }
    TContainer *Project() const { return m_project; }

    /**
     * Fills the list from the project, then runs the dialog modally: Accepted after "&Ok" applied
     * the changes, Rejected when the window was closed. Without a project: EInternalError, and
     * nothing is shown.
     */
    int exec() override;
    /** What a showing does first (exec calls it): the project's check and the list's filling. */
    void FormShow();

    /** The relation type the entry in row refers to; nullptr for a pending entry. */
    TRelationItem *EntryRelation(int row) const;
    QString EntryCaption(int row) const;
    int EntryCount() const;

    void BTN_AddClick();
    void BTN_DeleteClick();
    void BTN_OkClick();
    void BTN_HelpClick();

    QTableWidget *LV_Relations;
    QPushButton *BTN_Add;
    QPushButton *BTN_Delete;
    QPushButton *BTN_Ok;
    QPushButton *BTN_Help;

private:
    void AddEntry(const QString &caption, TRelationItem *relation);
    /** An in-place edit still open is taken into its entry before a button acts. */
    void FinishEditing();
    void EntryEdited(QTableWidgetItem *entry);
    void Sort();
    void ShowMessage(const QString &text);

    TContainer *m_project = nullptr;
    bool m_filling = false;
};
