/*
 * Repairs the findings of a server check row by row on a worker thread, and on request cleans up
 * the Tavik tables afterwards. The thread borrows one worker session, picks a repair by the row's
 * check kind, writes the outcome back into the row and posts it to the window. It then waits, for
 * a limited time, until the window signals that it may go on. Rows are shared with the window, so
 * they are read and written under its row lock, which is not held while the server works. Objects
 * with several findings that the same restore would mend are restored once and the result is
 * reused.
 */
#include "gui/monitor/checkserver/threads/VThreadFixErrors.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/deploy/xml/DbErrorDetailValue.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/monitor/checkserver/threads/CheckServerEvents.h"
#include "gui/monitor/checkserver/threads/TavikServerSettings.h"
#include "gui/monitor/checkserver/threads/VThreadCheckServerCoordinator.h"
#include "gui/monitor/checkserver/threads/VThreadServerChecks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

namespace {

using Coordinator = CVThreadCheckServerCoordinator;

// Holds the window's row lock, when there is one, for one read or write of a row.
class CRowGuard
{
public:
    // A null lock is allowed and makes the guard do nothing, so callers need not check whether the
    // window supplied one.
    explicit CRowGuard(std::recursive_mutex* lock) : m_pLock(lock)
    {
        if (m_pLock != nullptr)
            m_pLock->lock();
    }
    ~CRowGuard()
    {
        if (m_pLock != nullptr)
            m_pLock->unlock();
    }
    // A copied guard would unlock the same mutex a second time, hence neither copy nor assignment.
    CRowGuard(const CRowGuard&) = delete;
    CRowGuard& operator=(const CRowGuard&) = delete;

private:
    std::recursive_mutex* m_pLock;
};

// Tells which kinds may share one result per object. On a server with m_bSupports7 these four are
// all repaired by RestoreFile on the row's UUID, so a file with one row of kind 1 and one of kind
// 5 is restored for the first row and the second takes over that result. A kind whose repair also
// depends on column 34 must not be added.
bool UsesResultCache(int kind)
{
    return kind == Coordinator::eKindSizeOrChecksum || kind == Coordinator::eKindFolderLink ||
           kind == Coordinator::eKindFileLink || kind == Coordinator::eKindReference;
}

// Column 34, or none (a failed assertion) when it is missing, not a UUID, or null where
// mayBeNull is false.
std::optional<CUUID> GetOtherObject(const CRowFilesForVListCtrlCoIS& row, bool mayBeNull)
{
    AD<CUUID>* holder = row.GetColumnHolder<CUUID>(eColCheckOtherObject);
    // Three states count as missing: no column, a column without a value, and a null UUID where
    // the caller cannot use one. The checks run in this order because each one dereferences what
    // the one before has tested.
    if (holder == nullptr || holder->Get() == nullptr || (!mayBeNull && holder->Get()->IsNull())) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVThreadFixErrors: no other object in column 34", true);
        return std::nullopt;
    }
    return *holder->Get();
}

// The object a row is about and the other object of its finding, read under the row lock; none
// without column 34.
struct SFinding
{
    // Both UUIDs are copies, so the repair can go on using them after the row lock is released.
    CUUID object;
    CUUID other;
};
std::optional<SFinding> ReadFinding(std::recursive_mutex* lock, const CRowFilesForVListCtrlCoIS& row,
                                    bool mayBeNull = false)
{
    // The guard covers both columns, so the pair comes from one state of the row, and it ends with
    // this function, before any server call is made.
    CRowGuard guard(lock);
    std::optional<CUUID> other = GetOtherObject(row, mayBeNull);
    if (!other)
        return std::nullopt;
    return SFinding{row.GetUUID(), *other};
}

} // namespace

// The event is auto-reset and starts signalled: the first row passes its wait at once, and every
// later wait needs a new signal. The rows are not copied; the thread works on the caller's
// container through the pointer.
CVThreadFixErrors::CVThreadFixErrors(std::uint16_t serverId, Rows* rows, bool tavikCleanup)
    : CVThread(nullptr, CVThreadBase::kNormalPriorityLevel, 0, "CVThread", false, false), m_usServerId(serverId),
      m_pRows(rows), m_bTavikCleanup(tavikCleanup), m_hContinue(CreateEventW(nullptr, FALSE, TRUE, nullptr))
{
}

