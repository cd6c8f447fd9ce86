/*
 * Covers the CUUID value type: parsing and printing its text forms, construction from parts, bytes
 * and integers, comparison, ordering and hashing. The text tests feed accepted spellings to
 * initFromString and to the constructors and compare the printed result, then do the reverse by
 * printing a value and parsing it again. Failure has two outcomes that callers must keep apart:
 * initFromString returns false and keeps the old value, while a constructor gives the null UUID.
 * The later tests tie operator<, std::hash and the byte array to the same order and equality as
 * the text.
 */
#include "base/platform/dbcommon/UUID.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>
#include <vector>

namespace {
// The short form has 32 hex digits in groups of 8, 4, 4 and 16, so there is no dash inside the
// last group, unlike the long form 8-4-4-4-12.
const char* const kAllOnes = "FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF";
const char* const kServerMarker = "EEEEEEEE-EEEE-EEEE-EEEEEEEEEEEEEEEE";

struct SParseCase
{
    const char* input;
    const char* short_form; // expected ToString(uuidFmt)
};

TEST(UUIDTest, AcceptedFormsParseToTheSameValue)
{
    const std::vector<SParseCase> cases = {
        {"49DEE533-C6FB-4837-9841B0BF403E0C89", "49DEE533-C6FB-4837-9841B0BF403E0C89"},
        {"49dee533-c6fb-4837-9841b0bf403e0c89", "49DEE533-C6FB-4837-9841B0BF403E0C89"},
        {"{49DEE533-C6FB-4837-9841B0BF403E0C89}", "49DEE533-C6FB-4837-9841B0BF403E0C89"},
        {"49DEE533-C6FB-4837-9841-B0BF403E0C89", "49DEE533-C6FB-4837-9841B0BF403E0C89"},
        {"{49dee533-C6FB-4837-9841-b0bf403e0c89}", "49DEE533-C6FB-4837-9841B0BF403E0C89"},
        {kAllOnes, kAllOnes},
        {kServerMarker, kServerMarker},
        {"11111111-1111-1111-1111111111111111", "11111111-1111-1111-1111111111111111"},
        {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        CUUID uuid;
        ASSERT_TRUE(uuid.initFromString(c.input));
        // Whatever spelling came in, the output is upper case, without braces and in the short
        // form, so the long input 9841-B0BF403E0C89 prints as 9841B0BF403E0C89.
        EXPECT_EQ(uuid.ToString(CUUID::uuidFmt), c.short_form);
        EXPECT_EQ(uuid, CUUID(c.input));
        EXPECT_EQ(uuid, CUUID(std::string(c.input)));
    }
}

TEST(UUIDTest, EveryTextFormRoundTrips)
{
    const std::vector<CUUID> values = {
        CUUID(),
        CUUID(kAllOnes),
        CUUID(kServerMarker),
        CUUID("49DEE533-C6FB-4837-9841B0BF403E0C89"),
        CUUID("0000000A-00B0-0C00-D00000000000000E"),
    };
    for (const auto& uuid : values) {
        SCOPED_TRACE(uuid.ToString());
        // Gathers the short, long and braced forms, since text written by one of these methods has
        // to be readable by initFromString.
        const std::string forms[] = {uuid.ToString(CUUID::uuidFmt), uuid.ToString_8_4_4_16(),
                                     uuid.ToString_8_4_4_4_12(), uuid.ToFullString(CUUID::uuidFmt)};
        for (const auto& text : forms) {
            // Starts from a value that is in none of the cases, so a parse that returned true
            // without writing anything would be noticed.
            CUUID parsed("12345678-1234-1234-1234567812345678");
            ASSERT_TRUE(parsed.initFromString(text)) << text;
            EXPECT_EQ(parsed, uuid);
        }
        EXPECT_EQ(CUUID(uuid.ToString()).ToString(), uuid.ToString());
    }
}

TEST(UUIDTest, TextFormsHaveTheirDocumentedShape)
{
    const CUUID uuid("49DEE533-C6FB-4837-9841B0BF403E0C89");
    EXPECT_EQ(uuid.ToString(), "49DEE533-C6FB-4837-9841B0BF403E0C89");
    // 32 digits and 3 dashes; the long form would have 36 characters and the braced short form 37.
    EXPECT_EQ(uuid.ToString().size(), 35u);
    EXPECT_EQ(uuid.ToString_8_4_4_16(), "49DEE533-C6FB-4837-9841B0BF403E0C89");
    EXPECT_EQ(uuid.ToString_8_4_4_4_12(), "49DEE533-C6FB-4837-9841-B0BF403E0C89");
    EXPECT_EQ(uuid.ToFullString(CUUID::uuidFmt), "{49DEE533-C6FB-4837-9841B0BF403E0C89}");
    EXPECT_EQ(CUUID::uuidFmt, 15);
    EXPECT_EQ(CUUID().ToString(), "00000000-0000-0000-0000000000000000");
}

TEST(UUIDTest, RejectedTextLeavesTheValueUnchanged)
{
    const std::vector<std::string> rejected = {
        "",
        "{}",
        "49DEE533-C6FB-4837-9841B0BF403E0C8",   // one digit short
        "49DEE533-C6FB-4837-9841B0BF403E0C899", // one digit more
        "49DEE533C6FB48379841B0BF403E0C89",     // no dashes
        "49DEE533-C6FB-4837-9841B0BF403E0C8G",  // not a hex digit
        "49DEE533-C6FB-4837-98-41B0BF403E0C89", // dash in the wrong place
        "49DEE533-C6FB-4837-9841-B0BF403E0C8",  // long form, one digit short
        "49DEE533-C6FB-4837+9841-B0BF403E0C89", // wrong separator
        "{49DEE533-C6FB-4837-9841B0BF403E0C89", // unmatched brace
        "49DEE533-C6FB-4837-9841B0BF403E0C89}",
        "(49DEE533-C6FB-4837-9841B0BF403E0C89)",
        " 49DEE533-C6FB-4837-9841B0BF403E0C89", // blanks are not trimmed
        "49DEE533-C6FB-4837-9841B0BF403E0C89 ",
        "{{49DEE533-C6FB-4837-9841B0BF403E0C89}}",
        "-49DEE53-C6FB-4837-9841B0BF403E0C89",
        std::string("49DEE533-C6FB-4837-9841B0BF403E0C89\0garbage", 43),
        std::string(1000, 'F'),
    };
    // A non-null start value is needed here: with a null one, a parse that cleared the UUID on
    // failure would look the same as one that left it alone.
    const CUUID original(kServerMarker);
    for (const auto& text : rejected) {
        SCOPED_TRACE(text);
        CUUID uuid = original;
        EXPECT_FALSE(uuid.initFromString(text));
        EXPECT_EQ(uuid, original);
        // A C string ends at its first NUL, so the entry with an embedded one would look like a
        // valid 35-character UUID to the const char* overload. Only the std::string overload sees
        // its 43 characters (35, the NUL and 7 more) and can refuse it.
        if (text.find('\0') == std::string::npos) {
            EXPECT_FALSE(uuid.initFromString(text.c_str()));
            EXPECT_EQ(uuid, original);
            EXPECT_TRUE(CUUID(text.c_str()).IsNull());
        }
        // A constructor has no earlier value to keep, so rejected text yields the null UUID and
        // the caller can detect it only through IsNull.
        EXPECT_TRUE(CUUID(text).IsNull());
    }
    CUUID uuid = original;
    // The cast selects the const char* overload; a null pointer counts as rejected text and must
    // not be read.
    EXPECT_FALSE(uuid.initFromString(static_cast<const char*>(nullptr)));
    EXPECT_EQ(uuid, original);
    EXPECT_TRUE(CUUID(static_cast<const char*>(nullptr)).IsNull());
}

TEST(UUIDTest, SpecialIdentifiers)
{
    const CUUID allOnes(kAllOnes);
    EXPECT_FALSE(allOnes.IsNull());
    EXPECT_EQ(allOnes.GetGUID().Data1, 0xFFFFFFFFu);
    EXPECT_EQ(allOnes.GetGUID().Data2, 0xFFFFu);
    EXPECT_EQ(allOnes.GetGUID().Data3, 0xFFFFu);
    for (auto byte : allOnes.GetGUID().Data4)
        EXPECT_EQ(byte, 0xFF);
    EXPECT_EQ(allOnes.ToString(), kAllOnes);

    const CUUID marker(kServerMarker);
    EXPECT_EQ(marker.GetGUID().Data1, 0xEEEEEEEEu);
    EXPECT_EQ(marker.ToString(), kServerMarker);
    EXPECT_NE(marker, allOnes);
    EXPECT_LT(marker, allOnes);
    EXPECT_LT(CUUID(), marker);
}

TEST(UUIDTest, ConstructionFromPartsAndGuid)
{
    // These eight bytes appear in the text in array order: 0x98, 0x41 give 9841 and the other six
    // continue the same group.
    const std::uint8_t tail[8] = {0x98, 0x41, 0xB0, 0xBF, 0x40, 0x3E, 0x0C, 0x89};
    const CUUID fromParts(0x49DEE533u, 0xC6FB, 0x4837, tail);
    EXPECT_EQ(fromParts.ToString(), "49DEE533-C6FB-4837-9841B0BF403E0C89");

    const GUID guid = fromParts.GetGUID();
    EXPECT_EQ(CUUID(guid), fromParts);
    // Binds through the implicit conversion to GUID, so a CUUID can be passed where a const GUID&
    // is expected.
    const GUID& converted = fromParts;
    EXPECT_EQ(converted.Data3, 0x4837);

    // An integer fills Data1 and leaves the other fields zero, so 5 becomes 00000005 followed by
    // zeros.
    EXPECT_EQ(CUUID(5).ToString(), "00000005-0000-0000-0000000000000000");
    EXPECT_EQ(CUUID(static_cast<unsigned short>(1234)), CUUID(1234u));
    EXPECT_TRUE(CUUID(0).IsNull());
    EXPECT_NE(CUUID(1), CUUID(2));
}

TEST(UUIDTest, NullAndClear)
{
    CUUID uuid(kAllOnes);
    EXPECT_FALSE(uuid.IsNull());
    uuid.Clear();
    EXPECT_TRUE(uuid.IsNull());
    // Clear has to give the same value as default construction, not merely one that IsNull
    // accepts.
    EXPECT_EQ(uuid, CUUID());
    EXPECT_TRUE(CUUID().IsNull());
}

TEST(UUIDTest, OrderIsStrictAndFollowsTheText)
{
    // Listed in ascending order; bytes compare unsigned (0x80 after 0x7F).
    const std::vector<CUUID> ascending = {
        CUUID(),
        CUUID("00000000-0000-0000-0000000000000001"),
        CUUID("00000000-0000-0000-7F00000000000000"),
        CUUID("00000000-0000-0000-8000000000000000"),
        CUUID("00000000-0000-0001-0000000000000000"),
        CUUID("00000000-0001-0000-0000000000000000"),
        CUUID("00000001-0000-0000-0000000000000000"),
        CUUID("49DEE533-C6FB-4837-9841B0BF403E0C89"),
        CUUID("7FFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF"),
        CUUID("80000000-0000-0000-0000000000000000"),
        CUUID(kServerMarker),
        CUUID(kAllOnes),
    };
    // Compares each entry with itself and with the ones after it. std::sort requires a strict
    // order: no value is less than itself, and for two different values exactly one direction
    // holds.
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        EXPECT_FALSE(ascending[i] < ascending[i]);
        for (std::size_t j = i + 1; j < ascending.size(); ++j) {
            SCOPED_TRACE(ascending[i].ToString() + " < " + ascending[j].ToString());
            EXPECT_TRUE(ascending[i] < ascending[j]);
            EXPECT_FALSE(ascending[j] < ascending[i]);
            EXPECT_TRUE(ascending[i] != ascending[j]);
            // String order can match because the text has a fixed width and upper-case digits, and
            // in ASCII '0' to '9' come before 'A' to 'F'.
            EXPECT_LT(ascending[i].ToString(), ascending[j].ToString());
        }
    }
    // Starting from the reversed list makes the sort do real work; no two entries are equal, so
    // only one result is possible.
    auto shuffled = ascending;
    std::reverse(shuffled.begin(), shuffled.end());
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, ascending);
}

