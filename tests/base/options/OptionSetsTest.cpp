#include "OptionsTestSupport.h"
#include "base/options/ArchiveDefaultTemplate.h"
#include "base/options/OptionsArchivesExport.h"
#include "base/options/OptionsArchivesGeneral.h"
#include "base/options/OptionsArchivesImport.h"
#include "base/options/OptionsGeneralDDC.h"
#include "base/options/OptionsGeneralDbI.h"
#include "base/options/OptionsGeneralLogin.h"
#include "base/options/OptionsGeneralLook.h"
#include "base/options/OptionsGeneralStartup.h"
#include "base/options/OptionsGeneralTimeouts.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/options/OptionsImportTavik.h"
#include "base/options/OptionsInternal.h"
#include "base/options/OptionsKezGeneral.h"
#include "base/options/OptionsLogging.h"
#include "base/options/OptionsMonitorDisplay.h"
#include "base/options/OptionsMonitorWarnings.h"

#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using kez::test::OptionRow;

// One option set as the suite over all sets checks it: how to make it, its key below the
// program's root key and its options with their defaults.
struct SetCase
{
    const char* name;
    std::function<std::unique_ptr<COptionsRegistryBased>()> make;
    std::wstring subKey;
    std::vector<OptionRow> options;
    // The archive sets are written as loaded: the export set takes its default template name
    // from the template list it loads.
    bool loadBeforeWrite = false;
    // Without a last-written copy the list-carrying sets report false.
    bool writeWithoutCopy = true;
    // Keys below the set's key that writing without a copy must not create.
    std::vector<std::wstring> absentAfterWrite = {};
};

std::wstring DefaultLogDir()
{
    return COptionsLogging(HKEY_CURRENT_USER).GetOptionString(COptionsLogging::idLogDir);
}

// The names of the sets, known before the tests run; the table itself is made by each case, as
// some defaults depend on the isolated folders the test environment sets up.
constexpr const char* kSetNames[] = {"ddc",           "login",    "look",           "startup",         "timeouts",
                                     "logging",       "dbi",      "archivesExport", "archivesGeneral", "archivesImport",
                                     "importGeneral", "internal", "monitorDisplay", "monitorWarnings", "importTavik",
                                     "kezGeneral"};

