/*
 * Parses a destination connection text into the values that name a server, and hands out sessions
 * from one process-wide source. ParseServerConnection walks the text part by part, lets ReadValue
 * move the position past each value and collects the results in a local struct, so a refused text
 * leaves the caller's values untouched. Separately, SetSessionSource swaps the shared source
 * pointer and AcquireSession reads it. Until a source is installed, AcquireSession answers null.
 */
#include "base/platform/tavik/TavikSessions.h"

#include <atomic>
#include <cwctype>

namespace kez::tavik {

namespace {

// Not owned: the atomic guards the pointer, not the object behind it, so whoever installs a source
// keeps it alive while AcquireSession may still be using it.
std::atomic<ISessionSource*> g_source{nullptr};

std::wstring Trim(const std::wstring& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::iswspace(text[begin]))
        ++begin;
    while (end > begin && std::iswspace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Reads one value from pos (after "="), up to the next ';' or the end; a value in braces ends
// at its closing brace ("}}" stands for a brace). False for an unterminated brace or text
// between the closing brace and the ';'.
bool ReadValue(const std::wstring& text, std::size_t& pos, std::wstring& value)
{
    std::size_t start = pos;
    while (start < text.size() && text[start] != L';' && std::iswspace(text[start]))
        ++start;
    if (start < text.size() && text[start] == L'{') {
        value.clear();
        std::size_t i = start + 1;
        for (;;) {
            if (i >= text.size())
                return false;
            if (text[i] == L'}') {
                // A doubled brace is content: "{a}}b}" gives a}b. A ';' ends nothing in here, so
                // "{a;b}" gives a;b.
                if (i + 1 < text.size() && text[i + 1] == L'}') {
                    value.push_back(L'}');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value.push_back(text[i++]);
        }
        while (i < text.size() && text[i] != L';') {
            if (!std::iswspace(text[i]))
                return false;
            ++i;
        }
        pos = i;
        return true;
    }
    const std::size_t end = text.find(L';', pos);
    value = Trim(text.substr(pos, end == std::wstring::npos ? std::wstring::npos : end - pos));
    pos = end == std::wstring::npos ? text.size() : end;
    return true;
}

bool ParsePort(const std::wstring& text, std::uint32_t& port)
{
    // Five digits reach 99999 at most, so the sum cannot overflow before the test against 65535.
    // An empty value is refused, so "Port=" fails the whole text, while a text without a port key
    // leaves 0.
    if (text.empty() || text.size() > 5)
        return false;
    std::uint32_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(c - L'0');
    }
    if (value > 65535)
        return false;
    port = value;
    return true;
}

} // namespace

bool ParseServerConnection(const std::wstring& text, SServerConnectionValues& values)
{
    SServerConnectionValues parsed;
    std::wstring value;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // The first '=' of a part ends its key and later ones belong to the value: "User=a=b"
        // gives the user a=b. A ';' ahead of the '=' means that this part has none.
        const std::size_t equals = text.find(L'=', pos);
        const std::size_t semicolon = text.find(L';', pos);
        if (semicolon != std::wstring::npos && (equals == std::wstring::npos || semicolon < equals)) {
            // An empty part ("a=1;;b=2", or blanks) is tolerated, a part without "=" is not.
            if (!Trim(text.substr(pos, semicolon - pos)).empty())
                return false;
            pos = semicolon + 1;
            continue;
        }
        if (equals == std::wstring::npos) {
            if (!Trim(text.substr(pos)).empty())
                return false;
            break;
        }
        const std::wstring key = Lower(Trim(text.substr(pos, equals - pos)));
        if (key.empty())
            return false;
        pos = equals + 1;
        if (!ReadValue(text, pos, value)) {
            value.assign(value.size(), L'\0');
            return false;
        }
        if (key == L"server")
            parsed.server = value;
        else if (key == L"port") {
            if (!ParsePort(value, parsed.port))
                return false;
        } else if (key == L"user id" || key == L"userid" || key == L"uid" || key == L"user")
            parsed.user = value;
        else if (key == L"database")
            parsed.database = value;
        // Password and unknown keys: skipped; the password is wiped from the scratch value.
        value.assign(value.size(), L'\0');
        if (pos < text.size())
            ++pos; // the ';'
    }
    // A repeated key overwrites the earlier value, so the last server and the last database are
    // the ones tested here.
    if (parsed.server.empty() || parsed.database.empty())
        return false;
    values = std::move(parsed);
    return true;
}

ISessionSource* SetSessionSource(ISessionSource* source)
{
    return g_source.exchange(source);
}

std::unique_ptr<ISessionLease> AcquireSession(const SServerConnectionValues& values, const std::wstring& purpose)
{
    // Loaded once, so the null test and the call use the same source even if another is installed
    // in between.
    ISessionSource* source = g_source.load();
    if (source == nullptr)
        return nullptr;
    return source->Acquire(values, purpose);
}

} // namespace kez::tavik
