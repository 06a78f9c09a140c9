#pragma once

#include "widgets/PropertyHost.h"

#include <functional>

/** The main window as the property window tests see it: it counts the sheet window syncs. */
struct FakePropertyHost : TPropertyHost
{
    std::function<void()> onSync;
    int syncs = 0;
    void SyncSheetWindows() override
    {
        ++syncs;
        if (onSync)
            onSync();
    }
    QWidget *MainWindow() override { return nullptr; }
    int MainClientHeight() override { return 800; }
    int MainToolBarHeight() override { return 40; }
};
