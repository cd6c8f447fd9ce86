/*
 * Pins what the import shows and logs about its files: texts for codes, size classes, durations,
 * the sort order of file records, and the helpers that trim, lower and open paths. The cases run
 * mostly from tables, with the report record and the locale as shared state behind them. A code
 * without a text may leave a fatal report, so tests check the record as well as the text. The
 * tests for opening files add a temporary folder to the same fixture.
 */
#include "base/import2x/ImportRecords.h"
#include "base/abstractdata/ADUShort.h"
#include "base/import2x/ImportHelpers.h"
#include "base/import2x/ImportTexters.h"
#include "base/import2x/ImportTexts.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "support/MessageBoxResponder.h"
#include "support/TimeZoneFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using kez::utils::ToUtf8;

// Every failed check of the import is fatal, and a second fatal report ends the process, so
// each case that reports forgets the record first.
class ImportRecordsTest : public kez::test::TimeZoneFixture
{
protected:
    // Exactly one fatal invalid case value since the record was last forgotten.
    static void ExpectOneInvalidCase(const char* what, int code)
    {
        // The count is checked first and fatally, so LastReport is only asked when there is a
        // report. A failure here ends this helper but not the calling test.
        ASSERT_EQ(ReportCount(), 1u) << what << " " << code;
        EXPECT_EQ(LastReport().kind, KezDebug::eInvalidCaseValue) << what << " " << code;
        EXPECT_FALSE(LastReport().continuable) << what << " " << code;
    }
};

