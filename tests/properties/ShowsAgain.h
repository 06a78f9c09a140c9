#pragma once

#include "model/ChangeNotices.h"
#include "model/Container.h"

#include <functional>

/**
 * The navigator as its pages see it: at every change, while the change is still being raised,
 * it shows its page's item again.
 */
struct ShowsAgain : TChangeObserver
{
    ShowsAgain(TContainer &project, std::function<void()> show)
        : m_project(project)
        , m_show(std::move(show))
    {
        m_project.AddObserver(this);
    }
    ~ShowsAgain() override { m_project.RemoveObserver(this); }
    ShowsAgain(const ShowsAgain &) = delete;
    ShowsAgain &operator=(const ShowsAgain &) = delete;

    int shown = 0;

    void ItemsAdded(std::span<TPoolItem *const>) override { Again(); }
    void ItemsChanged(std::span<TPoolItem *const>) override { Again(); }
    void ItemsDeleted(std::span<TPoolItem *const>) override { Again(); }

private:
    void Again()
    {
        ++shown;
        m_show();
    }

    TContainer &m_project;
    std::function<void()> m_show;
};
