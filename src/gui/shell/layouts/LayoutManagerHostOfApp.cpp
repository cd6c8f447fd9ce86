/*
 * Forwards the layout manager's requests to the application object and its main frame. Work on the
 * main window first goes through a check that the window exists and otherwise does nothing. Saving
 * and loading also call back into the manager for the current layout's name, which picks the
 * registry section, so SetManager has to come before they can use it.
 */
#include "gui/shell/layouts/LayoutManagerHostOfApp.h"

#include "gui/platform/ui/FrameWnd.h"
#include "gui/shell/frame/MainFrameForApp.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

namespace kez::shell {

namespace {

CWnd* MainWindowOf(CKezDbManagerShellApp& app)
{
    IMainFrameForApp* frame = app.GetMainFrame();
    CWnd* wnd = frame ? frame->GetFrameWnd() : nullptr;
    // A frame object without a window handle counts as no main window, so callers never act on one
    // not yet created or already destroyed.
    return wnd && wnd->GetSafeHwnd() ? wnd : nullptr;
}

} // namespace

std::wstring CLayoutManagerHostOfApp::GetAppRegistryPath()
{
    return m_app.GetAppRegistryPath();
}

std::wstring CLayoutManagerHostOfApp::GetInstanceNumber()
{
    // Before the running copies are counted this is the only one.
    const std::wstring& number = m_app.GetInstanceNumber();
    return number.empty() ? std::wstring(L"1") : number;
}

bool CLayoutManagerHostOfApp::GetSaveState()
{
    return m_app.m_bSaveState != FALSE;
}

void CLayoutManagerHostOfApp::SetSaveState(bool on)
{
    m_app.m_bSaveState = on ? TRUE : FALSE;
}

bool CLayoutManagerHostOfApp::CleanState(const std::wstring& section)
{
    return m_app.CleanState(section.c_str()) != FALSE;
}

bool CLayoutManagerHostOfApp::HasMainWindow()
{
    return MainWindowOf(m_app) != nullptr;
}

void CLayoutManagerHostOfApp::ShowMainWindow(int showCommand)
{
    if (CWnd* wnd = MainWindowOf(m_app))
        wnd->ShowWindow(showCommand);
}

void CLayoutManagerHostOfApp::SaveWindowStates()
{
    IMainFrameForApp* frame = m_app.GetMainFrame();
    if (!frame || !MainWindowOf(m_app))
        return;
    // A cross-cast: the frame may implement this interface beside IMainFrameForApp, and then it
    // saves its whole state itself.
    if (auto* saving = dynamic_cast<ILayoutStateSaving*>(frame)) {
        saving->SavePaneStates();
        return;
    }
    auto* frameWnd = dynamic_cast<CFrameWnd*>(frame->GetFrameWnd());
    if (!frameWnd || !m_manager)
        return;
    // With "System-Default" current this gives "layouts\System-Default\main".
    const std::wstring section = CVLayoutManager::GetLayoutSection(m_manager->GetCurrentLayoutName()) + L"\\main";
    m_app.SaveState(section.c_str(), frameWnd);
}

void CLayoutManagerHostOfApp::LoadWindowStates()
{
    IMainFrameForApp* frame = m_app.GetMainFrame();
    if (!frame || !MainWindowOf(m_app))
        return;
    if (m_manager) {
        // Where the framework saves the main frame by itself from now on.
        const std::wstring section = CVLayoutManager::GetLayoutSection(m_manager->GetCurrentLayoutName()) + L"\\main";
        m_app.SetRegistryBase(section.c_str());
    }
    frame->LoadPaneStates(true);
}

void CLayoutManagerHostOfApp::RebuildMainWindowTitle()
{
    m_app.BuildAndSetMainWindowTitle();
}

void CLayoutManagerHostOfApp::SelectLayoutInToolbar(CWnd* frame, const std::wstring& name)
{
    IMainFrameForApp* main = m_app.GetMainFrame();
    if (!main || !MainWindowOf(m_app))
        return;
    // Null stands for the main window; a request for another frame is dropped, since only the main
    // frame's toolbar is reachable here.
    if (frame && frame != main->GetFrameWnd())
        return;
    main->SelectLayoutInExploreToolbar(name);
}

} // namespace kez::shell
