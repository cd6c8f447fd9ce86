/*
 * Tests the registry accessors against a registry kept in files, one for the current user and one
 * for the local machine. Each fixture test gets its own folder, so no test sees values of another.
 * Values go in through the accessors or, past them, through Store, and are checked through the
 * accessors, the raw Reg functions or both. The accessors keep two results apart: GetOpenResult
 * for opening the key and GetLastResult for the value. The later tests cover the local machine
 * functions and the component paths built on them.
 */
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtility.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/RegistryUtilityLM.h"

#include "base/platform/win/Registry.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "support/MessageBoxResponder.h"
#include "support/TestEnvironment.h"
#include "support/TraceLogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// No part of this path exists when a test begins, so a test can also show that a key was or was
// not created.
const std::wstring kKey = L"SOFTWARE\\talmo\\kez|db\\manager\\settings\\test";

class RegistryAccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path dir = kez::test::TestEnvironment::MakeTempDir("registry");
        // The provider is called after SetUp has returned, so the lambda holds its own copy of
        // dir.
        kez::win::SetRegistryFileProvider([dir](kez::win::RegistryRoot root) {
            return dir / (root == kez::win::RegistryRoot::CurrentUser ? "user.db" : "machine.db");
        });
        KezDebug::SetErrorReportUi(nullptr);
        // Reports and their state are shared by the process. ANullRootIsAFailedAssertion expects
        // exactly one report, so leftovers have to go first.
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        KezDebug::ResetReportStateForTests();
    }

    void TearDown() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::ResetReportStateForTests();
        // Connections are closed before the provider is taken away, so the next test opens its own
        // files instead of keeping these.
        kez::win::CloseThreadRegistryConnections();
        kez::win::SetRegistryFileProvider(nullptr);
    }

    // Stores text as some other program would, past the accessor.
    static void Store(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& text)
    {
        // A failing ASSERT leaves just this function; the calling test goes on and then fails on
        // what it reads.
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        // The size is in bytes and includes the terminating zero: "true" takes (4 + 1) *
        // sizeof(wchar_t).
        ASSERT_EQ(RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        RegCloseKey(handle);
    }

    // Opens without creating, so asking does not change the answer. Any failure to open counts as
    // "not there".
    static bool KeyExists(HKEY root, const std::wstring& key)
    {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
            return false;
        RegCloseKey(handle);
        return true;
    }
};

