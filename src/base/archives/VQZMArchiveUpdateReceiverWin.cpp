/*
 * Hands archive callbacks from a worker thread to a window as heap objects carried in WPARAM. On
 * the thread side the entry callbacks go through PostEntry, which copies the entry and may drop
 * it, and then Post, which does not wait for the window, so the library gets fixed answers. On the
 * window side OnUpdateMessage checks the object's type and calls the matching slot. Ownership
 * moves with the message: Post deletes what it cannot send, OnUpdateMessage deletes what it
 * receives.
 */
#include "base/archives/VQZMArchiveUpdateReceiverWin.h"

#include "base/platform/kezarchive/AFileNameBase.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"

SArchiveUpdateEntry::SArchiveUpdateEntry(const CAFileNameBase* entry)
{
    if (entry == nullptr)
        return;
    m_strName = entry->Name();
    m_strPathName = entry->GetPathName();
    m_uuid = entry->GetUuid();
    m_folder = entry->GetFolder();
    m_uiType = entry->GetType();
}

const UINT IVQZMArchiveUpdateReceiverWinDistributor::m_stcuiMessageOnUpdate =
    kez::win::RegisterWindowMessageOwned<CDynamicCastEnabler>(
        L"IVQZMArchiveUpdateReceiverWinDistributor::m_stcuiMessageOnUpdate", kez::win::EParamOwner::WParam);

// The address of the window's handle is fetched once here and read at each post, so that place
// must stay valid as long as this object posts.
IVQZMArchiveUpdateReceiverWinDistributor::IVQZMArchiveUpdateReceiverWinDistributor(
    IVQZMArchiveUpdateReceiverWin& window, bool suppressRepeats, std::chrono::milliseconds notifyInterval)
    : m_bSuppressRepeats(suppressRepeats), m_notifyInterval(notifyInterval), m_phWnd(window.GetWnd())
{
}

IVQZMArchiveUpdateReceiverWinDistributor::~IVQZMArchiveUpdateReceiverWinDistributor() = default;

void IVQZMArchiveUpdateReceiverWinDistributor::OnNotify(CAFileNameBase* entry, std::uint32_t flags)
{
    PostEntry(eNotify, entry, flags);
}

std::uint32_t IVQZMArchiveUpdateReceiverWinDistributor::OnRestore(CAFileNameBase* entry, std::uint32_t flags)
{
    PostEntry(eRestore, entry, flags);
    return 0;
}

std::uint32_t IVQZMArchiveUpdateReceiverWinDistributor::OnFileError(CAFileNameBase* entry, std::uint32_t flags)
{
    PostEntry(eFileError, entry, flags);
    return 0;
}

GUID IVQZMArchiveUpdateReceiverWinDistributor::DoDuplicateSelect(const std::vector<GUID>&)
{
    Post(new SMessageBase(eDuplicateSelect));
    return GUID{};
}

void IVQZMArchiveUpdateReceiverWinDistributor::PostEntry(std::uint32_t type, const CAFileNameBase* entry,
                                                         std::uint32_t flags)
{
    SArchiveUpdateEntry copy(entry);
    if (m_bSuppressRepeats && type == m_uiLastType && flags == m_uiLastFlags && copy == m_lastEntry)
        return;
    // Recorded before the interval test, so a notification dropped there still counts as the last
    // one when the next is checked for a repeat.
    m_uiLastType = type;
    m_uiLastFlags = flags;
    m_lastEntry = copy;
    if (type == eNotify && m_notifyInterval.count() > 0) {
        const auto now = std::chrono::steady_clock::now();
        // With an interval of 100 ms, the same flags 40 ms after the last post are dropped. A
        // dropped one leaves m_lastNotifyPosted alone, so one 110 ms after that post goes out.
        if (m_bNotifyPosted && flags == m_uiLastNotifyPostedFlags && now - m_lastNotifyPosted < m_notifyInterval)
            return;
        m_bNotifyPosted = true;
        m_lastNotifyPosted = now;
        m_uiLastNotifyPostedFlags = flags;
    }
    Post(new SMessage(type, std::move(copy), flags));
}

void IVQZMArchiveUpdateReceiverWinDistributor::Post(SMessageBase* message)
{
    const HWND hwnd = m_phWnd != nullptr ? *m_phWnd : nullptr;
    // The pointer is turned into its base type before the cast to WPARAM, because OnUpdateMessage
    // casts back to exactly that type.
    CDynamicCastEnabler* object = message;
    if (hwnd == nullptr || !PostMessageW(hwnd, m_stcuiMessageOnUpdate, reinterpret_cast<WPARAM>(object), 0))
        delete message;
}

LRESULT IVQZMArchiveUpdateReceiverWin::OnUpdateMessage(IVQZMArchiveUpdateReceiverWin& receiver, WPARAM wParam,
                                                       LPARAM lParam)
{
    using Distributor = IVQZMArchiveUpdateReceiverWinDistributor;
    auto* object = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    if (object == nullptr || lParam != 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        delete object;
        return 0;
    }
    const auto* base = dynamic_cast<const Distributor::SMessageBase*>(object);
    if (base == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        delete object;
        return 0;
    }
    // Type eDuplicateSelect, 4, lies outside this range of 1 to 3: it reaches no slot and is just
    // deleted below.
    if (base->m_uiType >= Distributor::eNotify && base->m_uiType <= Distributor::eFileError) {
        const auto* message = dynamic_cast<const Distributor::SMessage*>(base);
        if (message == nullptr) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        } else {
            // The record is a local copy, so a slot that keeps data must copy it before it
            // returns.
            const SArchiveUpdateRecord record{message->m_entry, message->m_uiFlags};
            if (base->m_uiType == Distributor::eNotify)
                receiver.OnNotifyMessage(record);
            else if (base->m_uiType == Distributor::eRestore)
                receiver.OnRestoreMessage(record);
            else
                receiver.OnFileErrorMessage(record);
        }
    }
    delete object;
    return 0;
}
