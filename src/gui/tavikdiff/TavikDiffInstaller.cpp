/*
 * Connects the Tavik differences window to its two entry points, a command in the feature windows
 * table and the page windows used by the server properties. Installing puts the global
 * g_pageWindows in place of the current page windows and keeps that object as its predecessor, to
 * which requests other than the Tavik comparison are forwarded. Removing clears the command and
 * puts the predecessor back. g_installed keeps the page windows from being swapped twice, while
 * the table entry is written on every call.
 */
#include "gui/tavikdiff/TavikDiffInstaller.h"

#include "gui/properties/DlgPropPageServerWindows.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/shell/seams/FeatureWindowsTable.h"
#include "gui/tavikdiff/VTavikDiffFrame.h"

#include <cstdint>

namespace kez::tavikdiff {
namespace {

// The server checksum page's Tavik comparison: the one window, opened without a parent.
class CTavikComparison : public kez::properties::ITavikComparison
{
public:
    bool Display() override
    {
        CVTavikDiffFrame::Display(nullptr);
        return CVTavikDiffFrame::GetFrame(false) != nullptr;
    }

    bool IsBusy() override
    {
        CVTavikDiffFrame* frame = CVTavikDiffFrame::GetFrame(false);
        return frame && frame->IsBusy();
    }

    void SelectServers(std::uint16_t leftId, std::uint16_t rightId) override
    {
        // Without a frame or its overview view the selection is dropped, so the window has to be
        // displayed first.
        CVTavikDiffFrame* frame = CVTavikDiffFrame::GetFrame(false);
        if (CVTavikDiffOverviewView* overview = frame ? frame->GetOverviewView() : nullptr) {
            overview->SelectLeftServer(leftId);
            overview->SelectRightServer(rightId);
        }
    }
};

// The page windows installed before, with the Tavik comparison of this window.
class CTavikDiffPageWindows : public kez::properties::IServerPageWindows
{
public:
    // Without a predecessor the forwarded answers are false, or null for the server comparison.
    bool IsMonitorDetailsAvailable() override { return m_pPrevious && m_pPrevious->IsMonitorDetailsAvailable(); }
    bool ShowMonitorDetails(std::uint16_t serverId) override
    {
        return m_pPrevious && m_pPrevious->ShowMonitorDetails(serverId);
    }
    kez::properties::IServerComparison* GetServerComparison() override
    {
        return m_pPrevious ? m_pPrevious->GetServerComparison() : nullptr;
    }
    kez::properties::ITavikComparison* GetTavikComparison() override { return &m_comparison; }

    void SetPrevious(kez::properties::IServerPageWindows* previous) { m_pPrevious = previous; }
    kez::properties::IServerPageWindows* GetPrevious() const { return m_pPrevious; }

private:
    CTavikComparison m_comparison;
    kez::properties::IServerPageWindows* m_pPrevious = nullptr;
};

CTavikDiffPageWindows g_pageWindows;
bool g_installed = false;

} // namespace

void InstallTavikDiffWindow(kez::shell::CFeatureWindowsTable& table)
{
    table.Set(ID_TAVIK_DIFFERENCES, [](const kez::shell::SFeatureWindowRequest& request) {
        CVTavikDiffFrame::Display(request.parent);
        return CVTavikDiffFrame::GetFrame(false) != nullptr;
    });
    if (g_installed)
        return;
    // SetServerPageWindows hands back the object it replaces. A second swap would hand back
    // g_pageWindows itself and make the forwarded calls recurse without end, which the check above
    // prevents.
    g_pageWindows.SetPrevious(kez::properties::SetServerPageWindows(&g_pageWindows));
    g_installed = true;
}

void RemoveTavikDiffWindow(kez::shell::CFeatureWindowsTable& table)
{
    table.Set(ID_TAVIK_DIFFERENCES, {});
    if (!g_installed)
        return;
    kez::properties::SetServerPageWindows(g_pageWindows.GetPrevious());
    g_pageWindows.SetPrevious(nullptr);
    g_installed = false;
}

} // namespace kez::tavikdiff
