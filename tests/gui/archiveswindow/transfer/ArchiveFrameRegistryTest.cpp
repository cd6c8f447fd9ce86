/*
 * Drives the registry of archive windows with plain structs in place of real windows, which works
 * because the registry is a template over its frame type. Frames are registered under a server id;
 * the registry then shows, counts and names the running ones, or stops those of one server. The
 * fakes record the stop calls and change their own running and visible state, and the tests read
 * the outcome from there.
 */
#include "gui/archiveswindow/transfer/ArchiveFrameRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// What the registry asks of a window.
struct FakeFrame
{
    bool running = true;
    bool visible = true;
    bool hasPath = true;
    SFilePathParts path{L"/archives", L"shots.kza", true};
    std::vector<std::uint16_t> stopped;
    CArchiveFrameRegistry<FakeFrame>* unregisterOnStop = nullptr;

    bool IsThreadRunning() const { return running; }
    bool StopIfOfServer(std::uint16_t serverId)
    {
        stopped.push_back(serverId);
        running = false;
        // Leaves the registry from inside the stop call, so StopFramesOfServer has to bear a
        // window disappearing while it is still working through its windows.
        if (unregisterOnStop != nullptr)
            unregisterOnStop->Unregister(this);
        return true;
    }
    const SFilePathParts* GetArchivePath() const { return hasPath ? &path : nullptr; }
    BOOL IsWindowVisible() const { return visible; }
    BOOL ShowWindow(int command)
    {
        visible = command == SW_SHOW;
        return TRUE;
    }
};

// The lists in the order of the texts: the registry gives the order of its windows.
std::map<std::uint16_t, std::vector<std::wstring>> Sorted(std::map<std::uint16_t, std::vector<std::wstring>> names)
{
    // Sorting applies within each server's list; the servers themselves are already ordered as
    // keys of the map.
    for (auto& [server, list] : names)
        std::sort(list.begin(), list.end());
    return names;
}

TEST(ArchiveFrameRegistryTest, ShowsAndCountsTheRunningWindowsOfAServerOrOfAll)
{
    FakeFrame a1;
    FakeFrame a2;
    a2.visible = false;
    a2.path = SFilePathParts(L"/other", L"second.kza", true);
    FakeFrame ended;
    ended.running = false;
    ended.visible = false;
    FakeFrame b;
    b.hasPath = false;
    CArchiveFrameRegistry<FakeFrame> registry;
    registry.Register(&a1, 1);
    registry.Register(&a2, 1);
    registry.Register(&ended, 1);
    registry.Register(&b, 2);

    struct SCase
    {
        std::uint16_t server;
        bool withNames;
        std::size_t count;
        std::map<std::uint16_t, std::vector<std::wstring>> names;
    };
    // For 255 the count is 3: a1 and a2 of server 1 plus b of server 2, while the ended window is
    // left out. The frame b answers null for its path and is therefore listed as
    // "InvalidArchiveName". Without a names map, as for server 2, the count is still given.
    const SCase cases[] = {
        {255, true, 3, {{1, {L"shots.kza", L"second.kza"}}, {2, {L"InvalidArchiveName"}}}},
        {1, true, 2, {{1, {L"shots.kza", L"second.kza"}}}},
        {2, false, 1, {}},
        {7, true, 0, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.server);
        // A matching call makes a2 visible, so it is hidden again before each case. Otherwise the
        // cases for servers 2 and 7 would find it shown by the case before.
        a2.visible = false;
        std::map<std::uint16_t, std::vector<std::wstring>> names;
        EXPECT_EQ(registry.ShowRunningFrames(c.server, c.withNames ? &names : nullptr), c.count);
        EXPECT_EQ(Sorted(names), Sorted(c.names));
        EXPECT_EQ(a2.visible, c.server == 255 || c.server == 1) << "a hidden running window is shown again";
        EXPECT_FALSE(ended.visible) << "a window whose import ended is not shown";
    }
}

TEST(ArchiveFrameRegistryTest, StopsOnlyTheWindowsOfTheServerAndTheyMayLeaveMeanwhile)
{
    CArchiveFrameRegistry<FakeFrame> registry;
    FakeFrame a;
    FakeFrame b;
    FakeFrame other;
    a.unregisterOnStop = &registry;
    registry.Register(&a, 3);
    // Shares server 3 with a, which unregisters itself when stopped; b must be reached all the
    // same.
    registry.Register(&b, 3);
    registry.Register(&other, 4);

    registry.StopFramesOfServer(9);
    EXPECT_TRUE(a.stopped.empty());
    EXPECT_EQ(registry.Size(), 3u) << "a server without windows changes nothing";

    registry.StopFramesOfServer(3);
    EXPECT_EQ(a.stopped, std::vector<std::uint16_t>{3});
    EXPECT_EQ(b.stopped, std::vector<std::uint16_t>{3});
    EXPECT_TRUE(other.stopped.empty());
    EXPECT_FALSE(registry.Contains(&a));
    EXPECT_TRUE(registry.Contains(&b)) << "stopping does not close a window";

    EXPECT_TRUE(registry.Unregister(&b));
    EXPECT_FALSE(registry.Unregister(&b)) << "a window is erased once";
    // Of the three registered windows, a left during its stop and b was unregistered above, so
    // only other remains.
    EXPECT_EQ(registry.Copy().size(), 1u);
}

} // namespace
