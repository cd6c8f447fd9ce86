/*
 * Compares the Tavik tables of two servers and copies tables from one to the other. A comparison
 * reads both sides into sorted lists, merges them by row to mark the differences, and derives
 * checksums and counts from the marked lists. A deploy checks both servers, claims a lock row on
 * each, checks again, copies table by table and gives back just the locks it took. Comparing,
 * deploying and locking return 0 or -1 and leave text and state in the shared Impl for
 * GetLastError; progress and cancelling run through the same object.
 */
#include "base/platform/tavik/TavikDiffExecutor.h"

#include "base/platform/engineapi/TavikTables.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/tavik/TavikDiffLog.h"
#include "base/platform/tavik/TavikDiffTable.h"
#include "base/platform/tavik/TavikServerTables.h"
#include "base/platform/tavik/TavikSync.h"
#include "base/platform/win/Text.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <random>
#include <strings.h>
#include <thread>
#include <unordered_map>

namespace KezQZTavikDiff {

using namespace detail;

namespace {

// Report compares each action with this text to learn that the closing progress went out, so a
// call must end with this constant.
constexpr const char* kDone = "Done";
// Claims of a lock that met a competing claim are withdrawn and tried again this often.
constexpr int kLockAttempts = 6;

// The comparison ignores case, and a name that is none of the three counts as a data element:
// "TEMPLATE" gives eTavikTemplates, "Attribute" gives eTavikDataElements.
ETavikElement CategoryOfKind(const std::string& name)
{
    if (strcasecmp(name.c_str(), "Template") == 0)
        return eTavikTemplates;
    if (strcasecmp(name.c_str(), "Concept") == 0)
        return eTavikConcepts;
    if (strcasecmp(name.c_str(), "Variant") == 0)
        return eTavikVariants;
    return eTavikDataElements;
}

// For messages and the log; a session without a server name still gives a readable text.
std::string ServerName(const CKezDbI& session)
{
    std::string name = session.GetActualServerName();
    return name.empty() ? std::string("(not connected)") : name;
}

// The order both servers of a pair are locked in, whichever order a caller names them in.
bool LockedFirst(const CKezDbI& a, const CKezDbI& b)
{
    const auto key = [](const CKezDbI& session) {
        return std::make_pair(session.GetActualServerName(), session.GetActualNameServerName());
    };
    return key(a) < key(b);
}

// Two sessions on one server count as the same even when they are different objects. Names are
// compared without case, so "PROD" and "prod" match when name server and port agree too; another
// port makes another server.
bool SameServer(const CKezDbI& a, const CKezDbI& b)
{
    if (&a == &b)
        return true;
    return strcasecmp(a.GetActualServerName().c_str(), b.GetActualServerName().c_str()) == 0 &&
           strcasecmp(a.GetActualNameServerName().c_str(), b.GetActualNameServerName().c_str()) == 0 &&
           a.GetActualPortNumber() == b.GetActualPortNumber();
}

// Marks every entry that the other table lacks or holds otherwise.
void Pair(STableRead& a, STableRead& b)
{
    // A merge in one pass, which needs both lists in ascending order of row. With rows 1, 2, 4 in
    // a and 2, 3, 4 in b, row 1 is marked in a, row 3 in b, and rows 2 and 4 are compared by
    // content.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.entries.size() && j < b.entries.size()) {
        SEntry& left = a.entries[i];
        SEntry& right = b.entries[j];
        if (left.row < right.row) {
            left.differs = true;
            ++i;
        } else if (right.row < left.row) {
            right.differs = true;
            ++j;
        } else {
            // An entry's encoding is asked of the table that holds it, so left goes with a and
            // right with b.
            const bool differs = a.Encoding(left) != b.Encoding(right);
            left.differs = differs;
            right.differs = differs;
            ++i;
            ++j;
        }
    }
    // One list is used up, so what is left in the other has no counterpart.
    for (; i < a.entries.size(); ++i)
        a.entries[i].differs = true;
    for (; j < b.entries.size(); ++j)
        b.entries[j].differs = true;
}

bool AnyDiffers(const STableRead& table)
{
    return std::any_of(table.entries.begin(), table.entries.end(), [](const SEntry& entry) { return entry.differs; });
}

// The row goes into the sum together with its encoding, in list order. The same content under
// another row, or in another order, is therefore other input.
CCRC64 Checksum(const STableRead& table)
{
    CCRC64 checksum;
    for (const SEntry& entry : table.entries)
        AddToChecksum(checksum, entry.row, table.Encoding(entry));
    return checksum;
}

// totalChecksum: the elements table's own, which is that of all elements.
OverviewMap Overview(const STableRead& kinds, const STableRead& elements, const CCRC64& totalChecksum)
{
    std::unordered_map<std::int32_t, ETavikElement> categories;
    // Elements carry a kind's id, while the category hangs on the kind's name; this table leads
    // from one to the other.
    for (const auto& [id, name] : kinds.kindNames)
        categories[id] = CategoryOfKind(name);
    OverviewMap overview;
    // Each value from eTavikTotalItems to eTavikDataElements gets its entry up front, so one
    // without elements is listed too. The loop relies on the enum values following one another.
    for (int category = eTavikTotalItems; category <= eTavikDataElements; ++category)
        overview[static_cast<ETavikElement>(category)] = STavikOverview();
    STavikOverview& total = overview[eTavikTotalItems];
    for (const SEntry& entry : elements.entries) {
        const auto found = categories.find(entry.kind);
        // An element whose kind is not in the kinds table counts as a data element, as a kind with
        // an unfamiliar name does.
        STavikOverview& item = overview[found == categories.end() ? eTavikDataElements : found->second];
        // Each element is counted twice, in the total and in its category: 3 templates and 5 data
        // elements give a total of 8.
        for (STavikOverview* counted : {&total, &item}) {
            ++counted->count;
            if (entry.differs)
                ++counted->differences;
            // Keeps the latest modification time seen.
            if (entry.modified > counted->time.GetTime())
                counted->time = CTimeVQZA(entry.modified);
        }
        // Just the category's checksum is built here; the total's is handed in, so the elements
        // are not summed twice.
        AddToChecksum(item.checksum, entry.row, elements.Encoding(entry));
    }
    total.checksum = totalChecksum;
    return overview;
}

enum class ESession
{
    alive,
    ended,
    unknown, // the server's sessions could not be listed
};

// IsSessionAlive answers false also when the server's sessions cannot be listed; the caller's
// own session, which is alive, tells the two apart.
class CSessions
{
public:
    explicit CSessions(CKezDbI& session) : m_session(session) {}

