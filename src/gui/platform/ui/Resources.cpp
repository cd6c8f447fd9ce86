#include "gui/platform/ui/Resources.h"

#include "gui/platform/ui/DeferredIcon.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyle>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace {

struct IconObject
{
    QIcon icon;
    bool shared = false;
};

// Handles are IconObject pointers; the set tells a handle of ours from anything else,
// so a stale or foreign handle is refused instead of followed.
std::mutex g_mutex;
std::set<IconObject*> g_handles;
std::map<std::tuple<UINT, int, int>, std::unique_ptr<IconObject>> g_shared;

QString IconPath(UINT id)
{
    return QStringLiteral(":/icons/%1.png").arg(id);
}

QString BitmapPath(UINT id)
{
    return QStringLiteral(":/bitmaps/%1.png").arg(id);
}

// Theme icon names by resource id; an id not listed takes kGenericIcon.
struct SNamedIcon
{
    UINT id;
    const char* name;
    unsigned marks;
};

constexpr unsigned kMarkLink = 1;
constexpr unsigned kMarkLock = 2;
constexpr unsigned kMarkExpiry = 4;
// An overlay: only the emblem, in the lower left corner, over transparency, so that the
// image below it stays visible.
constexpr unsigned kOverlay = 8;
constexpr unsigned kMarkCheckOut = 8;

constexpr const char* kGenericIcon = "application-x-generic";
constexpr const char* kFolderIcon = "folder";
constexpr const char* kProjectIcon = "package-x-generic";

