#include "base/options/OptionsRegistryBased.h"
#include "OptionsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

const wchar_t g_szTestKey[] = L"\\options\\test\\all";

CUUID TestUuid()
{
    CUUID id;
    id.initFromString("49DEE533-C6FB-4837-9841B0BF403E0C89");
    return id;
}

// One option of every type a set can hold, ids 1 to 10.
class CTestOptions : public COptionsRegistryBased
{
public:
    explicit CTestOptions(HKEY root = HKEY_CURRENT_USER)
        : COptionsRegistryBased(GetRegistryRootKeyPath() + g_szTestKey, root)
    {
        AddOption<std::wstring>(1, L"Text", L"default");
        AddOption<bool>(2, L"Flag", true);
        AddOption<unsigned char>(3, L"Byte", 7);
        AddOption<short>(4, L"Short", 7);
        AddOption<unsigned short>(5, L"UShort", 7);
        AddOption<int>(6, L"Int", 7);
        AddOption<unsigned int>(7, L"UInt", 7);
        AddOption<long>(8, L"Long", 7);
        AddOption<unsigned long>(9, L"ULong", 7);
        AddOption<CUUID>(10, L"Id", CUUID());
        // A second definition under an id keeps the first.
        AddOption<int>(6, L"Duplicate", 99);
    }
    using COptionsRegistryBased::AddOption;
};

class OptionsRegistryBasedTest : public kez::test::OptionsRegistryTest
{
protected:
    static std::wstring Key() { return KeyPath(g_szTestKey); }
};

TEST_F(OptionsRegistryBasedTest, MissingKeyKeepsDefaultsAndIsNotCreated)
{
    CTestOptions options;
    EXPECT_TRUE(options.LockAndLoad());
    EXPECT_EQ(options.GetOptionString(1), L"default");
    EXPECT_TRUE(options.GetValue<bool>(2));
    EXPECT_EQ(options.GetValue<int>(6), 7);
    EXPECT_EQ(TextOf(options, 6), L"7");
    EXPECT_FALSE(KeyExists(Key()));
}

struct ReadCase
{
    const char* label;
    unsigned int id;
    std::wstring stored;
    // Text of the option after loading; the default's text where the stored one is refused.
    std::wstring loaded;
};

TEST_F(OptionsRegistryBasedTest, StoredTextsReadAsTheirTypeSays)
{
    const std::vector<ReadCase> cases = {
        {"bool upper case", 2, L"TRUE", L"Yes"},
        {"bool yes", 2, L"yes", L"Yes"},
        {"bool No", 2, L"No", L"No"},
        {"bool 0", 2, L"0", L"No"},
        {"bool false", 2, L"False", L"No"},
        {"bool other word", 2, L"maybe", L"Yes"},
        {"bool empty", 2, L"", L"Yes"},
        {"byte cut to 8 bits", 3, L"300", L"44"},
        {"short negative", 4, L"-5", L"-5"},
        {"ushort -1", 5, L"-1", L"65535"},
        {"int digits then letters", 6, L"12abc", L"12"},
        {"int letters", 6, L"abc", L"0"},
        {"int empty", 6, L"", L"7"},
        {"int leading blank", 6, L" 5", L"5"},
        {"int saturates", 6, L"99999999999", L"2147483647"},
        {"int saturates negative", 6, L"-99999999999", L"-2147483648"},
        {"uint negative pattern", 7, L"-1", L"-1"},
        {"long", 8, L"-2000000", L"-2000000"},
        {"ulong above int max", 9, L"4294967295", L"2147483647"},
        {"text empty", 1, L"", L""},
        {"text", 1, L"C:/Logs", L"C:/Logs"},
        {"uuid unparsable", 10, L"not an id", TextOf(CTestOptions(), 10)},
    };
    const std::vector<std::wstring> names = {L"",    L"Text", L"Flag", L"Byte",  L"Short", L"UShort",
                                             L"Int", L"UInt", L"Long", L"ULong", L"Id"};
    for (const ReadCase& c : cases) {
        SHDeleteKeyW(HKEY_CURRENT_USER, Key().c_str());
        Store(Key(), names[c.id], c.stored);
        CTestOptions options;
        EXPECT_TRUE(options.LockAndLoad()) << c.label;
        EXPECT_EQ(TextOf(options, c.id), c.loaded) << c.label;
        // The others keep their defaults.
        EXPECT_EQ(TextOf(options, c.id == 6 ? 5 : 6), L"7") << c.label;
    }
}

