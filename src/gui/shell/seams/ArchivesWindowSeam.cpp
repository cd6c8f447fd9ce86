#include "gui/shell/seams/ArchivesWindowSeam.h"

#include "base/utilities/SeamSlot.h"

namespace kez::shell {

namespace {

class CNoArchivesWindow : public IArchivesWindow
{
public:
    CVFrameManagerBase* NewFrameManager() override { return nullptr; }
    void SetActive(CWnd*, bool) override {}
    CVArchivesViewFilter* GetViewFilter(CWnd*) override { return nullptr; }
    CWnd* GetTreeWindow(CWnd*) override { return nullptr; }
    CWnd* GetContentWindow(CWnd*) override { return nullptr; }
    CFrameWnd* GetInnerFrame(CWnd*) override { return nullptr; }
    void LoadListLayout(CWnd*, const std::wstring&) override {}
    void SaveListLayout(CWnd*, const std::wstring&) override {}
    void OnBeforeLoadState(CWnd*) override {}
    void OnAfterLoadState(CWnd*) override {}
};

TSeamSlot<IArchivesWindow, CNoArchivesWindow> g_archivesWindow;

} // namespace

IArchivesWindow* SetArchivesWindow(IArchivesWindow* p)
{
    return g_archivesWindow.Set(p);
}

IArchivesWindow& GetArchivesWindow()
{
    return g_archivesWindow.Get();
}

} // namespace kez::shell