CVThreadFixErrors::~CVThreadFixErrors()
{
    // The running thread still uses the members and waits on m_hContinue, so it is asked to stop
    // and given up to 300000 ms (five minutes) to end before the handle is closed.
    if (IsRunning()) {
        Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), 300000);
    }
    if (m_hContinue != nullptr)
        CloseHandle(m_hContinue);
}

void CVThreadFixErrors::OnStopRequested()
{
    // The thread may be waiting for the window's answer to a row. Waking it lets the loop reach
    // its stop check at once instead of after the timeout.
    SignalToContinueProcessing();
}

void CVThreadFixErrors::SignalToContinueProcessing()
{
    if (m_hContinue != nullptr)
        SetEvent(m_hContinue);
}

bool CVThreadFixErrors::WaitForSignalToContinueProcessing()
{
    // True only when the signal arrived in time; a timeout and a missing event both give false. A
    // successful wait uses up the signal, because the event resets itself.
    return m_hContinue != nullptr && WaitForSingleObject(m_hContinue, kAnswerTimeoutMs) == WAIT_OBJECT_0;
}

// The return value tells whether the row has the flag at all, and the parameter carries its value.
// A row without it reads as not fixed, which FixErrors uses to add the column.
bool CVThreadFixErrors::GetIsFixed(const CRowFilesForVListCtrlCoIS& row, bool& fixed)
{
    AD<bool>* holder = row.GetColumnHolder<bool>(eColCheckFixed);
    if (holder == nullptr || holder->Get() == nullptr) {
        fixed = false;
        return false;
    }
    fixed = *holder->Get();
    return true;
}

// Takes no lock itself; FixErrors calls it under the row guard. When either column is missing,
// kind becomes 0, which RunRepairStep has no repair for, so such a row passes through with its
// flag unchanged. The detail is left as the caller passed it.
bool CVThreadFixErrors::GetDBErrorDetail(const CRowFilesForVListCtrlCoIS& row, SDbErrorDetail& detail, int& kind)
{
    AD<SDbErrorDetail>* detailHolder = row.GetColumnHolder<SDbErrorDetail>(eColCheckErrorDetail);
    AD<int>* kindHolder = row.GetColumnHolder<int>(eColCheckKind);
    if (detailHolder == nullptr || detailHolder->Get() == nullptr || kindHolder == nullptr ||
        kindHolder->Get() == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVThreadFixErrors: row without error detail or kind", true);
        kind = 0;
        return false;
    }
    detail = *detailHolder->Get();
    kind = *kindHolder->Get();
    return true;
}

// Sets flag and colour together so that they cannot disagree. The caller holds the row lock, as
// FixErrors does.
void CVThreadFixErrors::SetStatusErrorProcessed(CRowFilesForVListCtrlCoIS& row, bool fixed)
{
    row.SetOrAddColumn(eColCheckFixed, fixed);
    static_cast<CColorable&>(row).SetColor(CVListCtrlColor(fixed ? kColourFixed : kColourNotFixed, true), 0, 2);
}

void CVThreadFixErrors::WriteErrorColumns(CRowFilesForVListCtrlCoIS& row, const SDbErrorDetail& detail,
                                          const std::wstring& text)
{
    CRowGuard guard(m_pRowLock);
    row.SetOrAddColumn(eColCheckFixErrorDetail, detail);
    row.SetOrAddColumn(eColCheckFixErrorText, text);
}

void CVThreadFixErrors::WriteErrorText(CRowFilesForVListCtrlCoIS& row, const std::wstring& text)
{
    CRowGuard guard(m_pRowLock);
    row.SetOrAddColumn(eColCheckFixErrorText, text);
}

// Copies the session's last error into the row, so it has to run before another call on the
// session can replace that error. It returns false in every case, which lets a repair end with it
// as its own failed result.
bool CVThreadFixErrors::RecordError(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row)
{
    SDbErrorDetail detail;
    detail.detail = session.GetLastErrorDetail().GetDetail();
    WriteErrorColumns(row, detail, kez::utils::FromUtf8(session.GetLastErrorStr()));
    return false;
}

