#pragma once

// The frame of the preparation dialogs that run their one preparation thread through an
// asynchronous rendezvous. The thread works on the worker's prepared rows while the dialog
// shows; the rendezvous's helper thread reports the thread's end with the member's registered
// message (wParam 1, lParam 0). Continue (IDOK) and Cancel (IDCANCEL) then hand the list
// over (finished message 1 to the parent) or cancel (finished message 0); either posts and
// destroys the window, and the object deletes itself once its window is gone.
//
// The rendezvous's manual-reset event is the stop signal: Cancel or closing while the thread
// runs only signals it, and the end of the thread then cancels. Once signalled it stays so.
//
// A member derives, makes its controls in CreateMemberControls (CreateAnchoredControls makes
// and anchors them from a table; the three common buttons are made by the frame at the
// rectangles GetFrameLayout gives), starts its thread from OnInitDialog with
// StartPreparation, and decides what its hand-over does in OnOK.

#include "base/servers/VExecuteSessionThread.h"
#include "base/utilities/AsyncRendezVous.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Resizable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPersistentWaitCursor;
class CRowFiles;
class CDlgActionLog;

class CDlgPrepareRendezVousBase : public CResizableDialog, public IVExecuteSessionThread
{
public:
    static constexpr int IDC_CB_AUTO_CONTINUE = 2167;

    ~CDlgPrepareRendezVousBase() override;

    // False when the window could not be made; the opener deletes the object then.
    bool IsCreated() const { return m_bCreated; }

    std::vector<CRowFiles*>* GetPreparedRows() const { return m_pPrepared; }
    std::uint16_t GetServerId() const { return m_pServerId ? *m_pServerId : 0; }
    HANDLE GetStopEvent() const { return m_rendezVous.GetStopEvent(); }
    bool IsStopSignalled() const;
    bool IsPreparationRunning() const;
    // Whether the end of the thread was reported and handled.
    bool IsPreparationFinished() const { return m_bFinishedReported; }
    CButton& GetContinueButton() { return m_pbContinue; }
    CButton& GetCancelButton() { return m_pbCancel; }
    CCheckButton& GetAutoContinueCheck() { return m_chkAutoContinue; }

    // The session pools ask the holder of a borrowed session to stop before its server goes.
    bool CanStopThread() override { return true; }
    void DoStopThread() override;
    void WaitForThreadEnd() override;

    void OnOK() override = 0;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    // The rectangles of a member's common buttons, in dialog units.
    struct SFrameLayout
    {
        UINT templateId = 0;
        std::wstring caption;
        int width = 0;
        int height = 0;
        RECT autoContinue{};
        std::wstring autoContinueText;
        RECT continueButton{};
        std::wstring continueText;
        RECT cancelButton{};
    };

    CDlgPrepareRendezVousBase(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                              const unsigned short* serverId, UINT threadMessage);

    // Makes the hidden window; the end of the derived constructor.
    bool CreateModeless();
    // For the derived destructor: a window that still exists goes (without deleting the object
    // again) and the thread ends while the controls it talks to are alive.
    void EndBeforeMembersGo();
    virtual const SFrameLayout& GetFrameLayout() const = 0;
    virtual void CreateMemberControls() = 0;

    // A control a member makes: its rectangle in dialog units and its anchors.
    struct SMemberControl
    {
        CWnd* wnd;
        LPCWSTR className;
        const wchar_t* text;
        DWORD style;
        int id;
        int x, y, cx, cy;
        ANCHOR topLeft;
        ANCHOR bottomRight;
    };
    void CreateAnchoredControls(const std::vector<SMemberControl>& controls);

    // The common opening: the wait cursor, the base dialog's, the main window's icons.
    void BeginInitDialog();
    void EndInitDialog();
    // Adds the thread (suspended, parameter this) and starts the rendezvous without a time-out.
    bool StartPreparation(RendezVous::CBaseThread::ThreadProc procedure, const std::string& name);
    // The body of a thread procedure: checks the record and its dialog, names the thread and
    // runs the member's preparation.
    template <class TDialog> static unsigned RunPreparation(void* record, unsigned (TDialog::*body)())
    {
        TDialog* dialog = dynamic_cast<TDialog*>(DialogOfRecord(record));
        if (!dialog) {
            ReportNoDialog();
            return 0;
        }
        return (dialog->*body)();
    }

    // The end of the thread; after the preconditions and the stop, one of the two hooks.
    virtual LRESULT OnPrepareFinished(WPARAM wParam, LPARAM lParam);
    virtual void OnPreparedRowsReady() {}
    virtual void OnPreparedRowsEmpty() {}

    // Runs fn on the GUI thread (waiting for it from another thread) while the window exists.
    void OnUi(const std::function<void()>& fn);
    // Deletes every prepared row and empties the list.
    void DiscardPreparedRows();
    // The button reads "Close" and is enabled.
    void MakeContinueClose();
    // The start-automatically flag of an action-log parent, when "Auto continue" is checked.
    void ApplyAutoContinueToParent();
    CDlgActionLog* GetActionLogParent() const;
    // Posts the finished message (1 go on, 0 cancelled) to the parent and destroys the window.
    void Finish(bool goOn);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    void OnClose();
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

protected:
    CButton m_pbContinue;
    CButton m_pbCancel;
    CCheckButton m_chkAutoContinue;

private:
    static CDlgPrepareRendezVousBase* DialogOfRecord(void* record);
    static void ReportNoDialog();
    void CreateFrameControls();

    std::vector<CRowFiles*>* m_pPrepared;
    const unsigned short* m_pServerId;
    CWnd* m_pParent;
    UINT m_uiFinishedMessage;
    UINT m_uiThreadMessage;
    bool m_bCreated = false;
    bool m_bFinishedReported = false;
    std::unique_ptr<CPersistentWaitCursor> m_pWaitCursor;
    RendezVous::CAsyncRendezVous m_rendezVous;
};
