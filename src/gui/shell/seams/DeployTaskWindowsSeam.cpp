#include "gui/shell/seams/DeployTaskWindowsSeam.h"

#include "base/utilities/SeamSlot.h"

namespace kez::shell {

namespace {

class CNoDeployTaskWindows : public IDeployTaskWindows
{
public:
    CVFrameManagerBase* NewFrameManager(EDeployTaskWindow) override { return nullptr; }
    void UpdateActivation(CWnd*, bool) override {}
    CFrameWnd* GetInnerFrame(CWnd*) override { return nullptr; }
    void LoadListLayout(CWnd*, const std::wstring&) override {}
    void SaveListLayout(CWnd*, const std::wstring&) override {}
    void AttachServer(CWnd*, std::uint16_t) override {}
    void DetachServer(CWnd*, std::uint16_t) override {}
};

TSeamSlot<IDeployTaskWindows, CNoDeployTaskWindows> g_deployTaskWindows;

} // namespace

IDeployTaskWindows* SetDeployTaskWindows(IDeployTaskWindows* p)
{
    return g_deployTaskWindows.Set(p);
}

IDeployTaskWindows& GetDeployTaskWindows()
{
    return g_deployTaskWindows.Get();
}

} // namespace kez::shell
