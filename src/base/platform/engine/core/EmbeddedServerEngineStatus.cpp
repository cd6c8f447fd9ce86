/*
 * Reports the state of the server: monitoring figures, call counters, the disk limit, cluster
 * state, object totals and a checksum over the stored structure. The figures combine SQL counts,
 * the session list, the counted calls and what Linux tells under /proc. For the checksum, objects
 * and links are read into maps, paths are worked out from the links, and sorted records are fed
 * into one CRC. Paths of files exist only after ResolveFiles, so it must run before references are
 * looked up.
 */
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/engine/core/ChecksumRuns.h"
#include "base/platform/engine/core/DiskSpace.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/NamingService.h"

#include "base/platform/engineapi/EngineError.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

namespace kez::engine {

namespace {

// Total and available memory of this machine in MiB, from /proc/meminfo.
bool ReadMemory(std::int64_t& totalMb, std::int64_t& availableMb)
{
    std::ifstream in("/proc/meminfo");
    if (!in)
        return false;
    // -1 marks a value not found yet, so a missing MemAvailable line differs from a true 0.
    std::int64_t totalKb = -1;
    std::int64_t availableKb = -1;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        std::int64_t value = 0;
        // Lines that are not a key followed by a number are skipped; the unit after the number is
        // not read.
        if (!(fields >> key >> value))
            continue;
        if (key == "MemTotal:")
            totalKb = value;
        else if (key == "MemAvailable:")
            availableKb = value;
    }
    if (totalKb <= 0 || availableKb < 0)
        return false;
    // The values are in KiB: 2048000 gives 2000 MiB. Division drops the remainder.
    totalMb = totalKb / 1024;
    // Capped at the total, so the used share computed from the two cannot become negative.
    availableMb = std::min(availableKb, totalKb) / 1024;
    return true;
}

// The resident memory of this process in bytes, from /proc/self/statm (its second field, in pages).
std::uint64_t ReadResidentBytes()
{
    std::ifstream in("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    // Both fields must parse; on failure the figure is 0 and the monitoring call still succeeds.
    if (!(in >> size >> resident))
        return 0;
    // sysconf returns -1 on failure, which would become a huge factor once unsigned, hence the
    // fallback. With 4096-byte pages, 1000 resident pages give 4096000 bytes.
    const long page = sysconf(_SC_PAGESIZE);
    return resident * static_cast<std::uint64_t>(page > 0 ? page : 4096);
}

// The open descriptors of this process, less the one the count itself holds.
std::int64_t CountFileHandles()
{
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return 0;
    std::int64_t count = 0;
    while (const dirent* entry = readdir(folder)) {
        // Skips the entries "." and "..", since descriptors are listed by number.
        if (entry->d_name[0] != '.')
            ++count;
    }
    closedir(folder);
    // opendir holds a descriptor that is listed as well: seven numbered entries mean six open
    // handles.
    return std::max<std::int64_t>(0, count - 1);
}

// The size of a file, or 0 if it cannot be read. The error_code overload keeps a missing file from
// throwing.
std::uint64_t FileBytes(const std::filesystem::path& file)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

// The records a server checksum is made of. Each begins with its kind, and each field carries
// its length, so no two different walks give the same bytes.
class CChecksumRecord
{
public:
    explicit CChecksumRecord(char kind) { m_bytes.push_back(kind); }
    CChecksumRecord& Text(const std::string& text)
    {
        // The length goes before the text, so "ab" and "c" cannot give the same bytes as "a" and
        // "bc". "ab" takes ten bytes: eight for the length, two for the text.
        Int(static_cast<std::int64_t>(text.size()));
        m_bytes += text;
        return *this;
    }
    CChecksumRecord& Int(std::int64_t value)
    {
        // Always eight bytes, lowest first, whatever the byte order of the machine: 258 becomes 2,
        // 1 and six zeros. The unsigned cast makes the shift of negative values well defined.
        for (int i = 0; i < 8; ++i)
            m_bytes.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
        return *this;
    }
    // Moves the bytes out, so a record is finished once this was called.
    std::string Take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// The paths of a server's objects, from its folder links: a container's one path, and for a
// file the smallest of the paths its links give, so that the order links were made in does not
// matter.
class CPathIndex
{
public:
    void AddLink(const CUUID& folder, const CUUID& object, std::string name, bool container)
    {
        // A container keeps one link, and a later one for the same object replaces it. Each link
        // of a file is kept, as a file can be in several folders.
        if (container)
            m_containers[object] = SContainer{folder, std::move(name)};
        else
            m_fileLinks.push_back(SFileLink{folder, object, std::move(name)});
    }

    // "/a/b"; empty for an object the index does not reach from the top level.
    const std::string& ContainerPath(const CUUID& uuid)
    {
        // Shared empty string, so that a reference can be returned when there is no path.
        static const std::string none;
        const auto cached = m_paths.find(uuid);
        if (cached != m_paths.end())
            return cached->second;
        // Walks up iteratively; a cycle or a missing folder leaves the path empty.
        std::vector<CUUID> chain;
        // With "a" at the top level and "b" inside it, asking for "b" collects b, then a, and
        // meets the null folder. The second loop then stores "/a" and "/a/b".
        CUUID at = uuid;
        std::string prefix;
        bool reached = false;
        // A chain without a cycle holds at most as many entries as there are containers, and one
        // more pass is needed to see the null folder above it. Two folders that contain each other
        // stop the walk at three entries, with reached still false.
        while (chain.size() <= m_containers.size()) {
            if (at.IsNull()) {
                reached = true;
                break;
            }
            const auto known = m_paths.find(at);
            // A known ancestor ends the walk early. If its stored path is empty it is unreachable,
            // and so is everything below it.
            if (known != m_paths.end()) {
                prefix = known->second;
                reached = !prefix.empty();
                break;
            }
            const auto container = m_containers.find(at);
            if (container == m_containers.end())
                break;
            chain.push_back(at);
            at = container->second.folder;
        }
        // Goes from the topmost folder down, as each path extends its parent's. Unreachable
        // containers are stored too, with an empty path, so they are not walked again. A container
        // met twice in a cycle keeps its first entry.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            std::string path = reached ? prefix + "/" + m_containers[*it].name : std::string();
            prefix = m_paths.emplace(*it, std::move(path)).first->second;
        }
        const auto made = m_paths.find(uuid);
        return made != m_paths.end() ? made->second : none;
    }

    // The smallest path of each file; files without a reachable folder are left out.
    void ResolveFiles()
    {
        for (const SFileLink& link : m_fileLinks) {
            // The reference stays valid while paths are added below, because std::map does not
            // move its elements.
            const std::string& folder = ContainerPath(link.folder);
            // Also leaves out links whose folder is null, since the top level itself has no path
            // here.
            if (folder.empty())
                continue;
            std::string path = folder + "/" + link.name;
            // The path is copied in, so it can still be compared and moved afterwards. Links
            // giving "/b/x" and "/a/x" leave "/a/x", in whichever order they come.
            auto [it, added] = m_paths.emplace(link.object, path);
            if (!added && path < it->second)
                it->second = std::move(path);
        }
    }

    // A container's path, or a file's smallest once ResolveFiles ran.
    const std::string& PathOf(const CUUID& uuid)
    {
        // Containers are resolved on demand, while files are just looked up and stay empty before
        // ResolveFiles.
        if (m_containers.contains(uuid))
            return ContainerPath(uuid);
        static const std::string none;
        const auto it = m_paths.find(uuid);
        return it != m_paths.end() ? it->second : none;
    }

    struct SContainer
    {
        CUUID folder;
        std::string name;
    };
    struct SFileLink
    {
        CUUID folder;
        CUUID object;
        std::string name;
    };
    const std::map<CUUID, SContainer>& Containers() const { return m_containers; }
    const std::vector<SFileLink>& FileLinks() const { return m_fileLinks; }

private:
    std::map<CUUID, SContainer> m_containers;
    std::vector<SFileLink> m_fileLinks;
    // Finished paths of containers and files together, keyed by object. An empty entry means a
    // container known to be unreachable.
    std::map<CUUID, std::string> m_paths;
};

// The values of a file that enter its checksum records; uuid and name are not among them.
struct SFileData
{
    std::int64_t type = 0;
    std::int64_t size = 0;
    std::int64_t crcLow = 0;
    std::int64_t crcHigh = 0;
    std::int64_t defect = 0;
};

// The order of the fields is part of the checksum: changing it changes the result for the same
// data.
CChecksumRecord& AddFileData(CChecksumRecord& record, const SFileData& data)
{
    return record.Int(data.type).Int(data.size).Int(data.crcLow).Int(data.crcHigh).Int(data.defect);
}

// Sorts the records first, so the order in which rows or links were read has no effect. The
// checksum is continued, not restarted, so several groups can be folded into it, and the order of
// those calls does matter.
void Fold(std::vector<std::string>& records, CCRC64& checksum)
{
    std::sort(records.begin(), records.end());
    for (const std::string& record : records)
        checksum.calc(record.data(), record.size());
}

} // namespace

// Collects everything that can fail into locals before filling the record, so a failed call leaves
// it freshly reset.
bool EmbeddedServerEngine::GetMonitoringData(SessionId session, MonitoringRecord& data, DBERROR& error)
{
    data = MonitoringRecord{};
    std::int64_t files = 0;
    std::int64_t limit = 0;
    std::int64_t locked = 0;
    // Present only where the SQL dialect can state the size of the store; otherwise the size is
    // taken from the database file.
    const std::optional<std::string> sizeQuery = m_sql.GetDialect().StoreSizeQuery();
    std::int64_t storeBytes = 0;
    if (!ReadLoggedIn(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR&) {
            bool found = false;
            if (sizeQuery && !m_sql.ReadInt(transaction, *sizeQuery, {}, storeBytes, found, storeError))
                return false;
            return m_sql.ReadInt(transaction, "SELECT COUNT(*) FROM engine_objects WHERE type NOT IN (1, 2)", {}, files,
                                 found, storeError) &&
                   m_sql.ReadInt(transaction, "SELECT COUNT(*) FROM engine_objects WHERE locked_by <> 0", {}, locked,
                                 found, storeError) &&
                   m_sql.ReadInt(transaction, "SELECT disk_limit FROM engine_server WHERE id = 1", {}, limit, found,
                                 storeError);
        }))
        return false;
    // The session list comes from the session manager after the read transaction ended, so it may
    // differ slightly in time from the counts above.
    std::vector<SessionRecord> sessions;
    StoreError storeError;
    if (!m_sessions.List(sessions, storeError))
        return StoreFailure(storeError, error);
    std::int64_t freeMb = 0;
    std::int64_t totalMb = 0;
    if (!DiskSpace::Read(m_folder, freeMb, totalMb))
        return EngineError::Fail(error, EngineError::errCantOpenRead,
                                 "the free space of the server's folder cannot be read");
    std::int64_t memoryTotal = 0;
    std::int64_t memoryAvailable = 0;
    if (!ReadMemory(memoryTotal, memoryAvailable))
        return EngineError::Fail(error, EngineError::errCantOpenRead, "the memory of the server cannot be read");