TEST_F(RegistryAccessTest, ValuesAreStoredAsTextAndReadBack)
{
    CRegistryUtilityCU registry(kKey);
    ASSERT_TRUE(registry.WriteString(L"Text", L"Grüße", false, false));
    ASSERT_TRUE(registry.WriteInt(L"Negative", -1, false, false));
    ASSERT_TRUE(registry.WriteInt(L"Port", 19392, false, false));
    ASSERT_TRUE(registry.WriteBool(L"On", true, false, false));
    ASSERT_TRUE(registry.WriteBool(L"Off", false, false, false));

    struct Stored
    {
        const wchar_t* name;
        const wchar_t* text;
    };
    const std::vector<Stored> stored = {
        {L"Text", L"Grüße"}, {L"Negative", L"-1"}, {L"Port", L"19392"}, {L"On", L"true"}, {L"Off", L"false"}};
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_READ, &raw), ERROR_SUCCESS);
    for (const Stored& s : stored) {
        SCOPED_TRACE(testing::Message() << s.text);
        DWORD type = 0;
        wchar_t buffer[32] = {};
        // Set anew for each value, because the query overwrites it with the number of bytes it
        // returned.
        DWORD size = sizeof buffer;
        ASSERT_EQ(RegQueryValueExW(raw, s.name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(std::wstring(buffer), s.text);
    }
    RegCloseKey(raw);

    CRegistryUtilityCU reader(kKey);
    // "TEXT" and "port" were written as "Text" and "Port": value names are found whatever their
    // case.
    EXPECT_EQ(reader.GetString(L"TEXT", L"default", false, false, false), L"Grüße");
    // The defaults here differ from what was stored, so a read that fell back to its default would
    // be noticed.
    EXPECT_EQ(reader.GetInt(L"Negative", 7, false, false), -1);
    EXPECT_EQ(reader.GetInt(L"port", 7, false, false), 19392);
    EXPECT_TRUE(reader.GetBool(L"On", false, false, false));
    EXPECT_FALSE(reader.GetBool(L"Off", true, false, false));
}

TEST_F(RegistryAccessTest, BooleansAcceptTheirFormsInAnyCase)
{
    struct Case
    {
        std::wstring stored;
        bool defaultValue;
        bool expected;
        LONG lastResult;
    };
    // For readable texts the default is the opposite of the expected value, so the default cannot
    // pass for a read. Unreadable ones return the default and set an error: "2" gives the default
    // true, and " true" gives the default false because the leading space is not skipped.
    const std::vector<Case> cases = {
        {L"TRUE", false, true, 0},
        {L"Yes", false, true, 0},
        {L"1", false, true, 0},
        {L"fAlSe", true, false, 0},
        {L"NO", true, false, 0},
        {L"0", true, false, 0},
        {L"2", true, true, CRegistryUtility::kErrorInvalidBool},
        {L" true", false, false, CRegistryUtility::kErrorInvalidBool},
        {L"", true, true, CRegistryUtility::kErrorEmptyString},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored \"" << c.stored << "\"");
        Store(HKEY_CURRENT_USER, kKey, L"Flag", c.stored);
        CRegistryUtilityCU registry(kKey);
        EXPECT_EQ(registry.GetBool(L"Flag", c.defaultValue, false, false), c.expected);
        EXPECT_EQ(registry.GetLastResult(), c.lastResult);
        // The key did open, so an unreadable text shows up in GetLastResult alone.
        EXPECT_EQ(registry.GetOpenResult(), 0);
    }
}

TEST_F(RegistryAccessTest, IntegersReadAsDecimalPrefixes)
{
    struct Case
    {
        std::wstring stored;
        int expected;
    };
    // Reading stops at the first character that is no digit: "12abc" gives 12, and "abc" gives 0
    // rather than the default 42. Leading spaces and a sign are accepted, and numbers beyond the
    // range of int end at INT_MAX or INT_MIN.
    const std::vector<Case> cases = {
        {L"12abc", 12},
        {L"abc", 0},
        {L"  -5", -5},
        {L"+7", 7},
        {L"-", 0},
        {L"99999999999", INT_MAX},
        {L"-99999999999", INT_MIN},
        {L"-2147483648", INT_MIN},
        {L"", 42}, // empty: the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored \"" << c.stored << "\"");
        Store(HKEY_CURRENT_USER, kKey, L"Number", c.stored);
        CRegistryUtilityCU registry(kKey);
        EXPECT_EQ(registry.GetInt(L"Number", 42, false, false), c.expected);
    }
}

TEST_F(RegistryAccessTest, LongTextsAreReadWholeNotAsTheDefault)
{
    // Covers two neighbouring lengths, 259 and 260, and two far larger ones, up to 102,400
    // characters. A reader with a fixed buffer would fail on the long ones and return the default.
    for (std::size_t length : {259u, 260u, 5000u, 100u * 1024u}) {
        SCOPED_TRACE(length);
        const std::wstring text(length, L'p');
        Store(HKEY_CURRENT_USER, kKey, L"Long", text);
        CRegistryUtilityCU registry(kKey);
        EXPECT_EQ(registry.GetString(L"Long", L"default", false, false, true), text);
        EXPECT_EQ(registry.GetLastResult(), 0);
    }
}

