/*
 * Checks the XML settings file against the registry in both directions: what an export writes,
 * what an import accepts, and what stays untouched when either fails. The fixture points the
 * registry at database files in a temporary folder, so tests build a tree with SetValue and
 * SetText, run CVRegistryExportImport on it and compare whole-tree snapshots taken before and
 * after. Files are put together as text with Document, and trees read from them are compared
 * through Dump. Hooks make a chosen registry write fail or let a second process change the tree in
 * mid-walk; they are process-wide, so each has to be removed before the registry is used for
 * checking.
 */
#include "base/utilities/VRegistryExportImport.h"

#include "base/platform/win/Registry.h"
#include "base/platform/win/RegistryTransaction.h"
#include "base/platform/win/SafeFile.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"

#include "support/SteppedChild.h"
#include "support/TestEnvironment.h"
#include "support/TraceLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<BYTE>;
// Every key (path ending in '\') and value (path ':' name) below the settings base, with
// names in the case they were stored in, so equal snapshots mean an equal tree.
using Snapshot = std::map<std::wstring, std::pair<DWORD, Bytes>>;

// The one subtree the settings file carries. Its parent is the settings base that the snapshots
// start from, so keys beside this one show up there too.
const std::wstring kManager = L"SOFTWARE\\talmo\\kez|db\\manager";

// The bytes of a stored string include its terminating null, hence size() + 1: L"k" gives two
// wchar_t. c_str() guarantees that the null is there to be read.
Bytes WideBytes(const std::wstring& text)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(text.c_str());
    return Bytes(p, p + (text.size() + 1) * sizeof(wchar_t));
}

// Builds the REG_MULTI_SZ form: each string ends in a null and WideBytes adds the one that closes
// the list. {"a"} becomes a, null, null, and an empty list is a single null.
Bytes MultiBytes(const std::vector<std::wstring>& strings)
{
    std::wstring all;
    for (const std::wstring& s : strings)
        all += s + L'\0';
    return WideBytes(all);
}