TEST(UUIDTest, HashAgreesWithEquality)
{
    std::unordered_set<CUUID> set;
    set.insert(CUUID(kAllOnes));
    // Same value as the line above in lower case and long form, so the set must refuse it and end
    // with 2 entries, not 3. That works only if equal UUIDs also hash alike.
    set.insert(CUUID("ffffffff-ffff-ffff-ffff-ffffffffffff"));
    set.insert(CUUID(kServerMarker));
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(set.count(CUUID("{FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF}")), 1u);
}

// Two UUIDs that differ in one byte of any field are unequal and, for these, hash apart.
TEST(UUIDTest, EveryByteTellsUuidsApart)
{
    const std::array<std::uint8_t, 16> base = {0x49, 0xDE, 0xE5, 0x33, 0xC6, 0xFB, 0x48, 0x37,
                                               0x98, 0x41, 0xB0, 0xBF, 0x40, 0x3E, 0x0C, 0x89};
    const CUUID original = CUUID::FromBytes(base);
    // Seeded with the hash of the unchanged UUID, so each changed one must differ from the
    // original and from the changed ones before it.
    std::unordered_set<std::size_t> hashes = {std::hash<CUUID>{}(original)};
    for (std::size_t at = 0; at < base.size(); ++at) {
        SCOPED_TRACE(at);
        std::array<std::uint8_t, 16> bytes = base;
        // Flipping the lowest bit always gives a different byte, for example 0x49 becomes 0x48.
        bytes[at] ^= 0x01;
        const CUUID changed = CUUID::FromBytes(bytes);
        EXPECT_FALSE(changed == original);
        EXPECT_TRUE(changed != original);
        EXPECT_TRUE(changed == CUUID::FromBytes(bytes));
        EXPECT_EQ(std::hash<CUUID>{}(changed), std::hash<CUUID>{}(CUUID::FromBytes(bytes)));
        EXPECT_TRUE(hashes.insert(std::hash<CUUID>{}(changed)).second);
    }
}
} // namespace

// The byte array follows the text from left to right: byte 0 is the first digit pair of Data1,
// byte 4 the first of Data2 and byte 15 the last pair. A plain memory copy of a GUID on a
// little-endian machine would start with 0x33 instead of 0x49.
TEST(UUIDBytes, TextOrderRoundTripAndOrder)
{
    const CUUID a("49DEE533-C6FB-4837-9841B0BF403E0C89");
    const auto bytes = a.ToBytes();
    EXPECT_EQ(bytes[0], 0x49);
    EXPECT_EQ(bytes[4], 0xC6);
    EXPECT_EQ(bytes[15], 0x89);
    EXPECT_EQ(CUUID::FromBytes(bytes), a);
    // Differs from the first UUID only in the last byte, 0x8A against 0x89, so the comparison
    // below has to reach the end of the array.
    const CUUID b("49DEE533-C6FB-4837-9841B0BF403E0C8A");
    EXPECT_LT(a.ToBytes(), b.ToBytes());
    // Empty braces give an array of 16 zero bytes, which is the null UUID.
    EXPECT_TRUE(CUUID::FromBytes({}).IsNull());
}
