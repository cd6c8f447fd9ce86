/*
 * Keeps the application's single monitor window by its window handle and passes logins and logouts
 * on to the window's server list. The shell reaches it through the one file-level object, which is
 * registered on install and unregistered on removal. Each operation looks the frame up again from
 * the handle, so with no window open the calls do nothing.
 */
#include "gui/monitor/window/MonitorWindowInstaller.h"

#include "gui/controls/KezDbServerList.h"
#include "gui/monitor/window/MonitorServersFrame.h"
#include "gui/monitor/window/MonitorServersTreeView.h"

namespace kez::monitor {

namespace {

CMonitorServersFrameOfApp g_monitorServersFrame;

} // namespace

CMonitorServersFrame* CMonitorServersFrameOfApp::GetMonitorFrame() const
{
    // The lookup gives null once the handle no longer belongs to a permanent window object, and
    // the cast rejects a window of another class.
    return m_hFrame ? dynamic_cast<CMonitorServersFrame*>(CWnd::FromHandlePermanent(m_hFrame)) : nullptr;
}

CFrameWnd* CMonitorServersFrameOfApp::GetFrame()
{
    return GetMonitorFrame();
}

CFrameWnd* CMonitorServersFrameOfApp::CreateFrame(CWnd* parent)
{
    if (CMonitorServersFrame* open = GetMonitorFrame())
        return open;
    auto* frame = new CMonitorServersFrame;
    if (!frame->Create(rectDefault, parent)) {
        // A frame whose window was not made stays the caller's.
        if (!frame->GetSafeHwnd())
            delete frame;
        return nullptr;
    }
    // Stored only after Create succeeded, so a failed attempt leaves the next call free to try
    // again.
    m_hFrame = frame->GetSafeHwnd();
    return frame;
}

void CMonitorServersFrameOfApp::RemoveFrame()
{
    CMonitorServersFrame* frame = GetMonitorFrame();
    // Cleared before the frame is taken down, so a lookup made during Remove already finds no
    // window.
    m_hFrame = nullptr;
    if (frame)
        frame->Remove();
}

void CMonitorServersFrameOfApp::AttachServer(std::uint16_t serverId)
{
    CMonitorServersFrame* frame = GetMonitorFrame();
    if (CMonitorServersTreeView* list = frame ? frame->GetTreeView() : nullptr)
        CKezDbServerList::PostMsgAttachServer(list->GetSafeHwnd(), serverId, true);
}

void CMonitorServersFrameOfApp::DetachServer(std::uint16_t serverId)
{
    CMonitorServersFrame* frame = GetMonitorFrame();
    if (CMonitorServersTreeView* list = frame ? frame->GetTreeView() : nullptr)
        list->DetachServer(serverId, true);
}

void InstallMonitorServersWindow()
{
    kez::shell::SetMonitorServersFrame(&g_monitorServersFrame);
}

void RemoveMonitorServersWindow()
{
    // The window goes while the shell still has its pointer to the object; only then is the
    // pointer withdrawn.
    g_monitorServersFrame.RemoveFrame();
    kez::shell::SetMonitorServersFrame(nullptr);
}

} // namespace kez::monitor
