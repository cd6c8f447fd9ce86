#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kez::engine {

// A new server is built in a staging folder beside its final one, ".<name>.new-XXXXXX", and
// renamed into place when complete. The staging folder holds, from the start, an owner record
// with the host and process id of its builder. A creation that was killed leaves its staging
// folder (and the new key file in it) behind; RemoveAbandoned removes those whose builder on
// this host has ended, and never one without a readable owner record or of another host.
class ServerStaging
{
public:
    static constexpr std::string_view kOwnerFile = "builder";

    // Makes the staging folder of serverName in namingFolder and writes its owner record.
    static bool Make(const std::filesystem::path& namingFolder, std::string_view serverName, const std::string& host,
                     std::filesystem::path& folder, std::string& problem);
    // Removes the abandoned staging folders of namingFolder; host is this process's host.
    static void RemoveAbandoned(const std::filesystem::path& namingFolder, const std::string& host);
    static bool IsStagingName(std::string_view name) noexcept;
};

} // namespace kez::engine