TEST_F(OptionsRegistryBasedTest, ValueTypeOfTheStoredDataPlaysNoPart)
{
    Store(Key(), L"Int", L"42", REG_EXPAND_SZ);
    CTestOptions options;
    EXPECT_TRUE(options.LockAndLoad());
    EXPECT_EQ(options.GetValue<int>(6), 42);
}

// Long texts read back whole (folders and file names beyond 259 characters are kept).
TEST_F(OptionsRegistryBasedTest, LongTextsRoundTripWhole)
{
    for (const std::size_t length : {259u, 260u, 5000u}) {
        const std::wstring text(length, L'x');
        CTestOptions written;
        ASSERT_TRUE(written.SetOptionValue<std::wstring>(1, text));
        EXPECT_TRUE(written.LockAndWrite(nullptr));
        CTestOptions loaded;
        EXPECT_TRUE(loaded.LockAndLoad());
        EXPECT_EQ(loaded.GetOptionString(1), text) << length;
    }
}

TEST_F(OptionsRegistryBasedTest, EveryTypeRoundTrips)
{
    CTestOptions written;
    ASSERT_TRUE(written.SetOptionValue<std::wstring>(1, L"/var/log/kez"));
    ASSERT_TRUE(written.SetOptionValue<bool>(2, false));
    ASSERT_TRUE(written.SetOptionValue<unsigned char>(3, 255));
    ASSERT_TRUE(written.SetOptionValue<short>(4, -5));
    ASSERT_TRUE(written.SetOptionValue<unsigned short>(5, 65535));
    ASSERT_TRUE(written.SetOptionValue<int>(6, -2147483647 - 1));
    ASSERT_TRUE(written.SetOptionValue<unsigned int>(7, 4294967295u));
    ASSERT_TRUE(written.SetOptionValue<long>(8, -123456));
    ASSERT_TRUE(written.SetOptionValue<unsigned long>(9, 2147483647ul));
    ASSERT_TRUE(written.SetOptionValue<CUUID>(10, TestUuid()));
    EXPECT_TRUE(written.LockAndWrite(nullptr));
    EXPECT_EQ(ReadStored(Key(), L"UInt"), L"-1");
    EXPECT_EQ(ReadStored(Key(), L"Flag"), L"No");
    EXPECT_EQ(ReadStored(Key(), L"Short"), L"-5");

    CTestOptions loaded;
    EXPECT_TRUE(loaded.LockAndLoad());
    EXPECT_TRUE(loaded == written);
    EXPECT_EQ(loaded.GetValue<unsigned int>(7), 4294967295u);
    EXPECT_EQ(loaded.GetValue<unsigned char>(3), 255);
    EXPECT_EQ(loaded.GetValue<CUUID>(10), TestUuid());
}

TEST_F(OptionsRegistryBasedTest, UnsignedLongAboveIntMaxIsWrittenUnsignedAndReadsBackCut)
{
    CTestOptions written;
    written.SetOptionValue<unsigned long>(9, 4294967295ul);
    written.LockAndWrite(nullptr);
    EXPECT_EQ(ReadStored(Key(), L"ULong"), L"4294967295");
    CTestOptions loaded;
    loaded.LockAndLoad();
    EXPECT_EQ(loaded.GetValue<unsigned long>(9), 2147483647ul);
}

TEST_F(OptionsRegistryBasedTest, WriteWithoutCopyWritesEveryOptionAtItsDefault)
{
    CTestOptions options;
    EXPECT_TRUE(options.LockAndWrite(nullptr));
    EXPECT_EQ(CountValues(Key()), 10u);
    EXPECT_EQ(ReadStored(Key(), L"Text"), L"default");
    EXPECT_EQ(ReadStored(Key(), L"Flag"), L"Yes");
    EXPECT_EQ(ReadStored(Key(), L"Int"), L"7");
    EXPECT_EQ(ReadStored(Key(), L"Duplicate"), std::nullopt);
}