TEST_F(ImportRecordsTest, CodeTextsAndTheirInvalidCodes)
{
    using TextOf = std::wstring (*)(std::uint8_t);
    // The three functions share one signature, so a single table can hold them all by pointer.
    struct Case
    {
        const char* what;
        TextOf text;
        // Codes are single bytes and are cast to int in the messages, where they would otherwise
        // print as characters.
        std::uint8_t code;
        const wchar_t* expected; // null: empty text and an invalid case value
    };
    // Valid codes are not contiguous: types jump from 6 to 20 and 255, priorities from 2 to 5 and
    // 9. The value 255 has a text as a type but is invalid as special or priority.
    const std::vector<Case> cases = {
        {"type", &GetImportFileTypeText, 0, L"Image"},
        {"type", &GetImportFileTypeText, 1, L"Material"},
        {"type", &GetImportFileTypeText, 2, L"Font"},
        {"type", &GetImportFileTypeText, 3, L"Geometry"},
        {"type", &GetImportFileTypeText, 4, L"Scene"},
        {"type", &GetImportFileTypeText, 5, L"Archive"},
        {"type", &GetImportFileTypeText, 6, L"Unknown"},
        {"type", &GetImportFileTypeText, 20, L"Folder"},
        {"type", &GetImportFileTypeText, 255, L"N/A"},
        {"type", &GetImportFileTypeText, 7, nullptr},
        {"special", &GetImportSpecialText, 1, L"Small file"},
        {"special", &GetImportSpecialText, 2, L"Medium file"},
        {"special", &GetImportSpecialText, 3, L"Big file"},
        {"special", &GetImportSpecialText, 4, L"Small font"},
        {"special", &GetImportSpecialText, 5, L"Medium font"},
        {"special", &GetImportSpecialText, 6, L"Big font"},
        {"special", &GetImportSpecialText, 0, nullptr},
        {"special", &GetImportSpecialText, 255, nullptr},
        {"priority", &GetImportPriorityText, 0, L"Below normal"},
        {"priority", &GetImportPriorityText, 1, L"Normal"},
        {"priority", &GetImportPriorityText, 2, L"Above normal"},
        {"priority", &GetImportPriorityText, 5, L"High"},
        {"priority", &GetImportPriorityText, 9, L"Realtime"},
        {"priority", &GetImportPriorityText, 3, nullptr},
        {"priority", &GetImportPriorityText, 255, nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a report left by the previous one neither adds to the
        // count nor becomes a second fatal report.
        ForgetReports();
        EXPECT_EQ(c.text(c.code), c.expected ? c.expected : L"") << c.what << " " << int(c.code);
        if (c.expected) {
            EXPECT_EQ(ReportCount(), 0u) << c.what << " " << int(c.code);
        } else {
            ExpectOneInvalidCase(c.what, c.code);
        }
    }
}

// Results 0 and 1 are the only ones here that do not count as failed. 98 and 99 have a corrupt
// text but no processed text; unlisted codes such as 3 have neither and still count as failed.
TEST_F(ImportRecordsTest, AnalysisResultTexts)
{
    struct Case
    {
        std::int32_t result;
        const wchar_t* processed;
        const wchar_t* corrupt;
        bool failed;
    };
    const std::vector<Case> cases = {
        {0, L"Analysis finished sucessfully!", L"", false},
        {1, L"Analysis finished with warnings!", L"Analysis: At least one file referenced could NOT be found!", false},
        {2, L"Analysis finished with an error!", L"Analysis: File could not be opened!", true},
        {-12, L"Analysis finished with an error!", L"Analysis: Invalid 2.x file- or foldername!", true},
        {98, L"", L"Analysis: Engine terminated unexpectedly! (crashed or killed!)", true},
        {99, L"", L"Analysis: Timed out!", true},
        {3, L"", L"", true},
        {-1, L"", L"", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetAnalysisProcessedText(c.result), c.processed) << c.result;
        EXPECT_EQ(GetAnalysisCorruptText(c.result), c.corrupt) << c.result;
        EXPECT_EQ(IsFailedAnalysis(c.result), c.failed) << c.result;
    }
    // An unlisted result gives empty texts without a report, unlike the code texts above.
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ImportRecordsTest, ImportResultTexts)
{
    struct Case
    {
        std::int32_t result;
        // Enters the text for result 97 only: 97 with 1234 gives "(received ErrorCode = 1234!)".
        std::int32_t received;
        const wchar_t* corrupt;
    };
    // As a result of its own -18 has no corrupt text. ReadImportAnswer maps a received -18 to 97,
    // so it is named through the received value instead.
    const std::vector<Case> cases = {
        {-99, -99, L"Import: Unknown exception!"},
        {-26, -26, L"Import: A referenced file is missing!"},
        {-25, -25, L"Import: Cannot open database file for writing."},
        {-24, -24, L"Import: Invalid token found!"},
        {-23, -23, L"Import: End of file (EOF) reached!"},
        {-22, -22, L"Import: Wrong plugin parameter type found!"},
        {-21, -21, L"Import: Wrong plugin parameter found!"},
        {-20, -20, L"Import: UUID is NULL!"},
        {-19, -19, L"Import: Root container could not be created!"},
        {-17, -17, L"Import: Unknown filetype!"},
        {-16, -16, L"Import: Database is not available!"},
        {-15, -15, L"Import: Empty filename!"},
        {-14, -14, L"Import: Circular reference found!"},
        {-13, -13, L"Import: Invalid geometry data found!"},
        {-12, -12, L"Import: Invalid filename!"},
        {-11, -11, L"Import: File could not be opened!"},
        {-10, -10, L"Import: Out of memory!"},
        {96, 96, L"Import: Unknown exception! (unexcpected receive string!)"},
        {97, -18, L"Import: Unknown error! (received ErrorCode = -18!)"},
        {97, 1234, L"Import: Unknown error! (received ErrorCode = 1234!)"},
        {98, 0, L"Import: Engine terminated unexpectedly! (crashed or killed!)"},
        {99, 0, L"Import: Timed out!"},
        {-18, -18, L""},
        {0, 0, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetImportCorruptText(c.result, c.received), c.corrupt) << c.result;
        // The processed text knows two outcomes: 0 is success and anything else an error, even
        // where the corrupt text is empty.
        EXPECT_EQ(GetImportProcessedText(c.result),
                  c.result == 0 ? L"Import finished successfully!" : L"Import finished with an error!")
            << c.result;
    }
}

TEST_F(ImportRecordsTest, SizeClassFromTheThreadsFlags)
{
    struct Case
    {
        // Big wins over medium: with both set the class is the big one. The font flag picks the
        // font variant of the same size.
        bool big, medium, font;
        EImportSpecial expected;
    };
    const std::vector<Case> cases = {
        {false, false, false, eImportSpecialSmallFile}, {false, true, false, eImportSpecialMediumFile},
        {true, false, false, eImportSpecialBigFile},    {true, true, false, eImportSpecialBigFile},
        {false, false, true, eImportSpecialSmallFont},  {false, true, true, eImportSpecialMediumFont},
        {true, true, true, eImportSpecialBigFont},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetImportSpecial(c.big, c.medium, c.font), c.expected) << c.big << c.medium << c.font;
}

// The same range of 500 to 513 that ReadConnectAnswer passes on has names; just outside it the
// name is empty.
TEST_F(ImportRecordsTest, ConnectRefusalNames)
{
    EXPECT_EQ(GetImportConnectRefusalName(500), L"OpenSession_ServerIsInvalid");
    EXPECT_EQ(GetImportConnectRefusalName(508), L"Connect_LoginFailed");
    EXPECT_EQ(GetImportConnectRefusalName(513), L"Connect_SetRootFailed");
    EXPECT_EQ(GetImportConnectRefusalName(499), L"");
    EXPECT_EQ(GetImportConnectRefusalName(514), L"");
}

TEST_F(ImportRecordsTest, TextersTakeOnlyTheirHolderType)
{
    const AD<unsigned char> one(1);
    const AD<unsigned char> four(4);
    // Holds the same value as one but in a wider type, so a refusal below can only come from the
    // holder's type.
    const AD<unsigned short> wideOne(1);
    std::wstring text;
    EXPECT_EQ(ADTexterImportPriority().GetText(text, &one), L"Normal");
    EXPECT_EQ(ADTexterImportSpecial().GetText(text, &four), L"Small font");
    EXPECT_EQ(ADTexterImportFileType().GetText(text, &one), L"Material");
    // Another holder type: an empty text, no report.
    text = L"stale";
    // The text was filled beforehand, so the empty result shows that a mismatch clears the old
    // text instead of handing it back.
    EXPECT_EQ(ADTexterImportPriority().GetText(text, &wideOne), L"");
    EXPECT_EQ(ADTexterImportDuration().GetText(text, &one), L"");
    EXPECT_EQ(ADTexterImportFileType().GetText(text, nullptr), L"");
    EXPECT_EQ(ReportCount(), 0u);

    // The caller owns the clone, hence the unique_ptr. The cast shows that the clone keeps the
    // concrete type behind the base pointer.
    const std::unique_ptr<KezAD::ADTexterBase> clone(ADTexterImportSpecial().Clone());
    EXPECT_NE(dynamic_cast<ADTexterImportSpecial*>(clone.get()), nullptr);
}

TEST_F(ImportRecordsTest, DurationInSecondsInTheUsersNumberFormat)
{
    // Milliseconds are shown as seconds with three decimals, padded with zeros: 5 gives "0.005".
    // Grouping applies to the whole seconds, so 1234567 gives "1,234.567" in English and
    // "1.234,567" in German.
    struct Case
    {
        unsigned long ms;
        const wchar_t* english;
        const wchar_t* german;
    };
    const std::vector<Case> cases = {
        {1234, L"1.234", L"1,234"},
        {0, L"0.000", L"0,000"},
        {5, L"0.005", L"0,005"},
        {1234567, L"1,234.567", L"1.234,567"},
    };
    // The deduced return type is a value, so the text is copied out before the local string is
    // gone.
    const auto text = [](unsigned long ms) {
        const AD<unsigned long> value(ms);
        std::wstring out;
        return ADTexterImportDuration().GetText(out, &value);
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.ms), c.english) << c.ms;
    // The same values run again after the switch, so a number format remembered from the first
    // round would show.
    UseLocale(German());
    for (const Case& c : cases)
        EXPECT_EQ(text(c.ms), c.german) << c.ms;
}

