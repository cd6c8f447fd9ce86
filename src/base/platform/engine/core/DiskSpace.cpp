/*
 * Reports the free and total MiB of the file system behind a folder, from statvfs unless SetReader
 * has installed a replacement in the mutex-guarded global.
 */
#include "base/platform/engine/core/DiskSpace.h"

#include <sys/statvfs.h>

#include <memory>
#include <mutex>

namespace kez::engine {

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1024} * 1024;

std::mutex g_mutex;
std::shared_ptr<const DiskSpace::Reader> g_reader;

bool ReadStatvfs(const std::filesystem::path& folder, std::int64_t& freeMb, std::int64_t& totalMb)
{
    struct statvfs info = {};
    if (statvfs(folder.c_str(), &info) != 0)
        return false;
    // The block counts are in units of f_frsize; 262144 blocks of 4096 bytes give 1024 MiB.
    const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    freeMb = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.f_bavail) * unit / kMiB);
    totalMb = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.f_blocks) * unit / kMiB);
    return true;
}

} // namespace

bool DiskSpace::Read(const std::filesystem::path& folder, std::int64_t& freeMb, std::int64_t& totalMb)
{
    std::shared_ptr<const Reader> reader;
    {
        // The lock covers just the pointer copy; that copy keeps the reader alive while it runs,
        // even if SetReader swaps it meanwhile.
        std::lock_guard lock(g_mutex);
        reader = g_reader;
    }
    return reader ? (*reader)(folder, freeMb, totalMb) : ReadStatvfs(folder, freeMb, totalMb);
}

void DiskSpace::SetReader(Reader reader)
{
    std::lock_guard lock(g_mutex);
    g_reader = reader ? std::make_shared<const Reader>(std::move(reader)) : nullptr;
}

} // namespace kez::engine
