/*
 * Fills a stack widget with seven property pages and passes items between them and the navigator.
 * PageOf turns a node's data into a page number; Page, Show and Commit rely on that same
 * numbering, so a change to one must be made in all. Show loads the item, raises its page and
 * records the data in LastShown, which the next Show or ShowAgain compares against to decide what
 * may stay as it is.
 */
#include "navigator/NavPages.h"

#include "model/Container.h"
#include "model/EditHistory.h"
#include "model/Errors.h"
#include "properties/AttachPoolProp.h"
#include "properties/AttachmentProp.h"
#include "properties/ContainerProp.h"
#include "properties/NotePoolProp.h"
#include "properties/NoteProp.h"
#include "properties/SheetPoolProp.h"
#include "properties/SheetProp.h"

#include <QStackedWidget>
#include <QVBoxLayout>

TNavPages::TNavPages(QStackedWidget *stack)
    : m_stack(stack)
{
    ProjectPage = new TContainerPrp;
    SheetPoolPage = new TSheetPoolPrp;
    NotePoolPage = new TNotePoolPrp;
    AttachPoolPage = new TAttachPoolPrp;
    SheetPage = new TSheetPrp;
    NotePage = new TNotePrp;
    AttachPage = new TAttachPrp;
    // Ends when Page(7) answers nullptr. Show uses page numbers as stack indexes, so the stack
    // must be empty before this loop.
    for (int i = 0; TPropertyFrm *page = Page(i); ++i) {
        // A page is cut off where the panel is narrower than its controls, never widening the
        // panel against the width the user or Fit to screen gave the tree.
        page->setMinimumSize(1, 1);
        // The layout makes holder the page's parent and the stack becomes holder's, so the pages
        // are deleted along with the stack.
        auto *holder = new QWidget;
        auto *fill = new QVBoxLayout(holder);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(page);
        m_stack->addWidget(holder);
    }
}

TPropertyFrm *TNavPages::Page(int index) const
{
    switch (index) {
    case 0:
        return ProjectPage;
    case 1:
        return SheetPoolPage;
    case 2:
        return NotePoolPage;
    case 3:
        return AttachPoolPage;
    case 4:
        return SheetPage;
    case 5:
        return NotePage;
    case 6:
        return AttachPage;
    default:
        return nullptr;
    }
}

int TNavPages::PageOf(const TItemRef &data)
{
    switch (data.kind()) {
    case TItemRef::Kind::Project:
        return 0;
    case TItemRef::Kind::SheetPool:
        return 1;
    case TItemRef::Kind::NotePool:
        return 2;
    case TItemRef::Kind::AttachPool:
        return 3;
    case TItemRef::Kind::Sheet:
        return 4;
    case TItemRef::Kind::Note:
        // An aggregation note without a sheet gives -1: Show then leaves the current page up.
        if (data.Note()->IsAggregation())
            return data.Note()->Sheet() ? 4 : -1;
        return 5;
    case TItemRef::Kind::Attachment:
        return 6;
    default:
        return -1;
    }
}

void TNavPages::Show(TContainer *project, const TItemRef &data)
{
    // After Forget, LastShown matches no pool, so the same pool is listed afresh.
    if (data.IsPool() && data == LastShown)
        return;
    // Kept apart from LastShown, so showing the same item again after Forget does not break the
    // merge.
    if (project && !(data == m_mergeItem)) {
        project->History().BreakMerge();
        m_mergeItem = data;
    }
    const int page = PageOf(data);
    try {
        switch (page) {
        case 0:
            ProjectPage->ShowItem(data.Project());
            break;
        case 1:
            SheetPoolPage->Project = project;
            SheetPoolPage->ShowItem(data.SheetPool());
            break;
        case 2:
            NotePoolPage->Project = project;
            NotePoolPage->ShowItem(data.NotePool());
            break;
        case 3:
            AttachPoolPage->Project = project;
            AttachPoolPage->ShowItem(data.AttachPool());
            break;
        case 4:
            SheetPage->Project = project;
            // An aggregation note's node shows the sheet the note stands for.
            SheetPage->ShowItem(data.Is<TNoteItem>() ? data.Note()->Sheet() : data.Sheet());
            break;
        // Worked out before ShowItem changes the page's note. If LastShown is note A but the page
        // has moved on to B, choosing A again counts as anew.
        case 5: {
            // A note shown anew opens on its text; shown again it stays where the user is.
            const bool anew = !(data == LastShown) || NotePage->Note() != data.Note();
            NotePage->SetProject(project);
            NotePage->ShowItem(data.Note());
            if (anew)
                NotePage->PC_Note->setCurrentWidget(NotePage->TS_Memo);
            break;
        }
        case 6:
            AttachPage->Project = project;
            AttachPage->ShowItem(data.Attachment());
            break;
        default:
            break;
        }
        // Raised only after ShowItem succeeded; when it throws, the previous page stays in front.
        if (page >= 0)
            m_stack->setCurrentIndex(page);
    } catch (const EInternalError &) {
        throw;
    } catch (const EBrixError &) {
        // A page that cannot read its item keeps what it showed; the tree stays usable.
    }
    LastShown = data;
}

void TNavPages::ShowAgain(TContainer *project, const TItemRef &data)
{
    // The page may still hold a note that has left the project, so ContainsNote is asked before
    // that note is shown again.
    TNoteItem *const shown = NotePage->Note();
    if (data == LastShown && PageOf(data) == 5 && shown && project
        && project->ContainsNote(shown)) {
        try {
            NotePage->ShowItem(shown);
        } catch (const EInternalError &) {
            throw;
        } catch (const EBrixError &) {
            // As in Show: the page keeps what it showed.
        }
        return;
    }
    Show(project, data);
}

void TNavPages::Commit(const TItemRef &data)
{
    // The data only picks the page; Transfer is given no item and works on what the page holds.
    // Pools and the project have nothing written back here.
    switch (PageOf(data)) {
    case 4:
        SheetPage->Transfer(true);
        break;
    case 5:
        NotePage->Transfer(true);
        break;
    case 6:
        AttachPage->Transfer(true);
        break;
    default:
        break;
    }
}
