#pragma once

#include "base/platform/win/WinTypes.h"

#include <QGuiApplication>
#include <QScreen>

// The large icons of the archive lists' object types, in the order of their images.
inline constexpr UINT kLargeIconResources[] = {211, 642, 210, 647, 425, 214};
// The bitmap that marks a deleted object.
inline constexpr UINT kDeleteBitmap = 354;

// The primary screen's colour depth; 32 without a screen.
inline int ScreenDepth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 32;
}
