#pragma once

#include <string_view>

namespace kez::engine {

// The session limit of a server: 0 to 799 logins at most, or one of these.
struct SessionLimits
{
    // No new logins.
    static constexpr int kNoNewSessions = -1;
    // No limit of the server's own.
    static constexpr int kSystemDefault = -2;
    // No new logins but those of the deploy agents' sessions.
    static constexpr int kDeployAgentsOnly = -3;
};

// The application name a deploy agent's session announces. A session's application name is
// its own claim: under kDeployAgentsOnly it still logs in with a user's password, and the
// limit is no security boundary.
inline constexpr std::string_view kDeployAgentApplication = "Kez QZ Deploy";

} // namespace kez::engine
