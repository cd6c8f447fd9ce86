/*
 * Runs the registry calls against SQLite files in temporary folders, covering values, names,
 * handles, old and damaged files, transactions and snapshots. The fixtures install a file provider
 * that maps roots to files, and helpers wrap the raw calls; GetText turns a failure into "<code>",
 * so one comparison covers text and errors. Connections belong to threads: a thread that used the
 * registry closes its own before it ends, and the tests with a second process close theirs before
 * starting it. Hooks set by a test have to be cleared again. The transaction tests replace a small
 * known tree and ask whether the old or the new one is visible.
 */
#include "base/platform/win/Registry.h"
#include "base/platform/win/RegistryTransaction.h"
#include "base/platform/win/Text.h"

#include "support/MessageBoxResponder.h"
#include "support/SteppedChild.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets its own pair of registry files.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = kez::test::TestEnvironment::MakeTempDir("registry");
        const fs::path user = m_dir / "user" / "registry.db";
        const fs::path machine = m_dir / "machine" / "registry.db";
        // The paths are captured by value because the provider outlives SetUp. With this mapping
        // HKEY_CLASSES_ROOT shares the machine file; the test on separate stores installs a
        // provider of its own.
        kez::win::SetRegistryFileProvider([user, machine](kez::win::RegistryRoot root) {
            return root == kez::win::RegistryRoot::CurrentUser ? user : machine;
        });
    }

    void TearDown() override
    {
        // A failed ASSERT returns from the test at once, so a fault hook may still be installed
        // here and hold references to locals that are gone. It is dropped before anything else
        // runs.
        kez::win::SetRegistryWriteFaultHook(nullptr);
        // Tests run one after another on the same thread, so a connection left open could carry
        // this test's file into the next one.
        kez::win::CloseThreadRegistryConnections();
        kez::win::SetRegistryFileProvider(nullptr);
    }

    fs::path UserFile() const { return m_dir / "user" / "registry.db"; }

    fs::path m_dir;
};

// An HKEY closed at the end of the scope.
class Key
{
public:
    Key() = default;
    ~Key()
    {
        // A Key that was never filled, or whose open failed and left it null, has nothing to
        // close.
        if (m_key != nullptr)
            RegCloseKey(m_key);
    }
    // Two copies would close the same handle twice.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    // Lets &key be passed where the API wants an HKEY to fill in. The handle is written straight
    // into m_key and one already held is not closed first, so a Key should take no more than one
    // successful open.
    HKEY* operator&() { return &m_key; }
    operator HKEY() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// Missing parents on the path are made along with the last key, which is why tests can create a
// deep path in an empty store. The disposition tells whether the last key was new; callers that do
// not care leave it null and a local takes it.
LSTATUS Create(HKEY root, const std::wstring& path, Key& key, DWORD* disposition = nullptr)
{
    DWORD ignored = 0;
    return RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           disposition != nullptr ? disposition : &ignored);
}

// The size goes over in bytes and includes the terminator: with a four-byte wchar_t, "abc" is sent
// as (3 + 1) * 4 = 16 bytes.
LSTATUS SetText(HKEY key, const std::wstring& name, const std::wstring& text)
{
    return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// The text of a REG_SZ value read with a buffer of its reported size, or "<code>".
std::wstring GetText(HKEY key, const std::wstring& name)
{
    DWORD type = 0;
    DWORD size = 0;
    // A call without a buffer asks for the size alone, in bytes. The second call then has exactly
    // that much room, and size serves as both its input and its output.
    LSTATUS rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS)
        return L"<" + std::to_wstring(rc) + L">";
    // One zeroed element beyond the reported size keeps the buffer terminated whatever the value
    // holds, since the return below reads up to the first NUL.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (rc != ERROR_SUCCESS)
        return L"<" + std::to_wstring(rc) + L">";
    return buffer.data();
}

// An error from opening the key has the same form as one from reading the value, so "<2>" means
// that either the key or the value was not found.
std::wstring GetText(HKEY root, const std::wstring& path, const std::wstring& name)
{
    Key key;
    const LSTATUS rc = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS)
        return L"<" + std::to_wstring(rc) + L">";
    return GetText(key, name);
}

std::vector<std::wstring> SubKeys(HKEY key)
{
    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // The call overwrites length with the length of the name it found, so it is set back to
        // the full buffer for each index. Without that, a short name would leave too little room
        // for a longer one after it.
        DWORD length = 256;
        // Whatever error comes ends the walk, not just the end of the list. A key without read
        // access or a name of 256 characters or more therefore gives a shorter list, which shows
        // up in the comparison with the expected names.
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

// Walks by index as SubKeys does, passing no data buffer because just the names matter. The names
// come in the order the store hands them out, and tests compare that order too.
std::vector<std::wstring> ValueNames(HKEY key)
{
    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

std::vector<BYTE> Bytes(const void* data, std::size_t size)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    return std::vector<BYTE>(p, p + size);
}

// Adds no terminator. A case that wants one takes it from the literal by its length, as
// std::wstring(L"hello", 6) does, and L"abc" alone goes over unterminated.
std::vector<BYTE> WideBytes(const std::wstring& text)
{
    return Bytes(text.data(), text.size() * sizeof(wchar_t));
}

TEST_F(RegistryTest, EveryTypeRoundTripsThroughSetQueryAndEnum)
{
    struct Case
    {
        const char* label;
        DWORD type;
        std::vector<BYTE> written;
        std::vector<BYTE> read; // as the queries hand it back
    };
    const std::uint32_t dword = 0xFFFFFFFFu;
    const std::uint64_t qword = 0x0123456789ABCDEFull;
    const BYTE binary[] = {0, 1, 0, 255, 0};
    // Where written and read differ, the text rules are at work. "abc" gains a terminator, so
    // three characters become four; "ab", NUL, "cd", NUL is cut after its first NUL, so six become
    // three; a multi-string stops at its first empty string, so "a", NUL, NUL, "b", NUL, NUL also
    // keeps three. Number and binary types come back byte for byte, whatever their length.
    const std::vector<Case> cases = {
        {"text", REG_SZ, WideBytes(std::wstring(L"hello", 6)), WideBytes(std::wstring(L"hello", 6))},
        {"empty text", REG_SZ, WideBytes(std::wstring(L"", 1)), WideBytes(std::wstring(L"", 1))},
        {"text without terminator", REG_SZ, WideBytes(L"abc"), WideBytes(std::wstring(L"abc", 4))},
        {"text cut at its NUL", REG_SZ, WideBytes(std::wstring(L"ab\0cd", 6)), WideBytes(std::wstring(L"ab", 3))},
        {"non-ASCII text", REG_SZ, WideBytes(std::wstring(L"Grüße €\U0001F600") + L'\0'),
         WideBytes(std::wstring(L"Grüße €\U0001F600") + L'\0')},
        {"expandable text", REG_EXPAND_SZ, WideBytes(std::wstring(L"%HOME%/x", 9)),
         WideBytes(std::wstring(L"%HOME%/x", 9))},
        {"dword", REG_DWORD, Bytes(&dword, 4), Bytes(&dword, 4)},
        {"short dword kept as written", REG_DWORD, Bytes(&dword, 2), Bytes(&dword, 2)},
        {"qword", REG_QWORD, Bytes(&qword, 8), Bytes(&qword, 8)},
        {"binary with zeros", REG_BINARY, Bytes(binary, sizeof binary), Bytes(binary, sizeof binary)},
        {"empty binary", REG_BINARY, {}, {}},
        {"multi-string", REG_MULTI_SZ, WideBytes(std::wstring(L"a\0bc\0\0", 6)),
         WideBytes(std::wstring(L"a\0bc\0\0", 6))},
        {"multi-string ends at its empty string", REG_MULTI_SZ, WideBytes(std::wstring(L"a\0\0b\0\0", 6)),
         WideBytes(std::wstring(L"a\0\0", 3))},
    };
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Types", key), ERROR_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case has its own value name under one key, so the enumeration below finds case i at
        // index i.
        const std::wstring name = std::wstring(L"v-") + std::wstring(c.label, c.label + std::strlen(c.label));
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, c.type, c.written.data(), static_cast<DWORD>(c.written.size())),
                  ERROR_SUCCESS);

        DWORD type = 0;
        DWORD size = 0;
        ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.read.size());
        // The eight spare bytes prove that the call reports the size of the data rather than of
        // the buffer. They also give the empty binary a real buffer, since a null pointer would
        // turn the read into a size query.
        std::vector<BYTE> data(size + 8, 0xCC);
        DWORD capacity = static_cast<DWORD>(data.size());
        ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &capacity), ERROR_SUCCESS);
        EXPECT_EQ(capacity, c.read.size());
        // Cut to the reported size, so the spare 0xCC bytes do not take part in the comparison.
        data.resize(capacity);
        EXPECT_EQ(data, c.read);
    }

    // The enumeration hands back the same data, in the order of creation.
    for (DWORD i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        wchar_t name[64];
        // Both lengths are in and out values: the room available before the call, the characters
        // or bytes used after it.
        DWORD length = 64;
        DWORD type = 0;
        std::vector<BYTE> data(256);
        DWORD size = static_cast<DWORD>(data.size());
        ASSERT_EQ(RegEnumValueW(key, i, name, &length, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(type, cases[i].type);
        data.resize(size);
        EXPECT_EQ(data, cases[i].read);
    }
}

TEST_F(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirCase)
{
    Key key;
    DWORD disposition = 0;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Kez\\Été", key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(SetText(key, L"MyValue", L"first"), ERROR_SUCCESS);

    struct Case
    {
        std::wstring path;
        std::wstring value;
    };
    const std::vector<Case> spellings = {
        {L"SOFTWARE\\KEZ\\ÉTÉ", L"MYVALUE"},
        {L"software\\kez\\été", L"myvalue"},
        {L"Software\\\\Kez\\Été\\", L"myVALUE"}, // empty segments are skipped
    };
    for (const Case& c : spellings) {
        // Narrowing each wide character garbles the accented letters, which does no harm because
        // the string is just a label in failure messages.
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(GetText(HKEY_CURRENT_USER, c.path, c.value), L"first");
        Key again;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, c.path, again, &disposition), ERROR_SUCCESS);
        // Creating through another spelling must open the key that is there; a second key whose
        // name differs in case alone would report REG_CREATED_NEW_KEY.
        EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    }

    // Overwriting through another spelling keeps the first spelling.
    ASSERT_EQ(SetText(key, L"MYVALUE", L"second"), ERROR_SUCCESS);
    // One name in the list shows that the second write replaced the data of "MyValue" instead of
    // adding "MYVALUE" beside it.
    EXPECT_EQ(ValueNames(key), std::vector<std::wstring>{L"MyValue"});
    EXPECT_EQ(GetText(key, L"myvalue"), L"second");

    Key parent;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\KEZ", 0, KEY_READ, &parent), ERROR_SUCCESS);
    // The parent is opened in capitals, yet the child is listed with the accents and case it was
    // created with.
    EXPECT_EQ(SubKeys(parent), std::vector<std::wstring>{L"Été"});
}

