/*
 * Builds a small framed tool window around one centred label, which itself holds the text that
 * SetText and Text exchange.
 */
#include "shell/SaveLoadFrm.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

// Customizing the hints and asking just for the title leaves out the close button.
TSaveLoadFrm::TSaveLoadFrm(QWidget *owner)
    : QWidget(
        owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("SaveLoadFrm"));
    setWindowTitle(QStringLiteral("Brix"));
    // Showing the note must not take the keyboard focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *outer = new QFrame(this);
    outer->setFrameStyle(QFrame::Panel | QFrame::Raised);
    outer->setToolTip(QStringLiteral("Please wait..."));
    m_inner = new QLabel(outer);
    m_inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_inner->setAlignment(Qt::AlignCenter);
    auto *outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(2, 2, 2, 2);
    outerLayout->addWidget(m_inner);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(outer);
    setMinimumSize(115, 26);
    resize(115, 26);
}

void TSaveLoadFrm::SetText(const QString &text)
{
    m_inner->setText(text);
}

QString TSaveLoadFrm::Text() const
{
    return m_inner->text();
}
