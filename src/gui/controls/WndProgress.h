#pragma once

#include "base/utilities/LightLock.h"
#include "gui/controls/XPStyleTextProgressCtrl.h"
#include "gui/platform/ui/Dialog.h"

#include <QIcon>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// The progress window: a top-most dialog with one text line, a bar and a Close button
// that stays hidden unless closing is allowed. Its widgets live on the GUI thread; its
// show state (show pending, shown, hidden) is shared with the caller's thread under the
// light lock. The window becomes visible only when timer 1 (the show delay) expires, or,
// for a caller on the GUI thread that never returns to the event loop, when that caller's
// next progress call finds the delay passed.
class CWndProgress : public CDialog
{
public:
    enum
    {
        IDD = 299
    };
    static constexpr int kIdText = 1361;
    static constexpr int kIdBar = 1360;
    static constexpr UINT_PTR kTimerShow = 1;

    enum EState : int
    {
        StateHidden = 0,
        StateShown = 1,
        StateShowPending = 2,
    };

    // centre is in screen coordinates; a negative delay counts as 0.
    CWndProgress(const std::wstring& caption, const QIcon& icon, POINT centre, UINT total, bool allowClose,
                 int delayMs);
    ~CWndProgress() override;

    // Any thread.
    bool IsShown();
    EState GetState();

    // From the caller's thread; run on the GUI thread, which may make a worker wait for it.
    void Hide();
    // A shown window stays shown; a pending show keeps its running timer. A negative delay
    // is the one given at opening.
    void Restart(const std::wstring& caption, UINT total, int delayMs);

    // GUI thread: the effects of the posted actions. Each does nothing without its control.
    void ApplyText(const std::wstring& text);
    void ApplyStep();
    void ApplyPos(int pos);
    // GUI thread: shows a pending window whose delay has passed, for callers that keep
    // the event loop from running timer 1; then repaints a visible window at once.
    void ShowIfDueAndRepaint();

    // GUI thread.
    void SetCaption(const std::wstring& caption);
    void SetTotal(UINT total);
    UINT GetTotal() const { return m_total; }
    const std::wstring& GetCaption() const { return m_caption; }
    int GetDelay() const { return m_delayMs; }
    bool IsCloseAllowed() const { return m_allowClose; }
    CXPStyleTextProgressCtrl* GetBar() { return m_bar.get(); }
    CWnd* GetTextLine() { return m_textLine.get(); }
    CWnd* GetCloseButton() { return m_closeButton.get(); }

    // Runs on the GUI thread just before the window deletes itself after its destruction.
    void SetDeletedHook(std::function<void()> hook) { m_onDeleted = std::move(hook); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PostNcDestroy() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

    void OnClose();
    void OnTimer(UINT_PTR nIDEvent);

    DECLARE_MESSAGE_MAP()

private:
    void StartShowTimer(int delayMs);
    void PositionOnCentre();

    std::wstring m_caption;
    QIcon m_icon;
    POINT m_centre;
    UINT m_total = 0;
    bool m_allowClose = false;
    int m_delayMs = 0;
    EState m_state = StateShowPending;
    CVLightLock m_lock;
    // When the pending show started and the delay it waits for (GUI thread).
    std::chrono::steady_clock::time_point m_pendingSince;
    int m_pendingDelayMs = 0;

    std::function<void()> m_onDeleted;
    std::unique_ptr<CWnd> m_textLine;
    std::unique_ptr<CXPStyleTextProgressCtrl> m_bar;
    std::unique_ptr<CWnd> m_closeButton;
};