TEST_F(RegistryTest, SubkeysEnumerateInUpperCaseOrderAndValuesInCreationOrder)
{
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Order", key), ERROR_SUCCESS);
    // Created in neither the expected order nor its reverse. The '_' tells upper from lower case
    // comparison: its code 0x5F lies after 'Z' (0x5A) but before 'a' (0x61), so comparing in lower
    // case would put "_x" ahead of the letters.
    for (const wchar_t* name : {L"B", L"a", L"_x", L"C", L"b2", L"10"}) {
        Key child;
        ASSERT_EQ(Create(key, name, child), ERROR_SUCCESS);
    }
    // Compared in upper case: digits, then letters, then '_' (after 'Z').
    EXPECT_EQ(SubKeys(key), (std::vector<std::wstring>{L"10", L"a", L"B", L"b2", L"C", L"_x"}));

    for (const wchar_t* name : {L"z", L"a", L"M"})
        ASSERT_EQ(SetText(key, name, L"1"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, L"a", L"2"), ERROR_SUCCESS); // keeps its place
    EXPECT_EQ(ValueNames(key), (std::vector<std::wstring>{L"z", L"a", L"M"}));
    ASSERT_EQ(RegDeleteValueW(key, L"z"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, L"z", L"3"), ERROR_SUCCESS); // a new value goes last
    EXPECT_EQ(ValueNames(key), (std::vector<std::wstring>{L"a", L"M", L"z"}));
    EXPECT_EQ(RegDeleteValueW(key, L"missing"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DeleteKeyRefusesKeysWithSubkeysAndStaleHandlesFail)
{
    Key leaf;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Del\\Leaf", leaf), ERROR_SUCCESS);
    ASSERT_EQ(SetText(leaf, L"v", L"x"), ERROR_SUCCESS);

    // Software\Del still has the subkey Leaf, so the delete is refused as a whole; the value read
    // next shows that nothing below it was touched.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Del"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"Software\\Del\\Leaf", L"v"), L"x");
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Del\\Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L""), ERROR_ACCESS_DENIED); // the root itself

    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\DEL\\leaf"), ERROR_SUCCESS);
    // 1018 is ERROR_KEY_DELETED. The delete went through although leaf was open, and from then on
    // reads and writes through that handle fail.
    EXPECT_EQ(GetText(leaf, L"v"), L"<1018>");
    EXPECT_EQ(SetText(leaf, L"v", L"y"), static_cast<LSTATUS>(ERROR_KEY_DELETED));

    // A key made again under the same name is a new key: the old handle stays dead.
    Key again;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Del\\Leaf", again), ERROR_SUCCESS);
    // Error 2 means the value is missing while the key itself is live, so the new key did not
    // inherit the old one's values. The old handle still answers 1018 beside it.
    EXPECT_EQ(GetText(again, L"v"), L"<2>");
    EXPECT_EQ(GetText(leaf, L"v"), L"<1018>");
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Del\\Leaf"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Del"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, TreeDeletesRemoveWholeSubtrees)
{
    // ASSERT macros need a function returning void, which this lambda is; a failed one leaves the
    // lambda and not the test. It creates keys that may already exist, so it can run again over
    // what an earlier step left.
    auto build = [] {
        for (const wchar_t* path : {L"T\\A\\A1\\A11", L"T\\A\\A2", L"T\\B"}) {
            Key key;
            ASSERT_EQ(Create(HKEY_CURRENT_USER, path, key), ERROR_SUCCESS);
            ASSERT_EQ(SetText(key, L"v", path), ERROR_SUCCESS);
        }
        Key top;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, L"T", top), ERROR_SUCCESS);
        ASSERT_EQ(SetText(top, L"top", L"1"), ERROR_SUCCESS);
    };

    build();
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"t\\a"), ERROR_SUCCESS);
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"T\\A\\A1\\A11", L"v"), L"<2>");
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"T\\A", L"v"), L"<2>");
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"T\\B", L"v"), L"T\\B");
    // Nothing is left to delete, and that is reported as not found instead of passing as success.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"T\\A"), ERROR_FILE_NOT_FOUND);

    // Without a subkey the key stays and loses its values and subkeys.
    build();
    {
        Key top;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"T", 0, KEY_ALL_ACCESS, &top), ERROR_SUCCESS);
        ASSERT_EQ(RegDeleteTreeW(top, nullptr), ERROR_SUCCESS);
        // Preset to a value that is not expected, so the zeros below must have been written by the
        // call.
        DWORD subKeys = 9;
        DWORD values = 9;
        ASSERT_EQ(RegQueryInfoKeyW(top, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                   nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(subKeys, 0u);
        EXPECT_EQ(values, 0u);
    }

    // The shell's form removes the key itself.
    build();
    ASSERT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, L"T"), ERROR_SUCCESS);
    Key gone;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"T", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    // A failed open leaves the handle null, so the destructor of gone has nothing to close.
    EXPECT_EQ(static_cast<HKEY>(gone), nullptr);
}