bool CVThreadFixErrors::PostEvent(WPARAM kind, std::uint64_t value)
{
    if (m_hWnd == nullptr)
        return false;
    // The event belongs to this thread until the post succeeds. On a failed post the unique_ptr
    // frees it, since no window will ever receive the pointer.
    std::unique_ptr<SFixErrorsEvent> event(new (std::nothrow) SFixErrorsEvent);
    if (!event)
        return false;
    event->ullValue = value;
    if (PostMessageW(m_hWnd, m_stcuiEventMessage, kind, reinterpret_cast<LPARAM>(event.get())) == FALSE)
        return false;
    static_cast<void>(event.release()); // the window owns it now
    return true;
}

// The cleanup does not depend on the result of FixErrors: it also runs when there were no rows or
// no session could be borrowed. The finished event comes last, so the window gets it after the
// events of both parts, with value 1 if a stop was requested.
DWORD CVThreadFixErrors::DoProcessing()
{
    const DWORD result = FixErrors();
    if (m_bTavikCleanup)
        CleanupTavikTables();
    PostEvent(eEventFinished, IsStopRequested(nullptr) ? 1 : 0);
    return result;
}

DWORD CVThreadFixErrors::FixErrors()
{
    // Results are valid for one run only. An entry left from an earlier run would make a row take
    // over an old outcome without any repair being tried.
    if (!m_mapResults.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"CVThreadFixErrors: result cache not empty", true);
        m_mapResults.clear();
    }
    if (m_pRows == nullptr || m_pRows->empty())
        return kResultDone;
    CVAcquireWorkerSession borrowed(L"CVThreadFixErrors::DoProcessing", m_usServerId, nullptr,
                                    L"Sorry,\nfixing errors cannot be done!\n\nReason:\nThe Kez QZ server is not "
                                    L"available anymore!",
                                    L"Sorry,\nfixing errors cannot be done right now!\n\nReason:\nNo worker session "
                                    L"could be acquired.\nPlease wait until another job is done and then try again.");
    CKezDbServerBase* session = borrowed.GetSession();
    if (session == nullptr) {
        PostEvent(eEventNoSession, IsStopRequested(nullptr) ? 1 : 0);
        return kResultNoSession;
    }
    m_version = session->GetServerVersion(false);
    // This flag decides between RestoreFile and the older ways of repair, and whether results are
    // cached, so it has to be set before the first row is handled.
    m_bSupports7 = CKezDbI::Supports(m_version, CVDBConstants::eFeatureCheckServer, nullptr);
    // Runs before the first repair, so it can only meet copies of earlier runs and not one that
    // this run leaves behind for the user.
    ClearLostResaveCopies(*session);

    const std::uint64_t total = m_pRows->size();
    std::uint64_t processed = 0;
    for (CRowFilesForVListCtrlCoIS* row : *m_pRows) {
        // Paces the thread to the window: after each posted row it waits for the window to take
        // it. The result is not used, so a window that does not answer delays a row by at most
        // kAnswerTimeoutMs instead of halting the run. The stop check comes after both waits to
        // catch a stop requested during them.
        WaitForSignalToContinueProcessing();
        PausePoint();
        if (IsStopRequested(nullptr))
            break;
        if (row == nullptr)
            continue;
        bool fixed = false;
        int kind = 0;
        CUUID uuid;
        {
            CRowGuard guard(m_pRowLock);
            // The flag already in the row is the starting value; it survives when the kind has no
            // repair step.
            if (!GetIsFixed(*row, fixed))
                row->AddColumn(eColCheckFixed, false);
            SDbErrorDetail detail;
            GetDBErrorDetail(*row, detail, kind);
            uuid = row->GetUUID();
        }
        // Without m_bSupports7 the kinds are not all repaired by the same call, so one result says
        // nothing about another row of the same object, and the cache is neither searched nor
        // filled.
        const bool cached = m_bSupports7 && UsesResultCache(kind);
        auto found = cached ? m_mapResults.find(uuid) : m_mapResults.end();
        if (found != m_mapResults.end()) {
            fixed = found->second.bResult;
            // The row takes over the reason as well, so that every finding of the object shows why
            // the shared restore failed, not just the first one.
            if (!fixed)
                WriteErrorColumns(*row, found->second.detail, found->second.strText);
        } else {
            bool stepped = true;
            const bool result = RunRepairStep(*session, *row, kind, stepped);
            // If no step ran, result is merely a placeholder. Taking it over would turn a row
            // already marked fixed into a failed one.
            if (stepped)
                fixed = result;
            if (cached) {
                SCachedResult entry;
                entry.bResult = fixed;
                // The repair step has written its error into the row, not returned it, so the
                // reason is read back from there for the object's later rows.
                if (!fixed) {
                    CRowGuard guard(m_pRowLock);
                    entry.detail = row->GetColumn<SDbErrorDetail>(eColCheckFixErrorDetail);
                    entry.strText = row->GetColumn<std::wstring>(eColCheckFixErrorText);
                }
                if (!m_mapResults.emplace(uuid, std::move(entry)).second)
                    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"CVThreadFixErrors: result cached twice", true);
            }
        }
        {
            CRowGuard guard(m_pRowLock);
            // A row repaired now keeps no reason of an earlier failed repair.
            if (fixed) {
                row->RemoveValue(eColCheckFixErrorDetail);
                row->RemoveValue(eColCheckFixErrorText);
            }
            SetStatusErrorProcessed(*row, fixed);
        }
        ++processed;
        if (m_hWnd != nullptr) {
            std::unique_ptr<SFixErrorsEvent> event(new (std::nothrow) SFixErrorsEvent);
            if (event) {
                // The event carries the window's own row pointer, not a copy. Flag, colour and
                // error columns are complete by now, so the window can redraw the row from it.
                event->pRow = row;
                event->ullProcessed = processed;
                event->ullTotal = total;
                if (PostMessageW(m_hWnd, m_stcuiEventMessage, eEventRowProcessed,
                                 reinterpret_cast<LPARAM>(event.get())) != FALSE)
                    static_cast<void>(event.release()); // the window owns it now
            }
        }
        if (processed == total)
            break;
    }
    m_mapResults.clear();
    return kResultDone;
}

