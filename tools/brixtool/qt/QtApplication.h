#pragma once

#include "platform/Fonts.h"

#include <QGuiApplication>

#include <cstdlib>
#include <memory>

/**
 * The GUI application fonts, images and text documents need, on the offscreen platform when there
 * is no display. Answers nothing when one exists already.
 */
inline std::unique_ptr<QGuiApplication> makeApplication()
{
    if (QGuiApplication::instance())
        return nullptr;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")
        && !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "brixtool";
    static char *argv[] = { name, nullptr };
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    // Renders measure and draw text in the same faces as the program's windows.
    Fonts::InstallSubstitutes();
    return application;
}
