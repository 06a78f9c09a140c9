#pragma once

#include "widgets/ItemRef.h"

class QStackedWidget;
class TAttachPoolPrp;
class TAttachPrp;
class TContainer;
class TNotePrp;
class TSheetPrp;
class TContainerPrp;
class TNotePoolPrp;
class TPropertyFrm;
class TSheetPoolPrp;

/**
 * The navigator's property panel: the seven embedded property windows on the pages of
 * PC_Property, which page shows which kind of node, and the commit of the visible one.
 */
class TNavPages
{
public:
    /** Adds the pages to stack, in page order. */
    explicit TNavPages(QStackedWidget *stack);

    TContainerPrp *ProjectPage = nullptr;
    TSheetPoolPrp *SheetPoolPage = nullptr;
    TNotePoolPrp *NotePoolPage = nullptr;
    TAttachPoolPrp *AttachPoolPage = nullptr;
    TSheetPrp *SheetPage = nullptr;
    TNotePrp *NotePage = nullptr;
    TAttachPrp *AttachPage = nullptr;
    /** The data whose page was shown last. */
    TItemRef LastShown;

    TPropertyFrm *Page(int index) const;
    /** The page that shows data (an aggregation note shows its sheet), or -1. */
    static int PageOf(const TItemRef &data);
    /**
     * Shows data on its page, as choosing its node does. A pool shown last is not listed again.
     * The note page opens on the text when it comes to show another note or other data than
     * last time. Moving to another item ends the merging of the project's steps, so that edits
     * made on one item stay one step.
     */
    void Show(TContainer *project, const TItemRef &data);
    /**
     * Shows data's page again after a change. When data is what was shown last, the page keeps
     * its own state: the note page stays on its tab and on the note it shows, which a jump
     * along a link may have made another one than data's (while that note is in the project).
     * Otherwise as Show.
     */
    void ShowAgain(TContainer *project, const TItemRef &data);
    /** Writes the page of data back into its item. */
    void Commit(const TItemRef &data);
    void Forget() { LastShown = TItemRef(); }

private:
    QStackedWidget *m_stack;
    TItemRef m_mergeItem; // the item the project's merging steps were made on
};
