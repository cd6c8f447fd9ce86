/*
 * Tests the DBERROR record, made of a code, four detail codes and a text, and the character rules
 * for database names. The error tests assign codes and texts and then check what IsError, the
 * index operator and the getters report. The name tests first ask IsValidDbNameChar about single
 * bytes in each mode, then let ValidateDbString replace refused characters in whole strings. The
 * last test links the two: what one lets through, the other must accept, at least for ASCII.
 */
#include "base/platform/dbcommon/VDBConstants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using DBERROR = CVDBConstants::DBERROR;
using Detail = CVDBConstants::DBERROR::Detail;

TEST(DBErrorTest, DefaultHoldsNoError)
{
    const DBERROR error;
    EXPECT_EQ(static_cast<int>(error), 0);
    EXPECT_FALSE(error.IsError());
    EXPECT_TRUE(error.GetText().empty());
    EXPECT_TRUE(error.GetDetail().IsZero());
    // Index 0 is the error code and 1 to 4 are the detail codes.
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(error[k], 0);
    EXPECT_FALSE(error);
}

TEST(DBErrorTest, AssignmentFromCodeAndText)
{
    DBERROR error;
    error = -32706;
    EXPECT_EQ(static_cast<int>(error), -32706);
    EXPECT_TRUE(error.IsError());
    EXPECT_TRUE(error == -32706);
    EXPECT_TRUE(error.GetText().empty());

    // A message without a code must still count as an error.
    error = "Task does not exist!";
    EXPECT_EQ(error.GetText(), "Task does not exist!");
    EXPECT_EQ(error.GetCode(), DBERROR::errUnknown);
    EXPECT_TRUE(error.IsError());

    error = std::string("FolderID not found");
    EXPECT_EQ(error.GetText(), "FolderID not found");
    EXPECT_TRUE(error);

    // Each assignment replaces the whole record.
    error = DBERROR(-32706, Detail(0, 1, 1, 2), "wrong password");
    error = -32765;
    EXPECT_EQ(error.GetCode(), -32765);
    EXPECT_TRUE(error.GetText().empty());
    EXPECT_TRUE(error.GetDetail().IsZero());

    // Empty text means no error and must not get errUnknown the way a real message does; the null
    // pointer below is treated the same.
    error = "";
    EXPECT_FALSE(error.IsError());
    error = 0;
    EXPECT_FALSE(error.IsError());
    error = static_cast<const char*>(nullptr);
    EXPECT_FALSE(error.IsError());
}

TEST(DBErrorTest, TextKeepsAGivenCode)
{
    DBERROR error(-32656);
    // SetText on a record that already has a code keeps that code, whereas assigning a text to the
    // record sets errUnknown.
    error.SetText("Skipped by user");
    EXPECT_EQ(error.GetCode(), -32656);
    EXPECT_EQ(error.GetText(), "Skipped by user");
}

TEST(DBErrorTest, DetailCodesOneToFour)
{
    struct SCase
    {
        Detail detail;
        // Stored from position 0 although detail codes are numbered from 1, hence the k - 1 in the
        // loop below.
        std::int16_t codes[4];
    };
    // The last case uses both limits of std::int16_t, so a narrower type or a lost sign would be
    // caught.
    const std::vector<SCase> cases = {
        {Detail(0, 1, 1, 2), {0, 1, 1, 2}},
        {Detail(20, 6, 2, 13), {20, 6, 2, 13}},
        {Detail(30, 6, 10, 22), {30, 6, 10, 22}},
        {Detail(-32768, 32767, -1, 100), {-32768, 32767, -1, 100}},
    };
    for (const auto& c : cases) {
        const DBERROR error(-32706, c.detail, "text");
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(c.detail[k], c.codes[k - 1]);
            EXPECT_EQ(error[k], c.codes[k - 1]);
        }
        // Index 0 differs between the two types: the record returns its code there, while Detail
        // has nothing at 0 and returns 0. Other indexes outside 1 to 4 also read as 0 rather than
        // past the array.
        EXPECT_EQ(error[0], -32706);
        EXPECT_EQ(c.detail[0], 0);
        EXPECT_EQ(c.detail[5], 0);
        EXPECT_EQ(error[5], 0);
        EXPECT_EQ(error[-1], 0);

        const Detail copy(c.detail);
        EXPECT_EQ(copy, c.detail);
    }
}

TEST(DBErrorTest, DetailSetAndClear)
{
    Detail detail;
    EXPECT_TRUE(detail.IsZero());
    // Set takes the positions 1 to 4. For 0 and 5 it returns false and changes nothing, so the
    // detail remains (0, 0, 0, 100).
    EXPECT_TRUE(detail.Set(4, 100));
    EXPECT_FALSE(detail.Set(0, 1));
    EXPECT_FALSE(detail.Set(5, 1));
    EXPECT_EQ(detail, Detail(0, 0, 0, 100));

    DBERROR error(-32768, detail, "x");
    error.Clear();
    EXPECT_FALSE(error.IsError());
    EXPECT_TRUE(error.GetDetail().IsZero());
    EXPECT_TRUE(error.GetText().empty());
}

