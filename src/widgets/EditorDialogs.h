#pragma once

#include <QColor>
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class RichEdit;

/**
 * The editor's own small dialogs. Each is a real QDialog whose controls carry object names, so
 * tests fill them in and press their buttons like a user.
 */

/** One find-and-replace dialog, modeless, acting on the editor it was opened for. */
class FindReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    FindReplaceDialog(RichEdit *editor, bool replace);

    void setReplaceMode(bool replace);
    QLineEdit *findEdit() const { return m_find; }

    /** The buttons' work, as the buttons do it. */
    bool findNext();
    bool replaceOne();
    int replaceAll();

private:
    RichEdit *m_editor;
    QLineEdit *m_find;
    QLineEdit *m_replace;
    QLabel *m_replaceLabel;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWords;
    QRadioButton *m_forward;
    QRadioButton *m_backward;
    QPushButton *m_replaceButton;
    QPushButton *m_replaceAllButton;
};

/** Offers the formats on the clipboard; the chosen one is pasted. */
class PasteSpecialDialog : public QDialog
{
    Q_OBJECT

public:
    /** The clipboard's formats this editor can paste, by MIME type, best first. */
    static QStringList formatsOf(const class QMimeData *data);

    explicit PasteSpecialDialog(const QStringList &formats, QWidget *parent = nullptr);
    QString chosenFormat() const;

private:
    QStringList m_formats;
    QListWidget *m_list;
};

/** The characters of a font, to pick one. */
class SymbolDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SymbolDialog(const QFont &font, QWidget *parent = nullptr);
    QString chosen() const { return m_chosen; }
    /** Selects a character (as a click on it does). */
    void choose(char32_t c);

private:
    QTableWidget *m_grid;
    QString m_chosen;
};

/** Rows and columns of a new table or of the cells a split makes. */
class TableSizeDialog : public QDialog
{
    Q_OBJECT

public:
    TableSizeDialog(const QString &title, int rows, int columns, QWidget *parent = nullptr);
    int rows() const;
    int columns() const;

private:
    QSpinBox *m_rows;
    QSpinBox *m_columns;
};

/** The tool bar's drop-down: hovering picks a size on a grid, a click inserts it. */
class TableSizePicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCells = 8;
    static constexpr int kCellSize = 18;

    explicit TableSizePicker(QWidget *parent = nullptr);
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    QSize sizeHint() const override;

signals:
    void picked(int rows, int columns);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void hover(const QPoint &pos);
    int m_rows = 0;
    int m_columns = 0;
};

/** Borders, padding, spacing, width and background of a table. */
class TablePropertiesDialog : public QDialog
{
    Q_OBJECT

public:
    struct Values
    {
        double border = 1;
        double padding = 2;
        double spacing = 0;
        int widthPercent = 0; // 0: as wide as the content
        QColor background;
    };
    TablePropertiesDialog(const Values &values, QWidget *parent = nullptr);
    Values values() const;

private:
    QDoubleSpinBox *m_border;
    QDoubleSpinBox *m_padding;
    QDoubleSpinBox *m_spacing;
    QSpinBox *m_width;
    QPushButton *m_colour;
    QColor m_background;
};
