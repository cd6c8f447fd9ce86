/*
 * Creates one project with numbered folders of empty files through the engine interface. Build
 * refuses a name that the top level already has, then alternates between opening a folder and
 * filling it in batches, while the engine pulls the records one by one from a callback. MakeFile
 * derives a record from its index alone, so batch and folder limits do not affect what a file
 * looks like. On each return after the start, the finish helper records the time taken.
 */
#include "SyntheticTree.h"

#include "FileTypes.h"

#include "base/platform/engineapi/EngineError.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace kez::qzserver {

namespace {

// The same steps as Mix in SyntheticJournal.cpp, kept as a separate copy. Changing them changes
// the stems, types and dates of generated files.
std::uint64_t Mix(std::uint64_t value)
{
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// 2024-01-01 00:00:00 UTC: generated dates lie in the year after it.
constexpr std::int64_t kBaseTime = 1704067200;

} // namespace

engine::NewFileRecord SyntheticTree::MakeFile(std::uint64_t index)
{
    static const char* const kStems[] = {"plate", "comp", "render", "texture", "model", "mix", "clip", "shader"};
    const auto& types = FileTypes::All();
    const std::uint64_t random = Mix(index);
    // The draw depends on the number and order of the known types: a change to that list gives
    // other files for the same index.
    const FileTypes::SType& type = types[random % types.size()];

    engine::NewFileRecord file;
    char name[64];
    // The index in the name keeps names distinct whatever stem is drawn: index 42 with "mix" gives
    // "mix_00000042" and the type's first extension. The extension is passed with its length, so
    // it needs no NUL.
    std::snprintf(name, sizeof name, "%s_%08llu%.*s", kStems[(random >> 8) % 8], static_cast<unsigned long long>(index),
                  static_cast<int>(type.extensions.front().size()), type.extensions.front().data());
    file.name = name;
    file.type = type.id;
    file.created = kBaseTime + static_cast<std::int64_t>((random >> 20) % (365ll * 86400));
    // Up to 30 days after creation, never before it; a file created in late December is thus
    // modified in the next January at the latest.
    file.modified = file.created + static_cast<std::int64_t>((random >> 40) % (30ll * 86400));
    // Empty, as a file written without bytes is stored: size 0 and the checksum of no content. A
    // size or checksum without stored content would make every file a fault of the server.
    file.size = 0;
    file.checksum = CCRC64(1, 1);
    return file;
}

bool SyntheticTree::Build(engine::IServerEngine& engine, engine::SessionId session, const std::string& projectName,
                          std::uint64_t files, std::uint64_t perFolder, const Progress& progress, SResult& result,
                          CVDBConstants::DBERROR& error, const Decorate& decorate)
{
    result = {};
    const auto start = std::chrono::steady_clock::now();
    const auto finish = [&](bool ok) {
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return ok;
    };

    CUUID existing;
    bool found = false;
    if (!engine.FindChild(session, CUUID(), projectName, -1, existing, found, error))
        return finish(false);
    if (found) {
        return finish(engine::EngineError::Fail(error, engine::EngineError::errInvalidArgument,
                                                "the server already has \"" + projectName + "\" at the top level"));
    }
    CUUID project;
    if (!engine.AddContainer(session, CUUID(), projectName, 2, project, error))
        return finish(false);

    const std::uint64_t folderSize = perFolder == 0 ? files : perFolder;
    std::vector<CUUID> ids;
    CUUID folder;
    // Starting with a full folder makes the first round open batch_000001. With files 0 the loop
    // does not run and the project stays empty.
    std::uint64_t inFolder = folderSize;
    for (std::uint64_t index = 0; index < files;) {
        if (inFolder == folderSize) {
            char name[32];
            std::snprintf(name, sizeof name, "batch_%06llu", static_cast<unsigned long long>(result.folders + 1));
            if (!engine.AddContainer(session, project, name, 1, folder, error))
                return finish(false);
            ++result.folders;
            inFolder = 0;
        }
        // Stops at the batch limit, the last file or the end of the folder, whichever comes first.
        // With perFolder 250000 a folder is filled by calls of 100000, 100000 and 50000 files.
        const std::uint64_t count = std::min({kBatch, files - index, folderSize - inFolder});
        // Each file is made as the engine stores it.
        std::uint64_t made = 0;
        // The engine pulls records until this returns false. decorate runs after MakeFile and may
        // therefore overwrite generated fields.
        const auto next = [&](engine::NewFileRecord& file) {
            if (made == count)
                return false;
            file = MakeFile(index + made);
            if (decorate)
                decorate(index + made, file);
            ++made;
            return true;
        };
        if (!engine.AddFilesFrom(session, folder, next, ids, error))
            return finish(false);
        index += count;
        inFolder += count;
        result.files = index;
        if (progress)
            progress(index, files);
    }
    return finish(true);
}

} // namespace kez::qzserver
