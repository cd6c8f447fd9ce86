#include "base/options/NamingServiceTrust.h"
#include "OptionsTestSupport.h"

#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using KezOptions::SNamingServiceTrust;
using EKind = SNamingServiceTrust::EKind;

class NamingServiceTrustTest : public kez::test::OptionsRegistryTest
{
protected:
    static std::wstring TrustKey(const wchar_t* host)
    {
        return KeyPath(std::wstring(L"\\settings\\general\\login\\ns\\") + host);
    }
    static void Store(const wchar_t* host, const std::string& text)
    {
        CRegistryUtilityCU registry(TrustKey(host));
        ASSERT_TRUE(
            registry.WriteString(KezOptions::kNamingServiceTrustValue, kez::utils::FromUtf8(text), false, false));
    }
};

const std::string kHex = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST_F(NamingServiceTrustTest, TextsAreReadAndWrittenInTheirCanonicalForm)
{
    std::string colons;
    for (std::size_t i = 0; i < kHex.size(); i += 2)
        colons += (i == 0 ? "" : ":") + kHex.substr(i, 2);
    std::string upper = colons;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case
    {
        const char* what;
        std::string text;
        bool ok;
        EKind kind;
        std::string canonical;
    };
    const std::vector<Case> cases = {
        {"empty: the system's authorities", "", true, EKind::systemAuthorities, ""},
        {"blanks only", "  \t", true, EKind::systemAuthorities, ""},
        {"a fingerprint", "sha256:" + kHex, true, EKind::pinned, "sha256:" + kHex},
        {"with colons, upper-case, as serve prints it", "SHA256:" + upper, true, EKind::pinned, "sha256:" + kHex},
        {"blanks around", "  sha256:" + kHex + " ", true, EKind::pinned, "sha256:" + kHex},
        {"a digit short", "sha256:" + kHex.substr(1), false, EKind::systemAuthorities, ""},
        {"a digit long", "sha256:" + kHex + "0", false, EKind::systemAuthorities, ""},
        {"not hex", "sha256:" + kHex.substr(1) + "g", false, EKind::systemAuthorities, ""},
        {"a colon inside a pair", "sha256:0:" + kHex.substr(1), false, EKind::systemAuthorities, ""},
        {"two colons", "sha256:01::" + kHex.substr(2), false, EKind::systemAuthorities, ""},
        {"no digits", "sha256:", false, EKind::systemAuthorities, ""},
        {"a CA file", "ca:/etc/kez/ca.pem", true, EKind::caFile, "ca:/etc/kez/ca.pem"},
        {"a CA file, any case", "CA: /etc/kez/ca.pem", true, EKind::caFile, "ca:/etc/kez/ca.pem"},
        {"a CA without a file", "ca:  ", false, EKind::systemAuthorities, ""},
        {"a bare fingerprint", kHex, false, EKind::systemAuthorities, ""},
        {"another hash", "sha1:" + kHex.substr(0, 40), false, EKind::systemAuthorities, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SNamingServiceTrust trust;
        std::string problem;
        EXPECT_EQ(KezOptions::ParseNamingServiceTrust(c.text, trust, problem), c.ok);
        EXPECT_EQ(problem.empty(), c.ok) << problem;
        EXPECT_EQ(trust.kind, c.kind);
        EXPECT_EQ(KezOptions::FormatNamingServiceTrust(trust), c.canonical);

        // A text refused is never stored, and leaves the value stored before.
        Store(L"STUDIO", "ca:/before.pem");
        problem.clear();
        EXPECT_EQ(KezOptions::WriteNamingServiceTrust("studio", c.text, problem), c.ok);
        const auto stored = ReadStored(TrustKey(L"STUDIO"), KezOptions::kNamingServiceTrustValue);
        if (!c.ok)
            EXPECT_EQ(stored, std::optional<std::wstring>(L"ca:/before.pem"));
        else if (c.canonical.empty())
            EXPECT_FALSE(stored.has_value());
        else
            EXPECT_EQ(stored, std::optional<std::wstring>(kez::utils::FromUtf8(c.canonical)));
    }
}

TEST_F(NamingServiceTrustTest, TheConfiguredNamingServicesAreThoseWithATrustValue)
{
    Store(L"STUDIO", "sha256:" + kHex);
    Store(L"archive", "ca:/a.pem");
    CRegistryUtilityCU remembered(TrustKey(L"LOCALHOST"));
    ASSERT_TRUE(remembered.WriteString(L"LRU-Server", L"Demo", false, false));
    EXPECT_EQ(KezOptions::ConfiguredNamingServices(), (std::vector<std::string>{"ARCHIVE", "STUDIO"}));
}

TEST_F(NamingServiceTrustTest, CredentialsComeFromTheHostsValue)
{
    const std::filesystem::path folder = kez::test::TestEnvironment::MakeTempDir("trust");
    const std::string certificate = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return (folder / name).string();
    };
    const std::string good = write("good.pem", certificate);
    const std::string key = write("key.pem", "-----BEGIN PRIVATE KEY-----\nMIIB\n-----END PRIVATE KEY-----\n");
    const std::string huge = write("huge.pem", certificate + std::string(2 * 1024 * 1024, 'A'));
    struct Case
    {
        const char* what;
        const char* host;     // as the console names it
        const wchar_t* keyOf; // whose key holds the value; null for none
        std::string value;
        bool ok;
        std::string pem;
        std::string pinned;
    };
    const std::vector<Case> cases = {
        {"no setting: the system's authorities", "studio", nullptr, {}, true, {}, {}},
        {"a certificate file", "studio", L"STUDIO", "ca:" + good, true, certificate, {}},
        {"the host in any case", "Studio", L"STUDIO", "ca:" + good, true, certificate, {}},
        {"another host's setting", "archive", L"STUDIO", "ca:" + good, true, {}, {}},
        {"a pinned certificate", "studio", L"STUDIO", "sha256:" + kHex, true, {}, kHex},
        {"a missing file", "studio", L"STUDIO", "ca:" + (folder / "gone.pem").string(), false, {}, {}},
        {"no certificate in it", "studio", L"STUDIO", "ca:" + key, false, {}, {}},
        {"too large for one", "studio", L"STUDIO", "ca:" + huge, false, {}, {}},
        {"a malformed value", "studio", L"STUDIO", "sha256:12", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
        if (c.keyOf != nullptr)
            Store(c.keyOf, c.value);
        std::string pem = "left over";
        std::string pinned = "left over";
        std::string problem;
        EXPECT_EQ(KezOptions::ReadNamingServiceCredentials(c.host, pem, pinned, problem), c.ok) << problem;
        EXPECT_EQ(pem, c.pem);
        EXPECT_EQ(pinned, c.pinned);
        EXPECT_EQ(problem.empty(), c.ok);
    }
}

} // namespace
