// kez_pgcluster start DIR | stop DIR: the CTest fixture of a test program's PostgreSQL run.
// "start" makes and starts a throwaway cluster in DIR (ending one that an interrupted run left
// there) and leaves it running; "stop" stops the cluster of DIR and removes it.

#include "support/PgCluster.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Stops the cluster that a run left in folder, if it still answers, and removes the folder.
void EndEarlierCluster(const std::filesystem::path& folder)
{
    kez::test::PgCluster earlier;
    std::string ignored;
    if (earlier.Attach(folder, ignored)) {
        earlier.Adopt();
        earlier.Stop();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

int Start(const std::filesystem::path& folder)
{
    const auto begin = std::chrono::steady_clock::now();
    EndEarlierCluster(folder);
    kez::test::PgCluster cluster;
    std::string problem;
    if (!cluster.Start(folder, problem)) {
        std::fprintf(stderr, "kez_pgcluster: no cluster in %s: %s\n", folder.c_str(), problem.c_str());
        return 1;
    }
    cluster.Release();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    std::printf("started in %lld ms\n", static_cast<long long>(took.count()));
    return 0;
}

int Stop(const std::filesystem::path& folder)
{
    const auto begin = std::chrono::steady_clock::now();
    kez::test::PgCluster cluster;
    std::string problem;
    const bool attached = cluster.Attach(folder, problem);
    if (attached) {
        cluster.Adopt();
        cluster.Stop();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!attached) {
        std::fprintf(stderr, "kez_pgcluster: %s\n", problem.c_str());
        return 1;
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    std::printf("stopped in %lld ms\n", static_cast<long long>(took.count()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "start") != 0 && std::strcmp(argv[1], "stop") != 0)) {
        std::fprintf(stderr, "usage: kez_pgcluster start|stop DIR\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[2]);
    return std::strcmp(argv[1], "start") == 0 ? Start(folder) : Stop(folder);
}
