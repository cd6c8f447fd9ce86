#include "gui/taskviews/ListLayout.h"

#include "base/utilities/RegistryAccess.h"
#include "gui/controls/VListCtrl.h"

namespace kez::taskviews {

namespace {

// The list's key, empty when nothing is to be done.
std::wstring LayoutKey(CVListCtrl& list, const std::wstring& key, std::optional<KezDebug::EErrorKind> emptyKeyReport)
{
    if (key.empty()) {
        if (emptyKeyReport)
            KEZ_REPORT_ERROR(*emptyKeyReport, L"No layout key", true);
        return {};
    }
    if (!list.GetSafeHwnd())
        return {};
    return GetRegistryRootKeyPath() + L"\\" + key;
}

} // namespace

void LoadListLayout(CVListCtrl& list, const std::wstring& key, const wchar_t* listName,
                    std::optional<KezDebug::EErrorKind> emptyKeyReport)
{
    const std::wstring path = LayoutKey(list, key, emptyKeyReport);
    if (!path.empty())
        list.LoadSettingsFromRegistry(path, listName);
}

void SaveListLayout(CVListCtrl& list, const std::wstring& key, const wchar_t* listName,
                    std::optional<KezDebug::EErrorKind> emptyKeyReport)
{
    const std::wstring path = LayoutKey(list, key, emptyKeyReport);
    if (!path.empty())
        list.SaveSettingsToRegistry(path, listName);
}

} // namespace kez::taskviews
