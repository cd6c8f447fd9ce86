#include "gui/shell/frame/AdminFrameState.h"

#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/shell/panes/StandardListViewBase.h"

namespace kez::shell {

namespace {

// Switches the state store and both placement switches on for its lifetime and puts them,
// and the registry base, back afterwards, so the main frame's own state stays where it was.
class CStateStoreOn
{
public:
    explicit CStateStoreOn(CWinAppEx& app)
        : m_app(app), m_kezApp(dynamic_cast<CKezDbManagerApp*>(&app)), m_saveState(app.m_bSaveState),
          m_base(app.GetRegistryBase())
    {
        m_app.m_bSaveState = TRUE;
        if (m_kezApp) {
            m_load = m_kezApp->IsLoadWindowPlacement();
            m_store = m_kezApp->IsStoreWindowPlacement();
            m_kezApp->SetLoadWindowPlacement(true);
            m_kezApp->SetStoreWindowPlacement(true);
        }
    }
    ~CStateStoreOn()
    {
        m_app.SetRegistryBase(m_base.c_str());
        m_app.m_bSaveState = m_saveState;
        if (m_kezApp) {
            m_kezApp->SetLoadWindowPlacement(m_load);
            m_kezApp->SetStoreWindowPlacement(m_store);
        }
    }
    CStateStoreOn(const CStateStoreOn&) = delete;
    CStateStoreOn& operator=(const CStateStoreOn&) = delete;

private:
    CWinAppEx& m_app;
    CKezDbManagerApp* m_kezApp;
    BOOL m_saveState;
    std::wstring m_base;
    bool m_load = false;
    bool m_store = false;
};

} // namespace

std::wstring ListSettingsPath(const std::wstring& layoutKey)
{
    return kez::shell::ListSettingsKey(layoutKey);
}

bool RestoreAdminFrameState(CFrameWnd& frame, const std::wstring& layoutKey, const RECT& defaultRect,
                            const std::function<void(const std::wstring&)>& loadList)
{
    CWinAppEx* app = AfxGetAppEx();
    if (app && app->IsStateExists(layoutKey.c_str())) {
        if (loadList)
            loadList(ListSettingsPath(layoutKey));
        CStateStoreOn on(*app);
        const BOOL loaded = app->LoadState(layoutKey.c_str(), &frame);
        frame.ShowWindow(SW_HIDE);
        frame.RecalcLayout();
        if (loaded)
            return true;
    }
    frame.SetWindowPos(nullptr, defaultRect.left, defaultRect.top, defaultRect.right - defaultRect.left,
                       defaultRect.bottom - defaultRect.top,
                       SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return false;
}

void SaveAdminFrameStateAndDestroy(CFrameWnd& frame, const std::wstring& layoutKey,
                                   const std::function<void(const std::wstring&)>& saveList)
{
    if (CWinAppEx* app = AfxGetAppEx()) {
        CStateStoreOn on(*app);
        app->SetRegistryBase(layoutKey.c_str());
        if (saveList)
            saveList(ListSettingsPath(layoutKey));
        app->SaveState(layoutKey.c_str(), &frame);
    }
    frame.DestroyWindow();
}

} // namespace kez::shell