    // An alive answer is taken as it is. The first false answer makes the object ask for its own
    // session: if session 57 answers false and the own session true, 57 has ended; if both answer
    // false, nothing is known about 57.
    ESession State(int id)
    {
        if (kez::tavik::IsSessionAlive(m_session, id))
            return ESession::alive;
        if (m_listable == EListable::notAsked)
            m_listable =
                kez::tavik::IsSessionAlive(m_session, m_session.GetSessionID()) ? EListable::yes : EListable::no;
        return m_listable == EListable::yes ? ESession::ended : ESession::unknown;
    }

    // The state of the other sessions' lock rows: alive when one of them is live.
    ESession Others(const std::vector<kez::tavik::SLockRow>& rows)
    {
        // Without rows of other sessions the result is ended, which callers read as "nobody else
        // holds it".
        ESession result = ESession::ended;
        for (const kez::tavik::SLockRow& row : rows) {
            if (row.sessionId == m_session.GetSessionID())
                continue;
            const ESession state = State(row.sessionId);
            if (state == ESession::alive)
                return state;
            // The search goes on after an unknown session, because a later row may still belong to
            // a live one, and that answer outweighs this one.
            if (state == ESession::unknown)
                result = state;
        }
        return result;
    }

private:
    // Held by reference, so the session must outlive this object.
    CKezDbI& m_session;
    // Whether the server lists its sessions to this one, asked once.
    enum class EListable
    {
        notAsked,
        yes,
        no,
    };
    EListable m_listable = EListable::notAsked;
};

// The verb goes in as it stands: "DELETE" with session 57 gives a DELETE FROM the lock table WHERE
// its session column = 57, which hits all rows of that session.
std::string LockStatement(const char* verb, int sessionId)
{
    std::string statement = verb;
    statement.append(" FROM [").append(kez::tavik::Lock::kTable).append("] WHERE [");
    statement.append(kez::tavik::Lock::kSessionID).append("] = ");
    kez::tavik::AppendInteger(statement, sessionId);
    return statement;
}

} // namespace

// Step and value are not set here; Report sets them before it hands the object to the callback.
CProgress::CProgress(std::string action, std::uint32_t steps, std::uint64_t maximum)
    : m_action(std::move(action)), m_steps(steps), m_maximum(maximum)
{
}

// Holds what the calls share: callback, log, last error and the cancel flags. Just the two flags
// are atomic, so they alone may be touched from another thread while a call runs; error and state
// are to be read after it has returned.
struct CTavikDiffExecutor::Impl
{
    // held and taken both mean success and differ in who gives the lock back: a call returns what
    // it took and leaves what the session held before. For locked and failed, TakeLock has already
    // set error and state.
    enum class ELock
    {
        held,  // the session held it already
        taken, // taken now
        locked,
        failed,
    };

