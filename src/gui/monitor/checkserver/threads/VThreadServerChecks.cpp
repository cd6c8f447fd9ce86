/*
 * Runs the selected consistency checks of a server on a worker thread and reports findings and
 * progress to a window as posted messages. DoProcessing walks a table of phases; for each selected
 * one RunObjectPhase takes objects from the coordinator's queue one by one and passes them to the
 * check of that kind. The link and folder checks first let an enumeration callback collect UUIDs
 * in m_setWork, then empty that set while asking the session about each entry, so the set must be
 * empty before the next enumeration. Findings become rows in PostErrorRow and leave through Post,
 * which paces the thread against the dialog and gives up on a stop. The Tavik check comes last and
 * reports through the importer's progress callback.
 */
#include "gui/monitor/checkserver/threads/VThreadServerChecks.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/deploy/xml/DbErrorDetailValue.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/monitor/checkserver/threads/CheckServerDialogLink.h"
#include "gui/monitor/checkserver/threads/CheckServerEvents.h"
#include "gui/monitor/checkserver/threads/TavikServerSettings.h"
#include "gui/monitor/checkserver/threads/VThreadCheckServerCoordinator.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace {

using Coordinator = CVThreadCheckServerCoordinator;

// Row text for a file whose folder enumeration succeeded with zero links. There is no failed call
// to take an error text from in that case.
constexpr const wchar_t* kNoFolderLink = L"The file is in no folder";

// Separates folders and projects from everything else, which the checks treat as files. An entry
// stored with type 0, as OnEnumObject does, therefore counts as a file, so this test only makes
// sense on a type that really came from the server or the queue.
bool IsContainer(std::uint16_t type)
{
    return type == 1 || type == 2;
}

// The context of the folder-link look-up of the folders phase.
struct SFolderLinkMatch
{
    // Lets the callback notice a stop request in the middle of a long enumeration.
    CVThreadServerChecks* pThread = nullptr;
    // Borrowed from the caller; it has to stay valid until the enumeration returns.
    const CUUID* pFolder = nullptr;
    // The callback's only result. It stays false when the enumeration fails or is stopped, so the
    // caller must test for a stop before reading it as a missing link.
    bool bMatched = false;
};

} // namespace

// Both pointers are borrowed and may be null: the thread name then carries server id 0, and
// DoProcessing returns without checking anything. The stop event is manual-reset and starts
// unsignalled, so once set it stays set for every later wait.
CVThreadServerChecks::CVThreadServerChecks(CVThreadCheckServerCoordinator* coordinator, CKezDbServerBase* session)
    : CVThread(nullptr, CVThreadBase::kNormalPriorityLevel, 0,
               "CheckServerChecks-" + std::to_string(coordinator != nullptr ? coordinator->GetServerId() : 0), false,
               false),
      m_pCoordinator(coordinator), m_pSession(session), m_hStopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CVThreadServerChecks::~CVThreadServerChecks()
{
    // A running thread still uses the members and waits on the stop event in Post, so it is asked
    // to stop and given up to 300000 ms, five minutes, before the handle is closed.
    if (IsRunning()) {
        Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), 300000);
    }
    if (m_hStopEvent != nullptr)
        CloseHandle(m_hStopEvent);
}

// Wakes a Post that is waiting for the dialog's pacing. The stop flag alone would not be noticed
// until that wait had ended.
void CVThreadServerChecks::OnStopRequested()
{
    if (m_hStopEvent != nullptr)
        SetEvent(m_hStopEvent);
}

