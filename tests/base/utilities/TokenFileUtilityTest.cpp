#include "base/utilities/TokenFileUtility.h"

#include "base/platform/win/SafeFile.h"
#include "base/utilities/TokenFileToken.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

enum
{
    eTokenPort = 1,
    eTokenName = 2,
    eTokenTimeout = 3,
};

// A file with two numeric tokens and one text token, like the agent configuration.
class CTestTokenFile : public CTokenFileUtility
{
public:
    explicit CTestTokenFile(const fs::path& path, std::string header = {})
        : CTokenFileUtility(path.wstring()), m_strHeader(std::move(header))
    {
        DefineTokens();
    }

    std::string Value(int id) const { return GetTokenValue(id); }
    void Set(int id, const std::string& value) { FindToken(id)->SetValue(value); }
    CTokenFileTokenBase* Token(int id) const { return FindToken(id); }
    std::size_t TokenCount() const { return m_mapTokens.size(); }
    void KeepOnlyVersionToken()
    {
        ClearTokens();
        AddVersionToken();
    }

    using CTokenFileUtility::FindTokenValue;
    using CTokenFileUtility::TrimString;

protected:
    void DefineTokens() override
    {
        AddToken(eTokenPort, std::make_unique<CTokenFileToken<STokenFileTokenNumeric>>("Port", "6100"));
        AddToken(eTokenName, std::make_unique<CTokenFileToken<STokenFileTokenStringEmptyIsValid>>("Name", "agent"));
        AddToken(eTokenTimeout, std::make_unique<CTokenFileToken<STokenFileTokenNumeric>>("Timeout", "30"));
    }
    void GetHeader(std::string& header) const override { header += m_strHeader; }

private:
    std::string m_strHeader;
};

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::error_code missing;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, missing);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

