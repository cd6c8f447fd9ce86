#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engineapi/ServerEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kez::bench {

// What the engine benchmarks that compare two engines side by side share.

inline double Ms(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The value below which the fraction of the sorted values lies.
inline double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(static_cast<double>(values.size()) * fraction);
    return values[std::min(values.size() - 1, at)];
}

// A password of this run alone, so that no fixed one is written anywhere.
inline std::string RandomPassword()
{
    std::random_device device;
    const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string password;
    for (int i = 0; i < 24; ++i)
        password += digits[device() % (sizeof digits - 1)];
    return password;
}

inline const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// An engine and an Administrator's session on it.
struct SEngineSide
{
    std::shared_ptr<engine::IServerEngine> engine;
    engine::SessionId session = 0;

    bool Login(const std::string& password, std::string& failure)
    {
        engine::SessionOpenRequest request;
        request.appName = "bench";
        engine::UserRecord user;
        CVDBConstants::DBERROR error;
        if (engine->OpenSession(request, session, error) &&
            engine->Login(session, "Administrator", password, user, error))
            return true;
        failure = error.GetText();
        return false;
    }
    void Close()
    {
        if (engine)
            engine->CloseSession(session, true);
        engine.reset();
    }
};

// What a folder listing does with each record: looks at the fields a row shows.
inline bool ConsumeListed(const engine::ObjectRecord& record)
{
    std::uint64_t sum = record.size + static_cast<std::uint64_t>(record.modified) + record.name.size() +
                        record.linkName.size() + record.type;
    benchmark::DoNotOptimize(sum);
    return true;
}

// One listing of the folder's files in ms, which must count expected; a negative value when it
// failed.
inline double EnumTreeMs(SEngineSide& side, const CUUID& folder, std::size_t expected, std::string& failure)
{
    engine::EnumTreeQuery query;
    query.parent = folder;
    query.selector = engine::EnumTreeQuery::kFiles;
    int count = 0;
    CVDBConstants::DBERROR error;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = side.engine->EnumTree(side.session, query, ConsumeListed, count, error);
    const double ms = Ms(start, std::chrono::steady_clock::now());
    if (ok && static_cast<std::size_t>(count) == expected)
        return ms;
    failure = ok ? "another number of files listed: " + std::to_string(count) : error.GetText();
    return -1;
}

} // namespace kez::bench