TEST_F(RegistryTest, SmallBuffersGetMoreDataAndTheSizeNeeded)
{
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Sizes", key), ERROR_SUCCESS);
    const std::wstring text = L"0123456789";
    ASSERT_EQ(SetText(key, L"LongValueName", text), ERROR_SUCCESS);
    Key child;
    ASSERT_EQ(Create(key, L"ChildName", child), ERROR_SUCCESS);
    // Ten characters and the terminator: 44 bytes with a four-byte wchar_t, far more than the
    // eight offered below.
    const DWORD textSize = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));

    std::vector<BYTE> small(8, 0xCC);
    DWORD size = static_cast<DWORD>(small.size());
    DWORD type = 0;
    // The call fails but still reports the type and the size needed, so a caller can allocate and
    // try again. The 0xCC filling shows that no partial data was written.
    EXPECT_EQ(RegQueryValueExW(key, L"LongValueName", nullptr, &type, small.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, textSize);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(small, std::vector<BYTE>(8, 0xCC)); // nothing written

    wchar_t name[4];
    DWORD length = 4;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(length, 10u); // "ChildName" and its terminator
    // The failed call left 10 in length, which would overstate the four-element buffer if it were
    // passed on.
    length = 4;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // "LongValueName" has 13 characters; on ERROR_MORE_DATA the terminator is counted too, unlike
    // after a successful call.
    EXPECT_EQ(length, 14u);

    // A name that fits with data that does not: the name comes back, the data size too.
    wchar_t full[32];
    length = 32;
    size = 8;
    EXPECT_EQ(RegEnumValueW(key, 0, full, &length, nullptr, &type, small.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(std::wstring(full, length), L"LongValueName");
    EXPECT_EQ(size, textSize);

    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxName,
                               &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 1u);
    // The name lengths leave out the terminator, 9 for "ChildName" and 13 for "LongValueName",
    // while the data size is in bytes and includes it. A caller that sizes name buffers from these
    // has to add one.
    EXPECT_EQ(maxSubKey, 9u);
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(maxName, 13u);
    EXPECT_EQ(maxData, textSize);

    // The key has one subkey, at index 0, so index 1 is the first past the end.
    EXPECT_EQ(RegEnumKeyExW(key, 1, full, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    // A buffer without a size pointer says nothing about how much may be written, so the call
    // refuses it.
    EXPECT_EQ(RegQueryValueExW(key, L"LongValueName", nullptr, nullptr, small.data(), nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, LongValuesAndNamesComeBackWhole)
{
    const std::wstring value(100 * 1024, L'x');
    // Longer than the 256-element buffers in SubKeys and ValueNames, hence the separate buffer
    // sized for this name further down.
    const std::wstring name(1000, L'N');
    Key key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Long\\" + name, key), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, name, value), ERROR_SUCCESS);
    EXPECT_EQ(GetText(key, name), value);

    Key parent;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Long", 0, KEY_READ, &parent), ERROR_SUCCESS);
    // One element more than the name for the terminator; after the call length holds 1000 again,
    // without it.
    std::vector<wchar_t> buffer(name.size() + 1);
    DWORD length = static_cast<DWORD>(buffer.size());
    ASSERT_EQ(RegEnumKeyExW(parent, 0, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(buffer.data(), length), name);
}

TEST_F(RegistryTest, HandlesCarryTheirAccessAndAreNeverReused)
{
    Key writable;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Access", writable), ERROR_SUCCESS);
    ASSERT_EQ(SetText(writable, L"v", L"1"), ERROR_SUCCESS);

    Key reader;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Access", 0, KEY_READ, &reader), ERROR_SUCCESS);
    // Rights belong to the handle, not to the key: writable still has full access while reader may
    // not set, delete or create anything in the same key.
    EXPECT_EQ(SetText(reader, L"v", L"2"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(reader, L"v"), ERROR_ACCESS_DENIED);
    Key child;
    EXPECT_EQ(Create(reader, L"Child", child), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetText(reader, L"v"), L"1");

    Key writer;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Access", 0, KEY_WRITE, &writer), ERROR_SUCCESS);
    // Error 5 is ERROR_ACCESS_DENIED: KEY_WRITE does not include the right to query values,
    // although setting one works through the same handle.
    EXPECT_EQ(GetText(writer, L"v"), L"<5>");
    EXPECT_EQ(SetText(writer, L"v", L"3"), ERROR_SUCCESS);

    // A plain HKEY, because the handle is closed by hand and its number is used afterwards.
    HKEY first = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Access", 0, KEY_READ, &first), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(first), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(first), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetText(first, L"v"), L"<6>");
    HKEY second = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Access", 0, KEY_READ, &second), ERROR_SUCCESS);
    // The number of a closed handle is not given to the next open, so code that kept the stale one
    // gets ERROR_INVALID_HANDLE and cannot reach some other key by accident.
    EXPECT_NE(second, first);
    RegCloseKey(second);

    // Closing a predefined root reports success, and the root stays usable.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(writable), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(first), ERROR_INVALID_HANDLE);
    Key bad;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"X", 0, nullptr, 0x4, KEY_READ, nullptr, &bad, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, RootsLiveInTheirOwnPrivateFiles)
{
    Key user;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Same", user), ERROR_SUCCESS);
    ASSERT_EQ(SetText(user, L"v", L"user"), ERROR_SUCCESS);
    Key machine;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, L"Software\\Same", machine), ERROR_SUCCESS);
    ASSERT_EQ(SetText(machine, L"v", L"machine"), ERROR_SUCCESS);
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"Software\\Same", L"v"), L"user");
    // The same path and value name exist under both roots. With a shared store the second write
    // would have replaced the first, and both reads would give "machine".
    EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, L"Software\\Same", L"v"), L"machine");

    struct stat info = {};
    ASSERT_EQ(::stat(UserFile().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others. The folder needs the execute bit as well to be entered, hence 0700.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(UserFile().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(RegistryTest, AnUnavailableRootHasNoKeysAndRefusesWrites)
{
    // A folder that cannot be made: its parent is a regular file.
    const fs::path blocker = m_dir / "blocker";
    {
        // Made as an empty regular file, so no folder can be created beneath its path.
        std::FILE* f = std::fopen(blocker.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    kez::win::SetRegistryFileProvider([blocker](kez::win::RegistryRoot) { return blocker / "x" / "registry.db"; });

    Key key;
    DWORD disposition = 0;
    // A write needs the store and is denied, while the reads below act as if the root were empty.
    // Code that reads its settings thus falls back to defaults on a machine without this store.
    EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, L"Software", key, &disposition), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, L"v"), L"<2>");
    wchar_t name[8];
    DWORD length = 8;
    EXPECT_EQ(RegEnumKeyExW(HKEY_LOCAL_MACHINE, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(SetText(HKEY_LOCAL_MACHINE, L"v", L"1"), ERROR_ACCESS_DENIED);
    kez::win::RegistryTransaction transaction(HKEY_LOCAL_MACHINE);
    // The constructor cannot return a code, so a transaction that did not start is seen through
    // Status and IsActive; later writes would not be grouped by it.
    EXPECT_EQ(transaction.Status(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(transaction.IsActive());
}

// A file of the first schema: name_fold held the upper-case form of each name (by the C
// library's tables), and nothing else was stored beside it.
void WriteUpperCaseFoldFile(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The ids are explicit so that rows can refer to each other: key 1 is Software below parent 0,
    // keys 2 to 4 lie below it, and values name their key by id with seq giving their order. The
    // final user_version of 1 marks the file as having the older schema.
    const char* script =
        "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name TEXT NOT NULL,"
        " name_fold TEXT NOT NULL);"
        "CREATE UNIQUE INDEX keys_by_parent ON keys(parent, name_fold);"
        "CREATE TABLE vals(key INTEGER NOT NULL, name TEXT NOT NULL, name_fold TEXT NOT NULL,"
        " type INTEGER NOT NULL, data BLOB NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY(key, name_fold));"
        "CREATE INDEX vals_by_seq ON vals(key, seq);"
        // Software, Software\Été, Software\k and Software\K (Kelvin sign, which has no upper case).
        "INSERT INTO keys VALUES(1, 0, 'Software', 'SOFTWARE');"
        "INSERT INTO keys VALUES(2, 1, '\xC3\x89t\xC3\xA9', '\xC3\x89T\xC3\x89');"
        "INSERT INTO keys VALUES(3, 1, 'k', 'K');"
        "INSERT INTO keys VALUES(4, 1, '\xE2\x84\xAA', '\xE2\x84\xAA');"
        // Values of Été: sharp s and capital sharp s, two names then, one now; an encoded surrogate.
        "INSERT INTO vals VALUES(2, '\xC3\x9F', '\xC3\x9F', 1, CAST('one' AS BLOB), 1);"
        "INSERT INTO vals VALUES(2, '\xE1\xBA\x9E', '\xE1\xBA\x9E', 1, CAST('two' AS BLOB), 2);"
        "INSERT INTO vals VALUES(2, 'Broken', 'BROKEN', 1, x'EDA080', 3);"
        "INSERT INTO vals VALUES(3, 'Name', 'NAME', 1, CAST('kilo' AS BLOB), 1);"
        "PRAGMA user_version=1;";
    // Reported with EXPECT so that the connection is still closed when the script fails.
    EXPECT_EQ(sqlite3_exec(db, script, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Reads the schema number over a connection of its own, opened read-only so that looking neither
// creates nor changes the file. A failure at any step gives -1. Both clean-up calls accept null,
// and the statement is finalized before the connection it belongs to is closed.
int UserVersion(const fs::path& file)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int version = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return version;
}

TEST_F(RegistryTest, AnUpperCaseFoldFileGetsTheCaseFoldAndKeepsNamesThatNowCollide)
{
    WriteUpperCaseFoldFile(UserFile());
    std::vector<std::string> reports;
    // Has to be set before the first call that opens the file, or the reports from its upgrade
    // would be missed. It refers to the local reports, so it is cleared further down, before that
    // goes out of scope.
    kez::win::SetFoldCollisionHook([&](std::string_view, std::string_view kept, std::string_view other) {
        reports.push_back(std::string(kept) + "|" + std::string(other));
    });

    Key software;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software", 0, KEY_ALL_ACCESS, &software), ERROR_SUCCESS);
    // Kelvin sign and k now share a fold: both keys stay, in upper-case order.
    EXPECT_EQ(SubKeys(software), (std::vector<std::wstring>{L"k", L"Été", L"\u212A"}));
    // The Kelvin sign now leads to 'k', the row with the lower id. The value "kilo" is stored
    // under that key alone, so it shows which of the two the lookup reached.
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"SOFTWARE\\\u212A", L"name"), L"kilo");
    // Small and capital sharp s share a fold, and a lookup through either finds the value that
    // came first, "one".
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"Software\\ÉTÉ", L"\u1E9E"), L"one");
    // The stored bytes are not valid UTF-8, and each of the three is read as one replacement
    // character rather than failing the read.
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"Software\\été", L"broken"), L"\uFFFD\uFFFD\uFFFD");
    Key ete;
    ASSERT_EQ(RegOpenKeyExW(software, L"ÉTÉ", 0, KEY_ALL_ACCESS, &ete), ERROR_SUCCESS);
    // The enumeration still lists both names in their old order; the value that lost the fold is
    // hidden from lookups by name, not deleted.
    EXPECT_EQ(ValueNames(ete), (std::vector<std::wstring>{L"ß", L"\u1E9E", L"Broken"}));
    kez::win::SetFoldCollisionHook(nullptr);
    // Each report gives the name that keeps the fold and then the one that collides with it, with
    // keys coming before values.
    EXPECT_EQ(reports, (std::vector<std::string>{"k|\xE2\x84\xAA", "\xC3\x9F|\xE1\xBA\x9E"}));
    EXPECT_EQ(UserVersion(UserFile()), 2);

    // The upgraded file works as a new one: writes through any spelling reach the kept names.
    ASSERT_EQ(SetText(ete, L"SS", L"new"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(ete, L"\u1E9E", L"three"), ERROR_SUCCESS);
    // The fold of sharp s is "ss", so the write to "SS" reached the same value as the one to the
    // capital sharp s. The later write wins, and it is read back through the small letter.
    EXPECT_EQ(GetText(ete, L"ß"), L"three");
    Key created;
    DWORD disposition = 0;
    // With the shared fold "K" opens the existing 'k' and makes no third key.
    ASSERT_EQ(Create(software, L"K", created, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    Key added;
    ASSERT_EQ(Create(software, L"_x", added, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // In upper case 'K' (U+004B) comes before '_' (U+005F), then 'É' (U+00C9) and last the Kelvin
    // sign (U+212A).
    EXPECT_EQ(SubKeys(software), (std::vector<std::wstring>{L"k", L"_x", L"Été", L"\u212A"}));
}

// The bytes of a file, or for a folder the names in it.
std::string Contents(const fs::path& path)
{
    // For a folder just the names directly inside count. That is enough to notice a journal or
    // other side file appearing beside the store.
    if (fs::is_directory(path)) {
        std::string names;
        for (const auto& entry : fs::directory_iterator(path))
            names += entry.path().filename().string() + "\n";
        return names;
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(RegistryTest, ADamagedFileIsReportedOnceAndNeverWritten)
{
    // A store file with some pages, complete on disk once its connections are closed.
    {
        Key key;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Full", key), ERROR_SUCCESS);
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(SetText(key, L"v" + std::to_wstring(i), std::wstring(100, L'x')), ERROR_SUCCESS);
    }
    kez::win::CloseThreadRegistryConnections();
    const std::string whole = Contents(UserFile());
    // Makes sure the store is large enough that the half kept by the truncated case is more than
    // 8192 bytes, well past the 100 header bytes another case keeps.
    ASSERT_GT(whole.size(), 16384u);

    struct Case
    {
        const char* label;
        // Puts the damage at the given path, whose folder already exists. The lambdas that refer
        // to whole are safe to call in the loop because whole is declared before the list and
        // outlives it.
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"garbage",
         [](const fs::path& file) {
             std::ofstream(file, std::ios::binary) << std::string(3000, '\x5A') << "no database";
         }},
        {"truncated store file",
         [&whole](const fs::path& file) {
             std::ofstream(file, std::ios::binary) << whole.substr(0, whole.size() / 2);
         }},
        {"store header only",
         [&whole](const fs::path& file) { std::ofstream(file, std::ios::binary) << whole.substr(0, 100); }},
        {"a folder in its place",
         [](const fs::path& file) {
             fs::create_directory(file);
             std::ofstream(file / "inside") << "x";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path folder = m_dir / c.label;
        const fs::path file = folder / "registry.db";
        fs::create_directories(folder);
        c.make(file);
        const std::string before = Contents(file);
        // Taken before the first registry call on this file. The names in the folder are kept
        // beside the bytes, since opening a database could leave other files next to it without
        // changing the file itself.
        const std::string folderBefore = Contents(folder);
        const fs::path machine = m_dir / "machine" / "registry.db";
        // Only the user root is pointed at the damaged file; the machine root keeps its normal
        // one, so the end of the loop can show that the damage does not spread.
        kez::win::SetRegistryFileProvider([file, machine](kez::win::RegistryRoot root) {
            return root == kez::win::RegistryRoot::CurrentUser ? file : machine;
        });
        // Collects the message boxes raised during this case. It is made anew in each round, so
        // the count of one further down applies to this file alone.
        kez::test::MessageBoxResponder responder;

        Key key;
        // A damaged file must not look like an empty one: even plain reads give ERROR_BADDB
        // (1009), where a store that cannot be created reads as having no keys. Otherwise a caller
        // would take its settings for unset and write defaults.
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key), ERROR_BADDB);
        EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"v"), L"<1009>");
        wchar_t name[16];
        DWORD length = 16;
        EXPECT_EQ(RegEnumKeyExW(HKEY_CURRENT_USER, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_BADDB);
        DWORD count = 0;
        EXPECT_EQ(RegQueryInfoKeyW(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
                  ERROR_BADDB);
        EXPECT_EQ(Create(HKEY_CURRENT_USER, L"Software\\New", key), ERROR_BADDB);
        EXPECT_EQ(SetText(HKEY_CURRENT_USER, L"v", L"1"), ERROR_BADDB);
        EXPECT_EQ(RegDeleteValueW(HKEY_CURRENT_USER, L"v"), ERROR_BADDB);
        EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, L"Software"), ERROR_BADDB);
        {
            // Transactions and read snapshots are both refused at the start, so a caller learns of
            // the damage before its first write.
            kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
            EXPECT_EQ(transaction.Status(), ERROR_BADDB);
            kez::win::RegistryReadSnapshot snapshot(HKEY_CURRENT_USER);
            EXPECT_EQ(snapshot.Status(), ERROR_BADDB);
        }
        // Starts as success, so the check after the join fails if the thread never stored its
        // result.
        LSTATUS elsewhere = ERROR_SUCCESS;
        // A new thread has no connection yet and has to open the file itself. It gets the same
        // error, and the single message box counted below shows that the user is not told a second
        // time.
        std::thread other([&elsewhere] {
            elsewhere = SetText(HKEY_CURRENT_USER, L"v", L"2");
            kez::win::CloseThreadRegistryConnections();
        });
        other.join();
        EXPECT_EQ(elsewhere, ERROR_BADDB);

        // Said once, plainly, with the file's place.
        ASSERT_EQ(responder.Count(), 1u);
        const std::wstring text = responder.Last().text;
        EXPECT_NE(text.find(L"settings file " + std::wstring(file.wstring()) + L" is damaged"), std::wstring::npos);
        // The masks take out the button set and the icon, so other flags in the type do not matter
        // here.
        EXPECT_EQ(responder.Last().type & (MB_TYPEMASK | MB_ICONMASK), MB_OK | MB_ICONERROR);
        // Nothing was written, not even beside it.
        EXPECT_TRUE(Contents(file) == before);
        EXPECT_EQ(Contents(folder), folderBefore);
        // The other root is still fine.
        EXPECT_EQ(SetText(HKEY_LOCAL_MACHINE, L"v", L"1"), ERROR_SUCCESS);
        // The next round points the user root at another file, so this thread must not go on with
        // the connection it has.
        kez::win::CloseThreadRegistryConnections();
    }
}

// A plain TEST without the fixture, so no file provider is installed and the built-in locations
// are what gets checked. It relies on the test environment having set both variables.
TEST(RegistryFilesTest, DefaultsFollowTheEnvironment)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* machine = std::getenv("KEZ_LOCAL_MACHINE_DIR");
    ASSERT_NE(config, nullptr);
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(kez::win::GetDefaultRegistryFile(kez::win::RegistryRoot::CurrentUser),
              fs::path(config) / "kez-qz-manager" / "registry.db");
    EXPECT_EQ(kez::win::GetDefaultRegistryFile(kez::win::RegistryRoot::LocalMachine),
              fs::path(machine) / "registry.db");
    EXPECT_EQ(kez::win::GetDefaultRegistryFile(kez::win::RegistryRoot::ClassesRoot), fs::path(machine) / "classes.db");
    // With no provider set, the file in use is the default one.
    EXPECT_EQ(kez::win::GetRegistryFile(kez::win::RegistryRoot::CurrentUser),
              kez::win::GetDefaultRegistryFile(kez::win::RegistryRoot::CurrentUser));

    // Values that are not absolute paths are ignored.
    const std::string savedConfig = config;
    // Copied before the variables change, because setenv may invalidate the pointers that getenv
    // returned.
    const std::string savedMachine = machine;
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    ::setenv("KEZ_LOCAL_MACHINE_DIR", "relative", 1);
    // A relative value counts as unset, so the path falls back to .config under HOME; the machine
    // root falls back to a fixed folder in the same way.
    EXPECT_EQ(kez::win::GetDefaultRegistryFile(kez::win::RegistryRoot::CurrentUser),
              fs::path(std::getenv("HOME")) / ".config" / "kez-qz-manager" / "registry.db");
    EXPECT_EQ(kez::win::GetDefaultRegistryFile(kez::win::RegistryRoot::LocalMachine),
              fs::path("/var/lib/kez-qz-manager/registry.db"));
    ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    ::setenv("KEZ_LOCAL_MACHINE_DIR", savedMachine.c_str(), 1);
}

TEST(RegistryFilesTest, EveryPredefinedRootHasItsOwnStore)
{
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("registry-roots");
    // Unlike the provider of the fixture, this one gives the three roots three files. The empty
    // path after the switch covers values outside the enumeration.
    kez::win::SetRegistryFileProvider([dir](kez::win::RegistryRoot root) {
        switch (root) {
        case kez::win::RegistryRoot::CurrentUser:
            return dir / "user.db";
        case kez::win::RegistryRoot::LocalMachine:
            return dir / "machine.db";
        case kez::win::RegistryRoot::ClassesRoot:
            return dir / "classes.db";
        }
        return fs::path();
    });
    const struct
    {
        HKEY root;
        const wchar_t* text;
    } roots[] = {{HKEY_CURRENT_USER, L"user"}, {HKEY_LOCAL_MACHINE, L"machine"}, {HKEY_CLASSES_ROOT, L"classes"}};
    // The same path and value name go into all three roots, and they are read back in a second
    // loop once everything is written. If two roots shared a store, the later text would show up
    // under both.
    for (const auto& r : roots) {
        Key key;
        ASSERT_EQ(ERROR_SUCCESS, Create(r.root, L"Excel.CSV\\shell", key));
        // An empty name addresses the default value of the key.
        ASSERT_EQ(ERROR_SUCCESS, SetText(key, L"", r.text));
        EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(r.root)) << "a predefined key stays open";
    }
    for (const auto& r : roots)
        EXPECT_EQ(r.text, GetText(r.root, L"Excel.CSV\\shell", L""));
    EXPECT_TRUE(fs::exists(dir / "classes.db"));
    // There is no fixture to clean up here, so the connections are closed and the provider removed
    // by hand.
    kez::win::CloseThreadRegistryConnections();
    kez::win::SetRegistryFileProvider(nullptr);
}

// The old tree: T\Old with "v" = "old".
TEST_F(RegistryTest, ATreeReadsAsStoredInTheOrderOfTheEnumeration)
{
    using Tree = kez::win::RegistryTree;
    {
        Key top;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, L"R\\Top", top), ERROR_SUCCESS);
        ASSERT_EQ(SetText(top, L"z", L"last"), ERROR_SUCCESS);
        ASSERT_EQ(SetText(top, L"A", L"\u00e9"), ERROR_SUCCESS);
        const BYTE bytes[] = {1, 0, 2};
        ASSERT_EQ(RegSetValueExW(top, L"bin", 0, REG_BINARY, bytes, sizeof(bytes)), ERROR_SUCCESS);
        ASSERT_EQ(SetText(top, L"z", L"again"), ERROR_SUCCESS); // keeps its place
        // Creating "A\deep" also makes A on the way, so Top ends up with the three subkeys A, b
        // and c.
        for (const wchar_t* path : {L"b", L"A\\deep", L"c"}) {
            Key sub;
            ASSERT_EQ(Create(top, path, sub), ERROR_SUCCESS);
        }
        Key deep;
        ASSERT_EQ(RegOpenKeyExW(top, L"A\\deep", 0, KEY_ALL_ACCESS, &deep), ERROR_SUCCESS);
        ASSERT_EQ(SetText(deep, L"v", L"1"), ERROR_SUCCESS);
    }
    Tree deep{L"deep", {{L"v", REG_SZ, "1"}}, {}};
    // The top of the tree has an empty name whichever way it was reached. Values follow creation
    // order, z, A and bin, and subkeys follow name order. Text is held as UTF-8 without its
    // terminator, so "é" takes two bytes, while binary data keeps its zero byte thanks to the
    // explicit length.
    const Tree expected{
        L"",
        {{L"z", REG_SZ, "again"}, {L"A", REG_SZ, "\xc3\xa9"}, {L"bin", REG_BINARY, std::string("\x01\x00\x02", 3)}},
        {Tree{L"A", {}, {deep}}, Tree{L"b", {}, {}}, Tree{L"c", {}, {}}}};

    struct Case
    {
        const char* label;
        HKEY root;
        const wchar_t* path;
        LSTATUS status;
        Tree tree;
    };
    Key opened;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"R\\Top", 0, KEY_READ, &opened), ERROR_SUCCESS);
    Key writeOnly;
    // KEY_SET_VALUE alone does not allow reading, which gives the last case its
    // ERROR_ACCESS_DENIED.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"R\\Top", 0, KEY_SET_VALUE, &writeOnly), ERROR_SUCCESS);
    const Case cases[] = {
        {"by path", HKEY_CURRENT_USER, L"R\\Top", ERROR_SUCCESS, expected},
        {"the key itself", opened, nullptr, ERROR_SUCCESS, expected},
        {"below an open key", opened, L"A", ERROR_SUCCESS, Tree{L"", {}, {deep}}},
        {"a missing key", HKEY_CURRENT_USER, L"R\\None", ERROR_FILE_NOT_FOUND, Tree{}},
        {"without the right to read", writeOnly, nullptr, ERROR_ACCESS_DENIED, Tree{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Filled with other content first: a successful read must replace it, and a failed one
        // must leave an empty tree instead of the stale entries.
        Tree tree{L"old", {{L"x", REG_SZ, "y"}}, {}};
        EXPECT_EQ(kez::win::ReadRegistryTree(c.root, c.path, tree), c.status);
        EXPECT_EQ(tree, c.tree);
    }

    // Inside a transaction the read sees its writes; after a rollback the old tree again.
    {
        // Not committed, so leaving the block undoes the delete.
        kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
        ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"R\\Top\\A"), ERROR_SUCCESS);
        Tree tree;
        ASSERT_EQ(kez::win::ReadRegistryTree(HKEY_CURRENT_USER, L"R\\Top", tree), ERROR_SUCCESS);
        // With A gone, b and c are left.
        EXPECT_EQ(tree.subKeys.size(), 2u);
        EXPECT_NE(tree, expected);
    }
    Tree tree;
    ASSERT_EQ(kez::win::ReadRegistryTree(HKEY_CURRENT_USER, L"R\\Top", tree), ERROR_SUCCESS);
    EXPECT_EQ(tree, expected);
}

// Starts from a small known tree, T\Old with the value v, which ReplaceTree swaps for three new
// keys. HasOldTree and HasNewTree each demand the exact list of subkeys, so a half-finished
// replacement satisfies neither. That is how the tests tell whether a set of writes took effect as
// a whole.
class RegistryTransactionTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        // Comes first because it installs the file provider; the key below would otherwise go into
        // the default store.
        RegistryTest::SetUp();
        Key key;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, L"T\\Old", key), ERROR_SUCCESS);
        ASSERT_EQ(SetText(key, L"v", L"old"), ERROR_SUCCESS);
    }

    // Replaces the tree as an import does; false at the first write that fails.
    static bool ReplaceTree()
    {
        // Makes seven writes in a fixed order: the delete is number 1, then come key and value of
        // New1 (2, 3), New2 (4, 5) and New3 (6, 7). The tests on commit counts and on faults
        // depend on this numbering, so an added or reordered write changes their expected numbers.
        if (SHDeleteKeyW(HKEY_CURRENT_USER, L"T") != ERROR_SUCCESS)
            return false;
        for (const wchar_t* path : {L"T\\New1", L"T\\New2", L"T\\New3"}) {
            Key key;
            if (Create(HKEY_CURRENT_USER, path, key) != ERROR_SUCCESS || SetText(key, L"v", L"new") != ERROR_SUCCESS)
                return false;
        }
        return true;
    }

    static bool HasOldTree()
    {
        Key top;
        // The open has to come before SubKeys, which needs top to be filled; && keeps that order
        // and stops at the first failure.
        return GetText(HKEY_CURRENT_USER, L"T\\Old", L"v") == L"old" &&
               RegOpenKeyExW(HKEY_CURRENT_USER, L"T", 0, KEY_READ, &top) == ERROR_SUCCESS &&
               SubKeys(top) == std::vector<std::wstring>{L"Old"};
    }

    static bool HasNewTree()
    {
        Key top;
        // The value checked is that of New3, the last write of ReplaceTree, so a replacement that
        // stopped at its final step does not pass as new.
        return RegOpenKeyExW(HKEY_CURRENT_USER, L"T", 0, KEY_READ, &top) == ERROR_SUCCESS &&
               SubKeys(top) == std::vector<std::wstring>{L"New1", L"New2", L"New3"} &&
               GetText(HKEY_CURRENT_USER, L"T\\New3", L"v") == L"new";
    }
};

