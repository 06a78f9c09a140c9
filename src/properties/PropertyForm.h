#pragma once

#include "widgets/ItemRef.h"
#include "widgets/PropertyHost.h"

#include <QIcon>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <span>

class QLineEdit;
class QTimer;
class TContainer;
class TPoolItem;
class QStatusBar;
class QLabel;
class QVBoxLayout;

/**
 * Base of every property window: a header line (InfoBar) with an inline caption editor over it,
 * a small icon list, and the protocol by which a host shows an object (ShowItem), the window loads
 * or commits its controls (Transfer) and closes itself when its item has left the project.
 *
 * A window is embedded (a child filling a navigator page) or floating (MakeFloating: a top-level
 * window owned by another window, kept above it, closing only hides it).
 *
 * Every window showing an item follows its project's change notices. A floating window reads its
 * item anew once the change is over (the navigator re-shows its embedded pages itself), keeping
 * what the user is typing; when the item leaves the project the window closes.
 */
class TPropertyFrm : public QWidget
{
    Q_OBJECT

public:
    explicit TPropertyFrm(QWidget *parent = nullptr);
    ~TPropertyFrm() override;

    /** The object shown. */
    virtual TItemRef GetItem() const = 0;
    /**
     * Loads the controls from the item (toItem false) or writes them back (true). The base does
     * nothing on load; its commit redraws the sheet windows. Always true.
     */
    virtual bool Transfer(bool toItem);

    /** True while the window is closing because its item left the project. */
    bool Closing = false;
    /**
     * Runs before the window writes its controls back. A host that shows the window's item
     * again a moment after each change (the navigator) brings the controls up to date here, so
     * that a commit never writes back what the project held before.
     */
    std::function<void()> BeforeCommit;

    QStatusBar *InfoBar = nullptr;
    QLineEdit *ED_Caption = nullptr;
    /** A copy of the navigator's icons, renewed on every show; windows may append file icons. */
    QList<QIcon> IL_Property;

    /** The header line's text. */
    void SetInfoText(const QString &text);
    QString InfoText() const;

    /**
     * Turns the window into a floating one owned by owner (freed with it) at the standard floating
     * position: left 0, top 71, width 250, the main window's client height less its tool bar.
     */
    void MakeFloating(QWidget *owner);
    /** left 0, top 71, width 250, height from the installed host (or the window's own). */
    QRect StandardFloatingGeometry() const;

    static void SetHost(TPropertyHost *host);
    static TPropertyHost *Host();

protected:
    /**
     * The steps every ShowItem ends with: fresh icons, Closing cleared, the item's project
     * followed, caption focus, load.
     */
    void ShowItemCommon();
    /**
     * The window shows the item GetItem() now names: its notices are the ones followed. For a
     * window that moves to another item itself (a jump along a link).
     */
    void FollowShownItem();
    /** Runs BeforeCommit when toItem: the first step of a window's Transfer. */
    void CatchUp(bool toItem)
    {
        if (toItem && BeforeCommit)
            BeforeCommit();
    }
    /** Sets Closing and closes the window; for a window whose item left the project. */
    void CloseForMissingItem();
    /** Where derived windows put their controls, below the header line. */
    QVBoxLayout *ClientLayout() const { return m_clientLayout; }

    /** The project the shown item is in, whose notices the window follows; none by default. */
    virtual TContainer *ItemProject() const { return nullptr; }
    /**
     * Whether a change to these items (none of them deleted; deletions always count) alters
     * what the window shows. By default every change does.
     */
    virtual bool Concerns(std::span<TPoolItem *const> items) const;
    /**
     * Reads the item anew after a change made elsewhere; the base keeps the line the user is
     * typing in. By default Transfer(false); a window with a text of its own keeps that too.
     */
    virtual void Reload() { Transfer(false); }
    /** The item is about to leave the project: nothing may be written into it any more. */
    virtual void ItemLeaving() { }
    /** The project is going away: the window forgets it and the item. */
    virtual void ProjectReleased() { }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FitCaptionEditor();
    /**
     * The caption editor becomes the window's active control: it has the keyboard when this
     * window is the active window, and never draws the keyboard into an embedded page.
     */
    void MakeCaptionActiveControl();

    class TFollower;
    friend class TFollower;
    void Follow(TContainer *project);
    /** Runs once the change that scheduled it is over. */
    void FollowChange();
    /** Runs load, then gives the line the user is typing in back what was typed. */
    void KeepingTyping(const std::function<void()> &load);

    QLabel *m_infoLabel = nullptr;
    QVBoxLayout *m_clientLayout = nullptr;
    std::unique_ptr<TFollower> m_follower;
    QTimer *m_followTimer = nullptr;
    TPoolItem *m_shown = nullptr; // compared only: it may be freed once gone
    bool m_shownGone = false;
};