    data.activeSessions = static_cast<std::int64_t>(sessions.size());
    for (const SessionRecord& record : sessions)
        data.fileOpens += record.openFiles;
    data.files = files;
    data.diskFreeGrossMb = freeMb;
    data.diskTotalMb = totalMb;
    data.diskLimitMb = limit;
    // What may still be used once the limit is kept free: 5000 free with a limit of 2000 gives
    // 3000, and 1500 free gives 0, not -500.
    data.diskFreeMb = std::max<std::int64_t>(0, freeMb - limit);
    data.memoryTotalMb = memoryTotal;
    data.memoryFreeMb = memoryAvailable;
    // Rounded to the nearest whole percent: 8000 in total with 2000 available gives 75.
    data.memoryUsedPercent = memoryTotal > 0 ? std::llround(static_cast<double>(memoryTotal - memoryAvailable) * 100.0 /
                                                            static_cast<double>(memoryTotal))
                                             : 0;
    data.calls = m_sessions.CallCount();

    const std::filesystem::path database = m_folder / NamingService::kDatabaseFile;
    // A database that is no file of the server's folder counts its tables; its log is its own.
    data.databaseBytes =
        sizeQuery ? static_cast<std::uint64_t>(std::max<std::int64_t>(storeBytes, 0)) : FileBytes(database);
    data.walBytes = sizeQuery ? 0 : FileBytes(database.string() + "-wal");
    data.residentBytes = ReadResidentBytes();
    data.startTime = m_startTime;
    // Stays at 0 if the clock was set back to before the start time.
    data.uptimeSeconds = std::max<std::int64_t>(0, CTimeVQZA::Now().GetTime() - data.startTime);
    data.lockedFiles = locked;
    data.usedFileHandles = CountFileHandles();
    // Both from the counted calls: a login that succeeded, and the unit table every open reads.
    const std::vector<CallCounterRecord> counters = m_callCounters.Read(0);
    const auto returns = [&](EEngineCall kind) {
        // Counters are indexed by call number less one, so the calls are numbered from 1 and the
        // list must hold an entry for each call asked for here.
        return static_cast<std::int64_t>(counters[static_cast<std::size_t>(kind) - 1].totalReturns);
    };
    // Either way of logging in counts, and just the calls that returned are added up.
    data.loginsSinceStart = returns(EEngineCall::login) + returns(EEngineCall::loginById);
    data.filesOpenedSinceStart = returns(EEngineCall::getUnits);
    return true;
}

