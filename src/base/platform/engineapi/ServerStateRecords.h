#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kez::engine {

// One sample of what a server knows about itself and the machine it runs on. Sizes are in MiB.
struct MonitoringRecord
{
    bool restartRecommended = false;
    bool restartNecessary = false;
    std::int64_t activeSessions = 0; // live rows of the session table, of every process
    std::int64_t deadlocks = 0;
    std::int64_t fileOpens = 0;     // files the sessions hold open
    std::int64_t files = 0;         // objects that are no folder or project
    std::int64_t filesInMemory = 0; // the server keeps no file in memory
    // Free to the server on the file system of its folder, before the disk limit is deducted.
    std::int64_t diskFreeGrossMb = 0;
    std::int64_t diskTotalMb = 0;
    // The gross free space less the disk limit, never below 0.
    std::int64_t diskFreeMb = 0;
    std::int64_t diskLimitMb = 0; // 0: none
    std::int64_t memoryUsedPercent = 0;
    std::int64_t memoryTotalMb = 0;
    std::int64_t memoryFreeMb = 0; // available to new processes without swapping
    // Calls of sessions served since the server started.
    std::uint64_t calls = 0;

    // What the serving process measures of itself since it opened the server. Sizes in bytes.
    std::uint64_t databaseBytes = 0;
    std::uint64_t walBytes = 0;      // the database's write-ahead log
    std::uint64_t residentBytes = 0; // the serving process's resident memory
    std::int64_t startTime = 0;      // seconds since 1970
    std::int64_t uptimeSeconds = 0;
    std::int64_t loginsSinceStart = 0;      // logins that succeeded
    std::int64_t filesOpenedSinceStart = 0; // unit tables read (every open of a file reads one)
    std::int64_t lockedFiles = 0;           // files a user holds locked
    std::int64_t usedFileHandles = 0;       // open descriptors of the serving process
};

// The calls of one kind (EngineCallKind) a server served since it started: "total" of every
// session, "session" of the session asked for. Returns are the calls that succeeded.
struct CallCounterRecord
{
    std::uint32_t id = 0;
    std::uint64_t totalCalls = 0;
    std::uint64_t totalReturns = 0;
    std::uint64_t sessionCalls = 0;
    std::uint64_t sessionReturns = 0;
};

// A server's place in a cluster. A standalone server has role kRoleLocalhost, no second role,
// no partner and no link.
struct ClusterRecord
{
    static constexpr std::int16_t kRoleLocalhost = 0;
    static constexpr std::int16_t kRoleMain = 3;
    static constexpr std::int16_t kRoleReplication = 4;
    static constexpr std::int16_t kLinkRecovering = 0;
    static constexpr std::int16_t kLinkConnected = 1;
    static constexpr std::int16_t kLinkDisconnected = 2;
    static constexpr std::int16_t kLinkNone = -1;

    std::int16_t firstRole = kRoleLocalhost;
    std::int16_t secondRole = kRoleLocalhost;
    std::int16_t linkState = kLinkNone;
    std::string partnerServer;
    std::string partnerHost; // empty: no partner
    std::uint16_t partnerPort = 0;
    bool connected = false;
    // Seconds since 1970 since which the cluster waits for its main server; 0 for none.
    std::int64_t switchbackWaitStart = 0;
    std::int32_t openTransactions = 0;
};

// The objects of one type (or of every type) that a server holds.
struct ObjectTotalsRecord
{
    std::int64_t count = 0;
    std::int64_t inMemory = 0;
    std::uint64_t bytes = 0;
};

// What a server checksum covers.
enum class EServerChecksum : int
{
    total = 0,
    folderStructure = 16,
    structureWithFileData = 32,
    fileData = 48,
    fileReferences = 64,
};

} // namespace kez::engine
