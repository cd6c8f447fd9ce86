#pragma once

#include "gui/platform/ui/WindowDefs.h"

#include <QIcon>
#include <QPixmap>

#include <utility>
#include <vector>

// Icons and bitmaps by numeric resource id. A picture compiled into the program's
// resources (":/icons/<id>.png", ":/bitmaps/<id>.png") wins; any other id is drawn from
// the desktop's icon theme by the freedesktop name the id's table entry gives, with the
// emblems of its marks (lock, check-out, link, expiry) over it; an id without an entry
// takes a generic file icon. Names the desktop's theme lacks come from the fallback theme.
// Pictures are made on the GUI thread, as QPixmap requires.

// An icon: a handle that stands for a QIcon of this layer. Icons loaded by id are
// shared and live as long as the process (DestroyIcon ignores them); icons made by
// CreateIconHandle belong to the caller.
struct HICON__;
using HICON = HICON__*;

// The system's standard icons; the values are the platform's resource numbers.
constexpr UINT IDI_APPLICATION = 32512;
constexpr UINT IDI_ERROR = 32513;
constexpr UINT IDI_HAND = IDI_ERROR;
constexpr UINT IDI_QUESTION = 32514;
constexpr UINT IDI_WARNING = 32515;
constexpr UINT IDI_EXCLAMATION = IDI_WARNING;
constexpr UINT IDI_INFORMATION = 32516;
constexpr UINT IDI_ASTERISK = IDI_INFORMATION;

// The sort arrows of the shell library's bitmaps: up (ascending) and down.
constexpr UINT IDB_SHELL_SORT_UP = 133;
constexpr UINT IDB_SHELL_SORT_DOWN = 134;

// The warning of a status bar pane: the two 16 x 16 frames of its blinking side by side,
// and its still picture.
constexpr UINT IDB_WARNING_BLINK = 638;
constexpr UINT IDB_WARNING_STILL = 639;

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;

constexpr UINT ICON_SMALL = 0;
constexpr UINT ICON_BIG = 1;

constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;

// The sizes of icons (32) and small icons (16); 0 for other metrics.
int GetSystemMetrics(int nIndex);

// The shared icon of the id at its natural sizes (16 and 32); never null.
HICON LoadIcon(UINT nIDResource);
// One of the IDI_ values, from the style's standard icons; null for any other id.
HICON LoadStandardIcon(UINT nIDIcon);
// The shared icon of the id drawn at cx by cy (0 takes 32, or 16 with the other at 16).
HICON LoadImageIcon(UINT nIDResource, int cx, int cy);
// A handle of the caller's own over an icon; null for a null icon.
HICON CreateIconHandle(const QIcon& icon);
// Frees an icon made by CreateIconHandle; shared icons stay. FALSE for a handle this
// layer did not give.
BOOL DestroyIcon(HICON hIcon);

namespace kez::ui {

// The icon behind a handle; a null icon for a handle this layer did not give.
QIcon IconFromHandle(HICON hIcon);
// The icon of the id as a picture of the size.
QPixmap LoadIconPixmap(UINT nIDResource, int cx = 16, int cy = 16);
// A bitmap resource at its natural size; 133 and 134 are the sort arrows (8 x 7, drawn
// in the window text colour on transparent), 638 the warning's two frames (32 x 16: the
// theme's warning, then the same faded); theme pictures are 16 x 16.
QPixmap LoadBitmapPixmap(UINT nIDResource);
// The theme picture of an id at the size; null for an empty size.
QPixmap ThemePixmap(UINT nIDResource, int cx, int cy);
// The theme icon name of the id's entry; null for an id without one.
const char* ThemeIconName(UINT nIDResource);
// Every name the pictures use, with its id (0 for the emblems and the generic icon).
std::vector<std::pair<UINT, const char*>> ThemeIconTable();
// Where an installation keeps the fallback theme's pictures the table names, below its
// prefix: the theme is searched there after the desktop's folders.
inline constexpr const char* kInstalledIconFolder = "share/kez-qz-manager/icons";
// The icon theme that fills in names the desktop's theme lacks.
constexpr const char* kFallbackIconTheme = "Adwaita";
// Makes the fallback theme and the XDG icon folders known to Qt; once, on the GUI thread.
// Theme pictures call it themselves.
void UseFallbackIconTheme();
// Whether the program's resources hold a picture of its own for the icon id.
bool HasIconResource(UINT nIDResource);
// Whether the program's resources hold a bitmap of its own for the id.
bool HasBitmapResource(UINT nIDResource);

} // namespace kez::ui