// Returns the call counters for one session, or for target 0 without looking for a session. The
// right is checked before the target, so a caller without it does not learn which sessions exist.
bool EmbeddedServerEngine::GetCallCounters(SessionId session, SessionId target,
                                           std::vector<CallCounterRecord>& counters, DBERROR& error)
{
    counters.clear();
    if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
            Rights::Caller caller;
            return Authorize(transaction, session, Rights::EOperation::readCallCounters, caller, storeError, failure);
        }))
        return false;
    if (target != 0) {
        std::vector<SessionRecord> sessions;
        StoreError storeError;
        if (!m_sessions.List(sessions, storeError))
            return StoreFailure(storeError, error);
        // An unknown session is an error here, so the caller does not mistake it for one without
        // calls.
        if (std::none_of(sessions.begin(), sessions.end(),
                         [&](const SessionRecord& record) { return record.id == target; }))
            return EngineError::Fail(error, EngineError::errInvalidArgument,
                                     "invalid argument to function: there is no session " + std::to_string(target));
    }
    counters = m_callCounters.Read(target);
    return true;
}

bool EmbeddedServerEngine::SetDiskLimit(SessionId session, std::int64_t megabytes, DBERROR& error)
{
    return AuthorizedWrite(
        session, Rights::EOperation::setDiskLimit, error,
        [&](ITransaction& transaction, const Rights::Caller&, Notes&, StoreError& storeError, DBERROR& failure) {
            // 0 is allowed, and 2147483647 is the largest limit; one more is refused and the
            // stored value stays.
            if (megabytes < 0 || megabytes > std::numeric_limits<std::int32_t>::max())
                return EngineError::Fail(failure, EngineError::errInvalidArgument,
                                         "the disk limit " + std::to_string(megabytes) + " is out of range");
            return m_sql.Run(transaction, "UPDATE engine_server SET disk_limit = ?1 WHERE id = 1",
                             {StoreValue::Int64(megabytes)}, storeError);
        });
}