// Builds the row of one finding; the caller owns it. Returns null when memory runs out. A null
// other leaves out the other-object column, whereas a pointer to a default UUID adds it. A null
// session gives a row with neither error detail nor the columns filled from the server.
CRowFilesForVListCtrlCoIS* CVThreadServerChecks::MakeErrorRow(std::uint16_t serverId, const CUUID& uuid,
                                                              std::uint16_t type, const std::wstring& text, int kind,
                                                              const CUUID* other, CKezDbServerBase* session)
{
    try {
        // The error of the finding, read before the completion below asks the server again.
        SDbErrorDetail detail;
        if (session != nullptr)
            detail.detail = session->GetLastErrorDetail().GetDetail();
        auto* row = new CRowFilesForVListCtrlCoIS(serverId, uuid, std::wstring(), type, 0, false);
        row->AddColumn(eColCheckErrorText, text);
        row->AddColumn(eColCheckErrorDetail, detail);
        row->AddColumn(eColCheckKind, kind);
        if (other != nullptr)
            row->AddColumn(eColCheckOtherObject, *other);
        // Folders and projects need a different set of columns from files, hence the request
        // chosen by type.
        if (session != nullptr)
            row->FillColumns(session, IsContainer(type) ? kFolderRowRequest : kFileRowRequest, false, nullptr);
        return row;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Must be called straight after the failing session call, because the next call may replace the
// session's last error. Gives an empty text without a session.
std::wstring CVThreadServerChecks::LastErrorText() const
{
    return m_pSession != nullptr ? kez::utils::FromUtf8(m_pSession->GetLastErrorStr()) : std::wstring();
}

// Takes ownership of the event. It passes to the window only when the message was posted; on every
// false return the unique_ptr deletes it here. False means no window, a stop, or a failed post.
bool CVThreadServerChecks::Post(WPARAM kind, std::unique_ptr<SCheckServerEvent> event)
{
    const HWND window = m_pCoordinator->GetWindowHandle();
    if (window == nullptr || IsStopSet())
        return false;
    Sleep(0);
    ICheckServerDialog* dialog = m_pCoordinator->GetDialog();
    // Holds the thread back until the dialog is ready for another message. The stop event is
    // handed over so that the wait can end early; without a dialog there is no pacing.
    if (dialog != nullptr && !dialog->WaitForPostingNextErrorMsg(m_hStopEvent))
        return false;
    // A stop may have arrived during the wait, so it is tested again before anything is put in the
    // window's queue.
    if (IsStopSet())
        return false;
    if (PostMessageW(window, CVThreadCheckServerCoordinator::m_stcuiEventMessage, kind,
                     reinterpret_cast<LPARAM>(event.get())) == FALSE)
        return false;
    // Released only after the successful post: earlier, a failed post would leak the event;
    // without it, the event would be deleted while the window still uses it.
    static_cast<void>(event.release()); // the window owns it now
    return true;
}

// Sends a bare number, such as a total or a count. A failed allocation just loses this message and
// returns false, unlike a lost finding, which ends the phase.
bool CVThreadServerChecks::PostValue(WPARAM kind, std::uint64_t value)
{
    std::unique_ptr<SCheckServerEvent> event(new (std::nothrow) SCheckServerEvent);
    if (!event)
        return false;
    event->ullValue = value;
    return Post(kind, std::move(event));
}

// Turns a finding into a row and posts it. ePhaseNoRow means that memory ran out for the event or
// the row. The result of Post is not passed on: an unposted row ends the check only if a stop is
// set.
CVThreadServerChecks::EPhaseResult CVThreadServerChecks::PostErrorRow(WPARAM errorKind, const CUUID& uuid,
                                                                      std::uint16_t type, const std::wstring& text,
                                                                      int kind, const CUUID* other)
{
    std::unique_ptr<SCheckServerEvent> event(new (std::nothrow) SCheckServerEvent);
    if (!event)
        return ePhaseNoRow;
    event->pRow.reset(MakeErrorRow(m_pCoordinator->GetServerId(), uuid, type, text, kind, other, m_pSession));
    if (!event->pRow)
        return ePhaseNoRow;
    Post(errorKind, std::move(event));
    return IsStopSet() ? ePhaseStopped : ePhaseDone;
}

// Enumeration callback for links and references: collects UUIDs only, with type 0, as its users
// never look at the type. The session is asked about the entries after the enumeration has
// returned. Returning false ends the enumeration on a stop.
bool CVThreadServerChecks::OnEnumObject(const char*, const VDBFD* record, void* context)
{
    auto* thread = static_cast<CVThreadServerChecks*>(context);
    if (thread == nullptr || thread->IsStopSet())
        return false;
    Sleep(0);
    if (record != nullptr)
        thread->m_setWork.insert(SWorkEntry{record->uuid, 0});
    return true;
}

// Like OnEnumObject, but keeps the record's type, which CheckFolder needs to tell containers from
// files in a listing.
bool CVThreadServerChecks::OnEnumTreeObject(const char*, const VDBFD* record, void* context)
{
    auto* thread = static_cast<CVThreadServerChecks*>(context);
    if (thread == nullptr || thread->IsStopSet())
        return false;
    Sleep(0);
    if (record != nullptr)
        thread->m_setWork.insert(SWorkEntry{record->uuid, record->type});
    return true;
}

// Runs the selected phases in table order, then the Tavik check. Running out of memory gives
// kResultNoRow and skips everything that is left; a stop also skips the rest but returns
// kResultDone, as does a missing coordinator or session.
DWORD CVThreadServerChecks::DoProcessing()
{
    if (m_pCoordinator == nullptr || m_pSession == nullptr)
        return kResultDone;
    // One table line per phase: whether it was chosen, the object kind to queue, and the messages
    // for its start, its findings and its end.
    struct SPhase
    {
        bool selected;
        int kind;
        WPARAM start;
        WPARAM error;
        WPARAM end;
    };
    const bool verify = m_pCoordinator->IsVerifyChecksum();
    // Opening files and verifying checksums share the last line, since a checksum needs the file
    // opened anyway. If both are chosen, the files are walked once and the checksum messages are
    // used.
    const SPhase phases[] = {
        {m_pCoordinator->IsFolderLinks(), Coordinator::eKindFolderLink, Coordinator::eEventFolderLinksStart,
         Coordinator::eEventFolderLinkError, Coordinator::eEventFolderLinksEnd},
        {m_pCoordinator->IsFileLinks(), Coordinator::eKindFileLink, Coordinator::eEventFileLinksStart,
         Coordinator::eEventFileLinkError, Coordinator::eEventFileLinksEnd},
        {m_pCoordinator->IsReferences(), Coordinator::eKindReference, Coordinator::eEventReferencesStart,
         Coordinator::eEventReferenceError, Coordinator::eEventReferencesEnd},
        {m_pCoordinator->IsFolders(), Coordinator::eKindFolderChild, Coordinator::eEventFoldersStart,
         Coordinator::eEventFolderError, Coordinator::eEventFoldersEnd},
        {m_pCoordinator->IsTryFileOpen() || verify, Coordinator::eKindFileOpen,
         verify ? Coordinator::eEventChecksumStart : Coordinator::eEventFileOpenStart,
         verify ? Coordinator::eEventChecksumError : Coordinator::eEventFileOpenError,
         verify ? Coordinator::eEventChecksumEnd : Coordinator::eEventFileOpenEnd},
    };
    for (const SPhase& phase : phases) {
        if (!phase.selected)
            continue;
        if (IsStopSet())
            return kResultDone;
        const EPhaseResult result = RunObjectPhase(phase.kind, phase.start, phase.error, phase.end);
        if (result == ePhaseNoRow)
            return kResultNoRow;
        if (result == ePhaseStopped)
            return kResultDone;
    }
    if (m_pCoordinator->IsTavikTables() && !IsStopSet())
        RunTavikPhase();
    return kResultDone;
}

// Runs one phase over the coordinator's queue. A finished phase posts its end message with 0, one
// that ran out of memory with kEndOutOfMemory, and a stopped one posts no end message.
CVThreadServerChecks::EPhaseResult CVThreadServerChecks::RunObjectPhase(int kind, WPARAM startKind, WPARAM errorKind,
                                                                        WPARAM endKind)
{
    // Entries left from elsewhere would be checked as if they belonged to the first object, so
    // they are dropped for every kind; only the file-link and file-open phases also report them.
    if (!m_setWork.empty()) {
        if (kind == Coordinator::eKindFileLink || kind == Coordinator::eKindFileOpen)
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"CVThreadServerChecks: working set not empty", true);
        m_setWork.clear();
    }
    m_pCoordinator->PrepareUUIDsToCheck(kind);
    // Read before the first object is taken, because taking objects shrinks the queue. The total
    // also decides below which object is the last.
    const std::size_t total = m_pCoordinator->GetQueueCount();
    PostValue(startKind, total);
    m_uiCount = 0;
    // Progress goes out at most every kProgressIntervalMs and for the phase's last object: one
    // message per object would make the dialog's pacing (a pause every 91st message) sleep for
    // many minutes on a large server. Findings are posted as they come.
    ULONGLONG lastProgress = 0;
    EPhaseResult result = ePhaseDone;
    for (;;) {
        PausePoint();
        if (IsStopSet()) {
            result = ePhaseStopped;
            break;
        }
        Sleep(0);
        CUUID uuid;
        std::uint16_t type = 0;
        m_pCoordinator->GetNextUUIDToCheck(uuid, type);
        // A null UUID is the queue's end mark and finishes the phase normally.
        if (uuid.IsNull())
            break;
        // Only the folder phase expects containers. A mismatch is reported, but the object is
        // still checked.
        if (IsContainer(type) != (kind == Coordinator::eKindFolderChild))
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVThreadServerChecks: object of the wrong type", true);
        switch (kind) {
        case Coordinator::eKindFolderLink:
            result = CheckFolderLinks(uuid, type, errorKind);
            break;
        case Coordinator::eKindFileLink:
        case Coordinator::eKindReference:
            result = CheckLinkTargets(uuid, type, kind, errorKind);
            break;
        case Coordinator::eKindFolderChild:
            result = CheckFolder(uuid, type, errorKind);
            break;
        default:
            result = CheckFileOpen(uuid, type, errorKind);
            break;
        }
        // Cleared before the result is tested, so that a check which returned early leaves no
        // entries behind for a later object or phase.
        m_setWork.clear();
        if (result != ePhaseDone)
            break;
        ++m_uiCount;
        const ULONGLONG now = GetTickCount64();
        // With a total of 250, the message for object 250 goes out even if the previous one was
        // sent a moment ago, so the display ends on the full count. As lastProgress starts at 0,
        // the first object is normally reported at once too.
        if (m_uiCount >= total || now - lastProgress >= kProgressIntervalMs) {
            lastProgress = now;
            PostValue(Coordinator::eEventObjectDone, m_uiCount);
        }
    }
    // What a stopped phase left queued is of no use to the next one.
    for (CUUID rest; m_pCoordinator->GetQueueCount() != 0;) {
        std::uint16_t type = 0;
        m_pCoordinator->GetNextUUIDToCheck(rest, type);
    }
    if (result == ePhaseStopped)
        return result;
    PostValue(endKind, result == ePhaseNoRow ? kEndOutOfMemory : 0);
    return result;
}

// Checks that every folder the file claims to be in can name the file. If the enumeration fails,
// the folders collected up to then are still checked.
CVThreadServerChecks::EPhaseResult CVThreadServerChecks::CheckFolderLinks(const CUUID& file, std::uint16_t type,
                                                                          WPARAM errorKind)
{
    CVDBFile dbFile(m_pSession);
    const int links = dbFile.EnumFolderLinks(file, &CVThreadServerChecks::OnEnumObject, this, 0);
    if (links == -1)
        m_pSession->GetLastError();
    if (IsStopSet())
        return ePhaseStopped;
    // A file in no folder at all is lost to every view but a search of the whole server: one
    // row, which the fix answers by restoring the file into a folder.
    if (links == 0 && !IsContainer(type)) {
        const CUUID noFolder;
        return PostErrorRow(errorKind, file, type, kNoFolderLink, Coordinator::eKindFolderLink, &noFolder);
    }
    while (!m_setWork.empty()) {
        if (IsStopSet())
            return ePhaseStopped;
        // The entry is copied and erased before it is checked, so each pass shortens the set and
        // the loop ends whatever the check finds.
        const CUUID folder = m_setWork.begin()->uuid;
        m_setWork.erase(m_setWork.begin());
        // The name of the file as seen within that folder; an empty one means the link does not
        // resolve and is the finding.
        if (!m_pSession->GetName(folder, file).empty())
            continue;
        const EPhaseResult result =
            PostErrorRow(errorKind, file, type, LastErrorText(), Coordinator::eKindFolderLink, &folder);
        if (result != ePhaseDone)
            return result;
    }
    return ePhaseDone;
}

// Serves both the file-link and the reference phase: kind selects the enumeration and is also
// written to the row. A target without a name on the server counts as missing, and the file
// holding the link becomes the row's object.
CVThreadServerChecks::EPhaseResult CVThreadServerChecks::CheckLinkTargets(const CUUID& file, std::uint16_t type,
                                                                          int kind, WPARAM errorKind)
{
    CVDBFile dbFile(m_pSession);
    const int found = kind == Coordinator::eKindFileLink
                          ? dbFile.EnumFileLinks(file, &CVThreadServerChecks::OnEnumObject, this, 0, 0)
                          : dbFile.EnumReferences(file, &CVThreadServerChecks::OnEnumObject, this, 0, 0);
    if (found == -1)
        m_pSession->GetLastError();
    if (IsStopSet())
        return ePhaseStopped;
    while (!m_setWork.empty()) {
        if (IsStopSet())
            return ePhaseStopped;
        const CUUID target = m_setWork.begin()->uuid;
        m_setWork.erase(m_setWork.begin());
        if (!m_pSession->GetName(target).empty())
            continue;
        const EPhaseResult result = PostErrorRow(errorKind, file, type, LastErrorText(), kind, &target);
        if (result != ePhaseDone)
            return result;
    }
    return ePhaseDone;
}

// Checks both listings of a folder. They share m_setWork, so the first loop must empty it before
// the second enumeration fills it. For a child of the wrong type the row's object is the folder
// and the child is the other object; for a file lacking the back link it is the other way round.
CVThreadServerChecks::EPhaseResult CVThreadServerChecks::CheckFolder(const CUUID& folder, std::uint16_t type,
                                                                     WPARAM errorKind)
{
    // The sub-folder listing: only folders and projects belong there.
    if (m_pSession->EnumTree(folder, &CVThreadServerChecks::OnEnumTreeObject, this, eRequestType, 3, 0, nullptr) == -1)
        m_pSession->GetLastError();
    while (!m_setWork.empty()) {
        const SWorkEntry child = *m_setWork.begin();
        m_setWork.erase(m_setWork.begin());
        if (IsContainer(child.usType))
            continue;
        const EPhaseResult result =
            PostErrorRow(errorKind, folder, type, LastErrorText(), Coordinator::eKindFolderChild, &child.uuid);
        if (result != ePhaseDone)
            return result;
    }
    // The first loop does not test for a stop itself, so this keeps a stopped thread from starting
    // the second listing.
    if (IsStopSet())
        return ePhaseStopped;

    // The file listing: only files, each of which lists the folder among its folder links.
    if (m_pSession->EnumTree(folder, &CVThreadServerChecks::OnEnumTreeObject, this, eRequestType, 4, 0, nullptr) == -1)
        m_pSession->GetLastError();
    while (!m_setWork.empty()) {
        const SWorkEntry child = *m_setWork.begin();
        m_setWork.erase(m_setWork.begin());
        if (IsStopSet())
            return ePhaseStopped;
        if (IsContainer(child.usType)) {
            const EPhaseResult result =
                PostErrorRow(errorKind, folder, type, LastErrorText(), Coordinator::eKindFolderFile, &child.uuid);
            if (result != ePhaseDone)
                return result;
            continue;
        }
        // Looks for this folder among the file's own folder links. The callback ends the
        // enumeration at the first match, so bMatched decides and not the returned count.
        SFolderLinkMatch match;
        match.pThread = this;
        match.pFolder = &folder;
        CVDBFile dbFile(m_pSession);
        const int found = dbFile.EnumFolderLinks(
            child.uuid,
            +[](const char*, const VDBFD* record, void* context) {
                auto* state = static_cast<SFolderLinkMatch*>(context);
                if (state->pThread->IsStopSet())
                    return false;
                Sleep(0);
                if (record != nullptr && record->uuid == *state->pFolder) {
                    state->bMatched = true;
                    return false;
                }
                return true;
            },
            &match, 0);
        if (found == -1)
            m_pSession->GetLastError();
        // Has to come before the match test: a look-up cut short by a stop also leaves bMatched
        // false and would be taken for a missing link.
        if (IsStopSet())
            return ePhaseStopped;
        if (match.bMatched)
            continue;
        const EPhaseResult result = PostErrorRow(errorKind, child.uuid, child.usType, LastErrorText(),
                                                 Coordinator::eKindFolderLinkMissing, &folder);
        if (result != ePhaseDone)
            return result;
    }
    return ePhaseDone;
}

// Opens the file for reading and, if asked, recalculates its checksum. A file that cannot be
// opened gives a row and is neither verified nor closed.
CVThreadServerChecks::EPhaseResult CVThreadServerChecks::CheckFileOpen(const CUUID& file, std::uint16_t type,
                                                                       WPARAM errorKind)
{
    CVDBFile dbFile(m_pSession);
    if (dbFile.Open(file, CVDBFile::eOpenRead, -1, nullptr, 0) != 0) {
        const EPhaseResult result = PostErrorRow(Coordinator::eEventFileOpenError, file, type, L"File corrupt",
                                                 Coordinator::eKindFileOpen, nullptr);
        return result != ePhaseDone ? result : (IsStopSet() ? ePhaseStopped : ePhaseDone);
    }
    EPhaseResult result = ePhaseDone;
    if (m_pCoordinator->IsVerifyChecksum()) {
        const CCRC64 stored = dbFile.GetCheckSum(CUUID());
        // A stored checksum equal to CCRC64(1, 1) is exempt: nothing is calculated and no row is
        // made.
        if (!(stored == CCRC64(1, 1))) {
            CCRC64 computed;
            bool versionUnitAdded = false;
            const int computedResult = dbFile.CalcCheckSum(computed, nullptr, &versionUnitAdded);
            // A calculation that fails is reported as a mismatch as well. The stored checksum is
            // asked for again here instead of reusing the value read before the calculation;
            // versionUnitAdded only changes the text of the row.
            if (computedResult != 0 || !(computed == dbFile.GetCheckSum(CUUID())))
                result = PostErrorRow(errorKind, file, type,
                                      versionUnitAdded
                                          ? L"File checksum mismatch because version unit was added in calculation"
                                          : L"File checksum mismatch",
                                      Coordinator::eKindChecksumMismatch, nullptr);
        }
    }
    // Reached with or without a mismatch, so a file that was opened is closed again before the
    // result is returned.
    dbFile.Close(nullptr, false);
    if (result == ePhaseDone && IsStopSet())
        return ePhaseStopped;
    return result;
}

// Importer callback; context is the thread given to the importer. The total is sent as long as the
// count is 0: for progress 0, 5, 9 of 200 it goes out with the first two calls and not with the
// third.
void CVThreadServerChecks::OnTavikProgress(TalmoQZImporterWrapper::EProgressInfo,
                                           const TalmoQZImporterWrapper::IImporter::SProgressData& progress,
                                           void* context)
{
    auto* thread = static_cast<CVThreadServerChecks*>(context);
    if (thread == nullptr)
        return;
    if (thread->m_uiCount == 0)
        thread->PostValue(Coordinator::eEventTavikTotal,
                          static_cast<std::uint64_t>(std::max<std::int64_t>(progress.iMaximum, 0)));
    // Limits the count to 32 bits: -1 gives 0, and 5000000000 gives 4294967295 instead of wrapping
    // round.
    thread->m_uiCount = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(progress.iCurrent, 0, std::numeric_limits<std::uint32_t>::max()));
    thread->PostValue(Coordinator::eEventObjectDone, thread->m_uiCount);
}