// Sets stepped to tell "tried and failed" from "nothing to try", as both return false. Kinds
// outside the switch, including the 0 of a row without a kind, count as nothing to try.
bool CVThreadFixErrors::RunRepairStep(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row, int kind,
                                      bool& stepped)
{
    stepped = true;
    switch (kind) {
    case Coordinator::eKindSizeOrChecksum:
        return FixSizeAndChecksumError(session, row);
    case Coordinator::eKindDates:
        return FixCreateAndModifyDateError(session, row);
    case Coordinator::eKindFolderLink:
        return FixFolderLinkError(session, row);
    case Coordinator::eKindFileLink:
        return FixFileLinkError(session, row);
    case Coordinator::eKindReference:
        return FixReferenceError(session, row);
    case Coordinator::eKindFolderChild:
        return FixFolderError1(session, row);
    case Coordinator::eKindFolderFile:
        return FixFolderError2(session, row);
    case Coordinator::eKindFolderLinkMissing:
        return FixFolderError3(session, row);
    case Coordinator::eKindChecksumMismatch:
        return FixChecksumError(session, row);
    default:
        // The kinds 2, 10 and 11 have no repair: the row keeps its fixed flag.
        stepped = false;
        return false;
    }
}

bool CVThreadFixErrors::FixSizeAndChecksumError(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row)
{
    CUUID uuid;
    {
        CRowGuard guard(m_pRowLock);
        uuid = row.GetUUID();
    }
    // RestoreFile reports success with 0, unlike SetName or DeleteFileWithCallback, where a
    // nonzero result is the good one.
    if (session.RestoreFile(uuid) == 0)
        return true;
    return RecordError(session, row);
}