    // One call: cancellable or not while it runs; nothing is afterwards. With reportsDone the
    // call's last progress is "Done", also when it fails.
    class CRun
    {
    public:
        CRun(Impl& impl, bool cancelable, bool reportsDone) : m_impl(impl), m_reportsDone(reportsDone)
        {
            // The old request is cleared before cancelling is allowed. The other way round, a
            // Cancel arriving between the two lines would be accepted and then wiped out.
            m_impl.cancelRequested = false;
            m_impl.cancelable = cancelable;
            m_impl.doneReported = false;
            m_impl.lastSteps = 0;
        }
        ~CRun()
        {
            // New requests are refused first, then a leftover one is dropped.
            m_impl.cancelable = false;
            m_impl.cancelRequested = false;
            // Reached on early returns, so a listener that waits for "Done" gets it after a
            // failure too. It repeats the last step count, or 0 of 0 when nothing had been
            // reported.
            if (m_reportsDone && !m_impl.doneReported)
                m_impl.Report(kDone, m_impl.lastSteps, m_impl.lastSteps, 0, 0);
        }
        CRun(const CRun&) = delete;
        CRun& operator=(const CRun&) = delete;

    private:
        Impl& m_impl;
        const bool m_reportsDone;
    };

    Impl(ProgressCallback callback, const std::string& logFile, void* data)
        : progress(callback), context(data), log(logFile)
    {
    }

    // Returns -1 so that a caller can fail in one statement. Each failure is logged here, also one
    // whose text is later replaced by another.
    int Fail(EErrorState failure, std::string text)
    {
        error = std::move(text);
        state = failure;
        log.Write("Error: " + error);
        return -1;
    }

    // Clears what an earlier failed call left, so GetLastError after a success gives an empty text
    // and eErrorNone.
    int Succeed()
    {
        error.clear();
        state = eErrorNone;
        return 0;
    }

    int Canceled() { return Fail(eErrorCanceled, "The operation was cancelled."); }

    bool CancelRequested() const { return cancelRequested.load(); }

    void Report(const std::string& action, std::uint32_t step, std::uint32_t steps, std::uint64_t value,
                std::uint64_t maximum)
    {
        // Noted before the callback is looked at, because the end of CRun relies on both values.
        lastSteps = steps;
        doneReported = action == kDone;
        if (progress == nullptr)
            return;
        // The report object ends with this call, so a callback has to copy what it wants to keep.
        CProgress report(action, steps, maximum);
        report.SetStep(step);
        report.SetValue(value);
        progress(report, context);
    }

    int CheckPair(CKezDbI* first, CKezDbI* second)
    {
        // The null test has to come first, as SameServer looks into both sessions.
        if (first == nullptr || second == nullptr)
            return Fail(eErrorArgument, "A server is missing.");
        if (SameServer(*first, *second))
            return Fail(eErrorArgument, "The same server " + ServerName(*first) + " is given twice.");
        return 0;
    }

    // Refuses while an import runs on the server; with checkLocks also while another client
    // holds its lock.
    int CheckBusy(CKezDbI& session, bool checkLocks)
    {
        kez::tavik::CServerTables tables(session);
        std::vector<CUUID> stale;
        // The stale imports are collected because CheckTargetState asks for the list; here they do
        // not stand in the way and are left alone.
        switch (kez::tavik::CheckTargetState(tables, stale)) {
        case kez::tavik::ETargetState::free:
        case kez::tavik::ETargetState::staleImport:
            return 0;
        case kez::tavik::ETargetState::importRunning:
            return Fail(eErrorImportRunning, "A Tavik import runs on " + ServerName(session) + ".");
        case kez::tavik::ETargetState::locked:
            // A comparison just reads, so it passes false and goes on beside another client's
            // lock. A deploy passes true.
            if (!checkLocks)
                return 0;
            return Fail(eErrorLocked, "The Tavik tables of " + ServerName(session) + " are locked by another client.");
        case kez::tavik::ETargetState::unreadable:
            break;
        }
        return Fail(eErrorServer, "The Tavik state of " + ServerName(session) +
                                      " could not be read: " + kez::win::WideToUtf8(tables.Error()));
    }

