#pragma once

#include <cstdint>
#include <string>

// An address typed into the address combo: "1:\Shows\News" (server id 1), "Demo@host:Shows"
// (a server by its full name), "Shows/News" (the only server); an empty path is the root.
namespace kez::explore::TypedAddress {

// Trimmed from both ends of the text, and from the start of its path.
inline constexpr const wchar_t* kTrimmed = L"\t\n\r .,?!*+=~#@<>^%&()\\";
// Paths longer than this name no object.
inline constexpr std::size_t kMaxPathLength = 4096;

enum class EServerBy
{
    theOnlyOne, // no ':'
    id,
    fullName,
};

enum class EResult
{
    ok,
    empty,        // nothing left after trimming
    badServer,    // neither a non-zero id nor a name with '@' before the ':'
    noSuchServer, // an id outside 1 to 254
};

struct SAddress
{
    EServerBy serverBy = EServerBy::theOnlyOne;
    std::uint16_t serverId = 0;
    std::wstring serverName; // with EServerBy::fullName
    std::wstring path;       // the object's path with '\' separators, no leading one; empty: the root
};

// Reads the text strictly: the part before the first ':' is a decimal id of at most five
// digits or a full server name; anything else is refused.
EResult Parse(const std::wstring& text, SAddress& address);
// The path as the client library looks it up: "/" + the path with '/' separators.
std::string LibraryPath(const std::wstring& path);

} // namespace kez::explore::TypedAddress
