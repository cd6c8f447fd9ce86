/*
 * Checks the option sets that are kept in the registry: their keys, value names, defaults, and how
 * they load and save. One table describes the sets, and the first two tests walk through it, once
 * loading from an empty registry and once writing everything. The other tests take single sets and
 * cover partial saving, malformed or out-of-range values, the root key and the stored automatic
 * login password. The fixture supplies the key paths and the helpers that store and read raw
 * values, so the tests can compare a set in memory with what the registry holds.
 */
#include "OptionsTestSupport.h"
#include "options/OptionsGeneralDDC.h"
#include "options/OptionsGeneralDbI.h"
#include "options/OptionsGeneralLogin.h"
#include "options/OptionsGeneralLook.h"
#include "options/OptionsGeneralStartup.h"
#include "options/OptionsGeneralTimeouts.h"
#include "options/OptionsLogging.h"

#include "utilities/PasswordScrambler.h"
#include "utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using kez::test::OptionRow;

// One option set with everything the registry should show for it. The option texts are in stored
// form: numbers as decimal text, switches as Yes or No.
struct SetCase
{
    const char* label;
    // A factory and not an object, so that each test starts with a fresh set. It also hides that
    // some constructors take a root key while others take none.
    std::function<std::unique_ptr<COptionsRegistryBased>()> make;
    std::wstring subKey;
    std::vector<OptionRow> options;
};

// Asks a new set that has loaded nothing, so the answer is the built-in default. The table takes
// the directory from here instead of spelling out a path.
std::wstring DefaultLogDir()
{
    return COptionsLogging(HKEY_CURRENT_USER).GetOptionString(COptionsLogging::idLogDir);
}

// Built anew on each call, from inside a running test, so the directory lookup happens after the
// fixture's SetUp. Ids are unique within one set only: startup begins at 101, the others at 1. The
// dbi set has no options and checks that an empty set loads and writes without error.
std::vector<SetCase> SetCases()
{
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
    };
}

class OptionSetsTest : public kez::test::OptionsRegistryTest
{
};

TEST_F(OptionSetsTest, EmptyRegistryGivesTheBuiltInDefaults)
{
    for (const SetCase& c : SetCases()) {
        auto set = c.make();
        // A missing key is no failure: loading still returns true and the defaults stay in place.
        EXPECT_TRUE(set->LockAndLoad()) << c.label;
        EXPECT_EQ(set->GetKeyPath(), KeyPath(c.subKey)) << c.label;
        EXPECT_EQ(set->GetRootKey(), HKEY_CURRENT_USER) << c.label;
        // Ties the table to the class: an option added to a set fails here until the table has a
        // row for it.
        EXPECT_EQ(set->GetColumnCount(), c.options.size()) << c.label;
        for (const OptionRow& o : c.options) {
            EXPECT_EQ(TextOf(*set, o.id), o.defaultText) << c.label << " " << o.id;
            const KezAD::ADBase* holder = set->FindValue(o.id);
            ASSERT_NE(holder, nullptr) << c.label << " " << o.id;
        }
        // Checked after loading, to show that reading alone does not create the key.
        EXPECT_FALSE(KeyExists(KeyPath(c.subKey))) << c.label;
    }
}

TEST_F(OptionSetsTest, WritesUnderTheExactKeyAndValueNames)
{
    for (const SetCase& c : SetCases()) {
        auto set = c.make();
        // With null there is no earlier state to compare with, so all values are written, even
        // those equal to their defaults. For login that makes eight stored values.
        EXPECT_TRUE(set->LockAndWrite(nullptr)) << c.label;
        EXPECT_EQ(CountValues(KeyPath(c.subKey)), c.options.size()) << c.label;
        for (const OptionRow& o : c.options)
            EXPECT_EQ(ReadStored(KeyPath(c.subKey), o.name), o.defaultText) << c.label << " " << o.id;
    }
}

