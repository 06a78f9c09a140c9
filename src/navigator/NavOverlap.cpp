#include "navigator/NavOverlap.h"

#include "model/Container.h"
#include "model/NoteItem.h"
#include "model/SheetItem.h"
#include "model/TreeNodeItem.h"
#include "navigator/Navigator.h"
#include "platform/CodePage.h"
#include "widgets/DragObjects.h"

#include <QHash>
#include <algorithm>

QStringList OverlapEntries(
    const TContainer &project, const TOverlapTree &tree, const QStringList &chosenSheets)
{
    QStringList entries;
    const std::optional<QString> selected = tree.SelectedText();
    if (!selected)
        return entries;
    const int selectedChildren = tree.SelectedChildCount();
    std::vector<TSheetItem *> chosen; // B, once per chosen entry naming it, in pool order
    std::vector<TSheetItem *> named; // A
    for (int32_t i = 0; i < project.SheetCount(); ++i) {
        TSheetItem *sheet = project.Sheet(i);
        const QString caption = CodePage::toQString(sheet->Caption());
        if (caption == *selected)
            named.push_back(sheet);
        for (const QString &entry : chosenSheets)
            if (entry == caption)
                chosen.push_back(sheet);
    }
    for (TSheetItem *a : named) {
        const QStringList aTexts = tree.SheetChildTexts(a);
        // Only the first children of A's node count, as many as the selected node has; A's
        // node may have fewer (another sheet of the same caption is selected).
        const qsizetype k = std::min<qsizetype>(selectedChildren, aTexts.size());
        QHash<QString, int> counts;
        for (qsizetype i = 0; i < k; ++i)
            ++counts[aTexts[i]];
        if (counts.isEmpty())
            continue;
        for (TSheetItem *b : chosen)
            for (const QString &c : tree.SheetChildTexts(b))
                for (int n = counts.value(c); n > 0; --n)
                    entries << c;
    }
    return entries;
}

TNoteItem *OverlapDragNote(const TOverlapTree &tree, const QStringList &entries)
{
    if (entries.isEmpty())
        return nullptr;
    // The last node of each text, in pool order.
    QHash<QString, TNoteItem *> last;
    for (const auto &[text, note] : tree.NoteNodes())
        if (note)
            last.insert(text, note);
    TNoteItem *found = nullptr;
    for (const QString &entry : entries)
        if (TNoteItem *note = last.value(entry))
            found = note;
    return found;
}

// ---- TNavOverlapTree ------------------------------------------------------------------------

TNavOverlapTree::TNavOverlapTree(const TNavForm &form)
    : m_form(form)
{ }

std::optional<QString> TNavOverlapTree::SelectedText() const
{
    if (TNavTreeNode *node = m_form.SelectedNode())
        return node->text(0);
    return std::nullopt;
}

int TNavOverlapTree::SelectedChildCount() const
{
    TNavTreeNode *node = m_form.SelectedNode();
    // Nodes are made when first needed; what the tree would show counts, not what exists yet.
    if (node)
        m_form.Tree->FillNode(node);
    return node ? node->childCount() : 0;
}

QStringList TNavOverlapTree::SheetChildTexts(TSheetItem *sheet) const
{
    QStringList texts;
    m_form.Tree->FillNode(m_form.Tree->SheetsNode);
    TNavTreeNode *node = m_form.Tree->FirstNodeOf(sheet);
    m_form.Tree->FillNode(node);
    if (node)
        for (int i = 0; i < node->childCount(); ++i)
            texts << m_form.Tree->RowText(node, i);
    return texts;
}

std::vector<std::pair<QString, TNoteItem *>> TNavOverlapTree::NoteNodes() const
{
    std::vector<std::pair<QString, TNoteItem *>> nodes;
    TContainer *project = m_form.Project;
    if (!project)
        return nodes;
    // A full build registers the note nodes in note pool order, each showing its note's caption:
    // read from the notes, that order needs no node made.
    nodes.reserve(static_cast<size_t>(project->NoteCount()));
    for (int32_t i = 0; i < project->NoteCount(); ++i) {
        TNoteItem *note = project->Note(i);
        nodes.emplace_back(CodePage::toQString(note->Caption()), note);
    }
    return nodes;
}

// ---- TNavOverlap ----------------------------------------------------------------------------

TNavOverlap::TNavOverlap(TNavForm &form)
    : m_form(form)
    , m_tree(form)
{ }

void TNavOverlap::OvlapLoop(TOverLp &window)
{
    if (!m_form.Project)
        return;
    const QStringList entries
        = OverlapEntries(*m_form.Project, m_tree, TOverLp::SelectedTexts(*window.OvlpSheet));
    window.ListBox1->addItems(entries);
}

QMimeData *TNavOverlap::OvlpSheetStartDrag2(TOverLp &window)
{
    TNoteItem *note = OverlapDragNote(m_tree, TOverLp::SelectedTexts(*window.ListBox1));
    if (!note)
        return nullptr;
    auto *drag = new TDragNotes(&m_form);
    drag->Add(note);
    return drag;
}
