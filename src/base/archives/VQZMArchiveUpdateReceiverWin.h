#pragma once

// Carries the archive library's callbacks from an export or import thread to the window that
// shows the run: the thread's distributor posts each callback as a heap message, the window's
// receiver takes them apart on the UI thread. Exact repeats of the last message are dropped.

#include "base/archives/VQZMArchive.h"
#include "base/options/DynamicCastEnabler.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/win/WinTypes.h"

#include <chrono>
#include <cstdint>
#include <string>

// An archive entry as a callback named it, detached from the archive so it can outlive it on
// another thread.
struct SArchiveUpdateEntry
{
    SArchiveUpdateEntry() = default;
    // A null entry gives an empty one.
    explicit SArchiveUpdateEntry(const CAFileNameBase* entry);

    bool operator==(const SArchiveUpdateEntry& other) const = default;

    std::string m_strName;     // UTF-8; empty for an entry without a name
    std::string m_strPathName; // "/" and the names from the top down
    CUUID m_uuid;
    CUUID m_folder;
    std::uint16_t m_uiType = 0;
};

// What the window's slots are given: the entry and the notification flag word.
struct SArchiveUpdateRecord
{
    SArchiveUpdateEntry m_entry;
    std::uint32_t m_uiFlags = 0;
};

// The window side: implemented by the export and import frames.
class IVQZMArchiveUpdateReceiverWin
{
public:
    virtual ~IVQZMArchiveUpdateReceiverWin() = default;
    // The place of the window's handle; read at each post, so a window gone (null) gets none.
    virtual const HWND* GetWnd() = 0;
    virtual void OnNotifyMessage(const SArchiveUpdateRecord& record) = 0;
    virtual void OnFileErrorMessage(const SArchiveUpdateRecord& record) = 0;
    virtual void OnRestoreMessage(const SArchiveUpdateRecord& record) = 0;

    // The window's handler of m_stcuiMessageOnUpdate: checks the message, calls the slot of
    // its type and deletes it. Answers 0.
    static LRESULT OnUpdateMessage(IVQZMArchiveUpdateReceiverWin& receiver, WPARAM wParam, LPARAM lParam);
};

// The thread side: the base of the export and import threads, which answer IsAborted.
class IVQZMArchiveUpdateReceiverWinDistributor : public IVQZMArchiveUpdateReceiver
{
public:
    enum EType : std::uint32_t
    {
        eNotify = 1,
        eRestore = 2,
        eFileError = 3,
        eDuplicateSelect = 4,
    };

    struct SMessageBase : public CDynamicCastEnabler
    {
        explicit SMessageBase(std::uint32_t type) : m_uiType(type) {}
        std::uint32_t m_uiType;
    };
    struct SMessage : public SMessageBase
    {
        SMessage(std::uint32_t type, SArchiveUpdateEntry entry, std::uint32_t flags)
            : SMessageBase(type), m_entry(std::move(entry)), m_uiFlags(flags)
        {
        }
        SArchiveUpdateEntry m_entry;
        std::uint32_t m_uiFlags;
    };

    // "IVQZMArchiveUpdateReceiverWinDistributor::m_stcuiMessageOnUpdate": WPARAM the message
    // object as a CDynamicCastEnabler* (owned by the receiving window), LPARAM 0.
    static const UINT m_stcuiMessageOnUpdate;

    // With a notify interval, a notification with the same flag word as the last one posted
    // that comes sooner than that after it is dropped (the library notifies every entry; the
    // window shows the latest, and a window that repaints for each would need a core of its
    // own). A new phase or outcome and the other callbacks are always posted.
    IVQZMArchiveUpdateReceiverWinDistributor(IVQZMArchiveUpdateReceiverWin& window, bool suppressRepeats,
                                             std::chrono::milliseconds notifyInterval = {});
    ~IVQZMArchiveUpdateReceiverWinDistributor() override;

    void OnNotify(CAFileNameBase* entry, std::uint32_t flags) override;
    // Answers 0.
    std::uint32_t OnRestore(CAFileNameBase* entry, std::uint32_t flags) override;
    // Answers 0, never the retry bit.
    std::uint32_t OnFileError(CAFileNameBase* entry, std::uint32_t flags) override;
    // Posts type 4 and answers the null GUID.
    GUID DoDuplicateSelect(const std::vector<GUID>& guids) override;

private:
    void PostEntry(std::uint32_t type, const CAFileNameBase* entry, std::uint32_t flags);
    void Post(SMessageBase* message);

    bool m_bSuppressRepeats;
    std::chrono::milliseconds m_notifyInterval;
    std::chrono::steady_clock::time_point m_lastNotifyPosted{};
    bool m_bNotifyPosted = false;
    std::uint32_t m_uiLastNotifyPostedFlags = 0;
    std::uint32_t m_uiLastType = eNotify;
    SArchiveUpdateEntry m_lastEntry;
    std::uint32_t m_uiLastFlags = 0;
    const HWND* m_phWnd;
};