// Runs the importer's integrity check and posts its rows as one table. The end message is sent
// even when there were no settings or no rows, so the window sees the phase finish unless a stop
// prevents posting.
void CVThreadServerChecks::RunTavikPhase()
{
    // OnTavikProgress relies on 0 here to recognise the start and send the total; the count of the
    // previous phase would suppress it.
    m_uiCount = 0;
    TalmoQZImporterWrapper::IImporter::SCallbacks callbacks;
    // The callbacks that are not needed are set to functions that do nothing; only progress is
    // passed on.
    callbacks.pfnLog = [](const std::wstring&, TalmoQZImporterWrapper::EImportLogLevel, void*) {};
    callbacks.pfnStatus = [](TalmoQZImporterWrapper::EStatusInfo, void*) {};
    callbacks.pfnTotalCount = [](std::int64_t, void*) {};
    callbacks.pfnTargetInfo = [](const TalmoQZImporterWrapper::TableList&, void*) {};
    callbacks.pfnProgress = &CVThreadServerChecks::OnTavikProgress;
    std::optional<TalmoQZImporterWrapper::SImporterSettingsNative> settings =
        kez::monitor::MakeTavikSettings(m_pCoordinator->GetServerId());
    // Without the server to name to the importer, nothing is checked.
    if (settings) {
        TalmoQZImporterWrapper::IImporter importer(callbacks, this);
        static_cast<void>(importer.Init(*settings, true));
        TalmoQZImporterWrapper::TextTable rows = importer.CheckTavikDataIntegrity();
        // An empty table means no findings, and no message is sent for it.
        if (!rows.empty()) {
            std::unique_ptr<SCheckServerEvent> event(new (std::nothrow) SCheckServerEvent);
            if (event) {
                event->pTavikRows = std::make_unique<TalmoQZImporterWrapper::TextTable>(std::move(rows));
                Post(Coordinator::eEventTavikErrors, std::move(event));
            }
        }
    }
    PostValue(Coordinator::eEventTavikEnd, 0);
}
