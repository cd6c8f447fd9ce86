#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kez::shell {

// Change kinds of a server-changed record; every other value is a switch to the
// replication server or back.
inline constexpr std::uint32_t kServerChangeFailed = 2;
inline constexpr std::uint32_t kServerChangeIgnored = 3;

// What the notice of one server change is built from.
struct SServerChangeNotice
{
    std::uint32_t kind = 0;
    // For a failed change: the server that went down is the replication server.
    bool replicationDown = false;
    bool redirected = false;
    bool lockedOnServer = false;
    std::wstring stamp;       // "<" + time + "> "
    std::wstring application; // the application's name
    std::wstring server;      // the server's display name
    std::wstring partner;     // the replication partner's display name
};

// The chat lines of the notice, in order; a failed change adds the automatic disconnect.
std::vector<std::wstring> BuildServerChangeLines(const SServerChangeNotice& notice);
// Whether the change disconnects the server.
inline bool DisconnectsServer(std::uint32_t kind)
{
    return kind == kServerChangeFailed;
}

// Where the notice lines go: the chat frame's message view once it exists.
class IChatLines
{
public:
    virtual ~IChatLines() = default;
    // False when there is no chat window to write to.
    virtual bool HasChatWindow() const = 0;
    virtual void AddChatLine(const std::wstring& line) = 0;
};
// Filled by the chat frame; the default has no chat window and drops every line.
IChatLines* SetChatLines(IChatLines* p);
IChatLines& GetChatLines();

} // namespace kez::shell
