#include "gui/shell/seams/JournalWindowSeam.h"

#include "base/utilities/SeamSlot.h"

namespace kez::shell {

namespace {

class CNoJournalWindow : public IJournalWindow
{
public:
    CVFrameManagerBase* NewFrameManager() override { return nullptr; }
    void UpdateActivation(CWnd*, bool) override {}
    bool ProcessOnIdle(CWnd*, long) override { return false; }
    CFrameWnd* GetInnerFrame(CWnd*) override { return nullptr; }
    void LoadListLayout(CWnd*, const std::wstring&) override {}
    void SaveListLayout(CWnd*, const std::wstring&) override {}
    void AttachServer(CWnd*, std::uint16_t) override {}
    void DetachServer(CWnd*, std::uint16_t) override {}
};

TSeamSlot<IJournalWindow, CNoJournalWindow> g_journalWindow;

} // namespace

IJournalWindow* SetJournalWindow(IJournalWindow* p)
{
    return g_journalWindow.Set(p);
}

IJournalWindow& GetJournalWindow()
{
    return g_journalWindow.Get();
}

} // namespace kez::shell