constexpr SNamedIcon kNamedIcons[] = {
    // The application and its servers.
    {128, "network-server", 0},
    {136, "network-server", 0},
    {542, "network-server", 0},
    {543, "network-workgroup", 0},
    {704, "network-workgroup", 0},
    // The chat's tree: a user, a group, a server, the message to every server.
    {184, "avatar-default", 0},
    {185, "system-users", 0},
    {186, "network-server", 0},
    {222, "mail-send", 0},
    // The tree's overlays: lock, check-out, link.
    {705, "emblem-readonly", kOverlay},
    {706, "emblem-synchronizing", kOverlay},
    {707, "emblem-shared", kOverlay},
    // Large pictures of files, folders and projects.
    {211, "text-x-generic", 0},
    {642, kFolderIcon, 0},
    {210, kProjectIcon, 0},
    {647, kFolderIcon, 0},
    {425, kProjectIcon, 0},
    {539, kFolderIcon, kMarkExpiry},
    {540, kProjectIcon, kMarkExpiry},
    {488, kFolderIcon, kMarkExpiry},
    {564, kProjectIcon, kMarkExpiry},
    // Action log states and windows.
    {320, "appointment-soon", 0},
    {322, "emblem-default", 0},
    {323, "dialog-error", 0},
    // A connection check's result on its button: passed, failed.
    {958, "emblem-default", 0},
    {959, "dialog-error", 0},
    // The action logs: set access, add keywords, replace references, set owner, remove keywords.
    {336, "dialog-password", 0},
    {337, "list-add", 0},
    {342, "edit-find-replace", 0},
    {343, "system-users", 0},
    {344, "list-remove", 0},
    {338, "document-save", 0},
    {339, "document-open", 0},
    {341, "changes-prevent", 0},
    {345, "changes-allow", 0},
    {347, "document-properties", 0},
    {700, "image-x-generic", 0},
    // The archive windows: delete from, export to and import from an archive.
    {340, "edit-delete", 0},
    {698, "document-send", 0},
    {699, "document-revert", 0},
    // Menu items.
    {180, "folder-new", 0},
    {181, "document-new", 0},
    // The Tavik tables list: the table differs between the servers, the table is identical.
    {182, "dialog-warning", 0},
    {183, "emblem-default", 0},
    {701, kProjectIcon, 0},
    {702, kProjectIcon, 0},
    {708, "document-properties", 0},
    {709, "document-properties", 0},
    {349, "list-remove", 0},
    {350, "list-add", 0},
    {351, "changes-allow", 0},
    {352, "document-save", 0},
    {353, "document-open", 0},
    {354, "edit-delete", 0},
    {355, "changes-prevent", 0},
    {356, "edit-find-replace", 0},
    {357, "system-users", 0},
    {358, "dialog-password", 0},
    // The add-on tree's commands: new add-on, new add-on group, new entry.
    {820, "document-new", 0},
    {821, "folder-new", 0},
    {822, "list-add", 0},
    // Panes and preference pages.
    {889, kProjectIcon, 0},
    {650, "mail-message-new", 0},
    {657, "accessories-text-editor", 0},
    {652, "system-run", 0},
    {653, "appointment-new", 0},
    {651, "emblem-default", 0},
    {660, "application-x-addon", 0},
    {454, "preferences-system", 0},
    {457, "dialog-warning", 0},
    {931, "network-workgroup", 0},
    {455, "applications-graphics", 0},
    {921, kProjectIcon, 0},
    {923, "document-save-as", 0},
    {655, "system-search", 0},
    {462, "document-properties", 0},
    {658, "edit-find", 0},
    // Dialog pictures.
    {130, "dialog-password", 0},
    {221, "system-log-out", 0},
    {481, "edit-copy", 0},
    // Toolbar buttons, and the cancel faces of the search strips.
    {33413, "system-file-manager", 0},
    {33524, "system-search", 0},
    {33525, "application-x-addon", 0},
    {33526, kGenericIcon, 0},
    {33389, "emblem-default", 0},
    {33390, "format-justify-fill", 0},
    {33391, "document-properties", 0},
    {33392, kProjectIcon, 0},
    {33395, "system-search", 0},
    {33414, "go-up", 0},
    {33415, "go-jump", 0},
    {33416, "go-jump", 0},
    {33417, "go-next", 0},
    {33418, "text-x-generic", 0},
    {33419, "text-x-generic", 0},
    {33420, kFolderIcon, 0},
    {33421, "view-restore", 0},
    {33422, "preferences-desktop-theme", 0},
    {33423, "preferences-desktop-theme", 0},
    {33424, "document-save", 0},
    {33425, "document-save-as", 0},
    // The journal window's toolbar: search, optimise for export, import, export, backup task,
    // live feed; the alerts window's: configure, import, export.
    {33388, "edit-find", 0},
    {33400, "document-properties", 0},
    {33401, "document-open", 0},
    {33402, "document-save-as", 0},
    {33403, "appointment-new", 0},
    {33404, "emblem-synchronizing", 0},
    {33443, "preferences-system", 0},
    {33616, "document-open", 0},
    {33617, "document-save-as", 0},
    // The VR studio setups window's toolbar: import, export.
    {33507, "document-open", 0},
    {33508, "document-save-as", 0},
    {33676, "edit-find", 0},
    {33677, "network-server", 0},
    {33678, "insert-text", 0},
    {33679, "system-search", 0},
    {33680, "edit-find", 0},
    {33681, "insert-text", 0},
    {33682, "system-search", 0},
    {33685, "edit-find", 0},
    {33686, "insert-text", 0},
    {33687, "system-search", 0},
    {730, "process-stop", 0},
    {731, "process-stop", 0},
    {732, "process-stop", 0},
    // The archive tree: folders on disk, archives (loaded or not, protected), their views and
    // the folders and projects inside them; then the tree's overlays.
    {740, "emblem-unreadable", 0},
    {741, kFolderIcon, 0},
    {742, kProjectIcon, 0},
    {743, "x-package-repository", 0},
    {749, "x-package-repository", kMarkLock},
    {750, kProjectIcon, kMarkLock},
    {744, "text-x-generic", 0},
    {745, "go-home", 0},
    {746, "folder-documents", 0},
    {747, kFolderIcon, 0},
    {748, kProjectIcon, 0},
    {761, "emblem-synchronizing", kOverlay},
    {762, "emblem-readonly", kOverlay},
    {763, "emblem-important", kOverlay},
    {764, "document-open-recent", kOverlay},
    {765, "emblem-default", kOverlay},
    {766, "emblem-shared", kOverlay},
    {767, "emblem-favorite", kOverlay},
    // The Tavik overview's row states: no difference, a difference.
    {8230, "emblem-default", 0},
    {8231, "dialog-warning", 0},
    // A status bar pane's warning: the picture of its blinking frames, its still picture.
    {IDB_WARNING_BLINK, "dialog-warning", 0},
    {IDB_WARNING_STILL, "dialog-warning", 0},
};

