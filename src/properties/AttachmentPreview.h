#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>
#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;
class QMenu;
class QPdfDocument;
class QPlainTextEdit;
class QStackedLayout;
class QTextEdit;

/** A picture drawn scaled down to fit the widget, keeping its proportions; small ones stay. */
class TFittedImage : public QWidget
{
    Q_OBJECT

public:
    explicit TFittedImage(QWidget *parent = nullptr);
    void SetImage(QImage image);
    const QImage &Image() const { return m_image; }
    /** Where the picture lands inside the widget now. */
    QRect ImageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
    QPixmap m_scaled; // the picture at the current size, made at the first paint after a resize
};

/**
 * The pages of a PDF document one under the other, each scaled to fit the view, rendered when
 * they come into sight and kept in a small cache.
 */
class TPdfPages : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TPdfPages(QPdfDocument *document, QWidget *parent = nullptr);
    /** The document was loaded or closed: lay the pages out afresh. */
    void Reset();
    /** Where page lies in the document's column, in view pixels. */
    QRect PageRect(int page) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Layout();

    QPdfDocument *m_document;
    QVector<QRect> m_pages;
    QCache<int, QImage> m_rendered; // by page, for the current layout; cost in kilobytes
};

/**
 * The attachment window's preview area: a file shown inside the window as what it is. Pictures
 * (any format the Qt image plug-ins read) are scaled to fit, PDF documents show their pages,
 * plain text and source files their text, RTF, HTML and Markdown their formatted text, and any
 * other file its icon, name, size, type and modification date. Its context menu holds "&Open",
 * which the window connects to its open command.
 */
class TAttachmentPreview : public QWidget
{
    Q_OBJECT

public:
    enum class Shown
    {
        Nothing,
        Image,
        Pdf,
        Text,
        FormattedText,
        Details
    };

    explicit TAttachmentPreview(QWidget *parent = nullptr);
    ~TAttachmentPreview() override;

    /** Shows the file; a file that does not exist empties the area. */
    void ShowFile(const QString &path);
    void Clear();
    bool IsEmpty() const { return m_shown == Shown::Nothing; }
    Shown WhatIsShown() const { return m_shown; }
    /** The file shown, empty when nothing is. */
    const QString &File() const { return m_file; }

    /** What the kinds of view hold, for the window's own checks and for tests. */
    const QImage &Image() const;
    int PdfPageCount() const;
    QString Text() const;
    QString DetailsText() const;

    /** Plain text read for a preview stops after this many bytes. */
    static constexpr qint64 TextByteLimit = qint64(4) << 20;
    /** Pictures are decoded at most this many pixels on their long side. */
    static constexpr int ImageSideLimit = 4096;

    QMenu *ContextMenu() const { return m_menu; }

signals:
    /** The context menu's "&Open" was chosen. */
    void OpenRequested();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool ShowImage(const QString &path);
    bool ShowPdf(const QString &path);
    void ShowText(const QString &path);
    void ShowFormatted(const QString &path, const QString &mime);
    void ShowDetails(const QString &path);
    void Present(QWidget *view, Shown shown);

    Shown m_shown = Shown::Nothing;
    QString m_file;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    TFittedImage *m_image = nullptr;
    QPdfDocument *m_pdf = nullptr;
    TPdfPages *m_pdfView = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QTextEdit *m_formatted = nullptr;
    QWidget *m_details = nullptr;
    QLabel *m_detailsIcon = nullptr;
    QLabel *m_detailsText = nullptr;
    QMenu *m_menu = nullptr;
};