// Writes the number low byte first whatever the host's byte order: a 32-bit 7 gives 07 00 00 00.
// The value is widened to 64 bits before the shift, so shifts of up to 56 bits are defined for
// every size used.
template <typename T> Bytes NumberBytes(T value)
{
    Bytes bytes(sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<BYTE>(static_cast<std::uint64_t>(value) >> (8 * i));
    return bytes;
}

// Creates the key along with any missing parents and then sets one value. A failed ASSERT leaves
// only this helper, not the calling test, though the test still counts as failed.
void SetValue(const std::wstring& path, const std::wstring& name, DWORD type, const Bytes& data)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // EXPECT rather than ASSERT, so the key is closed below even when setting the value fails.
    // Empty data goes in as a null pointer with size 0.
    EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, type, data.empty() ? nullptr : data.data(),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void SetText(const std::wstring& path, const std::wstring& name, const std::wstring& text)
{
    SetValue(path, name, REG_SZ, WideBytes(text));
}

// Adds one key, its values and then its subkeys to the snapshot. path is relative to the settings
// base and only builds the map's entries; the key itself is opened by name below parent.
void TakeSnapshot(HKEY parent, const std::wstring& name, const std::wstring& path, Snapshot& snapshot)
{
    HKEY key = nullptr;
    // A key that cannot be opened adds nothing, so a missing tree gives an empty snapshot.
    if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    // The key gets an entry of its own, with type 0 and no data, so that a key without values
    // still counts when two trees are compared.
    snapshot[path + L"\\"] = {};
    // Names are gathered first and visited after both enumerations are done.
    std::vector<std::wstring> subKeys;
    for (DWORD i = 0;; ++i) {
        wchar_t buffer[1024];
        // In and out: the call takes the buffer's capacity and leaves the name's length without
        // its null, so it has to be set again for every call.
        DWORD length = 1024;
        if (RegEnumKeyExW(key, i, buffer, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        subKeys.emplace_back(buffer, length);
    }
    for (DWORD i = 0;; ++i) {
        wchar_t buffer[1024];
        DWORD length = 1024;
        DWORD type = 0;
        DWORD size = 0;
        // The first call passes no data buffer and learns the size; the second fetches the bytes
        // into a buffer of that size.
        if (RegEnumValueW(key, i, buffer, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        Bytes data(size);
        // The first call replaced the capacity with the length of the name, and the same name
        // would no longer fit with its null.
        length = 1024;
        EXPECT_EQ(RegEnumValueW(key, i, buffer, &length, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        snapshot[path + L":" + std::wstring(buffer, length)] = {type, data};
    }
    for (const std::wstring& sub : subKeys)
        TakeSnapshot(key, sub, path + L"\\" + sub, snapshot);
    RegCloseKey(key);
}

Snapshot TakeSnapshot()
{
    Snapshot snapshot;
    TakeSnapshot(HKEY_CURRENT_USER, L"SOFTWARE\\talmo\\kez|db", L"", snapshot);
    return snapshot;
}

// Wraps a body in the root element. The default header is one that passes all header checks; tests
// of those checks hand in their own attributes.
std::string
Document(const std::string& body,
         const std::string& header =
             R"(Type="Kez QZ Manager Registry" Version="1.0.1.0" Computer="PC-1" User="anna" Time="1700000000")")
{
    return "<?xml version=\"1.0\"?>\n<Talmo-Document " + header + ">\n" + body + "\n</Talmo-Document>\n";
}

// The tree as text: name{subkeys}[name:letter=text;...].
std::string Dump(const SRegistryKeyNode& node)
{
    // Subkeys come first, then values, both in the order they are stored: a key x holding one
    // empty subkey a, next to a key y with the string w = 2, gives
    // manager{x{a{}[]}[],y{}[w:S=2]}[].
    std::string text = kez::utils::WideToUtf8(node.name) + "{";
    for (std::size_t i = 0; i < node.subKeys.size(); ++i)
        text += (i > 0 ? "," : "") + Dump(node.subKeys[i]);
    text += "}[";
    for (std::size_t i = 0; i < node.values.size(); ++i) {
        std::string letter;
        // A type without a letter leaves the string empty and raises an error report, so dumping
        // such a tree would also change ReportCount().
        CVRegistryExportImport::TypeToLetter(node.values[i].type, letter);
        text +=
            (i > 0 ? ";" : "") + kez::utils::WideToUtf8(node.values[i].name) + ":" + letter + "=" + node.values[i].text;
    }
    return text + "]";
}

// Gives each test an empty registry of its own in a temporary folder and clears the error reports,
// so that counts start at 0.
class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = kez::test::TestEnvironment::MakeTempDir("settingsfile");
        const fs::path user = m_dir / "registry" / "user.db";
        const fs::path machine = m_dir / "registry" / "machine.db";
        // The paths are captured by value because the provider is called long after SetUp has
        // returned. Any root other than the current user's goes to the machine file.
        kez::win::SetRegistryFileProvider([user, machine](kez::win::RegistryRoot root) {
            return root == kez::win::RegistryRoot::CurrentUser ? user : machine;
        });
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::ResetReportStateForTests();
    }

    // Removes every hook and fault plan itself, since a test that ends early at an ASSERT does not
    // reach its own clean-up lines.
    void TearDown() override
    {
        kez::win::SetRegistryReadHook(nullptr);
        kez::win::SetRegistryWriteFaultHook(nullptr);
        kez::win::SafeFile::SetFaultPlan(std::nullopt);
        // This thread's connections are closed while the provider is still in place, before the
        // redirection to this test's files is dropped.
        kez::win::CloseThreadRegistryConnections();
        kez::win::SetRegistryFileProvider(nullptr);
        KezDebug::GetRecordingErrorReportUi().Reset();
    }

    std::wstring WriteFile(const std::string& name, const std::string& content) const
    {
        const fs::path path = m_dir / name;
        // Binary mode keeps null bytes and line ends as given, and a file of the same name is
        // replaced. The stream is a temporary, so the content is flushed and the file closed
        // before the path is returned.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        return kez::utils::Utf8ToWide(path.string());
    }

    std::wstring PathOf(const std::string& name) const { return kez::utils::Utf8ToWide((m_dir / name).string()); }

    // A file that cannot be opened reads as an empty string.
    static std::string ReadFile(const std::wstring& path)
    {
        std::ifstream in(kez::utils::WideToUtf8(path), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A small settings tree that imports must leave alone when they fail.
    static void WriteOldTree()
    {
        // Starts from nothing, so loops can call this in every round and get the same three values
        // each time. The result is ignored because the key may not exist yet.
        SHDeleteKeyW(HKEY_CURRENT_USER, kManager.c_str());
        SetText(kManager + L"\\options\\general", L"Old", L"kept");
        SetValue(kManager + L"\\options\\general", L"Count", REG_DWORD, NumberBytes<std::uint32_t>(7));
        SetValue(kManager + L"\\settings\\Layout", L"State", REG_BINARY, Bytes{1, 2, 3});
    }

    // Reports recorded since SetUp. The tests use it to show that a bad file is answered with an
    // error code and does not count as a failed check of the program.
    static std::size_t ReportCount() { return KezDebug::GetRecordingErrorReportUi().GetReportCount(); }

    fs::path m_dir;
};

TEST_F(SettingsFileTest, ExportAndImportRestoreTheWholeTree)
{
    // Values far beyond ordinary settings: 200000 characters of text here and 1 MiB of binary data
    // below.
    std::wstring longText;
    for (int i = 0; i < 200000; ++i)
        longText += static_cast<wchar_t>(L'a' + i % 26);
    Bytes longBinary(1 << 20);
    // A fixed arithmetic pattern: the bytes vary along the data but are the same on every run.
    for (std::size_t i = 0; i < longBinary.size(); ++i)
        longBinary[i] = static_cast<BYTE>((i * 2654435761u) >> 13);

    SetText(kManager + L"\\options\\import\\general", L"TempBaseDir", L"C:\\Temp");
    // An empty name is the key's default value, which is a value like others and must come back as
    // well.
    SetText(kManager + L"\\options\\import\\general", L"", L"the unnamed value");
    SetText(kManager + L"\\options\\import\\general", L"Empty", L"");
    // Covers what an XML attribute must escape. The tab matters too: a parser turns a raw tab in
    // an attribute into a blank, so the text survives only if the tab is written as a reference.
    SetText(kManager + L"\\MixedCase\\SubKeyÄ", L"Ümlaut-名前", L"Grüße 日本 \U0001F600 \"<&>' \t tab");
    SetText(kManager + L"\\MixedCase\\SubKeyÄ", L"Long", longText);
    SetValue(kManager + L"\\Numbers", L"Zero", REG_DWORD, NumberBytes<std::uint32_t>(0));
    SetValue(kManager + L"\\Numbers", L"Max", REG_DWORD, NumberBytes<std::uint32_t>(0xFFFFFFFFu));
    // The first of five values here whose type the file does not carry; the others are Small,
    // List, NoItems and Expand.
    SetValue(kManager + L"\\Numbers", L"Big", REG_QWORD, NumberBytes<std::uint64_t>(0xFFFFFFFFFFFFFFFFull));
    SetValue(kManager + L"\\Numbers", L"Small", REG_QWORD, NumberBytes<std::uint64_t>(5));
    SetValue(kManager + L"\\Binary", L"Nothing", REG_BINARY, Bytes{});
    SetValue(kManager + L"\\Binary", L"Few", REG_BINARY, Bytes{0, 1, 0xFF});
    SetValue(kManager + L"\\Binary", L"Long", REG_BINARY, longBinary);
    SetValue(kManager + L"\\Strings", L"List", REG_MULTI_SZ, MultiBytes({L"one", L"zwei-ü", L"three"}));
    SetValue(kManager + L"\\Strings", L"NoItems", REG_MULTI_SZ, MultiBytes({}));
    SetValue(kManager + L"\\Strings", L"Expand", REG_EXPAND_SZ, WideBytes(L"%HOME%/data"));
    std::wstring deep = kManager;
    for (int i = 0; i < 20; ++i)
        deep += L"\\Level" + std::to_wstring(i);
    SetText(deep, L"Bottom", L"yes");
    // Keys outside the settings tree are not the file's business.
    SetText(L"SOFTWARE\\talmo\\kez|db\\other", L"Foreign", L"stays");
    // The file carries REG_SZ, REG_DWORD and REG_BINARY only; the rest is lost.
    Snapshot before = TakeSnapshot();
    // Counted while the uncarried values are taken out of the expected tree, then compared with
    // the number of log lines the export writes.
    std::size_t otherTypes = 0;
    for (auto it = before.begin(); it != before.end();) {
        const DWORD type = it->second.first;
        // Key entries end in a backslash and are kept whatever their type field says; for values
        // the type decides.
        const bool carried = it->first.back() == L'\\' || type == REG_SZ || type == REG_DWORD || type == REG_BINARY;
        otherTypes += carried ? 0 : 1;
        it = carried ? std::next(it) : before.erase(it);
    }
    ASSERT_EQ(otherTypes, 5u);

    const std::wstring file = PathOf("all.kqzms");
    const std::uint64_t time = 1700000123;
    {
        // The capture covers the export alone, so the counts below belong to this one call.
        kez::test::TraceLogCapture log;
        ASSERT_TRUE(CVRegistryExportImport::Export(file, L"Rechner-ü", L"Jürgen", &time));
        EXPECT_EQ(log.CountHolding("Settings export skips value"), otherTypes);
        for (const char* name : {"'Big'", "'Small'", "'List'", "'NoItems'", "'Expand'"})
            EXPECT_EQ(log.CountHolding(name), 1u) << name;
    }
    const std::string written = ReadFile(file);
    for (const char* letter : {"T=\"X\"", "T=\"Q\"", "T=\"M\""})
        EXPECT_EQ(written.find(letter), std::string::npos) << letter;
    struct stat info
    {
    };
    // The exported settings may be read and written by their owner and nobody else.
    ASSERT_EQ(::stat(kez::utils::WideToUtf8(file).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::wstring computer;
    std::wstring user;
    std::uint64_t readTime = 0;
    EXPECT_EQ(CVRegistryExportImport::ReadSettingsFileHeader(file, &computer, &user, &readTime), 0);
    EXPECT_EQ(computer, L"Rechner-ü");
    EXPECT_EQ(user, L"Jürgen");
    EXPECT_EQ(readTime, time);

    // Changes made after the export are all undone by the import.
    SetText(kManager + L"\\options\\import\\general", L"TempBaseDir", L"changed");
    // Removes the key itself along with its values, so the import has to create it again. The two
    // lines after it add a key and a value that are not in the file.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, (kManager + L"\\Numbers").c_str()), ERROR_SUCCESS);
    SetText(kManager + L"\\Stale\\Deeper", L"Extra", L"gone after import");
    SetText(kManager, L"RootExtra", L"gone after import");
    // Makes sure the tree really differs before the import, as otherwise an import that does
    // nothing would pass.
    ASSERT_NE(TakeSnapshot(), before);

    int code = -1;
    ASSERT_TRUE(CVRegistryExportImport::Import(file, &code));
    EXPECT_EQ(code, 0);
    const Snapshot after = TakeSnapshot();
    // Equal sizes plus every expected entry found means that nothing extra was left behind. Going
    // entry by entry names the path that differs, which a comparison of the two maps would not.
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [path, value] : before) {
        const auto found = after.find(path);
        ASSERT_NE(found, after.end()) << kez::utils::WideToUtf8(path);
        EXPECT_EQ(found->second.first, value.first) << kez::utils::WideToUtf8(path);
        EXPECT_TRUE(found->second.second == value.second) << kez::utils::WideToUtf8(path);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(SettingsFileTest, TheFileHasTheDocumentedLayout)
{
    SRegistryKeyNode tree;
    tree.name = L"manager";
    // The members are name, subkeys and values, in that order. The keys are built from the inside
    // out because push_back copies: whatever is added to general after it went into import would
    // be missing from the file.
    SRegistryKeyNode options{L"options", {}, {}};
    SRegistryKeyNode import{L"import", {}, {}};
    SRegistryKeyNode general{L"general", {}, {{L"TempBaseDir", REG_SZ, "C:\\Temp"}, {L"N", REG_DWORD, "42"}}};
    import.subKeys.push_back(general);
    options.subKeys.push_back(import);
    tree.subKeys.push_back(options);
    tree.values.push_back({L"Raw", REG_BINARY, "AAH/"});

    const std::wstring file = PathOf("layout.kqzms");
    const std::uint64_t time = 1700000000;
    ASSERT_TRUE(CVRegistryExportImport::WriteSettingsFile(file, L"PC-1", L"anna", &time, tree));
    // Compares the whole file byte for byte: one tab per level, attributes in a fixed order, and
    // subkeys before the values of the same key, which is why Raw comes last.
    EXPECT_EQ(ReadFile(file), "<?xml version=\"1.0\"?>\n"
                              "<Talmo-Document Type=\"Kez QZ Manager Registry\" Version=\"1.0.1.0\" Computer=\"PC-1\" "
                              "User=\"anna\" Time=\"1700000000\">\n"
                              "\t<K N=\"manager\">\n"
                              "\t\t<K N=\"options\">\n"
                              "\t\t\t<K N=\"import\">\n"
                              "\t\t\t\t<K N=\"general\">\n"
                              "\t\t\t\t\t<E N=\"TempBaseDir\" T=\"S\" V=\"C:\\Temp\" />\n"
                              "\t\t\t\t\t<E N=\"N\" T=\"D\" V=\"42\" />\n"
                              "\t\t\t\t</K>\n"
                              "\t\t\t</K>\n"
                              "\t\t</K>\n"
                              "\t\t<E N=\"Raw\" T=\"B\" V=\"AAH/\" />\n"
                              "\t</K>\n"
                              "</Talmo-Document>\n");

    // Empty names and a time of 0 stand for this computer, this user and now.
    ASSERT_TRUE(CVRegistryExportImport::WriteSettingsFile(file, L"", L"", nullptr, tree));
    // The file is read back instead of compared as text, because the computer, user and time now
    // depend on the machine and the moment.
    std::wstring computer;
    std::wstring user;
    std::uint64_t readTime = 0;
    EXPECT_EQ(CVRegistryExportImport::ReadSettingsFileHeader(file, &computer, &user, &readTime), 0);
    EXPECT_FALSE(computer.empty());
    EXPECT_FALSE(user.empty());
    // Only a lower bound can be checked for the current time; the fixed time of the first file
    // serves as one.
    EXPECT_GT(readTime, time);
}

TEST_F(SettingsFileTest, ExportFailsWithoutTheBaseKeyOrAWritableFile)
{
    const std::wstring file = PathOf("none.kqzms");
    // Nothing has been stored yet, so even the settings base is missing; the export fails and
    // leaves no file behind.
    EXPECT_FALSE(CVRegistryExportImport::Export(file, L"PC", L"me", nullptr));
    EXPECT_FALSE(fs::exists(m_dir / "none.kqzms"));

    // A missing manager key still gives a file, with an empty tree.
    SetText(L"SOFTWARE\\talmo\\kez|db\\other", L"x", L"1");
    ASSERT_TRUE(CVRegistryExportImport::Export(file, L"PC", L"me", nullptr));
    SRegistryKeyNode tree;
    ASSERT_TRUE(CVRegistryExportImport::ReadSettingsFile(file, "manager", tree));
    EXPECT_EQ(Dump(tree), "manager{}[]");

    // A write that fails part-way leaves the earlier file as it was.
    SetText(kManager, L"v", L"1");
    // Read after the tree was given a new value but before the next export, so this is still the
    // file with the empty tree. A new export that got through would differ from it.
    const std::string earlier = ReadFile(file);
    // The first line, the XML declaration, is already 22 bytes long with its line end, so a limit
    // of 20 breaks the write off inside it.
    kez::win::SafeFile::SetFaultPlan(kez::win::SafeFile::FaultPlan{.failAfterBytes = 20});
    EXPECT_FALSE(CVRegistryExportImport::Export(file, L"PC", L"me", nullptr));
    // Lifted before the next check, so the export into a missing folder fails for that reason
    // alone.
    kez::win::SafeFile::SetFaultPlan(std::nullopt);
    EXPECT_EQ(ReadFile(file), earlier);
    EXPECT_FALSE(CVRegistryExportImport::Export(PathOf("no-such-folder/x.kqzms"), L"PC", L"me", nullptr));
}

TEST_F(SettingsFileTest, HeaderChecksGiveTheirCodes)
{
    // The smallest body that passes: the checks also want a manager key, so cases about the
    // attributes need one to get past the last check.
    const std::string key = R"(<K N="manager"/>)";
    struct Case
    {
        // The defaults for the three names and the time stand in for cases that expect an error,
        // where they are not compared.
        const char* label;
        std::string content;
        int code;
        std::wstring computer = L"";
        std::wstring user = L"";
        std::uint64_t time = 0;
    };
    const std::string valid = Document(key);
    const std::vector<Case> cases = {
        {"valid", valid, 0, L"PC-1", L"anna", 1700000000},
        {"no time", Document(key, R"(Type="Kez QZ Manager Registry" Version="1.0.1.0" Computer="PC-1" User="anna")"), 0,
         L"PC-1", L"anna", 0},
        {"non-ASCII names",
         Document(key,
                  R"(Type="Kez QZ Manager Registry" Version="1.0.1.0" Computer="Rechner-ü" User="Jürgen" Time="5")"),
         0, L"Rechner-ü", L"Jürgen", 5},
        {"older version",
         Document(key, R"(Type="Kez QZ Manager Registry" Version="1.0.0.9" Computer="a" User="b" Time="x")"), 0, L"a",
         L"b", 0},
        {"unreadable version counts as old",
         Document(key, R"(Type="Kez QZ Manager Registry" Version="garbage" Computer="a" User="b")"), 0, L"a", L"b", 0},
        {"type in another case",
         Document(key, R"(Type="kez qz manager registry" Version="1.0.1.0" Computer="a" User="b")"), 201},
        {"other root", "<Other Type=\"Kez QZ Manager Registry\" Version=\"1.0.1.0\" Computer=\"a\" User=\"b\"/>", 201},
        {"no version", Document(key, R"(Type="Kez QZ Manager Registry" Computer="a" User="b")"), 202},
        {"newer build", Document(key, R"(Type="Kez QZ Manager Registry" Version="1.0.1.1" Computer="a" User="b")"),
         203},
        {"newer major", Document(key, R"(Type="Kez QZ Manager Registry" Version="2.0" Computer="a" User="b")"), 203},
        {"no computer", Document(key, R"(Type="Kez QZ Manager Registry" Version="1.0.1.0" User="b")"), 204},
        {"no user", Document(key, R"(Type="Kez QZ Manager Registry" Version="1.0.1.0" Computer="a")"), 205},
        {"key name in another case", Document(R"(<K N="Manager"/>)"), 206},
        {"no key", Document(""), 206},
        {"not XML", "settings, but not XML", 101},
        {"empty", "", 101},
        {"truncated", valid.substr(0, valid.size() / 2), 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::wstring file = WriteFile("header.kqzms", c.content);
        // Starts from values no valid case expects, so an output that was not written shows up,
        // also where the right answer is a time of 0.
        std::wstring computer = L"unset";
        std::wstring user = L"unset";
        std::uint64_t time = 99;
        EXPECT_EQ(CVRegistryExportImport::ReadSettingsFileHeader(file, &computer, &user, &time), c.code);
        if (c.code == 0) {
            EXPECT_EQ(computer, c.computer);
            EXPECT_EQ(user, c.user);
            EXPECT_EQ(time, c.time);
        }
    }
    // A missing file and a folder in place of a file both give the code of a file that cannot be
    // parsed.
    EXPECT_EQ(CVRegistryExportImport::ReadSettingsFileHeader(PathOf("missing.kqzms")), 101);
    EXPECT_EQ(CVRegistryExportImport::ReadSettingsFileHeader(kez::utils::Utf8ToWide(m_dir.string())), 101);
}

TEST_F(SettingsFileTest, ABrokenFileChangesNothingAndSaysWhy)
{
    struct Case
    {
        const char* label;
        std::string content;
        int code;
    };
    // 600 keys, one inside the other, to go beyond the nesting the reader allows; the round trip
    // above shows that more than 20 levels are fine.
    std::string deep;
    for (int i = 0; i < 600; ++i)
        deep += "<K N=\"k\">";
    for (int i = 0; i < 600; ++i)
        deep += "</K>";
    const auto inManager = [](const std::string& body) { return Document("<K N=\"manager\">" + body + "</K>"); };
    const std::string valid = inManager("<K N=\"new\"><E N=\"v\" T=\"S\" V=\"x\"/></K>");
    // 101 stands for text that cannot be parsed, 201 to 206 for the header checks, and 103 for
    // content beyond the limits. The two long names are one character over what the Windows
    // registry allows: 255 for a key and 16383 for a value.
    const std::vector<Case> cases = {
        {"truncated", valid.substr(0, valid.size() - 30), 101},
        {"not XML", "\x01\x02garbage", 101},
        {"type in another case",
         Document("<K N=\"manager\"/>", R"(Type="KEZ QZ MANAGER REGISTRY" Version="1.0.1.0" Computer="a" User="b")"),
         201},
        {"newer version",
         Document("<K N=\"manager\"/>", R"(Type="Kez QZ Manager Registry" Version="1.0.1.1" Computer="a" User="b")"),
         203},
        {"no manager key", Document("<K N=\"other\"/>"), 206},
        {"keys nested too deep", inManager(deep), 103},
        {"key name holding a backslash", inManager("<K N=\"a\\b\"/>"), 103},
        {"empty key name", inManager("<K N=\"\"/>"), 103},
        {"key name too long", inManager("<K N=\"" + std::string(256, 'k') + "\"/>"), 103},
        {"value name too long", inManager("<E N=\"" + std::string(16384, 'v') + "\" T=\"S\" V=\"\"/>"), 103},
    };
    WriteOldTree();
    // Taken once for all cases: each failed import must leave exactly this tree, so the next case
    // starts from it without writing it again.
    const Snapshot old = TakeSnapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::wstring file = WriteFile("broken.kqzms", c.content);
        int code = 0;
        EXPECT_FALSE(CVRegistryExportImport::Import(file, &code));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(TakeSnapshot(), old);
    }

    // Far too large to be a settings file: refused before it is read.
    const fs::path large = m_dir / "large.kqzms";
    {
        std::ofstream out(large, std::ios::binary);
        out << valid;
    }
    // Grows the file to one byte over the limit without writing that much data. The content would
    // not parse any more either, so code 102 instead of 101 shows that the size is checked first.
    fs::resize_file(large, CVRegistryExportImport::kMaxFileSize + 1);
    int code = 0;
    EXPECT_FALSE(CVRegistryExportImport::Import(kez::utils::Utf8ToWide(large.string()), &code));
    EXPECT_EQ(code, 102);
    EXPECT_EQ(CVRegistryExportImport::ReadSettingsFileHeader(kez::utils::Utf8ToWide(large.string())), 102);
    EXPECT_EQ(TakeSnapshot(), old);
    EXPECT_EQ(ReportCount(), 0u);

    // The same registry takes a sound file.
    ASSERT_TRUE(CVRegistryExportImport::Import(WriteFile("valid.kqzms", valid), &code));
    EXPECT_EQ(code, 0);
}

TEST_F(SettingsFileTest, AValueThatDoesNotFitItsTypeIsLeftOutAndTheRestImported)
{
    struct Case
    {
        const char* label;
        const char* type;
        const char* text;
    };
    // 4294967296 is one more than the largest 32-bit number. Base64 comes in groups of four
    // characters, so five are cut short. The line break is written as a reference because a parser
    // turns a raw one in an attribute into a blank.
    const std::vector<Case> cases = {
        {"dword not a number", "D", "12x"},
        {"dword empty", "D", ""},
        {"dword negative", "D", "-1"},
        {"dword over 32 bits", "D", "4294967296"},
        {"binary with junk", "B", "QUJD@@@@"},
        {"binary cut short", "B", "QUJDQ"},
        {"binary with a line break", "B", "QUJD&#10;QUJD"},
        {"a type the format does not have", "Q", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Written again for every case, since each successful import replaces the tree.
        WriteOldTree();
        // The bad value stands between two good ones and is followed by another key, so the checks
        // can tell a skipped value from a reading that stopped there.
        const std::wstring file = WriteFile(
            "odd.kqzms", Document(std::string(R"(<K N="manager"><K N="k"><E N="before" T="S" V="1"/><E N="bad" T=")") +
                                  c.type + "\" V=\"" + c.text +
                                  R"("/><E N="after" T="D" V="2"/></K><K N="next"><E N="v" T="B" V="AQID"/></K></K>)"));
        kez::test::TraceLogCapture log;
        int code = -1;
        // Unlike a malformed document, a value that cannot be converted does not fail the import;
        // it is left out, and a log line naming the value and its key is the trace it leaves.
        ASSERT_TRUE(CVRegistryExportImport::Import(file, &code));
        EXPECT_EQ(code, 0);
        const Snapshot snapshot = TakeSnapshot();
        EXPECT_EQ(snapshot.count(L"\\manager\\k:before"), 1u);
        EXPECT_EQ(snapshot.count(L"\\manager\\k:bad"), 0u);
        EXPECT_EQ(snapshot.count(L"\\manager\\k:after"), 1u);
        EXPECT_EQ(snapshot.count(L"\\manager\\next:v"), 1u);
        // The import replaced the old tree.
        EXPECT_EQ(snapshot.count(L"\\manager\\options\\general:Old"), 0u);
        EXPECT_EQ(log.CountHolding("Settings import skips value 'bad' of key 'k'"), 1u);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(SettingsFileTest, MalformedElementsEndTheReadingOfTheirKeyOnly)
{
    struct Case
    {
        const char* label;
        std::string body;
        std::string tree;
    };
    // In the first case the nameless key ends the reading of x: a came before it and stays, b and
    // the value v are lost, while the sibling y is read in full. An incomplete value likewise ends
    // the values of its key, but an unknown type letter costs just that one value, so c after it
    // is still read.
    const std::vector<Case> cases = {
        {"a nameless key drops its key's later subkeys and values",
         R"(<K N="x"><K N="a"/><K/><K N="b"/><E N="v" T="S" V="1"/></K><K N="y"><E N="w" T="S" V="2"/></K>)",
         "manager{x{a{}[]}[],y{}[w:S=2]}[]"},
        {"a value without an attribute ends the key's values",
         R"(<E N="a" T="S" V="1"/><E N="b" T="S"/><E N="c" T="S" V="3"/>)", "manager{}[a:S=1]"},
        {"an unknown type letter is left out alone",
         R"(<E N="a" T="Z" V="1"/><E N="b" T="s" V="2"/><E N="c" T="D" V="3"/><E N="d" T="SD" V="4"/>)",
         "manager{}[c:D=3]"},
        {"every type letter of the format, and no other",
         R"(<E N="s" T="S" V="t"/><E N="x" T="X" V="%A%"/><E N="d" T="D" V="4294967295"/><E N="q" T="Q" V="18446744073709551615"/><E N="b" T="B" V=""/><E N="m" T="M" V="YQBiAA=="/>)",
         "manager{}[s:S=t;d:D=4294967295;b:B=]"},
        {"other elements, comments and text are ignored", R"(<!-- note --><Other N="o"/>text<K N="k"/>)",
         "manager{k{}[]}[]"},
        {"escaped text is decoded", R"(<E N="&quot;q&quot;" T="S" V="a &lt;&amp;&gt; b"/>)",
         "manager{}[\"q\":S=a <&> b]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::wstring file = WriteFile("rules.kqzms", Document("<K N=\"manager\">" + c.body + "</K>"));
        SRegistryKeyNode tree;
        int code = -1;
        ASSERT_TRUE(CVRegistryExportImport::ReadSettingsFile(file, "manager", tree, &code));
        EXPECT_EQ(code, 0);
        // The dump shows subkeys, values and their order at once, so something read too much fails
        // the check as much as something missing.
        EXPECT_EQ(Dump(tree), c.tree);
    }
}

TEST_F(SettingsFileTest, EntitiesAreNeverExpanded)
{
    // One entity is declared with its text and one refers to a file on the machine. A reader that
    // expanded them would put the text or the file's content into a setting.
    const std::string content = "<?xml version=\"1.0\"?>\n"
                                "<!DOCTYPE Talmo-Document [\n"
                                "<!ENTITY inner \"expanded\">\n"
                                "<!ENTITY outer SYSTEM \"file:///etc/passwd\">\n"
                                "]>\n"
                                "<Talmo-Document Type=\"Kez QZ Manager Registry\" Version=\"1.0.1.0\" Computer=\"a\" "
                                "User=\"b\"><K N=\"manager\"><E N=\"v\" T=\"S\" V=\"&inner;&outer;\"/></K>"
                                "</Talmo-Document>";
    SRegistryKeyNode tree;
    ASSERT_TRUE(CVRegistryExportImport::ReadSettingsFile(WriteFile("entities.kqzms", content), "manager", tree));
    // Both references stay in the value as they were typed, and the declaration itself is no
    // reason to refuse the file.
    EXPECT_EQ(Dump(tree), "manager{}[v:S=&inner;&outer;]");
}

// The document in UTF-16LE with a byte order mark.
std::string Utf16(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    // Each character becomes two bytes, low byte first: 'A' gives 41 00. This is right for ASCII
    // input only, as the bytes of a longer UTF-8 sequence would each turn into a character of
    // their own.
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST_F(SettingsFileTest, ReferencesToCharactersNoTextCanHoldAreRefused)
{
    const auto value = [](const std::string& text) {
        return Document("<K N=\"manager\"><E N=\"v\" T=\"S\" V=\"" + text + "\"/></K>");
    };
    const auto name = [](const std::string& text) {
        return Document("<K N=\"manager\"><K N=\"a" + text + "b\"/></K>");
    };
    // Zero in both notations, a lone surrogate, the number after Unicode's last character 10FFFF,
    // and 2^32 + 1. The last would wrap to 1 in 32 bits, and 1 is accepted further down, so it
    // catches an overflow while the digits are read.
    for (const std::string reference : {"&#0;", "&#x0;", "&#xD800;", "&#x110000;", "&#4294967297;"}) {
        // The same reference is tried in a value, in a key name and in a UTF-16 file, so the check
        // must not depend on the place or the encoding.
        for (const std::string& content :
             {value("a" + reference + "b"), name(reference), Utf16(value("a" + reference + "b"))}) {
            SCOPED_TRACE(content);
            SRegistryKeyNode tree;
            int code = 0;
            EXPECT_FALSE(
                CVRegistryExportImport::ReadSettingsFile(WriteFile("ref.kqzms", content), "manager", tree, &code));
            EXPECT_EQ(code, CVRegistryExportImport::eCannotParse);
            // Reading the header alone refuses the file as well, although the reference stands
            // outside the header.
            EXPECT_EQ(CVRegistryExportImport::ReadSettingsFileHeader(PathOf("ref.kqzms")),
                      CVRegistryExportImport::eCannotParse);
        }
    }
    // The two ends of the accepted range, 1 and 10FFFF, which keeps the refusal above from being
    // too strict.
    for (const std::string& content : {value("a&#1;b&#x10FFFF;"), Utf16(value("a&#1;b&#x10FFFF;"))}) {
        SCOPED_TRACE(content);
        SRegistryKeyNode tree;
        ASSERT_TRUE(CVRegistryExportImport::ReadSettingsFile(WriteFile("ref.kqzms", content), "manager", tree));
        // The literal is split because a b straight after \x01 would be read as one more hex
        // digit. The last four bytes are 10FFFF in UTF-8.
        EXPECT_EQ(Dump(tree), "manager{}[v:S=a\x01"
                              "b\xF4\x8F\xBF\xBF]");
    }
}

TEST_F(SettingsFileTest, NothingButBlanksMayFollowTheRootElement)
{
    const std::string body = "<K N=\"manager\"><E N=\"v\" T=\"S\" V=\"x\"/></K>";
    const std::string valid = Document(body);
    // Comments and processing instructions after the root are refused too, although XML itself
    // allows them there. The substr calls cut off the XML declaration, so one entry has a complete
    // second root element and another has text in front of the first.
    const std::vector<std::string> refused = {
        valid + "junk",
        valid + "<K N=\"manager\"/>",
        valid + valid.substr(valid.find("<Talmo-Document")),
        valid + "<!-- after -->",
        valid + "<?pi after?>",
        valid + "<![CDATA[x]]>",
        valid + "\n\t \x01",
        "junk" + valid.substr(valid.find("<Talmo-Document")),
        Utf16(valid + "junk"),
    };
    for (const std::string& content : refused) {
        SCOPED_TRACE(content);
        const std::wstring file = WriteFile("after.kqzms", content);
        SRegistryKeyNode tree;
        int code = 0;
        EXPECT_FALSE(CVRegistryExportImport::ReadSettingsFile(file, "manager", tree, &code));
        EXPECT_EQ(code, CVRegistryExportImport::eCannotParse);
        EXPECT_EQ(CVRegistryExportImport::ReadSettingsFileHeader(file), CVRegistryExportImport::eCannotParse);
    }
    // The limit is on what follows the root: comments and processing instructions before it or
    // inside it are accepted, and so are blanks and line ends after it.
    const std::vector<std::string> accepted = {
        valid,
        valid + "\n\r\n\t  \n",
        "<!-- before --><?pi before?>\n" + valid.substr(valid.find("<Talmo-Document")),
        Utf16(valid + "\r\n"),
        Document("<!-- inside --><?pi inside?>" + body),
    };
    for (const std::string& content : accepted) {
        SCOPED_TRACE(content);
        SRegistryKeyNode tree;
        int code = 0;
        EXPECT_TRUE(
            CVRegistryExportImport::ReadSettingsFile(WriteFile("after.kqzms", content), "manager", tree, &code));
        EXPECT_EQ(Dump(tree), "manager{}[v:S=x]");
    }
}

TEST_F(SettingsFileTest, ValuesAreCappedPerKeyAndInAll)
{
    // keys keys under the manager key with the given number of values each.
    const auto file = [](std::size_t keys, std::size_t valuesEach, std::size_t ownValues) {
        std::string body = "<K N=\"manager\">";
        for (std::size_t k = 0; k < keys; ++k) {
            body += "<K N=\"k" + std::to_string(k) + "\">";
            for (std::size_t v = 0; v < valuesEach; ++v)
                body += "<E N=\"v" + std::to_string(v) + "\" T=\"D\" V=\"1\"/>";
            body += "</K>";
        }
        // The manager key's own values come after all subkeys, so in the last case below it is the
        // final value of the file that goes over the total.
        for (std::size_t v = 0; v < ownValues; ++v)
            body += "<E N=\"o" + std::to_string(v) + "\" T=\"S\" V=\"\"/>";
        return Document(body + "</K>");
    };
    constexpr std::size_t perKey = CVRegistryExportImport::kMaxValuesPerKey;
    constexpr std::size_t inAll = CVRegistryExportImport::kMaxValues;
    // The cases at the total cap fill inAll / perKey keys with perKey values each. If the division
    // left a remainder, that file would stay below the cap and the case would not test the limit.
    static_assert(inAll % perKey == 0);
    struct Case
    {
        const char* label;
        std::string content;
        bool read;
    };
    // Both caps are tried at the limit and one above it. In the last case no key holds more than
    // it may; the single extra value under the manager key breaks the total alone.
    const std::vector<Case> cases = {
        {"a key at the cap", file(1, perKey, 0), true},
        {"a key beyond the cap", file(1, perKey + 1, 0), false},
        {"the manager key beyond the cap", file(0, 0, perKey + 1), false},
        {"the file at the cap", file(inAll / perKey, perKey, 0), true},
        {"the file beyond the cap", file(inAll / perKey, perKey, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SRegistryKeyNode tree;
        int code = 0;
        EXPECT_EQ(CVRegistryExportImport::ReadSettingsFile(WriteFile("many.kqzms", c.content), "manager", tree, &code),
                  c.read);
        EXPECT_EQ(code, c.read ? CVRegistryExportImport::eSuccess : CVRegistryExportImport::eBeyondLimits);
        if (!c.read) {
            // The limit may be met after many values were already read; none of them may be left
            // in the caller's tree.
            EXPECT_TRUE(tree.values.empty() && tree.subKeys.empty()) << "a file beyond the caps gives no tree";
        }
    }
}

TEST_F(SettingsFileTest, AWriteFailingPartWayLeavesTheOldTree)
{
    // Four values in nested keys, enough for the import to make several separate writes that can
    // fail one by one.
    const std::string content =
        Document(R"(<K N="manager"><K N="options"><K N="general"><E N="New" T="S" V="1"/><E N="Count" T="D" V="9"/>)"
                 R"(</K></K><K N="settings"><E N="Blob" T="B" V="AQID"/><E N="Other" T="S" V="x"/></K></K>)");
    const std::wstring file = WriteFile("new.kqzms", content);

    std::atomic<int> writes{0};
    // Done before the hook is set, so the writes of the old tree are not counted.
    WriteOldTree();
    // Returning 0 lets the write go ahead; this first import just counts how many there are and
    // gives the result to compare with at the end.
    kez::win::SetRegistryWriteFaultHook([&writes]() -> LONG {
        ++writes;
        return 0;
    });
    ASSERT_TRUE(CVRegistryExportImport::Import(file));
    kez::win::SetRegistryWriteFaultHook(nullptr);
    const Snapshot imported = TakeSnapshot();
    const int total = writes.load();
    ASSERT_GE(total, 6);

    // Fails the first, a middle and the last write: with six writes these are 1, 3 and 6. The last
    // is the hardest case, since everything before it has already been written.
    for (const int failing : {1, total / 2, total}) {
        SCOPED_TRACE(failing);
        WriteOldTree();
        const Snapshot old = TakeSnapshot();
        // Reset for every round, as the hook compares the running count with the number of the
        // write that is to fail.
        writes = 0;
        // Exactly one write fails and those after it would succeed, so the import has to act on
        // that single error instead of on a registry that has stopped working.
        kez::win::SetRegistryWriteFaultHook(
            [&writes, failing]() -> LONG { return ++writes == failing ? ERROR_WRITE_FAULT : 0; });
        int code = 0;
        EXPECT_FALSE(CVRegistryExportImport::Import(file, &code));
        // Removed at once, because the next round writes the old tree again and would otherwise be
        // counted or made to fail.
        kez::win::SetRegistryWriteFaultHook(nullptr);
        EXPECT_EQ(code, 209);
        EXPECT_EQ(TakeSnapshot(), old);
    }
    // The same file goes in cleanly afterwards and gives the same tree as the first time, so the
    // failed attempts left nothing behind.
    ASSERT_TRUE(CVRegistryExportImport::Import(file));
    EXPECT_EQ(TakeSnapshot(), imported);
}

TEST_F(SettingsFileTest, SiblingKeysOfOneNameShareTheirKey)
{
    const std::wstring file = WriteFile("dup.kqzms", Document(R"(<K N="manager"><K N="Dup"><E N="a" T="S" V="1"/></K>)"
                                                              R"(<K N="dup"><E N="b" T="S" V="2"/></K></K>)"));
    ASSERT_TRUE(CVRegistryExportImport::Import(file));
    const Snapshot snapshot = TakeSnapshot();
    // Registry names do not differ by case, so both elements lead to one key, which keeps the
    // spelling of the first. The snapshot's paths do compare by case, so finding b under Dup
    // proves it.
    EXPECT_EQ(snapshot.count(L"\\manager\\Dup:a"), 1u);
    EXPECT_EQ(snapshot.count(L"\\manager\\Dup:b"), 1u);
    // The file's fault is no failed check of the program's.
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(SettingsFileTest, TheStartUpCleanUpFolderIsNeverImported)
{
    // The value is left out at one place only, settings\import\general, here spelled in another
    // case. Its neighbour in the same key and a value of the same name in another key are ordinary
    // settings.
    const std::wstring file =
        WriteFile("temp.kqzms", Document(R"(<K N="manager"><K N="Settings"><K N="Import"><K N="General">)"
                                         R"(<E N="LRU-TempPath" T="S" V="/home/anna/kezimport"/>)"
                                         R"(<E N="LRU-ImportPath" T="S" V="/data/in"/>)"
                                         R"(</K></K></K><K N="other"><E N="LRU-TempPath" T="S" V="/x"/></K></K>)"));
    // A folder set on this machine before the import does not survive it either: the old tree is
    // replaced and the file's value is not put in its place.
    SetText(kManager + L"\\settings\\import\\general", L"LRU-TempPath", L"/run/user/kezimport-old");
    ASSERT_TRUE(CVRegistryExportImport::Import(file));
    const Snapshot snapshot = TakeSnapshot();
    EXPECT_EQ(snapshot.count(L"\\manager\\Settings\\Import\\General:LRU-ImportPath"), 1u);
    EXPECT_EQ(snapshot.count(L"\\manager\\Settings\\Import\\General:LRU-TempPath"), 0u);
    EXPECT_EQ(snapshot.count(L"\\manager\\other:LRU-TempPath"), 1u);
}

TEST_F(SettingsFileTest, TypeLetters)
{
    struct Case
    {
        const char* letter;
        DWORD type;
    };
    // Type 0 means that the letter is unknown. The letters of types the file does not carry are
    // among them, and so are a lower-case s and two letters in one.
    const std::vector<Case> cases = {{"S", REG_SZ}, {"D", REG_DWORD}, {"B", REG_BINARY}, {"Q", 0},  {"X", 0},
                                     {"M", 0},      {"s", 0},         {"", 0},           {"SD", 0}, {"Z", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(CVRegistryExportImport::LetterToType(c.letter), c.type);
        // Known types are also turned back into their letter, so the two functions cannot drift
        // apart.
        if (c.type != 0) {
            std::string letter;
            CVRegistryExportImport::TypeToLetter(c.type, letter);
            EXPECT_EQ(letter, c.letter);
        }
    }
    EXPECT_EQ(ReportCount(), 0u);
    // Starts with text in it to show that an unknown type clears the output. Unlike an unknown
    // letter, which a file may hold, an unknown type comes from the program's own code and raises
    // a report.
    std::string letter = "old";
    CVRegistryExportImport::TypeToLetter(REG_QWORD, letter);
    EXPECT_EQ(letter, "");
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.kind, KezDebug::eInvalidCaseValue);
}

// Runs walk while another process replaces the settings tree of kKeys keys Key<n> (value
// "v" = "old") by one of keys New<n> ("v" = "new"): the child commits its whole
// replacement at the walk's tenth enumeration step, while the walk waits for it.
constexpr int kKeys = 50;

void WalkWhileAnotherProcessReplacesTheTree(const std::function<void()>& walk)
{
    SHDeleteKeyW(HKEY_CURRENT_USER, kManager.c_str());
    for (int i = 0; i < kKeys; ++i)
        SetText(kManager + L"\\Key" + std::to_wstring(i), L"v", L"old");
    // The child starts without connections of ours.
    kez::win::CloseThreadRegistryConnections();
    // The lambda runs in the other process, so it makes no test checks there; it answers with one
    // character, d for done or f for failed, which is checked at the end.
    kez::test::SteppedChild child(1, [](int) {
        bool replaced = false;
        {
            // The delete and all the new keys belong to one transaction, so other processes see
            // either the whole old tree or the whole new one.
            kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
            replaced = transaction.Status() == ERROR_SUCCESS &&
                       SHDeleteKeyW(HKEY_CURRENT_USER, kManager.c_str()) == ERROR_SUCCESS;
            // The first failure ends the loop and skips the commit below, so a half-built
            // replacement is not published.
            for (int i = 0; replaced && i < kKeys; ++i) {
                const std::wstring path = kManager + L"\\New" + std::to_wstring(i);
                const std::wstring text = L"new";
                HKEY key = nullptr;
                replaced = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                           nullptr) == ERROR_SUCCESS &&
                           RegSetValueExW(key, L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
                RegCloseKey(key);
            }
            replaced = replaced && transaction.Commit() == ERROR_SUCCESS;
        }
        // Comes after the block, so the transaction is over before the connections it used are
        // closed.
        kez::win::CloseThreadRegistryConnections();
        return replaced ? 'd' : 'f';
    });
    // Leaves this helper without running the walk. The callers' results then keep their starting
    // values, which their own checks refuse.
    ASSERT_TRUE(child.Started());
    int steps = 0;
    char done = 0;
    // Called during the walk's enumeration. Every step but the tenth returns at once, so the
    // replacement happens a single time, when the walk has read some keys and not others.
    kez::win::SetRegistryReadHook([&] {
        if (++steps != 10)
            return;
        done = child.Ask();
    });
    walk();
    // The hook refers to locals of this function, so it has to go before they do, and the checks
    // that follow read the registry without it.
    kez::win::SetRegistryReadHook(nullptr);
    EXPECT_TRUE(child.Finish());
    // A shorter walk would have finished before the replacement, and the test would say nothing
    // about the two meeting.
    EXPECT_GE(steps, 10);
    EXPECT_EQ(done, 'd');
}

TEST_F(SettingsFileTest, AnExportDuringAnImportInAnotherProcessHoldsTheWholeOldTree)
{
    const std::wstring file = PathOf("during.kqzms");
    bool exported = false;
    WalkWhileAnotherProcessReplacesTheTree(
        [&] { exported = CVRegistryExportImport::Export(file, L"PC-1", L"anna", nullptr); });
    ASSERT_TRUE(exported);

    SRegistryKeyNode tree;
    ASSERT_TRUE(CVRegistryExportImport::ReadSettingsFile(file, "manager", tree));
    // The new tree has 50 keys as well, so the count shows that nothing is missing but not which
    // tree was read; the names and values below do that.
    ASSERT_EQ(tree.subKeys.size(), static_cast<std::size_t>(kKeys));
    for (const SRegistryKeyNode& key : tree.subKeys) {
        // Searching backwards from position 0 can match at the start only, so this asks whether
        // the name begins with Key.
        EXPECT_EQ(key.name.rfind(L"Key", 0), 0u) << kez::utils::WideToUtf8(key.name);
        ASSERT_EQ(key.values.size(), 1u);
        EXPECT_EQ(key.values[0].text, "old");
    }
    // The import in the other process did land.
    const Snapshot now = TakeSnapshot();
    EXPECT_EQ(now.count(L"\\manager\\New0:v"), 1u);
    EXPECT_EQ(now.count(L"\\manager\\Key0:v"), 0u);
}

TEST_F(SettingsFileTest, AWalkThatMeetsADeletedKeyFails)
{
    // Outside a snapshot the walk sees the delete, and says so instead of giving part of
    // the tree.
    LONG code = ERROR_SUCCESS;
    // Lives outside the lambda, like code, because the walk fills it while the helper is running
    // and the check comes after.
    SRegistryKeyNode tree;
    WalkWhileAnotherProcessReplacesTheTree([&] {
        HKEY base = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo\\kez|db", 0, KEY_READ, &base), ERROR_SUCCESS);
        tree.name = L"manager";
        // Called directly on an open key, in contrast to the whole export of the test before, so
        // the committed delete becomes visible to the walk in between.
        code = CVRegistryExportImport::ReadRegistryKey(base, tree);
        RegCloseKey(base);
    });
    // The exact code matters: an end of the enumeration taken for success would pass off a partial
    // tree as complete.
    EXPECT_EQ(code, static_cast<LONG>(ERROR_KEY_DELETED));
}

TEST_F(SettingsFileTest, ValuesOfOtherTypesAreLeftOutOfTheExport)
{
    SetValue(kManager, L"Kept", REG_SZ, WideBytes(L"k"));
    SetValue(kManager, L"BigEndian", REG_DWORD_BIG_ENDIAN, Bytes{0, 0, 0, 1});
    SetValue(kManager, L"None", REG_NONE, Bytes{1});
    SetValue(kManager, L"Expand", REG_EXPAND_SZ, WideBytes(L"%HOME%"));
    SetValue(kManager, L"List", REG_MULTI_SZ, MultiBytes({L"a"}));
    SetValue(kManager, L"Wide", REG_QWORD, NumberBytes<std::uint64_t>(1));
    // A short number counts as its low bytes.
    SetValue(kManager, L"Short", REG_DWORD, Bytes{0x34, 0x12});
    SRegistryKeyNode tree;
    kez::test::TraceLogCapture log;
    ASSERT_TRUE(
        CVRegistryExportImport::ReadRegistryTree(HKEY_CURRENT_USER, L"SOFTWARE\\talmo\\kez|db", L"manager", tree));
    // The two bytes 34 12 are read low byte first and filled up with zeros: 0x1234 is 4660.
    EXPECT_EQ(Dump(tree), "manager{}[Kept:S=k;Short:D=4660]");
    // Each uncarried value is named in the log exactly once, so a loss can be traced to the value
    // it concerns.
    for (const char* name : {"BigEndian", "None", "Expand", "List", "Wide"})
        EXPECT_EQ(log.CountHolding(std::string("Settings export skips value '") + name + "'"), 1u) << name;
    // With the parent key missing the read fails, whereas a missing manager key under an existing
    // parent still exports as an empty tree.
    EXPECT_FALSE(CVRegistryExportImport::ReadRegistryTree(HKEY_CURRENT_USER, L"SOFTWARE\\missing", L"manager", tree));
}

} // namespace