// Expected answers in the modes name, path and nickname.
struct SCharCase
{
    // Unsigned, so that values from 0x80 up can be listed directly; the test casts them to char
    // for the call.
    unsigned char byte;
    bool name;
    bool path;
    bool nickname;
};

TEST(VDBConstantsTest, NameCharactersPerMode)
{
    // Name and path differ only in the two slashes, and nickname also refuses blanks and signs
    // such as '!' and '@'. UTF-8 lead bytes like 0xC3 pass in each mode, but continuation bytes
    // (0x80, 0xBF) and bytes that cannot start a valid sequence (0xC0, 0xC1, 0xF5, 0xFF) do not.
    const std::vector<SCharCase> cases = {
        {'a', true, true, true},     {'Z', true, true, true},     {'7', true, true, true},
        {'_', true, true, true},     {'-', true, true, true},     {'.', true, true, true},
        {' ', true, true, false},    {'!', true, true, false},    {'@', true, true, false},
        {'$', true, true, false},    {'\'', true, true, false},   {'/', false, true, false},
        {'\\', false, true, false},  {':', false, false, false},  {'*', false, false, false},
        {'?', false, false, false},  {'"', false, false, false},  {'<', false, false, false},
        {'>', false, false, false},  {'|', false, false, false},  {'\0', false, false, false},
        {'\t', false, false, false}, {'\n', false, false, false}, {0x1F, false, false, false},
        {0x7F, false, false, false}, {0xC3, true, true, true},    {0xE2, true, true, true},
        {0xF0, true, true, true},    {0x80, false, false, false}, {0xBF, false, false, false},
        {0xC0, false, false, false}, {0xC1, false, false, false}, {0xF5, false, false, false},
        {0xFF, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        const char byte = static_cast<char>(c.byte);
        EXPECT_EQ(CVDBConstants::IsValidDbNameChar(byte, CVDBConstants::eValidateName), c.name);
        EXPECT_EQ(CVDBConstants::IsValidDbNameChar(byte, CVDBConstants::eValidatePath), c.path);
        EXPECT_EQ(CVDBConstants::IsValidDbNameChar(byte, CVDBConstants::eValidateNickname), c.nickname);
        // A mode outside the known three refuses each character, even a plain letter.
        EXPECT_FALSE(CVDBConstants::IsValidDbNameChar(byte, 3));
        EXPECT_FALSE(CVDBConstants::IsValidDbNameChar(byte, -1));
    }
}

TEST(VDBConstantsTest, ValidateDbStringReplacesRefusedCharacters)
{
    struct SCase
    {
        std::string input;
        int mode;
        std::string expected;
    };
    // A malformed sequence costs one replacement, not one per byte: the three bytes of the
    // surrogate become a single '_'. 0xFF and 0xFE are not continuation bytes, so they count
    // separately and give two. After a lone lead byte the next ordinary character is kept, as in
    // "_z".
    const std::vector<SCase> cases = {
        {"", 2, ""},
        {"john.doe_2-x", 2, "john.doe_2-x"},
        {"Jo hn!", 2, "Jo_hn_"},
        {"J\xC3\xBCrgen", 2, "J\xC3\xBCrgen"},
        {"smile\xF0\x9F\x98\x80", 2, "smile\xF0\x9F\x98\x80"},
        {"a/b:c", 0, "a_b_c"},
        {"a/b:c", 1, "a/b_c"},
        {"C:\\x\\y", 1, "C_\\x\\y"},
        {"tab\there", 0, "tab_here"},
        {"\xC3", 2, "_"},   // cut short at the end
        {"\xC3z", 0, "_z"}, // lead without its continuation
        {"a\x80\x80"
         "b",
         0, "a_b"},                   // stray continuation bytes
        {"\xC0\xAF", 0, "_"},         // overlong form
        {"\xE0\x80\x80x", 0, "_x"},   // overlong three-byte form
        {"\xED\xA0\x80", 0, "_"},     // surrogate
        {"\xF4\x90\x80\x80", 0, "_"}, // above U+10FFFF
        {"\xFF\xFE", 0, "__"},
        {"ok", 7, "__"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        std::string text = c.input;
        // Works in place and can shorten the string, so positions taken before the call may no
        // longer fit.
        CVDBConstants::ValidateDbString(text, c.mode, '_');
        EXPECT_EQ(text, c.expected);
    }
}

TEST(VDBConstantsTest, ValidatedTextPassesTheCharacterTest)
{
    // Becomes a_b_c_d_e, then the intact two-byte character, then '_' for the stray 0x80, and z.
    std::string text = "a b/c\\d:e\xC3\xA9\x80z";
    CVDBConstants::ValidateDbString(text, CVDBConstants::eValidateNickname, '_');
    for (char c : text) {
        // Bytes from 0x80 up are skipped, because a continuation byte is fine inside its sequence
        // but is refused when tested alone.
        if (static_cast<unsigned char>(c) < 0x80) {
            EXPECT_TRUE(CVDBConstants::IsValidDbNameChar(c, CVDBConstants::eValidateNickname)) << c;
        }
    }
}
} // namespace
