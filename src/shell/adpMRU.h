#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

#include <QMenu>

/** A menu entry of the recent-projects list; its tag is the index of its entry. */
class TMRUMenuItem : public QAction
{
    Q_OBJECT

public:
    TMRUMenuItem(const QString &caption, int tag, QObject *parent);
    int Tag() const { return m_tag; }

private:
    int m_tag;
};

/**
 * The list of recently opened project files behind "&Reopen...": most recent first, at most
 * MaxItems entries, stored as the string values "MRU1", "MRU2", ... under a settings key, and
 * shown as TMRUMenuItem entries under a parent menu.
 */
class TadpMRU : public QObject
{
    Q_OBJECT

public:
    using ClickHandler = std::function<void(TadpMRU *sender, const QString &fileName)>;

    explicit TadpMRU(QObject *owner = nullptr);
    /** Stores the list, as the original component does when its form is destroyed. */
    ~TadpMRU() override;

    const QStringList &Items() const { return m_items; }
    int MaxItems() const { return m_maxItems; }
    bool ShowFullPath() const { return m_showFullPath; }
    const QString &RegistryPath() const { return m_registryPath; }
    QMenu *ParentMenuItem() const { return m_parent; }

    void SetMaxItems(int value);
    void SetRegistryPath(const QString &value);
    void SetShowFullPath(bool value);
    void SetParentMenuItem(QMenu *menu);
    void SetOnClick(ClickHandler handler) { m_onClick = std::move(handler); }

    /** Puts the name at the top, dropping an entry equal to it but for letter case. */
    void AddFile(const QString &fileName);
    void LoadFromRegistry();
    void SaveToRegistry();
    void BuildMenu();
    void ClearMenu();
    void ItemClick(QAction *item);

private:
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();
    void Changed();

    QStringList m_items;
    int m_maxItems = 4;
    bool m_showFullPath = true;
    QString m_registryPath;
    QPointer<QMenu> m_parent;
    ClickHandler m_onClick;
    int m_updating = 0;
    bool m_changed = false;
};
