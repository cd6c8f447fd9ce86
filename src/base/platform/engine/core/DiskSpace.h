#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace kez::engine {

// The free (to an unprivileged process) and total MiB of the file system that holds a server's
// folder, as the monitoring figures report them. Tests replace the reading, so that a server's
// disk can fill without a small file system of its own.
class DiskSpace
{
public:
    using Reader =
        std::function<bool(const std::filesystem::path& folder, std::int64_t& freeMb, std::int64_t& totalMb)>;

    static bool Read(const std::filesystem::path& folder, std::int64_t& freeMb, std::int64_t& totalMb);
    // Every engine of the process reads through reader from now on; an empty one restores statvfs.
    static void SetReader(Reader reader);
};

} // namespace kez::engine
