#pragma once

#include "platform/DialogService.h"
#include "platform/Settings.h"
#include "platform/ShellService.h"

#include <QTemporaryDir>

/**
 * The scripted dialogs, the recording shell and a settings file of the test's own, installed for
 * a whole test program of the property windows.
 */
struct PropertyTestServices
{
    ScriptedDialogService dialogs;
    RecordingShellService shell;
    QTemporaryDir settingsDir;

    void installServices()
    {
        DialogService::setInstance(&dialogs);
        ShellService::setInstance(&shell);
        Settings::setFileName(settingsDir.filePath(QStringLiteral("Brix.ini")));
    }
    static void removeServices()
    {
        DialogService::setInstance(nullptr);
        ShellService::setInstance(nullptr);
        Settings::resetFileName();
    }
};
