/*
 * Checks reading and writing INI files through the profile-string calls, against a real file in a
 * fresh temporary folder. Tests lay down exact bytes with WriteBytes, call the API with m_file as
 * an absolute path, and compare the wide strings that come back or the raw bytes left on disk. The
 * last test points XDG_CONFIG_HOME at the temporary folder to reach names given without a folder,
 * and restores the variable afterwards.
 */
#include "base/platform/win/ProfileStrings.h"
#include "base/platform/win/Kernel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ProfileStringsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array, not a pointer to
        // a literal.
        char pattern[] = "/tmp/kez-profile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // Just the path is set here; the file does not exist until a test writes it, which the
        // tests on creation and refusal rely on.
        m_file = (m_dir / "Test.INI").wstring();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void WriteBytes(const std::string& bytes) const { std::ofstream(fs::path(m_file), std::ios::binary) << bytes; }
    std::string ReadBytes() const
    {
        std::ifstream in(fs::path(m_file), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::wstring Get(LPCWSTR section, LPCWSTR key, LPCWSTR def = L"dflt", DWORD size = 256) const
    {
        // The text is built from the returned count rather than up to a terminator, so a count
        // that is too large would bring a NUL or a '#' into the comparison.
        std::vector<wchar_t> buffer(size + 1, L'#');
        const DWORD n = GetPrivateProfileStringW(section, key, def, buffer.data(), size, m_file.c_str());
        return std::wstring(buffer.data(), n);
    }
    // A NUL-separated list as the items it holds.
    static std::vector<std::wstring> Items(const wchar_t* buffer, DWORD count)
    {
        // An item is stored when its NUL is reached: "a", NUL, "b", NUL with count 4 gives two
        // items, while an unterminated tail is dropped.
        std::vector<std::wstring> items;
        std::wstring item;
        for (DWORD i = 0; i < count; ++i) {
            if (buffer[i] == L'\0') {
                items.push_back(item);
                item.clear();
            } else {
                item += buffer[i];
            }
        }
        return items;
    }

    fs::path m_dir;
    std::wstring m_file;
};

TEST_F(ProfileStringsTest, ReadsValuesSectionsAndLines)
{
    WriteBytes("ignored=before any section\r\n"
               "[Settings]\r\n"
               "Port=a\r\n"
               "  Portx = b  \r\n"
               "no equals sign\r\n"
               "Quoted=\"q v\"\r\n"
               "\r\n"
               "[ nsHost ]\n"
               "LRU-Server=s1\n"
               "[Empty]\n");
    // Names match in any case and blanks around key and value go, so "  Portx = b  " gives "b";
    // the key Port beside it must not match as a prefix.
    EXPECT_EQ(Get(L"settings", L"PORTX"), L"b");
    EXPECT_EQ(Get(L"Settings", L"Quoted"), L"q v");
    EXPECT_EQ(Get(L"Settings", L"missing", L"  fallback "), L"fallback");
    EXPECT_EQ(Get(L"nshost", L"LRU-Server"), L"s1");
    EXPECT_EQ(Get(L"Nowhere", L"Port"), L"dflt");

    wchar_t buffer[256];
    DWORD n = GetPrivateProfileSectionNamesW(buffer, 256, m_file.c_str());
    EXPECT_EQ(Items(buffer, n), (std::vector<std::wstring>{L"Settings", L"nsHost", L"Empty"}));
    n = GetPrivateProfileSectionW(L"Settings", buffer, 256, m_file.c_str());
    // A whole section comes back as raw lines, with blanks, quotes and the line without '=' kept;
    // just the empty line is gone.
    EXPECT_EQ(Items(buffer, n),
              (std::vector<std::wstring>{L"Port=a", L"  Portx = b  ", L"no equals sign", L"Quoted=\"q v\""}));
    // A null key asks for the key names, so the line without '=' has no place in the list.
    n = GetPrivateProfileStringW(L"Settings", nullptr, L"", buffer, 256, m_file.c_str());
    EXPECT_EQ(Items(buffer, n), (std::vector<std::wstring>{L"Port", L"Portx", L"Quoted"}));
    n = GetPrivateProfileSectionW(L"Empty", buffer, 256, m_file.c_str());
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buffer[0], L'\0');
}

TEST_F(ProfileStringsTest, BuffersCutAsThePlatformDoes)
{
    WriteBytes("[S]\nkey=abcdef\n[Second]\n");
    // Size 4 leaves room for three characters and the terminator.
    EXPECT_EQ(Get(L"S", L"key", L"", 4), L"abc");
    wchar_t buffer[6];
    const DWORD n = GetPrivateProfileSectionNamesW(buffer, 6, m_file.c_str());
    // The full list needs ten characters, "S" and "Second" with a NUL each and one more at the
    // end. With six, the result is cut to size - 2 = 4 ("S", NUL, "Se") and two NULs close it.
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(buffer[4], L'\0');
    EXPECT_EQ(buffer[5], L'\0');
}

