#include "OptionsTestSupport.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/options/OptionsInternal.h"
#include "base/options/OptionsMonitorDisplay.h"
#include "base/options/OptionsMonitorWarnings.h"

#include "base/platform/singles/KnownFolders.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class ImportMonitorOptionSetsTest : public kez::test::OptionsRegistryTest
{
};

TEST_F(ImportMonitorOptionSetsTest, InternalKeyIsASiblingOfTheRootKey)
{
    EXPECT_EQ(COptionsInternal(HKEY_CURRENT_USER).GetKeyPath(),
              L"SOFTWARE\\talmo\\kez|db\\manager-internal\\options\\internal");
    EXPECT_EQ(COptionsMonitorDisplay(HKEY_LOCAL_MACHINE).GetRootKey(), HKEY_LOCAL_MACHINE);
}

TEST_F(ImportMonitorOptionSetsTest, SavingAnEditedCopyWritesOnlyTheChangedValue)
{
    COptionsMonitorDisplay current(HKEY_CURRENT_USER);
    current.LockAndLoad();
    COptionsMonitorDisplay edited(current);
    edited.SetOptionValue<unsigned short>(COptionsMonitorDisplay::idHistoryLength, 500);
    EXPECT_TRUE(edited.LockAndWrite(&current));
    const std::wstring key = KeyPath(L"\\options\\monitor\\display");
    EXPECT_EQ(CountValues(key), 1u);
    EXPECT_EQ(ReadStored(key, L"HistoryLength"), L"500");

    COptionsMonitorDisplay next(HKEY_CURRENT_USER);
    next.LockAndLoad();
    EXPECT_EQ(next.GetValue<unsigned short>(COptionsMonitorDisplay::idHistoryLength), 500);
}

TEST_F(ImportMonitorOptionSetsTest, MalformedStoredValuesKeepTheDefault)
{
    const std::wstring key = KeyPath(L"\\options\\import\\general");
    Store(key, L"DoAutoStartResume", L"maybe");
    Store(key, L"ImageQuality", L"");
    Store(key, L"DoJustUseImportDir", L"TRUE");
    COptionsImportGeneral set(HKEY_CURRENT_USER);
    EXPECT_TRUE(set.LockAndLoad());
    EXPECT_TRUE(set.GetValue<bool>(COptionsImportGeneral::idDoAutoStartResume));
    EXPECT_EQ(set.GetValue<int>(COptionsImportGeneral::idImageQuality), 0);
    EXPECT_TRUE(set.GetValue<bool>(COptionsImportGeneral::idDoJustUseImportDir));
}

TEST_F(ImportMonitorOptionSetsTest, StoredFoldersAndImageQualityAreTakenAsTheyAre)
{
    const std::wstring key = KeyPath(L"\\options\\import\\general");
    // The marker in another letter case is a folder name; the marker itself is converted
    // by the options object, not by the set.
    Store(key, L"TempBaseDir", L"systemtemppath");
    Store(key, L"LogBaseDir", L"/srv/import logs");
    Store(key, L"ImageQuality", L"3");
    COptionsImportGeneral set(HKEY_CURRENT_USER);
    EXPECT_TRUE(set.LockAndLoad());
    EXPECT_EQ(set.GetOptionString(COptionsImportGeneral::idTempBaseDir), L"systemtemppath");
    EXPECT_EQ(set.GetOptionString(COptionsImportGeneral::idLogBaseDir), L"/srv/import logs");
    EXPECT_EQ(set.GetValue<int>(COptionsImportGeneral::idImageQuality), 3);
}

TEST_F(ImportMonitorOptionSetsTest, SystemTempPathIsThePrivateFolderWithoutTrailingSeparator)
{
    const std::wstring path = COptionsImportGeneral::GetSystemTempPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), L'/');
    EXPECT_NE(path.back(), L'/');
    EXPECT_EQ(path.find(L'\\'), std::wstring::npos);
    EXPECT_EQ(COptionsImportGeneral(HKEY_CURRENT_USER).GetOptionString(COptionsImportGeneral::idTempBaseDir), path);
}

class MonitorWarningsCorrectionTest : public kez::test::OptionsRegistryTest
{
protected:
    static std::wstring Key() { return KeyPath(L"\\options\\monitor\\warnings"); }
};

