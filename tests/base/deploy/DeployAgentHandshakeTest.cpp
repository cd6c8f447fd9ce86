#include "base/deploy/protocol/DeployAgentHandshake.h"

#include "base/deploy/protocol/DeployAgentCodec.h"

#include "base/platform/win/Registry.h"
#include "base/utilities/RegistryUtilityLM.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The tests' own handshake values, so that nothing here depends on the shipped defaults.
SDeployAgentHandshakeSetting TestSetting()
{
    SDeployAgentHandshakeSetting setting;
    setting.fixedTextA = "00112233-4455-6677-8899aabbccddeeff-";
    setting.fixedTextB = "-01234567-89ab-cdef-0123-456789abcdef";
    setting.variant1 = 7;
    setting.variant2 = 8;
    setting.variant3 = 9;
    return setting;
}

std::string Sha512Hex(const std::string& bytes, std::size_t chunk = 0)
{
    CVSHA512Digest digest;
    if (chunk == 0)
        digest.Update(bytes);
    else
        for (std::size_t i = 0; i < bytes.size(); i += chunk)
            digest.Update(bytes.data() + i, std::min(chunk, bytes.size() - i));
    return digest.FinalHex();
}

TEST(DeployAgentHandshakeDigestTest, GivesTheFips180Vectors)
{
    const std::string twoBlocks =
        "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
        "lmnopqrsmnopqrstnopqrstu";
    struct
    {
        std::string input;
        std::size_t chunk;
        const char* hex;
    } const cases[] = {
        {"abc", 0,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce"
         "80e2a9ac94fa54ca49f"},
        {"", 0,
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417"
         "a81a538327af927da3e"},
        {twoBlocks, 0,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd2"
         "6545e96e55b874be909"},
        {twoBlocks, 7,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd2"
         "6545e96e55b874be909"},
        {std::string(1000000, 'a'), 4096,
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49a"
         "a2e4eadb217ad8cc09b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sha512Hex(c.input, c.chunk), c.hex) << c.input.size() << " bytes in chunks of " << c.chunk;
}

TEST(DeployAgentHandshakeDigestTest, ResetStartsAFreshDigest)
{
    CVSHA512Digest digest;
    digest.Update(std::string("something else"));
    digest.FinalHex();
    EXPECT_EQ(digest.FinalHex(), "") << "a finished digest gives nothing until it is reset";
    ASSERT_TRUE(digest.Reset());
    digest.Update(std::string("abc"));
    EXPECT_EQ(digest.FinalHex().substr(0, 16), "ddaf35a193617aba");
}

TEST(DeployAgentHandshakeTest, ValueIsTheDigestOfTheFivePartInput)
{
    const SDeployAgentHandshakeSetting setting = TestSetting();
    EXPECT_EQ(BuildHandshakeInput(0, 7, setting),
              "00112233-4455-6677-8899aabbccddeeff-0-7-01234567-89ab-cdef-0123-456789abcdef");

    const std::wstring challengeZero =
        L"517776f99c2a2105b6b50133b25fa0edc0111d39b22e65b9edd166256bac841d7f1f31467a2d8b2"
        L"5983d5cf9f2b375ad1d1472e8648c08cd66d5fc791feaf6b1";
    const std::wstring largest = L"2ece7863819972645b171a7b1db35504af97ad54820301eeaf5c7867f4f5daba5a48fcd2adc3e865cf0"
                                 L"6efd067ff815b1d9a8254d15d404aeccc2f64a5d95ed8";
    const std::wstring secondVersion =
        L"1bf776d19b09a35d9279bd10dd0d025c88e38f971fa7c6ccbdd1eefc28efa2f8ff098f83f9e1699"
        L"8152a975f1062a236e5c0a524873dd77aca1c5c5a50a1c8fa";
    struct
    {
        std::uint32_t challenge;
        std::uint32_t variant;
        std::wstring value;
    } const cases[] = {
        {0, 7, challengeZero},
        {4294967295u, 7, largest},
        {12345, 8, secondVersion},
        // The third variant answers with the second variant's version.
        {12345, 9, secondVersion},
        {12345, 6, L""},
        {12345, 10, L""},
    };
    for (const auto& c : cases) {
        const std::wstring value = BuildHandshakeValue(c.challenge, c.variant, setting);
        EXPECT_EQ(value, c.value) << c.challenge << " variant " << c.variant;
        if (!value.empty()) {
            EXPECT_EQ(value.size(), 128u);
            EXPECT_EQ(value.find_first_not_of(L"0123456789abcdef"), std::wstring::npos);
        }
    }
}

TEST(DeployAgentHandshakeTest, ReplyIsCodeQuotedValueAndFlag)
{
    const SDeployAgentHandshakeSetting setting = TestSetting();
    const std::string value =
        "1bf776d19b09a35d9279bd10dd0d025c88e38f971fa7c6ccbdd1eefc28efa2f8ff098f83f9e16998152a975f1"
        "062a236e5c0a524873dd77aca1c5c5a50a1c8fa";
    EXPECT_EQ(BuildHandshakeReply(12345, 9, 1, setting), "100 \"" + value + "\",1");
    EXPECT_EQ(BuildHandshakeReply(12345, 9, 1, setting).size(), 4u + 130u + 2u);
    EXPECT_EQ(BuildHandshakeReply(12345, 3, 1, setting), "100 \"\",1") << "an unknown variant gives an empty value";
    EXPECT_NE(BuildHandshakeReply(12346, 9, 1, setting), BuildHandshakeReply(12345, 9, 1, setting));
}

TEST(DeployAgentHandshakeTest, AgentAcceptsOnlyTheExpectedValue)
{
    const SDeployAgentHandshakeSetting setting = TestSetting();
    // The agent reads the reply as a string and a flag.
    std::wstring code;
    std::wstring parameters;
    ASSERT_TRUE(
        kez::deploy::SplitCommand(kez::deploy::ConvertText(BuildHandshakeReply(77, 9, 1, setting)), code, parameters));
    kez::deploy::CParsedValues values;
    kez::deploy::CParameterKinds kinds = {eParamString, eParamBool};
    ASSERT_TRUE(kez::deploy::ParseFields(parameters, kinds, values));
    EXPECT_TRUE(IsExpectedHandshakeValue(*kez::deploy::GetParsedValue<std::wstring>(values, 0), 77, 9, setting));
    EXPECT_TRUE(*kez::deploy::GetParsedValue<bool>(values, 1));
    const std::wstring value = BuildHandshakeValue(77, GetConsoleHandshakeVariant(setting), setting);
    EXPECT_TRUE(IsExpectedHandshakeValue(value, 77, 9, setting));
    EXPECT_FALSE(IsExpectedHandshakeValue(value, 78, 9, setting));
    EXPECT_FALSE(IsExpectedHandshakeValue(value.substr(1), 77, 9, setting));
    EXPECT_FALSE(IsExpectedHandshakeValue(L"", 77, 5, setting)) << "no value is expected for an unknown variant";
    SDeployAgentHandshakeSetting other = setting;
    other.fixedTextB = "-11234567-89ab-cdef-0123-456789abcdef";
    EXPECT_FALSE(IsExpectedHandshakeValue(value, 77, 9, other));
}

class DeployAgentHandshakeSettingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::filesystem::path dir = kez::test::TestEnvironment::MakeTempDir("handshake");
        kez::win::SetRegistryFileProvider([dir](kez::win::RegistryRoot root) {
            return dir / (root == kez::win::RegistryRoot::CurrentUser ? "user.db" : "machine.db");
        });
    }

    void TearDown() override
    {
        kez::win::CloseThreadRegistryConnections();
        kez::win::SetRegistryFileProvider(nullptr);
    }

    static void StoreText(const wchar_t* name, const std::wstring& text)
    {
        CRegistryUtilityLM registry(kDeployAgentHandshakeKey);
        ASSERT_TRUE(registry.WriteString(name, text, false, false));
    }
};