std::vector<SetCase> SetCases()
{
    using Tavik = COptionsImportTavik;
    const std::wstring defaultTemplate = KezOptions::GetArchiveDefaultTemplate();
    const std::wstring temp = COptionsImportGeneral::GetSystemTempPath();
    return {
        {"ddc",
         [] { return std::make_unique<COptionsGeneralDDC>(HKEY_CURRENT_USER); },
         L"\\options\\general\\ddc",
         {{1, L"DefaultCopyMode", L"2"},
          {2, L"DefaultUseOverwrite", L"Yes"},
          {3, L"DefaultUseOverwriteReferences", L"Yes"},
          {4, L"DefaultUseSourceOwner", L"Yes"},
          {5, L"DefaultMultiServerProcessingServersFiles", L"Yes"},
          {6, L"DefaultOverwriteCreationDate", L"No"},
          {7, L"DefaultOverwriteModificationDate", L"No"}}},
        {"login",
         [] { return std::make_unique<COptionsGeneralLogin>(); },
         L"\\options\\general\\login",
         {{1, L"PortTCP", L"19396"},
          {2, L"AutoLoginEnable", L"No"},
          {3, L"AutoLoginPassword", L""},
          {4, L"AutoLoginConfirm", L"No"},
          {5, L"AutoLoginCheckAvailability", L"Yes"},
          {6, L"EnableAutoLoginAnytime", L"No"},
          {7, L"EnableLogoffAll", L"No"},
          {8, L"IP2Hostname", L"No"}}},
        {"look",
         [] { return std::make_unique<COptionsGeneralLook>(HKEY_CURRENT_USER); },
         L"\\options\\general\\look",
         {{1, L"VisualStyle", L"5"}, {2, L"DockedTabColors", L"No"}}},
        {"startup",
         [] { return std::make_unique<COptionsGeneralStartup>(HKEY_CURRENT_USER); },
         L"\\options\\general\\startup",
         {{101, L"DoAutoOpenAllLastOpenedWindows", L"Yes"},
          {102, L"DoAutoOpenMonitorServers", L"No"},
          {103, L"DoAutoOpenMonitorServersOnlyIfLastOpened", L"Yes"},
          {104, L"DoAutoOpenActiveSessions", L"No"},
          {105, L"DoAutoOpenActiveSessionsOnlyIfLastOpened", L"Yes"},
          {106, L"DoAutoOpenTerminals", L"No"},
          {107, L"DoAutoOpenTerminalsOnlyIfLastOpened", L"Yes"}}},
        {"timeouts",
         [] { return std::make_unique<COptionsGeneralTimeouts>(); },
         L"\\options\\general\\timeouts",
         {{1, L"ServerCommunicationTimeoutInSeconds", L"30"},
          {2, L"ServerOpenTimeoutInSeconds", L"15"},
          {3, L"ClusterFailoverTimeoutInSeconds", L"15"},
          {4, L"TransferBufferSize", L"1"}}},
        {"logging",
         [] { return std::make_unique<COptionsLogging>(HKEY_CURRENT_USER); },
         L"\\options\\logging\\general",
         {{1, L"LogDir", DefaultLogDir()},
          {2, L"LogFile", L"Kez QZ Manager - Events.log"},
          {3, L"WriteLog", L"Yes"},
          {4, L"LoggingMode", L"15"},
          {5, L"MaxEntries", L"2000"}}},
        {"dbi", [] { return std::make_unique<COptionsGeneralDbI>(); }, L"\\options\\general\\dbi", {}},
        {"archivesExport",
         [] { return std::make_unique<COptionsArchivesExport>(false, HKEY_CURRENT_USER); },
         L"\\options\\archives\\export",
         {{1, L"DefaultTemplateNameForNewArchive", defaultTemplate},
          {2, L"DefaultExtHdr", L"No"},
          {3, L"DefaultAllLinknames", L"Yes"}},
         true,
         false,
         {L"\\new-archive-templates"}},
        {"archivesGeneral",
         [] { return std::make_unique<COptionsArchivesGeneral>(HKEY_CURRENT_USER); },
         L"\\options\\archives\\general",
         {{1, L"DoDisplayEmptyWatchedFolders", L"Yes"},
          {2, L"DoDisplayNotExistingWatchedFolders", L"Yes"},
          {3, L"AutoCloseInSeconds", L"300"}},
         true,
         false,
         {L"\\watched folders"}},
        {"archivesImport",
         [] { return std::make_unique<COptionsArchivesImport>(HKEY_CURRENT_USER); },
         L"\\options\\archives\\import",
         {{1, L"DefaultImportMode", L"2"},
          {2, L"DefaultOverwriteMode", L"1"},
          {3, L"DefaultOverwriteByName", L"No"},
          {4, L"DefaultForceLinkNameCreation", L"Yes"},
          {5, L"DefaultTryContinueAfterError", L"No"},
          {6, L"DefaultKeepOldNames", L"No"},
          {7, L"DefaultKeepCreateDate", L"Yes"},
          {8, L"DefaultKeepModifyDate", L"Yes"},
          {9, L"DefaultKeepFileOwner", L"Yes"},
          {10, L"DefaultKeepAccessRights", L"Yes"},
          {11, L"DefaultImportAddOns", L"Yes"},
          {12, L"DefaultImportKeywords", L"Yes"}},
         true},
        {"importGeneral",
         [] { return std::make_unique<COptionsImportGeneral>(HKEY_CURRENT_USER); },
         L"\\options\\import\\general",
         {{1, L"LogBaseDir", temp},
          {2, L"TempBaseDir", temp},
          {3, L"DoAutoStartResume", L"Yes"},
          {4, L"KezImportExe", L""},
          {5, L"ImportDir", L"Kez_2x"},
          {6, L"ImageQuality", L"0"},
          {7, L"DoJustUseImportDir", L"No"},
          {8, L"DoWarnMeAboutImportDir", L"Yes"},
          {9, L"DoWarnMeAboutExpertSettings", L"Yes"},
          {10, L"EngineBasePort", L"7000"}}},
        {"internal",
         [] { return std::make_unique<COptionsInternal>(HKEY_CURRENT_USER); },
         L"-internal\\options\\internal",
         {{0, L"DoLogUpdateInDBEngine", L"No"},
          {1, L"DoLogUserTablesExecuteResult", L"No"},
          {2, L"AllowConfiguringOfNonLocalDeployAgents", L"No"},
          {3, L"NoOfExecuteSessions", L"16"},
          {4, L"DoEnableHistoryForExecuteSessions", L"No"},
          {5, L"NoOfWorkerSessions", L"4"},
          {6, L"DoEnableHistoryForWorkerSessions", L"No"},
          {7, L"DoAllowLoginWithCtrlLFromPreferencesGeneralLogin", L"No"},
          {8, L"UseExplorerStyleForListAndTreeCtrl", L"No"},
          {9, L"DoConfirmEditCancel", L"Yes"},
          {10, L"DoAskAboutKeepingStuffOnClipboard", L"Yes"},
          {11, L"DoKeepStuffOnClipboard", L"Yes"},
          {12, L"UseQuickInfo", L"Yes"}}},
        {"monitorDisplay",
         [] { return std::make_unique<COptionsMonitorDisplay>(HKEY_CURRENT_USER); },
         L"\\options\\monitor\\display",
         {{1, L"RefreshRate", L"10"}, {2, L"HistoryLength", L"200"}, {3, L"PixelOffsetPerRefresh", L"1"}}},
        {"monitorWarnings",
         [] { return std::make_unique<COptionsMonitorWarnings>(HKEY_CURRENT_USER); },
         L"\\options\\monitor\\warnings",
         {{1, L"DiskFreePercentageWarning", L"10"},
          {2, L"DiskFreePercentageEmergency", L"5"},
          {3, L"DiskNearLimitWarning", L"150"},
          {4, L"DiskNearLimitEmergency", L"125"},
          {5, L"MemoryUsedPercentageWarning", L"90"},
          {6, L"MemoryUsedPercentageEmergency", L"95"}}},
        {"importTavik",
         [] { return std::make_unique<Tavik>(HKEY_CURRENT_USER); },
         L"\\options\\import\\tavik",
         {{Tavik::idLogBaseDir, L"LogBaseDir", Tavik::GetDefaultLogBaseDir()},
          {Tavik::idHost, L"Host", L""},
          {Tavik::idProtocol, L"Protocol", L"TCP"},
          {Tavik::idService, L"Service", L"DADAZUV"},
          {Tavik::idPort, L"Port", L"1521"},
          {Tavik::idUser, L"User", L""},
          {Tavik::idPwd, L"Pwd", L""},
          {Tavik::idConnString, L"ConnString", L""},
          {Tavik::idUseConnString, L"UseConnString", L"No"},
          {Tavik::idDriver, L"Driver", L"Oracle"}}},
        {"kezGeneral",
         [] { return std::make_unique<COptionsKezGeneral>(HKEY_CURRENT_USER); },
         L"\\options\\kez\\general",
         {{COptionsKezGeneral::idPort, L"Port", L"6100"}, {COptionsKezGeneral::idKezExe, L"KezExe", L"[default]"}}},
    };
}

