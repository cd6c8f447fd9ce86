#pragma once

// The coordinator of one server check: borrows a worker session for the run, runs the object
// search (whose rows go to the check window, which hands every object back through
// AddUUIDToCheck), then the check thread over the collected objects, and reports the run's
// start and end to the window. Pause, continue and stop reach whichever child runs.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/Queue.h"
#include "base/utilities/VThread.h"
#include "base/utilities/VThreadManager.h"
#include "base/utilities/VThreadStopper.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

class CKezDbServerBase;
class CVThreadDBSearchEx;
class CVThreadServerChecks;
class ICheckServerDialog;

class CVThreadCheckServerCoordinator : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>
{
public:
    // "CVThreadCheckServerCoordinator::m_stcuiEventMessage": wParam an EEventKind, lParam an
    // owned SCheckServerEvent* (CheckServerEvents.h).
    static const UINT m_stcuiEventMessage;

    enum EEventKind : WPARAM
    {
        eEventSearchOver = 1, // value: the number of phases, at least 1
        eEventFolderLinksStart = 2,
        eEventObjectDone = 3, // value: objects done in the phase (Tavik: the importer's position)
        eEventFolderLinkError = 4,
        eEventFolderLinksEnd = 5, // value: 0, or 3 for want of memory
        eEventFileLinksStart = 6,
        eEventFileLinkError = 7,
        eEventFileLinksEnd = 8,
        eEventReferencesStart = 9,
        eEventReferenceError = 10,
        eEventReferencesEnd = 11,
        eEventFoldersStart = 12,
        eEventFolderError = 13,
        eEventFoldersEnd = 14,
        eEventFileOpenStart = 15,
        eEventFileOpenError = 16,
        eEventFileOpenEnd = 17,
        eEventChecksumStart = 18,
        eEventChecksumError = 19,
        eEventChecksumEnd = 20,
        eEventTavikTotal = 21,  // value: the importer's total
        eEventTavikErrors = 22, // pTavikRows
        eEventTavikEnd = 23,
        eEventRunOver = 24,   // value: 1 when a stop had been requested
        eEventNoSession = 25, // value: 1 when a stop had been requested
    };

    // The option bits the window builds from its check boxes.
    enum EOptionBit : std::uint32_t
    {
        eOptionFileIntegrity = 1,
        eOptionFileLinks = 2,
        eOptionReferences = 4,
        eOptionFolders = 8,
        eOptionFolderLinks = 16,
        eOptionTavikTables = 32,
        eOptionTryFileOpen = 64,
        eOptionVerifyChecksum = 128,
    };

    // The kinds of check (column 33 of a check error row).
    enum ECheckKind : int
    {
        eKindSizeOrChecksum = 1,
        eKindChecksum11 = 2,
        eKindDates = 3,
        eKindFolderLink = 4,
        eKindFileLink = 5,
        eKindReference = 6,
        eKindFolderChild = 7,
        eKindFolderFile = 8,
        eKindFolderLinkMissing = 9,
        eKindTavik = 10,
        eKindFileOpen = 11,
        eKindChecksumMismatch = 12,
    };

    // Return values of DoProcessing.
    static constexpr DWORD kResultDone = 0;
    static constexpr DWORD kResultNoSession = 1;
    static constexpr DWORD kResultNoSearch = 2;
    static constexpr DWORD kResultNoChecks = 3;

    // One object to check; ordered and made unique by the UUID alone.
    struct SUUIDToCheck
    {
        CUUID uuid;
        std::uint16_t usType = 0;
        bool operator<(const SUUIDToCheck& other) const noexcept { return uuid < other.uuid; }
    };

    // An object of the running phase: points into the set, which must not change meanwhile
    // (every object is added before SetAllUUIDsAdded).
    class CQueueEntry
    {
    public:
        // A null UUID is a failed assertion; the entry then holds the null UUID.
        CQueueEntry(const CUUID* uuid, std::uint16_t type);
        const CUUID& GetUUID() const noexcept;
        std::uint16_t GetType() const noexcept { return m_usType; }

    private:
        const CUUID* m_pUUID;
        std::uint16_t m_usType;
    };

