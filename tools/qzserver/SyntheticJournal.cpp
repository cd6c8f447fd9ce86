/*
 * Makes journal entries out of nothing but an index, an end time and optional names, and appends
 * them to an engine in batches. MakeEntry mixes the index into a 64-bit number and draws the user,
 * date, kind of event and figures from it, so no state is kept and an entry can be made again
 * alone. Build walks the indices from 0 to count - 1 and hands the entries to the engine. The
 * overloads without names pass an empty SNames, which selects the built-in names.
 */
#include "SyntheticJournal.h"

#include "base/platform/engine/core/EmbeddedServerEngine.h"

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace kez::qzserver {

namespace {

// Scatters neighbouring indices over all 64 bits. Each step can be undone (the multipliers are
// odd, and unsigned overflow wraps), so two different indices never give the same number. Another
// constant here would change the generated entries.
std::uint64_t Mix(std::uint64_t value)
{
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

using Journal = engine::EngineJournal;

// The draws below use the literal counts of these arrays (8, 3 and 4), so an array and its modulus
// have to change together.
const char* const kDefaultUsers[] = {"Administrator", "anna", "ben", "chloe", "david", "emma", "farid", "grace"};
const char* const kPrograms[] = {"KezQZ Manager", "qzagent", "qzserver"};
const char* const kDeployTasks[] = {"Nightly archive", "Project sync", "Render farm copy", "Weekly cleanup"};

// Session numbers run from 1000 to 9999; in the address the third part runs from 0 to 7 and the
// last from 2 to 201.
std::string Session(std::uint64_t random)
{
    return "session " + std::to_string(1000 + random % 9000) + ", '" + kPrograms[(random >> 20) % 3] + "' from '10.0." +
           std::to_string((random >> 24) % 8) + "." + std::to_string(2 + (random >> 28) % 200) + "'";
}

} // namespace

engine::EngineJournal::SEntry SyntheticJournal::MakeEntry(std::uint64_t index, std::int64_t end)
{
    return MakeEntry(index, end, SNames{});
}

engine::EngineJournal::SEntry SyntheticJournal::MakeEntry(std::uint64_t index, std::int64_t end, const SNames& names)
{
    const std::uint64_t random = Mix(index);
    // Empty() holds as soon as one of the three lists is empty, so none of the divisions by a
    // list's size below can be by zero.
    const bool named = !names.Empty();
    const std::string user = named ? names.users[(random >> 8) % names.users.size()] : kDefaultUsers[(random >> 8) % 8];
    Journal::SEntry entry;
    // kDays * 86400 is 2,592,000, so a date lies 0 to 2,591,999 seconds before end. Dates do not
    // follow the order of the indices.
    entry.date = end - static_cast<std::int64_t>((random >> 32) % static_cast<std::uint64_t>(kDays * 86400));
    entry.applicationId = CUUID(Journal::kServerApplicationId);
    // The last decimal digit picks the event: three in ten are logins, two are ended sessions, two
    // are deploy tasks. A random of 1234 ends in 4 and gives an ended session, numbered 1000 +
    // 1234 = 2234.
    switch (random % 10) {
    case 0:
    case 1:
    case 2:
        entry.data = "User '" + user + "' logged in (" + Session(random) + ").";
        break;
    case 3:
    case 4:
        entry.data = "The session of user '" + user + "' ended (" + Session(random) + ").";
        break;
    case 5:
        entry.level = Journal::kWarning;
        entry.data = "Login of user '" + user + "' refused: wrong password (" + Session(random) + ").";
        break;
    case 6:
        entry.level = Journal::kError;
        entry.data = named ? "The integrity check found 1 fault; the first: file marked corrupt: size 0 and no "
                             "checksum: " +
                                 names.files[(random >> 12) % names.files.size()].ToString() + "."
                           : "The integrity check found 1 fault; the first: file at the top level: " +
                                 CUUID(static_cast<std::uint32_t>(random)).ToString() + ".";
        break;
    case 7: {
        entry.systemId = CUUID("1764F3A5-D25A-45AF-A4FF0C90E3BA9219");
        // Adding 0 to 27 to 20260101 stays within one month, so the digits still read as a date.
        std::string file = "journal" + std::to_string(20260101 + (random >> 12) % 28) + "-000000";
        if (named) {
            // Named after the time of the backup, as the backup task names its files.
            const std::time_t at = entry.date;
            std::tm parts{};
            char text[32];
            ::gmtime_r(&at, &parts);
            std::strftime(text, sizeof text, "journal%Y%m%d-%H%M%S", &parts);
            file = text;
        }
        entry.data = "Journal backup: " + std::to_string(random % 5000) + " entries written to \"JournalBackup/" +
                     file + ".xml\".";
        break;
    }
    default: {
        // One deploy task in four fails.
        const bool failed = (random >> 16) % 4 == 0;
        entry.applicationId = CUUID(Journal::kDeployApplicationId);
        entry.level = failed ? 20 : 10;
        if (named) {
            // The server keeps no deploy tasks of its own: the entries name the folders copied.
            const auto& [path, files] = names.folders[(random >> 4) % names.folders.size()];
            entry.data = "Deploy task of '" + path + "' " +
                         (failed ? "failed: the target folder is not writable."
                                 : "finished: " + std::to_string(files) + " files copied.");
            break;
        }
        entry.systemId = CUUID(static_cast<std::uint32_t>(random >> 40) % 64 + 1);
        entry.data = std::string("Deploy task '") + kDeployTasks[(random >> 4) % 4] + "' " +
                     (failed ? "failed: the target folder is not writable."
                             : "finished: " + std::to_string(random % 2000) + " files copied.");
        break;
    }
    }
    return entry;
}

bool SyntheticJournal::Build(engine::EmbeddedServerEngine& engine, engine::SessionId session, std::uint64_t count,
                             std::int64_t end, const Progress& progress, SResult& result, CVDBConstants::DBERROR& error)
{
    return Build(engine, session, count, end, SNames{}, progress, result, error);
}

bool SyntheticJournal::Build(engine::EmbeddedServerEngine& engine, engine::SessionId session, std::uint64_t count,
                             std::int64_t end, const SNames& names, const Progress& progress, SResult& result,
                             CVDBConstants::DBERROR& error)
{
    result = SResult{};
    const auto start = std::chrono::steady_clock::now();
    std::vector<Journal::SEntry> batch;
    for (std::uint64_t done = 0; done < count;) {
        // A count of 120000 gives batches of 50000, 50000 and 20000. A count of 0 never reaches
        // the engine and succeeds.
        const std::uint64_t size = std::min(kBatch, count - done);
        batch.clear();
        batch.reserve(size);
        for (std::uint64_t i = 0; i < size; ++i)
            batch.push_back(MakeEntry(done + i, end, names));
        if (!engine.AppendJournalEntries(session, batch, error))
            return false;
        done += size;
        // Set after the engine has taken the batch, so on failure result still tells the entries
        // of the earlier batches.
        result.entries = done;
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (progress)
            progress(done, count);
    }
    return true;
}

} // namespace kez::qzserver
