#pragma once

#include "base/platform/engine/core/ServerConnector.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace kez::bench {

// The copy of a cached server of LOCALHOST that one run of a program writes to, so that the
// cached server keeps the content it was made with and does not grow from run to run. The
// copy is `source` followed by "Run", made afresh (one an ended run left behind goes first)
// and removed again by Remove or the destructor, once nothing of this process has it open.
class CBenchRunCopy
{
public:
    CBenchRunCopy() = default;
    CBenchRunCopy(const CBenchRunCopy&) = delete;
    CBenchRunCopy& operator=(const CBenchRunCopy&) = delete;
    ~CBenchRunCopy() { Remove(); }

    // The name of the copy of `source`, for a process that opens the copy another one made.
    static std::string NameOf(const std::string& source) { return source + "Run"; }

    // False, with the reason on standard error, when the copy cannot be made.
    bool Make(const std::string& source, std::uint16_t port)
    {
        Remove();
        m_name = NameOf(source);
        CVDBConstants::DBERROR error;
        // A server that is not there cannot be removed; the copy below says what else is wrong.
        kez::engine::ServerConnector::RemoveServer("LOCALHOST", m_name, error);
        kez::engine::ServerConnector::SCopyRequest request;
        request.sourceName = source;
        request.sourcePort = port;
        request.targetName = m_name;
        if (!kez::engine::ServerConnector::CopyServer(request, error)) {
            std::fprintf(stderr, "no copy of %s for the run: %s\n", source.c_str(), error.GetText().c_str());
            return false;
        }
        m_made = true;
        return true;
    }

    const std::string& Name() const { return m_name; }

    void Remove()
    {
        if (!m_made)
            return;
        m_made = false;
        CVDBConstants::DBERROR error;
        if (!kez::engine::ServerConnector::RemoveServer("LOCALHOST", m_name, error))
            std::fprintf(stderr, "the run's copy %s stays until the next run: %s\n", m_name.c_str(),
                         error.GetText().c_str());
    }

private:
    std::string m_name;
    bool m_made = false;
};

} // namespace kez::bench