// The counterpart to writing with null: given the earlier state, LockAndWrite stores just the
// differences. Of the eight login options only the port changes, from 19396 to 19400, so the key
// ends up with one value.
TEST_F(OptionSetsTest, SavingAnEditedCopyWritesOnlyTheChangedValue)
{
    COptionsGeneralLogin current;
    current.LockAndLoad();
    COptionsGeneralLogin edited;
    // Copying first makes both sets equal, so the edit that follows is the sole difference when
    // saving.
    edited = current;
    edited.SetOptionValue<unsigned short>(COptionsGeneralLogin::idPortTCP, 19400);
    EXPECT_TRUE(edited.LockAndWrite(&current));
    const std::wstring key = KeyPath(L"\\options\\general\\login");
    EXPECT_EQ(CountValues(key), 1u);
    EXPECT_EQ(ReadStored(key, L"PortTCP"), L"19400");
    // Saving also brings the compared set up to date, so current holds 19400 although it was never
    // edited directly. A second save against it would start from the new state.
    EXPECT_EQ(current.GetOptionUShort(COptionsGeneralLogin::idPortTCP), 19400);

    // A third set knows nothing of the other two and so shows that the port really comes back from
    // the registry.
    COptionsGeneralLogin next;
    next.LockAndLoad();
    EXPECT_EQ(next.GetOptionUShort(COptionsGeneralLogin::idPortTCP), 19400);
}

// A text that is not understood leaves the option at its default and does not make loading fail:
// "perhaps" keeps the default Yes. "YES" is understood despite its case and turns a default of No
// into true.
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
    // The range is 1 to 100. 0 is raised to 1 and 1000000 is lowered to 100, while 4 and 100 stay
    // as they are. "-1" ends at the upper limit, not the lower one, and "abc" gives 1, which is
    // also the default.
    const std::vector<std::pair<std::wstring, unsigned int>> cases = {{L"0", 1},         {L"4", 4},    {L"100", 100},
                                                                      {L"1000000", 100}, {L"-1", 100}, {L"abc", 1}};
    const std::wstring key = KeyPath(L"\\options\\general\\timeouts");
    for (const auto& [stored, expected] : cases) {
        Store(key, L"TransferBufferSize", stored);
        // A new set for each text, so a value loaded in an earlier round cannot hide a failed
        // load.
        COptionsGeneralTimeouts set;
        EXPECT_TRUE(set.LockAndLoad());
        EXPECT_EQ(set.GetValue<unsigned int>(COptionsGeneralTimeouts::idTransferBufferSize), expected) << stored;
    }
}

TEST_F(OptionSetsTest, LogDirDefaultsToTheLogFilesFolder)
{
    const std::wstring folder = DefaultLogDir();
    ASSERT_FALSE(folder.empty());
    // Checks only that the folder name occurs somewhere in the path, because the rest of the path
    // is not fixed by this test.
    EXPECT_NE(folder.find(L"LogFiles"), std::wstring::npos);
}

// Looks at the root given to the constructor without loading or writing, so nothing under the
// local machine root is touched. The login set takes no root argument.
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
    // Builds the marker as it would stand in the registry: the clear text is scrambled first and
    // then widened, since the scrambler works on narrow strings and the registry helpers on wide
    // ones.
    static std::wstring Marker()
    {
        return kez::utils::FromUtf8(
            PasswordScrambler::ToLegacyStoredForm(COptionsGeneralLogin::GetUnprotectedMarkerText().c_str()));
    }
};

// Loading has a side effect here: the marker is replaced in memory and in the registry as well.
// The count of 1 shows that only this value is written back, not the other login options with
// their defaults.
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
    // The replacement needs the complete marker. The no-password value is in the list because it
    // is what a replaced marker turns into, so loading a second time must leave it alone.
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

// The two questions are independent. Only the no-password value counts as not set, and it is still
// valid. Plain text such as "secret" counts as set but is not valid, because it lacks the stored
// form. A caller that wants to use the password has to ask both.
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
        // Puts the text straight into memory without loading, so the marker replacement plays no
        // part in these cases.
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
    // None of the calls above saves anything. To make such a change last, the set has to be
    // written explicitly.
    EXPECT_FALSE(KeyExists(Key()));
}

} // namespace