bool EmbeddedServerEngine::GetClusterState(SessionId session, ClusterRecord& state, DBERROR& error)
{
    // An active session is enough here; no login is asked for and no SQL is run by this method.
    if (!CheckActive(session, error))
        return false;
    m_sessions.Touch(session);
    // This engine serves one database on its own: no partner, no link, nothing pending.
    state = ClusterRecord{};
    return true;
}

// Counts the objects and sums their sizes, for one type or, with type 0, for all objects. Types
// are limited to 16 bits, so 65536 is refused.
bool EmbeddedServerEngine::GetObjectTotals(SessionId session, int type, ObjectTotalsRecord& totals, DBERROR& error)
{
    totals = ObjectTotalsRecord{};
    if (type < 0 || type > 0xFFFF)
        return EngineError::Fail(error, EngineError::errInvalidArgument,
                                 "invalid argument to function: no object type " + std::to_string(type));
    return ReadLoggedIn(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR&) {
        // The objects of one type are sought where they are kept by it: the settled checksum
        // index and the checksum runs that hold the type.
        std::string sql = "SELECT COUNT(*), COALESCE(SUM(size), 0) FROM engine_objects";
        std::vector<StoreValue> parameters;
        if (type != 0) {
            // The runs are read in the same transaction as the sum that uses them.
            std::vector<ChecksumRuns::SRun> runs;
            if (!ChecksumRuns::ReadRuns(transaction, m_sql, type, runs, storeError))
                return false;
            // Must be the first parameter, as the query refers to the type as ?1; the list is then
            // passed on to Arms together with the runs.
            parameters.push_back(StoreValue::Int64(type));
            // Rows with checksum_recent = 0 come from the object table, and the others are taken
            // from the run tables that Arms adds.
            sql = "SELECT COUNT(*), COALESCE(SUM(size), 0) FROM (SELECT size FROM engine_objects WHERE type = ?1 AND "
                  "checksum_recent = 0" +
                  ChecksumRuns::Arms(runs, "c", parameters,
                                     [](const std::string& table, const std::string& condition) {
                                         return "SELECT c.size FROM " + table + " c WHERE " + condition;
                                     }) +
                  ") t";
        }
        return m_sql.ReadRow(transaction, sql, parameters, storeError, [&](const IStatement& row) {
            totals.count = EngineSql::Int(row, 0);
            // A negative sum would turn into a huge number in the unsigned field, so it becomes 0.
            totals.bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(0, EngineSql::Int(row, 1)));
            return true;
        });
    });
}

