#pragma once

#include "widgets/ItemRef.h"
#include "widgets/PropertyHost.h"

#include <QIcon>
#include <QList>
#include <QWidget>

class QLineEdit;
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
    /** The steps every ShowItem ends with: fresh icons, Closing cleared, caption focus, load. */
    void ShowItemCommon();
    /** Sets Closing and closes the window; for a window whose item left the project. */
    void CloseForMissingItem();
    /** Where derived windows put their controls, below the header line. */
    QVBoxLayout *ClientLayout() const { return m_clientLayout; }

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

    QLabel *m_infoLabel = nullptr;
    QVBoxLayout *m_clientLayout = nullptr;
};