TEST_F(RegistryTransactionTest, CommitKeepsEveryWriteAndAnEndWithoutCommitKeepsNone)
{
    {
        kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
        ASSERT_EQ(transaction.Status(), ERROR_SUCCESS);
        ASSERT_TRUE(ReplaceTree());
        EXPECT_TRUE(HasNewTree()); // its own writes are visible inside
    }
    // The first transaction went out of scope without Commit, so its delete and its new keys are
    // both undone.
    EXPECT_TRUE(HasOldTree());

    kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
    ASSERT_TRUE(ReplaceTree());
    // A refused write does not spoil the transaction.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"T\\Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(transaction.Commit(), ERROR_SUCCESS);
    EXPECT_FALSE(transaction.IsActive());
    // Commit ends the transaction; a second call has nothing to commit and says so instead of
    // reporting success.
    EXPECT_EQ(transaction.Commit(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(HasNewTree());
}

TEST_F(RegistryTransactionTest, TheCommitCountCountsEachWriteAloneAndEachTransactionOnce)
{
    const std::uint64_t before = kez::win::GetRegistryCommitCount();
    ASSERT_TRUE(ReplaceTree()); // a delete, three keys, three values: seven commits
    EXPECT_EQ(kez::win::GetRegistryCommitCount() - before, 7u);

    const std::uint64_t inside = kez::win::GetRegistryCommitCount();
    {
        kez::win::RegistryTransaction outer(HKEY_CURRENT_USER);
        ASSERT_TRUE(ReplaceTree());
        kez::win::RegistryTransaction inner(HKEY_CURRENT_USER);
        ASSERT_EQ(SetText(HKEY_CURRENT_USER, L"inner", L"1"), ERROR_SUCCESS);
        EXPECT_EQ(inner.Commit(), ERROR_SUCCESS);
        // The commit of the inner transaction does not reach the file for good, so the count stays
        // where it was; the one commit counted below is that of the outer one.
        EXPECT_EQ(kez::win::GetRegistryCommitCount(), inside);
        EXPECT_EQ(outer.Commit(), ERROR_SUCCESS);
    }
    EXPECT_EQ(kez::win::GetRegistryCommitCount() - inside, 1u);

    // Neither a rolled-back transaction nor a failed write counts.
    const std::uint64_t undone = kez::win::GetRegistryCommitCount();
    {
        kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
        ASSERT_TRUE(ReplaceTree());
    }
    // A code other than zero from the hook becomes the result of the write, which then does not
    // take place; zero lets the write go on.
    kez::win::SetRegistryWriteFaultHook([]() -> LONG { return ERROR_DISK_FULL; });
    EXPECT_EQ(SetText(HKEY_CURRENT_USER, L"v", L"x"), ERROR_DISK_FULL);
    kez::win::SetRegistryWriteFaultHook(nullptr);
    EXPECT_EQ(kez::win::GetRegistryCommitCount(), undone);
}

TEST_F(RegistryTransactionTest, AStoreFaultRollsTheWholeTransactionBack)
{
    struct Case
    {
        const char* label;
        int failingWrite; // 1-based, counted from the start of the transaction
    };
    // The numbers follow the order in ReplaceTree: 1 is the delete, 4 creates New2 and 7 sets the
    // value of New3. Together they cover a fault before, amid and after the other changes.
    const std::vector<Case> cases = {{"the delete", 1}, {"a key in the middle", 4}, {"the last value", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared inside the loop so that counting starts at zero for each case. The hook refers
        // to it, so the hook is cleared before the round ends.
        std::atomic<int> writes{0};
        kez::win::SetRegistryWriteFaultHook(
            [&writes, &c]() -> LONG { return ++writes == c.failingWrite ? ERROR_WRITE_FAULT : 0; });
        kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
        ASSERT_EQ(transaction.Status(), ERROR_SUCCESS);
        EXPECT_FALSE(transaction.HasFailedWrite());
        // Stops at the chosen write. In the middle case the delete and New1 have succeeded by
        // then, and these are the changes the rollback has to undo.
        EXPECT_FALSE(ReplaceTree());
        EXPECT_TRUE(transaction.HasFailedWrite());
        // Carrying on after the fault does not help: the commit refuses.
        Key extra;
        // The counter has moved past the failing number, so this write succeeds; a later success
        // must not clear the mark left by the fault.
        EXPECT_EQ(Create(HKEY_CURRENT_USER, L"T\\Extra", extra), ERROR_SUCCESS);
        EXPECT_TRUE(transaction.HasFailedWrite());
        // Commit returns the code of the earlier fault and rolls back instead. The transaction is
        // over after that, which is why HasFailedWrite is false again.
        EXPECT_EQ(transaction.Commit(), ERROR_WRITE_FAULT);
        EXPECT_FALSE(transaction.HasFailedWrite());
        kez::win::SetRegistryWriteFaultHook(nullptr);
        EXPECT_TRUE(HasOldTree());
    }

    // Outside a transaction a failed write leaves the value as it was.
    kez::win::SetRegistryWriteFaultHook([]() -> LONG { return ERROR_DISK_FULL; });
    EXPECT_EQ(SetText(HKEY_CURRENT_USER, L"v", L"x"), ERROR_DISK_FULL);
    kez::win::SetRegistryWriteFaultHook(nullptr);
    // The value did not exist before the failed write, so it is still not found.
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"v"), L"<2>");
}

TEST_F(RegistryTransactionTest, AnInnerTransactionIsUndoneAlone)
{
    kez::win::RegistryTransaction outer(HKEY_CURRENT_USER);
    ASSERT_EQ(SetText(HKEY_CURRENT_USER, L"outer", L"1"), ERROR_SUCCESS);
    {
        kez::win::RegistryTransaction inner(HKEY_CURRENT_USER);
        ASSERT_EQ(inner.Status(), ERROR_SUCCESS);
        ASSERT_EQ(SetText(HKEY_CURRENT_USER, L"inner", L"1"), ERROR_SUCCESS);
        // A fault in the inner one is its own.
        kez::win::SetRegistryWriteFaultHook([]() -> LONG { return ERROR_WRITE_FAULT; });
        // The first value of "inner" was stored before this write failed. Since the block ends
        // without a commit, that one is undone as well.
        EXPECT_EQ(SetText(HKEY_CURRENT_USER, L"inner", L"2"), ERROR_WRITE_FAULT);
        kez::win::SetRegistryWriteFaultHook(nullptr);
        EXPECT_TRUE(inner.HasFailedWrite());
    }
    // The fault was marked on the inner transaction alone; had it spread, the outer commit below
    // would be refused.
    EXPECT_FALSE(outer.HasFailedWrite());
    {
        kez::win::RegistryTransaction inner(HKEY_CURRENT_USER);
        ASSERT_EQ(SetText(HKEY_CURRENT_USER, L"kept", L"1"), ERROR_SUCCESS);
        // Keeps the write for as long as the outer transaction lasts; it becomes final with the
        // outer commit.
        ASSERT_EQ(inner.Commit(), ERROR_SUCCESS);
    }
    ASSERT_EQ(outer.Commit(), ERROR_SUCCESS);
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"outer"), L"1");
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"inner"), L"<2>");
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"kept"), L"1");
}