// Rebuilds missing dates from the file's history: the first entry's time becomes the creation
// date, the last one's the modification date. If the file cannot be opened or has no history,
// there is nothing to derive them from and a restore is tried instead.
bool CVThreadFixErrors::FixCreateAndModifyDateError(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row)
{
    CUUID uuid;
    bool createdMissing = false;
    bool modifiedMissing = false;
    {
        CRowGuard guard(m_pRowLock);
        uuid = row.GetUUID();
        // A time of 0 stands for a missing date. Only missing dates are written later, so a date
        // that is present is kept.
        createdMissing = row.GetDateCreated().GetTime() == 0;
        modifiedMissing = row.GetDateModified().GetTime() == 0;
    }
    CVDBFile file(&session);
    if (file.Open(uuid, CVDBFile::eOpenRead, -1, nullptr, 0) != 0)
        return FixSizeAndChecksumError(session, row);
    std::vector<CVHistoryEntry> history;
    file.GetHistory(history);
    file.Close(nullptr, false);
    if (history.empty())
        return FixSizeAndChecksumError(session, row);
    bool ok = true;
    // The setter stands left of "&& ok" so that it runs even if the earlier one failed. With both
    // dates missing and the first write failing, the second date is still set, and the result
    // stays false.
    if (createdMissing)
        ok = file.SetDateCreated(uuid, history.front().GetTime()) && ok;
    if (modifiedMissing)
        ok = file.SetDateModified(uuid, history.back().GetTime()) && ok;
    if (ok)
        return true;
    return RecordError(session, row);
}

// With m_bSupports7 the whole file is restored. Otherwise the file's current name is set again in
// the folder from column 34, which needs a folder that is not null.
bool CVThreadFixErrors::FixFolderLinkError(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row)
{
    // A null folder: the file is in no folder, and only a restore gives it one.
    std::optional<SFinding> finding = ReadFinding(m_pRowLock, row, true);
    if (!finding)
        return false;
    CUUID& uuid = finding->object;
    CUUID* folder = &finding->other;
    if (m_bSupports7) {
        if (session.RestoreFile(uuid) == 0)
            return true;
    } else if (!folder->IsNull() && session.SetName(*folder, uuid, session.GetName(uuid))) {
        return true;
    }
    return RecordError(session, row);
}

bool CVThreadFixErrors::FixFileLinkError(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row)
{
    // There is no repair without m_bSupports7. The row is then marked not fixed, and no server
    // error is recorded because no call was made.
    if (!m_bSupports7)
        return false;
    return FixSizeAndChecksumError(session, row);
}

bool CVThreadFixErrors::FixReferenceError(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row)
{
    return FixFileLinkError(session, row);
}

// Kind 7 is a step that fails, not a missing step: the row ends as not fixed even if its flag was
// set before.
bool CVThreadFixErrors::FixFolderError1(CKezDbServerBase&, CRowFilesForVListCtrlCoIS&)
{
    return false;
}

bool CVThreadFixErrors::FixFolderError2(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row)
{
    std::optional<SFinding> finding = ReadFinding(m_pRowLock, row);
    if (!finding)
        return false;
    CUUID& folder = finding->object;
    CUUID* child = &finding->other;
    // Removing a folder's or project's only listing deletes it with everything below it: the
    // entry goes only while another folder lists the child too.
    // Links to folders that do not exist list it nowhere.
    CVDBFile links(&session);
    // Counts the folders listing the child, leaving out links whose folder is missing. Two valid
    // links and a missing one give 2, and the entry may go; one valid and two missing give 1, and
    // it stays with kOnlyListing as the reason.
    int listings = 0;
    links.EnumFolderLinks(
        *child,
        +[](const char*, const VDBFD* record, void* count) {
            if (record != nullptr && !record->IsMissing())
                ++*static_cast<int*>(count);
            return true;
        },
        &listings, 0);
    if (listings < 2) {
        WriteErrorText(row, kOnlyListing);
        return false;
    }
    if (session.DeleteFileWithCallback(*child, folder, CKezDbI::eDeleteRefNone, nullptr, nullptr) != 0)
        return true;
    return RecordError(session, row);
}

