#include "gui/shell/frame/AdminFrameState.h"

#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/shell/panes/StandardListViewBase.h"

#include <QRect>
#include <QWidget>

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

bool StoreWindowPlacementOf(CWnd& window, const std::wstring& layoutKey)
{
    CWinAppEx* app = AfxGetAppEx();
    QWidget* widget = window.GetWidget();
    if (!app || !widget || layoutKey.empty())
        return false;
    const QRect normal =
        widget->isWindow() && widget->normalGeometry().isValid() ? widget->normalGeometry() : widget->geometry();
    const int showCmd = widget->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    CStateStoreOn on(*app);
    app->SetRegistryBase(layoutKey.c_str());
    return app->StoreWindowPlacement(
               CRect(normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()), 0,
               showCmd) != FALSE;
}

bool RestoreWindowPlacementOf(CWnd& window, const std::wstring& layoutKey)
{
    CWinAppEx* app = AfxGetAppEx();
    QWidget* widget = window.GetWidget();
    if (!app || !widget || layoutKey.empty())
        return false;
    CRect normal;
    int flags = 0;
    int showCmd = SW_SHOWNORMAL;
    {
        CStateStoreOn on(*app);
        app->SetRegistryBase(layoutKey.c_str());
        if (!app->LoadWindowPlacement(normal, flags, showCmd) || normal.IsRectEmpty())
            return false;
    }
    // The rectangle as it was taken: the widget's own, without its decoration.
    widget->setGeometry(normal.left, normal.top, normal.Width(), normal.Height());
    if (showCmd == SW_SHOWMAXIMIZED || (flags & WPF_RESTORETOMAXIMIZED))
        widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
    return true;
}

} // namespace kez::shell
