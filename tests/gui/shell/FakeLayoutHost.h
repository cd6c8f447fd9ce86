#pragma once

#include "base/platform/win/Registry.h"
#include "gui/shell/layouts/LayoutManager.h"

#include <string>

namespace kez::test {

// The application as the layouts see it, below a registry root of the test's own: what a
// layout's windows hold and how they are saved is the derived fake's.
class CFakeLayoutHostBase : public kez::shell::ILayoutManagerHost
{
public:
    explicit CFakeLayoutHostBase(std::wstring root) : m_root(std::move(root)) {}

    std::wstring GetAppRegistryPath() override { return m_root; }
    std::wstring GetInstanceNumber() override { return L"1"; }
    bool GetSaveState() override { return saveState; }
    void SetSaveState(bool on) override { saveState = on; }
    bool CleanState(const std::wstring& section) override
    {
        const LSTATUS status = ::RegDeleteTreeW(HKEY_CURRENT_USER, (m_root + L"\\" + section).c_str());
        return status == ERROR_SUCCESS || status == static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    }
    bool HasMainWindow() override { return true; }
    void ShowMainWindow(int) override {}
    void RebuildMainWindowTitle() override { ++titles; }
    void SelectLayoutInToolbar(CWnd*, const std::wstring&) override {}

    kez::shell::CVLayoutManager* manager = nullptr;
    bool saveState = true;
    int titles = 0;

private:
    std::wstring m_root;
};

} // namespace kez::test
