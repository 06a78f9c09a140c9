#pragma once

#include "navigator/OverLap.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class QMimeData;
class TContainer;
class TNavForm;
class TNoteItem;
class TSheetItem;

/**
 * What the overlap window reads of the navigator tree, and nothing more: a tree that makes its
 * nodes only when they are shown answers from its items where the nodes are not made yet.
 */
class TOverlapTree
{
public:
    virtual ~TOverlapTree() = default;
    /** The selected node's text; none while no node is selected. */
    virtual std::optional<QString> SelectedText() const = 0;
    /** How many children the selected node has. */
    virtual int SelectedChildCount() const = 0;
    /** The texts of the children of the sheet's node (the notes on it), in tree order. */
    virtual QStringList SheetChildTexts(TSheetItem *sheet) const = 0;
    /** The nodes of the note node pool, in pool order: each node's text and its note. */
    virtual std::vector<std::pair<QString, TNoteItem *>> NoteNodes() const = 0;
};

/**
 * The note list's entries: for each sheet A named like the selected node, each sheet B named like
 * an entry chosen in the sheet list, each child c of B's node and each of the first k children of
 * A's node (k: the selected node's child count) with c's text, that text once. A caption that
 * stands twice under each sheet is therefore listed four times.
 */
QStringList OverlapEntries(
    const TContainer &project, const TOverlapTree &tree, const QStringList &chosenSheets);

/**
 * The note a drag of the entries carries: for each entry in order, each note node whose text
 * equals it names a note, and the last one named wins. nullptr when no node matches.
 */
TNoteItem *OverlapDragNote(const TOverlapTree &tree, const QStringList &entries);

/** The overlap tree read from the navigator's own tree. */
class TNavOverlapTree : public TOverlapTree
{
public:
    explicit TNavOverlapTree(const TNavForm &form);
    std::optional<QString> SelectedText() const override;
    int SelectedChildCount() const override;
    QStringList SheetChildTexts(TSheetItem *sheet) const override;
    std::vector<std::pair<QString, TNoteItem *>> NoteNodes() const override;

private:
    const TNavForm &m_form;
};

/** The navigator's side of its overlap windows. */
class TNavOverlap : public TOverlapHost
{
public:
    explicit TNavOverlap(TNavForm &form);
    void OvlapLoop(TOverLp &window) override;
    QMimeData *OvlpSheetStartDrag2(TOverLp &window) override;

private:
    TNavForm &m_form;
    TNavOverlapTree m_tree;
};