// The tree's folder and project pictures: 12 each; odd ones are open, the second half
// of each twelve expires.
constexpr UINT kFirstContainerIcon = 3900;
constexpr UINT kContainerIcons = 24;
// The tree's file pictures: 8 per kind; bit 0 linked, bit 1 locked, bit 2 expires.
constexpr UINT kFirstFileIcon = 4000;
constexpr const char* kFileKinds[] = {
    "text-x-generic",        "font-x-generic",        "font-x-generic",          "image-x-generic",
    "video-x-generic",       "audio-x-generic",       "x-office-drawing",        "x-office-drawing",
    "x-office-presentation", "x-office-presentation", "application-x-sharedlib", "x-office-drawing",
    "x-office-document",     "text-x-script",
};
constexpr UINT kFileIcons = 8 * (sizeof(kFileKinds) / sizeof(kFileKinds[0]));

std::optional<SNamedIcon> NamedIcon(UINT id)
{
    for (const SNamedIcon& entry : kNamedIcons)
        if (entry.id == id)
            return entry;
    if (id >= kFirstContainerIcon && id < kFirstContainerIcon + kContainerIcons) {
        const UINT offset = id - kFirstContainerIcon;
        const bool project = offset >= kContainerIcons / 2;
        const UINT variant = offset % (kContainerIcons / 2);
        const char* name = project ? kProjectIcon : (variant % 2 != 0 ? "folder-open" : kFolderIcon);
        return SNamedIcon{id, name, variant >= 6 ? kMarkExpiry : 0};
    }
    if (id >= kFirstFileIcon && id < kFirstFileIcon + kFileIcons) {
        const UINT offset = id - kFirstFileIcon;
        unsigned marks = 0;
        if (offset & 1)
            marks |= kMarkLink;
        if (offset & 2)
            marks |= kMarkLock;
        if (offset & 4)
            marks |= kMarkExpiry;
        return SNamedIcon{id, kFileKinds[offset / 8], marks};
    }
    return std::nullopt;
}

// The icon folders of the XDG data folders, for platforms that give Qt none.
QStringList XdgIconFolders()
{
    QStringList folders;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    folders << (home.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : home) + QStringLiteral("/icons");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << dir + QStringLiteral("/icons");
    // Last, the pictures an installation keeps beside its programs: <prefix>/bin/../share.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        folders << QString::fromStdString(
            (program.parent_path().parent_path() / kez::ui::kInstalledIconFolder).string());
    return folders;
}

} // namespace

namespace kez::ui {

void UseFallbackIconTheme()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& folder : XdgIconFolders())
            if (!paths.contains(folder))
                paths << folder;
        QIcon::setThemeSearchPaths(paths);
        QIcon::setFallbackThemeName(QLatin1String(kFallbackIconTheme));
        // Without a desktop theme the fallback is the theme: every name is its own, so
        // the large index of the base theme it inherits is never read.
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(QLatin1String(kFallbackIconTheme));
    });
}

} // namespace kez::ui

