/*
 * Takes the main frame's place behind the interface the application uses and writes what it is
 * asked into a Record that the test owns. The record is kept apart because a loaded frame deletes
 * itself when its window goes, and the test still has to read the calls and the destroyed flag
 * afterwards. LoadMainFrame creates a plain window, WindowProc collects commands and frees the log
 * objects sent to it, and PostNcDestroy ends the frame's life.
 */
#pragma once

#include "base/abstractdata/RowLog.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/LogMessageBase.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/frame/MainFrameForApp.h"

#include <string>
#include <vector>

namespace kez::test {

// A main frame that records what the application calls on it. The journal answers
// "more" for the given number of idle passes.
class FakeMainFrame : public CWnd, public kez::shell::IMainFrameForApp
{
public:
    // What the frames made by the factory below record, across their lifetimes.
    struct Record
    {
        // In the order the calls came, so a test can check the sequence of start-up steps and not
        // just their presence.
        std::vector<std::string> calls;
        int journalBatches = 0;
        bool failLoad = false;
        bool destroyed = false;
        bool autoLoginSeen = false;
        bool import2xEnabled = true;
        std::vector<UINT> commands;
        std::vector<unsigned short> attached;
        bool unattended = false;
    };

    // Holds a reference, so the record must outlive the frame.
    explicit FakeMainFrame(Record& record) : m_record(record) {}

    // Belongs to the frame and not to the record, so it must be read before the window is
    // destroyed.
    int rowsReceived = 0;

    CWnd* GetFrameWnd() override { return this; }
    bool LoadMainFrame(UINT resourceId, DWORD style) override
    {
        m_record.calls.push_back("LoadMainFrame");
        // The call is recorded even when the load is told to fail. No window exists then, and
        // m_loaded stays false.
        if (m_record.failLoad)
            return false;
        const RECT rect{0, 0, 400, 300};
        // The flag is set only after CreateEx has returned. Should creation fail midway and
        // PostNcDestroy run, the flag is still false, so the object is not deleted while this
        // method is using it.
        m_loaded = CreateEx(0, L"Frame", L"", style, rect, nullptr, 0) != FALSE;
        return m_loaded;
    }
    void SyncPaneStates() override { m_record.calls.push_back("SyncPaneStates"); }
    void UpdatePaneActivity() override { m_record.calls.push_back("UpdatePaneActivity"); }
    void OpenStartupWindows() override { m_record.calls.push_back("OpenStartupWindows"); }
    void RestoreToolWindowsAtStart() override { m_record.calls.push_back("RestoreToolWindowsAtStart"); }
    bool LoadPaneStates(bool) override
    {
        m_record.calls.push_back("LoadPaneStates");
        return true;
    }
    void LoadLayoutPaneStates(bool) override { m_record.calls.push_back("LoadLayoutPaneStates"); }
    void ApplyLook(bool) override { m_record.calls.push_back("ApplyLook"); }
    void ApplyTabLook() override { m_record.calls.push_back("ApplyTabLook"); }
    void SetAutoLoginRunning(bool running) override
    {
        m_autoLogin = running;
        // Stays true once a run was seen, while m_autoLogin follows the current state. A test can
        // thus tell after the end that a run took place.
        m_record.autoLoginSeen = m_record.autoLoginSeen || running;
    }
    bool IsAutoLoginRunning() const override { return m_autoLogin; }
    void SetImport2xEnabled(bool enabled) override { m_record.import2xEnabled = enabled; }
    bool IsImport2xEnabled() const override { return m_record.import2xEnabled; }
    bool ProcessJournalOnIdle(LONG) override
    {
        if (m_record.journalBatches <= 0)
            return false;
        // The pass that takes the last batch already answers false. With 3 batches the answers are
        // true, true, false, and false from then on without going below 0.
        return --m_record.journalBatches > 0;
    }
    void SelectLayoutInExploreToolbar(const std::wstring&) override
    {
        m_record.calls.push_back("SelectLayoutInExploreToolbar");
    }
    void FocusServersAndFoldersView() override { m_record.calls.push_back("FocusServersAndFoldersView"); }
    void RemoveMainMenuItem(UINT) override { m_record.calls.push_back("RemoveMainMenuItem"); }
    void AttachServer(unsigned short* serverId, CKezDbServer*, bool unattended) override
    {
        m_record.calls.push_back("AttachServer");
        // A null id is recorded as 0, so attached has an entry for each call.
        m_record.attached.push_back(serverId ? *serverId : 0);
        m_record.unattended = unattended;
    }
    void DetachServer(CKezDbServer*, bool, bool) override { m_record.calls.push_back("DetachServer"); }
    bool LogOffServer(const unsigned short*, bool, bool) override
    {
        m_record.calls.push_back("LogOffServer");
        return false;
    }
    bool CanLogOffAllServersExcept(const std::set<CKezDbServer*>&) override { return true; }
    void LogOffAllServersExcept(bool, const std::set<CKezDbServer*>&) override
    {
        m_record.calls.push_back("LogOffAllServersExcept");
    }
    // Points log rows at this very window, where WindowProc counts and frees them.
    HWND GetLogRowTarget() const override { return GetSafeHwnd(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Both log channels hand over heap objects the receiver owns.
        static const UINT row = ::RegisterWindowMessageW(L"CMainFrame::gm_LogMessage");
        // A registered message has the same number wherever the same string is registered, so both
        // strings must match the sender's exactly.
        static const UINT text = ::RegisterWindowMessageW(L"CVMyLogMessageDistributor::m_stcuiLogMessage");
        if (message == row) {
            ++rowsReceived;
            delete reinterpret_cast<CRowLog*>(wParam);
            return 0;
        }
        // Closing and commands are only noted here and still go on to the base class, unlike the
        // two log messages, which end in this method.
        if (message == WM_CLOSE)
            m_record.calls.push_back("WM_CLOSE");
        if (message == WM_COMMAND)
            m_record.commands.push_back(static_cast<UINT>(wParam));
        if (message == text) {
            delete reinterpret_cast<CVLogMessageBase*>(wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override
    {
        m_record.destroyed = true;
        // The application must not keep a pointer to a main window that is about to be deleted.
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
            app->m_pMainWnd = nullptr;
        if (m_loaded)
            delete this;
    }

private:
    Record& m_record;
    bool m_loaded = false;
    bool m_autoLogin = false;
};

} // namespace kez::test
