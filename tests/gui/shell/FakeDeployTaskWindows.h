#pragma once

#include "gui/shell/frame/MainFramePanes.h"
#include "gui/shell/seams/DeployTaskWindowsSeam.h"

#include <string>
#include <utility>
#include <vector>

namespace kez::test {

// The frame the fake deploy-task windows put into the deploy-task panes: a plain frame that
// is no notice frame.
class CFakeDeployTaskFrame : public CVFrameWndEx<CVPaneNoticeView, CVMainPaneFramePanes>
{
};

// Deploy-task windows that record what the main frame asks of them, each call with the id
// of the pane that holds the frame. Installed while the object lives.
class FakeDeployTaskWindows : public kez::shell::IDeployTaskWindows
{
public:
    FakeDeployTaskWindows() { m_previous = kez::shell::SetDeployTaskWindows(this); }
    ~FakeDeployTaskWindows() override { kez::shell::SetDeployTaskWindows(m_previous); }
    FakeDeployTaskWindows(const FakeDeployTaskWindows&) = delete;
    FakeDeployTaskWindows& operator=(const FakeDeployTaskWindows&) = delete;

    CVFrameManagerBase* NewFrameManager(kez::shell::EDeployTaskWindow window) override
    {
        made.push_back(window);
        return new CVFrameManager<CFakeDeployTaskFrame>;
    }
    void UpdateActivation(CWnd* frame, bool visible) override { activations.emplace_back(PaneOf(frame), visible); }
    CFrameWnd* GetInnerFrame(CWnd*) override { return nullptr; }
    void LoadListLayout(CWnd* frame, const std::wstring& layoutKey) override
    {
        loadedLayouts.emplace_back(PaneOf(frame), layoutKey);
    }
    void SaveListLayout(CWnd* frame, const std::wstring& layoutKey) override
    {
        savedLayouts.emplace_back(PaneOf(frame), layoutKey);
    }
    void AttachServer(CWnd* frame, std::uint16_t serverId) override { attached.emplace_back(PaneOf(frame), serverId); }
    void DetachServer(CWnd* frame, std::uint16_t serverId) override { detached.emplace_back(PaneOf(frame), serverId); }

    // The pane id of a fake frame; 0 for any other window.
    static UINT PaneOf(CWnd* frame)
    {
        if (!dynamic_cast<CFakeDeployTaskFrame*>(frame) || !frame->GetParent())
            return 0;
        return static_cast<UINT>(frame->GetParent()->GetDlgCtrlID());
    }

    std::vector<kez::shell::EDeployTaskWindow> made;
    std::vector<std::pair<UINT, bool>> activations;
    std::vector<std::pair<UINT, std::wstring>> loadedLayouts;
    std::vector<std::pair<UINT, std::wstring>> savedLayouts;
    std::vector<std::pair<UINT, std::uint16_t>> attached;
    std::vector<std::pair<UINT, std::uint16_t>> detached;

private:
    kez::shell::IDeployTaskWindows* m_previous = nullptr;
};

} // namespace kez::test