// Renews a file's link in a folder by removing and writing it again under the same name. Meanwhile
// the file is listed in a temporary recovery project, so that removing the old link does not take
// away its only listing.
bool CVThreadFixErrors::FixFolderError3(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row)
{
    std::optional<SFinding> finding = ReadFinding(m_pRowLock, row);
    if (!finding)
        return false;
    CUUID& file = finding->object;
    CUUID* folder = &finding->other;
    struct SLinkName
    {
        const CUUID* pFile = nullptr;
        std::string strName;
        bool bFound = false;
    } link;
    link.pFile = &file;
    // Looks for the file among the folder's entries to learn the name it has there, which the new
    // link must carry. Returning false from the callback ends the search at the first match.
    session.EnumTree(
        *folder,
        +[](const char*, const VDBFD* record, void* context) {
            auto* state = static_cast<SLinkName*>(context);
            if (record == nullptr || !(record->uuid == *state->pFile))
                return true;
            state->strName = record->name;
            state->bFound = true;
            return false;
        },
        &link, eRequestName, 0, 0, nullptr);
    if (!link.bFound) {
        WriteErrorText(row, L"Failed to get linkname");
        return false;
    }
    const CUUID project = CreateTempRecoveryFolder(session);
    if (project.IsNull())
        return false;
    // Each step runs only if the one before succeeded: list in the project, remove from the
    // folder, link again. The three flags tell the clean-up below how far it got.
    const bool parked = session.WriteFolderLinkEx(file, project, link.strName.c_str());
    const bool removed =
        parked && session.DeleteFileWithCallback(file, *folder, CKezDbI::eDeleteRefNone, nullptr, nullptr) != 0;
    const bool relinked = removed && session.WriteFolderLinkEx(file, *folder, link.strName.c_str());
    if (relinked) {
        session.DeleteFileWithCallback(file, project, CKezDbI::eDeleteRefNone, nullptr, nullptr);
        session.DeleteFolder(project, false, nullptr, nullptr);
        return true;
    }
    // The error is the one of the failed step, recorded before anything else is called.
    RecordError(session, row);
    if (removed) {
        // The recovery project may be the file's only listing now: it stays, and the row
        // names it, so that the file is not lost.
        const std::wstring name = session.GetName(project);
        CRowGuard guard(m_pRowLock);
        const std::wstring text = row.GetColumn<std::wstring>(eColCheckFixErrorText) +
                                  L" - the file is kept in the project \"" + name + L"\"";
        row.SetOrAddColumn(eColCheckFixErrorText, text);
        return false;
    }
    // The old link is still in place here, so the project's listing can be dropped without losing
    // the file. If parking failed, there is only the empty project to delete.
    if (parked)
        session.DeleteFileWithCallback(file, project, CKezDbI::eDeleteRefNone, nullptr, nullptr);
    session.DeleteFolder(project, false, nullptr, nullptr);
    return false;
}

// Resets the per-file state first, since ResaveThroughTemporaryCopy reports through these members
// which failure it met. A checksum that still differs gets its own text, an error already recorded
// is kept, and otherwise the session's last error is taken.
bool CVThreadFixErrors::FixChecksumError(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row)
{
    m_bChecksumStillDiffers = false;
    m_bErrorRecorded = false;
    m_strLeftoverName.clear();
    m_strLeftoverProject.clear();
    if (ResaveThroughTemporaryCopy(session, row))
        return true;
    if (m_bChecksumStillDiffers) {
        WriteErrorText(row, kChecksumStillDiffers);
        return false;
    }
    if (!m_bErrorRecorded)
        RecordError(session, row);
    // The copy holds the content the file was to get; it is left for the user to look at
    // until the next repair run clears it.
    if (!m_strLeftoverName.empty()) {
        CRowGuard guard(m_pRowLock);
        const std::wstring text = row.GetColumn<std::wstring>(eColCheckFixErrorText) + L" - the temporary copy \"" +
                                  kez::utils::FromUtf8(m_strLeftoverName) + L"\" stays in the project \"" +
                                  kez::utils::FromUtf8(m_strLeftoverProject) + L"\"";
        row.SetOrAddColumn(eColCheckFixErrorText, text);
    }
    return false;
}