TEST_F(MonitorWarningsCorrectionTest, InvalidPairsAreReplacedWholeAndWritten)
{
    using S = COptionsMonitorWarnings;
    struct Case
    {
        const char* label;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> stored;
        bool corrected;
        std::vector<int> expected; // options 1 to 6
    };
    const std::vector<Case> cases = {
        {"defaults", {}, false, {10, 5, 150, 125, 90, 95}},
        {"disk free equal",
         {{L"DiskFreePercentageWarning", L"20"}, {L"DiskFreePercentageEmergency", L"20"}},
         true,
         {10, 5, 150, 125, 90, 95}},
        {"disk free valid",
         {{L"DiskFreePercentageWarning", L"30"}, {L"DiskFreePercentageEmergency", L"20"}},
         false,
         {30, 20, 150, 125, 90, 95}},
        {"disk free not offered", {{L"DiskFreePercentageWarning", L"15"}}, true, {10, 5, 150, 125, 90, 95}},
        {"memory reversed",
         {{L"MemoryUsedPercentageWarning", L"95"}, {L"MemoryUsedPercentageEmergency", L"90"}},
         true,
         {10, 5, 150, 125, 90, 95}},
        {"memory valid",
         {{L"MemoryUsedPercentageWarning", L"85"}, {L"MemoryUsedPercentageEmergency", L"95"}},
         false,
         {10, 5, 150, 125, 85, 95}},
        {"near limit 110 below 125",
         {{L"DiskNearLimitWarning", L"125"}, {L"DiskNearLimitEmergency", L"110"}},
         false,
         {10, 5, 125, 110, 90, 95}},
        {"near limit emergency above warning",
         {{L"DiskNearLimitWarning", L"125"}, {L"DiskNearLimitEmergency", L"500"}},
         true,
         {10, 5, 150, 125, 90, 95}},
        // A stored 266 is cut to the option's 8 bits (10), which is allowed but not above 20.
        {"cut to width",
         {{L"DiskFreePercentageWarning", L"266"}, {L"DiskFreePercentageEmergency", L"20"}},
         true,
         {10, 5, 150, 125, 90, 95}},
        {"only the broken pair changes",
         {{L"DiskFreePercentageWarning", L"50"},
          {L"DiskFreePercentageEmergency", L"40"},
          {L"MemoryUsedPercentageEmergency", L"50"}},
         true,
         {50, 40, 150, 125, 90, 95}},
    };
    for (const Case& c : cases) {
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
        for (const auto& [name, text] : c.stored)
            Store(Key(), name, text);
        S set(HKEY_CURRENT_USER);
        ASSERT_TRUE(set.LockAndLoad()) << c.label;
        EXPECT_EQ(set.CorrectValues(), c.corrected) << c.label;
        const std::vector<int> values = {
            set.GetValue<unsigned char>(S::idDiskFreePercentageWarning),
            set.GetValue<unsigned char>(S::idDiskFreePercentageEmergency),
            set.GetValue<unsigned short>(S::idDiskNearLimitWarning),
            set.GetValue<unsigned short>(S::idDiskNearLimitEmergency),
            set.GetValue<unsigned char>(S::idMemoryUsedPercentageWarning),
            set.GetValue<unsigned char>(S::idMemoryUsedPercentageEmergency),
        };
        EXPECT_EQ(values, c.expected) << c.label;
        if (c.corrected) {
            EXPECT_EQ(CountValues(Key()), 6u) << c.label;
            S reloaded(HKEY_CURRENT_USER);
            reloaded.LockAndLoad();
            EXPECT_FALSE(reloaded.CorrectValues()) << c.label;
        } else {
            EXPECT_EQ(CountValues(Key()), c.stored.size()) << c.label;
        }
    }
}

// The private temporary folder cannot be made when the cache folder lies below a plain
// file and there is no runtime folder.
class ImportFoldersWithoutPrivateTempTest : public kez::test::OptionsRegistryTest
{
protected:
    void SetUp() override
    {
        OptionsRegistryTest::SetUp();
        Save("XDG_RUNTIME_DIR", m_runtime);
        Save("XDG_CACHE_HOME", m_cache);
        const std::filesystem::path home = KezSingles::GetHomeFolder();
        m_blocker = home / "not-a-folder";
        std::ofstream(m_blocker) << "x";
        unsetenv("XDG_RUNTIME_DIR");
        setenv("XDG_CACHE_HOME", (m_blocker / "cache").c_str(), 1);
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        KezDebug::ResetReportStateForTests();
    }
    void TearDown() override
    {
        Restore("XDG_RUNTIME_DIR", m_runtime);
        Restore("XDG_CACHE_HOME", m_cache);
        std::filesystem::remove(m_blocker);
        KezDebug::GetRecordingErrorReportUi().Reset();
        OptionsRegistryTest::TearDown();
    }

private:
    static void Save(const char* name, std::optional<std::string>& saved)
    {
        if (const char* value = std::getenv(name))
            saved = value;
    }
    static void Restore(const char* name, const std::optional<std::string>& saved)
    {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }

    std::optional<std::string> m_runtime;
    std::optional<std::string> m_cache;

protected:
    std::filesystem::path m_blocker;
};

TEST_F(ImportFoldersWithoutPrivateTempTest, DefaultsStayInThePrivatePlaceAndTheFailureIsReported)
{
    ASSERT_TRUE(COptionsImportGeneral::GetSystemTempPath().empty());
    const std::wstring expected = kez::utils::FromUtf8((m_blocker / "cache" / "kez-qz-manager" / "tmp").string());

    const COptionsImportGeneral set(HKEY_CURRENT_USER);
    EXPECT_EQ(set.GetOptionString(COptionsImportGeneral::idLogBaseDir), expected);
    EXPECT_EQ(set.GetOptionString(COptionsImportGeneral::idTempBaseDir), expected);

    const auto reports = KezDebug::GetRecordingErrorReportUi().GetReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].report.continuable);
    EXPECT_NE(reports[0].report.message.find(expected), std::wstring::npos) << reports[0].report.message;
}

} // namespace
