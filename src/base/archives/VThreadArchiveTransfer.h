#pragma once

// What the archive export and import threads share: the thread messages to their window, the
// pause protocol and the texts for a worker session that cannot be borrowed. While paused at
// the pause point a thread gives its worker session back (ReturnSessionForPause) and borrows a
// new one when it goes on.

#include "base/archives/VQZMArchiveUpdateReceiverWin.h"
#include "base/options/DynamicCastEnabler.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/VThread.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>

class CVDBArchive;

class CVThreadArchiveTransfer : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>,
                                public IVQZMArchiveUpdateReceiverWinDistributor
{
public:
    // The message types both threads post under the same numbers.
    enum ECommonMessageType : std::uint32_t
    {
        eMsgStarted = 1,
        eMsgPauseRequested = 2,
        eMsgPaused = 3,
        eMsgContinued = 4,
        eMsgFinished = 9,
    };

    struct SMessageBase : public CDynamicCastEnabler
    {
        explicit SMessageBase(std::uint32_t type) : m_uiType(type) {}
        std::uint32_t m_uiType;
    };
    struct SMessageError : public SMessageBase
    {
        SMessageError(std::uint32_t type, std::wstring text) : SMessageBase(type), m_strText(std::move(text)) {}
        std::wstring m_strText;
    };
    struct SMessageFinished : public SMessageBase
    {
        explicit SMessageFinished(std::uint32_t result) : SMessageBase(eMsgFinished), m_uiResult(result) {}
        std::uint32_t m_uiResult;
    };

    // A stop never waits: the window learns of the end from eMsgFinished.
    DWORD GetStopTimeoutMs() override { return 0; }

    // The pause protocol of the thread framework: Pause (the window's pause request) calls
    // OnPaused, PausePoint calls OnWaitingInPause, Continue and a stop call OnBeforeContinue
    // (for a thread standing at a pause point) and OnContinued. eMsgContinued is posted once
    // per release, never after eMsgFinished.
    void OnPaused(BYTE byPauseCode) override;
    void OnWaitingInPause() override;
    void OnBeforeContinue() override;
    void OnContinued() override;

    // Pause point of the run and of the library's callbacks: waits while paused, answers true
    // once a stop is requested, and otherwise makes sure a worker session is held (staying
    // paused until one is free or the user cancels).
    bool IsAborted() override;

    // True when a session is held, borrowing one when none is.
    virtual bool AcquireWorkerSession() = 0;
    // Posts the failure of the last borrow; final: stops the thread and posts eMsgFinished;
    // else requests a pause of its own.
    virtual void ReportWorkerSessionFailure(bool final) = 0;

    // "Sorry,\nthe <action> cannot be done!..." ("continued" in place of "done") for an
    // acquisition state (of CVAcquireExecuteSessionBase); false and an empty text for state 0.
    static bool SessionErrorText(std::uint32_t state, std::uint16_t serverId, const wchar_t* action, std::wstring& text,
                                 bool continued);
    // "Sorry,\nthe <action> cannot be done!\n\nReason:\n<reason>" ("continued" in place of "done").
    static std::wstring FailureText(const wchar_t* action, bool continued, const std::wstring& reason);
    // The reason for a worker session the archive cannot work on.
    static constexpr const wchar_t* kSessionUnusableReason =
        L"An severe error occurred while trying to access the worker sesssion.";
    // The library's last error text of the archive; "N/A" when it has none or there is no archive.
    static std::wstring LibraryErrorText(const CVDBArchive* archive);
    // The text of an exception out of a library call; "N/A" when it has none.
    static std::wstring LibraryExceptionText(const std::exception& error);

protected:
    // messageId: the registered message the window receives, WPARAM the message as a
    // CDynamicCastEnabler* (owned by the receiving window), LPARAM 0.
    CVThreadArchiveTransfer(IVQZMArchiveUpdateReceiverWin& window, const std::string& name, UINT messageId);

    // Called at the pause point before eMsgPaused goes out.
    virtual void ReturnSessionForPause() = 0;

    // PausePoint, and after a wait there, until the releasing thread has finished releasing.
    void PausePointAndWaitForRelease();
    void PostMessageObject(SMessageBase* message);
    void PostType(std::uint32_t type) { PostMessageObject(new SMessageBase(type)); }
    void PostError(std::uint32_t type, std::wstring text)
    {
        PostMessageObject(new SMessageError(type, std::move(text)));
    }
    // The last message of a run.
    void PostFinishedResult(std::uint32_t result);

private:
    const HWND* m_phWnd;
    const UINT m_uiMessageId;
    // Orders eMsgContinued, posted on the releasing thread, against eMsgFinished, and counts
    // the completed releases of a pause.
    std::mutex m_postMutex;
    std::condition_variable m_released;
    bool m_bContinuePosted = false;
    bool m_bFinishedPosted = false;
    unsigned m_uiReleases = 0;
    unsigned m_uiReleasesAtWait = 0;
    bool m_bWaitedInPause = false;
};
