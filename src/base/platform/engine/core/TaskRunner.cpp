/*
 * Runs scheduled server tasks on a background thread while this process holds a lease row in the
 * database. Start makes the tables and launches Run, which repeats Pass and sleeps one lease
 * period in between until Stop sets m_stop. Pass takes or renews the lease, and in the same write
 * transaction RunDue claims and carries out what is due and the notes go to the log, so all of it
 * commits or none does. Handlers have to be added before Start, because the thread reads
 * m_handlers without a lock; m_mutex guards only m_stop and m_holding.
 */
#include "base/platform/engine/core/TaskRunner.h"

#include "base/platform/dbcommon/STriggersIn.h"
#include "base/platform/engine/core/EngineSchema.h"
#include "base/platform/engine/core/EngineThread.h"
#include "base/platform/engine/core/HexCodec.h"
#include "base/platform/engine/core/ProcessIdentity.h"
#include "base/platform/win/Clock.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/random.h>
#include <unistd.h>

namespace kez::engine {

namespace {

// Runs in the window of the grace are looked for at most this many times over.
constexpr int kMaxRunsInWindow = 1000;
// A command is a small XML text; a longer one is refused unread.
constexpr std::size_t kMaxTaskCommandSize = 64 * 1024;
// Warnings of one run at most.
constexpr std::int64_t kMaxWarnings = 1000;
// Records of warnings and runs are kept this long after their due time.
constexpr std::int64_t kDoneRetentionSeconds = 7 * 86400;

// Lease expiries written by one process are compared with this clock in another, so it has to be
// wall time and not a steady clock with its own starting point.
std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The clock the triggers read.
std::int64_t NowSeconds()
{
    // Seconds, the unit of due, lead and done_at in engine_task_done; the lease's expires is in
    // milliseconds from NowMs.
    return std::chrono::duration_cast<std::chrono::seconds>(kez::win::CurrentClock().SystemNow().time_since_epoch())
        .count();
}

std::string RandomToken()
{
    // The kernel's generator: the library's own would first be seeded and set up, a few
    // milliseconds of every engine's open.
    std::array<std::uint8_t, 16> bytes{};
    // A short read counts as a failure too; the fallback then overwrites all 16 bytes, eight from
    // the time and eight from the process id.
    if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        // Unique within the host all the same: host and process are part of the lease row.
        const auto now = static_cast<std::uint64_t>(NowMs());
        for (std::size_t i = 0; i < 8; ++i)
            bytes[i] = static_cast<std::uint8_t>(now >> (8 * i));
        const auto pid = static_cast<std::uint64_t>(::getpid());
        for (std::size_t i = 0; i < 8; ++i)
            bytes[8 + i] = static_cast<std::uint8_t>(pid >> (8 * i));
    }
    return HexCodec::Encode(bytes.data(), bytes.size());
}

// A version attribute as strtol reads it on a platform of 32-bit longs: blanks, a sign, base 16
// after "0x", digits up to the first other character, kept to 32 bits.
std::int64_t ReadVersion(const char* text)
{
    // The scan only finds the base; strtoll starts again at text and skips the blanks and sign
    // itself. So "-0x10" gives -16, and "010" gives 10, where strtoll's own detection with base 0
    // would read octal 8.
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    const int base = (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) ? 16 : 10;
    // Out-of-range values stick to the limit instead of wrapping: "4294967297" becomes 2147483647,
    // not 1, and so cannot pass for version 1.
    return std::clamp<long long>(std::strtoll(text, nullptr, base), INT32_MIN, INT32_MAX);
}

// A lead time in seconds: decimal digits after blanks; no digits or a negative value give 0.
std::int64_t ReadSeconds(const char* text)
{
    // "90s" gives 90, "-5" gives 0 and "5000000000" is cut to 4294967295.
    const long long value = std::strtoll(text, nullptr, 10);
    return std::clamp<long long>(value, 0, UINT32_MAX);
}

// The values of a shutdown command: in a root "NKEZXML" of version 1, the "ApplicationData" of
// the last "KEZApplication" of main "KezDbTerminal", function "razStartShutdown" and version 2.
pugi::xml_node FindShutdownData(const pugi::xml_document& document)
{
    // A later match replaces an earlier one even when it has no "ApplicationData"; the result is
    // then an empty node and the command counts as unreadable.
    pugi::xml_node data;
    for (pugi::xml_node root : document.children("NKEZXML")) {
        // A missing attribute reads as an empty text, hence as version 0, and the root is passed
        // over.
        if (root.type() != pugi::node_element || ReadVersion(root.attribute("version").value()) != 1)
            continue;
        for (pugi::xml_node application : root.children("KEZApplication")) {
            if (std::strcmp(application.attribute("main").value(), "KezDbTerminal") == 0 &&
                std::strcmp(application.attribute("func").value(), "razStartShutdown") == 0 &&
                ReadVersion(application.attribute("version").value()) == 2)
                data = application.child("ApplicationData");
        }
    }
    return data;
}

std::string Plural(std::int64_t count, const char* unit)
{
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

} // namespace

// The store, SQL, log and hub are kept by reference and must outlive the runner, while the
// settings are copied. The token is drawn once per runner, so two runners in one process are still
// different holders of the lease.
TaskRunner::TaskRunner(IRelationalStore& store, const EngineSql& sql, const NotificationLog& log, NotificationHub& hub,
                       const EngineSettings& settings)
    : m_store(store), m_sql(sql), m_log(log), m_hub(hub), m_settings(settings),
      m_host(ProcessIdentity::HostName(settings)), m_pid(::getpid()), m_token(RandomToken())
{
}

TaskRunner::~TaskRunner()
{
    // Destroying a std::thread that is still joinable ends the process. After an earlier Stop this
    // call finds nothing to join and leaves the lease alone.
    Stop();
}

void TaskRunner::AddHandler(const CUUID& taskId, SHandler handler)
{
    // The key is the text form that RunDue looks up; a second handler for the same task replaces
    // the first.
    m_handlers[taskId.ToString()] = std::move(handler);
}

std::string TaskRunner::TimeLeftText(std::int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    // Each unit is taken from the remainder of the larger one, and what is left out is dropped,
    // not rounded: 90061 seconds give "1 day 1 hour". A zero unit is skipped, so 86460 seconds
    // give "1 day 1 minute".
    const std::int64_t days = seconds / 86400;
    const std::int64_t hours = seconds % 86400 / 3600;
    const std::int64_t minutes = seconds % 3600 / 60;
    const std::int64_t rest = seconds % 60;
    // The two largest units that are not zero, the larger first.
    std::vector<std::string> parts;
    if (days != 0)
        parts.push_back(Plural(days, "day"));
    if (hours != 0)
        parts.push_back(Plural(hours, "hour"));
    if (minutes != 0)
        parts.push_back(Plural(minutes, "minute"));
    // With nothing else to say this adds "0 seconds", which also keeps parts[0] below valid.
    if (rest != 0 || parts.empty())
        parts.push_back(Plural(rest, "second"));
    std::string text = parts[0];
    if (parts.size() > 1)
        text += " " + parts[1];
    return text;
}

bool TaskRunner::ReadShutdownCommand(const std::string& command, std::string& message, std::vector<std::int64_t>& leads)
{
    // Cleared before any check, so a false return leaves both outputs empty.
    message.clear();
    leads.clear();
    if (command.empty() || command.size() > kMaxTaskCommandSize)
        return false;
    pugi::xml_document document;
    if (!document.load_buffer(command.data(), command.size(), pugi::parse_default, pugi::encoding_utf8))
        return false;
    const pugi::xml_node element = FindShutdownData(document);
    if (!element)
        return false;
    message = element.child("Message").text().get();
    const auto seconds = [&element](const char* name) { return ReadSeconds(element.child(name).text().get()); };
    const std::int64_t start = seconds("MessageStart");
    const std::int64_t interval = seconds("MessageInterval");
    const std::int64_t atLeast = seconds("MessageAtLeast");
    // MessageStart 1800 with MessageInterval 600 gives 1800, 1200 and 600, and the next value, 0,
    // ends the loop. The count bounds a long start with a tiny interval.
    for (std::int64_t lead = start, i = 0; lead > 0 && i < kMaxWarnings; ++i) {
        leads.push_back(lead);
        // Without an interval there is one warning; subtracting 0 would only repeat the same lead
        // up to the bound.
        if (interval == 0)
            break;
        lead -= interval;
    }
    if (atLeast > 0)
        leads.push_back(atLeast);
    // MessageAtLeast may equal one of the leads or lie anywhere among them. std::unique drops only
    // neighbours that are equal, so the sort has to come first.
    std::sort(leads.begin(), leads.end());
    leads.erase(std::unique(leads.begin(), leads.end()), leads.end());
    return true;
}

bool TaskRunner::EnsureTables(StoreError& error)
{
    return EngineSchema::AddTablesOnce(
        m_store, m_sql, "engine_task_done",
        [&](ITransaction& transaction) {
            const SchemaText s(m_sql.GetDialect());
            // The check on id together with its primary key limits the lease table to one row. The
            // key (task, due, lead) is what makes a second claim of the same run or warning
            // conflict, and Claim depends on it.
            return m_sql.Run(transaction,
                             "CREATE TABLE IF NOT EXISTS engine_task_lease (id " + s.integer +
                                 " PRIMARY KEY CHECK (id = 1), holder " + s.text + " NOT NULL, host " + s.text +
                                 " NOT NULL, pid " + s.integer + " NOT NULL, preferred " + s.integer +
                                 " NOT NULL, expires " + s.integer + " NOT NULL)",
                             {}, error) &&
                   m_sql.Run(transaction,
                             "CREATE TABLE IF NOT EXISTS engine_task_done (task " + s.uuid + " NOT NULL, due " +
                                 s.integer + " NOT NULL, lead " + s.integer + " NOT NULL, done_at " + s.integer +
                                 " NOT NULL, PRIMARY KEY (task, due, lead))",
                             {}, error);
        },
        error);
}

bool TaskRunner::Start(StoreError& error)
{
    // The tables come first because the thread's first pass reads the lease at once. On failure no
    // thread exists and Stop has nothing to join.
    if (!EnsureTables(error))
        return false;
    m_thread = std::thread([this] {
        EngineThread::Enter("kez-engine-tasks");
        Run();
    });
    return true;
}

void TaskRunner::Stop()
{
    {
        // Setting the flag under the mutex keeps the notification from falling between Run's test
        // of m_stop and its wait, where it would be lost for a whole period.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (!m_thread.joinable())
        return;
    // Joined without the lock, since Run takes m_mutex in and after each pass and would otherwise
    // never finish. A pass under way is completed first.
    m_thread.join();
    // Only after the join: a pass still running could take the lease again right after its
    // release.
    ReleaseLease();
}

bool TaskRunner::HoldsLease() const
{
    // Tells the outcome of the last pass that succeeded; a failed pass leaves the flag as it was.
    std::lock_guard lock(m_mutex);
    return m_holding;
}

void TaskRunner::Run()
{
    for (;;) {
        StoreError error;
        // A failed pass (the database busy beyond the timeout) is tried again next period.
        Pass(error);
        std::unique_lock lock(m_mutex);
        // The predicate is tested before waiting, so a stop requested during the pass returns at
        // once, and a spurious wake-up goes back to waiting. A timeout gives false and starts the
        // next pass.
        if (m_wake.wait_for(lock, m_settings.taskLeasePeriod, [this] { return m_stop; }))
            return;
    }
}

void TaskRunner::ReleaseLease()
{
    StoreError error;
    std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::write, error);
    // Matching the token keeps this from deleting a lease that another runner has taken meanwhile.
    // If the delete fails, the row simply stays until it expires.
    if (transaction && m_sql.Run(*transaction, "DELETE FROM engine_task_lease WHERE id = 1 AND holder = ?1",
                                 {StoreValue::Text(m_token)}, error))
        transaction->Commit(error);
    std::lock_guard lock(m_mutex);
    m_holding = false;
}

bool TaskRunner::ReadLease(ITransaction& transaction, SLease& lease, StoreError& error) const
{
    // Reset first, so that a missing row shows as present == false, which MayTake treats as free.
    lease = SLease{};
    return m_sql.ReadRow(transaction,
                         "SELECT holder, host, pid, preferred, expires FROM engine_task_lease WHERE id = 1", {}, error,
                         [&](const IStatement& row) {
                             lease.present = true;
                             lease.holder = EngineSql::Text(row, 0);
                             lease.host = EngineSql::Text(row, 1);
                             lease.pid = EngineSql::Int(row, 2);
                             lease.preferred = EngineSql::Int(row, 3) != 0;
                             lease.expires = EngineSql::Int(row, 4);
                             return true;
                         });
}

bool TaskRunner::MayTake(const SLease& lease, std::int64_t nowMs) const
{
    if (!lease.present || lease.holder == m_token)
        return true;
    // By the holder's expiry, which may differ from this process's.
    if (nowMs > lease.expires)
        return true;
    // A process id means something only on its own host. The same id with another token is a
    // second runner in this very process, which is alive.
    if (lease.host == m_host && lease.pid != m_pid && ProcessIdentity::IsGone(lease.pid))
        return true;
    // Preference wins only over a holder without it. Once taken, the row says preferred, so the
    // former holder cannot take it back and two preferring processes do not swap it every period.
    return m_settings.preferTaskLease && !lease.preferred;
}

bool TaskRunner::Pass(StoreError& error)
{
    {
        // Others only look: a read, unless the lease is free to take.
        std::unique_ptr<ITransaction> reading = m_store.Begin(ETransactionKind::read, error);
        SLease lease;
        if (!reading || !ReadLease(*reading, lease, error))
            return false;
        if (!MayTake(lease, NowMs())) {
            std::lock_guard lock(m_mutex);
            m_holding = false;
            return true;
        }
    }
    Notes notes;
    {
        // The lease may have changed hands since the read transaction ended, so it is read and
        // judged again under the write transaction before it is overwritten.
        std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::write, error);
        if (!transaction)
            return false;
        SLease lease;
        if (!ReadLease(*transaction, lease, error))
            return false;
        const std::int64_t nowMs = NowMs();
        if (!MayTake(lease, nowMs)) {
            std::lock_guard lock(m_mutex);
            m_holding = false;
            return true;
        }
        // The lease row is the one row of id 1.
        if (!m_sql.Run(
                *transaction,
                m_sql.GetDialect().Upsert("engine_task_lease", "id", {"holder", "host", "pid", "preferred", "expires"}),
                {StoreValue::Int64(1), StoreValue::Text(m_token), StoreValue::Text(m_host), StoreValue::Int64(m_pid),
                 StoreValue::Int64(m_settings.preferTaskLease ? 1 : 0),
                 StoreValue::Int64(nowMs + m_settings.taskLeaseExpiry.count())},
                error) ||
            !RunDue(*transaction, notes, error) || !m_log.AppendAll(*transaction, notes, nowMs, error) ||
            !transaction->Commit(error))
            return false;
    }
    {
        // Set only after the commit; until then the lease is not this runner's.
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }
    // Also after the commit, so that whoever the hub wakes can already find the notes in the log.
    if (!notes.empty())
        m_hub.Wake();
    return true;
}

