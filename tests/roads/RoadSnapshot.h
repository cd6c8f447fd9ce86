#pragma once

// What a job carries, read back from a server object by object: every object below a folder
// by its path under that folder, with its type, size, declared checksum, the checksum of the
// bytes it holds, keywords, owner, rights, history and references. Two such pictures of the
// source and the target of a job are compared field by field.

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/engineapi/ServerEngine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kez::roads {

struct SRoadObject
{
    std::uint16_t type = 0;
    std::uint64_t size = 0;            // a file's bytes; 0 for a container
    std::uint64_t declared = 0;        // the checksum the file declares, as a number
    std::uint64_t content = 0;         // the checksum of the bytes it holds
    std::uint64_t contentBytes = 0;    // how many bytes it holds
    bool readable = false;             // its content could be read whole
    std::vector<std::string> keywords; // names, sorted
    std::string owner;                 // user name
    std::uint16_t rights = 0;
    std::int64_t created = 0;
    std::int64_t modified = 0;
    std::int64_t expiration = 0;
    std::size_t history = 0;             // entries
    std::vector<std::string> references; // names of the referenced objects, sorted
};

using RoadTree = std::map<std::string, SRoadObject>;

// What of an object a comparison looks at beyond path, type, size and content.
struct SCompare
{
    bool keywords = true;
    bool owner = false;
    bool rights = false;
    bool dates = false;
    bool history = false;
    bool references = false;
};

// A logged-in engine session of a server.
class RoadSession
{
public:
    RoadSession() = default;
    ~RoadSession();
    RoadSession(const RoadSession&) = delete;
    RoadSession& operator=(const RoadSession&) = delete;

    // Through the client library's connector: the embedded engine for LOCALHOST, the remote one
    // (with the console's trust of that naming service) for any other.
    bool Open(const std::string& namingService, const std::string& server, std::uint16_t port, const std::string& user,
              const std::string& password, std::string& problem);
    void Close();

    engine::IServerEngine& Engine() { return *m_engine; }
    engine::SessionId Id() const { return m_session; }

private:
    std::shared_ptr<engine::IServerEngine> m_engine;
    engine::SessionId m_session = 0;
};

// Every object below path ("/" for the whole server); the root itself is not in the tree.
bool Snapshot(RoadSession& session, const std::string& path, RoadTree& tree, std::string& problem);

// The differences of target from source, one line each; empty when the job carried everything.
std::vector<std::string> Differences(const RoadTree& source, const RoadTree& target, const SCompare& compare);

// The files of the tree whose content is not what they declare (none, short, or another checksum).
std::vector<std::string> FilesWithoutTheirContent(const RoadTree& tree);

} // namespace kez::roads