TEST_F(ImportRecordsTest, FileInfoOrdersByUtf16CodeUnits)
{
    const auto less = [](const wchar_t* a, const wchar_t* b) { return FileInfo{a, 0} < FileInfo{b, 0}; };
    EXPECT_TRUE(less(L"/d/B", L"/d/a"));  // case-sensitive
    EXPECT_TRUE(less(L"/d/a", L"/d/ab")); // a prefix first
    EXPECT_FALSE(less(L"/d/a", L"/d/a"));
    // Above U+FFFF the first code unit is a surrogate, below U+E000.
    EXPECT_TRUE(less(L"/d/\U0001F600", L"/d/\uFFFD"));
    EXPECT_FALSE(less(L"/d/\uFFFD", L"/d/\U0001F600"));

    FileInfo one{L"/b", 1};
    FileInfo two{L"/a", 2};
    // The set holds pointers but sorts by the records behind them: "/a" comes first although it
    // was inserted second. Sorting by address would make the order arbitrary.
    std::set<const FileInfo*, FileInfoPtrLess> files{&one, &two};
    EXPECT_EQ(*files.begin(), &two);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ImportRecordsTest, NullFileInfoInTheComparatorIsAFailedAssertion)
{
    const FileInfo file{L"/a", 1};
    // The comparator reports the null and still returns an order, with a null left side placed
    // first.
    EXPECT_TRUE(FileInfoPtrLess()(nullptr, &file));
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_EQ(LastReport().kind, KezDebug::eFailedAssertion);
    EXPECT_FALSE(LastReport().continuable);
}

// Only the unbroken run at the end is removed: "a / /" loses one slash, because the blank before
// it stops the trimming. A text of nothing but slashes is kept, so a root path does not turn
// empty.
TEST_F(ImportRecordsTest, TrimRightKeepsATextMadeOnlyOfTheCharacter)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/data/image//", "/data/image"},
        {"/data/image", "/data/image"},
        {"///", "///"},
        {"", ""},
        {"/a/b/", "/a/b"},
        {"a / /", "a / "},
    };
    for (const auto& [in, out] : cases) {
        // Trimming works on a copy, as the table entries are const.
        std::string text = in;
        EXPECT_EQ(TrimRight(text, '/'), out) << in;
    }
    std::string answer = "5 0 uuid   ";
    EXPECT_EQ(TrimRight(answer, ' '), "5 0 uuid");
}

