#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engineapi/ServerEngine.h"

#include <cstdint>
#include <string>

namespace kez::qzserver {

// A generated user administration for benchmarks: groups, users spread over them, keywords,
// and one project of the files of SyntheticTree, each file carrying keywords. The same
// arguments give the same server.
class SyntheticUsers
{
public:
    struct SSizes
    {
        std::uint64_t users = 10000;
        std::uint64_t groups = 200;
        std::uint64_t keywords = 5000;
        std::uint64_t files = 1000000;
        std::uint64_t keywordsPerFile = 10;
        // Files in each folder of the project; 0 puts every file into one folder.
        std::uint64_t perFolder = 0;
    };
    struct SResult
    {
        std::uint64_t users = 0;
        std::uint64_t groups = 0;
        std::uint64_t keywords = 0;
        std::uint64_t files = 0;
        double seconds = 0;
    };

    // The generated users log in with userPassword (the caller's, never a built-in one). A
    // server that already has the project is refused.
    static bool Build(engine::IServerEngine& engine, engine::SessionId session, const std::string& projectName,
                      const SSizes& sizes, const std::string& userPassword, SResult& result,
                      CVDBConstants::DBERROR& error);

    // The keyword ids (from firstId on) file index carries: distinct, spread over all keywords.
    static std::vector<std::int16_t> KeywordsOfFile(std::uint64_t index, const SSizes& sizes, std::int16_t firstId);
};

} // namespace kez::qzserver