TEST_F(RegistryTransactionTest, AnotherThreadSeesTheOldTreeUntilCommitThenTheNewOne)
{
    // A new thread reads over its own connection, so it sees what is committed and not what this
    // thread has pending. A tree that is neither old nor new gives "mixed". The join makes the
    // answer complete before it is returned.
    auto seenByAnotherThread = [] {
        std::wstring seen;
        std::thread reader([&seen] {
            seen = HasOldTree() ? L"old" : HasNewTree() ? L"new" : L"mixed";
            kez::win::CloseThreadRegistryConnections();
        });
        reader.join();
        return seen;
    };

    kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
    ASSERT_TRUE(ReplaceTree());
    EXPECT_EQ(seenByAnotherThread(), L"old");
    ASSERT_EQ(transaction.Commit(), ERROR_SUCCESS);
    EXPECT_EQ(seenByAnotherThread(), L"new");

    // A writer on another thread waits for the transaction instead of mixing into it.
    kez::win::RegistryTransaction second(HKEY_CURRENT_USER);
    ASSERT_EQ(SetText(HKEY_CURRENT_USER, L"order", L"transaction"), ERROR_SUCCESS);
    std::atomic<bool> written{false};
    std::thread writer([&written] {
        EXPECT_EQ(SetText(HKEY_CURRENT_USER, L"order", L"writer"), ERROR_SUCCESS);
        written = true;
        kez::win::CloseThreadRegistryConnections();
    });
    // Gives the writer time to reach the store and wait there; if it did not have to wait, written
    // would normally be true by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(written);
    // Has to come before the join: the writer waits for this transaction to end, and joining first
    // would leave both threads waiting for each other.
    ASSERT_EQ(second.Commit(), ERROR_SUCCESS);
    writer.join();
    // The writer's text is final because its write came after the commit and was not mixed into
    // the transaction.
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"order"), L"writer");
}

