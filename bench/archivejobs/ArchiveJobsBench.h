#pragma once

#include "support/BenchOptions.h"

#include <filesystem>
#include <vector>

namespace kez::bench {

// The options of every file of the program; a file adds its own with a static
// SArchiveJobsOption, and the main reads them all before the benchmarks run.
std::vector<SSizeOption>& ArchiveJobsOptions();

struct SArchiveJobsOption
{
    explicit SArchiveJobsOption(SSizeOption option) { ArchiveJobsOptions().push_back(std::move(option)); }
};

// A temporary folder of this run, removed at the end.
const std::filesystem::path& ArchiveJobsRoot();

// What a figure's line says of its target.
inline const char* Verdict(bool met)
{
    return met ? "(met)" : "(NOT met)";
}

} // namespace kez::bench