bool TaskRunner::RunDue(ITransaction& transaction, Notes& notes, StoreError& error) const
{
    // The lease is still taken and renewed by Pass; there is just no work under it.
    if (m_handlers.empty())
        return true;
    const Dialect& d = m_sql.GetDialect();
    const auto q = [&d](std::string_view name) { return d.QuoteIdentifier(name); };
    // The rows are copied out and the statement closed before any task runs, because the handlers
    // write in this same transaction.
    std::vector<STask> tasks;
    {
        std::unique_ptr<IStatement> statement = m_sql.Query(
            transaction,
            "SELECT " + q("TaskID") + ", " + q("StartDateTime") + ", " + q("EndDateTime") + ", " + q("Interval") +
                ", " + q("Command") + " FROM " + q("sys_Scheduler_Task") + " WHERE " + q("ApplicationID") +
                " IN (?1, ?2) AND " + q("Paused") + " = 0",
            {StoreValue::Uuid(CUUID(kServerApplicationId)), StoreValue::Uuid(CUUID(kTavikApplicationId))}, error);
        if (!statement || !statement->ForEachRow(error, [&](const IStatement& row) {
                STask task;
                task.id = EngineSql::Uuid(row, 0);
                task.start = EngineSql::Int(row, 1);
                task.end = EngineSql::Int(row, 2);
                task.interval = static_cast<std::int32_t>(EngineSql::Int(row, 3));
                task.command = EngineSql::Text(row, 4);
                tasks.push_back(std::move(task));
                return true;
            }))
            return false;
    }
    // One moment serves all tasks, so a slow handler does not move the window of those after it.
    const std::int64_t now = NowSeconds();
    // The retention has to stay longer than taskRunGrace: a run still inside its window without
    // its record would be claimed and run again.
    if (!m_sql.Run(transaction, "DELETE FROM engine_task_done WHERE due < ?1",
                   {StoreValue::Int64(now - kDoneRetentionSeconds)}, error))
        return false;
    for (const STask& task : tasks) {
        const auto handler = m_handlers.find(task.id.ToString());
        // Tasks without a handler are passed over. One failing task fails the whole pass, and the
        // claims of the tasks before it are undone with the transaction.
        if (handler != m_handlers.end() && !RunTask(transaction, notes, task, handler->second, now, error))
            return false;
    }
    return true;
}

