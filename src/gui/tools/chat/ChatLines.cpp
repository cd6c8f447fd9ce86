/*
 * Turns received texts, names and times into single display lines, with length caps and control
 * characters blanked before anything is joined together, and words the warning about characters
 * that may not be sent.
 */
#include "gui/tools/chat/ChatLines.h"

#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextValidators.h"

namespace kez::chat {

namespace {

// Tab is let through. Line feeds and the Unicode line and paragraph separators count as controls,
// so a received text cannot break into further lines that look like separate messages.
bool IsControl(wchar_t c)
{
    return (c < 0x20 && c != L'\t') || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

void BlankControls(std::wstring& text)
{
    for (wchar_t& c : text)
        if (IsControl(c))
            c = L' ';
}

} // namespace

// Cutting comes first, which bounds the work of the later steps. The marker is added last, on top
// of the cap; a text of exactly the cap's length gets none.
std::wstring CleanReceivedText(const std::wstring& text)
{
    const bool cut = text.size() > kReceivedTextCap;
    std::wstring clean = cut ? text.substr(0, kReceivedTextCap) : text;
    BlankControls(clean);
    std::wstring corrected;
    if (kez::utils::IsValidMessageText(clean, &corrected, nullptr, nullptr, L'_'))
        clean = std::move(corrected);
    if (cut)
        clean += kCutMarker;
    return clean;
}

std::wstring CleanReceivedName(const std::wstring& name)
{
    std::wstring clean = name.size() > kReceivedNameCap ? name.substr(0, kReceivedNameCap) : name;
    BlankControls(clean);
    return clean;
}

std::wstring FormatChatTime(std::int64_t time)
{
    const __int64 value = time;
    return KezUtilities::FormatDateTime(value, true, true, false, L" ", L"", L"N/A", true);
}

// The line names the sender before the server, the reverse of the parameter order: "<time>
// [sender->server]: text".
std::wstring ComposeReceivedLine(std::int64_t received, const std::wstring& server, const std::wstring& sender,
                                 const std::wstring& text)
{
    return L"<" + FormatChatTime(received) + L"> [" + CleanReceivedName(sender) + L"->" + CleanReceivedName(server) +
           L"]: " + CleanReceivedText(text);
}

std::wstring ComposeDisconnectLine(std::int64_t now, const std::wstring& application, const std::wstring& server)
{
    return L"<" + FormatChatTime(now) + L"> [" + application + L"]: Automatically disconnected from '" +
           CleanReceivedName(server) + L"'!";
}

// The set holds each character once in code order, so the count is of distinct characters: '~' and
// '#', however often typed, give "2 characters" and the list '#' '~'.
std::wstring BuildInvalidCharactersWarning(const std::set<wchar_t>& characters)
{
    std::wstring warning = L"The message contained " + std::to_wstring(characters.size()) +
                           L" characters that are not allowed!\nThey will be automatically replaced by '_'!\nSend "
                           L"the automatically corrected message now or\ncorrect it yourself before sending "
                           L"it.\nThe invalid characters were:";
    for (wchar_t c : characters)
        warning += std::wstring(L" '") + c + L"'";
    warning += L"!";
    return warning;
}

} // namespace kez::chat
