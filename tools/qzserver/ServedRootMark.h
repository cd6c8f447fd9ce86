#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kez::qzserver {

// A naming root served by `qzserver serve` is marked by a lock file of each serving process in
// the root (".serve-PID.lock", mode 0600), held with an exclusive flock while it serves. The file
// tells the TLS port and, when it answers the naming-service searches, their UDP port. The lock
// goes with its process, also when it dies; only a held lock counts, never the file alone.
class ServedRootMark
{
public:
    struct SServe
    {
        pid_t pid = 0;
        std::uint16_t port = 0;
        std::uint16_t udpPort = 0; // 0: no naming-service searches answered
    };

    ServedRootMark() = default;
    ~ServedRootMark();
    ServedRootMark(const ServedRootMark&) = delete;
    ServedRootMark& operator=(const ServedRootMark&) = delete;

    // Marks root as served by this process; false with the reason.
    bool Hold(const std::filesystem::path& root, std::uint16_t port, std::uint16_t udpPort, std::string& problem);
    // Removes the mark.
    void Release();

    // The processes of this user that serve root now, by their held marks.
    static std::vector<SServe> Find(const std::filesystem::path& root);

private:
    int m_descriptor = -1;
    std::filesystem::path m_file;
};

} // namespace kez::qzserver