// Recognises the names MakeResaveName builds: a nonempty base, the suffix, then nothing or "~"
// with digits. After base and suffix, "~12" matches, while "~" alone or "~1a" does not. Both
// functions must change together, or lost copies are no longer found, or files of other origin are
// deleted.
bool CVThreadFixErrors::IsResaveName(const std::string& name)
{
    const std::size_t at = name.rfind(kResaveSuffix);
    if (at == std::string::npos || at == 0)
        return false;
    const std::string_view rest = std::string_view(name).substr(at + std::strlen(kResaveSuffix));
    if (rest.empty())
        return true;
    return rest.size() > 1 && rest.front() == '~' &&
           std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void CVThreadFixErrors::ClearLostResaveCopies(CKezDbServerBase& session)
{
    struct SChild
    {
        CUUID uuid;
        std::string name;
        std::uint16_t type = 0;
    };
    const auto children = [&session](const CUUID& parent, int selector) {
        // Collected into a list first, so that the deletions below do not happen in the middle of
        // an enumeration.
        std::vector<SChild> found;
        session.EnumTree(
            parent,
            [&found](const char*, const VDBFD* record, void*) {
                if (record != nullptr && !record->IsMissing())
                    found.push_back({record->uuid, record->name, record->type});
                return true;
            },
            nullptr, eRequestName | eRequestType, selector, 0, nullptr);
        return found;
    };
    // A run that ended inside a re-save left its copy in a recovery project. Whatever else such
    // a project holds stays (a file a re-link kept there, say), and so does the project then.
    for (const SChild& project : children(CUUID(), 2)) {
        // Searching backwards from position 0 can only match at the start, so this skips projects
        // whose name does not begin with kRecoveryPrefix.
        if (project.name.rfind(kRecoveryPrefix, 0) != 0)
            continue;
        bool others = false;
        for (const SChild& child : children(project.uuid, 0)) {
            // The order of the conditions matters: containers and names of another form are ruled
            // out before DeleteFileI is reached. A copy that could not be deleted (result 0) also
            // counts as remaining content and keeps the project.
            const bool container = child.type == 1 || child.type == 2;
            if (container || !IsResaveName(child.name) ||
                session.DeleteFileI(child.uuid, nullptr, CKezDbI::eDeleteRefNone) == 0)
                others = true;
        }
        if (!others)
            session.DeleteFolder(project.uuid, false, nullptr, nullptr);
    }
}

// Tries the plain name first, then "~1", "~2" and so on until one is free. The buffer of 16 holds
// "~", up to ten digits and the terminator.
std::string CVThreadFixErrors::MakeResaveName(const std::string& baseName,
                                              const std::function<bool(const std::string&)>& taken)
{
    std::string first = baseName + kResaveSuffix;
    if (!taken(first))
        return first;
    for (unsigned number = 1;; ++number) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "~%u", number);
        std::string name = first + suffix;
        if (!taken(name))
            return name;
    }
}

// Duplicates the file into a recovery project, copies the content back from the duplicate into the
// file, then recalculates the checksum and compares it with the stored one. Up to the creation of
// the project nothing has been changed, so those failures need no clean-up.
bool CVThreadFixErrors::ResaveThroughTemporaryCopy(CKezDbServerBase& session, CRowFilesForVListCtrlCoIS& row)
{
    CUUID uuid;
    std::string name;
    {
        CRowGuard guard(m_pRowLock);
        uuid = row.GetUUID();
        name = kez::utils::ToUtf8(row.GetName().GetText());
    }
    CVDBFile file(&session);
    if (file.Open(uuid, CVDBFile::eOpenRead, -1, nullptr, 0) != 0)
        return false;
    CUUID host;
    // Duplicate needs a folder that lists the file as its source, so a file without one cannot be
    // repaired this way.
    const bool hasHost = file.GetNextHostFolder(host);
    file.Close(nullptr, false);
    if (!hasHost || host.IsNull())
        return false;
    // The copy goes to a recovery project of its own, never beside the file: a run that ends
    // before the copy is deleted again leaves it where the next run finds and clears it.
    const CUUID project = CreateTempRecoveryFolder(session);
    if (project.IsNull())
        return false;
    const std::string temporary = MakeResaveName(name, [&](const std::string& candidate) {
        return !session.GetUuid(project, candidate.c_str(), -1, nullptr).IsNull();
    });
    const CUUID duplicate = session.Duplicate(host, uuid, project, temporary.c_str());
    if (duplicate.IsNull()) {
        // Recorded before the project is deleted, as that call may replace the session's last
        // error. The flag keeps FixChecksumError from recording again afterwards.
        RecordError(session, row);
        m_bErrorRecorded = true;
        session.DeleteFolder(project, false, nullptr, nullptr);
        return false;
    }
    if (!file.CopyContent(duplicate, uuid, false)) {
        // The duplicate stays behind; it holds the content the file should get.
        m_uuidLeftoverDuplicate = duplicate;
        m_strLeftoverName = temporary;
        m_strLeftoverProject = kez::utils::ToUtf8(session.GetName(project));
        return false;
    }
    session.DeleteFileI(duplicate, nullptr, CKezDbI::eDeleteRefNone);
    session.DeleteFolder(project, false, nullptr, nullptr);
    // A copy that carried the stale checksum along has mended nothing: never report it fixed.
    CCRC64 computed;
    if (session.CalcCheckSum(uuid, computed, nullptr, nullptr) != 0)
        return false;
    if (!(computed == session.GetCheckSum(uuid))) {
        m_bChecksumStillDiffers = true;
        return false;
    }
    return true;
}