    // The thread is not started; options are EOptionBit values. The dialog must outlive the
    // thread.
    CVThreadCheckServerCoordinator(std::uint16_t serverId, ICheckServerDialog* dialog, std::uint32_t options);
    ~CVThreadCheckServerCoordinator() override;

    // The number of phases the options give (at least 1), as kind 1 carries it.
    static int CountPhases(std::uint32_t options);

    DWORD DoProcessing() override;
    void OnPaused(BYTE byPauseCode) override;
    void OnContinued() override;
    bool CanStart() override;
    void OnStopRequested() override;

    // Set by the window right after construction, before Start.
    void SetWindowHandle(HWND window) noexcept { m_hWnd = window; }
    HWND GetWindowHandle() const noexcept { return m_hWnd; }
    std::uint16_t GetServerId() const noexcept { return m_usServerId; }
    ICheckServerDialog* GetDialog() const noexcept { return m_pDialog; }

    // On the window's thread, for every object the search lists.
    void AddUUIDToCheck(const CUUID& uuid, std::uint16_t type);
    // On the window's thread when it takes the search's m_stcuiFinished: every row of the
    // search has reached the window by then, so the check thread may read the set. The
    // coordinator waits for it (or a stop) after the search ended.
    void SetAllUUIDsAdded();

    // For the check thread: fills the queue for one phase (kind 4, 5, 6, 7 or 11).
    void PrepareUUIDsToCheck(int kind);
    // The front entry of the queue, taken; a null UUID and type 0 when it is empty.
    void GetNextUUIDToCheck(CUUID& uuid, std::uint16_t& type);
    std::size_t GetQueueCount() const noexcept { return m_queue.Count(); }
    std::size_t GetSetCount() const;

    bool IsFileIntegrity() const noexcept { return m_bFileIntegrity; }
    bool IsFolderLinks() const noexcept { return m_bFolderLinks; }
    bool IsFileLinks() const noexcept { return m_bFileLinks; }
    bool IsReferences() const noexcept { return m_bReferences; }
    bool IsFolders() const noexcept { return m_bFolders; }
    bool IsTavikTables() const noexcept { return m_bTavikTables; }
    bool IsTryFileOpen() const noexcept { return m_bTryFileOpen; }
    bool IsVerifyChecksum() const noexcept { return m_bVerifyChecksum; }

    // A manual-reset event set while a stop is requested; children wait on it too.
    HANDLE GetStopEvent() const noexcept { return m_hStopEvent; }

protected:
    // Seams for tests: the children the run creates (null: could not be created).
    virtual CVThreadDBSearchEx* CreateSearchThread(CKezDbServerBase& session);
    virtual CVThreadServerChecks* CreateChecksThread(CKezDbServerBase& session);

private:
    // Posts kind and value; false (nothing kept) without a window or when the post fails.
    bool PostEvent(WPARAM kind, std::uint64_t value);
    // Runs a created child to its end and deletes it.
    void RunChild(CVThreadBase* child);
    CVThreadBase* GetRunningChild() const;
    // The option bits of the flags.
    std::uint32_t MakeOptions() const;

    const std::uint16_t m_usServerId;
    HWND m_hWnd = nullptr;
    ICheckServerDialog* const m_pDialog;
    const bool m_bFileIntegrity;
    const bool m_bFolderLinks;
    const bool m_bFileLinks;
    const bool m_bReferences;
    const bool m_bFolders;
    const bool m_bTavikTables;
    const bool m_bTryFileOpen;
    const bool m_bVerifyChecksum;

    // The objects in UUID order, each once, its first type kept; added on the window's thread
    // in the search's order and put in order when the check thread first reads them, since
    // a search of a million objects spends less appending and sorting once than inserting.
    void SettleUUIDs() const;
    mutable std::mutex m_setLock;
    mutable std::vector<SUUIDToCheck> m_setUUIDs;
    mutable bool m_bUUIDsSettled = true;
    KezUtilities::Queue<CQueueEntry> m_queue;

    // Guards the child pointers against the window's thread (pause, continue, stop).
    mutable std::mutex m_childLock;
    CVThreadDBSearchEx* m_pSearchThread = nullptr;
    CVThreadServerChecks* m_pChecksThread = nullptr;

    HANDLE m_hStopEvent = nullptr;
    HANDLE m_hAllAdded = nullptr;
};
