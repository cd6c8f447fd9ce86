/*
 * Splits a typed address into a server part and an object path, and turns such a path into the
 * client library's form. Parse unifies the separators, trims, cuts at the first colon and then
 * classifies the server part as a number or a full name. The address is filled step by step, so
 * its fields count only when the result is ok.
 */
#include "gui/explore/toolbars/TypedAddress.h"

#include "base/utilities/TextConversion.h"

#include <algorithm>

namespace kez::explore::TypedAddress {

namespace {

// Five digits give at most 99999, so std::stoul cannot overflow or throw. "00001" is still id 1,
// while "000001" is refused unread.
constexpr std::size_t kMaxIdDigits = 5;
constexpr unsigned kLastServerId = 254;

std::wstring TrimStart(const std::wstring& text)
{
    const std::size_t first = text.find_first_not_of(kTrimmed);
    return first == std::wstring::npos ? std::wstring() : text.substr(first);
}

std::wstring Trim(const std::wstring& text)
{
    const std::wstring start = TrimStart(text);
    const std::size_t last = start.find_last_not_of(kTrimmed);
    return last == std::wstring::npos ? std::wstring() : start.substr(0, last + 1);
}

bool AllDigits(const std::wstring& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

} // namespace

EResult Parse(const std::wstring& text, SAddress& address)
{
    address = SAddress();
    std::wstring work = text;
    // Done before trimming, because the trimmed characters include the backslash but not the
    // slash: "/Shows/" becomes "Shows".
    std::replace(work.begin(), work.end(), L'/', L'\\');
    work = Trim(work);
    if (work.empty())
        return EResult::empty;
    const std::size_t colon = work.find(L':');
    if (colon == std::wstring::npos) {
        address.serverBy = EServerBy::theOnlyOne;
        address.path = work;
        return EResult::ok;
    }
    const std::wstring server = work.substr(0, colon);
    address.path = TrimStart(work.substr(colon + 1));
    if (AllDigits(server)) {
        if (server.size() > kMaxIdDigits)
            return EResult::noSuchServer;
        const unsigned id = static_cast<unsigned>(std::stoul(server));
        if (id == 0)
            return EResult::badServer;
        if (id > kLastServerId)
            return EResult::noSuchServer;
        address.serverBy = EServerBy::id;
        address.serverId = static_cast<std::uint16_t>(id);
        return EResult::ok;
    }
    const std::size_t at = server.find(L'@');
    // The '@' needs text on both sides, so "Demo@" and "@host" are refused.
    if (at == std::wstring::npos || at == 0 || at + 1 == server.size())
        return EResult::badServer;
    address.serverBy = EServerBy::fullName;
    address.serverName = server;
    return EResult::ok;
}

std::string LibraryPath(const std::wstring& path)
{
    std::wstring slashed = L"/" + path;
    std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
    return kez::utils::WideToNarrow(slashed);
}

} // namespace kez::explore::TypedAddress