TEST_F(RegistryAccessTest, MissingKeysAndValuesGiveTheDefaultAndTellWhichWasMissing)
{
    CRegistryUtilityCU missingKey(kKey + L"\\nowhere");
    EXPECT_EQ(missingKey.GetString(L"v", L"default", false, false, false), L"default");
    EXPECT_EQ(missingKey.GetOpenResult(), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // No value was asked for because the key never opened, so the value result stays 0 and the
    // open result alone holds the error.
    EXPECT_EQ(missingKey.GetLastResult(), 0);
    EXPECT_EQ(missingKey.GetInt(L"v", 5, false, false), 5);
    EXPECT_TRUE(missingKey.GetBool(L"v", true, false, false));
    EXPECT_EQ(missingKey.NoOfValues(false, false), 0u);
    // Filled beforehand to show that the list is emptied even when the call fails.
    std::vector<std::wstring> names = {L"stale"};
    EXPECT_FALSE(missingKey.GetSubKeys(names, false, false));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(missingKey.ExistsKey());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kKey)); // reading never creates

    CRegistryUtilityCU writer(kKey + L"\\a\\b");
    ASSERT_TRUE(writer.WriteString(L"v", L"x", false, false)); // creates every missing key
    CRegistryUtilityCU missingValue(kKey + L"\\a\\b");
    EXPECT_EQ(missingValue.GetString(L"other", L"default", false, false, false), L"default");
    EXPECT_EQ(missingValue.GetOpenResult(), 0);
    // The reverse of the missing key: opening succeeded, and the value result holds the error.
    EXPECT_EQ(missingValue.GetLastResult(), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(missingValue.ExistsKey());
}

TEST_F(RegistryAccessTest, TheKeyIsReopenedForEachModeAndKeptForTheSamePath)
{
    CRegistryUtilityCU registry(kKey);
    ASSERT_TRUE(registry.WriteString(L"v", L"1", false, false));
    EXPECT_TRUE(registry.IsOpenForWrite());
    // Reading after a write reopens the key for reading, so IsOpenForWrite turns false while
    // IsOpen stays true. The next write switches it back.
    EXPECT_EQ(registry.GetString(L"v", L"", false, false, false), L"1");
    EXPECT_TRUE(registry.IsOpen());
    EXPECT_FALSE(registry.IsOpenForWrite());
    ASSERT_TRUE(registry.WriteString(L"v", L"2", false, false));
    EXPECT_TRUE(registry.IsOpenForWrite());

    // Setting the same path again keeps the open key. A different path closes it, and it is not
    // opened until something needs it.
    registry.SetSubKey(kKey);
    EXPECT_TRUE(registry.IsOpen());
    registry.SetSubKey(kKey + L"\\other");
    EXPECT_FALSE(registry.IsOpen());
    EXPECT_EQ(registry.GetSubKey(), kKey + L"\\other");
}

TEST_F(RegistryAccessTest, KeysAreListedDeletedAndCounted)
{
    for (const wchar_t* child : {L"B", L"a", L"_x", L"C"}) {
        CRegistryUtilityCU key(kKey + L"\\" + child);
        ASSERT_TRUE(key.WriteInt(L"n", 1, false, false));
    }
    // Longer than the 255 characters Windows allows for a key name; it has to be listed whole, as
    // a key and as a value.
    const std::wstring longName(300, L'L');
    {
        CRegistryUtilityCU key(kKey + L"\\" + longName);
        ASSERT_TRUE(key.WriteInt(L"n", 1, false, false));
    }
    CRegistryUtilityCU parent(kKey);
    for (const wchar_t* name : {L"z", L"m"})
        ASSERT_TRUE(parent.WriteString(name, L"", false, false));
    ASSERT_TRUE(parent.WriteString(longName, L"", false, false));

    std::vector<std::wstring> keys;
    ASSERT_TRUE(parent.GetSubKeys(keys, false, false));
    // Sorted without regard to case, as if in upper case: that puts "_" (0x5F) after "L" (0x4C),
    // whereas in lower case "_x" would come before "a".
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"a", L"B", L"C", longName, L"_x"}));
    std::vector<std::wstring> values;
    ASSERT_TRUE(parent.GetSubValues(values, false, false));
    // Values, unlike keys, come in the order they were written: "z" before "m".
    EXPECT_EQ(values, (std::vector<std::wstring>{L"z", L"m", longName}));
    EXPECT_EQ(parent.NoOfValues(false, false), 3u);

    EXPECT_FALSE(parent.DeleteSubKey(false, false)); // it has subkeys
    EXPECT_EQ(parent.GetLastResult(), static_cast<LONG>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kKey));

    // "Z" removes the value stored as "z", so the second call finds nothing to delete and the
    // count drops from 3 to 2 just once.
    ASSERT_TRUE(parent.Delete(L"Z", false, false));
    EXPECT_FALSE(parent.Delete(L"z", false, false));
    EXPECT_EQ(parent.NoOfValues(false, false), 2u);

    CRegistryUtilityCU leaf(kKey + L"\\a");
    // Removes the accessor's own key. The value "n" inside does not prevent this, as a subkey
    // would, and the accessor ends up closed.
    ASSERT_TRUE(leaf.DeleteSubKey(false, false));
    EXPECT_FALSE(leaf.IsOpen());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kKey + L"\\a"));
}

