/*
 * Decides whether a text may serve as a name and words the reason when it may not. Problem is the
 * centre: it returns an empty string for an acceptable name, and Check turns any other answer into
 * a filled error. The tests go from general to specific: emptiness, length in bytes, well-formed
 * visible text, then the rules of the kind. Object names take a path of their own, with a single
 * message for every refusal.
 */
#include "base/platform/engineapi/NameRules.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/win/Text.h"

namespace kez::engine {

namespace {

// Both ends belong to the range; a single character has first equal to last. A table of these must
// ascend, since IsHidden stops at the first range that begins beyond the character.
struct SRange
{
    char32_t first;
    char32_t last;
};

// Unicode's format characters (Cf), which include the bidirectional controls.
constexpr SRange kFormat[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

const char* What(NameRules::EKind kind) noexcept
{
    switch (kind) {
    case NameRules::EKind::user:
        return "user name";
    case NameRules::EKind::group:
        return "group name";
    case NameRules::EKind::fullName:
        return "full name";
    case NameRules::EKind::server:
        return "server name";
    case NameRules::EKind::keyword:
        return "keyword";
    case NameRules::EKind::objectType:
        return "type name";
    case NameRules::EKind::object:
        break;
    }
    return "name";
}

std::size_t Limit(NameRules::EKind kind) noexcept
{
    switch (kind) {
    case NameRules::EKind::user:
        return NameRules::kMaxUserName;
    case NameRules::EKind::group:
        return NameRules::kMaxGroupName;
    case NameRules::EKind::fullName:
        return NameRules::kMaxFullName;
    case NameRules::EKind::server:
        // With a NAME_MAX of 255 this is 243: 255 less the leading dot and the 11 bytes of the
        // suffix.
        return NameRules::kMaxServerName;
    case NameRules::EKind::keyword:
        return NameRules::kMaxKeywordName;
    case NameRules::EKind::objectType:
        return NameRules::kMaxTypeName;
    case NameRules::EKind::object:
        break;
    }
    return NameRules::kMaxObjectName;
}

} // namespace

bool NameRules::IsHidden(char32_t ch) noexcept
{
    if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F))
        return true;
    for (const SRange& range : kFormat) {
        // U+0041 ends here at once, being below U+00AD; U+200D passes eight ranges and is found in
        // U+200B to U+200F.
        if (ch < range.first)
            return false;
        if (ch <= range.last)
            return true;
    }
    return false;
}

std::string NameRules::FoldedKey(std::string_view name)
{
    return kez::win::CaseFoldUtf8(name);
}

bool NameRules::IsPlainText(std::string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size();) {
        char32_t ch = 0;
        if (!kez::win::DecodeUtf8Char(text, i, ch) || IsHidden(ch))
            return false;
    }
    return true;
}

bool NameRules::IsObjectNameText(std::string_view name) noexcept
{
    if (name.empty() || name.size() > kMaxObjectName)
        return false;
    for (std::size_t i = 0; i < name.size();) {
        // Decoding moves i on, so the start is remembered for the character test: for ASCII that
        // byte is the whole character, otherwise the lead byte.
        const std::size_t start = i;
        char32_t ch = 0;
        if (!kez::win::DecodeUtf8Char(name, i, ch) || IsHidden(ch) ||
            !CVDBConstants::IsValidDbNameChar(name[start], CVDBConstants::eValidateName))
            return false;
    }
    return true;
}

std::string NameRules::Problem(std::string_view name, EKind kind)
{
    if (kind == EKind::object) {
        if (name == "." || name == ".." || !IsObjectNameText(name))
            return "the name is not valid";
        return {};
    }
    const std::string what = What(kind);
    // Must precede the server test, whose name.front() needs at least one byte. Only a full name
    // may be empty.
    if (name.empty()) {
        switch (kind) {
        case EKind::fullName:
            return {};
        case EKind::user:
            return "a user needs a name";
        case EKind::group:
            return "a group needs a name";
        case EKind::keyword:
            return "a keyword needs a name";
        case EKind::objectType:
            return "an object type needs a name";
        default:
            return "the " + what + " is empty";
        }
    }
    // Counts bytes, not characters: 128 letters of two bytes each make 256 and are refused at a
    // limit of 255.
    if (name.size() > Limit(kind))
        return "a " + what + " has at most " + std::to_string(Limit(kind)) + " bytes";
    if (!IsPlainText(name))
        return "the " + what + " holds control or invisible characters or is no well-formed UTF-8";
    if (name == "." || name == "..")
        return "'" + std::string(name) + "' cannot be a " + what;
    switch (kind) {
    case EKind::user: {
        // The validator gets a copy, with '_' as the replacement; any difference from the original
        // means refusal, so a name is never silently altered.
        std::string checked(name);
        CVDBConstants::ValidateDbString(checked, CVDBConstants::eValidateNickname, '_');
        if (checked != name)
            return "the user name '" + std::string(name) + "' holds characters a login name cannot hold";
        // Compared folded, so "SERVER" is refused as well.
        if (FoldedKey(name) == "server")
            return "the user name '" + std::string(name) + "' is reserved for the server";
        break;
    }
    case EKind::server:
        // A leading '.' also refuses "." and "..", and the folders new servers are built in.
        if (name.front() == '.' || name.find('/') != std::string_view::npos)
            return "'" + std::string(name) + "' cannot be the name of a server";
        break;
    default:
        break;
    }
    return {};
}

bool NameRules::Check(std::string_view name, EKind kind, int code, CVDBConstants::DBERROR& error)
{
    // A valid name leaves error untouched: the || skips Fail, whose false is otherwise the result.
    const std::string problem = Problem(name, kind);
    return problem.empty() || EngineError::Fail(error, code, problem);
}

} // namespace kez::engine
