/*
 * Runs look-ups against an in-memory table, so the expected answers need no network.
 * NameResolution passes its static look-ups to one process-wide resolver; the fixture installs a
 * table before each of its cases and puts the displaced resolver back afterwards. The results show
 * both what the table answers and what NameResolution settles before asking it.
 */
#include "base/platform/win/NameResolution.h"
#include "base/platform/win/NameResolutionTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kez::win::INameResolver;
using kez::win::NameResolution;
using kez::win::NameResolutionTable;
using kez::win::SHostLookup;

namespace {

class NameResolutionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_table = std::make_shared<NameResolutionTable>(std::vector<NameResolutionTable::SHost>{
            {"srv1.example.test", {"10.0.0.1", "fd00::1"}, {"srv1", "files"}},
            {"srv2.example.test", {"10.0.0.2"}, {}},
            // A second host with the same address: reverse look-ups answer the first one.
            {"other.example.test", {"10.0.0.2", "10.0.0.2"}, {}},
            {"noaddress.example.test", {}, {}},
        });
        // Install returns the resolver it displaces. If it were not kept for TearDown, later cases
        // in the same program would still ask this table.
        m_previous = NameResolution::Install(m_table);
    }
    void TearDown() override { NameResolution::Install(m_previous); }

    std::shared_ptr<NameResolutionTable> m_table;
    std::shared_ptr<INameResolver> m_previous;
};

TEST_F(NameResolutionTest, ForwardLookupsAnswerFromTheTable)
{
    struct Case
    {
        std::string host;
        bool found;
        std::string official;
        std::vector<std::string> addresses;
    };
    // Names and aliases match in any letter case and answer with the official name. The address
    // listed twice for other.example.test comes back once, a numeric address answers itself though
    // no host has it, and a host without addresses counts as not found. The explicit length 6
    // keeps the embedded NUL; cut at that NUL, the text would be "srv1" and be found.
    const std::vector<Case> cases = {
        {"srv1.example.test", true, "srv1.example.test", {"10.0.0.1", "fd00::1"}},
        {"SRV1.Example.TEST", true, "srv1.example.test", {"10.0.0.1", "fd00::1"}},
        {"srv1", true, "srv1.example.test", {"10.0.0.1", "fd00::1"}},
        {"FILES", true, "srv1.example.test", {"10.0.0.1", "fd00::1"}},
        {"other.example.test", true, "other.example.test", {"10.0.0.2"}},
        {"10.9.8.7", true, "10.9.8.7", {"10.9.8.7"}},
        {"::1", true, "::1", {"::1"}},
        {"unknown.example.test", false, "", {}},
        {"srv1.example", false, "", {}},
        {"noaddress.example.test", false, "", {}},
        {"", false, "", {}},
        {std::string("srv1\0x", 6), false, "", {}},
        {std::string(254, 'a'), false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // The stale values show that a failed look-up empties the result and a successful one
        // replaces it instead of appending.
        SHostLookup result{"stale", {"1.1.1.1"}};
        EXPECT_EQ(NameResolution::LookupHost(c.host, result), c.found);
        EXPECT_EQ(result.officialName, c.official);
        EXPECT_EQ(result.addresses, c.addresses);
    }
}

TEST_F(NameResolutionTest, ReverseLookupsAnswerTheFirstHostOfAnAddress)
{
    struct Case
    {
        std::string address;
        bool found;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"10.0.0.1", true, "srv1.example.test"},
        {"fd00::1", true, "srv1.example.test"},
        {"10.0.0.2", true, "srv2.example.test"},
        {"10.0.0.3", false, ""},
        {"srv1.example.test", false, ""},
        {"", false, ""},
        {"10.0.0.1 ", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::string name = "stale";
        EXPECT_EQ(NameResolution::LookupAddress(c.address, name), c.found);
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(NameResolutionTest, TextsThatAreNoHostNeverReachTheResolver)
{
    SHostLookup result;
    std::string name;
    EXPECT_FALSE(NameResolution::LookupHost("", result));
    EXPECT_FALSE(NameResolution::LookupHost(std::string(300, 'x'), result));
    EXPECT_FALSE(NameResolution::LookupAddress("not-an-address", name));
    EXPECT_FALSE(NameResolution::LookupAddress("999.1.1.1", name));
    // The table counts the look-ups that reach it, so zero means that all four texts were turned
    // down beforehand.
    EXPECT_EQ(m_table->GetLookupCount(), 0u);
}

TEST_F(NameResolutionTest, InstallReplacesAndNullRestoresTheSystemResolver)
{
    auto second = std::make_shared<NameResolutionTable>();
    second->AddHost({"only.second.test", {"192.0.2.5"}, {}});
    EXPECT_EQ(NameResolution::Install(second), m_table);

    SHostLookup result;
    EXPECT_TRUE(NameResolution::LookupHost("only.second.test", result));
    // The first table is replaced, not kept as a fallback: srv1 is known only there.
    EXPECT_FALSE(NameResolution::LookupHost("srv1.example.test", result));

    EXPECT_EQ(NameResolution::Install(nullptr), second);
    // The system's resolver answers numeric addresses itself, in canonical spelling.
    EXPECT_TRUE(NameResolution::LookupHost("0:0:0:0:0:0:0:1", result));
    EXPECT_EQ(result.officialName, "::1");
    EXPECT_EQ(result.addresses, std::vector<std::string>{"::1"});
    // Two is the count from the look-ups made while this table was installed; the one for the
    // loopback address went elsewhere.
    EXPECT_EQ(second->GetLookupCount(), 2u);
}

TEST(NameResolutionNumericTest, RecognisesNumericAddresses)
{
    struct Case
    {
        const char* text;
        bool numeric;
    };
    // Only a complete address counts: a zone suffix, a prefix length or a missing fourth part
    // makes the text non-numeric.
    const std::vector<Case> cases = {
        {"127.0.0.1", true},  {"::1", true},         {"fe80::1:2", true},  {"255.255.255.255", true},
        {"256.0.0.1", false}, {"1.2.3", false},      {"localhost", false}, {"", false},
        {"::1%lo", false},    {"10.0.0.1/8", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameResolution::IsNumericAddress(c.text), c.numeric) << c.text;
}

} // namespace
