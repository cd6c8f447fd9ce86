#include "base/options/NamingServiceTrust.h"
#include "OptionsTestSupport.h"

#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class NamingServiceTrustTest : public kez::test::OptionsRegistryTest
{
};

TEST_F(NamingServiceTrustTest, TheCaFileOfTheHostsKeyIsReadWhole)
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
        std::string file;
        bool ok;
        std::string pem;
    };
    const std::vector<Case> cases = {
        {"no setting: the system's authorities", "studio", nullptr, {}, true, {}},
        {"a certificate file", "studio", L"STUDIO", good, true, certificate},
        {"the host in any case", "Studio", L"STUDIO", good, true, certificate},
        {"another host's setting", "archive", L"STUDIO", good, true, {}},
        {"a missing file", "studio", L"STUDIO", (folder / "gone.pem").string(), false, {}},
        {"no certificate in it", "studio", L"STUDIO", key, false, {}},
        {"too large for one", "studio", L"STUDIO", huge, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
        if (c.keyOf != nullptr) {
            CRegistryUtilityCU registry(KeyPath(std::wstring(L"\\NamingServices\\") + c.keyOf));
            ASSERT_TRUE(registry.WriteString(L"CAFile", kez::utils::FromUtf8(c.file), false, false));
        }
        std::string pem = "left over";
        std::string problem;
        EXPECT_EQ(KezOptions::ReadNamingServiceTrust(c.host, pem, problem), c.ok) << problem;
        EXPECT_EQ(pem, c.pem);
        EXPECT_EQ(problem.empty(), c.ok);
    }
}

} // namespace
