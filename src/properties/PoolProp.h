#pragma once

#include "properties/PropertyForm.h"

#include <QTreeWidget>

class TContainer;
class TPoolItem;
class TPoolItemList;
class TPoolPrp;

/** The list of a pool window: one "Name" column, several entries selectable, dragged as items. */
class TPoolListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TPoolListView(TPoolPrp *owner);

    /** The drag a selection would start, or nullptr for an empty list (for tests and startDrag). */
    QMimeData *CreateDragObject() const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    TPoolPrp *m_owner;
};

/**
 * Base of the three list windows: every sheet, note or attachment of the project, in pool order,
 * as starting points. A double-click opens a floating window for the entry; dragging carries
 * the selected items. Nothing is edited and nothing can be dropped here.
 */
class TPoolPrp : public TPropertyFrm
{
    Q_OBJECT

public:
    explicit TPoolPrp(QWidget *parent = nullptr);

    /** The open project; not owned. Set by the host before showing. */
    TContainer *Project = nullptr;
    TPoolListView *LV_Contents = nullptr;

    /** Loads the list; a commit does nothing. */
    bool Transfer(bool toItem) override;

    /** The item an entry shows. */
    static TPoolItem *EntryItem(const QTreeWidgetItem *entry);
    /** The items of the selected entries still in the pool, in list order. */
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
    /** Called before the entries are added. */
    virtual void PrepareIcons() { }
    void StoreAndShow();

    friend class TPoolListView;
};
