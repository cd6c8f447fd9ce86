/*
 * Connects the server diff window to the console through a menu command and the server page seam.
 * The comparison methods keep no window pointer: each looks up the open frame when called, so
 * without one the actions do nothing and the queries answer false. Monitor details and the Tavik
 * comparison pass on to the seam that was in place before, a chain that InstallServerDiffWindow
 * links and RemoveServerDiffWindow unlinks.
 */
#include "gui/serverdiff/window/ServerDiffInstaller.h"

#include "gui/serverdiff/window/ServerDiffFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/FeatureWindowsTable.h"

namespace kez::serverdiff {
namespace {

CServerDiffPageWindows g_pageWindows;
bool g_installed = false;

} // namespace

bool CServerDiffComparison::Display()
{
    CServerDiffFrame::Display(nullptr);
    return CServerDiffFrame::FindOpen() != nullptr;
}

bool CServerDiffComparison::IsRunning()
{
    CServerDiffFrame* frame = CServerDiffFrame::FindOpen();
    return frame && frame->IsRunning();
}

bool CServerDiffComparison::HasOptionsPane()
{
    CServerDiffFrame* frame = CServerDiffFrame::FindOpen();
    return frame && frame->GetOptionsPane() && frame->GetOptionsView();
}

bool CServerDiffComparison::HasView()
{
    CServerDiffFrame* frame = CServerDiffFrame::FindOpen();
    return frame && frame->GetServerDiffView();
}

void CServerDiffComparison::SetServers(std::uint16_t leftId, std::uint16_t rightId)
{
    CServerDiffFrame* frame = CServerDiffFrame::FindOpen();
    if (CServerDiffOptionsView* options = frame ? frame->GetOptionsView() : nullptr) {
        options->setServerHandle(leftId, CServerDiffOptionsView::kLeft);
        options->setServerHandle(rightId, CServerDiffOptionsView::kRight);
    }
}

void CServerDiffComparison::SelectTab(int tab, const std::vector<std::uint16_t>& types)
{
    CServerDiffFrame* frame = CServerDiffFrame::FindOpen();
    // The 16-bit type ids are widened because the view takes 32-bit column ids. The final true
    // makes the view reset the panes' results before it shows these columns.
    if (CServerDiffView* view = frame ? frame->GetServerDiffView() : nullptr)
        view->SelectPaneAndShowColumns(tab, std::vector<std::uint32_t>(types.begin(), types.end()), true);
}

void CServerDiffComparison::DiffAll()
{
    if (CServerDiffFrame* frame = CServerDiffFrame::FindOpen())
        frame->DoDiffAll();
}

void CServerDiffComparison::DiffSelected()
{
    if (CServerDiffFrame* frame = CServerDiffFrame::FindOpen())
        frame->DoDiffSelected();
}

void CServerDiffComparison::CancelRunning(bool startNew)
{
    if (CServerDiffFrame* frame = CServerDiffFrame::FindOpen())
        frame->CancelDiff(startNew);
}

bool CServerDiffPageWindows::IsMonitorDetailsAvailable()
{
    return m_pPrevious && m_pPrevious->IsMonitorDetailsAvailable();
}

bool CServerDiffPageWindows::ShowMonitorDetails(std::uint16_t serverId)
{
    return m_pPrevious && m_pPrevious->ShowMonitorDetails(serverId);
}

kez::properties::ITavikComparison* CServerDiffPageWindows::GetTavikComparison()
{
    return m_pPrevious ? m_pPrevious->GetTavikComparison() : nullptr;
}

void InstallServerDiffWindow(kez::shell::CFeatureWindowsTable& table)
{
    table.Set(ID_SERVER_DIFFERENCES, [](const kez::shell::SFeatureWindowRequest& request) {
        CServerDiffFrame::Display(request.parent);
        return CServerDiffFrame::FindOpen() != nullptr;
    });
    // The menu entry is set on each call, but the seam may be hooked only once. A second pass
    // would receive g_pageWindows as its own predecessor, and the forwarding methods above would
    // then call themselves without end.
    if (g_installed)
        return;
    // The end-of-run message is registered with the frame's class; naming it keeps it linked.
    (void)CServerDiffFrame::m_stcuiDiffFinished;
    g_pageWindows.SetPrevious(kez::properties::SetServerPageWindows(&g_pageWindows));
    g_installed = true;
}

void RemoveServerDiffWindow()
{
    // Runs whose window went before them end now.
    CServerDiffFrame::ReleaseOrphanedRuns(true);
    if (!g_installed)
        return;
    // The earlier seam is put back before the link to it is cleared; in the reverse order
    // GetPrevious would return null here and the earlier windows would be lost.
    kez::properties::SetServerPageWindows(g_pageWindows.GetPrevious());
    g_pageWindows.SetPrevious(nullptr);
    g_installed = false;
}

} // namespace kez::serverdiff