// Each option set loads its defaults from an empty tree and writes them under its exact names.
class OptionSetDefaultsTest : public kez::test::OptionsRegistryTest, public ::testing::WithParamInterface<const char*>
{
protected:
    static SetCase Case(const std::string& name)
    {
        std::vector<SetCase> cases = SetCases();
        EXPECT_EQ(cases.size(), std::size(kSetNames)) << "every set is named in kSetNames";
        const auto found = std::find_if(cases.begin(), cases.end(), [&](const SetCase& c) { return c.name == name; });
        EXPECT_NE(found, cases.end()) << name;
        return found != cases.end() ? *found : SetCase{};
    }
};

TEST_P(OptionSetDefaultsTest, EmptyRegistryGivesTheBuiltInDefaults)
{
    const SetCase c = Case(GetParam());
    ASSERT_TRUE(c.make);
    auto set = c.make();
    EXPECT_TRUE(set->LockAndLoad());
    EXPECT_EQ(set->GetKeyPath(), KeyPath(c.subKey));
    EXPECT_EQ(set->GetRootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(set->GetColumnCount(), c.options.size());
    for (const OptionRow& o : c.options) {
        EXPECT_EQ(TextOf(*set, o.id), o.defaultText) << o.id;
        EXPECT_NE(set->FindValue(o.id), nullptr) << o.id;
    }
    EXPECT_FALSE(KeyExists(KeyPath(c.subKey)));
}

TEST_P(OptionSetDefaultsTest, WritesUnderTheExactKeyAndValueNames)
{
    const SetCase c = Case(GetParam());
    ASSERT_TRUE(c.make);
    auto set = c.make();
    if (c.loadBeforeWrite) {
        EXPECT_TRUE(set->LockAndLoad());
    }
    EXPECT_EQ(set->LockAndWrite(nullptr), c.writeWithoutCopy);
    EXPECT_EQ(CountValues(KeyPath(c.subKey)), c.options.size());
    for (const OptionRow& o : c.options)
        EXPECT_EQ(ReadStored(KeyPath(c.subKey), o.name), o.defaultText) << o.id;
    for (const std::wstring& subKey : c.absentAfterWrite)
        EXPECT_FALSE(KeyExists(KeyPath(c.subKey + subKey))) << kez::utils::ToUtf8(subKey);
}

INSTANTIATE_TEST_SUITE_P(AllSets, OptionSetDefaultsTest, ::testing::ValuesIn(kSetNames),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

class OptionSetsTest : public kez::test::OptionsRegistryTest
{
};

TEST_F(OptionSetsTest, SavingAnEditedCopyWritesOnlyTheChangedValue)
{
    COptionsGeneralLogin current;
    current.LockAndLoad();
    COptionsGeneralLogin edited;
    edited = current;
    edited.SetOptionValue<unsigned short>(COptionsGeneralLogin::idPortTCP, 19400);
    EXPECT_TRUE(edited.LockAndWrite(&current));
    const std::wstring key = KeyPath(L"\\options\\general\\login");
    EXPECT_EQ(CountValues(key), 1u);
    EXPECT_EQ(ReadStored(key, L"PortTCP"), L"19400");
    EXPECT_EQ(current.GetOptionUShort(COptionsGeneralLogin::idPortTCP), 19400);

    COptionsGeneralLogin next;
    next.LockAndLoad();
    EXPECT_EQ(next.GetOptionUShort(COptionsGeneralLogin::idPortTCP), 19400);
}

TEST_F(OptionSetsTest, MalformedStoredValuesKeepTheDefault)
{
    const std::wstring key = KeyPath(L"\\options\\general\\startup");
    Store(key, L"DoAutoOpenAllLastOpenedWindows", L"perhaps");
    Store(key, L"DoAutoOpenTerminals", L"");
    Store(key, L"DoAutoOpenMonitorServers", L"YES");
    COptionsGeneralStartup set(HKEY_CURRENT_USER);
    EXPECT_TRUE(set.LockAndLoad());
    EXPECT_TRUE(set.GetValue<bool>(COptionsGeneralStartup::idDoAutoOpenAllLastOpenedWindows));
    EXPECT_FALSE(set.GetValue<bool>(COptionsGeneralStartup::idDoAutoOpenTerminals));
    EXPECT_TRUE(set.GetValue<bool>(COptionsGeneralStartup::idDoAutoOpenMonitorServers));
}

TEST_F(OptionSetsTest, TransferBufferSizeIsBroughtIntoItsRange)
{
    const std::vector<std::pair<std::wstring, unsigned int>> cases = {{L"0", 1},         {L"4", 4},    {L"100", 100},
                                                                      {L"1000000", 100}, {L"-1", 100}, {L"abc", 1}};
    const std::wstring key = KeyPath(L"\\options\\general\\timeouts");
    for (const auto& [stored, expected] : cases) {
        Store(key, L"TransferBufferSize", stored);
        COptionsGeneralTimeouts set;
        EXPECT_TRUE(set.LockAndLoad());
        EXPECT_EQ(set.GetValue<unsigned int>(COptionsGeneralTimeouts::idTransferBufferSize), expected) << stored;
    }
}

TEST_F(OptionSetsTest, LogDirDefaultsToTheLogFilesFolder)
{
    const std::wstring folder = DefaultLogDir();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.find(L"LogFiles"), std::wstring::npos);
}

TEST_F(OptionSetsTest, LookAndLoggingFollowTheirRootLoginStaysOnTheCurrentUser)
{
    COptionsGeneralLook look(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(look.GetRootKey(), HKEY_LOCAL_MACHINE);
    COptionsLogging logging(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(logging.GetRootKey(), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(COptionsGeneralLogin().GetRootKey(), HKEY_CURRENT_USER);
}

class AutoLoginPasswordTest : public kez::test::OptionsRegistryTest
{
protected:
    static std::wstring Key() { return KeyPath(L"\\options\\general\\login"); }
    static std::wstring Marker()
    {
        return kez::utils::FromUtf8(
            PasswordScrambler::ToLegacyStoredForm(COptionsGeneralLogin::GetUnprotectedMarkerText().c_str()));
    }
};

TEST_F(AutoLoginPasswordTest, StoredMarkerBecomesTheNoPasswordValueAndIsWrittenBack)
{
    Store(Key(), L"AutoLoginPassword", Marker());
    COptionsGeneralLogin set;
    EXPECT_TRUE(set.LockAndLoad());
    EXPECT_EQ(set.GetOptionString(COptionsGeneralLogin::idAutoLoginPassword),
              COptionsGeneralLogin::GetNoPasswordValue());
    EXPECT_EQ(ReadStored(Key(), L"AutoLoginPassword"), COptionsGeneralLogin::GetNoPasswordValue());
    EXPECT_EQ(CountValues(Key()), 1u);
}

TEST_F(AutoLoginPasswordTest, OtherStoredFormsAreLoadedAsTheyAre)
{
    const std::vector<std::wstring> stored = {
        kez::utils::FromUtf8(PasswordScrambler::ToLegacyStoredForm("secret")),
        COptionsGeneralLogin::GetNoPasswordValue(),
        L"plain text",
        // The marker's text with one character missing is no marker.
        kez::utils::FromUtf8(PasswordScrambler::ToLegacyStoredForm(
            COptionsGeneralLogin::GetUnprotectedMarkerText().substr(0, 36).c_str())),
    };
    for (const std::wstring& text : stored) {
        Store(Key(), L"AutoLoginPassword", text);
        COptionsGeneralLogin set;
        EXPECT_TRUE(set.LockAndLoad());
        EXPECT_EQ(set.GetOptionString(COptionsGeneralLogin::idAutoLoginPassword), text);
        EXPECT_EQ(ReadStored(Key(), L"AutoLoginPassword"), text);
    }
}

TEST_F(AutoLoginPasswordTest, SetAndValidFollowTheStoredForm)
{
    struct Case
    {
        const char* label;
        std::wstring stored;
        bool set;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"no-password value", COptionsGeneralLogin::GetNoPasswordValue(), false, true},
        {"stored form", kez::utils::FromUtf8(PasswordScrambler::ToLegacyStoredForm("secret")), true, true},
        {"fresh installation", L"", true, false},
        {"manipulated", L"@@zz", true, false},
        {"plain text", L"secret", true, false},
    };
    for (const Case& c : cases) {
        COptionsGeneralLogin set;
        set.SetOptionValue<std::wstring>(COptionsGeneralLogin::idAutoLoginPassword, c.stored);
        EXPECT_EQ(set.IsAutoLoginPasswordSet(), c.set) << c.label;
        EXPECT_EQ(set.IsAutoLoginPasswordValid(), c.valid) << c.label;
    }
}

TEST_F(AutoLoginPasswordTest, DisableAndResetChangeOnlyMemory)
{
    COptionsGeneralLogin set;
    set.SetOptionValue<bool>(COptionsGeneralLogin::idAutoLoginEnable, true);
    set.ResetAutoLoginPassword();
    EXPECT_FALSE(set.IsAutoLoginPasswordSet());
    set.DisableAutoLogin();
    EXPECT_FALSE(set.GetValue<bool>(COptionsGeneralLogin::idAutoLoginEnable));
    EXPECT_EQ(set.GetOptionString(COptionsGeneralLogin::idAutoLoginPassword), L"");
    EXPECT_FALSE(KeyExists(Key()));
}

} // namespace
