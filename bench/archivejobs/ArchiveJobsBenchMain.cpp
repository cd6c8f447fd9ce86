// The main of the archive jobs benchmarks: reads the options of every file, makes the
// run's temporary folder and runs the registered benchmarks.

#include "ArchiveJobsBench.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <string>
#include <system_error>

namespace kez::bench {

namespace {

std::filesystem::path g_root;

} // namespace

std::vector<SSizeOption>& ArchiveJobsOptions()
{
    static std::vector<SSizeOption> s_options;
    return s_options;
}

const std::filesystem::path& ArchiveJobsRoot()
{
    return g_root;
}

} // namespace kez::bench

int main(int argc, char** argv)
{
    for (const kez::bench::SSizeOption& option : kez::bench::ArchiveJobsOptions())
        kez::bench::ReadSizeOptions(argc, argv, {option});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::string rootText = (std::filesystem::temp_directory_path() / "kez-bench-XXXXXX").string();
    if (::mkdtemp(rootText.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    kez::bench::g_root = rootText;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(kez::bench::g_root, error);
    return 0;
}