namespace {

// The theme's icon of a name, looked up once per name: the lookup walks the theme's
// folders. The icons live to the process's end, past the application object.
QIcon ThemeIcon(const char* name)
{
    kez::ui::UseFallbackIconTheme();
    static std::mutex mutex;
    static auto* icons = new std::map<std::string, QIcon, std::less<>>;
    std::lock_guard lock(mutex);
    const auto found = icons->find(std::string_view(name));
    if (found != icons->end())
        return found->second;
    return icons->emplace(name, QIcon::fromTheme(QLatin1String(name))).first->second;
}

// The picture of an id: its theme icon with the emblems of its marks in the corners.
QImage NamedImage(UINT id, int cx, int cy)
{
    const SNamedIcon entry = NamedIcon(id).value_or(SNamedIcon{id, kGenericIcon, 0});
    QImage image(cx, cy, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (entry.marks & kOverlay) {
        const int emblem = std::max(6, std::min(cx, cy) * 5 / 8);
        ThemeIcon(entry.name).paint(&painter, 0, cy - emblem, emblem, emblem);
        painter.end();
        return image;
    }
    ThemeIcon(entry.name).paint(&painter, 0, 0, cx, cy);
    const int side = std::max(6, std::min(cx, cy) / 2);
    const struct
    {
        unsigned mark;
        const char* emblem;
        int x, y;
    } emblems[] = {
        {kMarkCheckOut, "emblem-synchronizing", 0, 0},
        {kMarkLock, "emblem-readonly", cx - side, 0},
        {kMarkLink, "emblem-shared", 0, cy - side},
        {kMarkExpiry, "emblem-urgent", cx - side, cy - side},
    };
    for (const auto& e : emblems)
        if (entry.marks & e.mark)
            ThemeIcon(e.emblem).paint(&painter, e.x, e.y, side, side);
    painter.end();
    return image;
}

QPixmap SortArrow(bool up)
{
    QImage image(8, 7, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = qobject_cast<QApplication*>(QCoreApplication::instance())
                              ? QApplication::palette().color(QPalette::WindowText)
                              : QColor(Qt::black);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    QPainterPath path;
    if (up) {
        path.moveTo(4, 1);
        path.lineTo(7.5, 6);
        path.lineTo(0.5, 6);
    } else {
        path.moveTo(0.5, 1);
        path.lineTo(7.5, 1);
        path.lineTo(4, 6);
    }
    path.closeSubpath();
    painter.drawPath(path);
    painter.end();
    return QPixmap::fromImage(image);
}

// The blinking warning's frames side by side: the warning, then the warning faded, so that
// the picture stays in place and only dims while it blinks.
QPixmap WarningFrames()
{
    constexpr int kSide = 16;
    QImage image(2 * kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QImage warning = NamedImage(IDB_WARNING_BLINK, kSide, kSide);
    QPainter painter(&image);
    painter.drawImage(0, 0, warning);
    painter.setOpacity(0.3);
    painter.drawImage(kSide, 0, warning);
    painter.end();
    return QPixmap::fromImage(image);
}

QIcon BuildIcon(UINT id, int cx, int cy)
{
    QIcon icon;
    if (QFile::exists(IconPath(id))) {
        const QPixmap picture(IconPath(id));
        if (cx > 0 && cy > 0)
            icon.addPixmap(picture.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        else
            icon.addPixmap(picture);
        return icon;
    }
    // Drawn from the theme at the first paint: most of the icons a window loads as it is
    // made (its panes', its tabs') are never shown.
    const QList<QSize> sizes = cx > 0 && cy > 0 ? QList<QSize>{QSize(cx, cy)} : QList<QSize>{{16, 16}, {32, 32}};
    return kez::ui::DeferredIcon(sizes, [id, sizes] {
        QIcon drawn;
        for (const QSize& size : sizes)
            drawn.addPixmap(QPixmap::fromImage(NamedImage(id, size.width(), size.height())));
        return drawn;
    });
}

HICON SharedIcon(UINT id, int cx, int cy, QIcon (*make)(UINT, int, int))
{
    std::lock_guard lock(g_mutex);
    auto& slot = g_shared[{id, cx, cy}];
    if (!slot) {
        QIcon icon = make(id, cx, cy);
        if (icon.isNull())
            return nullptr;
        slot = std::make_unique<IconObject>(IconObject{std::move(icon), true});
        g_handles.insert(slot.get());
    }
    return reinterpret_cast<HICON>(slot.get());
}

QIcon BuildStandardIcon(UINT id, int, int)
{
    QStyle::StandardPixmap which;
    switch (id) {
    case IDI_ERROR:
        which = QStyle::SP_MessageBoxCritical;
        break;
    case IDI_QUESTION:
        which = QStyle::SP_MessageBoxQuestion;
        break;
    case IDI_WARNING:
        which = QStyle::SP_MessageBoxWarning;
        break;
    case IDI_INFORMATION:
        which = QStyle::SP_MessageBoxInformation;
        break;
    case IDI_APPLICATION:
        which = QStyle::SP_DesktopIcon;
        break;
    default:
        return {};
    }
    QIcon icon;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        icon = QApplication::style()->standardIcon(which);
    // A style without that picture still gives every standard id an icon.
    return icon.isNull() ? BuildIcon(id, 0, 0) : icon;
}

// Standard icons share the table with the resource icons under a size no load uses.
constexpr int kStandardIconKey = -1;

} // namespace

int GetSystemMetrics(int nIndex)
{
    switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}

HICON LoadIcon(UINT nIDResource)
{
    return SharedIcon(nIDResource, 0, 0, &BuildIcon);
}

HICON LoadStandardIcon(UINT nIDIcon)
{
    return SharedIcon(nIDIcon, kStandardIconKey, kStandardIconKey, &BuildStandardIcon);
}

HICON LoadImageIcon(UINT nIDResource, int cx, int cy)
{
    if (cx <= 0 && cy <= 0)
        cx = cy = 32;
    else if (cx <= 0)
        cx = cy;
    else if (cy <= 0)
        cy = cx;
    return SharedIcon(nIDResource, cx, cy, &BuildIcon);
}

HICON CreateIconHandle(const QIcon& icon)
{
    if (icon.isNull())
        return nullptr;
    auto* object = new IconObject{icon, false};
    std::lock_guard lock(g_mutex);
    g_handles.insert(object);
    return reinterpret_cast<HICON>(object);
}

BOOL DestroyIcon(HICON hIcon)
{
    auto* object = reinterpret_cast<IconObject*>(hIcon);
    std::lock_guard lock(g_mutex);
    if (!g_handles.contains(object))
        return FALSE;
    if (!object->shared) {
        g_handles.erase(object);
        delete object;
    }
    return TRUE;
}

namespace kez::ui {

QIcon IconFromHandle(HICON hIcon)
{
    auto* object = reinterpret_cast<IconObject*>(hIcon);
    std::lock_guard lock(g_mutex);
    return g_handles.contains(object) ? object->icon : QIcon();
}

QPixmap LoadIconPixmap(UINT nIDResource, int cx, int cy)
{
    if (QFile::exists(IconPath(nIDResource)))
        return QPixmap(IconPath(nIDResource)).scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return ThemePixmap(nIDResource, cx, cy);
}

QPixmap LoadBitmapPixmap(UINT nIDResource)
{
    if (HasBitmapResource(nIDResource))
        return QPixmap(BitmapPath(nIDResource));
    if (nIDResource == IDB_SHELL_SORT_UP || nIDResource == IDB_SHELL_SORT_DOWN)
        return SortArrow(nIDResource == IDB_SHELL_SORT_UP);
    if (nIDResource == IDB_WARNING_BLINK)
        return WarningFrames();
    return ThemePixmap(nIDResource, 16, 16);
}

QPixmap ThemePixmap(UINT nIDResource, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return {};
    return QPixmap::fromImage(NamedImage(nIDResource, cx, cy));
}

const char* ThemeIconName(UINT nIDResource)
{
    const std::optional<SNamedIcon> entry = NamedIcon(nIDResource);
    return entry ? entry->name : nullptr;
}

std::vector<std::pair<UINT, const char*>> ThemeIconTable()
{
    std::vector<std::pair<UINT, const char*>> table;
    for (const SNamedIcon& entry : kNamedIcons)
        table.emplace_back(entry.id, entry.name);
    for (UINT id = kFirstContainerIcon; id < kFirstContainerIcon + kContainerIcons; ++id)
        table.emplace_back(id, ThemeIconName(id));
    for (UINT id = kFirstFileIcon; id < kFirstFileIcon + kFileIcons; ++id)
        table.emplace_back(id, ThemeIconName(id));
    for (const char* emblem : {"emblem-synchronizing", "emblem-readonly", "emblem-shared", "emblem-urgent"})
        table.emplace_back(0, emblem);
    table.emplace_back(0, kGenericIcon);
    return table;
}

bool HasIconResource(UINT nIDResource)
{
    return QFile::exists(IconPath(nIDResource));
}

bool HasBitmapResource(UINT nIDResource)
{
    return QFile::exists(BitmapPath(nIDResource));
}

} // namespace kez::ui