TEST_F(RegistryAccessTest, CreateKeyWithNoAccessMakesSureTheKeyExists)
{
    {
        CRegistryUtilityCU registry(kKey);
        EXPECT_FALSE(registry.ExistsKey());
        // Access 0 asks for the key to exist and nothing more. The accessor is destroyed before
        // the check below, so the key must outlast it.
        EXPECT_TRUE(registry.CreateKey(false, false, 0));
    }
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kKey));
    CRegistryUtilityCU again(kKey);
    EXPECT_TRUE(again.CreateKey(false, false, 0));
    // Without an access argument the key is left open for writing.
    EXPECT_TRUE(again.CreateKey(false, true));
    EXPECT_TRUE(again.IsOpenForWrite());
}

TEST_F(RegistryAccessTest, ErrorsAreShownOnlyWhenAsked)
{
    kez::test::MessageBoxResponder responder;
    Store(HKEY_CURRENT_USER, kKey, L"Flag", L"maybe");
    Store(HKEY_CURRENT_USER, kKey, L"Empty", L"");

    struct Case
    {
        const char* label;
        std::function<void(bool report)> run;
        std::wstring text;
    };
    // The flags go to different places on purpose of each case: a missing key is reported through
    // GetString's second flag, a missing value through its first. Passing both, as the first two
    // cases do, must still show one box. For a missing key or value the text is the system's
    // message, then the key path and value name on the next line.
    const std::vector<Case> cases = {
        {"bad boolean", [](bool report) { CRegistryUtilityCU(kKey).GetBool(L"Flag", false, report, report); },
         L"Boolean value did not have the format expected!"},
        {"empty integer", [](bool report) { CRegistryUtilityCU(kKey).GetInt(L"Empty", 0, report, report); },
         L"Invalid (empty) string as registry value!"},
        {"missing key",
         [](bool report) { CRegistryUtilityCU(kKey + L"\\gone").GetString(L"v", L"", false, report, false); },
         L"The system cannot find the file specified.\r\n" + kKey + L"\\gone\\v"},
        {"missing value", [](bool report) { CRegistryUtilityCU(kKey).GetString(L"none", L"", report, false, false); },
         L"The system cannot find the file specified.\r\n" + kKey + L"\\none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Drops the box of the previous case, so both counts below belong to this case alone.
        responder.Clear();
        c.run(false);
        EXPECT_EQ(responder.Count(), 0u);
        c.run(true);
        ASSERT_EQ(responder.Count(), 1u);
        EXPECT_EQ(responder.Last().text, c.text);
        // Compares the button and icon bits and ignores any other flags in the type.
        EXPECT_EQ(responder.Last().type & (MB_TYPEMASK | MB_ICONMASK), MB_OK | MB_ICONINFORMATION);
    }

    CRegistryUtilityCU fine(kKey);
    // With no error recorded, DisplayError returns true.
    EXPECT_TRUE(fine.DisplayError());
}

TEST_F(RegistryAccessTest, ANullRootIsAFailedAssertion)
{
    CRegistryUtility registry(kKey, nullptr);
    // The constructor raises the assertion, once. The object can still be used afterwards: reads
    // return the default, and the open result says the handle is invalid.
    ASSERT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.kind, KezDebug::eFailedAssertion);
    EXPECT_EQ(registry.GetString(L"v", L"default", false, false, false), L"default");
    EXPECT_EQ(registry.GetOpenResult(), static_cast<LONG>(ERROR_INVALID_HANDLE));
}