    // A lock is a row of tvk_Lock with the holder's session. A claim inserts the row and then
    // looks again: when another live session's row showed up meanwhile, both claims are
    // withdrawn and tried again after a random pause, so two claimers never both hold it.
    ELock TakeLock(CKezDbI& session)
    {
        kez::tavik::CServerTables tables(session);
        const int own = session.GetSessionID();
        const std::string server = ServerName(session);
        // Without a session id a lock row would name nobody, and other clients could not test
        // whether its holder lives.
        if (own == 0) {
            Fail(eErrorServer, "Not logged in to " + server + ".");
            return ELock::failed;
        }
        const auto failed = [&](const std::string& what) {
            Fail(eErrorServer, what + " the lock of " + server + " failed: " + kez::win::WideToUtf8(tables.Error()));
            return ELock::failed;
        };
        const auto locked = [&] {
            Fail(eErrorLocked, "The Tavik tables of " + server + " are locked by another client.");
            return ELock::locked;
        };
        const auto unknown = [&] {
            Fail(eErrorServer, "The sessions of " + server + " could not be listed: " + session.GetLastErrorStr());
            return ELock::failed;
        };
        CSessions sessions(session);
        // The session id goes into the seed, so two clients that collide in the same second still
        // draw different pauses.
        std::minstd_rand random(static_cast<unsigned>(own) ^ static_cast<unsigned>(std::time(nullptr)));
        std::vector<kez::tavik::SLockRow> rows;
        for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
            if (!tables.ReadLocks(rows))
                return failed("Reading");
            std::vector<int> stale;
            bool mine = false;
            for (const kez::tavik::SLockRow& row : rows) {
                if (row.sessionId == own) {
                    mine = true;
                    continue;
                }
                switch (sessions.State(row.sessionId)) {
                // A live holder seen before the claim ends the attempt at once. The retries are
                // for claims that crossed each other.
                case ESession::alive:
                    return locked();
                case ESession::unknown:
                    return unknown();
                case ESession::ended:
                    stale.push_back(row.sessionId);
                    break;
                }
            }
            // Looked at after the whole list, so a live session of somebody else wins over this
            // session's own row.
            if (mine)
                return ELock::held;
            // A session with several rows is deleted once: 41, 57, 41 becomes 41, 57.
            std::sort(stale.begin(), stale.end());
            stale.erase(std::unique(stale.begin(), stale.end()), stale.end());
            for (const int ended : stale)
                if (!tables.Execute(LockStatement("DELETE", ended)))
                    return failed("Freeing");
            // Builds INSERT [columns] INTO [table] VALUES (session, time, holder); the three
            // values must stay in the order of the three columns.
            std::string insert = "INSERT [";
            insert.append(kez::tavik::Lock::kSessionID).append("],[").append(kez::tavik::Lock::kLockedAt);
            insert.append("],[").append(kez::tavik::Lock::kHolder).append("] INTO [");
            insert.append(kez::tavik::Lock::kTable).append("] VALUES (");
            kez::tavik::AppendInteger(insert, own);
            insert.push_back(',');
            kez::tavik::AppendTimeLiteral(insert, std::time(nullptr));
            insert.append(",'Tavik diff')");
            if (!tables.Execute(insert))
                return failed("Taking");
            // Insert first, read second: of two crossing claims the one inserted later is sure to
            // find the other. If this reading fails, the claim is unproven and is withdrawn.
            if (!tables.ReadLocks(rows)) {
                tables.Execute(LockStatement("DELETE", own));
                return failed("Reading");
            }
            const ESession others = sessions.Others(rows);
            // Also the case when there is no other row at all.
            if (others == ESession::ended)
                return ELock::taken;
            // Withdrawn before the pause and before unknown is reported. A row left standing would
            // make the rival give up its own claim again and again.
            if (!tables.Execute(LockStatement("DELETE", own)))
                return failed("Giving back");
            if (others == ESession::unknown)
                return unknown();
            // The range grows with the attempts, from 5 to 40 ms after the first to 5 to 240 ms
            // after the sixth, which makes a repeated collision less likely.
            std::uniform_int_distribution<int> pause(5, 40 * (attempt + 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        }
        // All attempts met a competing claim; the caller is told the same as for a lock that is
        // held.
        return locked();
    }

    // Gives back the session's lock; with force every lock of the server.
    bool ReleaseLock(CKezDbI& session, bool force)
    {
        kez::tavik::CServerTables tables(session);
        static const std::string kDeleteAll = std::string("DELETE FROM [") + kez::tavik::Lock::kTable + "]";
        // With force the rows of live sessions go too, so their holders lose the lock without
        // being told.
        const bool ok =
            force ? tables.Execute(kDeleteAll) : tables.Execute(LockStatement("DELETE", session.GetSessionID()));
        if (!ok)
            Fail(eErrorServer,
                 "Giving back the lock of " + ServerName(session) + " failed: " + kez::win::WideToUtf8(tables.Error()));
        return ok;
    }

    // Takes both locks in the one order; taken tells which this call took (first, second).
    int LockPair(CKezDbI& first, CKezDbI& second, std::pair<bool, bool>& taken)
    {
        // Reset before anything can fail, so an early return never claims a lock.
        taken = {false, false};
        // The names decide the order, not the arguments. Otherwise two clients naming servers X
        // and Y in opposite order could each take one lock and be refused the other; this way they
        // meet at the first.
        const bool firstFirst = LockedFirst(first, second);
        CKezDbI& a = firstFirst ? first : second;
        CKezDbI& b = firstFirst ? second : first;
        // The references follow the swap: when second is locked first, tookA is taken.second, and
        // the caller still reads its flags in its own order.
        bool& tookA = firstFirst ? taken.first : taken.second;
        bool& tookB = firstFirst ? taken.second : taken.first;
        const ELock lockA = TakeLock(a);
        if (lockA == ELock::locked || lockA == ELock::failed)
            return -1;
        // A lock that the session already held stays false here and so survives the call, as after
        // LockDatabase.
        tookA = lockA == ELock::taken;
        const ELock lockB = TakeLock(b);
        if (lockB == ELock::locked || lockB == ELock::failed) {
            // ReleaseLock may fail and overwrite the error, but the caller needs the reason why
            // the second lock was not had.
            const std::string text = error;
            const EErrorState failure = state;
            if (tookA)
                ReleaseLock(a, false);
            tookA = false;
            error = text;
            state = failure;
            return -1;
        }
        tookB = lockB == ELock::taken;
        return 0;
    }

    int Deploy(const STableDesc* only, CKezDbI* source, CKezDbI* target);

    ProgressCallback progress = nullptr;
    void* context = nullptr;
    CDiffLog log;
    std::string error;
    EErrorState state = eErrorNone;
    // Set by CRun for the time of one call; Cancel refuses while it is false.
    std::atomic<bool> cancelable{false};
    std::atomic<bool> cancelRequested{false};
    std::uint32_t lastSteps = 0;
    bool doneReported = false;
};

CTavikDiffExecutor::CTavikDiffExecutor(ProgressCallback progress, const std::string& logFile, void* context)
    : m_impl(std::make_unique<Impl>(progress, logFile, context))
{
}

// Defaulted here, where Impl is complete, because the unique_ptr has to delete it.
CTavikDiffExecutor::~CTavikDiffExecutor() = default;

int CTavikDiffExecutor::PerformTavikDiff(CKezDbI* first, CKezDbI* second, DiffPair& firstResult, DiffPair& secondResult)
{
    Impl& impl = *m_impl;
    Impl::CRun run(impl, true, true);
    // Emptied before the first check, so a refused call does not leave the results of an earlier
    // one.
    firstResult = DiffPair();
    secondResult = DiffPair();
    if (impl.CheckPair(first, second) != 0)
        return -1;
    CKezDbI* const sessions[2] = {first, second};
    impl.log.Write("Comparing the Tavik tables of " + ServerName(*first) + " and " + ServerName(*second));
    for (CKezDbI* session : sessions)
        if (impl.CheckBusy(*session, false) != 0)
            return -1;

    const std::vector<STableDesc>& tables = TableDescs();
    // One step for each table on each side and one for comparing: 5 tables would make 11.
    const auto steps = static_cast<std::uint32_t>(2 * tables.size() + 1);
    std::vector<STableRead> reads[2];
    std::uint32_t step = 0;
    for (int side = 0; side < 2; ++side) {
        reads[side].resize(tables.size());
        for (std::size_t t = 0; t < tables.size(); ++t) {
            ++step;
            const std::string action = std::string("Reading ") + tables[t].name + " of " + ServerName(*sessions[side]);
            impl.Report(action, step, steps, 0, 0);
            std::string error;
            // The callback's false asks ReadTable to stop, so a cancel takes effect inside a long
            // table, not just between tables.
            const EReadResult result = ReadTable(
                *sessions[side], tables[t], reads[side][t],
                [&](std::uint64_t read, std::uint64_t total) {
                    impl.Report(action, step, steps, read, total);
                    return !impl.CancelRequested();
                },
                error);
            // Tested before failed, so a cancelled read is not reported as a server error. The
            // flag is asked as well, for a request that came after the last callback.
            if (result == EReadResult::canceled || impl.CancelRequested())
                return impl.Canceled();
            if (result == EReadResult::failed)
                return impl.Fail(eErrorServer, action + " failed: " + error);
        }
    }

    impl.Report("Comparing", steps, steps, 0, tables.size());
    for (std::size_t t = 0; t < tables.size(); ++t) {
        // Has to run before AnyDiffers and Overview, which read the marks it sets.
        Pair(reads[0][t], reads[1][t]);
        // Both sides are asked, because a row that just one server has is marked on that side
        // alone.
        const bool equal = !AnyDiffers(reads[0][t]) && !AnyDiffers(reads[1][t]);
        DiffPair* const results[2] = {&firstResult, &secondResult};
        for (int side = 0; side < 2; ++side) {
            STavikTableInfo& info = results[side]->first[tables[t].id];
            info.equal = equal;
            info.name = tables[t].name;
            info.entries = reads[side][t].entries.size();
            info.checksum = Checksum(reads[side][t]);
        }
        impl.log.Write(std::string(tables[t].name) + ": " + std::to_string(reads[0][t].entries.size()) + " and " +
                       std::to_string(reads[1][t].entries.size()) + " entries, " + (equal ? "equal" : "different"));
        impl.Report("Comparing", steps, steps, t + 1, tables.size());
        // A cancel here leaves the tables compared so far in the results, so they are to be used
        // just when the call returns 0.
        if (impl.CancelRequested())
            return impl.Canceled();
    }
    // Kinds and elements are the first two tables.
    firstResult.second = Overview(reads[0][0], reads[0][1], firstResult.first.at(tables[1].id).checksum);
    // Each side finds its categories with its own kinds table.
    secondResult.second = Overview(reads[1][0], reads[1][1], secondResult.first.at(tables[1].id).checksum);
    // Sent here with the real totals; the end of run then sends no second "Done".
    impl.Report(kDone, steps, steps, tables.size(), tables.size());
    return impl.Succeed();
}

// Reads the full rows of one table from both servers and merges them by key. A listed row gets an
// entry on both sides, so the two details can be shown next to each other.
int CTavikDiffExecutor::GetTableDetails(const CUUID& table, bool differencesOnly, CKezDbI* first, CKezDbI* second,
                                        CDBTableDetails& firstDetails, CDBTableDetails& secondDetails)
{
    Impl& impl = *m_impl;
    Impl::CRun run(impl, true, true);
    firstDetails = CDBTableDetails();
    secondDetails = CDBTableDetails();
    if (impl.CheckPair(first, second) != 0)
        return -1;
    const STableDesc* desc = FindTableDesc(table);
    if (desc == nullptr)
        return impl.Fail(eErrorArgument, "Unknown Tavik table " + table.ToString() + ".");
    CKezDbI* const sessions[2] = {first, second};
    impl.log.Write(std::string("Reading the entries of ") + desc->name + " of " + ServerName(*first) + " and " +
                   ServerName(*second) + (differencesOnly ? " (differences)" : " (all)"));
    for (CKezDbI* session : sessions)
        if (impl.CheckBusy(*session, false) != 0)
            return -1;

    // Two readings and the comparison.
    constexpr std::uint32_t steps = 3;
    std::vector<std::pair<CUUID, std::vector<CVDBField>>> rows[2];
    CDBTableDetails* const details[2] = {&firstDetails, &secondDetails};
    for (int side = 0; side < 2; ++side) {
        const auto step = static_cast<std::uint32_t>(side + 1);
        const std::string action = std::string("Reading ") + desc->name + " of " + ServerName(*sessions[side]);
        impl.Report(action, step, steps, 0, 0);
        std::string error;
        const EReadResult result = ReadRows(
            *sessions[side], *desc, details[side]->columns, rows[side],
            [&](std::uint64_t read, std::uint64_t total) {
                impl.Report(action, step, steps, read, total);
                return !impl.CancelRequested();
            },
            error);
        if (result == EReadResult::canceled || impl.CancelRequested())
            return impl.Canceled();
        if (result == EReadResult::failed)
            return impl.Fail(eErrorServer, action + " failed: " + error);
    }

    impl.Report("Comparing", steps, steps, 0, rows[0].size() + rows[1].size());
    // The column's id comes from the first side that has a column at this index; when neither has
    // one, it is a default CUUID.
    const auto columnUuid = [&](std::size_t index) {
        for (const CDBTableDetails* side : details)
            if (index < side->columns.size())
                return side->columns[index].GetUUID();
        return CUUID();
    };
    // For a row that one server lacks: the side that has it gets the fields, the other an entry
    // without fields marked eRowMissing. 1 - present turns 0 into 1 and 1 into 0.
    const auto only = [&](int present, std::pair<CUUID, std::vector<CVDBField>>& row) {
        CVDBRowExtended& here = details[present]->rows[row.first];
        here.fields = std::move(row.second);
        here.state = eRowDiffers;
        details[1 - present]->rows[row.first].state = eRowMissing;
    };
    std::string left;
    std::string right;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < rows[0].size() || j < rows[1].size()) {
        // Like Pair, this needs both lists in ascending key order. The end of a list is tested
        // before its element is read, so an index past the end is never used.
        if (j == rows[1].size() || (i < rows[0].size() && rows[0][i].first < rows[1][j].first)) {
            only(0, rows[0][i++]);
            continue;
        }
        if (i == rows[0].size() || rows[1][j].first < rows[0][i].first) {
            only(1, rows[1][j++]);
            continue;
        }
        auto& a = rows[0][i++];
        auto& b = rows[1][j++];
        std::set<CUUID> differing;
        // Runs to the longer row. With 5 fields against 4, the fifth is compared with an empty
        // text.
        for (std::size_t c = 0; c < std::max(a.second.size(), b.second.size()); ++c) {
            left.clear();
            right.clear();
            if (c < a.second.size())
                AppendField(left, a.second[c]);
            if (c < b.second.size())
                AppendField(right, b.second[c]);
            if (left != right)
                differing.insert(columnUuid(c));
        }
        // Just equal rows are left out; a row that one side lacks is listed in both modes.
        if (differing.empty() && differencesOnly)
            continue;
        const int state = differing.empty() ? eRowEqual : eRowDiffers;
        CVDBRowExtended& here = firstDetails.rows[a.first];
        // Only the fields are moved out; the key is still needed below.
        here.fields = std::move(a.second);
        here.state = state;
        CVDBRowExtended& there = secondDetails.rows[b.first];
        there.fields = std::move(b.second);
        there.state = state;
        if (!differing.empty()) {
            // Copied for the first side, then moved to the second; the order matters, as the set
            // is empty or unspecified after the move.
            firstDetails.differingColumns[a.first] = differing;
            secondDetails.differingColumns[b.first] = std::move(differing);
        }
    }
    // The first side's count stands for both, since each listed row has an entry on either side.
    impl.log.Write(std::string(desc->name) + ": " + std::to_string(firstDetails.rows.size()) + " entries listed");
    impl.Report(kDone, steps, steps, 1, 1);
    return impl.Succeed();
}