// Puts date, time and tick count after the prefix by which ClearLostResaveCopies finds the project
// again. tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give "2024_01". The tick count
// tells apart projects made within the same second.
std::string CVThreadFixErrors::MakeRecoveryFolderName(const std::tm& localTime, std::uint64_t tickCount)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d_%02d_%02d-%02d=%02d=%02d", localTime.tm_year + 1900, localTime.tm_mon + 1,
                  localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
    return std::string(kRecoveryPrefix) + stamp + std::to_string(tickCount);
}

CUUID CVThreadFixErrors::CreateTempRecoveryFolder(CKezDbServerBase& session)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string name = MakeRecoveryFolderName(local, GetTickCount64());
    // The null UUID as parent is also where ClearLostResaveCopies looks for recovery projects.
    // Callers treat a null result as failure.
    return session.AddProject(CUUID(), name.c_str(), false, nullptr, nullptr, 0);
}

void CVThreadFixErrors::OnTavikProgress(TalmoQZImporterWrapper::EProgressInfo,
                                        const TalmoQZImporterWrapper::IImporter::SProgressData& progress, void* context)
{
    // The context is the this pointer handed to the importer in CleanupTavikTables. Without a
    // window the progress is dropped.
    auto* thread = static_cast<CVThreadFixErrors*>(context);
    if (thread == nullptr || thread->m_hWnd == nullptr)
        return;
    std::unique_ptr<SFixErrorsEvent> event(new (std::nothrow) SFixErrorsEvent);
    if (!event)
        return;
    event->progress = progress;
    if (PostMessageW(thread->m_hWnd, m_stcuiEventMessage, eEventTavikProgress, reinterpret_cast<LPARAM>(event.get())) !=
        FALSE)
        static_cast<void>(event.release()); // the window owns it now
}

void CVThreadFixErrors::CleanupTavikTables()
{
    TalmoQZImporterWrapper::IImporter::SCallbacks callbacks;
    // Only progress is passed on to the window; the other four callbacks do nothing.
    callbacks.pfnLog = [](const std::wstring&, TalmoQZImporterWrapper::EImportLogLevel, void*) {};
    callbacks.pfnStatus = [](TalmoQZImporterWrapper::EStatusInfo, void*) {};
    callbacks.pfnTotalCount = [](std::int64_t, void*) {};
    callbacks.pfnTargetInfo = [](const TalmoQZImporterWrapper::TableList&, void*) {};
    callbacks.pfnProgress = &CVThreadFixErrors::OnTavikProgress;
    std::optional<TalmoQZImporterWrapper::SImporterSettingsNative> settings =
        kez::monitor::MakeTavikSettings(m_usServerId);
    // Without the server in the list there is no connection to clean up.
    if (!settings)
        return;
    TalmoQZImporterWrapper::IImporter importer(callbacks, this);
    static_cast<void>(importer.Init(*settings, true));
    static_cast<void>(importer.StartIntegrityCleanup());
}