TEST_F(RegistryAccessTest, ADamagedSettingsFileIsSaidOnceInTheTraceLogAndABox)
{
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("damaged");
    const fs::path file = dir / "user.db";
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the registry opens it.
    std::ofstream(file, std::ios::binary) << "not a settings file";
    // Replaces the fixture's provider for this test; TearDown removes it as usual. Just the
    // current user's file is damaged.
    kez::win::SetRegistryFileProvider([file, dir](kez::win::RegistryRoot root) {
        return root == kez::win::RegistryRoot::CurrentUser ? file : dir / "machine.db";
    });
    kez::test::MessageBoxResponder responder;
    kez::test::TraceLogCapture log;

    CRegistryUtilityCU registry(kKey);
    EXPECT_EQ(registry.GetString(L"v", L"default", false, false, false), L"default");
    EXPECT_EQ(registry.GetOpenResult(), static_cast<LONG>(ERROR_BADDB));
    EXPECT_FALSE(registry.WriteString(L"v", L"1", false, false));
    EXPECT_EQ(registry.GetOpenResult(), static_cast<LONG>(ERROR_BADDB));
    // A second accessor meets the same file. With the read and the write above that makes three
    // failures, yet the log and the box below must each have one entry.
    EXPECT_FALSE(CRegistryUtilityCU(kKey).WriteInt(L"n", 1, false, false));

    const std::string where = file.string() + " is damaged";
    EXPECT_EQ(log.CountHolding(where, LM_ERROR), 1u);
    ASSERT_EQ(responder.Count(), 1u);
    EXPECT_NE(responder.Last().text.find(kez::utils::Utf8ToWide(where)), std::wstring::npos);
}

// The return value says whether the text was changed. Several slashes at the end shrink to one, so
// "/opt///" becomes "/opt/", while an empty text stays empty instead of turning into the root "/".
TEST(MakeSlashTerminatedTest, TurnsBackslashesAndEndsInOneSlash)
{
    struct Case
    {
        std::wstring in;
        std::wstring out;
        bool changed;
    };
    const std::vector<Case> cases = {
        {L"/opt/kez/deployagent", L"/opt/kez/deployagent/", true},
        {L"/opt/kez/deployagent/", L"/opt/kez/deployagent/", false},
        {L"\\opt\\kez\\deployagent\\", L"/opt/kez/deployagent/", true},
        {L"/opt\\kez", L"/opt/kez/", true},
        {L"/opt///", L"/opt/", true},
        {L"/", L"/", false},
        {L"\\", L"/", true},
        {L"", L"", false},
    };
    for (const Case& c : cases) {
        std::wstring path = c.in;
        EXPECT_EQ(MakeSlashTerminated(path), c.changed) << kez::utils::WideToUtf8(c.in);
        EXPECT_EQ(path, c.out) << kez::utils::WideToUtf8(c.in);
    }
}

TEST_F(RegistryAccessTest, LocalMachineValuesAreFoundOrDefaulted)
{
    EXPECT_EQ(GetRegistryRootKeyPath(), L"SOFTWARE\\talmo\\kez|db\\manager");

    // Preset to the opposite of what is expected, so the call has to write it.
    bool found = true;
    EXPECT_EQ(GetLocalMachineString(L"SOFTWARE\\x", L"v", L"default", &found, false, false), L"default");
    EXPECT_FALSE(found);
    ASSERT_TRUE(SetLocalMachineString(L"SOFTWARE\\x", L"v", L"", false, false));
    EXPECT_EQ(GetLocalMachineString(L"SOFTWARE\\x", L"v", L"default", &found, false, false), L"");
    EXPECT_TRUE(found); // an empty text is a value
    // The found pointer may be null when the caller does not care.
    EXPECT_EQ(GetLocalMachineString(L"SOFTWARE\\x", L"v", L"default", nullptr, false, false), L"");

    EXPECT_TRUE(GetLocalMachineBool(L"SOFTWARE\\x", L"flag", true, &found, false, false));
    EXPECT_FALSE(found);
    ASSERT_TRUE(SetLocalMachineBool(L"SOFTWARE\\x", L"flag", false, false, false));
    EXPECT_FALSE(GetLocalMachineBool(L"SOFTWARE\\x", L"flag", true, &found, false, false));
    EXPECT_TRUE(found);
    // Writing to the local machine must not leave a key under the current user.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\x"));
}

