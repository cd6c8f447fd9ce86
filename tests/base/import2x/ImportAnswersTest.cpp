/*
 * Pins the text exchanged with the import engine, using plain strings and no running engine.
 * Commands start with a number of their own, and the analysis, import and connect answers are read
 * against the same number. Builders return an empty result when a field would alter the command.
 * Readers do not fail on a broken answer but turn it into a result code, and the analysis and
 * import readers add a fault text. Names that come back from the engine are checked again before
 * they are handed on as references.
 */
#include "base/import2x/ImportEngineAnswers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace kez::import2x;

namespace {

// The import answer table repeats this value as a wide literal, so both have to be changed
// together.
const char* const kUuid = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

// --- Commands -------------------------------------------------------------------------

TEST(ImportAnswersCommandTest, CommandsCarryTheirIdsWordsAndFlags)
{
    EXPECT_EQ(BuildInitImportCommand(L"/logs/FontRefTrans.log"), "1 INIT_IMPORT \"/logs/FontRefTrans.log\"");
    // User and credential share one quoted field, joined by a colon. Database, host and port
    // follow unquoted, which is why a blank in them would shift the fields.
    EXPECT_EQ(BuildConnectCommand(L"anna", "@@0a1b", L"Main", L"LOCALHOST", 19396),
              "2 MAIN*DATABASE CONNECT \"anna:@@0a1b\" Main LOCALHOST 19396");
    EXPECT_EQ(BuildDbPathSetCommand(L"Kez_2x"), "3 DB_PATH SET Kez_2x");
    // The folder is unquoted as well but comes last, so a blank inside it is kept as part of the
    // path.
    EXPECT_EQ(BuildDbPathSetCommand(L"Harbor Documentary/Kez_2x"), "3 DB_PATH SET Harbor Documentary/Kez_2x");
    EXPECT_EQ(BuildAnalyzeCommand(L"/d/geom/a b.vorn", true), "4 ANALYZE_2X \"/d/geom/a b.vorn\" 1");
    EXPECT_EQ(BuildAnalyzeCommand(L"/d/geom/a.vorn", false), "4 ANALYZE_2X \"/d/geom/a.vorn\" 0");
    // The three flags are written as 1 or 0 in argument order, and the wide path goes out as
    // UTF-8: U+00E4 becomes C3 A4.
    EXPECT_EQ(BuildImportCommand(L"/d/image/\u00e4.vorn", true, false, true),
              "5 IMPORT_2X \"/d/image/\xc3\xa4.vorn\" 1 0 1");
    EXPECT_EQ(BuildImportCommand(L"/d/image/x.vorn", false, true, false), "5 IMPORT_2X \"/d/image/x.vorn\" 0 1 0");
    EXPECT_EQ(BuildDisconnectCommand(), "6 MAIN*DATABASE DISCONNECT");
    EXPECT_EQ(BuildExitCommand(), "7 EXIT");
}

TEST(ImportAnswersCommandTest, FieldsThatWouldChangeTheCommandAreRefused)
{
    // A quote would close the quoted field early, and a line break or NUL could cut the command.
    // The NUL path needs its length of 11, since the literal alone would stop after "/d/a" and be
    // a valid path.
    const std::vector<std::wstring> unsendable = {L"/d/a\"b.vorn", L"/d/a\rb.vorn", L"/d/a\nb.vorn",
                                                  std::wstring(L"/d/a\0b.vorn", 11)};
    for (const std::wstring& path : unsendable) {
        EXPECT_FALSE(IsSendablePath(path));
        // Refusal shows as an empty return value, so a caller has to test the result before
        // sending it.
        EXPECT_FALSE(BuildInitImportCommand(path));
        EXPECT_FALSE(BuildAnalyzeCommand(path, true));
        EXPECT_FALSE(BuildImportCommand(path, false, false, false));
        EXPECT_FALSE(BuildDbPathSetCommand(path));
    }
    // The target folder neither begins nor ends with a blank; the connect's unquoted fields
    // hold none; none is empty.
    EXPECT_FALSE(BuildDbPathSetCommand(L" Kez_2x"));
    // A blank at either end is refused, while the inner one in "Harbor Documentary/Kez_2x" is
    // allowed.
    EXPECT_FALSE(BuildDbPathSetCommand(L"Kez_2x "));
    EXPECT_FALSE(BuildDbPathSetCommand(L""));
    EXPECT_FALSE(BuildConnectCommand(L"an\"na", "@@0a", L"Main", L"LOCALHOST", 1));
    EXPECT_FALSE(BuildConnectCommand(L"anna", "@@0a\"", L"Main", L"LOCALHOST", 1));
    EXPECT_FALSE(BuildConnectCommand(L"anna", "@@0a", L"Ma in", L"LOCALHOST", 1));
    EXPECT_FALSE(BuildConnectCommand(L"anna", "@@0a", L"Main", L"LOCAL\nHOST", 1));
    // Again the length matters: without it the user would be plain "anna" and the command would be
    // built.
    EXPECT_FALSE(BuildConnectCommand(std::wstring(L"anna\0x", 6), "@@0a", L"Main", L"LOCALHOST", 1));
    EXPECT_FALSE(BuildConnectCommand(L"", "@@0a", L"Main", L"LOCALHOST", 1));
    EXPECT_FALSE(BuildConnectCommand(L"anna", "@@0a", L"", L"LOCALHOST", 1));
}

// In a connect command the text between the colon and the closing quote becomes "***", so the user
// name stays readable in the log. Other commands pass unchanged, even when a quoted path contains
// a colon.
TEST(ImportAnswersCommandTest, RedactionHidesTheCredentialOnly)
{
    const struct
    {
        std::string command;
        std::string logged;
    } cases[] = {
        {"2 MAIN*DATABASE CONNECT \"anna:@@0a1b\" Main LOCALHOST 19396",
         "2 MAIN*DATABASE CONNECT \"anna:***\" Main LOCALHOST 19396"},
        // A field without its colon or its closing quote is hidden whole from the quote on.
        {"2 MAIN*DATABASE CONNECT \"@@0a1b\" Main", "2 MAIN*DATABASE CONNECT \"***\" Main"},
        {"2 MAIN*DATABASE CONNECT \"anna:@@0a1b", "2 MAIN*DATABASE CONNECT \"anna:***"},
        {"4 ANALYZE_2X \"/d/a:b.vorn\" 1", "4 ANALYZE_2X \"/d/a:b.vorn\" 1"},
        {"7 EXIT", "7 EXIT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RedactCommand(c.command), c.logged) << c.command;
}

TEST(ImportAnswersCommandTest, EngineNamesMustBeAbsoluteWithoutDotSegments)
{
    const struct
    {
        // A string rather than a pointer, because one name has a NUL inside and needs its length.
        std::wstring name;
        bool safe;
    } cases[] = {
        {L"/data/geom/a.vorn", true},    {L"/data/geom/..a.vorn", true},
        {L"data/geom/a.vorn", false},    {L"", false},
        {L"/data/../etc/x", false},      {L"/data/./x", false},
        {L"/data/geom/..", false},       {L"/data\\..\\x", false},
        {L"/data/a\"b", false},          {L"/data/a\nb", false},
        {L"/data/a\rb", false},          {std::wstring(L"/a\0b", 4), false},
        {L"/data/geom/a.vorn/.", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeEngineName(c.name), c.safe) << c.name.c_str();
}

// --- ANALYZE_2X -----------------------------------------------------------------------

TEST(ImportAnswersAnalysisTest, CountsAndBrokenAnswersSetTheResult)
{
    const struct
    {
        // The command number must match as a whole, so both "44 1" and "5 1" are faults.
        std::string answer;
        // Empty when the answer is readable and settles no result, as with "4 0". Of the negative
        // codes tried here, -12 is kept while -3 becomes 2.
        std::optional<std::int32_t> result;
        // A fault is told apart from an engine error by this flag alone, since both can give
        // result 2.
        bool fault;
    } cases[] = {
        {"4 -12\n", -12, false},
        {"4 -12", -12, false},
        {"4 -3\n", 2, false},
        {"4 0\n", std::nullopt, false},
        {"4 0", std::nullopt, false},
        // More lines than N: only N are read.
        {"4 0\n/d/image/a.vorn|0|1|I\n", std::nullopt, false},
        // Broken answers end the job with 2 and hand nothing on.
        {"", 2, true},
        {"4", 2, true},
        {"44 1\n", 2, true},
        {"5 1\n", 2, true},
        {"4 x\n", 2, true},
        {"4 2147483648\n", 2, true},
        {"4 -2147483649\n", 2, true},
        {"4 2\n/d/image/a.vorn|0|1|I\n", 2, true},
        {"4 2147483647\n/d/image/a.vorn|0|1|I\n", 2, true},
        {"4 1\n/d/image/a.vorn|0|1|I", 2, true},
        {"4 1\n/d/image/a.vorn\n", 2, true},
        {"4 1\n|0|1|I\n", 2, true},
        {"4 1\n/d/image/a.vorn|x|1|I\n", 2, true},
        {"4 1\n/d/image/a.vorn||1|I\n", 2, true},
        {"4 1\n/d/image/a.vorn|-2|1|I\n", 2, true},
        {"4 1\n/d/image/a.vorn|256|1|I\n", 2, true},
        {"4 1\n/d/image/a.vorn|0|-1|I\n", 2, true},
        {"4 1\n/d/image/a.vorn|0|4294967296|I\n", 2, true},
        {"4 1\n/d/image/a.vorn|0||I\n", 2, true},
        {"4 1\n/d/image/a.vorn|0|1\n", 2, true},
        {"4 1\n/d/image/a.vorn|0|1|X\n", 2, true},
        {"4 1\n/d/image/a.vorn|0|1|\n", 2, true},
        {"4 1\n/d/image/a.vorn|0|1|II\n", 2, true},
        {"4 1\n/d/image/a.vorn|0|1|I\r\n", 2, true},
    };
    // Limits are tried one step outside: 2147483648 for the count, 256 for the level, 4294967296
    // for the size. A count larger than the lines present is a fault, whether it is 2 or
    // 2147483647, and a last line without its LF does not count as present.
    for (const auto& c : cases) {
        const SAnalysisAnswer read = ReadAnalysisAnswer(c.answer);
        EXPECT_EQ(read.result, c.result) << c.answer;
        EXPECT_EQ(!read.fault.empty(), c.fault) << c.answer;
        // Once a result is fixed here, no partly read lines may be handed on, even if earlier ones
        // were fine.
        if (c.fault || c.result) {
            EXPECT_TRUE(read.references.empty()) << c.answer;
            EXPECT_TRUE(read.missing.empty()) << c.answer;
        }
    }
}

TEST(ImportAnswersAnalysisTest, LinesGiveReferencesOfEveryTypeAndMissingFiles)
{
    // The count has to equal the eight lines that follow. A level of -1 marks a missing file, and
    // whatever stands after it is not looked at, as the "anything|at all" line shows.
    const std::string answer = "4 8\n"
                               "/d/image/i.vorn|0|10|I\n"
                               "/d/material/m.vorn|0|11|M\n"
                               "/d/font/f.vorn|0|12|F\n"
                               "/d/geom/g.vorn|1|13|G\n"
                               "/d/scene/s\xc3\xa4.vorn|2|4294967295|S\n"
                               "/d/other/u.vorn|0|0|0\n"
                               "/d/image/gone.vorn|-1\n"
                               "/d/image/gone2.vorn|-1|anything|at all\n";
    const SAnalysisAnswer read = ReadAnalysisAnswer(answer);
    EXPECT_TRUE(read.fault.empty()) << read.fault;
    // A missing reference sets 1 even though the other lines are fine.
    EXPECT_EQ(read.result, 1);
    // Six of the eight lines become references, in the order of the answer; the two missing files
    // appear in their own list.
    const std::vector<SAnalysisReference> expected = {
        {L"/d/image/i.vorn", 0, 10, eImportFileTypeImage},
        {L"/d/material/m.vorn", 0, 11, eImportFileTypeMaterial},
        {L"/d/font/f.vorn", 0, 12, eImportFileTypeFont},
        {L"/d/geom/g.vorn", 1, 13, eImportFileTypeGeometry},
        {L"/d/scene/s\u00e4.vorn", 2, 4294967295u, eImportFileTypeScene},
        {L"/d/other/u.vorn", 0, 0, eImportFileTypeUnknown},
    };
    // Fatal on a mismatch, because the loop below indexes both vectors with the same i.
    ASSERT_EQ(read.references.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(read.references[i].name, expected[i].name) << i;
        EXPECT_EQ(read.references[i].level, expected[i].level) << i;
        EXPECT_EQ(read.references[i].size, expected[i].size) << i;
        EXPECT_EQ(read.references[i].type, expected[i].type) << i;
    }
    EXPECT_EQ(read.missing, (std::list<std::wstring>{L"/d/image/gone.vorn", L"/d/image/gone2.vorn"}));
    EXPECT_TRUE(read.unsafeNames.empty());
}

// A name that is relative or has a dot segment never reaches the references. It is listed both as
// missing and as unsafe, and sets result 1 rather than a fault, so the good third line is still
// used.
TEST(ImportAnswersAnalysisTest, UnsafeNamesCountAsMissing)
{
    const SAnalysisAnswer read =
        ReadAnalysisAnswer("4 3\nrelative/a.vorn|0|1|I\n/d/../etc/passwd|0|1|I\n/d/image/ok.vorn|0|1|I\n");
    EXPECT_EQ(read.result, 1);
    ASSERT_EQ(read.references.size(), 1u);
    EXPECT_EQ(read.references[0].name, L"/d/image/ok.vorn");
    EXPECT_EQ(read.missing, (std::list<std::wstring>{L"relative/a.vorn", L"/d/../etc/passwd"}));
    EXPECT_EQ(read.unsafeNames, (std::vector<std::wstring>{L"relative/a.vorn", L"/d/../etc/passwd"}));
}

// --- IMPORT_2X ------------------------------------------------------------------------

TEST(ImportAnswersImportTest, CodesMapToResults)
{
    const std::string uuidAnswer = std::string("5 0 ") + kUuid + "\n";
    const struct
    {
        std::string answer;
        // The code as the engine sent it, kept beside the mapped result. For "5 -18" the result is
        // 97 while -18 stays here, and GetImportCorruptText can then put it into its text.
        std::int32_t received;
        // Codes outside the known set become 97, and answers that cannot be read become 96, which
        // is then also the received value.
        std::int32_t result;
        // Holds the UUID on success and the engine's message for -26 and -25. The words after -99
        // are dropped, and so is everything after the first line.
        std::wstring text;
        bool fault;
    } cases[] = {
        {uuidAnswer, 0, 0, L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", false},
        {std::string("5 0 ") + kUuid, 0, 0, L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", false},
        {std::string("5 0 ") + kUuid + "\ntrailing", 0, 0, L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", false},
        {"5 -26 bad block 4\n", -26, -26, L"bad block 4", false},
        {"5 -25 x\n", -25, -25, L"x", false},
        {"5 -20\n", -20, -20, L"", false},
        {"5 -20", -20, -20, L"", false},
        {"5 -12\n", -12, -12, L"", false},
        {"5 -99 more\n", -99, -99, L"", false},
        {"5 -10\n", -10, -10, L"", false},
        {"5 96\n", 96, 96, L"", false},
        {"5 -18\n", -18, 97, L"", false},
        {"5 -9\n", -9, 97, L"", false},
        {"5 1\n", 1, 97, L"", false},
        {"5 2147483647\n", 2147483647, 97, L"", false},
        // Unreadable answers.
        {"", 96, 96, L"", true},
        {"5", 96, 96, L"", true},
        {"55 0\n", 96, 96, L"", true},
        {"4 0\n", 96, 96, L"", true},
        {"5 \n", 96, 96, L"", true},
        {"5 abc\n", 96, 96, L"", true},
        {"5 0x1\n", 96, 96, L"", true},
        {"5 2147483648\n", 96, 96, L"", true},
        // A success needs a UUID.
        {"5 0\n", 0, 96, L"", true},
        {"5 0 garbage\n", 0, 96, L"", true},
        {"5 0 {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F}\n", 0, 96, L"", true},
    };
    // A zero code is not enough for success. In the last entry the final UUID group has 11 digits
    // instead of 12, so received stays 0 but the result is 96 with a fault.
    for (const auto& c : cases) {
        const SImportAnswer read = ReadImportAnswer(c.answer);
        EXPECT_EQ(read.received, c.received) << c.answer;
        EXPECT_EQ(read.result, c.result) << c.answer;
        EXPECT_EQ(read.text, c.text) << c.answer;
        EXPECT_EQ(!read.fault.empty(), c.fault) << c.answer;
    }
}

// --- CONNECT and version --------------------------------------------------------------

TEST(ImportAnswersConnectTest, LogInAnswers)
{
    const struct
    {
        std::string answer;
        // Codes 500 to 513 are passed on, and their neighbours 499 and 514 become 22. The code
        // must follow after exactly one blank and stand alone, so "2  508" and "2 508x" give 22
        // too.
        std::int32_t code;
    } cases[] = {
        {"2", 0},       {"2   ", 0},           {"2 \n", 0},   {"2 508 Connect_LoginFailed", 508},
        {"2 500", 500}, {"2 513  ", 513},      {"2 499", 22}, {"2 514", 22},
        {"2 42", 22},   {"2 0", 22},           {"2 x", 22},   {"2 508x", 22},
        {"2  508", 22}, {"2 99999999999", 22},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadConnectAnswer(c.answer), c.code) << c.answer;
}

// A leading "1 " is the command number and is skipped before the first digit is sought: "1 MAIN
// VERSION 3.98 build 7" gives "3.98 build 7". In "12.1" no blank follows the 1, so the text is
// kept whole.
TEST(ImportAnswersVersionTest, TextFromTheFirstDigitOn)
{
    const struct
    {
        std::string answer;
        std::string text;
    } cases[] = {
        {"1 3.98.0.21539", "3.98.0.21539"},
        {"1 MAIN VERSION 3.98 build 7", "3.98 build 7"},
        {"12.1", "12.1"},
        {"1 ", ""},
        {"Version  4.1.0.1234 extra 5", "4.1.0.1234 extra 5"},
        {"no digits at all", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadVersionText(c.answer), c.text) << c.answer;
}

} // namespace
