#include "base/platform/engineapi/NameRules.h"
#include "base/platform/engineapi/EngineError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kez::engine::NameRules;
using EKind = NameRules::EKind;

namespace {

const char* KindName(EKind kind)
{
    switch (kind) {
    case EKind::user:
        return "user";
    case EKind::group:
        return "group";
    case EKind::fullName:
        return "full name";
    case EKind::server:
        return "server";
    case EKind::keyword:
        return "keyword";
    case EKind::objectType:
        return "type";
    case EKind::object:
        return "object";
    }
    return "?";
}

// Shows control characters and bytes above ASCII as hex, so a failing case can be read.
std::string Shown(const std::string& text)
{
    if (text.size() > 40)
        return std::to_string(text.size()) + " bytes of '" + text.substr(0, 1) + "'";
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            shown += hex;
        } else {
            shown += c;
        }
    }
    return shown;
}

} // namespace

TEST(NameRulesTest, EachKindAcceptsAndRefusesItsNames)
{
    struct SCase
    {
        EKind kind;
        std::string name;
        bool valid;
    };
    const std::string hundredKilobytes(100 * 1024, 'a');
    const std::vector<SCase> cases = {
        // What every kind but objects refuses.
        {EKind::group, "Artists", true},
        {EKind::group, "Art and Design", true},
        {EKind::group, "Künstler", true},
        {EKind::group, "", false},
        {EKind::group, std::string(255, 'g'), true},
        {EKind::group, std::string(256, 'g'), false},
        {EKind::group, hundredKilobytes, false},
        {EKind::group, "Bell\x07", false},
        {EKind::group, "Red\x1b[31m", false},
        {EKind::group, "tab\there", false},
        {EKind::group, "line\nbreak", false},
        {EKind::group, std::string("nul\0byte", 8), false},
        {EKind::group, "del\x7f", false},
        {EKind::group,
         "csi\xC2\x9B"
         "31m",
         false},                              // U+009B, the C1 control sequence introducer
        {EKind::group, "nel\xC2\x85", false}, // U+0085
        {EKind::group, "nbsp\xC2\xA0", true}, // U+00A0, the first character after C1
        {EKind::group, "cut\xC3", false},
        {EKind::group, "lone\x80", false},
        {EKind::group, "bad\xFF", false},
        {EKind::group, "overlong\xC0\xAF", false},
        {EKind::group, "overlong\xE0\x80\xAF", false},
        {EKind::group, "surrogate\xED\xA0\x80", false},
        {EKind::group, "beyond\xF4\x90\x80\x80", false},
        {EKind::group, "emoji\xF0\x9F\x98\x80", true},
        // Users: the login-name characters, a limit, never "Server".
        {EKind::user, "jane", true},
        {EKind::user, "jane.doe-2_x", true},
        {EKind::user, "Jürgen", true},
        {EKind::user, "", false},
        {EKind::user, "jane doe", false},
        {EKind::user, "Server", false},
        {EKind::user, "SERVER", false},
        {EKind::user, std::string(255, 'u'), true},
        {EKind::user, std::string(256, 'u'), false},
        {EKind::user, hundredKilobytes, false},
        {EKind::user, "ja\xC2\x9Bne", false},
        {EKind::user, "ja\x1bne", false},
        // Full names may be empty.
        {EKind::fullName, "", true},
        {EKind::fullName, "Jane Doe", true},
        {EKind::fullName, "Jane \"JD\" Doe / Design", true},
        {EKind::fullName, std::string(255, 'f'), true},
        {EKind::fullName, std::string(256, 'f'), false},
        {EKind::fullName, hundredKilobytes, false},
        {EKind::fullName, "\x1b]0;title\x07", false},
        {EKind::fullName, "Jane\xC2\x9B", false},
        {EKind::fullName, "Jane\xE9", false},
        // Servers: one folder name, short enough for the folder it is built in.
        {EKind::server, "Demo", true},
        {EKind::server, "Démo 2", true},
        {EKind::server, "", false},
        {EKind::server, ".", false},
        {EKind::server, "..", false},
        {EKind::server, ".hidden", false},
        {EKind::server, "a/b", false},
        {EKind::server, "De\x1bmo", false},
        {EKind::server, "De\xC2\x9Bmo", false},
        {EKind::server, "De\xFFmo", false},
        {EKind::server, std::string(NameRules::kMaxServerName, 's'), true},
        {EKind::server, std::string(NameRules::kMaxServerName + 1, 's'), false},
        {EKind::server, std::string(255, 's'), false},
        // Objects: the file pool's names, never "." or "..".
        {EKind::object, "scene.scn", true},
        {EKind::object, "...", true},
        {EKind::object, ".hidden", true},
        {EKind::object, "end.", true},
        {EKind::object, ".", false},
        {EKind::object, "..", false},
        {EKind::object, "", false},
        {EKind::object, "a/b", false},
        {EKind::object, "bell\x07", false},
        {EKind::object, std::string(255, 'o'), true},
        {EKind::object, std::string(256, 'o'), false},
        {EKind::object, "del\x7f", false},
        {EKind::object,
         "csi\xC2\x9B"
         "31m",
         false},
        {EKind::object, "nel\xC2\x85", false},
        {EKind::object, "nbsp\xC2\xA0", true},
        {EKind::object, "Ümlaut", true},
        {EKind::object, "cut\xC3", false},
        // Keywords and object types: plain text with a limit.
        {EKind::keyword, "approved", true},
        {EKind::keyword, "night shot", true},
        {EKind::keyword, "", false},
        {EKind::keyword, std::string(NameRules::kMaxKeywordName, 'k'), true},
        {EKind::keyword, std::string(NameRules::kMaxKeywordName + 1, 'k'), false},
        {EKind::keyword, "bell\x07", false},
        {EKind::keyword, "csi\xC2\x9B", false},
        {EKind::keyword, "bad\xFF", false},
        {EKind::objectType, "Image", true},
        {EKind::objectType, "3D Geometry", true},
        {EKind::objectType, "", false},
        {EKind::objectType, std::string(NameRules::kMaxTypeName + 1, 't'), false},
        {EKind::objectType, "Red\x1b[31m", false},
        {EKind::objectType, "csi\xC2\x9B", false},
        {EKind::objectType, "cut\xC3", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(KindName(c.kind)) + " '" + Shown(c.name) + "'");
        const std::string problem = NameRules::Problem(c.name, c.kind);
        EXPECT_EQ(problem.empty(), c.valid) << problem;
        EXPECT_EQ(NameRules::IsValid(c.name, c.kind), c.valid);
        CVDBConstants::DBERROR error;
        EXPECT_EQ(NameRules::Check(c.name, c.kind, kez::engine::EngineError::errCantAddGroup, error), c.valid);
        if (!c.valid) {
            EXPECT_EQ(error.GetCode(), kez::engine::EngineError::errCantAddGroup);
            EXPECT_EQ(error.GetText(), problem);
            // The reason never carries a name too long to show.
            EXPECT_LT(error.GetText().size(), 400u);
        }
    }
}

