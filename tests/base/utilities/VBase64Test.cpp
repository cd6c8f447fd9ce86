#include "base/utilities/VBase64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

std::string Encode(const std::string& bytes)
{
    std::string text = "stale";
    CVBase64::Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()),
                     text);
    return text;
}

std::string Decode(const std::string& text)
{
    std::string bytes = "stale";
    CVBase64::Decode(text, bytes);
    return bytes;
}

struct SVector
{
    std::string bytes;
    std::string text;
};

// RFC 4648 section 10, and bytes that use the last two letters of the alphabet.
const std::vector<SVector> g_vectors = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\xFB\xFF\xBF", "+/+/"},
    {"\0\0\0"s, "AAAA"},
    {"\xFF", "/w=="},
};

TEST(VBase64Test, EncodesAndDecodesTheStandardVectors)
{
    for (const auto& v : g_vectors) {
        EXPECT_EQ(Encode(v.bytes), v.text) << v.text;
        EXPECT_EQ(Decode(v.text), v.bytes) << v.text;
    }
    std::string text = "stale";
    CVBase64::Encode(nullptr, 3, text);
    EXPECT_EQ(text, "");
}

TEST(VBase64Test, DecodeStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    struct SCase
    {
        const char* name;
        std::string text;
        std::string bytes;
    };
    const std::vector<SCase> cases = {
        {"line break after one group", "Zm9v\nYmFy", "foo"},
        {"CR LF after one group", "Zm9v\r\nYmFy", "foo"},
        {"blank", "Zm9v YmFy", "foo"},
        {"equals sign with more after it", "Zg==Zm9v", "f"},
        {"equals sign inside a group", "Zm=9v", "f"},
        {"leading equals sign", "=Zm9v", ""},
        {"single leftover character", "Zm9vY", "foo"},
        {"only one character", "Z", ""},
        {"two leftover characters", "Zm9vYg", "foob"},
        {"three leftover characters", "Zm9vYmE", "fooba"},
        {"asterisk", "Zm*9v", "f"},
        {"non-ASCII byte", "Zm9v\xC3\xA9YmFy", "foo"},
        {"NUL inside", "Zm9v\0YmFy"s, "foo"},
        {"URL-safe alphabet is not ours", "-_-_", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.text), c.bytes) << c.name;
}

TEST(VBase64Test, IsBase64EncodedLooksAtCharactersOnly)
{
    struct SCase
    {
        std::string text;
        bool encoded;
    };
    const std::vector<SCase> cases = {
        {"", true},       {"Zm9v", true},  {"Z", true},     {"==Zm", true},      {"+/09azAZ", true}, {"Zm9v\n", false},
        {"Zm 9v", false}, {"Zm-9", false}, {"Zm_9", false}, {"\xC3\xA9", false}, {"Zm\0v"s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVBase64::IsBase64Encoded(c.text), c.encoded) << c.text;
}

TEST(VBase64Test, EveryByteSequenceSurvivesARoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    for (std::size_t length = 0; length <= all.size(); length += (length < 8 ? 1 : 37)) {
        const std::string bytes = all.substr(0, length);
        const std::string text = Encode(bytes);
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4) << length;
        EXPECT_EQ(text.find('\n'), std::string::npos);
        EXPECT_EQ(Decode(text), bytes) << length;
        EXPECT_TRUE(CVBase64::Test(bytes)) << length;
    }
    EXPECT_TRUE(CVBase64::Test("\0a\0"s));
    EXPECT_TRUE(CVBase64::Test(all));
}

} // namespace
