#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kez::engine {

// Settings of the engines a process opens; an engine keeps the values it was opened with.
struct EngineSettings
{
    // Each process writes the heartbeat of its sessions this often. A session of another
    // process whose heartbeat is older than the expiry is taken for gone (its process may
    // be on another host, where its process id says nothing).
    std::chrono::milliseconds heartbeatPeriod{1000};
    std::chrono::milliseconds sessionExpiry{5000};
    // How often the dispatcher looks for new notifications of other processes when no wake
    // came (a process wakes the others after its commits); a look costs one read of the
    // database's change counter.
    std::chrono::milliseconds notificationPoll{10};
    // Notifications older than this are removed from the log once every live session has read
    // them (each process keeps its read position in its session rows); the log never holds more
    // than the cap, and a process found behind the removed entries loses its sessions' connection
    // rather than missing notifications.
    std::chrono::milliseconds notificationRetention{60000};
    std::int64_t notificationLogCap = 1000000;
    // How long a writer waits for another writer of the same database.
    std::chrono::milliseconds busyTimeout{30000};
    // PBKDF2-HMAC-SHA-512 iterations for new password hashes; stored with each hash, so a
    // change applies to passwords set afterwards.
    std::uint32_t passwordIterations = 210000;
    // The process that runs the server's own tasks renews its lease this often; a lease not
    // renewed within the expiry goes to the next process that looks. A process that prefers
    // the lease (the one serving the server over the network) takes it from one that does not.
    std::chrono::milliseconds taskLeasePeriod{1000};
    std::chrono::milliseconds taskLeaseExpiry{5000};
    bool preferTaskLease = false;
    // How late a run missed while no process held the lease still happens; older runs are
    // skipped.
    std::chrono::seconds taskRunGrace{60};
    // Batches keep their files' checksums in sorted runs (ChecksumRuns::SShape): a run of the
    // first level takes files until it holds checksumRunFiles, checksumFirstFanIn runs of it are
    // merged into one of the second level, and checksumRunFanIn runs of each level above into one
    // of the next. A batch rewrites the pages of the run it joins (some 70 of 16 KiB at most here)
    // and a merge each file of its level once: the first merge comes after half a million files,
    // each later level after eight times as many. Each run is a seek more for every search, so
    // that smaller runs, cheaper for batches, cost the searches.
    std::int64_t checksumRunFiles = 32768;
    std::size_t checksumFirstFanIn = 16;
    std::size_t checksumRunFanIn = 8;
    // How many pages the listing of a large folder reads at once (IRelationalStore::
    // ListingReaders); zero: as many as the server's store takes.
    std::size_t listingReaders = 0;
    // The host written into session rows; empty for this machine's name.
    std::string hostName;
    // A server kept in PostgreSQL whose database cannot be written for this long (its primary
    // lost and no other taken over) ends its sessions and tells onStoreFailure its name, so that
    // their clients go to another serve; zero: the sessions wait for the database however long
    // it takes.
    std::chrono::milliseconds storeFailureTimeout{0};
    std::function<void(const std::string& serverName)> onStoreFailure;
};

} // namespace kez::engine
