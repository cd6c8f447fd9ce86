#pragma once

// Needs tools/qzserver on the include path and its SyntheticTree.cpp, SyntheticUsers.cpp and
// FileTypes.cpp among the benchmark's sources, and the users cache (kez_bench_users_cache in
// bench/CMakeLists.txt) as KEZ_BENCH_CACHE_DIR.

#include "support/BenchSyntheticServer.h"

#include "SyntheticUsers.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace kez::bench {

// The server of generated users, keywords and files of ten keywords each, in folders of 1,000,
// which the users windows' benchmark and the server check's share: one cache folder, one port
// and one server per set of sizes. The users' benchmark changes its users' full names, which
// the server check does not look at.
constexpr std::uint16_t kUsersPort = 19405;
constexpr const char* kUsersProject = "Synthetic";
constexpr std::uint64_t kUsersPerFolder = 1000;

// The default sizes, or those of the smoke runs.
inline kez::qzserver::SyntheticUsers::SSizes UsersServerSizes(bool smoke)
{
    kez::qzserver::SyntheticUsers::SSizes sizes;
    sizes.perFolder = kUsersPerFolder;
    if (smoke) {
        sizes.users = 1000;
        sizes.groups = 20;
        sizes.keywords = 500;
        sizes.files = 1000;
    }
    return sizes;
}

inline std::string UsersServerName(const kez::qzserver::SyntheticUsers::SSizes& sizes)
{
    return "Users" + std::to_string(sizes.users) + "x" + std::to_string(sizes.keywords) + "x" +
           std::to_string(sizes.files) + "in" + std::to_string(sizes.perFolder);
}

// The server of the sizes, made when it is missing; false, with the reason on standard error,
// when it cannot be had. The generated users log in with the cache's password.
inline bool EnsureUsersServer(const kez::qzserver::SyntheticUsers::SSizes& sizes, const std::string& password)
{
    return EnsureBenchServer(
        UsersServerName(sizes), kUsersPort, password, kUsersProject,
        [&](kez::engine::IServerEngine& engine, kez::engine::SessionId session, CVDBConstants::DBERROR& error) {
            kez::qzserver::SyntheticUsers::SResult result;
            if (!kez::qzserver::SyntheticUsers::Build(engine, session, kUsersProject, sizes, password, result, error))
                return false;
            std::fprintf(stderr, "made in %.1f s\n", result.seconds);
            return true;
        });
}

} // namespace kez::bench