// Computes one of five checksums from up to three groups of records. Kind total folds containers,
// then file links, then references into one CRC; the other kinds use a part of these, or file data
// alone. The caller's checksum is cleared at the start and set only on success.
bool EmbeddedServerEngine::GetServerChecksum(SessionId session, int request, CCRC64& checksum, DBERROR& error)
{
    checksum.clear();
    // The number comes from the caller, so the switch lets known kinds through and refuses the
    // rest before the database is read.
    const auto kind = static_cast<EServerChecksum>(request);
    switch (kind) {
    case EServerChecksum::total:
    case EServerChecksum::folderStructure:
    case EServerChecksum::structureWithFileData:
    case EServerChecksum::fileData:
    case EServerChecksum::fileReferences:
        break;
    default:
        return EngineError::Fail(error, EngineError::errInvalidArgument,
                                 "invalid argument to function: no server checksum " + std::to_string(request));
    }
    const bool structure = kind == EServerChecksum::total || kind == EServerChecksum::folderStructure ||
                           kind == EServerChecksum::structureWithFileData;
    const bool fileLinks = kind == EServerChecksum::total || kind == EServerChecksum::structureWithFileData;
    const bool fileData = kind == EServerChecksum::fileData;
    const bool references = kind == EServerChecksum::total || kind == EServerChecksum::fileReferences;
    CCRC64 result;
    if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
            Rights::Caller caller;
            if (!Authorize(transaction, session, Rights::EOperation::serverChecksum, caller, storeError, failure))
                return false;
            std::map<CUUID, SFileData> data;
            // Holds the type of each object, containers included, while data holds files only. A
            // lookup in data therefore also tells whether a link leads to a file.
            std::map<CUUID, std::int64_t> types;
            {
                std::unique_ptr<IStatement> s = m_sql.Query(
                    transaction, "SELECT uuid, type, size, crc_lo, crc_hi, defect FROM engine_objects", {}, storeError);
                if (!s || !s->ForEachRow(storeError, [&](const IStatement& row) {
                        const CUUID uuid = EngineSql::Uuid(row, 0);
                        const std::int64_t type = EngineSql::Int(row, 1);
                        types.emplace(uuid, type);
                        if (!ObjectRecord::IsContainerType(static_cast<std::uint16_t>(type)))
                            data.emplace(uuid, SFileData{type, EngineSql::Int(row, 2), EngineSql::Int(row, 3),
                                                         EngineSql::Int(row, 4), EngineSql::Int(row, 5)});
                        return true;
                    }))
                    return false;
            }
            // File data alone needs no paths, so the links are not read. The records carry no uuid
            // or path: moving or renaming a file leaves this checksum as it was, while a second
            // file with equal data adds a record.
            if (fileData) {
                std::vector<std::string> records;
                records.reserve(data.size());
                for (const auto& [uuid, file] : data) {
                    CChecksumRecord record('D');
                    records.push_back(AddFileData(record, file).Take());
                }
                Fold(records, result);
                return true;
            }
            CPathIndex paths;
            {
                std::unique_ptr<IStatement> s = m_sql.Query(
                    transaction, "SELECT folder, object, name, container FROM engine_links", {}, storeError);
                if (!s || !s->ForEachRow(storeError, [&](const IStatement& row) {
                        paths.AddLink(EngineSql::Uuid(row, 0), EngineSql::Uuid(row, 1), EngineSql::Text(row, 2),
                                      EngineSql::Int(row, 3) != 0);
                        return true;
                    }))
                    return false;
            }
            if (structure) {
                std::vector<std::string> records;
                for (const auto& [uuid, container] : paths.Containers()) {
                    const std::string& path = paths.ContainerPath(uuid);
                    // Containers that cannot be reached from the top level do not count.
                    if (path.empty())
                        continue;
                    // A container link without an object record still counts, with type 0.
                    const auto type = types.find(uuid);
                    CChecksumRecord record('C');
                    records.push_back(record.Text(path).Int(type != types.end() ? type->second : 0).Take());
                }
                Fold(records, result);
            }
            if (fileLinks) {
                std::vector<std::string> records;
                for (const CPathIndex::SFileLink& link : paths.FileLinks()) {
                    const std::string& folder = paths.ContainerPath(link.folder);
                    const auto file = data.find(link.object);
                    // Drops links below unreachable folders and links whose object is missing or
                    // is no file.
                    if (folder.empty() || file == data.end())
                        continue;
                    CChecksumRecord record('F');
                    // One record per link, so a file listed in two folders enters twice, each time
                    // with that folder's path and the link's name.
                    records.push_back(AddFileData(record.Text(folder + "/" + link.name), file->second).Take());
                }
                Fold(records, result);
            }
            if (references) {
                // Has to run before the rows are read, or the files in them would give empty
                // paths.
                paths.ResolveFiles();
                std::vector<std::string> records;
                std::unique_ptr<IStatement> s =
                    m_sql.Query(transaction, "SELECT object, referenced FROM engine_references", {}, storeError);
                if (!s || !s->ForEachRow(storeError, [&](const IStatement& row) {
                        CChecksumRecord record('R');
                        // An end of the reference that has no path is recorded as empty text, so
                        // the reference still counts.
                        records.push_back(record.Text(paths.PathOf(EngineSql::Uuid(row, 0)))
                                              .Text(paths.PathOf(EngineSql::Uuid(row, 1)))
                                              .Take());
                        return true;
                    }))
                    return false;
                Fold(records, result);
            }
            return true;
        }))
        return false;
    checksum = result;
    return true;
}

} // namespace kez::engine