TEST_F(RegistryTransactionTest, AnotherProcessSeesTheOldTreeUntilCommitThenTheNewOne)
{
    // The child is forked before this test opens the file here, so it starts with a
    // connection of its own.
    kez::win::CloseThreadRegistryConnections();
    // The first argument matches the two Ask calls below, and each of them brings back one letter:
    // o for the old tree, n for the new one, m for a mixture. A SQLite connection must not be
    // carried across a fork, which is why the parent closes its own before this line.
    kez::test::SteppedChild child(2, [](int) { return HasOldTree() ? 'o' : HasNewTree() ? 'n' : 'm'; });
    ASSERT_TRUE(child.Started());

    kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
    ASSERT_TRUE(ReplaceTree());
    EXPECT_EQ(child.Ask(), 'o');
    ASSERT_EQ(transaction.Commit(), ERROR_SUCCESS);
    EXPECT_EQ(child.Ask(), 'n');
    EXPECT_TRUE(child.Finish());
}

TEST_F(RegistryTransactionTest, ASnapshotReadsTheOldTreeWhileAnotherProcessReplacesIt)
{
    kez::win::CloseThreadRegistryConnections();
    // The child's one step makes the whole replacement, commits it and closes its connection, then
    // answers 'd' if that worked and 'f' if not.
    kez::test::SteppedChild child(1, [](int) {
        bool replaced = false;
        {
            kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
            replaced = ReplaceTree() && transaction.Commit() == ERROR_SUCCESS;
        }
        kez::win::CloseThreadRegistryConnections();
        return replaced ? 'd' : 'f';
    });
    ASSERT_TRUE(child.Started());

    {
        kez::win::RegistryReadSnapshot snapshot(HKEY_CURRENT_USER);
        ASSERT_EQ(snapshot.Status(), ERROR_SUCCESS);
        ASSERT_TRUE(snapshot.IsActive());
        Key top;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"T", 0, KEY_READ, &top), ERROR_SUCCESS);
        // Ask returns once the child has answered, so the new tree is committed before the checks
        // below begin. The handle top was opened before that, whereas HasOldTree opens fresh ones
        // afterwards, and both must read the same state.
        EXPECT_EQ(child.Ask(), 'd');
        // The other process has committed; this thread still reads the tree it began with,
        // through handles old and new, and from an inner snapshot.
        EXPECT_EQ(SubKeys(top), std::vector<std::wstring>{L"Old"});
        EXPECT_TRUE(HasOldTree());
        {
            // Ending an inner snapshot must not release the outer one, so the old tree is checked
            // again after this block.
            kez::win::RegistryReadSnapshot inner(HKEY_CURRENT_USER);
            EXPECT_EQ(inner.Status(), ERROR_SUCCESS);
            EXPECT_TRUE(HasOldTree());
        }
        EXPECT_TRUE(HasOldTree());
        // Other threads see the new tree.
        bool newElsewhere = false;
        // The snapshot holds for the thread that took it, so a second thread with its own
        // connection reads the committed state.
        std::thread reader([&newElsewhere] {
            newElsewhere = HasNewTree();
            kez::win::CloseThreadRegistryConnections();
        });
        reader.join();
        EXPECT_TRUE(newElsewhere);
        // Nor does a connection closed on the way lose the snapshot.
        kez::win::CloseThreadRegistryConnections();
        EXPECT_TRUE(HasOldTree());
        // Writes could not keep to the snapshot's tree.
        EXPECT_EQ(SetText(HKEY_CURRENT_USER, L"v", L"x"), ERROR_CANTWRITE);
        // A transaction cannot start on top of a snapshot taken first. The reverse order, a
        // snapshot inside a transaction, is allowed.
        kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
        EXPECT_EQ(transaction.Status(), ERROR_CANTWRITE);
        EXPECT_FALSE(transaction.IsActive());
    }
    // With the snapshot gone the same thread reads the committed tree and may write again.
    EXPECT_TRUE(HasNewTree());
    EXPECT_EQ(SetText(HKEY_CURRENT_USER, L"v", L"x"), ERROR_SUCCESS);

    EXPECT_TRUE(child.Finish());
}

