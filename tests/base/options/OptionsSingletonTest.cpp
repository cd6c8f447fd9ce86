/*
 * Tests the single options object: when it exists, when its sets are loaded from the registry, and
 * what a Set call writes back. A case begins without an object and with an empty registry tree,
 * prepares stored texts through the inherited helpers and then works through Options(), which
 * creates the object on demand. The first Get of a set reads the registry and later ones return
 * the same pointer, so a case that needs a fresh read must delete the object first. The Set cases
 * compare what reached the registry with what the set in memory shows.
 */
#include "OptionsTestSupport.h"
#include "base/options/KezDbManagerOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Each case starts with no options object, so every set is unbound.
class OptionsSingletonTest : public kez::test::OptionsRegistryTest
{
protected:
    // The base call empties the registry tree, so the first Get of a case sees only what that case
    // has stored.
    void SetUp() override
    {
        OptionsRegistryTest::SetUp();
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
    }
    void TearDown() override
    {
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
        OptionsRegistryTest::TearDown();
    }

    // Creates the object when there is none, so it can be called straight after a deletion. A
    // reference taken before an eDelete call must not be used after it.
    static CKezDbManagerOptions& Options() { return *CKezDbManagerOptions::Instance(); }
};

// PeekInstance only looks: after the deletion it gives null, where a plain Instance() would create
// a new object. The eDelete call itself returns null, so its result must not be dereferenced.
TEST_F(OptionsSingletonTest, InstanceIsOneObjectUntilDeleted)
{
    CKezDbManagerOptions* first = CKezDbManagerOptions::Instance();
    EXPECT_EQ(CKezDbManagerOptions::Instance(), first);
    EXPECT_EQ(CKezDbManagerOptions::PeekInstance(), first);
    EXPECT_EQ(CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete), nullptr);
    EXPECT_EQ(CKezDbManagerOptions::PeekInstance(), nullptr);
}

// Per set: the stored text that its first Get must load, and how to read it back.
struct FirstGetCase
{
    // Added to the failure messages, because all rows run inside one test.
    const char* label;
    std::wstring subKey;
    // Null when the row stores nothing; the test then checks only that the same object comes back,
    // and subKey is not used.
    const wchar_t* valueName;
    std::wstring stored;
    // Empty for the rows without a stored value; calling an empty std::function would throw, so
    // the test asks first.
    std::function<std::wstring(CKezDbManagerOptions&)> read;
    // Returns an untyped address so that sets of unrelated types fit one table and can be compared
    // by identity.
    std::function<const void*(CKezDbManagerOptions&)> get;
};

// A free function, since the lambdas of the table are not fixture members and cannot reach the
// fixture's protected TextOf. It takes a pointer because that is what the Gets return.
template <class T> std::wstring TextOf(const T* set, unsigned int id)
{
    std::wstring text;
    return KezAD::GetText(set->FindValue(id), text);
}

// A row that stores a text needs one other than "0", because the test later overwrites the value
// with "0" to notice a second read.
std::vector<FirstGetCase> FirstGetCases()
{
    using O = CKezDbManagerOptions;
    return {
        {"startup", L"\\options\\general\\startup", L"DoAutoOpenTerminals", L"Yes",
         [](O& o) { return TextOf(o.GetOptionsGeneralStartup(), COptionsGeneralStartup::idDoAutoOpenTerminals); },
         [](O& o) { return static_cast<const void*>(o.GetOptionsGeneralStartup()); }},
        {"look", L"\\options\\general\\look", L"VisualStyle", L"3",
         [](O& o) { return TextOf(o.GetOptionsGeneralLook(), 1); },
         [](O& o) { return static_cast<const void*>(o.GetOptionsGeneralLook()); }},
        {"login", L"\\options\\general\\login", L"PortTCP", L"19400",
         [](O& o) { return TextOf(o.GetOptionsGeneralLogin(), COptionsGeneralLogin::idPortTCP); },
         [](O& o) { return static_cast<const void*>(o.GetOptionsGeneralLogin()); }},
        {"timeouts", L"\\options\\general\\timeouts", L"ServerOpenTimeoutInSeconds", L"42",
         [](O& o) {
             return TextOf(o.GetOptionsGeneralTimeouts(), COptionsGeneralTimeouts::idServerOpenTimeoutInSeconds);
         },
         [](O& o) { return static_cast<const void*>(o.GetOptionsGeneralTimeouts()); }},
        {"ddc", L"\\options\\general\\ddc", L"DefaultCopyMode", L"1", [](O& o) { return TextOf(o.GetDDCOptions(), 1); },
         [](O& o) { return static_cast<const void*>(o.GetDDCOptions()); }},
        {"monitor display", L"\\options\\monitor\\display", nullptr, L"", nullptr,
         [](O& o) { return static_cast<const void*>(o.GetOptionsMonitorDisplay()); }},
        {"tavik", L"\\options\\import\\tavik", L"Host", L"db.example",
         [](O& o) { return TextOf(o.GetOptionsImportTavik(), COptionsImportTavik::idHost); },
         [](O& o) { return static_cast<const void*>(o.GetOptionsImportTavik()); }},
        {"logging", L"\\options\\logging\\general", L"MaxEntries", L"500",
         [](O& o) { return TextOf(o.GetOptionsLogging(), COptionsLogging::idMaxEntries); },
         [](O& o) { return static_cast<const void*>(o.GetOptionsLogging()); }},
        {"dbi", L"\\options\\general\\dbi", nullptr, L"", nullptr,
         [](O& o) { return static_cast<const void*>(o.BindOptionsGeneralDbI()); }},
        {"archives general", L"", nullptr, L"", nullptr,
         [](O& o) { return static_cast<const void*>(o.GetOptionsArchivesGeneral()); }},
        {"archives import", L"", nullptr, L"", nullptr,
         [](O& o) { return static_cast<const void*>(o.GetOptionsArchivesImport()); }},
        {"archives export", L"", nullptr, L"", nullptr,
         [](O& o) { return static_cast<const void*>(o.GetOptionsArchivesExport()); }},
        {"internal", L"", nullptr, L"", nullptr, [](O& o) { return static_cast<const void*>(o.GetOptionsInternal()); }},
        {"monitor warnings", L"", nullptr, L"", nullptr,
         [](O& o) { return static_cast<const void*>(o.GetOptionsMonitorWarnings()); }},
        {"import general", L"", nullptr, L"", nullptr,
         [](O& o) { return static_cast<const void*>(o.GetOptionsImportGeneral()); }},
        {"renderer", L"", nullptr, L"", nullptr,
         [](O& o) { return static_cast<const void*>(o.GetOptionsKezGeneral()); }},
        {"deploy agents", L"", nullptr, L"", nullptr,
         [](O& o) { return static_cast<const void*>(o.GetOptionsAgentsDeploy()); }},
        {"login profiles", L"", nullptr, L"", nullptr,
         [](O& o) { return static_cast<const void*>(o.GetOptionsLoginProfiles()); }},
    };
}