int CTavikDiffExecutor::Impl::Deploy(const STableDesc* only, CKezDbI* source, CKezDbI* target)
{
    // Not cancellable, so Cancel answers false during a deploy.
    CRun run(*this, false, true);
    if (CheckPair(source, target) != 0)
        return -1;
    log.Write("Deploying from " + ServerName(*source) + " to " + ServerName(*target) +
              (only != nullptr ? std::string(" (") + only->name + ")" : std::string()));
    // A first check before any lock row is written, so a busy server is refused without a trace.
    for (CKezDbI* session : {source, target})
        if (CheckBusy(*session, true) != 0)
            return -1;
    std::pair<bool, bool> taken;
    if (LockPair(*source, *target, taken) != 0)
        return -1;
    // From here on each early return has to call this, else the lock rows stay and block other
    // clients while the session lives.
    const auto release = [&] {
        // ReleaseLock writes to the same error and state, so the failure that ended the deploy is
        // put aside and restored.
        const std::string text = error;
        const EErrorState failure = state;
        if (taken.first)
            ReleaseLock(*source, false);
        if (taken.second)
            ReleaseLock(*target, false);
        error = text;
        state = failure;
    };
    // An import that began before the locks were held.
    for (CKezDbI* session : {source, target}) {
        if (CheckBusy(*session, true) != 0) {
            release();
            return -1;
        }
    }

    std::vector<const STableDesc*> tables;
    // only is compared by address, so it has to point into the list of TableDescs. The list's
    // order is also the order of copying.
    for (const STableDesc& table : TableDescs())
        if (only == nullptr || only == &table)
            tables.push_back(&table);
    kez::tavik::CServerTables from(*source);
    kez::tavik::CServerTables to(*target);
    const auto steps = static_cast<std::uint32_t>(tables.size());
    std::uint32_t step = 0;
    for (const STableDesc* table : tables) {
        ++step;
        const std::string action = std::string("Deploying ") + table->name + " to " + ServerName(*target);
        Report(action, step, steps, 0, 0);
        kez::tavik::SSyncResult result;
        std::wstring failure;
        const bool copied = kez::tavik::CopyTavikTable(
            from, to, table->name, result, failure, [&](std::int64_t done, std::int64_t total) {
                // Progress is passed on, and the answer is always to go on.
                Report(action, step, steps, static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
                return true;
            });
        // The first table that fails ends the deploy; the ones after it are not touched.
        if (!copied) {
            Fail(eErrorServer, kez::win::WideToUtf8(failure));
            release();
            return -1;
        }
        // 3 written and 1 deleted are logged on the target as 4 changes. A table that was already
        // equal gets no change log entry.
        const std::int64_t changes = result.written + result.deleted;
        if (changes > 0 && !to.AddChangeLog(table->name, kez::tavik::eChangeDeployed, changes, CUUID())) {
            Fail(eErrorServer, std::string("Writing the change log of ") + table->name +
                                   " failed: " + kez::win::WideToUtf8(to.Error()));
            release();
            return -1;
        }
        log.Write(std::string(table->name) + ": " + std::to_string(result.written) + " written, " +
                  std::to_string(result.deleted) + " deleted, " + std::to_string(result.unchanged) + " unchanged");
    }
    error.clear();
    state = eErrorNone;
    release();
    // Sent after the locks are given back, so a listener that reacts to "Done" finds them free.
    Report(kDone, steps, steps, 1, 1);
    return state == eErrorNone ? 0 : -1;
}

int CTavikDiffExecutor::DeployAllDifferences(CKezDbI* source, CKezDbI* target)
{
    // No table given stands for all of them.
    return m_impl->Deploy(nullptr, source, target);
}

int CTavikDiffExecutor::DeployTable(const CUUID& table, CKezDbI* source, CKezDbI* target)
{
    const STableDesc* desc = FindTableDesc(table);
    if (desc == nullptr)
        return m_impl->Fail(eErrorArgument, "Unknown Tavik table " + table.ToString() + ".");
    return m_impl->Deploy(desc, source, target);
}

int CTavikDiffExecutor::IsLocked(CKezDbI* server, bool& locked)
{
    Impl& impl = *m_impl;
    locked = false;
    if (server == nullptr)
        return impl.Fail(eErrorArgument, "A server is missing.");
    kez::tavik::CServerTables tables(*server);
    std::vector<kez::tavik::SLockRow> rows;
    if (!tables.ReadLocks(rows))
        return impl.Fail(eErrorServer, "Reading the lock of " + ServerName(*server) +
                                           " failed: " + kez::win::WideToUtf8(tables.Error()));
    // The session's own row and rows of ended sessions do not count, so a server locked by this
    // client itself is reported as not locked.
    const ESession others = CSessions(*server).Others(rows);
    // Without the session list, a leftover row cannot be told from a live lock; the call fails
    // instead of answering.
    if (others == ESession::unknown)
        return impl.Fail(eErrorServer, "The sessions of " + ServerName(*server) +
                                           " could not be listed: " + server->GetLastErrorStr());
    locked = others == ESession::alive;
    return impl.Succeed();
}

int CTavikDiffExecutor::LockDatabase(CKezDbI* first, CKezDbI* second)
{
    Impl& impl = *m_impl;
    Impl::CRun run(impl, false, false);
    if (impl.CheckPair(first, second) != 0)
        return -1;
    // Serves LockPair alone: on success both locks stay after the call until UnlockDatabase, and a
    // deploy in between finds them held and leaves them.
    std::pair<bool, bool> taken;
    if (impl.LockPair(*first, *second, taken) != 0)
        return -1;
    impl.log.Write("Locked " + ServerName(*first) + " and " + ServerName(*second));
    return impl.Succeed();
}

int CTavikDiffExecutor::UnlockDatabase(CKezDbI* first, CKezDbI* second, bool force)
{
    Impl& impl = *m_impl;
    Impl::CRun run(impl, false, false);
    if (impl.CheckPair(first, second) != 0)
        return -1;
    const bool released = impl.ReleaseLock(*first, force);
    const std::string text = impl.error;
    const EErrorState failure = impl.state;
    // Tried even when the first server failed, so one bad connection does not keep the other
    // locked. If both fail, the second error is the one reported, and both are in the log.
    if (!impl.ReleaseLock(*second, force))
        return -1;
    if (!released) {
        // The second release went well, so the first one's failure is put back as the result.
        impl.error = text;
        impl.state = failure;
        return -1;
    }
    impl.log.Write("Unlocked " + ServerName(*first) + " and " + ServerName(*second) + (force ? " (forced)" : ""));
    return impl.Succeed();
}

std::pair<std::string, EErrorState> CTavikDiffExecutor::GetLastError() const
{
    // Hands out copies, which a later call does not change.
    return {m_impl->error, m_impl->state};
}

bool CTavikDiffExecutor::IsCancelable() const
{
    return m_impl->cancelable.load();
}

bool CTavikDiffExecutor::Cancel()
{
    // Refused when no cancellable call runs, so the caller learns that nothing will stop.
    if (!m_impl->cancelable.load())
        return false;
    // This is just a request: the comparison sees it at its next progress callback or check and
    // then returns eErrorCanceled.
    m_impl->cancelRequested = true;
    return true;
}

const std::vector<std::pair<CUUID, std::string>>& ComparedTables()
{
    // Built once from TableDescs, in the same order; the returned reference stays good until the
    // program ends.
    static const std::vector<std::pair<CUUID, std::string>> tables = [] {
        std::vector<std::pair<CUUID, std::string>> list;
        for (const STableDesc& table : TableDescs())
            list.emplace_back(table.id, table.name);
        return list;
    }();
    return tables;
}

} // namespace KezQZTavikDiff
