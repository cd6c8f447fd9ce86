/*
 * Brings the Tavik tables of a destination server into line with a Tavik source database, and also
 * counts, checks, deletes and cleans up the rows held there. Init stores the settings, probes both
 * ends and sets ready; Import then registers a state row, reads source and target into memory,
 * deletes what the source lacks, writes what is new or differs, and closes the state row. Changes
 * to kinds, elements, links and sequences go into one journal per table, which a failed or
 * canceled run plays backwards. An SRunning guard spans each long operation and arms the flag that
 * Cancel sets and the row loops poll.
 */
#include "base/platform/tavik/TavikImporter.h"

#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "base/platform/tavik/TavikRunLog.h"
#include "base/platform/tavik/TavikServerTables.h"
#include "base/platform/tavik/TavikSessions.h"
#include "base/platform/tavik/TavikSource.h"
#include "base/platform/win/Text.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <optional>
#include <set>
#include <unistd.h>

namespace TalmoQZImporterWrapper {

using namespace kez::tavik;

SImporterSettingsNative::~SImporterSettingsNative()
{
    // Wipe before the memory goes back to the allocator.
    std::fill(strDestinationConnection.begin(), strDestinationConnection.end(), L'\0');
    std::fill(strSourceConnection.begin(), strSourceConnection.end(), L'\0');
}

namespace {

// Rows beyond this number are only summed up: with 130 skipped rows, ReportSkipped logs 100 lines
// and then one line saying that 30 more were skipped.
constexpr std::size_t kMaxSkippedLines = 100;
constexpr std::int64_t kDay = 86400;

std::wstring W(std::string_view text)
{
    return kez::win::Utf8ToWide(text);
}

// Changes made to one table, in order, so that they can be undone.
template <class Row> struct SJournal
{
    // The two members together tell Undo what to do. No old row means an insert, to be deleted
    // again; a null written means a deletion, to be written back; both with the same UUID mean an
    // overwrite; both with different UUIDs mean that the row moved to a new UUID, so the new one
    // is deleted and the old one restored.
    struct SChange
    {
        std::optional<SStored<Row>> old; // the row before the change; none for a new row
        CUUID written;                   // the UUID written; null for a deletion
    };
    std::vector<SChange> changes;
    // Row counts for the change log and for Import's result. A row moved to another UUID counts as
    // one write, its old copy is not added to deleted. Undo leaves both counters alone, so they
    // describe the server only after a run that was not rolled back.
    std::int64_t written = 0;
    std::int64_t deleted = 0;

    std::int64_t Changed() const { return written + deleted; }
};

// Rows in the order the source delivers them, which is also the order Copy writes them in. All
// four stay empty when an import runs without a source.
struct SSourceData
{
    std::vector<SElementKind> kinds;
    std::vector<SDataElement> elements;
    std::vector<SElementLink> links;
    std::vector<SSequence> sequences;
};

// The server's rows as read at the start, found by key. DeleteWhere erases what it deleted once
// its loop is through, so Copy compares with what is left; Copy itself does not enter its writes
// here.
struct STargetData
{
    STableContent<SElementKind> kinds;
    STableContent<SDataElement> elements;
    STableContent<SElementLink> links;
    STableContent<SSequence> sequences;
};

struct SJournals
{
    SJournal<SElementKind> kinds;
    SJournal<SDataElement> elements;
    SJournal<SElementLink> links;
    SJournal<SSequence> sequences;
};

enum class EOutcome
{
    done,
    canceled,
    failed,
};

// Gives the local time of the machine this code runs on, not of the server. localtime_r fills the
// caller's struct, so concurrent calls do not share a buffer; a four-digit year gives 19
// characters, well within the 32.
std::string FormatTime(std::int64_t seconds)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string HostName()
{
    // The buffer is zeroed and its last byte is withheld from gethostname, so the text stays
    // terminated even when a long name is cut off.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace

struct IImporter::Impl
{
    // Each function pointer may be null and is tested before use. The calls run synchronously on
    // the thread of the operation, so a slow callback slows the import.
    SCallbacks callbacks;
    void* context = nullptr;
    std::optional<SImporterSettingsNative> settings;
    SServerConnectionValues destination;
    // Set as soon as Init has parsed the destination text, and not withdrawn when a later check
    // fails. The history and the element counts need only this, so they still work after Init has
    // answered that another import is registered.
    bool destinationKnown = false;
    // Cleared at the start of each Init and set at its very end, so a failed repeat also takes
    // back an earlier success. Import and both table listings insist on it.
    bool ready = false;
    // Lets Init and TargetFree pass over a stale import registration. It does not override a
    // running import or locked tables.
    bool force = false;
    std::string schemaVersion;
    std::atomic<bool> running{false};
    std::atomic<bool> cancel{false};
    CRunLog log;

    // ---- Reporting ----

    void Log(const std::wstring& text, EImportLogLevel level)
    {
        if (callbacks.pfnLog != nullptr)
            callbacks.pfnLog(text, level, context);
        log.Write(level, text);
    }
    void Status(EStatusInfo status) const
    {
        if (callbacks.pfnStatus != nullptr)
            callbacks.pfnStatus(status, context);
    }
    void Progress(EProgressInfo kind, const std::wstring& text, std::int64_t maximum, std::int64_t current) const
    {
        if (callbacks.pfnProgress == nullptr)
            return;
        SProgressData data;
        data.strText = text;
        data.iMaximum = maximum;
        data.iCurrent = current;
        callbacks.pfnProgress(kind, data, context);
    }
    void Total(std::int64_t total) const
    {
        if (callbacks.pfnTotalCount != nullptr)
            callbacks.pfnTotalCount(total, context);
    }
    // The counting is done only when somebody listens, since it costs the server one count per
    // table.
    void TargetInfo(CServerTables& tables) const
    {
        if (callbacks.pfnTargetInfo != nullptr)
            callbacks.pfnTargetInfo(CountTargetTables(tables), context);
    }

    void OpenLog(const char* prefix)
    {
        // An empty folder means no log file and no warning. When the file cannot be created, the
        // warning goes straight to the callback instead of through Log, which would also write to
        // that file; the operation carries on without it.
        if (settings && !settings->strLogFolder.empty() && !log.Open(settings->strLogFolder, prefix) &&
            callbacks.pfnLog != nullptr)
            callbacks.pfnLog(L"The log file could not be created in " + settings->strLogFolder, eLogWarning, context);
    }

    // Marks an operation running for Cancel; the destructor ends it.
    struct SRunning
    {
        explicit SRunning(Impl& impl) : m_impl(impl)
        {
            // The cancel flag is cleared before running is set. In the other order, a Cancel that
            // saw running and set the flag in between would be wiped out and lost.
            impl.cancel = false;
            impl.running = true;
        }
        ~SRunning()
        {
            // Operations create their SRunning before the lease, so this runs after the lease has
            // been given back, with the log still open until then. Clearing the flag keeps a late
            // request from reaching the next operation.
            m_impl.running = false;
            m_impl.cancel = false;
            m_impl.log.Close();
        }
        SRunning(const SRunning&) = delete;
        SRunning& operator=(const SRunning&) = delete;

    private:
        Impl& m_impl;
    };

    // Relaxed order is enough because the flag is only polled and announces no other data.
    bool Canceled() const { return cancel.load(std::memory_order_relaxed); }

    // Returns null when Init has not found a server in the destination text, so callers must test
    // the result before they touch the session. The lease has to outlive the CServerTables built
    // on its session.
    std::unique_ptr<ISessionLease> Lease(const wchar_t* purpose) const
    {
        if (!destinationKnown)
            return nullptr;
        return AcquireSession(destination, purpose);
    }

    static TableList CountTargetTables(CServerTables& tables)
    {
        TableList list;
        const std::pair<const char*, const char*> names[] = {
            {ElementKind::kTable, ElementKind::kKindID},
            {DataElement::kTable, DataElement::kElementID},
            {ElementLink::kTable, ElementLink::kParentID},
            {Sequence::kTable, Sequence::kName},
        };
        for (const auto& [table, column] : names) {
            const std::int64_t count = tables.CountRows(table, column);
            // One failed count empties the whole list, so callers see either all four tables or
            // none and never a partial list.
            if (count < 0)
                return {};
            list.emplace_back(W(table), count);
        }
        return list;
    }

    // ---- Source ----

    void ReportSkipped(const std::vector<SSkippedRow>& skipped)
    {
        std::size_t shown = 0;
        for (const SSkippedRow& row : skipped) {
            // The post-increment lets rows 0 to 99 through and stops at the row with index 100,
            // whose place is taken by the summary line below.
            if (shown++ == kMaxSkippedLines)
                break;
            Log(L"Skipped row " + W(row.key) + L" of " + W(row.table) + L": " + W(row.reason), eLogUserWarning);
        }
        if (skipped.size() > kMaxSkippedLines)
            Log(std::to_wstring(skipped.size() - kMaxSkippedLines) + L" more rows were skipped.", eLogUserWarning);
    }

    // Reads the four tables in a chain that stops at the first one that fails. The row callbacks
    // answer false once a cancel is pending, so a false result can mean a cancel as well as an
    // error; Import tells the two apart by asking Canceled.
    bool ReadSource(SSourceData& data)
    {
        CTavikSource source;
        std::wstring error;
        if (source.Open(settings->strSourceConnection, error) != eImportReady) {
            Log(L"The Tavik database could not be opened: " + error, eLogError);
            return false;
        }
        const bool onlyLibrary = settings->bOnlyLibraryElements;
        std::vector<SSkippedRow> skipped;
        const bool ok = source.ReadKinds(
                            [&](const SElementKind& row) {
                                data.kinds.push_back(row);
                                return !Canceled();
                            },
                            skipped, error) &&
                        source.ReadElements(
                            onlyLibrary,
                            [&](const SDataElement& row) {
                                data.elements.push_back(row);
                                return !Canceled();
                            },
                            skipped, error) &&
                        source.ReadLinks(
                            onlyLibrary,
                            [&](const SElementLink& row) {
                                data.links.push_back(row);
                                return !Canceled();
                            },
                            skipped, error) &&
                        source.ReadSequences(
                            [&](const SSequence& row) {
                                data.sequences.push_back(row);
                                return !Canceled();
                            },
                            skipped, error);
        // Done before the result is looked at, so rows skipped ahead of a failure are reported
        // too.
        ReportSkipped(skipped);
        if (!ok)
            Log(L"Reading the Tavik database failed: " + error, eLogError);
        // Taken again because the source was opened anew. Import has already registered its state
        // row with the earlier value by now, so this one serves a later Import.
        schemaVersion = source.GetSchemaVersion();
        return ok;
    }

    // ---- Writing with a journal ----

    template <class Row> bool DeleteRow(CServerTables& tables, const SStored<Row>& stored, SJournal<Row>& journal)
    {
        // The journal entry is made only after the server has accepted the deletion, so Undo never
        // restores a row that was not removed. It holds a copy of the row, because DeleteWhere
        // later erases the original from the target.
        if (!tables.Delete(stored))
            return false;
        journal.changes.push_back({stored, CUUID()});
        ++journal.deleted;
        return true;
    }

    // Deletes the rows of target for which drop answers true, and the duplicates.
    template <class Row, class Drop>
    EOutcome DeleteWhere(CServerTables& tables, STableContent<Row>& target, SJournal<Row>& journal, Drop drop,
                         EProgressInfo kind, const std::wstring& text, std::int64_t& done, std::int64_t total)
    {
        // Holds pointers into target.duplicates and target.rows, so neither container may change
        // until the loop below is through. The duplicates go in first, which lets the index alone
        // tell later which entries came from rows.
        std::vector<const SStored<Row>*> doomed;
        for (const SStored<Row>& duplicate : target.duplicates)
            doomed.push_back(&duplicate);
        for (const auto& [key, stored] : target.rows)
            if (drop(stored.row))
                doomed.push_back(&stored);
        // A negative total asks for a progress range of just this call's rows. Callers that spread
        // one range over two tables pass the sum and a shared done instead.
        if (total < 0)
            total = static_cast<std::int64_t>(doomed.size());
        Progress(kind, text, total, done);
        for (const SStored<Row>* stored : doomed) {
            // Leaving here or on a failure skips the update of target, which then still lists rows
            // that are gone from the server. Callers must go to UndoAll and not use target again.
            if (Canceled())
                return EOutcome::canceled;
            if (!DeleteRow(tables, *stored, journal)) {
                Log(L"Deleting a row of " + text + L" failed: " + tables.Error(), eLogError);
                return EOutcome::failed;
            }
            Progress(kind, text, total, ++done);
        }
        // The keys are copied out first, since erasing a map entry destroys the row that doomed
        // points to. With 2 duplicates and 3 dropped rows, i runs from 2 to 4 and three keys are
        // erased; the duplicates' own keys are passed over, because the row kept under such a key
        // must stay in rows.
        std::vector<typename STableTraits<Row>::Key> gone;
        for (std::size_t i = target.duplicates.size(); i < doomed.size(); ++i)
            gone.push_back(STableTraits<Row>::KeyOf(doomed[i]->row));
        for (const auto& key : gone)
            target.rows.erase(key);
        target.duplicates.clear();
        return EOutcome::done;
    }

    // Makes target hold source's rows: writes those that are new or differ.
    template <class Row>
    EOutcome Copy(CServerTables& tables, const std::vector<Row>& source, STableContent<Row>& target,
                  SJournal<Row>& journal, EProgressInfo kind)
    {
        using Traits = STableTraits<Row>;
        const std::wstring text = W(Traits::kSourceTable);
        const auto total = static_cast<std::int64_t>(source.size());
        Progress(kind, text, total, 0);
        std::int64_t done = 0;
        for (const Row& row : source) {
            if (Canceled())
                return EOutcome::canceled;
            const auto key = Traits::KeyOf(row);
            // The UUID a row should have is worked out from its key alone, so repeated imports
            // address the same server row instead of adding new ones.
            const CUUID keyed = Traits::RowUuid(key);
            const auto found = target.rows.find(key);
            const bool present = found != target.rows.end();
            // A row is written for one of three reasons: its key is not on the server, it is
            // stored under a UUID other than the keyed one, or its content differs. Everything
            // else is left alone, so importing unchanged data again changes nothing and writes no
            // change log.
            if (!present || found->second.uuid != keyed || !SameRow(found->second.row, row)) {
                if (!tables.Write(row, keyed)) {
                    Log(L"Writing row " + W(Traits::KeyText(key)) + L" of " + W(Traits::kTable) + L" failed: " +
                            tables.Error(),
                        eLogError);
                    return EOutcome::failed;
                }
                // Noted before the old copy is deleted below. If that deletion fails, the journal
                // already knows the new row, and Undo can remove it and put the old one back.
                if (present)
                    journal.changes.push_back({found->second, keyed});
                else
                    journal.changes.push_back({std::nullopt, keyed});
                ++journal.written;
                // A row stored under another UUID goes once the keyed one is there.
                if (present && found->second.uuid != keyed && !tables.Delete(found->second)) {
                    Log(L"Deleting a row of " + W(Traits::kTable) + L" failed: " + tables.Error(), eLogError);
                    return EOutcome::failed;
                }
            }
            // Counts source rows looked at, including those that needed no write, so that the
            // progress reaches total.
            Progress(kind, text, total, ++done);
        }
        return EOutcome::done;
    }

    template <class Row> void Undo(CServerTables& tables, SJournal<Row>& journal)
    {
        using Traits = STableTraits<Row>;
        const std::wstring text = W(Traits::kTable);
        const auto total = static_cast<std::int64_t>(journal.changes.size());
        std::int64_t done = 0;
        // Goes from the newest change to the oldest, so that each step finds the server as it was
        // right after that change. Cancel is not asked here: a rollback started by a cancel has to
        // run to its end.
        for (auto change = journal.changes.rbegin(); change != journal.changes.rend(); ++change) {
            bool ok = true;
            // The written row is deleted only if it has no predecessor under the same UUID. For an
            // overwrite the write below puts the old content back in place, and for a deletion
            // there is nothing to remove.
            if (!change->written.IsNull() && !(change->old && change->old->uuid == change->written))
                ok = tables.Delete(Traits::kFirstColumnUuid, change->written);
            if (ok && change->old)
                ok = tables.Write(change->old->row, change->old->uuid);
            // A row that cannot be restored is logged and the rest still goes on, so one failure
            // does not give up the remaining rows.
            if (!ok)
                Log(L"Rolling back a row of " + text + L" failed: " + tables.Error(), eLogError);
            Progress(eProgressRollback, text, total, ++done);
        }
        // With the entries gone, a second Undo on the same journal does nothing.
        journal.changes.clear();
    }

    // Takes the tables in the reverse of the order in which Import copies them. Journals that are
    // still empty cost no server access, so this may be called for a run that failed before its
    // first change.
    void UndoAll(CServerTables& tables, SJournals& journals)
    {
        Status(eStatusRollback);
        Undo(tables, journals.sequences);
        Undo(tables, journals.links);
        Undo(tables, journals.elements);
        Undo(tables, journals.kinds);
    }

    // Makes one entry for each table that changed. A failure is only a warning, because the data
    // is already in place and is not rolled back for a missing log entry. Operations that register
    // no import pass a null UUID as importRow.
    void WriteChangeLog(CServerTables& tables, const SJournals& journals, std::int16_t action, const CUUID& importRow)
    {
        const std::pair<const char*, std::int64_t> changed[] = {
            {ElementKind::kTable, journals.kinds.Changed()},
            {DataElement::kTable, journals.elements.Changed()},
            {ElementLink::kTable, journals.links.Changed()},
            {Sequence::kTable, journals.sequences.Changed()},
        };
        for (const auto& [table, rows] : changed)
            if (rows > 0 && !tables.AddChangeLog(table, action, rows, importRow))
                Log(L"The change log of " + W(table) + L" could not be written: " + tables.Error(), eLogWarning);
    }

    bool ReadTarget(CServerTables& tables, STargetData& target)
    {
        if (tables.Read(target.kinds) && tables.Read(target.elements) && tables.Read(target.links) &&
            tables.Read(target.sequences))
            return true;
        Log(L"Reading the server's Tavik tables failed: " + tables.Error(), eLogError);
        return false;
    }

    // Whether the server lets a writing operation start now.
    bool TargetFree(CServerTables& tables, std::vector<CUUID>& stale)
    {
        // Hands the rows of stale imports back through stale. When force lets them pass, it is up
        // to the caller to deal with them: Import marks them overruled, while the deletion and the
        // clean-up leave them as they are.
        switch (CheckTargetState(tables, stale)) {
        case ETargetState::free:
            return true;
        case ETargetState::staleImport:
            if (force)
                return true;
            Log(L"Another import is registered on the server.", eLogError);
            return false;
        case ETargetState::importRunning:
            Log(L"Another import is running on the server.", eLogError);
            return false;
        case ETargetState::locked:
            Log(L"The server's Tavik tables are locked.", eLogError);
            return false;
        // Leaves the switch for the shared error message below, unlike the other refusals, which
        // log their own reason.
        case ETargetState::unreadable:
            break;
        }
        Log(L"The server's Tavik tables could not be read: " + tables.Error(), eLogError);
        return false;
    }

    // ---- Operations ----

    EImportTestError Init(const SImporterSettingsNative& newSettings, bool newForce);
    int Import();
    bool DeleteElements(std::int32_t ageSeconds, EVDataElementKind kind, bool integrity);
    TextTable Check();
    bool Cleanup();
};

// Checks the destination text, the session, the Tavik feature, the source and the target state in
// that order and returns the first problem. The settings are kept even when a check fails, which
// is why Import tests ready and not just settings.
EImportTestError IImporter::Impl::Init(const SImporterSettingsNative& newSettings, bool newForce)
{
    settings.emplace(newSettings);
    force = newForce;
    ready = false;
    destinationKnown = ParseServerConnection(settings->strDestinationConnection, destination);
    if (!destinationKnown) {
        Log(L"The destination connection text names no server.", eLogError);
        return eNoDestinationConnection;
    }
    const auto lease = Lease(L"TalmoQZImporterWrapper::IImporter::Init");
    if (!lease) {
        Log(L"No session on the destination server " + destination.server + L".", eLogError);
        return eNoDestinationConnection;
    }
    CKezDbI& session = lease->Session();
    if (!session.Supports(CVDBConstants::eFeatureTavik)) {
        Log(L"The destination server does not hold Tavik tables.", eLogError);
        return eWrongTargetVersion;
    }
    // The source is opened only to prove that it can be and to learn its schema version; it goes
    // out of scope again here and ReadSource opens its own. The kind eSourceNone is valid and
    // skips this step.
    if (settings->iSourceKind == eSourceDatabase) {
        CTavikSource source;
        std::wstring error;
        const EImportTestError opened = source.Open(settings->strSourceConnection, error);
        if (opened != eImportReady) {
            Log(error.empty() ? std::wstring(L"The Tavik database could not be opened.") : error, eLogError);
            return opened;
        }
        schemaVersion = source.GetSchemaVersion();
    } else if (settings->iSourceKind != eSourceNone) {
        Log(L"Unknown source kind " + std::to_wstring(settings->iSourceKind) + L".", eLogError);
        return eNoSourceConnection;
    }
    // This answer holds only for the moment. Import, the deletion and the clean-up ask again
    // through TargetFree, since another import may have started in between.
    CServerTables tables(session);
    std::vector<CUUID> stale;
    switch (CheckTargetState(tables, stale)) {
    case ETargetState::importRunning:
        return eImportRunningOnTarget;
    case ETargetState::locked:
        return eTargetTablesLocked;
    case ETargetState::staleImport:
        if (!force)
            return eAnotherImportRegistered;
        break;
    case ETargetState::unreadable:
        Log(L"The server's Tavik tables could not be read: " + tables.Error(), eLogError);
        return eWrongTargetVersion;
    case ETargetState::free:
        break;
    }
    ready = true;
    return eImportReady;
}

// Returns the number of changed rows, -1 for a failure and -2 for a cancel; 0 is a success that
// found nothing to do.
int IImporter::Impl::Import()
{
    if (!ready || !settings) {
        Log(L"The importer is not ready.", eLogError);
        return -1;
    }
    SRunning running(*this);
    OpenLog("TavikImport");
    const bool withSource = settings->iSourceKind == eSourceDatabase;
    const auto lease = Lease(L"TalmoQZImporterWrapper::IImporter::Import");
    if (!lease) {
        Log(L"No session on the destination server " + destination.server + L".", eLogError);
        Status(eStatusFailed);
        return -1;
    }
    CServerTables tables(lease->Session());
    std::vector<CUUID> stale;
    if (!TargetFree(tables, stale)) {
        Status(eStatusFailed);
        return -1;
    }
    // Done before this import registers itself. The new status is not part of any journal, so a
    // later rollback leaves these rows overruled.
    for (const CUUID& row : stale)
        if (!tables.SetImportStatus(row, eImportStateOverruled, std::nullopt))
            Log(L"A stale import could not be marked overruled: " + tables.Error(), eLogWarning);

    CKezDbI& session = lease->Session();
    // The state row announces this import on the server before any data is touched. Once it is
    // inserted, each way out has to go through SetImportStatus, or the import would stay
    // registered as running.
    SImportStateRow state;
    state.status = eImportStateRunning;
    state.started = state.updated = std::time(nullptr);
    state.schemaVersion = withSource ? schemaVersion : std::string();
    state.serverVersion = session.GetServerVersion().ToString();
    state.user = session.GetUser().GetName();
    state.host = HostName();
    state.sessionId = session.GetSessionID();
    state.application = kez::win::WideToUtf8(settings->strApplication);
    CUUID stateRow;
    if (!tables.InsertImportState(state, stateRow)) {
        Log(L"The import could not be registered: " + tables.Error(), eLogError);
        Status(eStatusFailed);
        return -1;
    }
    Log(L"Import started.", eLogInfo);

    SSourceData source;
    STargetData target;
    SJournals journals;
    EOutcome outcome = EOutcome::done;
    // ReadSource answers false for both cases, so the flag decides which status and return value
    // the caller gets.
    if (withSource && !ReadSource(source))
        outcome = Canceled() ? EOutcome::canceled : EOutcome::failed;
    // Both sides are read completely before the first change. A failure up to here therefore finds
    // the journals empty, and UndoAll has nothing to restore.
    if (outcome == EOutcome::done && !ReadTarget(tables, target))
        outcome = EOutcome::failed;

    if (outcome == EOutcome::done) {
        // Counts the rows to be copied, not those to be deleted, and is 0 without a source.
        Total(static_cast<std::int64_t>(source.kinds.size() + source.elements.size() + source.links.size() +
                                        source.sequences.size()));
        // Keys of the source, for the cleaning.
        std::set<std::int32_t> kindKeys;
        std::set<std::int32_t> elementKeys;
        std::set<std::pair<std::int32_t, std::int32_t>> linkKeys;
        std::set<std::string> sequenceKeys;
        for (const auto& row : source.kinds)
            kindKeys.insert(row.id);
        for (const auto& row : source.elements)
            elementKeys.insert(row.id);
        for (const auto& row : source.links)
            linkKeys.insert({row.parent, row.child});
        for (const auto& row : source.sequences)
            sequenceKeys.insert(row.name);

        // Without a source the key sets above are empty, so each predicate below answers true and
        // the import empties the four tables.
        Status(eStatusCleaning);
        std::int64_t doneLinks = 0;
        std::int64_t doneElements = 0;
        std::int64_t doneKinds = 0;
        std::int64_t doneSequences = 0;
        // Links go first, then elements, then kinds, so that a row is removed only after those
        // that refer to it. The -1 gives each table its own progress range.
        outcome = DeleteWhere(
            tables, target.links, journals.links,
            [&](const SElementLink& row) {
                // A link is identified by parent and child in that order. If the source has (1,2)
                // and the server (1,2) and (1,3), only (1,3) is deleted, and (2,1) would count as
                // a different link.
                return !linkKeys.contains({row.parent, row.child});
            },
            eProgressClean, W(ElementLink::kTable), doneLinks, -1);
        if (outcome == EOutcome::done)
            outcome = DeleteWhere(
                tables, target.elements, journals.elements,
                [&](const SDataElement& row) { return !elementKeys.contains(row.id); }, eProgressClean,
                W(DataElement::kTable), doneElements, -1);
        if (outcome == EOutcome::done)
            outcome = DeleteWhere(
                tables, target.kinds, journals.kinds,
                [&](const SElementKind& row) { return !kindKeys.contains(row.id); }, eProgressClean,
                W(ElementKind::kTable), doneKinds, -1);
        if (outcome == EOutcome::done) {
            Status(eStatusCleaned);
            Status(eStatusResettingSequences);
            outcome = DeleteWhere(
                tables, target.sequences, journals.sequences,
                [&](const SSequence& row) { return !sequenceKeys.contains(row.name); }, eProgressResetSequences,
                W(Sequence::kTable), doneSequences, -1);
        }
        if (outcome == EOutcome::done) {
            Status(eStatusSequencesReset);
            // Reported here with the counts after the cleaning and once more at the end with the
            // final ones.
            TargetInfo(tables);
        }
        if (outcome == EOutcome::done && withSource) {
            Status(eStatusCopying);
            // Copies in the opposite direction to the cleaning: kinds before the elements that
            // name them, and elements before the links that join them.
            outcome = Copy(tables, source.kinds, target.kinds, journals.kinds, eProgressCopy);
            if (outcome == EOutcome::done)
                outcome = Copy(tables, source.elements, target.elements, journals.elements, eProgressCopy);
            if (outcome == EOutcome::done)
                outcome = Copy(tables, source.links, target.links, journals.links, eProgressCopy);
            if (outcome == EOutcome::done) {
                Status(eStatusTablesCreated);
                Status(eStatusSynchronizingSequences);
                outcome = Copy(tables, source.sequences, target.sequences, journals.sequences, eProgressSyncSequences);
            }
            if (outcome == EOutcome::done)
                Status(eStatusSequencesSynchronized);
        }
    }

    // A cancel is noticed only inside the row loops. One that arrives after the last row has been
    // copied is not looked at any more, and the import completes as done.
    if (outcome != EOutcome::done) {
        if (outcome == EOutcome::canceled)
            Log(L"Import canceled.", eLogWarning);
        // The rollback comes before the state row is closed, so the import stays registered as
        // running while rows are still being restored.
        UndoAll(tables, journals);
        Status(outcome == EOutcome::canceled ? eStatusCanceled : eStatusFailed);
        const auto status = outcome == EOutcome::canceled ? eImportStateCanceled : eImportStateFailed;
        if (!tables.SetImportStatus(stateRow, status, std::nullopt))
            Log(L"The import's end could not be registered: " + tables.Error(), eLogWarning);
        return outcome == EOutcome::canceled ? -2 : -1;
    }

    // An import without a source only removes rows and is therefore logged as a deletion.
    WriteChangeLog(tables, journals, withSource ? eChangeImported : eChangeDeleted, stateRow);
    TargetInfo(tables);
    // If this count fails, the import still ends as done, just without an element number in its
    // state row.
    const std::int64_t elements = tables.CountRows(DataElement::kTable, DataElement::kElementID);
    if (!tables.SetImportStatus(stateRow, eImportStateDone, elements < 0 ? std::nullopt : std::optional(elements)))
        Log(L"The import's end could not be registered: " + tables.Error(), eLogWarning);
    const std::int64_t changed = journals.kinds.Changed() + journals.elements.Changed() + journals.links.Changed() +
                                 journals.sequences.Changed();
    Log(L"Import finished: " + std::to_wstring(changed) + L" rows changed.", eLogInfo);
    Status(eStatusFinished);
    // Capped because negative results mean failure: a sum of 3000000000 is returned as 2147483647
    // instead of wrapping round to a negative number.
    return static_cast<int>(std::min<std::int64_t>(changed, std::numeric_limits<int>::max()));
}

// Needs stored settings and a known destination but not ready, so it can run although Init ended
// with an error. False covers bad arguments, a missing session, a busy server, a failure and a
// cancel.
bool IImporter::Impl::DeleteElements(std::int32_t ageSeconds, EVDataElementKind kind, bool integrity)
{
    if (!settings || ageSeconds < 0)
        return false;
    SRunning running(*this);
    OpenLog("TavikDelete");
    const auto lease = Lease(L"TalmoQZImporterWrapper::IImporter::ExecuteDataElementDeletionTask");
    if (!lease) {
        Log(L"No session on the destination server.", eLogError);
        return false;
    }
    CServerTables tables(lease->Session());
    std::vector<CUUID> stale;
    if (!TargetFree(tables, stale))
        return false;
    Status(eStatusDeleting);
    STargetData target;
    SJournals journals;
    if (!ReadTarget(tables, target)) {
        Status(eStatusDeleteAborted);
        return false;
    }
    // The comparison below is strict. With the clock at 1000000 and an age of 86400 the cutoff is
    // 913600: an element modified at 913599 goes, one modified at 913600 stays. An age of 0 takes
    // everything modified before the current second.
    const std::int64_t cutoff = std::time(nullptr) - ageSeconds;
    std::set<std::int32_t> doomed;
    for (const auto& [id, stored] : target.elements.rows) {
        // For a kind other than eDataElementAll, the wish for library elements has to equal the
        // row's library flag, so eDataElementNonLibrary matches the rows whose flag is false.
        const bool kindMatches = kind == eDataElementAll || (kind == eDataElementLibrary) == stored.row.library;
        // With integrity set, an element whose kind does not exist goes too, whatever its age and
        // whether or not it matches the chosen kind.
        if ((kindMatches && stored.row.modified < cutoff) ||
            (integrity && !target.kinds.rows.contains(stored.row.kind)))
            doomed.insert(id);
    }
    // Takes along the links at either end of a doomed element, so that the deletion leaves none
    // pointing to a removed row. It reads doomed and target.elements by reference, so doomed must
    // be complete, and the links must be deleted while the elements are still in target.
    const auto linkGoes = [&](const SElementLink& link) {
        if (doomed.contains(link.parent) || doomed.contains(link.child))
            return true;
        return integrity && (!target.elements.rows.contains(link.parent) || !target.elements.rows.contains(link.child));
    };
    // One progress range covers both tables, with done carried from the first call to the second.
    // For 3 elements with 5 links the total is 8: the links take it to 5 and the elements from
    // there to 8.
    auto total = static_cast<std::int64_t>(doomed.size());
    for (const auto& [key, stored] : target.links.rows)
        total += linkGoes(stored.row) ? 1 : 0;
    std::int64_t done = 0;
    // Duplicates are left to the integrity clean-up; only the chosen rows go.
    target.links.duplicates.clear();
    target.elements.duplicates.clear();
    EOutcome outcome = DeleteWhere(tables, target.links, journals.links, linkGoes, eProgressDelete,
                                   W(ElementLink::kTable), done, total);
    if (outcome == EOutcome::done)
        outcome = DeleteWhere(
            tables, target.elements, journals.elements,
            [&](const SDataElement& row) { return doomed.contains(row.id); }, eProgressDelete, W(DataElement::kTable),
            done, total);
    if (outcome != EOutcome::done) {
        // A cancel ends like a failure here: everything is restored and the caller gets false.
        UndoAll(tables, journals);
        Status(eStatusDeleteAborted);
        return false;
    }
    WriteChangeLog(tables, journals, eChangeDeleted, CUUID());
    Log(L"Deleted " + std::to_wstring(journals.elements.deleted) + L" elements and " +
            std::to_wstring(journals.links.deleted) + L" links.",
        eLogInfo);
    Status(eStatusDeleteDone);
    return true;
}

// Only reads, so it neither asks TargetFree nor registers anything. An empty table is returned for
// no findings as well as for an abort; the status callback tells them apart, except that without a
// session no status is sent at all.
TextTable IImporter::Impl::Check()
{
    SRunning running(*this);
    const auto lease = Lease(L"TalmoQZImporterWrapper::IImporter::CheckTavikDataIntegrity");
    if (!lease)
        return {};
    CServerTables tables(lease->Session());
    Status(eStatusChecking);
    STargetData target;
    if (!tables.Read(target.kinds) || !tables.Read(target.elements) || !tables.Read(target.links)) {
        Log(L"Reading the server's Tavik tables failed: " + tables.Error(), eLogError);
        Status(eStatusCheckAborted);
        return {};
    }
    TextTable findings;
    const auto total = static_cast<std::int64_t>(target.elements.rows.size() + target.links.rows.size());
    // Keeps the number of progress calls low: 25000 rows give a step of 250 and so 100 reports.
    // The lower bound of 1 matters below 100 rows, where the division gives 0 and the remainder in
    // advance would divide by zero.
    const std::int64_t step = std::max<std::int64_t>(1, total / 100);
    std::int64_t done = 0;
    const auto advance = [&]() {
        ++done;
        // The second condition makes sure that the end is reported even if total is not a multiple
        // of step.
        if (done % step == 0 || done == total)
            Progress(eProgressCheck, L"", total, done);
        return !Canceled();
    };
    Progress(eProgressCheck, L"", total, 0);
    const std::wstring elementTable = W(DataElement::kTable);
    const std::wstring linkTable = W(ElementLink::kTable);
    for (const auto& [id, stored] : target.elements.rows) {
        if (!target.kinds.rows.contains(stored.row.kind))
            findings.push_back({elementTable, std::to_wstring(id), W(DataElement::kKindID),
                                std::to_wstring(stored.row.kind), L"The element's kind does not exist."});
        if (!advance()) {
            Status(eStatusCheckAborted);
            return {};
        }
    }
    for (const auto& [key, stored] : target.links.rows) {
        // The key holds the parent first and the child second. The two ends are tested separately,
        // so a link with both elements missing gives two findings.
        const std::wstring keyText = W(STableTraits<SElementLink>::KeyText(key));
        if (!target.elements.rows.contains(key.first))
            findings.push_back({linkTable, keyText, W(ElementLink::kParentID), std::to_wstring(key.first),
                                L"The link's parent element does not exist."});
        if (!target.elements.rows.contains(key.second))
            findings.push_back({linkTable, keyText, W(ElementLink::kChildID), std::to_wstring(key.second),
                                L"The link's child element does not exist."});
        if (!advance()) {
            Status(eStatusCheckAborted);
            return {};
        }
    }
    Status(eStatusCheckFinished);
    if (findings.empty())
        return {};
    // The heading is added only when there are findings, so a non-empty table has one row more
    // than there are findings. Its order has to match the five values pushed above.
    findings.insert(findings.begin(), {L"Table", L"Key", L"Column", L"Value", L"Finding"});
    return findings;
}

// Removes the rows that Check would report: elements without a kind and links without one of their
// elements. Unlike the deletion by age, it reads no sequences, since nothing here depends on them.
bool IImporter::Impl::Cleanup()
{
    SRunning running(*this);
    OpenLog("TavikCleanup");
    const auto lease = Lease(L"TalmoQZImporterWrapper::IImporter::StartIntegrityCleanup");
    if (!lease) {
        Log(L"No session on the destination server.", eLogError);
        return false;
    }
    CServerTables tables(lease->Session());
    std::vector<CUUID> stale;
    if (!TargetFree(tables, stale))
        return false;
    Status(eStatusCleanup);
    STargetData target;
    SJournals journals;
    if (!tables.Read(target.kinds) || !tables.Read(target.elements) || !tables.Read(target.links)) {
        Log(L"Reading the server's Tavik tables failed: " + tables.Error(), eLogError);
        Status(eStatusCleanupAborted);
        return false;
    }
    std::set<std::int32_t> doomed;
    for (const auto& [id, stored] : target.elements.rows)
        if (!target.kinds.rows.contains(stored.row.kind))
            doomed.insert(id);
    // Looks at doomed as well as at the missing elements. If element 12 has the unknown kind 7,
    // link (3,12) goes too: both its ends still exist now, but element 12 is about to be deleted.
    const auto linkGoes = [&](const SElementLink& link) {
        return doomed.contains(link.parent) || doomed.contains(link.child) ||
               !target.elements.rows.contains(link.parent) || !target.elements.rows.contains(link.child);
    };
    auto total = static_cast<std::int64_t>(doomed.size());
    for (const auto& [key, stored] : target.links.rows)
        total += linkGoes(stored.row) ? 1 : 0;
    // DeleteWhere deletes whatever stands in the duplicate lists, so emptying them leaves those
    // rows on the server and keeps the progress within total, which does not count them.
    target.links.duplicates.clear();
    target.elements.duplicates.clear();
    std::int64_t done = 0;
    EOutcome outcome = DeleteWhere(tables, target.links, journals.links, linkGoes, eProgressCleanup,
                                   W(ElementLink::kTable), done, total);
    if (outcome == EOutcome::done)
        outcome = DeleteWhere(
            tables, target.elements, journals.elements,
            [&](const SDataElement& row) { return doomed.contains(row.id); }, eProgressCleanup, W(DataElement::kTable),
            done, total);
    if (outcome != EOutcome::done) {
        UndoAll(tables, journals);
        Status(eStatusCleanupAborted);
        return false;
    }
    WriteChangeLog(tables, journals, eChangeCleanedUp, CUUID());
    Status(eStatusCleanupDone);
    return true;
}

IImporter::IImporter(const SCallbacks& callbacks, void* context) : m_impl(std::make_unique<Impl>())
{
    m_impl->callbacks = callbacks;
    m_impl->context = context;
}

// Defined here, where Impl is a complete type, as the unique_ptr needs that to destroy it.
IImporter::~IImporter() = default;

EImportTestError IImporter::Init(const SImporterSettingsNative& settings, bool force)
{
    return m_impl->Init(settings, force);
}

// Runs the full Init again and reduces its answer to yes or no. On false the new settings are
// already stored and the importer is not ready, so the previous ones are not in force any more.
bool IImporter::UpdateSettings(const SImporterSettingsNative& settings, bool force)
{
    return m_impl->Init(settings, force) == eImportReady;
}

TableList IImporter::SourceTablesInformation()
{
    if (!m_impl->ready || !m_impl->settings || m_impl->settings->iSourceKind != eSourceDatabase)
        return {};
    CTavikSource source;
    std::wstring error;
    TableList tables;
    // The tables are counted only if the source could be opened; either failure ends in the same
    // message and an empty list.
    if (source.Open(m_impl->settings->strSourceConnection, error) != eImportReady ||
        !source.CountTables(m_impl->settings->bOnlyLibraryElements, tables, error)) {
        m_impl->Log(L"The Tavik database could not be counted: " + error, eLogError);
        return {};
    }
    return tables;
}

TableList IImporter::TargetTablesInformation()
{
    if (!m_impl->ready)
        return {};
    const auto lease = m_impl->Lease(L"TalmoQZImporterWrapper::IImporter::TargetTablesInformation");
    if (!lease)
        return {};
    CServerTables tables(lease->Session());
    return Impl::CountTargetTables(tables);
}

// Does not ask for ready, so the history can be shown even when Init has refused because of
// another import.
TextTable IImporter::GetImporterHistory()
{
    const auto lease = m_impl->Lease(L"TalmoQZImporterWrapper::IImporter::GetImporterHistory");
    if (!lease)
        return {};
    CServerTables tables(lease->Session());
    std::vector<SImportStateRow> states;
    if (!tables.ReadImportStates(states))
        return {};
    // Newest first; imports that started in the same second keep the order in which they were
    // read.
    std::stable_sort(states.begin(), states.end(),
                     [](const SImportStateRow& a, const SImportStateRow& b) { return a.started > b.started; });
    TextTable history;
    // The heading is always there once the states could be read. A server without imports
    // therefore gives one row, and an empty table means that there was no session or that reading
    // failed.
    history.push_back(
        {L"Started", L"Updated", L"Status", L"Oracle schema version", L"QZ version", L"User", L"Host", L"Elements"});
    for (const SImportStateRow& state : states)
        history.push_back({W(FormatTime(state.started)), W(FormatTime(state.updated)), std::to_wstring(state.status),
                           W(state.schemaVersion), W(state.serverVersion), W(state.user), W(state.host),
                           state.elements ? std::to_wstring(*state.elements) : std::wstring()});
    return history;
}

int IImporter::Import()
{
    return m_impl->Import();
}

void IImporter::Cancel()
{
    // Ignored while nothing runs. The operation stops at its next poll, not at once, and then
    // restores what it has changed.
    if (m_impl->running)
        m_impl->cancel = true;
}

void IImporter::GetTavikDataElementBaseCounts(SVTavikDataElementBaseCounts& counts)
{
    const auto lease = m_impl->Lease(L"TalmoQZImporterWrapper::IImporter::GetTavikDataElementBaseCounts");
    if (!lease)
        return;
    CServerTables tables(lease->Session());
    const std::int64_t now = std::time(nullptr);
    // The three limits are nested, not separate ranges. An element modified 40 days ago is older
    // than the week and the month limit and counts in both, and one modified 400 days ago counts
    // in all three. A month is taken as 28 days.
    const std::int64_t week = now - 7 * kDay;
    const std::int64_t month = now - 28 * kDay;
    const std::int64_t year = now - 365 * kDay;
    std::int64_t all[3] = {};
    std::int64_t library[3] = {};
    const bool ok = tables.Select("SELECT [Modified],[IsLibrary] FROM [tvk_DataElement]", [&](const CVDBRow& row) {
        // A row with too few columns is passed over, and the answer true lets the reading go on.
        if (row.size() < 2)
            return true;
        const std::int64_t modified = row[0].GetTime();
        const bool isLibrary = row[1].GetShort() != 0;
        const std::int64_t cutoffs[3] = {week, month, year};
        for (int i = 0; i < 3; ++i)
            if (modified < cutoffs[i]) {
                ++all[i];
                library[i] += isLibrary ? 1 : 0;
            }
        return true;
    });
    // Nothing has been written to counts up to here, so on a failure the caller keeps the values
    // passed in.
    if (!ok)
        return;
    // Must be in the same order as cutoffs above, since the index i links the two.
    std::map<EVDataElementKind, std::int64_t>* maps[3] = {&counts.week, &counts.month, &counts.year};
    for (int i = 0; i < 3; ++i) {
        (*maps[i])[eDataElementAll] = all[i];
        (*maps[i])[eDataElementLibrary] = library[i];
        (*maps[i])[eDataElementNonLibrary] = all[i] - library[i];
    }
}

std::int64_t IImporter::GetTavikDataElementCountBeforeTime(std::int64_t ageSeconds, EVDataElementKind kind)
{
    if (ageSeconds < 0 || (kind != eDataElementAll && kind != eDataElementLibrary && kind != eDataElementNonLibrary))
        return -1;
    // Asked for before the shortcut below, so a missing session gives -1 even for an age that
    // would count nothing.
    const auto lease = m_impl->Lease(L"TalmoQZImporterWrapper::IImporter::GetTavikDataElementCountBeforeTime");
    if (!lease)
        return -1;
    CServerTables tables(lease->Session());
    const std::int64_t cutoff = std::time(nullptr) - ageSeconds;
    // An age that reaches back to the epoch or beyond leaves nothing to count, so the answer is 0
    // without a query.
    if (cutoff <= 0)
        return 0;
    std::string statement = "SELECT [ElementID] FROM [tvk_DataElement] WHERE [Modified] < ";
    AppendTimeLiteral(statement, cutoff);
    // The condition on the library flag is left out for all elements. The limit in the statement
    // is strict, as in DeleteElements, so for the same age, kind and moment this count tells how
    // many elements a deletion without integrity would choose, apart from duplicates.
    if (kind != eDataElementAll)
        statement += kind == eDataElementLibrary ? " AND [IsLibrary] = 1" : " AND [IsLibrary] = 0";
    std::int64_t count = 0;
    // Each row of the result adds one, its content is not looked at. A failed query returns -1 and
    // drops the part counted so far.
    if (!tables.Select(statement, [&](const CVDBRow&) {
            ++count;
            return true;
        }))
        return -1;
    return count;
}

bool IImporter::ExecuteDataElementDeletionTask(std::int32_t ageSeconds, EVDataElementKind kind, bool integrityCleanup)
{
    return m_impl->DeleteElements(ageSeconds, kind, integrityCleanup);
}

TextTable IImporter::CheckTavikDataIntegrity()
{
    return m_impl->Check();
}

bool IImporter::StartIntegrityCleanup()
{
    return m_impl->Cleanup();
}

} // namespace TalmoQZImporterWrapper