// Shows the caching with a changed registry. For "timeouts", "42" is stored and loaded by the
// first Get, then "0" is stored behind the set's back; the next Get must return the same address
// and still read "42".
TEST_F(OptionsSingletonTest, FirstGetLoadsLaterGetsReturnTheSameObjectWithoutReading)
{
    for (const FirstGetCase& c : FirstGetCases()) {
        // Must happen before the first Get of this set, which is the one that reads the registry.
        if (c.valueName)
            Store(KeyPath(c.subKey), c.valueName, c.stored);
        const void* first = c.get(Options());
        // A null set ends the whole test here, so the rows after it do not run.
        ASSERT_NE(first, nullptr) << c.label;
        if (c.read) {
            EXPECT_EQ(c.read(Options()), c.stored) << c.label;
        }
        // From here on the registry and the loaded set disagree, so a Get that read again would
        // show up in the text.
        if (c.valueName)
            Store(KeyPath(c.subKey), c.valueName, L"0");
        EXPECT_EQ(c.get(Options()), first) << c.label;
        if (c.read) {
            EXPECT_EQ(c.read(Options()), c.stored) << c.label;
        }
    }
}

// The edited set starts as a copy of the loaded one, so the port is the only difference and one
// value is written. The pointer from the first Get stays valid and shows 1600 afterwards: holders
// of it see the change without another Get.
TEST_F(OptionsSingletonTest, SetWritesOnlyTheChangedValueAndUpdatesTheCurrentSet)
{
    COptionsImportTavik* current = Options().GetOptionsImportTavik();
    COptionsImportTavik edited(*current);
    edited.SetOptionValue<unsigned int>(COptionsImportTavik::idPort, 1600);
    Options().SetOptionsImportTavik(edited);

    const std::wstring key = KeyPath(L"\\options\\import\\tavik");
    EXPECT_EQ(CountValues(key), 1u);
    EXPECT_EQ(ReadStored(key, L"Port"), L"1600");
    EXPECT_EQ(Options().GetOptionsImportTavik(), current);
    EXPECT_EQ(current->GetValue<unsigned int>(COptionsImportTavik::idPort), 1600u);
}

// Not even the key is created when nothing differs, so saving an untouched copy leaves no trace in
// the registry.
TEST_F(OptionsSingletonTest, SetWithAnUnchangedCopyWritesNothing)
{
    COptionsGeneralLogin edited(*Options().GetOptionsGeneralLogin());
    Options().SetOptionsGeneralLogin(edited);
    EXPECT_FALSE(KeyExists(KeyPath(L"\\options\\general\\login")));
}

// Without an earlier Get there is no loaded set to compare with, so all four timeouts are written
// although none was edited.
TEST_F(OptionsSingletonTest, SetBeforeAnyGetWritesEveryValue)
{
    COptionsGeneralTimeouts edited;
    Options().SetOptionsGeneralTimeouts(edited);
    EXPECT_EQ(CountValues(KeyPath(L"\\options\\general\\timeouts")), 4u);
}