TEST_F(RegistryTransactionTest, ASnapshotInsideATransactionReadsItsWrites)
{
    kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
    ASSERT_TRUE(ReplaceTree());
    {
        // Inside a transaction the snapshot joins it: it reads the pending writes, and a write
        // made during it still succeeds and is committed with the rest.
        kez::win::RegistryReadSnapshot snapshot(HKEY_CURRENT_USER);
        EXPECT_EQ(snapshot.Status(), ERROR_SUCCESS);
        EXPECT_TRUE(HasNewTree());
        EXPECT_EQ(SetText(HKEY_CURRENT_USER, L"inside", L"1"), ERROR_SUCCESS);
    }
    ASSERT_EQ(transaction.Commit(), ERROR_SUCCESS);
    EXPECT_TRUE(HasNewTree());
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"inside"), L"1");

    // A number that is neither a predefined root nor a handle some open returned; the snapshot
    // reports the error and stays inactive.
    kez::win::RegistryReadSnapshot none(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234)));
    EXPECT_EQ(none.Status(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(none.IsActive());
}

} // namespace

// Key lookups are remembered per connection; each way a remembered key can go or change
// must be seen by the next lookup on that connection.
TEST_F(RegistryTransactionTest, ALookedUpKeyThatGoesOrComesBackIsFoundAsItIsNow)
{
    // Runs the body over a separate connection and waits for it to finish, so its changes are
    // committed and this thread's connection learns of them just by looking.
    const auto onAnotherThread = [](const std::function<void()>& body) {
        std::thread other([&body] {
            body();
            kez::win::CloseThreadRegistryConnections();
        });
        other.join();
    };
    // This lookup makes the connection remember T\Old. Without it the steps below would have no
    // remembered key that could go stale.
    ASSERT_EQ(GetText(HKEY_CURRENT_USER, L"T\\Old", L"v"), L"old");

    // Deleted and made again by another connection: the new key is found, not the old id.
    onAnotherThread([] {
        ASSERT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, L"T"), ERROR_SUCCESS);
        Key key;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, L"T\\Old", key), ERROR_SUCCESS);
        ASSERT_EQ(SetText(key, L"v", L"again"), ERROR_SUCCESS);
    });
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"T\\Old", L"v"), L"again");
    {
        Key key;
        // Opens the key that the other thread made. If the deleted key's id were used, the write
        // would fail or the value would not be found below.
        ASSERT_EQ(Create(HKEY_CURRENT_USER, L"T\\Old", key), ERROR_SUCCESS);
        EXPECT_EQ(SetText(key, L"w", L"written"), ERROR_SUCCESS);
    }
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"T\\Old", L"w"), L"written");

    // Deleted by this connection.
    ASSERT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, L"T\\Old"), ERROR_SUCCESS);
    EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"T\\Old", L"v"), L"<" + std::to_wstring(ERROR_FILE_NOT_FOUND) + L">");
    {
        Key key;
        // Brings back Old as the parent of Child, so a remembered failure to find Old would show
        // up here.
        ASSERT_EQ(Create(HKEY_CURRENT_USER, L"T\\Old\\Child", key), ERROR_SUCCESS);
    }
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"T\\Old\\Child"), ERROR_SUCCESS);
    Key gone;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"T\\Old\\Child", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);

    // Made inside a transaction that is rolled back, outer and inner.
    for (const bool inner : {false, true}) {
        kez::win::RegistryTransaction outer(HKEY_CURRENT_USER);
        {
            // Holds the inner transaction in the second round alone. It is declared before key, so
            // key is closed first, and the end of the block then rolls the inner transaction back
            // while outer is still open.
            std::optional<kez::win::RegistryTransaction> nested;
            if (inner)
                nested.emplace(HKEY_CURRENT_USER);
            Key key;
            ASSERT_EQ(Create(HKEY_CURRENT_USER, L"T\\Undone", key), ERROR_SUCCESS);
            ASSERT_EQ(SetText(key, L"v", L"undone"), ERROR_SUCCESS);
        }
        // In the inner round the outer transaction commits, yet the key must be missing because
        // the inner one was undone; in the other round the outer one itself is rolled back.
        if (inner)
            ASSERT_EQ(outer.Commit(), ERROR_SUCCESS);
        else
            outer.Rollback();
        Key undone;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"T\\Undone", 0, KEY_READ, &undone), ERROR_FILE_NOT_FOUND)
            << (inner ? "inner" : "outer");
        Key made;
        // The key has to be made afresh. A remembered id from the undone creation would send the
        // write to a key that does not exist.
        ASSERT_EQ(Create(HKEY_CURRENT_USER, L"T\\Undone", made), ERROR_SUCCESS);
        EXPECT_EQ(SetText(made, L"v", L"kept"), ERROR_SUCCESS);
        EXPECT_EQ(GetText(HKEY_CURRENT_USER, L"T\\Undone", L"v"), L"kept");
        // Clears the path so that the second round starts without the key, as the first did.
        ASSERT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, L"T\\Undone"), ERROR_SUCCESS);
    }
}