TEST(NameRulesTest, AServerNameAtTheLimitLeavesRoomForItsStagingFolder)
{
    EXPECT_EQ(1 + NameRules::kMaxServerName + NameRules::kStagingSuffix.size(), static_cast<std::size_t>(NAME_MAX));
}

TEST(NameRulesTest, NoKindTakesInvisibleCharactersOrDotNames)
{
    const std::vector<std::string> refused = {
        "ab\xE2\x80\xAE"
        "cd", // U+202E, right-to-left override
        "ab\xE2\x80\x8B"
        "cd", // U+200B, zero-width space
        "ab\xE2\x80\x8F"
        "cd", // U+200F, right-to-left mark
        "\xE2\x81\xA6"
        "ab",             // U+2066, left-to-right isolate
        "ab\xE2\x81\xA0", // U+2060, word joiner
        "\xEF\xBB\xBF"
        "ab", // U+FEFF, byte order mark
        "ab\xC2\xAD"
        "cd",                 // U+00AD, soft hyphen
        "ab\xD8\x9C",         // U+061C, Arabic letter mark
        "ab\xF3\xA0\x80\x81", // U+E0001, language tag
        ".",
        "..",
    };
    for (const EKind kind : {EKind::user, EKind::group, EKind::fullName, EKind::server, EKind::keyword,
                             EKind::objectType, EKind::object}) {
        for (const std::string& name : refused) {
            SCOPED_TRACE(std::string(KindName(kind)) + " '" + Shown(name) + "'");
            EXPECT_FALSE(NameRules::IsValid(name, kind));
        }
        // Visible characters beside them stay names.
        SCOPED_TRACE(KindName(kind));
        EXPECT_TRUE(NameRules::IsValid("ab\xE2\x80\x94"
                                       "cd",
                                       kind));                                     // U+2014, em dash
        EXPECT_TRUE(NameRules::IsValid("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", kind)); // Hebrew, right to left itself
    }
}

TEST(NameRulesTest, NamesCompareUnderTheConsolesFold)
{
    struct SCase
    {
        std::string a;
        std::string b;
        bool same;
    };
    const std::vector<SCase> cases = {
        {"Administrator", "ADMINISTRATOR", true},
        {"Artists", "artists", true},
        {"\xC5\xB8", "\xC3\xBF", true}, // U+0178 and U+00FF
        {"\xC5\xBF"
         "erver",
         "Server", true}, // U+017F, long s
        {"jane", "jane2", false},
        {"stra\xC3\x9F"
         "e",
         "strasse", false}, // simple folding keeps U+00DF
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(Shown(c.a) + " / " + Shown(c.b));
        EXPECT_EQ(NameRules::IsSameName(c.a, c.b), c.same);
        EXPECT_EQ(NameRules::FoldedKey(c.a) == NameRules::FoldedKey(c.b), c.same);
    }
    // The reserved user name is refused in every case the fold joins.
    EXPECT_FALSE(NameRules::IsValid("\xC5\xBF"
                                    "erver",
                                    EKind::user));
}
