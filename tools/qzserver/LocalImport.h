#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engineapi/ServerEngine.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kez::qzserver {

// Copies a local folder into a server's file pool: the folder becomes a project at the top
// level (or a folder inside a chosen container), its subfolders folders, and each file of a
// known extension a file of that type with its content, size, modification time and the MD5
// of its bytes as the original-file checksum. Symbolic links are never followed. Anything that
// cannot be imported is reported and skipped; what was imported stays.
class LocalImport
{
public:
    static constexpr std::size_t kListedUnknown = 10;
    static constexpr std::uint64_t kProgressFiles = 1000;

    struct SResult
    {
        std::string serverPath; // the new project or folder
        std::uint64_t folders = 0;
        std::uint64_t files = 0;
        std::uint64_t bytes = 0;
        std::uint64_t symbolicLinks = 0;
        std::uint64_t unknownType = 0;
        std::vector<std::string> unknownNames; // the first kListedUnknown of them
        std::uint64_t otherSkipped = 0;        // devices, pipes, sockets
        std::uint64_t failed = 0;              // unreadable, refused by the server, not written
    };
    // Each problem, as one line of text.
    using Report = std::function<void(const std::string&)>;
    using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

    LocalImport(engine::IServerEngine& engine, engine::SessionId session, Report report, Progress progress);

    // into: the path of an existing container, or empty for a new project at the top level.
    // False when nothing could be started (no such folder, the target exists, ...), with
    // message set; otherwise true, and result tells what was skipped or failed.
    bool Run(const std::filesystem::path& local, const std::string& into, SResult& result, std::string& message);

private:
    struct SEntry
    {
        std::filesystem::path path;
        std::size_t parent = 0; // index of its folder in the plan; the root is 0
        bool folder = false;
        std::uint16_t type = 0;
    };

    // Every folder and file of a known type below local, parents before their children.
    bool Plan(const std::filesystem::path& local, std::vector<SEntry>& plan, SResult& result, std::string& message);
    bool ImportFile(const SEntry& entry, const CUUID& folder, SResult& result);
    void Fail(SResult& result, const std::string& text);
    void Fail(SResult& result, const std::string& text, const CVDBConstants::DBERROR& error);

    engine::IServerEngine& m_engine;
    engine::SessionId m_session;
    Report m_report;
    Progress m_progress;
};

} // namespace kez::qzserver
