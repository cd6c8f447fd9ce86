/*
 * Turns parts of a history entry into display strings: change bits into names, a two-word serial
 * into dotted hex, and a semicolon-separated extra text into three columns. The functions keep no
 * changing state and do not call one another, so each can be used alone and in any order.
 */
#include "base/abstractdata/PropPageHistoryTexts.h"

#include "base/platform/dbcommon/DBVersion.h"
#include "base/utilities/TextConversion.h"

#include <cstdio>
#include <optional>
#include <string_view>

namespace kez::prophistory {

std::wstring ChangesText(std::uint32_t changes)
{
    using T = CVHistoryBaseTypes;
    // The whole mask has to be set, so the result is compared with the mask and not with zero.
    // This test precedes the single bits, since a full external copy would otherwise be reported
    // as one of its parts.
    if ((changes & T::eChangeExternalCopy) == T::eChangeExternalCopy)
        return L"ExternalCopy";
    if (changes & T::eChangeImported)
        return L"Imported";
    if (changes & T::eChangeCreated)
        return L"Created";
    static const struct
    {
        std::uint32_t flag;
        const wchar_t* name;
    } kNames[] = {
        {T::eChangeState, L"State"}, {T::eChangeName, L"Name"},     {T::eChangeLinkName, L"LinkName"},
        {T::eChangeDate, L"Date"},   {T::eChangeRights, L"Rights"}, {T::eChangeReference, L"Reference"},
        {T::eChangeData, L"Data"},
    };
    std::wstring text;
    for (const auto& entry : kNames) {
        if ((changes & entry.flag) == 0)
            continue;
        if (!text.empty())
            text += L", ";
        text += entry.name;
    }
    return text;
}

std::wstring SerialText(const CVHistoryBaseTypes::SERIAL& serial)
{
    const std::uint32_t a = serial[0];
    const std::uint32_t b = serial[1];
    if (a == 0 && b == 0)
        return L"--";
    // Eight hex pairs and seven dots make 23 characters, 24 with the terminator, so 32 suffice.
    wchar_t text[32];
    std::swprintf(text, 32, L"%02X.%02X.%02X.%02X.%02X.%02X.%02X.%02X", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF,
                  a & 0xFF, b >> 24, (b >> 16) & 0xFF, (b >> 8) & 0xFF, b & 0xFF);
    return text;
}

SExtraColumns ParseExtra(const std::string& extra)
{
    std::string module;
    std::string source;
    std::string version;
    const auto join = [](std::string& to, std::string_view piece) {
        if (!to.empty())
            to += ", ";
        to += piece;
    };
    // Going through c_str ends the text at its first zero byte, even if the string holds more.
    std::string_view rest(extra.c_str());
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string_view piece = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (piece.empty())
            continue;
        // Yields what follows the key, or nothing if the piece starts otherwise. A key without a
        // value gives an empty view that still counts as a match.
        const auto value = [&](std::string_view key) -> std::optional<std::string_view> {
            if (piece.substr(0, key.size()) != key)
                return std::nullopt;
            return piece.substr(key.size());
        };
        if (const auto app = value("app=")) {
            join(module, *app);
        } else if (const auto archive = value("archive=")) {
            join(source, *archive);
        } else if (const auto server = value("server=")) {
            join(source, *server);
        } else if (const auto from = value("source=")) {
            join(source, *from);
        } else if (const auto ver = value("ver=")) {
            const DBVERSION parsed{std::string(*ver)};
            // A version that does not parse leaves the earlier one in place.
            if (!parsed.IsEmpty())
                version = parsed.ToString(true);
        } else if (piece.front() != 'a' && piece.front() != 's' && piece.front() != 'v') {
            // Unknown pieces starting with a, s or v are dropped. So "xyz;abc;server=A" gives the
            // source "xyz, A".
            join(source, piece);
        }
    }
    return {kez::utils::Utf8ToWide(module), kez::utils::Utf8ToWide(version), kez::utils::Utf8ToWide(source)};
}

} // namespace kez::prophistory