TEST_F(RegistryAccessTest, InstalledComponentPathsAreNormalisedAndWrittenBack)
{
    using Getter = bool (*)(std::wstring&, const std::wstring&, bool*, bool, bool);
    using Setter = bool (*)(const std::wstring&, bool, bool);
    struct Case
    {
        const char* label;
        std::wstring key;
        std::wstring value;
        Getter get;
        Setter set; // null where the component has none
    };
    const std::wstring base = L"SOFTWARE\\talmo\\kez|db\\";
    // Some rows share a key and differ in the value name, such as "server" and "server data". The
    // "not found" check of the later row therefore also shows that the earlier one left its value
    // alone.
    const std::vector<Case> cases = {
        {"deploy agent", base + L"deployagent", L"Path", GetDeployAgentPath, nullptr},
        {"manager", base + L"manager", L"Path", GetManagerPath, SetManagerPath},
        {"naming service", base + L"namingservice", L"Path", GetNamingServicePath, SetNamingServicePath},
        {"naming service 2", base + L"namingservice2", L"Path", GetNamingService2Path, SetNamingService2Path},
        {"server", base + L"server", L"Path", GetServerPath, SetServerPath},
        {"server data", base + L"server", L"DataPath", GetServerDataPath, SetServerDataPath},
        {"server 2", base + L"server2", L"Path", GetServer2Path, SetServer2Path},
        {"server 2 data", base + L"server2", L"DataPath", GetServer2DataPath, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::wstring path = L"stale";
        bool found = true;
        EXPECT_FALSE(c.get(path, L"/default", &found, false, false));
        EXPECT_FALSE(found);
        EXPECT_EQ(path, L"/default"); // a default is not normalised

        // A folder without its final '/', and one stored in the backslash form, are both
        // given and written back as the file system's folder.
        for (const std::wstring stored : {L"/opt/kez/agent", L"\\opt\\kez\\agent\\"}) {
            // The second round overwrites the text that the first round normalised, so both forms
            // are really read from the registry.
            Store(HKEY_LOCAL_MACHINE, c.key, c.value, stored);
            EXPECT_TRUE(c.get(path, L"", &found, false, false));
            EXPECT_TRUE(found);
            EXPECT_EQ(path, L"/opt/kez/agent/");
            // Read through the plain string function, which shows that the getter changed the
            // stored text and not just the one it returned.
            EXPECT_EQ(GetLocalMachineString(c.key, c.value, L"", nullptr, false, false), L"/opt/kez/agent/");
        }

        if (c.set != nullptr) {
            // Given without a final slash; the setter has to add it before storing.
            ASSERT_TRUE(c.set(L"/srv/other", false, false));
            EXPECT_EQ(GetLocalMachineString(c.key, c.value, L"", nullptr, false, false), L"/srv/other/");
        }
    }

    using FlagGetter = bool (*)(bool, bool*, bool, bool);
    using FlagSetter = bool (*)(bool, bool, bool);
    struct FlagCase
    {
        std::wstring key;
        FlagGetter get;
        FlagSetter set;
    };
    const std::vector<FlagCase> flags = {
        {base + L"namingservice", GetNamingServiceAutoStart, SetNamingServiceAutoStart},
        {base + L"server", GetServerAutoStart, SetServerAutoStart},
    };
    for (const FlagCase& f : flags) {
        bool found = true;
        EXPECT_TRUE(f.get(true, &found, false, false));
        EXPECT_FALSE(found);
        ASSERT_TRUE(f.set(false, false, false));
        // The default is still true, so false can come from the stored value alone.
        EXPECT_FALSE(f.get(true, &found, false, false));
        EXPECT_TRUE(found);
        // The flag is stored as the text "false", the same form WriteBool uses.
        EXPECT_EQ(GetLocalMachineString(f.key, L"IsAutoStartAtBoot", L"", nullptr, false, false), L"false");
    }
}

} // namespace
