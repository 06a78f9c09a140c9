/*
 * Keeps done and undone steps in one deque split by m_index: steps below it are done, the one at
 * it is the next to redo. Push takes a command already carried out and collects it in the open
 * group, merges it or appends it; Undo and Redo go through Apply, which moves the index by one.
 * m_stepBytes runs parallel to m_steps and m_bytes is its sum, so the three change together.
 * m_saved counts in the same index, so dropping steps has to shift or cancel it.
 */
#include "model/EditHistory.h"

#include "model/ChangeNotices.h"
#include "model/Container.h"
#include "model/Errors.h"

#include <exception>

void TCompoundCommand::Undo(TContainer &project)
{
    for (auto it = m_parts.rbegin(); it != m_parts.rend(); ++it)
        (*it)->Undo(project);
}

void TCompoundCommand::Redo(TContainer &project)
{
    for (auto &part : m_parts)
        part->Redo(project);
}

size_t TCompoundCommand::Bytes() const
{
    size_t bytes = TEditCommand::Bytes();
    for (const auto &part : m_parts)
        bytes += part->Bytes();
    return bytes;
}

bool TCompoundCommand::MergeWith(TEditCommand &later)
{
    auto *next = dynamic_cast<TCompoundCommand *>(&later);
    // Both sides need exactly one part: with more, the other parts of the later compound would be
    // lost once Push drops it.
    return next && m_parts.size() == 1 && next->m_parts.size() == 1
        && m_parts[0]->MergeWith(*next->m_parts[0]);
}

TEditHistory::TEditHistory(TContainer &project)
    : m_project(project)
{ }

TEditHistory::~TEditHistory()
{
    // The newest steps first: a later step may keep items an earlier one refers to.
    while (!m_steps.empty())
        m_steps.pop_back();
}

void TEditHistory::TakeOutsideChanges()
{
    // A change made around the history is in every state from now on, the saved one's included:
    // no step leads back to what is on disk any more.
    if (m_project.Hub().TakeOutsideChange())
        m_saved = -1;
}

void TEditHistory::Push(std::unique_ptr<TEditCommand> done)
{
    // Inside a group the command waits in m_group; the deque, the index and the listener stay
    // untouched until the outermost EndGroup pushes the whole.
    if (m_groupDepth > 0) {
        m_group->Add(std::move(done));
        return;
    }
    TakeOutsideChanges();
    const bool atTop = m_index == m_steps.size() && m_index > 0;
    // The saved step takes no merge: that would change the state under an index that still counts
    // as the one on disk.
    if (m_mergeOpen && atTop && m_saved != static_cast<long>(m_index)
        && m_steps.back()->MergeWith(*done)) {
        m_bytes -= m_stepBytes.back();
        m_stepBytes.back() = m_steps.back()->Bytes();
        m_bytes += m_stepBytes.back();
        Tell();
        return;
    }
    while (m_steps.size() > m_index) {
        m_bytes -= m_stepBytes.back();
        m_steps.pop_back();
        m_stepBytes.pop_back();
    }
    // With five steps, saved at 5 and two undone, a push at index 3 drops the steps leading to
    // state 5, so the mark becomes -1.
    if (m_saved > static_cast<long>(m_index))
        m_saved = -1;
    m_stepBytes.push_back(done->Bytes());
    m_bytes += m_stepBytes.back();
    m_steps.push_back(std::move(done));
    ++m_index;
    m_mergeOpen = true;
    Trim();
    Tell();
}

void TEditHistory::Trim()
{
    // Steps leave at the front and only while done ones remain, so undone steps can stay over a
    // limit. The byte limit spares the last done step, however large. With m_saved at 3, one
    // dropped step makes it 2; at 0 the saved state lay before the dropped step, so it becomes -1.
    while (m_index > 0 && (m_steps.size() > m_maxSteps || (m_bytes > m_maxBytes && m_index > 1))) {
        m_bytes -= m_stepBytes.front();
        m_steps.pop_front();
        m_stepBytes.pop_front();
        --m_index;
        m_saved = m_saved > 0 ? m_saved - 1 : -1;
    }
}

std::string TEditHistory::UndoText() const
{
    return CanUndo() ? m_steps[m_index - 1]->Text() : std::string();
}