TEST_F(DeployAgentHandshakeSettingTest, DefaultsAreInTheirFormsAndUsedWithoutTheKey)
{
    EXPECT_TRUE(IsHandshakeFixedTextA(kDefaultDeployAgentHandshakeFixedTextA));
    EXPECT_TRUE(IsHandshakeFixedTextB(kDefaultDeployAgentHandshakeFixedTextB));
    EXPECT_EQ(std::string(kDefaultDeployAgentHandshakeFixedTextA).size(), 36u);
    EXPECT_EQ(std::string(kDefaultDeployAgentHandshakeFixedTextB).size(), 37u);
    EXPECT_EQ(LoadDeployAgentHandshakeSetting(), SDeployAgentHandshakeSetting{});
}

TEST_F(DeployAgentHandshakeSettingTest, StoredValuesAreReadBackAndUsedByTheBuilders)
{
    const SDeployAgentHandshakeSetting setting = TestSetting();
    ASSERT_TRUE(StoreDeployAgentHandshakeSetting(setting));
    EXPECT_EQ(LoadDeployAgentHandshakeSetting(), setting);
    EXPECT_EQ(BuildHandshakeValue(12345, 9), BuildHandshakeValue(12345, 9, setting));
    EXPECT_EQ(BuildHandshakeReply(12345, 9, 1), BuildHandshakeReply(12345, 9, 1, setting));
    EXPECT_EQ(BuildConsoleHandshakeReply(12345), BuildHandshakeReply(12345, 9, 1, setting));
}

TEST_F(DeployAgentHandshakeSettingTest, MalformedValuesKeepTheirDefaults)
{
    StoreText(kDeployAgentHandshakeFixedTextAValue, L"00112233-4455-6677-8899aabbccddeeff");
    StoreText(kDeployAgentHandshakeFixedTextBValue, L"-01234567-89ab-cdef-0123-456789abcdeg");
    StoreText(kDeployAgentHandshakeVariant1Value, L"-5");
    StoreText(kDeployAgentHandshakeVariant2Value, L"4294967296");
    StoreText(kDeployAgentHandshakeVariant3Value, L"4294967295");
    SDeployAgentHandshakeSetting expected;
    expected.variant3 = 4294967295u;
    EXPECT_EQ(LoadDeployAgentHandshakeSetting(), expected);
}

TEST(DeployAgentHandshakeSettingFormTest, FixedTextForms)
{
    struct
    {
        const char* text;
        bool isA;
        bool isB;
    } const cases[] = {
        {"00112233-4455-6677-8899AABBCCDDEEFF-", true, false},
        {"00112233-4455-6677-8899aabbccddeeff", false, false},
        {"00112233-4455-6677-8899aabbccddeef-", false, false},
        {"00112233-4455-6677-8899aabbccddeeff--", false, false},
        {"-01234567-89ab-cdef-0123-456789abcdef", false, true},
        {"01234567-89ab-cdef-0123-456789abcdef", false, false},
        {"-01234567-89ab-cdef-0123-456789abcdef-", false, false},
        {"-01234567-89ab-cdef-0123456789abcdef", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsHandshakeFixedTextA(c.text), c.isA) << c.text;
        EXPECT_EQ(IsHandshakeFixedTextB(c.text), c.isB) << c.text;
    }
}

} // namespace
