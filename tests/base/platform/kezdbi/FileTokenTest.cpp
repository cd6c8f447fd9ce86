/*
 * Checks that the token stream writer and reader agree on one byte format and that both refuse
 * what does not fit it. Well-formed streams are built with a CTokenWriter, handed to a
 * CTokenReader in small pieces through SourceOf, and turned by Walk into one line of text that a
 * table row can be compared with. Malformed streams are spelled out byte by byte instead, because
 * the writer throws rather than hand over an unbalanced stream.
 */
#include "base/platform/kezdbi/FileToken.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace TOK;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Hands out the bytes in pieces of at most step.
CTokenReader::Source SourceOf(const Bytes& bytes, std::size_t step = 3)
{
    // The position lives on the heap so that copies of the returned function share it and go on
    // where the last call stopped. The bytes are captured by reference, so they must outlive the
    // reader.
    auto position = std::make_shared<std::size_t>(0);
    return [&bytes, step, position](void* buffer, std::size_t size) {
        // Seven bytes with a step of 3 come out as 3, 3 and 1 when the reader asks for more; after
        // that the result is 0, which marks the end.
        const std::size_t n = std::min({size, step, bytes.size() - *position});
        // An empty vector may have a null data pointer, which memcpy does not accept even for a
        // length of 0.
        if (n != 0)
            std::memcpy(buffer, bytes.data() + *position, n);
        *position += n;
        return n;
    };
}

// What a viewer reads: each token as its name, then its data bytes as "<hex...>" (binary data
// as "bin:<hex>"), in the console's order of calls.
std::string Walk(CTokenReader& reader)
{
    std::string out;
    const auto hex = [](const std::vector<std::uint8_t>& bytes) {
        static const char* digits = "0123456789ABCDEF";
        std::string text;
        for (std::uint8_t b : bytes) {
            text += digits[b >> 4];
            text += digits[b & 15];
        }
        return text;
    };
    while (!reader.IsEnd()) {
        const std::uint32_t t = reader.ReadNextToken();
        if (t == tokNone)
            break;
        out += tokenToName(t) + " ";
        if (t == tokBinary) {
            // The size belongs to the token just read and falls back to 0 once the next one is
            // read, so it is taken here, before anything else.
            std::vector<std::uint8_t> data(reader.GetBinarySize());
            EXPECT_EQ(reader.Read(data.data(), data.size()), data.size());
            out += "bin:" + hex(data) + " ";
            continue;
        }
        std::vector<std::uint8_t> data;
        // A peek of 0 means that no token comes next, which holds for data and may hold at the
        // end, hence both conditions. Reading byte by byte joins neighbouring data items: "a" and
        // "b" written apart give <6162>.
        while (reader.PeekNextToken() == 0 && !reader.IsEnd()) {
            std::uint8_t byte = 0;
            if (reader.Read(&byte, 1) != 1)
                break;
            data.push_back(byte);
        }
        if (!data.empty())
            out += "<" + hex(data) + "> ";
    }
    return out;
}

} // namespace

