#pragma once

#include <QString>
#include <QtGlobal>

/**
 * Drops the offscreen platform's notices about window features it lacks (raise, size hints),
 * which every window test would print, and passes every other message on.
 */
inline void quietOffscreenPlatform()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (message.contains(QLatin1String("This plugin does not support")))
                return;
            if (previous)
                previous(type, context, message);
        });
}
