#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engineapi/ServerEngine.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kez::qzserver {

// A large generated tree for benchmarks: one project at the top level holding folders of empty
// files with plausible names, types and dates. The same arguments give the same tree.
class SyntheticTree
{
public:
    // Files handed to the engine per call; each call is one transaction.
    static constexpr std::uint64_t kBatch = 100000;

    struct SResult
    {
        std::uint64_t files = 0;
        std::uint64_t folders = 0;
        double seconds = 0;
    };
    using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;
    // Adds to the generated record of file number index what a caller's tree carries besides.
    using Decorate = std::function<void(std::uint64_t index, engine::NewFileRecord& file)>;

    // perFolder 0 puts every file into one folder. Files already created stay when a later batch
    // fails; result tells how many.
    static bool Build(engine::IServerEngine& engine, engine::SessionId session, const std::string& projectName,
                      std::uint64_t files, std::uint64_t perFolder, const Progress& progress, SResult& result,
                      CVDBConstants::DBERROR& error, const Decorate& decorate = {});

    // The generated file record number index (from 0).
    static engine::NewFileRecord MakeFile(std::uint64_t index);
};

} // namespace kez::qzserver
