#pragma once

#include "properties/PropertyForm.h"

#include <QColor>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class TAttachItem;
class TAttachmentPreview;
class TContainer;

/**
 * The attachment window: the caption of a file or web address hung on a note, the choice of the
 * file or the address, a preview of the file inside the window, and opening either with the
 * desktop's default program.
 *
 * Which kind the user chose is kept by the colours of the two read-only target fields: the field
 * of the chosen kind has the window colour, the other one is grey. Changes go through the
 * project's edit layer, one step for the caption and one for the target, so Undo takes them back.
 */
class TAttachPrp : public TPropertyFrm
{
    Q_OBJECT

public:
    explicit TAttachPrp(QWidget *parent = nullptr);
    ~TAttachPrp() override;

    /** The open project; not owned. Without one the window shows but never commits. */
    TContainer *Project = nullptr;

    void ShowItem(TAttachItem *attachment);
    TItemRef GetItem() const override { return m_attachment; }
    bool Transfer(bool toItem) override;

    static constexpr int HelpContext = 2083;

    /** The test "&Open URL" applies: "www.", "http://", "https://" or "ftp://", in any case. */
    static bool IsWebAddress(const std::string &target);
    /** The local file a file target names (Windows separators accepted), empty for none. */
    static QString ExistingFile(const std::string &target);

    /** The colours that show the chosen kind. */
    QColor WindowColour() const;
    QColor GreyColour() const;
    bool FileChosen() const { return m_fileChosen; }
    bool UrlChosen() const { return m_urlChosen; }

    QLineEdit *ED_AttachFile = nullptr;
    QLineEdit *ED_AttachURL = nullptr;
    QPushButton *BTN_BrowseFile = nullptr;
    QPushButton *BTN_EnterURL = nullptr;
    QWidget *PN_Warning = nullptr;
    QPushButton *BTN_Preview = nullptr;
    QPushButton *BTN_OpenURL = nullptr;
    QPushButton *BTN_Open = nullptr;
    QWidget *PN_Upper = nullptr;
    QSplitter *Splitter = nullptr;
    TAttachmentPreview *OLE_Attach = nullptr;

    void BTN_BrowseFileClick();
    void BTN_EnterURLClick();
    void BTN_PreviewClick();
    void BTN_OpenClick();
    void BTN_OpenURLClick();
    /** The preview area's "&Open": the file shown there, without previewing first. */
    void MI_OpenClick();

protected:
    void changeEvent(QEvent *event) override;
    TContainer *ItemProject() const override { return Project; }
    bool Concerns(std::span<TPoolItem *const> items) const override;
    void ProjectReleased() override;

private:
    bool ItemVanished() const;
    void UpdateKindControls();
    void ChooseKind(bool file);
    /** A file or address the user chose becomes the attachment's target at once. */
    void TakeTarget(bool file, const QString &target);
    void ColourFields();
    void Preview();
    void OpenPreviewed();

    TAttachItem *m_attachment = nullptr;
    // Both false in a fresh window: both fields grey.
    bool m_fileChosen = false;
    bool m_urlChosen = false;
};
