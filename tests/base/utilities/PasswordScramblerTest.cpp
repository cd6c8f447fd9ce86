#include "base/utilities/PasswordScrambler.h"

#include "base/utilities/KeyFileUserKeyStore.h"
#include "base/utilities/UserKeyStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;
using kez::utils::CKeyFileUserKeyStore;
using kez::utils::IUserKeyStore;

mode_t ScramblerFileMode(const fs::path& path)
{
    struct stat status = {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

bool IsLowerHex(const std::string& digits)
{
    return digits.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A printable password of the given length.
std::string PasswordOfLength(std::size_t length)
{
    std::string password;
    for (std::size_t i = 0; i < length; ++i)
        password += static_cast<char>(0x21 + (i * 7) % 94);
    return password;
}

// Every case runs with a key file of its own.
class PasswordScramblerTest : public ::testing::Test
{
protected:
    void SetUp() override { m_pPrevious = kez::utils::SetUserKeyStore(&m_store); }
    void TearDown() override { kez::utils::SetUserKeyStore(m_pPrevious); }

    std::string Store(const std::string& password)
    {
        int result = -1;
        const std::string stored = PasswordScrambler::ToStoredForm(password.c_str(), &result);
        EXPECT_EQ(result, PasswordScrambler::eConverted);
        return stored;
    }
    std::string Unstore(const std::string& stored, int expectedResult)
    {
        int result = -1;
        const std::string password =
            PasswordScrambler::Convert(stored.c_str(), PasswordScrambler::g_iToPassword, &result);
        EXPECT_EQ(result, expectedResult) << stored;
        return password;
    }

    fs::path m_keys = kez::test::TestEnvironment::MakeTempDir("keys") / "keys";
    CKeyFileUserKeyStore m_store{m_keys};
    IUserKeyStore* m_pPrevious = nullptr;
};

TEST_F(PasswordScramblerTest, IsScrambledTestsTheEnvelopeOnly)
{
    struct SCase
    {
        const char* text;
        bool scrambled;
    };
    const std::vector<SCase> cases = {
        {nullptr, false}, {"", false},         {"@", false},       {"@@", false},    {"@@0", false},
        {"@@0a", true},   {"##0a", true},      {"#@0a", false},    {"@#0a", false},  {"@@0A", true},
        {"@@0aF1", true}, {"@@0a1", false},    {"@@0g", false},    {"@@ 0a", false}, {"@@0a ", false},
        {"$$0a", false},  {"password", false}, {"@@0a\0zz", true}, // a C text ends at its NUL
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordScrambler::IsScrambled(c.text), c.scrambled) << (c.text ? c.text : "(null)");
    const std::string digits200(200, 'a');
    EXPECT_TRUE(PasswordScrambler::IsScrambled(("@@" + digits200).c_str()));
}

TEST_F(PasswordScramblerTest, PasswordsSurviveTheEncryptedForm)
{
    std::vector<std::string> passwords = {"", "a", "S3cret!", "p\xC3\xA4ss w\xC3\xB6rd", "@@0", "#@0a"};
    for (std::size_t length : {1u, 17u, 66u, 67u})
        passwords.push_back(PasswordOfLength(length));
    for (const auto& password : passwords) {
        const std::string stored = Store(password);
        EXPECT_EQ(stored.size(), 2 + PasswordScrambler::g_nEncryptedDigits) << password;
        EXPECT_EQ(stored.substr(0, 2), "@@");
        EXPECT_TRUE(IsLowerHex(stored.substr(2))) << stored;
        EXPECT_TRUE(PasswordScrambler::IsScrambled(stored.c_str()));
        EXPECT_TRUE(PasswordScrambler::IsEncryptedForm(stored.c_str()));
        EXPECT_FALSE(PasswordScrambler::IsLegacyForm(stored.c_str()));
        EXPECT_EQ(Unstore(stored, PasswordScrambler::eConverted), password);
        EXPECT_TRUE(PasswordScrambler::Matches(password.c_str(), stored.c_str())) << password;
        EXPECT_FALSE(PasswordScrambler::Matches(("x" + password).c_str(), stored.c_str())) << password;
        EXPECT_EQ(PasswordScrambler::ToStoredForm(stored.c_str()), stored) << "storing twice changes nothing";
    }

    const std::string first = Store("same");
    EXPECT_NE(Store("same"), first) << "every encryption takes a fresh nonce";
    EXPECT_EQ(Unstore(Store(PasswordOfLength(70)), PasswordScrambler::eConverted), PasswordOfLength(67));
    EXPECT_TRUE(PasswordScrambler::Matches(PasswordOfLength(70).c_str(), Store(PasswordOfLength(67)).c_str()));
}

TEST_F(PasswordScramblerTest, TextsOutsideTheStoredFormPassThrough)
{
    EXPECT_EQ(PasswordScrambler::ToStoredForm(nullptr), "");
    EXPECT_EQ(Unstore("", PasswordScrambler::eConverted), "");
    EXPECT_EQ(PasswordScrambler::Convert(nullptr, PasswordScrambler::g_iToPassword), "");
    EXPECT_EQ(Unstore("plain", PasswordScrambler::eConverted), "plain");
    EXPECT_EQ(Unstore(PasswordOfLength(70), PasswordScrambler::eConverted), PasswordOfLength(66));
    EXPECT_EQ(PasswordScrambler::Convert(nullptr, PasswordScrambler::g_iToStoredForm),
              PasswordScrambler::GetNoPasswordValue());
    EXPECT_FALSE(PasswordScrambler::Matches("plain", "plain"));
    EXPECT_FALSE(PasswordScrambler::Matches("", nullptr));
}

TEST_F(PasswordScramblerTest, OldFormsAreReadOnceAndFlaggedForRewriting)
{
    const std::string legacy = PasswordScrambler::ToLegacyStoredForm("old secret");
    ASSERT_EQ(legacy.size(), 2 + PasswordScrambler::g_nLegacyDigits);
    EXPECT_TRUE(IsLowerHex(legacy.substr(2)));
    EXPECT_TRUE(PasswordScrambler::IsLegacyForm(legacy.c_str()));
    EXPECT_EQ(PasswordScrambler::ToLegacyStoredForm("old secret"), legacy) << "the old form is deterministic";

    std::string upper = legacy;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& form : {legacy, "##" + legacy.substr(2), upper}) {
        EXPECT_EQ(Unstore(form, PasswordScrambler::eRewriteNeeded), "old secret") << form;
        EXPECT_TRUE(PasswordScrambler::Matches("old secret", form.c_str()));
    }
    EXPECT_EQ(PasswordScrambler::ToStoredForm(legacy.c_str()), legacy) << "the caller decides when to rewrite";

    const std::string rewritten = Store(Unstore(legacy, PasswordScrambler::eRewriteNeeded));
    EXPECT_TRUE(PasswordScrambler::IsEncryptedForm(rewritten.c_str()));
    EXPECT_EQ(Unstore(rewritten, PasswordScrambler::eConverted), "old secret");
}

TEST_F(PasswordScramblerTest, TheNoPasswordValueAndTheMarkerKeepTheOldForm)
{
    const std::string& none = PasswordScrambler::GetNoPasswordValue();
    EXPECT_EQ(none.size(), 2 + PasswordScrambler::g_nLegacyDigits);
    EXPECT_TRUE(PasswordScrambler::IsScrambled(none.c_str()));
    EXPECT_EQ(PasswordScrambler::ToLegacyStoredForm(nullptr), none);
    EXPECT_EQ(PasswordScrambler::ToStoredForm(none.c_str()), none);
    EXPECT_EQ(Unstore(none, PasswordScrambler::eConverted), "") << "read back as empty and never rewritten";
    EXPECT_NE(PasswordScrambler::ToLegacyStoredForm(""), none) << "an empty password is not the no-password value";
    EXPECT_FALSE(PasswordScrambler::Matches("", none.c_str()));
    EXPECT_NE(Store(""), none);

    const std::string markerText(37, 'M');
    const std::string marker = PasswordScrambler::ToLegacyStoredForm(markerText.c_str());
    EXPECT_EQ(PasswordScrambler::ToLegacyStoredForm(markerText.c_str()), marker) << "compared as text";
    EXPECT_EQ(PasswordScrambler::ToStoredForm(marker.c_str()), marker);
    EXPECT_EQ(Unstore(marker, PasswordScrambler::eRewriteNeeded), markerText);
}

TEST_F(PasswordScramblerTest, AStoredFormThatDoesNotOpenIsManipulated)
{
    const std::string stored = Store("secret");
    struct SCase
    {
        const char* name;
        std::string text;
    };
    std::vector<SCase> cases = {
        {"cut by two digits", stored.substr(0, stored.size() - 2)},
        {"two digits more", stored + "00"},
        {"200 digits", "@@" + std::string(200, 'a')},
        {"short", "@@0a"},
        {"version 2", "@@02" + stored.substr(4)},
    };
    // One flipped digit in the version byte, the nonce, the block and the tag.
    for (std::size_t digit : {3u, 4u, 20u, 40u, 100u, 170u, 193u}) {
        std::string tampered = stored;
        tampered[digit] = tampered[digit] == '0' ? '1' : '0';
        cases.push_back({"flipped digit", tampered});
    }
    for (const auto& c : cases) {
        EXPECT_EQ(Unstore(c.text, PasswordScrambler::eManipulated), "") << c.name;
        EXPECT_FALSE(PasswordScrambler::Matches("secret", c.text.c_str())) << c.name;
        EXPECT_TRUE(PasswordScrambler::IsScrambled(c.text.c_str())) << c.name << ": still fails only as manipulated";
    }

    CKeyFileUserKeyStore otherUser(kez::test::TestEnvironment::MakeTempDir("other") / "keys");
    kez::utils::SetUserKeyStore(&otherUser);
    EXPECT_EQ(Unstore(stored, PasswordScrambler::eManipulated), "") << "another user's key";
    EXPECT_FALSE(fs::exists(otherUser.GetKeyFile())) << "reading makes no key";
    kez::utils::SetUserKeyStore(&m_store);
    EXPECT_EQ(Unstore(stored, PasswordScrambler::eConverted), "secret");
}

TEST_F(PasswordScramblerTest, TheKeyFileIsPrivate)
{
    IUserKeyStore::Key key{};
    EXPECT_FALSE(m_store.GetKey(key, false)) << "no key before the first use";
    EXPECT_FALSE(fs::exists(m_keys));
    ASSERT_TRUE(m_store.GetKey(key, true));
    EXPECT_EQ(m_store.GetKeyFile(), m_keys / "stored-passwords.key");
    EXPECT_EQ(ScramblerFileMode(m_keys), 0700u);
    EXPECT_EQ(ScramblerFileMode(m_store.GetKeyFile()), 0600u);
    EXPECT_EQ(fs::file_size(m_store.GetKeyFile()), IUserKeyStore::g_nKeySize);
    EXPECT_NE(key, IUserKeyStore::Key{});
    EXPECT_EQ(std::distance(fs::directory_iterator(m_keys), fs::directory_iterator()), 1) << "no temporary left";

    IUserKeyStore::Key again{};
    ASSERT_TRUE(m_store.GetKey(again, true));
    EXPECT_EQ(again, key);
    ASSERT_TRUE(CKeyFileUserKeyStore(m_keys).GetKey(again, false));
    EXPECT_EQ(again, key) << "a second store finds the same key";
}

TEST_F(PasswordScramblerTest, AKeyFileThatIsNotPrivateOrWholeIsRefused)
{
    const std::string stored = Store("secret");
    const fs::path file = m_store.GetKeyFile();
    const fs::path saved = m_keys.parent_path() / "saved.key";
    fs::copy_file(file, saved);

    struct SCase
    {
        const char* name;
        void (*spoil)(const fs::path& file, const fs::path& saved);
    };
    const std::vector<SCase> cases = {
        {"readable by others", [](const fs::path& f, const fs::path&) { ::chmod(f.c_str(), 0644); }},
        {"readable by the group", [](const fs::path& f, const fs::path&) { ::chmod(f.c_str(), 0640); }},
        {"cut", [](const fs::path& f, const fs::path&) { fs::resize_file(f, 16); }},
        {"longer", [](const fs::path& f, const fs::path&) { std::ofstream(f, std::ios::app) << "x"; }},
        {"a symbolic link",
         [](const fs::path& f, const fs::path& s) {
             fs::remove(f);
             fs::create_symlink(s, f);
         }},
    };
    for (const auto& c : cases) {
        c.spoil(file, saved);
        IUserKeyStore::Key key{};
        EXPECT_FALSE(m_store.GetKey(key, true)) << c.name;
        EXPECT_EQ(key, IUserKeyStore::Key{}) << c.name;
        EXPECT_EQ(Unstore(stored, PasswordScrambler::eManipulated), "") << c.name;
        int result = -1;
        EXPECT_EQ(PasswordScrambler::ToStoredForm("new", &result), "") << c.name;
        EXPECT_EQ(result, PasswordScrambler::eNoKey) << c.name;

        fs::remove(file);
        fs::copy_file(saved, file);
        ::chmod(file.c_str(), 0600);
        EXPECT_EQ(Unstore(stored, PasswordScrambler::eConverted), "secret") << c.name << ": the key itself is kept";
    }
}

TEST_F(PasswordScramblerTest, TheOldScramblerAndItsSchedule)
{
    for (std::size_t length = 0; length <= 200; length += 7) {
        std::string bytes = PasswordOfLength(length) + std::string(3, '\0');
        const std::string original = bytes;
        auto* data = reinterpret_cast<unsigned char*>(bytes.data());
        PasswordScrambler::ScrambleBuffer(data, bytes.size());
        if (length > 0) {
            EXPECT_NE(bytes, original) << length;
        }
        PasswordScrambler::UnscrambleBuffer(data, bytes.size());
        EXPECT_EQ(bytes, original) << length;
    }

    const PasswordScrambler::Schedule& defaults = PasswordScrambler::GetDefaultSchedule();
    EXPECT_EQ(PasswordScrambler::GetPeerSchedule(), defaults);
    const std::string text = PasswordScrambler::FormatSchedule(defaults);
    EXPECT_EQ(text.size(), 134u);
    PasswordScrambler::Schedule parsed{};
    ASSERT_TRUE(PasswordScrambler::ParseSchedule(text, parsed));
    EXPECT_EQ(parsed, defaults);
    for (const std::string& bad : {std::string(), text.substr(2), text + "00", "zz" + text.substr(2)})
        EXPECT_FALSE(PasswordScrambler::ParseSchedule(bad, parsed)) << bad;

    PasswordScrambler::Schedule other{};
    other.fill(3);
    PasswordScrambler::SetPeerSchedule(other);
    EXPECT_EQ(PasswordScrambler::GetPeerSchedule(), other);
    const std::string forPeer =
        PasswordScrambler::ToLegacyStoredForm("engine pw", PasswordScrambler::GetPeerSchedule());
    EXPECT_NE(forPeer, PasswordScrambler::ToLegacyStoredForm("engine pw"));
    std::string back;
    ASSERT_TRUE(PasswordScrambler::FromLegacyStoredForm(forPeer.c_str(), other, back));
    EXPECT_EQ(back, "engine pw");
    EXPECT_FALSE(PasswordScrambler::FromLegacyStoredForm("engine pw", other, back));
    EXPECT_EQ(Unstore(PasswordScrambler::GetNoPasswordValue(), PasswordScrambler::eConverted), "")
        << "local values keep the built-in schedule";
    PasswordScrambler::SetPeerSchedule(defaults);
}

} // namespace
