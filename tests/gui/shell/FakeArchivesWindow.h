#pragma once

#include "gui/shell/frame/MainFramePanes.h"
#include "gui/shell/seams/ArchivesWindowSeam.h"

#include <string>
#include <vector>

namespace kez::test {

// The frame the fake archives window puts into the archives pane: a plain frame that is no
// notice frame.
class CFakeArchivesFrame : public CVFrameWndEx<CVPaneNoticeView, CVMainPaneFramePanes>
{
};

// An archives window that records what the main frame asks of it; its views are the windows
// a test gives it. Installed while the object lives.
class FakeArchivesWindow : public kez::shell::IArchivesWindow
{
public:
    FakeArchivesWindow() { m_previous = kez::shell::SetArchivesWindow(this); }
    ~FakeArchivesWindow() override { kez::shell::SetArchivesWindow(m_previous); }
    FakeArchivesWindow(const FakeArchivesWindow&) = delete;
    FakeArchivesWindow& operator=(const FakeArchivesWindow&) = delete;

    CVFrameManagerBase* NewFrameManager() override { return new CVFrameManager<CFakeArchivesFrame>; }
    void SetActive(CWnd* frame, bool active) override
    {
        if (dynamic_cast<CFakeArchivesFrame*>(frame))
            switches.push_back(active);
    }
    CVArchivesViewFilter* GetViewFilter(CWnd* frame) override
    {
        askedForTree = dynamic_cast<CFakeArchivesFrame*>(frame) != nullptr;
        return nullptr;
    }
    CWnd* GetTreeWindow(CWnd*) override { return tree; }
    CWnd* GetContentWindow(CWnd*) override { return content; }
    CFrameWnd* GetInnerFrame(CWnd*) override { return nullptr; }
    void LoadListLayout(CWnd*, const std::wstring& layoutKey) override { loadedLayouts.push_back(layoutKey); }
    void SaveListLayout(CWnd*, const std::wstring& layoutKey) override { savedLayouts.push_back(layoutKey); }
    void OnBeforeLoadState(CWnd*) override { ++beforeLoads; }
    void OnAfterLoadState(CWnd*) override { ++afterLoads; }

    std::vector<bool> switches;
    bool askedForTree = false;
    CWnd* tree = nullptr;
    CWnd* content = nullptr;
    std::vector<std::wstring> loadedLayouts;
    std::vector<std::wstring> savedLayouts;
    int beforeLoads = 0;
    int afterLoads = 0;

private:
    kez::shell::IArchivesWindow* m_previous = nullptr;
};

} // namespace kez::test
