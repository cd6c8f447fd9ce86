#pragma once

#include "base/platform/engine/store/PgSettings.h"

#include <libpq-fe.h>

#include <vector>

namespace kez::test {

// A libpq connection made with values (never null; PQstatus tells whether it is open), for the
// tests that talk to a cluster themselves. The caller finishes it with PQfinish.
inline PGconn* ConnectPg(const kez::engine::PgConnectionValues& values)
{
    std::vector<const char*> keywords;
    std::vector<const char*> settings;
    for (const auto& [keyword, value] : values.keywords) {
        keywords.push_back(keyword.c_str());
        settings.push_back(value.c_str());
    }
    keywords.push_back(nullptr);
    settings.push_back(nullptr);
    return PQconnectdbParams(keywords.data(), settings.data(), 0);
}

} // namespace kez::test