TEST_F(ProfileStringsTest, NumbersReadLeadingDigitsAndSaturate)
{
    WriteBytes("[N]\na=42\nb=abc\nc=7x\nd=99999999999\n");
    EXPECT_EQ(GetPrivateProfileIntW(L"N", L"a", 5, m_file.c_str()), 42u);
    // A value without leading digits gives 0, not the default 5; the default is for a missing key.
    // In the same way "7x" gives 7, and 99999999999 is held at the largest 32-bit value.
    EXPECT_EQ(GetPrivateProfileIntW(L"N", L"b", 5, m_file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntW(L"N", L"c", 5, m_file.c_str()), 7u);
    EXPECT_EQ(GetPrivateProfileIntW(L"N", L"d", 5, m_file.c_str()), 0xFFFFFFFFu);
    EXPECT_EQ(GetPrivateProfileIntW(L"N", L"missing", 5, m_file.c_str()), 5u);
}

TEST_F(ProfileStringsTest, MalformedFilesAreRefusedWhole)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The explicit lengths keep the bytes after an embedded NUL, which a plain literal would lose.
    // Length 7 cuts the last UTF-16 unit in half, and length 16 ends on a high surrogate with no
    // partner.
    const Case cases[] = {
        {"nul", std::string("[S]\nkey=a\0b\n", 12)},
        {"not utf-8", "[S]\nkey=\xC3\x28\n"},
        {"odd utf-16", std::string("\xFF\xFE[\0S\0]", 7)},
        {"broken surrogate", std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\x00\xD8", 16)},
        {"open section", "[S\nkey=a\n"},
        {"too large", "[S]\nkey=" + std::string(kez::win::kMaxProfileFileBytes, 'x') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(c.bytes);
        EXPECT_EQ(Get(L"S", L"key"), L"dflt");
        EXPECT_EQ(::GetLastError(), ERROR_INVALID_DATA);
        wchar_t buffer[16];
        EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 16, m_file.c_str()), 0u);
        EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"key", L"new", m_file.c_str()));
        // A file that cannot be parsed must survive a write attempt byte for byte, since rewriting
        // it would lose what it held.
        EXPECT_EQ(ReadBytes(), c.bytes);
    }
}

TEST_F(ProfileStringsTest, WritesCreateUpdateAndRemove)
{
    ASSERT_TRUE(WritePrivateProfileStringW(L"BackupInfos", L"Version", L"4.0", m_file.c_str()));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(fs::path(m_file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(WritePrivateProfileStringW(L"backupinfos", L"version", L"4.1", m_file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"BackupInfos", L"Other", L"x", m_file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"Result", L"LRU-ImportResult_s", L"Crashed", m_file.c_str()));
    // An update takes the key's spelling from the latest write ("version"), while the section
    // keeps its first spelling.
    EXPECT_EQ(ReadBytes(), "[BackupInfos]\r\nversion=4.1\r\nOther=x\r\n[Result]\r\nLRU-ImportResult_s=Crashed\r\n");

    // A null value removes one key; a null key removes the section together with its header.
    ASSERT_TRUE(WritePrivateProfileStringW(L"BackupInfos", L"Other", nullptr, m_file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"Result", nullptr, nullptr, m_file.c_str()));
    EXPECT_EQ(ReadBytes(), "[BackupInfos]\r\nversion=4.1\r\n");
}

TEST_F(ProfileStringsTest, WritesRefuseWhatWouldReadBackAsOtherLines)
{
    // Written out, these would change the structure: the newline makes "b=c" a line of its own,
    // '=' splits the key early, "[T]" reads as a header and ']' ends the section name too soon.
    const struct
    {
        LPCWSTR section;
        LPCWSTR key;
        LPCWSTR value;
    } cases[] = {
        {L"S", L"key", L"a\nb=c"}, {L"S", L"k=ey", L"v"}, {L"S", L"[T]", L"v"},
        {L"S]x", L"key", L"v"},    {L"S", L"", L"v"},     {nullptr, L"key", L"v"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(WritePrivateProfileStringW(c.section, c.key, c.value, m_file.c_str()));
        EXPECT_EQ(::GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_FALSE(fs::exists(fs::path(m_file)));
}

TEST_F(ProfileStringsTest, Utf16FilesStayUtf16)
{
    // A file holding nothing but the byte order mark is enough to settle the encoding of what is
    // written next.
    WriteBytes("\xFF\xFE");
    ASSERT_TRUE(
        WritePrivateProfileStringW(L"BackupInfos", L"DataDirectory", L"/d\u00E9j\u00E0/\U0001F600", m_file.c_str()));
    const std::string bytes = ReadBytes();
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE[\0", 4));
    EXPECT_EQ(Get(L"BackupInfos", L"DataDirectory"), L"/d\u00E9j\u00E0/\U0001F600");
}

TEST_F(ProfileStringsTest, BareNamesLieInTheSettingsFolder)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv; afterwards old
    // just tells whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
    EXPECT_EQ(kez::win::ResolveProfilePath(L"KezDbManager.INI"), m_dir / "kez-qz-manager" / "KezDbManager.INI");
    EXPECT_EQ(kez::win::ResolveProfilePath(L"/abs/x.ini"), fs::path("/abs/x.ini"));
    EXPECT_TRUE(kez::win::ResolveProfilePath(L"..").empty());
    EXPECT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"v", L"KezDbManager.INI"));
    EXPECT_TRUE(fs::exists(m_dir / "kez-qz-manager" / "KezDbManager.INI"));
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
