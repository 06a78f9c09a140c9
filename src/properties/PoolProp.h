#pragma once

#include "properties/PropertyForm.h"

#include <QTreeView>

#include <vector>

class TContainer;
class TPoolItem;
class TPoolItemList;
class TPoolListModel;
class TPoolPrp;

/**
 * The list of a pool window: one "Name" column over the pool's list model, several entries
 * selectable, dragged as items; nothing is edited or dropped.
 */
class TPoolListView : public QTreeView
{
    Q_OBJECT

public:
    explicit TPoolListView(TPoolPrp *owner);

    /** The drag a selection would start, or nullptr for an empty list (for tests and startDrag). */
    QMimeData *CreateDragObject() const;

    /** The list's entries: their count, the index of one, (de)selecting one. */
    int EntryCount() const;
    QModelIndex Entry(int row) const;
    void SetEntrySelected(int row, bool selected);

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    TPoolPrp *m_owner;
};

/**
 * Base of the three list windows: every sheet, note or attachment of the project, in pool order,
 * as starting points. A double-click opens a floating window for the entry; dragging carries
 * the selected items. Nothing is edited and nothing can be dropped here.
 *
 * The list is loaded when the window is shown and follows the project's changes from then on
 * (renames, new and deleted items, undo and redo), keeping the selection on its items.
 */
class TPoolPrp : public TPropertyFrm
{
    Q_OBJECT

public:
    explicit TPoolPrp(QWidget *parent = nullptr);
    ~TPoolPrp() override;

    /** The open project; not owned. Set by the host before showing. */
    TContainer *Project = nullptr;
    TPoolListView *LV_Contents = nullptr;

    /** Loads the list; a commit does nothing. */
    bool Transfer(bool toItem) override;

    /** The model the list shows. */
    TPoolListModel *Contents() const { return m_model; }
    /** The item an entry shows. */
    static TPoolItem *EntryItem(const QModelIndex &entry);
    /** The items of the selected entries, in list order. */
    std::vector<TPoolItem *> SelectedItems() const;
    /** What the lists' double-click does with the first selected entry. */
    void OpenSelected();

protected:
    /** The header line for the list. */
    virtual QString Header() const = 0;
    /** The pool listed, or nullptr. */
    virtual TPoolItemList *ShownPool() const = 0;
    /** The text and the icon index (in IL_Property) of one entry. */
    virtual QString EntryText(TPoolItem *item) const = 0;
    virtual int EntryIcon(TPoolItem *item) = 0;
    /** Called before the entries are loaded. */
    virtual void PrepareIcons() { }
    /** The item changed: what was kept for its entry goes. */
    virtual void ForgetEntry(TPoolItem *) { }
    void StoreAndShow();

private:
    TPoolListModel *m_model;
};
