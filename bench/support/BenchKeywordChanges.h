#pragma once

// The change-to-callback measurement of the benchmarks that run the peer program as a writer:
// a keyword added by the writer until a watching session hears it. Only for benchmarks that
// link the client library.

#include "support/BenchKeywordWatcher.h"
#include "support/PeerProcess.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace kez::bench {

// Waits for the peer's "ready ..." line after its login.
inline bool PeerReady(kez::test::PeerProcess& peer, std::string& ready)
{
    return peer.ReadLine(ready, std::chrono::seconds(60)) && ready.starts_with("ready ");
}

// Asks the peer to quit, and kills it when it does not.
inline void StopPeer(kez::test::PeerProcess& peer)
{
    std::string answer;
    if (peer.WriteLine("quit") && peer.ReadLine(answer, std::chrono::seconds(30)))
        peer.Wait();
    else
        peer.Kill();
}

// The delay from the writer's return to the listener's callback, in ms: negative when the
// callback came first.
inline bool KeywordChangeMs(kez::test::PeerProcess& writer, CKeywordWatcher& listener, const std::string& name,
                            double& ms, std::string& failure)
{
    std::string answer;
    if (!writer.WriteLine("keyword add " + name) || !writer.ReadLine(answer, std::chrono::seconds(10))) {
        failure = "the writer does not answer";
        return false;
    }
    std::istringstream words(answer);
    std::string ok;
    long long id = 0;
    std::int64_t committed = 0;
    if (!(words >> ok >> id >> committed) || ok != "ok") {
        failure = answer;
        return false;
    }
    const std::int64_t arrived = listener.WaitFor(static_cast<short>(id));
    if (arrived == 0) {
        failure = "a change was never heard";
        return false;
    }
    ms = static_cast<double>(arrived - committed) / 1e6;
    return true;
}

// count changes on each of two sides, taking turns: the delays of each side (a callback before
// the writer's return counts as no delay, as in bench/kezdbi) and how many callbacks came first.
inline bool MeasureKeywordChanges(kez::test::PeerProcess writers[2], CKeywordWatcher listeners[2], std::size_t count,
                                  std::vector<double> ms[2], std::size_t early[2], std::string& failure)
{
    for (std::size_t i = 0; i < count; ++i) {
        for (int k = 0; k < 2; ++k) {
            const int s = (static_cast<int>(i) + k) % 2;
            double t = 0;
            if (!KeywordChangeMs(writers[s], listeners[s], "change-" + std::to_string(s) + "-" + std::to_string(i), t,
                                 failure))
                return false;
            early[s] += t < 0 ? 1 : 0;
            ms[s].push_back(std::max(t, 0.0));
        }
    }
    return true;
}

} // namespace kez::bench