std::string TEditHistory::RedoText() const
{
    return CanRedo() ? m_steps[m_index]->Text() : std::string();
}

void TEditHistory::Undo()
{
    if (CanUndo())
        Apply(true);
}

void TEditHistory::Redo()
{
    if (CanRedo())
        Apply(false);
}

void TEditHistory::Apply(bool undo)
{
    TakeOutsideChanges();
    m_mergeOpen = false;
    {
        TChangeHub &hub = m_project.Hub();
        TChangeHub::TBatch batch(hub);
        ++hub.EditDepth;
        // A throwing step leaves m_index where it was, and EditDepth goes down on both ways out.
        try {
            if (undo)
                m_steps[m_index - 1]->Undo(m_project);
            else
                m_steps[m_index]->Redo(m_project);
        } catch (...) {
            --hub.EditDepth;
            throw;
        }
        --hub.EditDepth;
        undo ? --m_index : ++m_index;
    }
    if (AtSavedState() && !m_viewChanged)
        m_project.SetModified(false);
    Tell();
}

void TEditHistory::Clear()
{
    // An open group keeps going, without what it did so far.
    if (m_group)
        m_group = std::make_unique<TCompoundCommand>(m_group->Text());
    while (!m_steps.empty())
        m_steps.pop_back();
    m_stepBytes.clear();
    m_index = 0;
    m_bytes = 0;
    // Whoever knows the project is as on disk (open, save) says so with MarkSaved.
    m_saved = -1;
    m_mergeOpen = false;
    Tell();
}

void TEditHistory::SetLimits(size_t steps, size_t bytes)
{
    m_maxSteps = steps < 1 ? 1 : steps;
    m_maxBytes = bytes;
    Trim();
    Tell();
}

void TEditHistory::MarkSaved()
{
    m_project.Hub().TakeOutsideChange();
    m_saved = static_cast<long>(m_index);
    m_mergeOpen = false;
    m_viewChanged = false;
    Tell();
}

TEditHistory::TSavedMark TEditHistory::SavedMark()
{
    TakeOutsideChanges();
    return { m_saved, m_viewChanged };
}

void TEditHistory::RestoreSavedMark(const TSavedMark &mark)
{
    // What the copy's writer did to the modified flags puts back a state, it changes nothing.
    m_project.Hub().TakeOutsideChange();
    m_saved = mark.Index;
    m_viewChanged = mark.ViewChanged;
    Tell();
}

void TEditHistory::BeginGroup(std::string text)
{
    if (m_groupDepth++ == 0)
        m_group = std::make_unique<TCompoundCommand>(std::move(text));
}

void TEditHistory::SetGroupText(std::string text)
{
    if (m_group)
        m_group->SetText(std::move(text));
}

void TEditHistory::EndGroup()
{
    // A group abandoned inside an outer one has ended them all.
    if (m_groupDepth == 0)
        return;
    if (--m_groupDepth > 0)
        return;
    // The depth is 0 by now, so Push treats the compound as an ordinary step instead of adding it
    // to a group.
    std::unique_ptr<TCompoundCommand> group = std::move(m_group);
    if (!group->Empty())
        Push(std::move(group));
}

void TEditHistory::AbandonGroup()
{
    if (m_groupDepth == 0)
        return;
    m_groupDepth = 0;
    std::unique_ptr<TCompoundCommand> group = std::move(m_group);
    TChangeHub &hub = m_project.Hub();
    TChangeHub::TBatch batch(hub);
    ++hub.EditDepth;
    try {
        group->Undo(m_project);
    } catch (...) {
        --hub.EditDepth;
        throw;
    }
    --hub.EditDepth;
}

TEditGroup::TEditGroup(TEditHistory &history, std::string text)
    : m_history(history)
    , m_exceptions(std::uncaught_exceptions())
{
    m_history.BeginGroup(std::move(text));
}

TEditGroup::~TEditGroup()
{
    // The count is compared with the one at the start, not with zero: a group opened while one
    // exception is unwinding starts at 1 and still ends normally at 1; a 2 means its own scope
    // failed.
    if (std::uncaught_exceptions() > m_exceptions) {
        try {
            m_history.AbandonGroup();
        } catch (...) {
            // Already unwinding: the first error is the one reported.
        }
    } else {
        m_history.EndGroup();
    }
}
