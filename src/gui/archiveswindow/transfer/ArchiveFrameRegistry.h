#pragma once

// The open windows of one archive transfer window class with the server each was opened for.
// Lives on the UI thread; no lock.
//
// A frame class TFrame offers:
//   bool IsThreadRunning() const;                 its thread exists and runs
//   bool StopIfOfServer(std::uint16_t serverId);   stops its thread when of that server, waits
//   const SFilePathParts* GetArchivePath() const;  the archive it works on; null when none
//   BOOL IsWindowVisible() const; BOOL ShowWindow(int);

#include "base/abstractdata/FilePathParts.h"
#include "gui/platform/ui/WindowDefs.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the registry reports as the archive of a window that holds no path.
inline const SFilePathParts& GetInvalidArchivePathPlaceholder()
{
    static const SFilePathParts placeholder(std::wstring(), L"InvalidArchiveName", false);
    return placeholder;
}

template <class TFrame> class CArchiveFrameRegistry
{
public:
    using Map = std::map<TFrame*, std::uint16_t>;
    using NamesOfServers = std::map<std::uint16_t, std::vector<std::wstring>>;

    // Selects the windows of every server in ShowRunningFrames.
    static constexpr std::uint16_t kEveryServer = 255;

    void Register(TFrame* frame, std::uint16_t serverId) { m_frames[frame] = serverId; }
    // True when exactly one entry was erased.
    bool Unregister(TFrame* frame) { return m_frames.erase(frame) == 1; }
    // A copy to walk, so that a window may unregister itself meanwhile.
    Map Copy() const { return m_frames; }
    bool Contains(TFrame* frame) const { return m_frames.find(frame) != m_frames.end(); }
    std::size_t Size() const { return m_frames.size(); }

    // Asks every window of the server to stop its thread and waits for each in turn; the
    // windows are not closed here.
    void StopFramesOfServer(std::uint16_t serverId)
    {
        for (const auto& [frame, server] : Copy()) {
            if (server == serverId && m_frames.find(frame) != m_frames.end())
                frame->StopIfOfServer(serverId);
        }
    }

    // Shows the hidden windows of the server (or of every server) whose thread runs and
    // answers their count; names, when given, gets their archive file names per server.
    std::size_t ShowRunningFrames(std::uint16_t serverId, NamesOfServers* names)
    {
        std::size_t count = 0;
        for (const auto& [frame, server] : Copy()) {
            if (serverId != kEveryServer && server != serverId)
                continue;
            if (m_frames.find(frame) == m_frames.end() || !frame->IsThreadRunning())
                continue;
            if (!frame->IsWindowVisible())
                frame->ShowWindow(SW_SHOW);
            ++count;
            if (names != nullptr) {
                const SFilePathParts* path = frame->GetArchivePath();
                (*names)[server].push_back(
                    (path != nullptr ? *path : GetInvalidArchivePathPlaceholder()).GetFileName());
            }
        }
        return count;
    }

private:
    Map m_frames;
};