mode_t ModeOf(const fs::path& path)
{
    struct stat status = {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

class TokenFileUtilityTest : public ::testing::Test
{
protected:
    void TearDown() override { kez::win::SafeFile::SetFaultPlan(std::nullopt); }

    fs::path m_dir = kez::test::TestEnvironment::MakeTempDir("tokenfile");
    fs::path m_file = m_dir / "DeployAgentConfig.cfg";
};

TEST_F(TokenFileUtilityTest, WritesOneCrLfLinePerTokenAndLeavesTheFileReadOnly)
{
    CTestTokenFile only(m_file);
    only.KeepOnlyVersionToken();
    EXPECT_EQ(only.Write(), CTokenFileUtility::eWriteOk);
    EXPECT_EQ(ReadBytes(m_file), "$TOKEN_FILE_VERSION$=\"1\"\r\n");
    EXPECT_EQ(ModeOf(m_file) & 0222, 0u);

    CTestTokenFile file(m_file, "# deploy agent\nversion 1\n");
    file.Set(eTokenName, "it's \"quoted\" ");
    EXPECT_EQ(file.Write(), CTokenFileUtility::eWriteOk);
    EXPECT_EQ(ReadBytes(m_file), "# deploy agent\r\nversion 1\r\n"
                                 "$TOKEN_FILE_VERSION$=\"1\"\r\n"
                                 "$Port$=\"6100\"\r\n"
                                 "$Name$=\"it's \"quoted\" \"\r\n"
                                 "$Timeout$=\"30\"\r\n");
    EXPECT_EQ(ModeOf(m_file) & 0222, 0u) << "rewriting a read-only file keeps it read-only";
    EXPECT_EQ(ModeOf(m_file) & 0444, 0444u);
}

TEST_F(TokenFileUtilityTest, ValuesSurviveARoundTrip)
{
    const std::vector<std::string> names = {
        "", " padded ", "\"", "\"\"", "a\"b", "$Port$", "tab\tinside", "\xC3\xA9t\xC3\xA9", "x"};
    for (const auto& name : names) {
        CTestTokenFile written(m_file);
        written.Set(eTokenName, name);
        written.Token(eTokenPort)->SetNumericValue(65535u);
        ASSERT_EQ(written.Write(), CTokenFileUtility::eWriteOk) << name;

        CTestTokenFile read(m_file);
        read.Set(eTokenName, "changed");
        EXPECT_EQ(read.Read(), CTokenFileUtility::eReadOk) << name;
        EXPECT_EQ(read.Value(eTokenName), name);
        EXPECT_EQ(read.Value(eTokenPort), "65535");
        EXPECT_EQ(read.Token(eTokenPort)->GetNumericValue(), 65535);
    }
}

TEST_F(TokenFileUtilityTest, WriteRefusesValuesTheReaderCannotGiveBack)
{
    struct SCase
    {
        const char* name;
        int id;
        std::string value;
    };
    const std::vector<SCase> cases = {
        {"empty number", eTokenPort, ""},
        {"blank before the digits", eTokenPort, " 5"},
        {"sign", eTokenPort, "-1"},
        {"hex", eTokenTimeout, "0x10"},
        {"line feed adds a token line", eTokenName, "x\"\n$Port$=\"1"},
        {"carriage return", eTokenName, "x\ry"},
        {"NUL", eTokenName, "x\0y"s},
        {"equals sign", eTokenName, "a=b"},
    };
    for (const auto& c : cases) {
        fs::remove(m_file);
        CTestTokenFile file(m_file);
        file.Set(c.id, c.value);
        EXPECT_FALSE(file.AreAllTokensValid()) << c.name;
        EXPECT_EQ(file.Write(), CTokenFileUtility::eWriteInvalidValue) << c.name;
        EXPECT_FALSE(fs::exists(m_file)) << c.name;
    }

    CTestTokenFile good(m_file);
    ASSERT_EQ(good.Write(), CTokenFileUtility::eWriteOk);
    const std::string before = ReadBytes(m_file);
    good.Set(eTokenName, "a=b");
    EXPECT_EQ(good.Write(), CTokenFileUtility::eWriteInvalidValue);
    EXPECT_EQ(ReadBytes(m_file), before);
}

TEST_F(TokenFileUtilityTest, AFailedWriteKeepsTheOldFile)
{
    CTestTokenFile file(m_file);
    ASSERT_EQ(file.Write(), CTokenFileUtility::eWriteOk);
    const std::string before = ReadBytes(m_file);

    file.Set(eTokenName, "new name");
    kez::win::SafeFile::SetFaultPlan(kez::win::SafeFile::FaultPlan{10, false, ENOSPC});
    EXPECT_EQ(file.Write(), CTokenFileUtility::eWriteFailed);
    kez::win::SafeFile::SetFaultPlan(kez::win::SafeFile::FaultPlan{std::nullopt, true, EIO});
    EXPECT_EQ(file.Write(), CTokenFileUtility::eWriteFailed);
    kez::win::SafeFile::SetFaultPlan(std::nullopt);
    EXPECT_EQ(ReadBytes(m_file), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1) << "no temporary left";

    EXPECT_EQ(CTestTokenFile(m_dir / "missing" / "x.cfg").Write(), CTokenFileUtility::eWriteCannotOpen);
}

TEST_F(TokenFileUtilityTest, ReadResults)
{
    const std::string version = "$TOKEN_FILE_VERSION$=\"1\"\r\n";
    struct SCase
    {
        const char* name;
        std::string content;
        int result;
        std::string port; // after the read
        std::string agentName;
    };
    const std::vector<SCase> cases = {
        {"all tokens", version + "$Port$=\"1\"\r\n$Name$=\"A b\"\r\n$Timeout$=\"2\"\r\n", 0, "1", "A b"},
        {"missing tokens keep their values", version, 0, "6100", "agent"},
        {"names in any case, blanks around the equals sign", "$token_file_version$ = \"1\"\n$PORT$\t=\t\"7\"  \n", 0,
         "7", "agent"},
        {"an unquoted value is skipped for a later quoted one", version + "$Port$=8\r\n$Port$=\"9\"\r\n", 0, "9",
         "agent"},
        {"the first acceptable occurrence wins", version + "$Port$=\"1\"\r\n$Port$=\"2\"\r\n", 0, "1", "agent"},
        {"a quoted value with an equals sign is never read", version + "$Name$=\"a=b\"\r\n", 0, "6100", "agent"},
        {"text after a NUL byte is not read", version + "\0$Port$=\"1\"\r\n"s, 0, "6100", "agent"},
        {"a key preceded by a letter is no key", version + "x$Port$=\"1\"\r\n $Port$=\"2\"\r\n", 0, "2", "agent"},
        {"header and other lines are ignored", "[agent]\r\nhello = world\r\n" + version, 0, "6100", "agent"},
        {"number above 2^31 is digits", version + "$Port$=\"99999999999\"\r\n", 0, "99999999999", "agent"},
        {"empty file", "", 4, "6100", "agent"},
        {"no version line", "$Port$=\"1\"\r\n$Name$=\"n\"\r\n$Timeout$=\"2\"\r\n", 6, "6100", "agent"},
        {"version only unquoted", "$TOKEN_FILE_VERSION$=1\r\n", 6, "6100", "agent"},
        {"version with an equals sign", "$TOKEN_FILE_VERSION$=\"1=\"\r\n", 6, "6100", "agent"},
        {"version 2", "$TOKEN_FILE_VERSION$=\"2\"\r\n$Port$=\"1\"\r\n", 7, "6100", "agent"},
        {"version 01 is 1", "$TOKEN_FILE_VERSION$=\"01\"\r\n", 0, "6100", "agent"},
        {"blank inside the quotes of a number", version + "$Port$=\"1\"\r\n$Timeout$=\" 5\"\r\n", 5, "6100", "agent"},
        {"negative number", version + "$Port$=\"-1\"\r\n", 5, "6100", "agent"},
        {"a 1 MB line", version + "$Name$=\"" + std::string(1 << 20, 'x') + "\"\r\n", 0, "6100",
         std::string(1 << 20, 'x')},
        {"larger than the cap", version + std::string(CTokenFileUtility::g_nMaxFileSize, ' '), 5, "6100", "agent"},
        {"NUL first", "\0"s + version, 6, "6100", "agent"},
    };
    for (const auto& c : cases) {
        WriteBytes(m_file, c.content);
        CTestTokenFile file(m_file);
        file.Set(eTokenPort, "4");
        EXPECT_EQ(file.Read(), c.result) << c.name;
        if (c.result != 0) {
            EXPECT_EQ(file.TokenCount(), 4u) << c.name << ": a failed read resets every token";
            EXPECT_EQ(file.Value(eTokenPort), "6100") << c.name;
        } else if (c.port != "6100") {
            EXPECT_EQ(file.Value(eTokenPort), c.port) << c.name;
        } else {
            EXPECT_EQ(file.Value(eTokenPort), "4") << c.name << ": a token not found keeps its value";
        }
        EXPECT_EQ(file.Value(eTokenName), c.agentName) << c.name;
    }

    CTestTokenFile missing(m_dir / "missing.cfg");
    EXPECT_EQ(missing.Read(), CTokenFileUtility::eReadCannotOpen);
    CTestTokenFile folder(m_dir);
    EXPECT_EQ(folder.Read(), CTokenFileUtility::eReadCannotOpen);
}

TEST_F(TokenFileUtilityTest, FindTokenValueSearchesTheWholeText)
{
    struct SCase
    {
        const char* name;
        std::string text;
        bool found;
        std::string value;
    };
    const std::vector<SCase> cases = {
        {"plain", "$A$=\"x\"\n", true, "x"},
        {"value keeps its case", "$a$=\"MiXeD\"", true, "MiXeD"},
        {"at the start of a line after LF", "junk\n$A$=\"1\"", true, "1"},
        {"after a blank", "junk $A$=\"1\"", true, "1"},
        {"after a tab", "junk\t$A$=\"1\"", true, "1"},
        {"after a letter", "x$A$=\"1\"", false, ""},
        {"after a digit, then a good one", "1$A$=\"1\"\n$A$=\"2\"", true, "2"},
        {"followed by a letter", "$A$x=\"1\"", false, ""},
        {"lone quote", "$A$=\"\n", true, ""},
        {"pair of quotes", "$A$=\"\"\n", true, ""},
        {"trailing blanks and CR trimmed", "$A$=\"v\" \t\r\n", true, "v"},
        {"inner quotes kept", "$A$=\"a\"b\"\n", true, "a\"b"},
        {"empty value", "$A$=\n$A$=\"2\"", true, "2"},
        {"equals sign on the next line only", "$A$ \nB=\"1\"", false, ""},
        {"key in the last two characters", "$A$=", false, ""},
        {"key in the last character but one", "$A$=\"", true, ""},
        {"key alone", "$A$", false, ""},
        {"equals sign ends the text", "$A$ x=", false, ""},
        {"unquoted", "$A$=v", false, ""},
        {"quote only at the start", "$A$=\"v", false, ""},
        {"other key", "$B$=\"1\"", false, ""},
        {"longer name shares a prefix", "$AB$=\"1\"", false, ""},
        {"no dollar signs", "A=\"1\"", false, ""},
        {"empty text", "", false, ""},
    };
    for (const auto& c : cases) {
        std::string value = "unchanged";
        EXPECT_EQ(CTestTokenFile::FindTokenValue("a", c.text, value), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.name;
        }
    }
}

TEST_F(TokenFileUtilityTest, TrimStringAndNumericConversions)
{
    struct STrim
    {
        std::string text;
        std::string trimmed;
    };
    for (const auto& c : std::vector<STrim>{{"  a b \t", "a b"}, {" \t\r\n", ""}, {"", ""}, {"x", "x"}}) {
        std::string text = c.text;
        CTestTokenFile::TrimString(text, " \t\r\n");
        EXPECT_EQ(text, c.trimmed) << c.text;
    }

    struct SNumber
    {
        std::string value;
        int number;
    };
    const std::vector<SNumber> numbers = {
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},
        {"", 0},
        {"-5", -1},
        {"-0", 0},
        {" 12", 12},
        {"12ab", 12},
        {"abc", 0},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(STokenFileTokenNumeric::GetNumericValue(c.value), c.number) << c.value;

    struct SSet
    {
        unsigned int number;
        std::string value;
    };
    for (const auto& c : std::vector<SSet>{
             {0u, "0"}, {19396u, "19396"}, {2147483647u, "2147483647"}, {2147483648u, ""}, {4294967295u, ""}}) {
        CTokenFileToken<STokenFileTokenNumeric> token("N", "1");
        token.SetNumericValue(c.number);
        EXPECT_EQ(token.GetValue(), c.value) << c.number;
    }

    CTokenFileToken<STokenFileTokenStringEmptyIsValid> text("S", "abc");
    text.SetNumericValue(5u);
    EXPECT_EQ(text.GetValue(), "abc");
    EXPECT_EQ(text.GetNumericValue(), 0);
    EXPECT_TRUE(text.IsValidValue(""));
}

} // namespace