TEST_F(OptionsRegistryBasedTest, WriteAgainstACopyWritesOnlyWhatChangedAndUpdatesTheCopy)
{
    CTestOptions current;
    CTestOptions edited(current);
    EXPECT_TRUE(edited.LockAndWrite(&current));
    EXPECT_FALSE(KeyExists(Key())) << "nothing differs, nothing is written";

    edited.SetOptionValue<int>(6, 8);
    edited.SetOptionValue<bool>(2, false);
    EXPECT_TRUE(edited.LockAndWrite(&current));
    EXPECT_EQ(CountValues(Key()), 2u);
    EXPECT_EQ(ReadStored(Key(), L"Int"), L"8");
    EXPECT_EQ(ReadStored(Key(), L"Flag"), L"No");
    EXPECT_EQ(current.GetValue<int>(6), 8);
    EXPECT_FALSE(current.GetValue<bool>(2));

    // The copy now mirrors the registry: the same write again writes nothing.
    SHDeleteKeyW(HKEY_CURRENT_USER, Key().c_str());
    EXPECT_TRUE(edited.LockAndWrite(&current));
    EXPECT_FALSE(KeyExists(Key()));
}

TEST_F(OptionsRegistryBasedTest, IdsTheCopyLacksAreWrittenButNotAdded)
{
    CTestOptions edited;
    CRow partial;
    partial.SetOrAddValue(6, *edited.FindValue(6));
    EXPECT_TRUE(edited.LockAndWrite(&partial));
    EXPECT_EQ(CountValues(Key()), 9u);
    EXPECT_EQ(partial.GetColumnCount(), 1u);
}

TEST_F(OptionsRegistryBasedTest, FailedWritesAreIgnoredAndTheLoopGoesOn)
{
    int writes = 0;
    kez::win::SetRegistryWriteFaultHook([&writes]() -> LONG { return ++writes == 2 ? ERROR_CANTWRITE : 0; });
    CTestOptions options;
    const bool result = options.LockAndWrite(nullptr);
    kez::win::SetRegistryWriteFaultHook(nullptr);
    EXPECT_TRUE(result);
    EXPECT_GE(writes, 10);
    EXPECT_EQ(ReadStored(Key(), L"Id").has_value(), true);
}

struct DefectCase
{
    const char* label;
    std::function<KezAD::ADBase*()> makeColumn;
    bool writeFails;
};

TEST_F(OptionsRegistryBasedTest, DefectiveColumnsStopLoadAndWrite)
{
    const std::wstring id = L"49DEE533-C6FB-4837-9841B0BF403E0C89";
    const std::vector<DefectCase> cases = {
        {"column without holder", [] { return nullptr; }, true},
        {"holder without option", [] { return new AD<COption<unsigned short>>(); }, true},
        // Write writes the options it can name and passes over others.
        {"type no set uses", [] { return new AD<COption<double>>(COption<double>(L"D", AD<double>(1.0))); }, false},
    };
    for (const DefectCase& c : cases) {
        SHDeleteKeyW(HKEY_CURRENT_USER, Key().c_str());
        Store(Key(), L"Text", L"stored");
        Store(Key(), L"Id", id);
        CTestOptions options;
        options.RemoveValue(5);
        options.InsertValue(5, c.makeColumn());
        EXPECT_FALSE(options.LockAndLoad()) << c.label;
        EXPECT_EQ(options.GetOptionString(1), L"stored") << c.label << ": options before it are read";
        EXPECT_EQ(options.GetValue<CUUID>(10), CUUID()) << c.label << ": options after it keep their values";

        SHDeleteKeyW(HKEY_CURRENT_USER, Key().c_str());
        CTestOptions written;
        written.RemoveValue(5);
        written.InsertValue(5, c.makeColumn());
        EXPECT_EQ(written.LockAndWrite(nullptr), !c.writeFails) << c.label;
        EXPECT_EQ(CountValues(Key()), c.writeFails ? 4u : 9u) << c.label;
    }
}

