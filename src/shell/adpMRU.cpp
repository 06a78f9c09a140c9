/*
 * Keeps the recent files in one string list and mirrors it to a settings key and to entries of a
 * menu. Changes to the list are bracketed by BeginUpdate and EndUpdate, so several of them cause a
 * single menu rebuild. Setting the path loads the list, and destruction stores it. A click travels
 * from the menu entry through its index back to the list and on to the handler.
 */
#include "shell/adpMRU.h"

#include "platform/Settings.h"

#include <QFileInfo>
#include <QMenu>
#include <limits>

TMRUMenuItem::TMRUMenuItem(const QString &caption, int tag, QObject *parent)
    : QAction(caption, parent)
    , m_tag(tag)
{ }

TadpMRU::TadpMRU(QObject *owner)
    : QObject(owner)
{ }

TadpMRU::~TadpMRU()
{
    // Write failures at the end of the program are not reported.
    if (!m_registryPath.isEmpty())
        SaveToRegistry();
}

// Calls nest: just the outermost one rebuilds, and only if Changed was called in between.
void TadpMRU::EndUpdate()
{
    if (--m_updating == 0 && m_changed) {
        m_changed = false;
        BuildMenu();
    }
}

void TadpMRU::Changed()
{
    if (m_updating > 0)
        m_changed = true;
    else
        BuildMenu();
}

void TadpMRU::SetMaxItems(int value)
{
    if (value == m_maxItems)
        return;
    if (value == 0) {
        m_maxItems = 1;
    } else if (value < 0) {
        // No limit. One below the largest int, so that the counter in LoadFromRegistry can pass
        // the limit without overflowing. Nothing needs trimming, hence the early return.
        m_maxItems = std::numeric_limits<int>::max() - 1;
        return;
    } else {
        m_maxItems = value;
    }
    BeginUpdate();
    while (m_items.size() > m_maxItems) {
        m_items.removeLast();
        Changed();
    }
    EndUpdate();
}

void TadpMRU::SetRegistryPath(const QString &value)
{
    if (value == m_registryPath)
        return;
    m_registryPath = value;
    // Stored entries replace those in memory if the key exists; otherwise the list stays.
    LoadFromRegistry();
}

void TadpMRU::SetShowFullPath(bool value)
{
    if (value == m_showFullPath)
        return;
    m_showFullPath = value;
    BuildMenu();
}

void TadpMRU::SetParentMenuItem(QMenu *menu)
{
    if (menu == m_parent)
        return;
    // Must run while m_parent is still the old menu, or its entries would stay there.
    ClearMenu();
    m_parent = menu;
    BuildMenu();
}

void TadpMRU::AddFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    BeginUpdate();
    // With the limit at 4 and A, B, C, D listed, adding "b" gives b, A, C, D, while adding E gives
    // E, A, B, C.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].compare(fileName, Qt::CaseInsensitive) == 0) {
            m_items.removeAt(i);
            break;
        }
    }
    m_items.insert(0, fileName);
    while (m_items.size() > m_maxItems)
        m_items.removeAt(m_maxItems);
    Changed();
    EndUpdate();
}

void TadpMRU::LoadFromRegistry()
{
    const Settings key(m_registryPath);
    if (!key.keyExists())
        return;
    BeginUpdate();
    m_items.clear();
    // Gaps are skipped: "MRU3" is read even without "MRU2".
    for (int i = 1; i <= m_maxItems; ++i) {
        const QString name = QStringLiteral("MRU") + QString::number(i);
        if (key.exists(name))
            m_items.append(key.readString(name));
        else if (i >= 64)
            break; // an unbounded list stops at the first gap past any sensible size
    }
    Changed();
    EndUpdate();
}

void TadpMRU::SaveToRegistry()
{
    Settings key(m_registryPath);
    key.createKey();
    // The old run of values goes first; otherwise saving two entries over four would leave "MRU3"
    // and "MRU4" to be loaded again.
    for (int i = 1;; ++i) {
        const QString name = QStringLiteral("MRU") + QString::number(i);
        if (!key.exists(name))
            break;
        key.remove(name);
    }
    for (qsizetype i = 0; i < m_items.size(); ++i)
        key.writeString(QStringLiteral("MRU") + QString::number(i + 1), m_items[i]);
}

void TadpMRU::BuildMenu()
{
    if (!m_parent)
        return;
    ClearMenu();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        QString caption = m_showFullPath ? m_items[i] : QFileInfo(m_items[i]).fileName();
        // A single ampersand would mark a shortcut letter, so "R&D" must be passed as "R&&D" to
        // show correctly.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto *item = new TMRUMenuItem(caption, int(i), m_parent);
        connect(item, &QAction::triggered, this, [this, item] { ItemClick(item); });
        m_parent->addAction(item);
    }
}

void TadpMRU::ClearMenu()
{
    if (!m_parent)
        return;
    // Works on a copy of the action list, as removal changes the menu's own. Actions of other
    // types stay in place.
    const QList<QAction *> actions = m_parent->actions();
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        if (auto *item = qobject_cast<TMRUMenuItem *>(actions[i])) {
            // Deleted later: the entry may be the one whose click is being handled.
            m_parent->removeAction(item);
            item->setParent(nullptr);
            item->deleteLater();
        }
    }
}

void TadpMRU::ItemClick(QAction *item)
{
    auto *entry = qobject_cast<TMRUMenuItem *>(item);
    // The tag is checked against the present list, since it was fixed when the menu was built.
    if (!m_onClick || !entry || entry->Tag() < 0 || entry->Tag() >= m_items.size())
        return;
    m_onClick(this, m_items[entry->Tag()]);
}
