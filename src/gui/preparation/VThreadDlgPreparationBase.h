#pragma once

// The walk of a preparation dialog (CDlgPreparationBase): borrows a worker session for the
// dialog's server and enumerates every selected folder and project depth first, handing each
// enumerated object to the dialog's walk hooks. Everything it tells the dialog is posted as
// the dialog's thread message: wParam 1 an SMessageSetPos, 2 an SMessageProgress (the dialog
// deletes both), 3 the result (1 done, 2 stopped, 3 no worker session, 4 failed).
//
// A member plugs in by deriving with its name prefix and giving the acquisition module
// (GetAcquireModule) and the enumeration request (GetEnumRequest); the member's dialog
// decides what an object contributes.

#include "base/options/DynamicCastEnabler.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/servers/VExecuteSessionThread.h"
#include "base/utilities/VThread.h"
#include "base/utilities/VThreadStopper.h"

#include <cstdint>
#include <mutex>
#include <string>

class CDlgPreparationBase;
class CKezDbI;
class CRowFiles;
struct VDBFD;

class CVThreadDlgPreparationBase : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>,
                                   public IVExecuteSessionThread
{
public:
    struct SMessageSetPos : public CDynamicCastEnabler
    {
        explicit SMessageSetPos(std::uint32_t position) : m_uiPos(position) {}
        std::uint32_t m_uiPos;
    };
    struct SMessageProgress : public CDynamicCastEnabler
    {
        explicit SMessageProgress(std::wstring text) : m_strText(std::move(text)) {}
        std::wstring m_strText;
    };

    // The context of one enumerated folder or project.
    struct SEnumTreeContext
    {
        CVThreadDlgPreparationBase* pThread = nullptr;
        CKezDbI* pSession = nullptr;
        CUUID uuid;
        std::wstring name;
        bool bError = false;
    };

    // Named prefix + the dialog's server id; normal priority, no manager, not self-deleting.
    CVThreadDlgPreparationBase(CDlgPreparationBase* dialog, const std::string& namePrefix);
    // Stops a thread that still runs and waits for it; a member's destructor does the same
    // first (StopAndWait), as the body calls the member's hooks.
    ~CVThreadDlgPreparationBase() override;
    void StopAndWait();

    DWORD DoProcessing() override;

    bool CanStopThread() override { return true; }
    void DoStopThread() override;
    void WaitForThreadEnd() override;

    // The newest text is kept for the dialog; a message (wParam 2) goes only when none is on
    // its way and kProgressTextIntervalMs have passed since the last, so a walk of many small
    // items neither floods the dialog's queue nor relays out the text per item. False when no
    // message could be made or posted.
    bool PostProgressText(const std::wstring& text);
    // The same for the text folder + "\\" + name, made in the kept text's own storage, so
    // that a text that does not go out costs no allocation.
    bool PostProgressText(const std::wstring& folder, const std::wstring& name);
    // The newest text since the last call, for the dialog; empty when none came. The next
    // text may post again.
    std::wstring TakeProgressText();
    static constexpr std::uint64_t kProgressTextIntervalMs = 20;
    static bool EnumTreeCallback(const char* folderPath, const VDBFD* record, void* context);

    CDlgPreparationBase* GetDialog() const { return m_pDialog; }

protected:
    virtual std::wstring GetAcquireModule() const = 0;
    virtual std::uint32_t GetEnumRequest() const = 0;
    // Walks one selected row on the session; false when the walk failed. By default a folder
    // or project is enumerated and anything else is passed by.
    virtual bool WalkSelectedRow(const CRowFiles& row, CKezDbI* session);

    // Gives up the processor once kYieldIntervalMs have passed since it last did, so that a
    // long walk leaves the UI its turns without a system call per item.
    void YieldToOthers();

private:
    static constexpr std::uint64_t kYieldIntervalMs = 1;

    // Posts until it succeeds or the dialog's window is gone; false then.
    bool PostToDialog(WPARAM wParam, LPARAM lParam);
    // Under m_textLock, after the newest text was stored: whether a message goes now (then
    // marked as on its way).
    bool IsProgressTextDue();
    // Posts the message of text; false when it could not be made or posted.
    bool SendProgressText(const std::wstring& text);
    bool PostResult(DWORD result);
    // Enumerates one folder or project; false when the walk failed.
    bool Walk(SEnumTreeContext& context);
    // One enumerated object; the callback's answer.
    bool HandleItem(SEnumTreeContext& context, const VDBFD& item);

    CDlgPreparationBase* m_pDialog;
    std::mutex m_textLock;
    std::wstring m_strNewestText;
    bool m_bTextPending = false;
    bool m_bTextOnItsWay = false;
    std::uint64_t m_ui64LastTextPost = 0;
    std::uint64_t m_ui64LastYield = 0;
};
