#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace kez::win {

// Writes a file so that it is either the old one or the complete new one: the bytes go
// to a temporary file created exclusively beside the target, which is flushed to disk and
// renamed over the target by Commit. On any failure the target is untouched, the
// temporary file is removed, errno holds the cause and last error its platform code.
// Not for sharing between threads.
class SafeFile
{
public:
    // Process-wide faults for tests of the failure paths; each open file takes the plan
    // armed when it was opened.
    struct FaultPlan
    {
        // The write that would pass this many bytes of one file writes up to it and fails.
        std::optional<std::uint64_t> failAfterBytes;
        bool failRename = false;
        int error = ENOSPC;
    };
    static void SetFaultPlan(std::optional<FaultPlan> plan);
    static std::optional<FaultPlan> GetFaultPlan();

    // Writes all of bytes as the new content of target.
    static bool WriteFile(const std::filesystem::path& target, std::string_view bytes,
                          std::optional<mode_t> mode = std::nullopt);

    SafeFile() = default;
    // Discards what was not committed.
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // The new file gets mode when given, else the mode of the file it replaces, else the
    // default mode of new files (0666 less the umask).
    bool Open(const std::filesystem::path& target, std::optional<mode_t> mode = std::nullopt);
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    bool Commit();
    void Discard();

    bool IsOpen() const { return m_fd >= 0; }
    // errno of the failure that ended the file, 0 when none.
    int Error() const { return m_error; }
    const std::filesystem::path& TemporaryPath() const { return m_temporary; }

private:
    bool Fail(int error);

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    int m_fd = -1;
    int m_error = 0;
    std::uint64_t m_written = 0;
    std::optional<mode_t> m_mode;
    std::optional<FaultPlan> m_faults;
};

} // namespace kez::win
