#pragma once

#include "model/DataStructures.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TContainer;
class TNoteItem;
class TRelationItem;
class TSheetItem;

/**
 * The new relation dialog: asks for the relation type, the line colour and the line width of a
 * link about to be made between two notes on a sheet, and refuses a type the two notes already
 * have there. The list shows the captions sorted alphabetically, so a list entry is mapped back
 * to its relation type by caption (the first in pool order wins).
 */
class TNewLinkForm : public QDialog
{
    Q_OBJECT

public:
    explicit TNewLinkForm(QWidget *parent = nullptr);

    static constexpr int HelpContext = 2065;
    static const QString DuplicateMessage;

    /** Stores the four and fills the controls; the caller then shows the dialog modally. */
    void Setup(TContainer *project, TNoteItem *from, TSheetItem *sheet, TNoteItem *to);
    void FillControls();
    /** The pool index of the first relation type captioned as the entry; the entry count if none.
     */
    int RelationIndexOf(int entry) const;
    /** The first entry captioned as the relation type at poolIndex; the entry count if none. */
    int ComboIndexOf(int poolIndex) const;
    /** The relation type of the selected entry, or nullptr. */
    TRelationItem *SelectedRelation() const;
    /** The colour the panel shows. */
    TColor PanelColor() const { return m_panelColor; }
    void SetPanelColor(TColor color);

    TContainer *Project = nullptr;
    TNoteItem *FromNote = nullptr;
    TNoteItem *ToNote = nullptr;
    TSheetItem *Sheet = nullptr;
    TLink Template;

    // Results, valid after OK.
    TRelationItem *ChosenRelation = nullptr;
    TColor ChosenColor = 0;
    uint8_t ChosenArrowStyle = 2;
    int32_t ChosenWidth = 1;

    QComboBox *CB_LinkType;
    QFrame *PN_LinkColor;
    QLineEdit *ED_LinkWidth;
    QSpinBox *SP_LinkWidth;
    QLabel *LB_Arrows;
    QComboBox *CB_ArrowType;
    QPushButton *BTN_Ok;
    QPushButton *BTN_Cancel;

    virtual void BTN_OkClick();
    void PN_LinkColorDblClick();
    /** Shows the dialog centred on the screen, not on the window that opened it. */
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    /** Sets the four results and closes with OK. */
    void Choose();
    int RelationCount() const;
    TRelationItem *RelationAt(int poolIndex) const;

private:
    TColor m_panelColor = 0;
};
