/*
 * Checks the lines written for a server change against a table of kinds and connection states, and
 * which kind counts as a disconnection. Each case fills a notice with the same names and compares
 * the whole list of lines, so a missing or additional line fails too.
 */
#include "gui/shell/frame/ServerFailoverNotice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kez::shell::BuildServerChangeLines;
using kez::shell::SServerChangeNotice;

namespace {

TEST(ServerFailoverNoticeTest, LinesFollowTheKindAndTheConnectionState)
{
    struct Case
    {
        std::uint32_t kind;
        bool replicationDown;
        bool redirected;
        bool locked;
        std::vector<std::wstring> lines;
    };
    // Second line of every kind 2 case, after the line that gives the reason.
    const std::wstring off = L"<T> [App]: Automatically disconnected from 'main@h1'!";
    // For kind 3 the lock alone adds the server name. For kind 2 with redirected set,
    // replicationDown decides between the first two texts; with both false, the failed switch to
    // the replication server is reported.
    const std::vector<Case> cases = {
        {3, false, false, true, {L"<T> Server change request ignored. (Session is locked to server 'main@h1')"}},
        {3, false, true, false, {L"<T> Server change request ignored."}},
        {1, false, true, false, {L"<T> [App]: 'main@h1' is down! Reconnected to replication server 'repl@h2'!"}},
        {0,
         false,
         false,
         false,
         {L"<T> [App]: 'main@h1' is alive again! Reconnected back from replication server 'repl@h2'!"}},
        {2,
         true,
         true,
         false,
         {L"<T> [App]: Replication server 'main@h1' is down! Reconnection to main server 'repl@h2' is not supported!",
          off}},
        {2,
         false,
         true,
         false,
         {L"<T> [App]: 'main@h1' is alive again! But: Reconnection back from replication server 'repl@h2' failed!",
          off}},
        {2,
         false,
         false,
         false,
         {L"<T> [App]: 'main@h1' is down! But: Reconnection to replication server 'repl@h2' failed!", off}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " down " << c.replicationDown << " redirected "
                                        << c.redirected);
        SServerChangeNotice notice;
        notice.kind = c.kind;
        notice.replicationDown = c.replicationDown;
        notice.redirected = c.redirected;
        notice.lockedOnServer = c.locked;
        // The stamp brings its own trailing space, so the text follows it directly.
        notice.stamp = L"<T> ";
        notice.application = L"App";
        notice.server = L"main@h1";
        notice.partner = L"repl@h2";
        EXPECT_EQ(BuildServerChangeLines(notice), c.lines);
        EXPECT_EQ(kez::shell::DisconnectsServer(c.kind), c.kind == 2);
    }
}

} // namespace