TEST_F(OptionsSingletonTest, ChangesSurviveANewOptionsObject)
{
    COptionsInternal edited(*Options().GetOptionsInternal());
    edited.SetOptionValue<bool>(COptionsInternal::idUseQuickInfo, false);
    Options().SetOptionsInternal(edited);
    // Drops the set in memory, so the false read below can only come from the registry.
    CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
    EXPECT_FALSE(Options().GetOptionsInternal()->GetValue<bool>(COptionsInternal::idUseQuickInfo));
}

// The first Get can also write: a stored threshold of 7 is not accepted, the default takes its
// place, and the registry is corrected along with the set.
TEST_F(OptionsSingletonTest, InvalidMonitorThresholdsAreCorrectedAndWrittenOnFirstGet)
{
    const std::wstring key = KeyPath(L"\\options\\monitor\\warnings");
    Store(key, L"DiskFreePercentageWarning", L"7");
    COptionsMonitorWarnings* set = Options().GetOptionsMonitorWarnings();
    // Taken from a separate set that is never loaded, so the test does not repeat the default as a
    // number.
    const unsigned char defaultWarning =
        COptionsMonitorWarnings(HKEY_CURRENT_USER)
            .GetValue<unsigned char>(COptionsMonitorWarnings::idDiskFreePercentageWarning);
    EXPECT_EQ(set->GetValue<unsigned char>(COptionsMonitorWarnings::idDiskFreePercentageWarning), defaultWarning);
    // The unsigned char is promoted to int here, so the expected text is its decimal number and
    // not a character.
    EXPECT_EQ(ReadStored(key, L"DiskFreePercentageWarning"), std::to_wstring(defaultWarning));
}

// The temporary folder is stored as a placeholder and shown as a path. These cases cover both
// directions of that exchange.
class TempBaseDirTest : public OptionsSingletonTest
{
protected:
    static std::wstring Key() { return KeyPath(L"\\options\\import\\general"); }
    static std::wstring Temp() { return COptionsImportGeneral::GetSystemTempPath(); }
    // Asks for the set anew on each call, so after a deletion it shows what the registry holds
    // now.
    static const std::wstring& Current()
    {
        return Options().GetOptionsImportGeneral()->GetOptionString(COptionsImportGeneral::idTempBaseDir);
    }
};

// Only the exact spelling is replaced: "systemtemppath" in lower case is taken as an ordinary
// path. Reading leaves the stored text as it was.
TEST_F(TempBaseDirTest, StoredPlaceholderReadsAsTheTemporaryFolder)
{
    ASSERT_FALSE(Temp().empty());
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"SystemTempPath", Temp()},
        {L"systemtemppath", L"systemtemppath"},
        {L"/data/import-temp", L"/data/import-temp"},
    };
    for (const auto& [stored, shown] : cases) {
        // Without this, the second round would still get the set loaded in the first one and never
        // see its own stored text.
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
        Store(Key(), L"TempBaseDir", stored);
        EXPECT_EQ(Current(), shown) << stored;
        EXPECT_EQ(ReadStored(Key(), L"TempBaseDir"), stored) << stored;
    }
}

// Saving turns the temporary folder into the placeholder in the registry only; the current set and
// the edited copy both keep showing the path.
TEST_F(TempBaseDirTest, TheTemporaryFolderIsStoredAsThePlaceholder)
{
    ASSERT_FALSE(Temp().empty());
    struct Case
    {
        std::wstring given;
        std::wstring stored;
    };
    // The temporary folder comes last because the check after the loop reloads what the last round
    // stored.
    const std::vector<Case> cases = {
        {L"/data/import-temp", L"/data/import-temp"},
        {Temp(), L"SystemTempPath"},
    };
    for (const Case& c : cases) {
        COptionsImportGeneral edited(*Options().GetOptionsImportGeneral());
        edited.SetOptionValue<std::wstring>(COptionsImportGeneral::idTempBaseDir, c.given);
        Options().SetOptionsImportGeneral(edited);
        EXPECT_EQ(ReadStored(Key(), L"TempBaseDir"), c.stored) << c.stored;
        EXPECT_EQ(Current(), c.given) << c.stored;
        EXPECT_EQ(edited.GetOptionString(COptionsImportGeneral::idTempBaseDir), c.given) << c.stored;
    }
    // The new object has to load the placeholder and turn it back into the path.
    CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
    EXPECT_EQ(Current(), Temp());
}

// Eight threads ask for the same unloaded set at once and must all receive one address.
TEST_F(OptionsSingletonTest, ConcurrentFirstGetsLoadOneSet)
{
    // Creates the object beforehand, so the threads compete only for the first load of the set and
    // not for the object itself.
    Options();
    constexpr int kThreads = 8;
    std::vector<const void*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes its own element of a vector that is already at full size, so the results
    // need no lock; they are read after the joins.
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&seen, i] { seen[i] = Options().GetOptionsGeneralLook(); });
    for (std::thread& t : threads)
        t.join();
    for (const void* s : seen)
        EXPECT_EQ(s, seen.front());
    EXPECT_NE(seen.front(), nullptr);
}

} // namespace