TEST_F(OptionsRegistryBasedTest, TypedAccessByIdAndType)
{
    CTestOptions options;
    EXPECT_FALSE(options.GetValue<bool>(77));
    EXPECT_FALSE(options.SetOptionValue<bool>(77, true));
    EXPECT_FALSE(options.HasColumn(77));
    EXPECT_EQ(options.GetValue<int>(2), 0) << "an option of another type";
    EXPECT_FALSE(options.SetOptionValue<int>(2, 1));
    EXPECT_TRUE(options.GetValue<bool>(2));
    EXPECT_EQ(options.GetOptionUShort(5), 7);

    // A holder without option takes the value under the empty option's name.
    options.RemoveValue(6);
    options.InsertValue(6, new AD<COption<int>>());
    EXPECT_EQ(options.GetValue<int>(6), 0);
    EXPECT_TRUE(options.SetOptionValue<int>(6, 3));
    EXPECT_EQ(options.GetValue<int>(6), 3);
    EXPECT_EQ(options.GetColumnHolder<COption<int>>(6)->Get()->GetValueName(), L"Parameter");

    // Setting keeps the option's name.
    options.SetOptionValue<std::wstring>(1, L"new");
    EXPECT_EQ(options.GetColumnHolder<COption<std::wstring>>(1)->Get()->GetValueName(), L"Text");
}

TEST_F(OptionsRegistryBasedTest, CopiesAndAssignmentKeepTheirOwnBinding)
{
    CTestOptions source;
    source.SetOptionValue<int>(6, 11);
    COptionsRegistryBased copy(source);
    EXPECT_EQ(copy.GetKeyPath(), Key());
    EXPECT_EQ(copy.GetRootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(copy.GetValue<int>(6), 11);

    COptionsRegistryBased other(L"SOFTWARE\\talmo\\elsewhere", HKEY_CURRENT_USER);
    other = source;
    EXPECT_EQ(other.GetKeyPath(), L"SOFTWARE\\talmo\\elsewhere");
    EXPECT_EQ(other.GetValue<int>(6), 11);
    EXPECT_TRUE(other.LockAndWrite(nullptr));
    EXPECT_EQ(ReadStored(L"SOFTWARE\\talmo\\elsewhere", L"Int"), L"11");
    EXPECT_FALSE(KeyExists(Key()));

    std::unique_ptr<CRow> clone(source.Clone());
    EXPECT_EQ(dynamic_cast<COptionsRegistryBased*>(clone.get()), nullptr);
    EXPECT_TRUE(*clone == source);
}

// Settings of older versions: loaded from the local machine, written to the current user
// against a set of defaults, so that only values that differ from the defaults move.
TEST_F(OptionsRegistryBasedTest, TransferFromTheLocalMachineWritesOnlyNonDefaults)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Key().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring stored = L"12";
    RegSetValueExW(key, L"Int", 0, REG_SZ, reinterpret_cast<const BYTE*>(stored.c_str()),
                   static_cast<DWORD>((stored.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);

    CTestOptions machine(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(machine.LockAndLoad());
    machine.SetRootKey(HKEY_CURRENT_USER);
    CTestOptions defaults;
    EXPECT_TRUE(machine.LockAndWrite(&defaults));
    EXPECT_EQ(CountValues(Key()), 1u);
    EXPECT_EQ(ReadStored(Key(), L"Int"), L"12");
    SHDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\talmo");
}

TEST_F(OptionsRegistryBasedTest, LockedWritesOfTwoThreadsRunOneAfterTheOther)
{
    CTestOptions options;
    auto writer = [&options]() {
        for (int i = 0; i < 50; ++i)
            EXPECT_TRUE(options.LockAndWrite(nullptr));
    };
    std::thread a(writer);
    std::thread b(writer);
    a.join();
    b.join();
    CTestOptions loaded;
    EXPECT_TRUE(loaded.LockAndLoad());
    EXPECT_TRUE(loaded == options);
}

} // namespace
