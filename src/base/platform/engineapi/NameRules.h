#pragma once

#include "base/platform/dbcommon/VDBConstants.h"

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace kez::engine {

// The rules for the names the engine stores. Every name is well-formed UTF-8 without control
// characters (C0, DEL, C1), bidirectional controls or other invisible format characters, has a
// byte limit and is never "." or ".."; the kinds add rules of their own:
//   user       not empty; ASCII letters, digits, '_', '-', '.' and non-ASCII; never "Server"
//   group      not empty
//   full name  may be empty
//   server     not empty; a single folder name that does not begin with '.', short enough that
//              the folder it is built in fits the file system's name limit
//   keyword    not empty
//   type       not empty (the name of an object type)
//   object     not empty, each character one CVDBConstants::IsValidDbNameChar admits for names
//              (so no '/')
// User and group names are unique under FoldedKey, as the names of sibling objects are.
class NameRules
{
public:
    enum class EKind
    {
        user,
        group,
        fullName,
        server,
        keyword,
        objectType,
        object,
    };

    static constexpr std::size_t kMaxUserName = 255;
    static constexpr std::size_t kMaxGroupName = 255;
    static constexpr std::size_t kMaxFullName = 255;
    // A new server is built in ".<name>" + kStagingSuffix beside its final folder.
    static constexpr std::string_view kStagingSuffix = ".new-XXXXXX";
    static constexpr std::size_t kMaxServerName = NAME_MAX - 1 - kStagingSuffix.size();
    static constexpr std::size_t kMaxKeywordName = 255;
    static constexpr std::size_t kMaxTypeName = 255;
    static constexpr std::size_t kMaxObjectName = 255;

    // Why name cannot be a name of kind; empty when it can.
    static std::string Problem(std::string_view name, EKind kind);
    static bool IsValid(std::string_view name, EKind kind) { return Problem(name, kind).empty(); }
    // Fails with code and the problem's text when name cannot be a name of kind.
    static bool Check(std::string_view name, EKind kind, int code, CVDBConstants::DBERROR& error);

    // Well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF) without a
    // character IsHidden names.
    static bool IsPlainText(std::string_view text) noexcept;
    // The characters and the length of an object name ("." and ".." pass here; Problem refuses them).
    static bool IsObjectNameText(std::string_view name) noexcept;
    // Control characters (C0, DEL, C1), bidirectional controls and the other invisible format
    // characters (Unicode's Cf): what makes a printed name move the cursor, reorder or hide
    // its text, or look like another name.
    static bool IsHidden(char32_t ch) noexcept;
    // The form under which names are compared without regard to case: the console's fold
    // (kez::win::CaseFoldUtf8), whatever the locale.
    static std::string FoldedKey(std::string_view name);
    static bool IsSameName(std::string_view a, std::string_view b) { return FoldedKey(a) == FoldedKey(b); }
};

} // namespace kez::engine
