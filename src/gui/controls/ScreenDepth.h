#pragma once

#include <QGuiApplication>
#include <QScreen>

// The primary screen's colour depth; 32 without a screen.
inline int ScreenDepth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 32;
}
