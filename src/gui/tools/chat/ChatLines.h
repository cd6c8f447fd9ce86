#pragma once

// The texts of the chat's history: received messages and notices as lines, the cleaning of
// what other consoles sent, and the input box's warning.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace kez::chat {

// The sender of the server's own notices, whole and case-sensitive.
inline constexpr const wchar_t* kServerSender = L"Server";
inline constexpr const wchar_t* kShutdownNotice = L"Server shutdown in progress!!!";
// A received text keeps at most this many characters; a longer one is cut and marked.
inline constexpr std::size_t kReceivedTextCap = 1000;
inline constexpr const wchar_t* kCutMarker = L" [...]";
// Server and sender names are shown with at most this many characters.
inline constexpr std::size_t kReceivedNameCap = 256;

inline bool IsServerNotice(const std::wstring& sender)
{
    return sender == kServerSender;
}

// What another console sent, made fit for one history line: control characters other than
// tab become blanks, the characters a message may not hold become '_', and the text is cut
// at kReceivedTextCap with kCutMarker.
std::wstring CleanReceivedText(const std::wstring& text);
// A server or sender name: control characters become blanks, cut at kReceivedNameCap.
std::wstring CleanReceivedName(const std::wstring& name);

// The short date, a blank and the time with seconds in the user's locale; "N/A" for 0.
std::wstring FormatChatTime(std::int64_t time);
// "<time> [sender->server]: text", from the sender to the server it came through, the parts
// cleaned as above.
std::wstring ComposeReceivedLine(std::int64_t received, const std::wstring& server, const std::wstring& sender,
                                 const std::wstring& text);
// "<now> [application]: Automatically disconnected from 'server'!"
std::wstring ComposeDisconnectLine(std::int64_t now, const std::wstring& application, const std::wstring& server);

// The warning for two or more distinct characters a message may not hold, listed in
// ascending order.
std::wstring BuildInvalidCharactersWarning(const std::set<wchar_t>& characters);

} // namespace kez::chat
