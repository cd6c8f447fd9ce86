/*
 * Tests CVOFChecksum and the MD5 class, which compute an MD5 digest and convert it to and from hex
 * text. A digest comes about in one step through FromData, in pieces through update and a closing
 * finalize, or by parsing 32 hex digits. Until one of these has succeeded the object reports empty
 * and prints no digits. The tests compare the ways with each other and check what happens on bad
 * text, on a failed update and when an object is used again.
 */
#include "base/platform/dbcommon/VOFChecksum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct SKnownDigest
{
    std::string data;
    const char* hex; // lower case
};

// RFC 1321 test suite.
const std::vector<SKnownDigest> kVOFChecksumKnown = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// Digits need no change and hex text has no letters beyond f, so "d41d" becomes "D41D".
std::string Upper(std::string text)
{
    for (auto& c : text)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

TEST(VOFChecksumTest, KnownDigestsAndTheirTwoTexts)
{
    for (const auto& c : kVOFChecksumKnown) {
        SCOPED_TRACE(c.data);
        const CVOFChecksum checksum = CVOFChecksum::FromData(c.data.data(), c.data.size());
        // empty() tells whether a digest exists, not whether there was input: zero bytes of data
        // also give a full digest.
        ASSERT_FALSE(checksum.empty());
        // The flag picks the letter case: false gives lower case, true upper case.
        EXPECT_EQ(checksum.hex_digest(false), c.hex);
        EXPECT_EQ(checksum.hex_digest(true), Upper(c.hex));
        EXPECT_EQ(checksum.ToString(false), c.hex);
        EXPECT_EQ(checksum.ToString(true), Upper(c.hex));
    }
}

TEST(VOFChecksumTest, BothTextsReadBackAsTheSameChecksum)
{
    for (const auto& c : kVOFChecksumKnown) {
        const CVOFChecksum checksum = CVOFChecksum::FromData(c.data.data(), c.data.size());
        // The parser has to take both letter cases, since either output may be read back.
        for (bool display : {false, true}) {
            const std::string text = checksum.hex_digest(display);
            const CVOFChecksum parsed(text);
            EXPECT_EQ(parsed, checksum) << text;
            EXPECT_EQ(parsed.hex_digest(display), text);
            EXPECT_EQ(CVOFChecksum(text.c_str()), checksum);
        }
    }
}

TEST(VOFChecksumTest, TextThatIsNoDigestGivesAnEmptyChecksum)
{
    // The entries with a 'g' and with a leading blank are 32 characters long, so checking the
    // length alone would let them in.
    const std::vector<std::string> rejected = {
        "",
        "d41d8cd98f00b204e9800998ecf8427",   // 31 digits
        "d41d8cd98f00b204e9800998ecf8427e0", // 33 digits
        "g41d8cd98f00b204e9800998ecf8427e",
        "d41d8cd9-8f00b204e9800998ecf8427e",
        " d41d8cd98f00b204e9800998ecf8427",
        "N/A",
    };
    for (const auto& text : rejected) {
        SCOPED_TRACE(text);
        const CVOFChecksum checksum(text);
        EXPECT_TRUE(checksum.empty());
        EXPECT_EQ(checksum.hex_digest(true), "");
        EXPECT_EQ(checksum, CVOFChecksum());
    }
    EXPECT_TRUE(CVOFChecksum(static_cast<const char*>(nullptr)).empty());
}

TEST(VOFChecksumTest, EqualityAndCopies)
{
    const CVOFChecksum abc = CVOFChecksum::FromData("abc", 3);
    const CVOFChecksum abd = CVOFChecksum::FromData("abd", 3);
    EXPECT_FALSE(abc == abd);
    EXPECT_TRUE(abc != abd);
    // An empty checksum equals another empty one but never a finished digest, so a failed parse
    // cannot match real data.
    EXPECT_FALSE(abc == CVOFChecksum());
    EXPECT_TRUE(CVOFChecksum() == CVOFChecksum());

    CVOFChecksum copy = abc;
    EXPECT_EQ(copy, abc);
    copy = abd;
    EXPECT_EQ(copy, abd);
    const CVOFChecksum moved = std::move(copy);
    EXPECT_EQ(moved, abd);
}

TEST(VOFChecksumTest, IncrementalComputation)
{
    const std::string data = "message digest";
    const CVOFChecksum whole = CVOFChecksum::FromData(data.data(), data.size());
    // The end points 0 and 14 make one of the two updates zero bytes long, which must succeed and
    // leave the result unchanged.
    for (std::size_t split = 0; split <= data.size(); ++split) {
        CVOFChecksum pieces;
        ASSERT_TRUE(pieces.update(data.data(), split));
        // Data has been added but no digest exists before finalize.
        EXPECT_TRUE(pieces.empty());
        ASSERT_TRUE(pieces.update(data.data() + split, data.size() - split));
        ASSERT_TRUE(pieces.finalize());
        EXPECT_EQ(pieces, whole) << "split at " << split;
    }

    // A copy taken in the middle continues on its own.
    MD5 first;
    ASSERT_TRUE(first.update("mess", 4));
    // The copy must take over the unfinished state: "mess" plus "ix" has to hash as "messix" while
    // the first object goes on to "message digest".
    MD5 second = first;
    ASSERT_TRUE(first.update("age digest", 10));
    ASSERT_TRUE(second.update("ix", 2));
    ASSERT_TRUE(first.finalize());
    ASSERT_TRUE(second.finalize());
    EXPECT_EQ(first.hex_digest(false), whole.hex_digest(false));
    EXPECT_EQ(second.hex_digest(false), CVOFChecksum::FromData("messix", 6).hex_digest(false));

    // Finalizing without any update gives the digest of empty input, the same value as in the
    // table above.
    MD5 nothing;
    ASSERT_TRUE(nothing.finalize());
    EXPECT_EQ(nothing.hex_digest(false), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(VOFChecksumTest, NewDataReplacesAFinishedDigest)
{
    CVOFChecksum checksum = CVOFChecksum::FromData("abc", 3);
    // Updating a finished object starts over instead of appending, so the result is the digest of
    // "a" and not of "abca".
    ASSERT_TRUE(checksum.update("a", 1));
    EXPECT_TRUE(checksum.empty());
    ASSERT_TRUE(checksum.finalize());
    EXPECT_EQ(checksum.hex_digest(false), "0cc175b9c0f1b6a831c399e269772661");
}

TEST(VOFChecksumTest, AFailedUpdateNeverGivesADigest)
{
    MD5 md5;
    ASSERT_TRUE(md5.update("abc", 3));
    // A null pointer with a length fails, and the failure sticks: the correct update after it and
    // finalize are refused too. Otherwise the object would deliver a digest of data with a gap in
    // it.
    EXPECT_FALSE(md5.update(nullptr, 5));
    EXPECT_FALSE(md5.update("d", 1));
    EXPECT_FALSE(md5.finalize());
    EXPECT_TRUE(md5.empty());
    // After the failure a new computation can start.
    ASSERT_TRUE(md5.update("a", 1));
    ASSERT_TRUE(md5.finalize());
    EXPECT_EQ(md5.hex_digest(false), "0cc175b9c0f1b6a831c399e269772661");
}
} // namespace
