/*
 * Puts a stateless adapter into the shell's journal window seam, so that the shell can drive the
 * journal window knowing nothing but a CWnd. Calls that concern an existing window bring the frame
 * with them; the adapter casts it and forwards the call, or does nothing when the cast fails. New
 * windows come from the frame manager it hands out, which also fills the filter pane with servers.
 * Installing saves the seam's earlier occupant and removing puts it back, so the two calls work as
 * a pair.
 */
#include "gui/journalwin/frame/JournalWindowInstaller.h"

#include "gui/controls/KezDbServerList.h"
#include "gui/journalwin/filter/JournalViewFilter.h"
#include "gui/journalwin/frame/JournalFrame.h"
#include "gui/journalwin/view/JournalView.h"
#include "gui/shell/seams/JournalWindowSeam.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <new>
#include <set>

namespace kez::journalwin {

namespace {

// Null, a window of another class and a journal frame without a window handle all come out as
// null, so callers have a single case to test.
CVJournalFrame* AsFrame(CWnd* frame)
{
    auto* typed = dynamic_cast<CVJournalFrame*>(frame);
    return typed && typed->GetSafeHwnd() ? typed : nullptr;
}

// Makes the window and gives its filter pane the servers logged in before; the main frame
// posts the later ones, and the toolbar attaches them itself when its combo is in place.
class CJournalFrameManager : public CVFrameManager<CVJournalFrame>
{
public:
    CWnd* CreateWindowIn(CWnd* parent) override
    {
        CWnd* window = CVFrameManager<CVJournalFrame>::CreateWindowIn(parent);
        auto* frame = dynamic_cast<CVJournalFrame*>(window);
        CVJournalViewFilter* filter = frame ? frame->GetViewFilter() : nullptr;
        CKezDbManagerShellApp* app = filter ? GetKezDbManagerShellApp() : nullptr;
        // Each step of this chain turns null when the one before it is null, so a missing pane,
        // application or main frame just leaves the filter without servers; the window is returned
        // either way.
        const std::set<std::uint16_t>* servers = app && app->GetMainFrame() ? app->GetSetOfGlobalServers() : nullptr;
        if (servers && !servers->empty())
            filter->AttachServers(*servers, 0, false);
        return window;
    }
};

class CJournalWindow : public kez::shell::IJournalWindow
{
public:
    CVFrameManagerBase* NewFrameManager() override { return new (std::nothrow) CJournalFrameManager; }

    void UpdateActivation(CWnd* frame, bool visible) override
    {
        if (CVJournalFrame* journal = AsFrame(frame))
            journal->UpdateActivation(visible);
    }

    bool ProcessOnIdle(CWnd* frame, long idleCount) override
    {
        CVJournalFrame* journal = AsFrame(frame);
        return journal && journal->ProcessOnIdle(idleCount);
    }

    CFrameWnd* GetInnerFrame(CWnd* frame) override
    {
        CVJournalFrame* journal = AsFrame(frame);
        return journal ? journal->GetFrameInner() : nullptr;
    }

    void LoadListLayout(CWnd* frame, const std::wstring& layoutKey) override
    {
        if (CVJournalFrame* journal = AsFrame(frame))
            journal->LoadListLayout(layoutKey);
    }

    void SaveListLayout(CWnd* frame, const std::wstring& layoutKey) override
    {
        if (CVJournalFrame* journal = AsFrame(frame))
            journal->SaveListLayout(layoutKey);
    }

    void AttachServer(CWnd* frame, std::uint16_t serverId) override
    {
        if (CVJournalFrame* journal = AsFrame(frame))
            journal->OnServerAttached(serverId);
    }

    void DetachServer(CWnd* frame, std::uint16_t serverId) override
    {
        if (CVJournalFrame* journal = AsFrame(frame))
            journal->OnServerDetached(serverId);
    }
};

CJournalWindow g_window;
kez::shell::IJournalWindow* g_previous = nullptr;
bool g_installed = false;

} // namespace

void InstallJournalWindow()
{
    // Without this guard a second install would save the adapter as its own predecessor, and the
    // removal would then put it back in.
    if (g_installed)
        return;
    g_previous = kez::shell::SetJournalWindow(&g_window);
    g_installed = true;
}

void RemoveJournalWindow()
{
    if (!g_installed)
        return;
    kez::shell::SetJournalWindow(g_previous);
    g_previous = nullptr;
    g_installed = false;
}

} // namespace kez::journalwin
