#pragma once

#include <cstdint>
#include <string>

class CTextWithUShort;

// The display texts that stand for the default-value tokens of the client library
// (CVQZAddonTokens): "<current time>" and "<current user>".
const std::wstring& GetDisplayTextCurrentTime();
const std::wstring& GetDisplayTextCurrentUser();

// The text of an add-on entry's default value, given as the entry's data type (the number)
// with the default exactly as stored (the text). A Date default equal to the date-time token
// reads "<current time>", any other valid time stamp is shown in the user's local date and
// time; a String default equal to the current-user token reads "<current user>". Every other
// default, also a Date text that is no valid time stamp, is shown as stored. The token
// comparisons are exact.
struct ADTexterDataAddOnEntryDefaultValue
{
    static std::wstring GetDefaultText(std::uint16_t dataType, const std::wstring& stored);

    std::wstring& GetText(std::wstring& out, const CTextWithUShort& value) const;
};
