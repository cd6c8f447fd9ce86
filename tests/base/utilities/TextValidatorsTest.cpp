#include "base/utilities/TextValidators.h"

#include "base/platform/dbcommon/VDBConstants.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kez::utils;

namespace {

using Validator = std::function<bool(const std::wstring&, std::wstring*, std::size_t*, std::set<wchar_t>*, wchar_t)>;

struct ValidatorCase
{
    const char* name;
    Validator validate;
    std::wstring text;
    wchar_t replacement;
    bool result;
    std::wstring corrected;
    std::size_t first;
    std::set<wchar_t> offending;
};

Validator DbName(int mode)
{
    return [mode](const std::wstring& t, std::wstring* c, std::size_t* f, std::set<wchar_t>* o, wchar_t r) {
        return IsValidDbName(t, mode, c, f, o, r);
    };
}

const Validator kMessage = IsValidMessageText;
const Validator kDigits = IsDigitsOnly;
const Validator kHex = IsHexDigitsOnly;
const int kPath = CVDBConstants::eValidatePath;
const int kName = CVDBConstants::eValidateName;

class TextValidatorTest : public testing::TestWithParam<ValidatorCase>
{
};

TEST_P(TextValidatorTest, AnswersCorrectsAndLocates)
{
    const ValidatorCase& c = GetParam();
    std::wstring corrected = L"stale";
    std::size_t first = 7;
    std::set<wchar_t> offending{L'#'};
    EXPECT_EQ(c.validate(c.text, &corrected, &first, &offending, c.replacement), c.result);
    EXPECT_EQ(corrected, c.corrected);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(offending, c.offending);
}

const std::wstring kUuid = L"12345678-9ABC-def0-1234-56789ABCDEF0";

INSTANTIATE_TEST_SUITE_P(
    Cases, TextValidatorTest,
    testing::Values(
        ValidatorCase{"MessageEmpty", kMessage, L"", L'_', false, L"", kNoPosition, {}},
        ValidatorCase{"MessageSemicolon", kMessage, L"a;b", L'_', true, L"a_b", 1, {L';'}},
        ValidatorCase{"MessageMany", kMessage, L"$x\u00A7{", L'_', true, L"_x__", 0, {L'$', L'\u00A7', L'{'}},
        ValidatorCase{"MessageControlCharsPass", kMessage, L"a\tb\n", L'_', false, L"a\tb\n", kNoPosition, {}},
        ValidatorCase{"DigitsDropped", kDigits, L"12a3", L'0', false, L"123", 2, {L'a'}},
        ValidatorCase{"DigitsEmpty", kDigits, L"", L'0', true, L"", kNoPosition, {}},
        ValidatorCase{"DigitsReplaced", kDigits, L"1-2", L'x', false, L"1x2", 1, {L'-'}},
        ValidatorCase{"DbNameDoubledSeparator", DbName(kPath), L"a//b", L'_', false, L"a/b", 2, {}},
        ValidatorCase{"DbNameMixedSeparators", DbName(kPath), L"a\\/b", L'_', false, L"a\\b", 2, {}},
        ValidatorCase{"DbNameLeadingSeparator", DbName(kPath), L"/a", L'_', true, L"/a", kNoPosition, {}},
        ValidatorCase{"DbNameTrailingSeparator", DbName(kPath), L"a/", L'_', true, L"a/", kNoPosition, {}},
        ValidatorCase{"DbNameRefused", DbName(kName), L"a:b/c", L'_', false, L"a_b_c", 1, {L':', L'/'}},
        ValidatorCase{"DbNameNonAscii", DbName(kName), L"\u00E9t\u00E9", L'_', true, L"\u00E9t\u00E9", kNoPosition, {}},
        ValidatorCase{"HexCanonicalUpper", kHex, kUuid, L'?', false, kUuid, kNoPosition, {}},
        ValidatorCase{
            "HexWithoutHyphens", kHex, L"123456789ABCdef0123456789ABCDEF0", L'?', true, kUuid, kNoPosition, {}},
        ValidatorCase{"HexInBraces", kHex, L"{" + kUuid + L"}", L'?', true, kUuid, kNoPosition, {}},
        ValidatorCase{"HexTooLong",
                      kHex,
                      L"12345678-1234-1234-1234-1234567890ABCD",
                      L'?',
                      true,
                      L"12345678-1234-1234-1234-1234567890AB",
                      36,
                      {}},
        ValidatorCase{"HexOffending", kHex, L"1234567g", L'?', true, L"1234567?", 7, {L'g'}},
        ValidatorCase{"HexOffendingDropped", kHex, L"12x34", L'0', true, L"1234", 2, {L'x'}},
        ValidatorCase{"HexEmpty", kHex, L"", L'?', false, L"", kNoPosition, {}}),
    [](const testing::TestParamInfo<ValidatorCase>& info) { return std::string(info.param.name); });

TEST(TextValidatorsTest, WithoutCopyOrSetTheScanStopsAtTheFirstOffence)
{
    std::size_t first = 0;
    EXPECT_TRUE(IsValidMessageText(L"a;b$", nullptr, &first));
    EXPECT_EQ(first, 1u);
    EXPECT_FALSE(IsDigitsOnly(L"1a2b", nullptr, &first));
    EXPECT_EQ(first, 1u);
    // A doubled separator ends the scan without a copy, even when the set is asked for.
    std::set<wchar_t> offending;
    EXPECT_FALSE(IsValidDbName(L"a//b:c", CVDBConstants::eValidatePath, nullptr, &first, &offending));
    EXPECT_EQ(first, 2u);
    EXPECT_TRUE(offending.empty());
}

TEST(TextValidatorsTest, HexIndexIsTheInputIndexWithoutACopy)
{
    std::size_t first = 0;
    std::set<wchar_t> offending;
    // The output has a hyphen put in before the ninth digit, so output and input indexes differ.
    EXPECT_TRUE(IsHexDigitsOnly(L"123456789g", nullptr, &first, &offending));
    EXPECT_EQ(first, 9u);
    std::wstring corrected;
    EXPECT_TRUE(IsHexDigitsOnly(L"123456789g", &corrected, &first));
    EXPECT_EQ(first, 10u);
    EXPECT_EQ(corrected, L"12345678-9?");
}

} // namespace