TEST_F(ImportRecordsTest, ToLowerInPlaceIgnoresTheLocale)
{
    std::wstring text = L"/Data/IMAGE/\u00C4rger\u00C9.Vorn";
    // The function returns its own argument, which lets calls be chained; comparing addresses
    // rules out a returned copy.
    EXPECT_EQ(&ToLowerInPlace(text), &text);
    EXPECT_EQ(text, L"/data/image/\u00E4rger\u00E9.vorn");
}

class ImportRecordsOpenTest : public ImportRecordsTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so its state is there while the
        // folder is made and removed.
        ImportRecordsTest::SetUp();
        // The process id in the name keeps test processes running at the same time out of each
        // other's folder.
        m_folder = std::filesystem::temp_directory_path() / ("import-open-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        // With an error code remove_all reports failure without throwing, so leftovers cannot fail
        // a test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        ImportRecordsTest::TearDown();
    }

    std::filesystem::path m_folder;
};

TEST_F(ImportRecordsOpenTest, RetriesWithPausesThenShowsTheMessage)
{
    struct Case
    {
        unsigned tries;
        bool show;
        int succeedAt; // attempt that opens, 0: none
        unsigned attempts;
        unsigned pauses;
        int result;
    };
    // Pauses lie between attempts, so three failed tries pause twice. Zero tries still make one
    // attempt. With success at the second attempt the loop stops after one pause and returns the
    // descriptor.
    const std::vector<Case> cases = {
        {3, true, 0, 3, 2, -1}, {3, false, 0, 3, 2, -1}, {0, true, 0, 1, 0, -1},
        {1, true, 0, 1, 0, -1}, {3, true, 2, 2, 1, 7},
    };
    for (const Case& c : cases) {
        // Created anew for each case, since the number of boxes is checked per case.
        kez::test::MessageBoxResponder responder;
        unsigned attempts = 0;
        std::vector<unsigned> pauses;
        // Opening and pausing are passed in as functions, so no file is touched and no time is
        // spent waiting. The opener receives the wide path as UTF-8.
        const int fd = OpenFileWithRetries(
            L"/missing/Debug.log", c.show, O_WRONLY, 0600, 250, c.tries,
            [&](const std::string& path, int, int) {
                EXPECT_EQ(path, "/missing/Debug.log");
                ++attempts;
                // The 7 is a made-up descriptor that was never opened, so it is compared but must
                // not be closed.
                return static_cast<int>(attempts) == c.succeedAt ? 7 : -1;
            },
            [&](unsigned ms) { pauses.push_back(ms); });
        EXPECT_EQ(fd, c.result) << c.tries;
        EXPECT_EQ(attempts, c.attempts) << c.tries;
        // Compares number and length together: every pause has to be the 250 passed in.
        EXPECT_EQ(pauses, std::vector<unsigned>(c.pauses, 250)) << c.tries;
        // The box appears after the last failure only, and not at all when show is false.
        const bool boxShown = c.show && c.result < 0;
        ASSERT_EQ(responder.Count(), boxShown ? 1u : 0u) << c.tries;
        if (boxShown) {
            EXPECT_EQ(responder.Last().text, L"File '/missing/Debug.log' could not be opened!");
        }
    }
}

TEST_F(ImportRecordsOpenTest, OpensRealFilesNotInheritedByChildren)
{
    kez::test::MessageBoxResponder responder;
    const std::filesystem::path file = m_folder / "Processed.log";
    const std::wstring path = kez::utils::FromUtf8(file.string());
    // Without the two function arguments the real open and pause are used.
    const int fd = OpenFileWithRetries(path, true, O_WRONLY | O_CREAT | O_APPEND, 0600, 1, 2);
    ASSERT_GE(fd, 0);
    // O_CLOEXEC is not among the flags passed in, so the function itself has to see to it that
    // child processes do not inherit the file.
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
    // The mode 0600 must reach the created file exactly, with no rights for group or others.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The parent folder does not exist, so both tries fail and the result is -1. With show set to
    // false no box may appear, which the count below confirms.
    EXPECT_EQ(
        OpenFileWithRetries(kez::utils::FromUtf8((m_folder / "none" / "x.log").string()), false, O_RDONLY, 0, 1, 2),
        -1);
    EXPECT_EQ(responder.Count(), 0u);
}

} // namespace