bool TaskRunner::RunTask(ITransaction& transaction, Notes& notes, const STask& task, const SHandler& handler,
                         std::int64_t now, StoreError& error) const
{
    STriggersIn trigger;
    trigger.Start = task.start;
    trigger.End = task.end;
    trigger.Interval = task.interval;
    // The next run at or after `from` on the task's clock, or -1 for none.
    const auto nextFrom = [&](std::int64_t from) -> std::int64_t {
        // Shifting the offset asks the trigger as if the time were `from`, and adding it back
        // turns the answer into the task's time. With now 1000 and from 700 the offset is -300; a
        // run at 800 comes back as 1100, and 1100 - 300 is 800.
        trigger.ClockOffset = from - now;
        std::int64_t local = 0;
        if (STriggersIn::GetNextRunTime(trigger, &local) < 0)
            return -1;
        return local + trigger.ClockOffset;
    };

    // The latest run due within the grace, if there is one.
    const std::int64_t grace = m_settings.taskRunGrace.count();
    // Each round steps just past the run it found. With now 1000, a grace of 300 and runs at 750,
    // 850, 950 and 1050, due ends as 950; the two earlier ones are neither run nor recorded.
    std::int64_t due = -1;
    for (std::int64_t run = nextFrom(now - grace), i = 0; run >= 0 && run <= now && i < kMaxRunsInWindow;
         run = nextFrom(run + 1), ++i)
        due = run;
    if (due >= 0) {
        bool claimed = false;
        // Lead 0 stands for the run itself. Warnings never use it, as their lead is at least the
        // time left, which is 1 or more.
        if (!Claim(transaction, task, due, 0, claimed, error))
            return false;
        if (claimed && handler.run && !handler.run(transaction, notes, task, error))
            return false;
    }

    // The warning before the next run: of the lead times not yet passed, the one passed last.
    if (!handler.warnings || !handler.warn)
        return true;
    // A run due exactly now was dealt with above, so the search for the next one starts a second
    // later.
    const std::int64_t next = nextFrom(now + 1);
    if (next < 0)
        return true;
    const std::int64_t left = next - now;
    std::vector<std::int64_t> leads = handler.warnings(task);
    std::sort(leads.begin(), leads.end());
    // The smallest lead not below the time left. With leads 60, 600 and 1800 and 500 seconds left
    // it is 600: 60 is not reached yet, and 1800 is skipped if it was missed. Later passes find
    // 600 again until 60 is reached, and Claim then refuses it.
    const auto lead = std::find_if(leads.begin(), leads.end(), [left](std::int64_t l) { return l >= left; });
    if (lead == leads.end())
        return true;
    bool claimed = false;
    if (!Claim(transaction, task, next, *lead, claimed, error))
        return false;
    // The handler is given the real time left, not the lead, since the pass may come well after
    // the lead was reached.
    return !claimed || handler.warn(transaction, notes, task, left, error);
}

bool TaskRunner::Claim(ITransaction& transaction, const STask& task, std::int64_t due, std::int64_t lead, bool& claimed,
                       StoreError& error) const
{
    // A conflict changes no row and is a success with claimed false; only a database error returns
    // false. The record belongs to the caller's transaction, so if the handler fails it is rolled
    // back and the run can be claimed again.
    std::int64_t changed = 0;
    if (!m_sql.Run(transaction,
                   "INSERT INTO engine_task_done (task, due, lead, done_at) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT DO NOTHING",
                   {StoreValue::Uuid(task.id), StoreValue::Int64(due), StoreValue::Int64(lead),
                    StoreValue::Int64(NowSeconds())},
                   error, &changed))
        return false;
    claimed = changed > 0;
    return true;
}

} // namespace kez::engine
