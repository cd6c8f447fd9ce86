#pragma once

// What an export or an import keeps between its calls.

#include "platform/kezarchive/VDBArchive.h"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

struct CVDBArchive::ExportState
{
    // Objects already in the archive or being added (a cycle of references or links ends
    // there).
    std::unordered_set<CUUID> visited;
    // Server user and keyword ids already recorded.
    std::set<std::uint32_t> users;
    std::set<std::uint32_t> keywords;
    std::set<std::uint32_t> types;
};

struct CVDBArchive::ImportState
{
    bool prepared = false;
    bool create = false;
    // Archive user and keyword ids and their ids on the server.
    std::map<std::uint32_t, std::uint32_t> users;
    std::map<std::uint32_t, std::uint32_t> keywords;
    // Archive folder UUID -> server folder UUID, for folders made or found by this run.
    std::unordered_map<CUUID, CUUID> folders;
    // Objects restored by this run (a linked object is written once, then linked).
    std::unordered_map<CUUID, CUUID> restored;
    int firstError = 0;
};