TEST(FileTokenTest, NamesOpeningAndClosingTokens)
{
    struct SCase
    {
        std::uint32_t token;
        const char* name;
    };
    const std::vector<SCase> cases = {
        {tokNone, "NONE"},
        {tokBinary, "BINARY"},
        {tokName, "NAME"},
        {tokChildren, "CHILDREN"},
        {0x1234, "TOKEN_4660"},
        {0x8000, "TOKEN_32768"},
        {closingOf(tokName), "/NAME"},
        {tokEndBinary, "/BINARY"},
        {tokEndNone, "/NONE"},
        // Only the low 16 bits count.
        {0x10000 | tokName, "NAME"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(tokenToName(c.token), c.name) << c.token;
    // The two halves of the 16-bit range meet here: 0x8000 still opens, 0x8001 already closes, and
    // 0 does not open anything.
    EXPECT_TRUE(isOpening(0x8000));
    EXPECT_FALSE(isOpening(0));
    EXPECT_TRUE(isClosing(0x8001));
    // A closing token is the 16-bit complement of its opening one, so 0x0005 and 0xFFFA turn into
    // each other.
    EXPECT_EQ(closingOf(5), 0xFFFAu);
    EXPECT_EQ(openingOf(0xFFFA), 5u);
}

TEST(FileTokenTest, WellFormedStreamsReadBackAsWritten)
{
    struct SCase
    {
        const char* label;
        void (*build)(CTokenWriter&);
        const char* walk;
    };
    const std::vector<SCase> cases = {
        {"empty unit", [](CTokenWriter&) {}, ""},
        {"one element without data",
         [](CTokenWriter& w) {
             w.Open(tokDocument);
             w.Close(tokDocument);
         },
         "DOCUMENT /DOCUMENT "},
        {"nested with data between tokens",
         [](CTokenWriter& w) {
             w.Open(tokDocument);
             w.Open(tokName);
             w.Data("AB", 2);
             w.Close(tokName);
             w.Data("\x01", 1);
             w.Open(0x7000);
             w.Close(0x7000);
             w.Close(tokDocument);
         },
         "DOCUMENT NAME <4142> /NAME <01> TOKEN_28672 /TOKEN_28672 /DOCUMENT "},
        {"binary token at the top level and inside an element",
         [](CTokenWriter& w) {
             w.Binary("\xFF\x00", 2);
             w.Open(tokObject);
             // An empty binary is valid and must show up as a bare "bin:", while an empty data
             // item counts as malformed.
             w.Binary("", 0);
             w.Binary("xyz", 3);
             w.Close(tokObject);
         },
         "BINARY bin:FF00 OBJECT BINARY bin: BINARY bin:78797A /OBJECT "},
        {"data items that follow one another",
         [](CTokenWriter& w) {
             w.Open(tokText);
             w.Data("a", 1);
             w.Data("b", 1);
             w.Close(tokText);
         },
         "TEXT <6162> /TEXT "},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        CTokenWriter writer;
        c.build(writer);
        const Bytes& bytes = writer.Bytes();
        // A step of 1 splits each token value and size field, 7 cuts at uneven places, and 1000
        // delivers these short streams whole. The walk must not depend on it.
        for (std::size_t step : {std::size_t(1), std::size_t(7), std::size_t(1000)}) {
            CTokenReader reader(SourceOf(bytes, step), bytes.size());
            EXPECT_EQ(Walk(reader), c.walk) << "step " << step;
            EXPECT_EQ(reader.GetPosition(), bytes.size());
            EXPECT_EQ(reader.ReadNextToken(), tokNone);
        }
    }
}

TEST(FileTokenTest, ReadingSkipsDataNotRead)
{
    CTokenWriter writer;
    writer.Open(tokList);
    writer.Data("0123456789", 10);
    writer.Binary("abcdef", 6);
    writer.Close(tokList);
    CTokenReader reader(SourceOf(writer.Bytes()));
    EXPECT_EQ(reader.ReadNextToken(), tokList);
    char byte = 0;
    // One of ten data bytes is taken; the next ReadNextToken has to pass over the other nine to
    // find the binary token.
    EXPECT_EQ(reader.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, '0');
    EXPECT_EQ(reader.ReadNextToken(), tokBinary);
    EXPECT_EQ(reader.GetBinarySize(), 6u);
    // The binary data is left unread; the closing comes next, never a token 0xFFFA.
    EXPECT_EQ(reader.ReadNextToken(), closingOf(tokList));
    EXPECT_EQ(reader.GetBinarySize(), 0u);
    EXPECT_TRUE(reader.IsEnd());
}

TEST(FileTokenTest, MalformedStreamsThrow)
{
    struct SCase
    {
        const char* label;
        Bytes bytes;
        std::uint64_t size; // the unit size the reader is told, or kUnknownSize
    };
    const std::uint64_t unknown = CTokenReader::kUnknownSize;
    // Sizes are four bytes, low byte first. In "data item beyond the unit" the NAME token takes 3
    // bytes, the tag and size 5, so 1 of the 9 unit bytes is left for 9 claimed. With an unknown
    // size the same bytes fail because the source runs dry.
    const std::vector<SCase> cases = {
        {"unknown tag", {0x07, 0x00}, unknown},
        {"token item cut short", {0x01, 0x03}, unknown},
        {"token item of value 0", {0x01, 0x00, 0x00}, unknown},
        {"token item of the binary value", {0x01, 0x05, 0x00}, unknown},
        {"empty data item", {0x01, 0x03, 0x00, 0x02, 0, 0, 0, 0}, unknown},
        {"data item beyond the unit", {0x01, 0x03, 0x00, 0x02, 9, 0, 0, 0, 'a'}, 9},
        {"data item cut short", {0x01, 0x03, 0x00, 0x02, 9, 0, 0, 0, 'a'}, unknown},
        {"binary size beyond the unit", {0x05, 0xFF, 0xFF, 0xFF, 0x7F}, 5},
        {"binary size cut short", {0x05, 0x01}, unknown},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        CTokenReader reader(SourceOf(c.bytes), c.size);
        // Several rows begin with a valid NAME token, so the error may come after the first call;
        // any of the four may throw it.
        EXPECT_THROW(
            {
                for (int i = 0; i < 4; ++i)
                    reader.ReadNextToken();
            },
            CTokenStreamError);
    }
}

TEST(FileTokenTest, WriterRefusesWhatWouldNotNest)
{
    CTokenWriter writer;
    EXPECT_THROW(writer.Data("a", 1), std::logic_error);
    EXPECT_THROW(writer.Open(tokNone), std::logic_error);
    EXPECT_THROW(writer.Open(tokBinary), std::logic_error);
    EXPECT_THROW(writer.Open(0x8001), std::logic_error);
    writer.Open(tokName);
    EXPECT_THROW(writer.Close(tokValue), std::logic_error);
    EXPECT_FALSE(writer.IsBalanced());
    EXPECT_THROW(writer.Bytes(), std::logic_error);
    writer.Close(tokName);
    // The refused calls above left no bytes behind. What remains is NAME (3) and its complement
    // 0xFFFC, each as tag 0x01 and two bytes, low byte first.
    EXPECT_EQ(writer.Bytes(), (Bytes{0x01, 0x03, 0x00, 0x01, 0xFC, 0xFF}));
}
