/*
 * Fills a server with groups, users, keywords and a project of files that carry those keywords.
 * Build checks the sizes and the project name before it adds anything, then creates groups before
 * users, since a user needs a group id, and keywords before files, since the files refer to their
 * ids. The files come from SyntheticTree, with KeywordsOfFile hooked in as decoration. A failure
 * ends the run without removing what was added, and result counts what was done.
 */
#include "SyntheticUsers.h"

#include "SyntheticTree.h"

#include "base/platform/engineapi/EngineError.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace kez::qzserver {

std::vector<std::int16_t> SyntheticUsers::KeywordsOfFile(std::uint64_t index, const SSizes& sizes, std::int16_t firstId)
{
    std::vector<std::int16_t> ids;
    const std::uint64_t count = std::min(sizes.keywordsPerFile, sizes.keywords);
    // Covers both no keywords at all and none per file, and keeps the division below from being by
    // zero.
    if (count == 0)
        return ids;
    // Steps of keywords / count keep the ids of one file distinct.
    const std::uint64_t step = sizes.keywords / count;
    // With 5000 keywords and 10 per file the step is 500: file 7 gets the offsets 7, 507 up to
    // 4507, and file 4999 wraps round to 4999, 499, 999 and so on.
    for (std::uint64_t k = 0; k < count; ++k)
        ids.push_back(static_cast<std::int16_t>(firstId + (index + k * step) % sizes.keywords));
    return ids;
}

bool SyntheticUsers::Build(engine::IServerEngine& engine, engine::SessionId session, const std::string& projectName,
                           const SSizes& sizes, const std::string& userPassword, SResult& result,
                           CVDBConstants::DBERROR& error)
{
    result = {};
    const auto start = std::chrono::steady_clock::now();
    const auto finish = [&](bool ok) {
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return ok;
    };
    // Keyword ids are 16-bit.
    if (sizes.keywords > 30000 || (sizes.users > 0 && sizes.groups == 0))
        return finish(engine::EngineError::Fail(error, engine::EngineError::errInvalidArgument,
                                                "too many keywords, or users without groups"));
    CUUID existing;
    bool found = false;
    // SyntheticTree::Build makes this check too, but only after the groups, users and keywords
    // would have been added.
    if (!engine.FindChild(session, CUUID(), projectName, -1, existing, found, error))
        return finish(false);
    if (found)
        return finish(engine::EngineError::Fail(error, engine::EngineError::errInvalidArgument,
                                                "the server already has \"" + projectName + "\" at the top level"));

    std::vector<unsigned> groups;
    char name[48];
    for (std::uint64_t g = 0; g < sizes.groups; ++g) {
        std::snprintf(name, sizeof name, "group_%04llu", static_cast<unsigned long long>(g + 1));
        unsigned id = 0;
        if (!engine.AddGroup(session, {0, name, 0, true}, id, error))
            return finish(false);
        groups.push_back(id);
        ++result.groups;
    }
    for (std::uint64_t u = 0; u < sizes.users; ++u) {
        std::snprintf(name, sizeof name, "user_%06llu", static_cast<unsigned long long>(u + 1));
        // Users go round the groups in turn: with 200 groups, user_000001 and user_000201 share
        // the first.
        const int group = static_cast<int>(groups[u % groups.size()]);
        int id = 0;
        // name + 5 skips "user_", so user_000001 gets the full name "User 000001".
        if (!engine.AddUser(session, {0, name, std::string("User ") + (name + 5), 0, group, {}, true}, userPassword, id,
                            error))
            return finish(false);
        ++result.users;
    }
    std::int16_t firstKeyword = 0;
    for (std::uint64_t k = 0; k < sizes.keywords; ++k) {
        std::snprintf(name, sizeof name, "keyword_%05llu", static_cast<unsigned long long>(k + 1));
        std::int16_t id = 0;
        if (!engine.AddKeyword(session, name, id, error))
            return finish(false);
        // KeywordsOfFile computes ids as the first id plus an offset instead of looking them up,
        // so a gap in the ids would make files name keywords that were not created here.
        if (k == 0)
            firstKeyword = id;
        else if (id != static_cast<std::int16_t>(firstKeyword + k))
            return finish(engine::EngineError::Fail(error, engine::EngineError::errInvalidArgument,
                                                    "the server's keyword ids are not consecutive"));
        ++result.keywords;
    }

    SyntheticTree::SResult tree;
    const bool ok = SyntheticTree::Build(engine, session, projectName, sizes.files, sizes.perFolder, {}, tree, error,
                                         [&](std::uint64_t index, engine::NewFileRecord& file) {
                                             file.keywords = KeywordsOfFile(index, sizes, firstKeyword);
                                         });
    // Copied on failure too, so the files of finished batches are counted.
    result.files = tree.files;
    return finish(ok);
}

} // namespace kez::qzserver
