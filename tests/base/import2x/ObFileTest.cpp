/*
 * Builds Vorn files byte by byte and checks how obFile reads them, or refuses to. In most tests a
 * CVornStream collects tokens and values, MakeVornFile puts a header in front and optionally packs
 * the content into blocks, Write stores the result and obFile opens it. Reading then alternates:
 * ReadToken moves to the next token, and ReadString, ReadData, ExtractValueToFile or SkipValue
 * consumes the value after it. A failure leaves an error state behind that HasError, GetErrorCode
 * and Close report. Many tests also compare the messages on stderr exactly, so their text is part
 * of the expected behaviour.
 */
#include "base/import2x/ObFile.h"

#include "base/utilities/VornKindTable.h"
#include "support/TestEnvironment.h"
#include "support/Vorn2xWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;
using kez::test::Bytes;
using kez::test::CVornStream;
using kez::test::MakeVornFile;
using kez::test::SVornForm;

namespace {

// Compared for equality with the captured stderr, so extra output during a capture fails the test
// as well. The space before the line break in the second message counts.
const char kUnexpectedToken[] = "obFile: ERROR Unexpected Token Read. Data was read beyond Token boundary\n";
const char kCannotRead[] = "error: can not read \n";

class ObFileTest : public testing::Test
{
protected:
    void SetUp() override { m_folder = kez::test::TestEnvironment::MakeTempDir("obfile"); }

    // Calls without a name share one path, so a test that needs two files at once has to pass
    // names.
    std::wstring Write(const Bytes& bytes, const std::string& name = "file.vorn")
    {
        const fs::path path = m_folder / name;
        // A non-fatal check, because GoogleTest's fatal assertions can't be used in a function
        // that returns a value.
        EXPECT_TRUE(kez::test::WriteBytes(path, bytes));
        return path.wstring();
    }

    // Lays out the 36-byte current header: the magic at 0, the name from 4, the byte-order flag at
    // 32 and the compression flag at 33. The zero fill terminates the name, since the copy leaves
    // its terminator out. Content begins at offset 36.
    static Bytes Header(const std::uint8_t (&start)[4], const char* name, std::uint8_t order, std::uint8_t compressed)
    {
        Bytes bytes(36, 0);
        std::memcpy(bytes.data(), start, 4);
        std::memcpy(bytes.data() + 4, name, std::strlen(name));
        bytes[32] = order;
        bytes[33] = compressed;
        return bytes;
    }

    // A file that can't be opened gives an empty result, so a missing file shows up as a mismatch
    // wherever content is expected.
    static Bytes FileBytes(const std::wstring& path)
    {
        std::ifstream in(fs::path(path), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path m_folder;
};

// Fields not set here keep the defaults of SVornForm; tests that need another block size or no
// closing block change them afterwards.
SVornForm Form(bool little, bool compressed, bool stored = false, bool old = false)
{
    SVornForm form;
    form.littleEndian = little;
    form.compressed = compressed;
    form.storedBlocks = stored;
    form.oldHeader = old;
    return form;
}

// The byte order has to match that of the Form used for the same file, because numbers are written
// into the stream before the header exists.
CVornStream Stream(bool little)
{
    CVornStream stream;
    stream.SetLittleEndian(little);
    return stream;
}

// Puts the token marker 0xFE at every index that leaves 3 when divided by 7, so escaping is
// exercised throughout the data. Index 3 gives 0xFE, index 4 gives 4 * 13 = 0x34 and index 10
// gives 0xFE again.
Bytes Pattern(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 7 == 3 ? 0xFE : (i * 13) & 0xFF);
    return bytes;
}

} // namespace

TEST_F(ObFileTest, CurrentHeaderOfEveryKindInBothOrders)
{
    // The kind doubles as the index into VornFileTypeTable, so the loop may run only up to
    // kKindCount.
    for (std::uint8_t kind = 0; kind < obFile::kKindCount; ++kind) {
        for (const bool little : {true, false}) {
            for (const bool compressed : {false, true}) {
                SCOPED_TRACE(std::string(VornFileTypeTable[kind].typeName) + (little ? " LE" : " BE") +
                             (compressed ? " compressed" : ""));
                const std::wstring path =
                    Write(MakeVornFile(kind, Stream(little).Token(0x0123), Form(little, compressed)));
                obFile file;
                ASSERT_EQ(file.Open(path), 0);
                EXPECT_FALSE(file.HasError());
                EXPECT_EQ(file.GetKind(), kind);
                EXPECT_STREQ(file.GetKindName(), VornFileTypeTable[kind].typeName);
                EXPECT_EQ(file.IsLittleEndian(), little);
                EXPECT_EQ(file.IsCompressed(), compressed);
                EXPECT_EQ(file.ReadToken(), 0x0123);
                EXPECT_EQ(file.Close(), 0);
            }
        }
    }
}

TEST_F(ObFileTest, LiteralHeadersOpenWithTheirByteOrder)
{
    // The same magic in both byte orders. The flag at offset 32 has to agree with it: 1 for little
    // endian, 0 for big endian.
    const std::uint8_t little[4] = {0x05, 0x00, 0xCE, 0x07};
    const std::uint8_t big[4] = {0x07, 0xCE, 0x00, 0x05};
    struct Case
    {
        Bytes bytes;
        bool littleEndian;
    } const cases[] = {{Header(little, "Vorn_Image", 1, 1), true}, {Header(big, "Vorn_Image", 0, 1), false}};
    for (const Case& c : cases) {
        obFile file;
        // Nothing follows these 36 bytes although they announce compressed content, so opening
        // doesn't depend on a first block being there.
        ASSERT_EQ(file.Open(Write(c.bytes)), 0);
        EXPECT_EQ(file.GetKind(), obFile::kKindImage);
        EXPECT_EQ(file.IsLittleEndian(), c.littleEndian);
        EXPECT_TRUE(file.IsCompressed());
    }
}

TEST_F(ObFileTest, OldHeaderIsRebuiltAndContentFollowsTheName)
{
    for (std::uint8_t kind = 0; kind < obFile::kKindCount; ++kind) {
        for (const bool little : {true, false}) {
            SCOPED_TRACE(std::string(VornFileTypeTable[kind].typeName) + (little ? " LE" : " BE"));
            const Bytes bytes =
                MakeVornFile(kind, Stream(little).Token(0x0456).String("after"), Form(little, false, false, true));
            obFile file;
            ASSERT_EQ(file.Open(Write(bytes)), 0);
            EXPECT_EQ(file.GetKind(), kind);
            EXPECT_FALSE(file.IsCompressed());
            EXPECT_EQ(file.IsLittleEndian(), little);
            // GetHeader returns the current layout even for an old file: magic, name and order
            // flag sit at the offsets that Header uses.
            const std::uint8_t* header = file.GetHeader();
            const std::uint32_t magic = VornFileTypeTable[kind].fullTag;
            // The magic is stored in the byte order of the file. A tag of 0x07CE0005 would start
            // with 0x05 in little endian and with 0x07 in big endian.
            EXPECT_EQ(header[0], little ? magic & 0xFF : magic >> 24);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(header) + 4), VornFileTypeTable[kind].typeName);
            EXPECT_EQ(header[32], little ? 1 : 0);
            EXPECT_EQ(file.ReadToken(), 0x0456);
            std::string text;
            file.ReadString(text);
            EXPECT_EQ(text, "after");
        }
    }
}

TEST_F(ObFileTest, OldImageReadsFromEighteenAndOldFontFromThirteen)
{
    struct Case
    {
        std::uint8_t magic[4];
        const char* name;
        // Number of bytes between magic and name. The image has 4 + 4 + 10 = 18 bytes before its
        // content, the font 4 + 0 + 9 = 13.
        std::size_t gap;
        std::uint8_t kind;
    } const cases[] = {{{0xF5, 0xC0, 0x2A, 0x04}, "Vorn_Image", 4, obFile::kKindImage},
                       {{0x7A, 0xE1, 0x04, 0xFB}, "Vorn_Font", 0, obFile::kKindFont}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes(c.magic, c.magic + 4);
        bytes.insert(bytes.end(), c.gap, 0x11);
        // The name is copied without a terminator, so the content starts right after its last
        // letter.
        bytes.insert(bytes.end(), c.name, c.name + std::strlen(c.name));
        EXPECT_EQ(bytes.size(), c.kind == obFile::kKindImage ? 18u : 13u);
        // The first content byte is a marker: any offset but the right one loses the token.
        bytes.insert(bytes.end(), {0xFE, 0x12, 0x34});
        obFile file;
        ASSERT_EQ(file.Open(Write(bytes)), 0);
        EXPECT_EQ(file.GetKind(), c.kind);
        EXPECT_EQ(file.ReadToken(), 0x1234);
    }
}

TEST_F(ObFileTest, UnrecognisedFilesFailToOpen)
{
    // The two magics differ only in their first byte, so the name and the flag decide whether a
    // header is consistent.
    const std::uint8_t fontMagic[4] = {0x03, 0x00, 0xCE, 0x07};
    const std::uint8_t imageMagic[4] = {0x05, 0x00, 0xCE, 0x07};
    struct Case
    {
        const char* what;
        Bytes bytes;
    } const cases[] = {
        {"magic of the font, name of the geom", Header(fontMagic, "Vorn_Geom", 1, 0)},
        {"byte-order flag 2", Header(imageMagic, "Vorn_Image", 2, 0)},
        {"big-endian flag for a little-endian magic", Header(imageMagic, "Vorn_Image", 0, 0)},
        {"short header", Bytes(imageMagic, imageMagic + 4)},
        {"empty file", {}},
        {"old magic, name cut short", {0xF5, 0xC0, 0x2A, 0x04, 0, 0, 0, 0, 'V', 'o', 'r', 'n'}},
        {"no magic at all", Bytes(64, 0x41)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        obFile file;
        // A failed Open leaves the reader in a defined state: error set, end of data reached, and
        // Close returns -1 too.
        EXPECT_EQ(file.Open(Write(c.bytes)), -1);
        EXPECT_TRUE(file.HasError());
        EXPECT_EQ(file.GetErrorCode(), obFile::kErrorNotRecognised);
        EXPECT_TRUE(file.IsEndOfData());
        EXPECT_EQ(file.Close(), -1);
    }
}

TEST_F(ObFileTest, OpenRefusals)
{
    // This file opens without trouble in mode 0 with an unknown kind, so a refusal below comes
    // from the kind or the mode and not from its bytes.
    const std::wstring valid = Write(MakeVornFile(obFile::kKindScene, Stream(true).Token(1)));
    struct Case
    {
        const char* what;
        std::uint8_t kind;
        std::wstring path;
        int mode;
        // Paths that can't be opened as a file, content or kinds that aren't accepted, and a mode
        // other than reading each have their own code.
        std::uint16_t code;
    } const cases[] = {
        {"missing file", obFile::kKindUnknown, (m_folder / "missing.vorn").wstring(), 0, obFile::kErrorCannotOpen},
        {"a folder", obFile::kKindUnknown, m_folder.wstring(), 0, obFile::kErrorCannotOpen},
        {"memory-file kind", obFile::kKindMemoryFile, valid, 0, obFile::kErrorNotRecognised},
        {"writing mode", obFile::kKindUnknown, valid, 1, obFile::kErrorNotForReading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        obFile file(c.kind);
        EXPECT_EQ(file.Open(c.path, c.mode), -1);
        EXPECT_EQ(file.GetErrorCode(), c.code);
        EXPECT_TRUE(file.HasError());
    }
}

TEST_F(ObFileTest, ReaderOfOneKindKeepsItForAHeaderNamingAnother)
{
    const std::uint8_t fontMagic[4] = {0x03, 0x00, 0xCE, 0x07};
    // The same contradictory header is refused by a default reader in UnrecognisedFilesFailToOpen.
    // A reader built for one kind, with false as second argument, accepts it and keeps its own
    // kind.
    Bytes bytes = Header(fontMagic, "Vorn_Geom", 1, 0);
    bytes.insert(bytes.end(), {0xFE, 0x00, 0x07});
    obFile file(obFile::kKindScene, false);
    ASSERT_EQ(file.Open(Write(bytes)), 0);
    EXPECT_EQ(file.GetKind(), obFile::kKindScene);
    // The token's high byte comes first although the header says little endian; only numbers
    // follow the byte order of the file.
    EXPECT_EQ(file.ReadToken(), 0x0007);
}

TEST_F(ObFileTest, KindNames)
{
    // Kinds 0 to 10 are contiguous and 254 stands apart. The first value past the run, 11, is as
    // unknown as 255.
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0, "Vorn_Archive"},   {1, "Vorn_Deviceconfig"}, {2, "Vorn_Font"},   {3, "Vorn_Geom"},   {4, "Vorn_Image"},
        {5, "Vorn_Material"},  {6, "Vorn_Scene"},        {7, "Vorn_Tree"},   {8, "Vorn_Import"}, {9, "Vorn_CharStyle"},
        {10, "Vorn_BaseFont"}, {254, "Vorn_MemoryFile"}, {255, "<unknown>"}, {11, "<unknown>"},
    };
    for (const auto& [kind, name] : cases) {
        obFile file(kind);
        EXPECT_STREQ(file.GetKindName(), name);
    }
}

TEST_F(ObFileTest, ValuesReadBackInEveryForm)
{
    struct FormCase
    {
        const char* what;
        SVornForm form;
    } const forms[] = {
        {"plain LE", Form(true, false)},
        {"plain BE", Form(false, false)},
        {"compressed LE", Form(true, true)},
        {"compressed BE", Form(false, true)},
        {"stored blocks LE", Form(true, true, true)},
        {"stored blocks BE", Form(false, true, true)},
        {"old header", Form(true, false, false, true)},
    };
    // At 102,400 bytes to a block, 250,000 bytes need at least three, so reading and unescaping
    // have to carry on across block borders.
    const Bytes escaped = Pattern(250000);
    const Bytes raw = Pattern(3000);
    // The literal is split because a hex escape takes all hex digits that follow: "\xFEb" would be
    // read as one number and not as 0xFE and 'b'.
    const std::string withMarker = "a\xFE\xFE"
                                   "b\xFE";
    for (const FormCase& f : forms) {
        SCOPED_TRACE(f.what);
        CVornStream stream = Stream(f.form.littleEndian);
        stream.Token(0x0201).String("plain").Token(0x0202).String(withMarker).Token(0x0203).String("");
        // The explicit length 8 carries the zero byte and "here" into the file. ReadString cuts
        // the result at the zero byte and returns "cut" without an error.
        stream.Token(0x0204).String(std::string("cut\0here", 8));
        // The second argument true writes the bytes raw, so the 0xFE bytes in them stay unescaped.
        // The number 0xFEFE0102 contains the marker twice and needs escaping in either byte order.
        stream.Token(0x0205).Data(escaped).Token(0x0206).Data(raw, true).Token(0x0207).Number(0xFEFE0102);
        const std::wstring path = Write(MakeVornFile(obFile::kKindGeom, stream, f.form));

        obFile file;
        ASSERT_EQ(file.Open(path), 0);
        std::string text;
        EXPECT_EQ(file.ReadToken(), 0x0201);
        file.ReadString(text);
        EXPECT_EQ(text, "plain");
        EXPECT_EQ(file.ReadToken(), 0x0202);
        file.ReadString(text);
        EXPECT_EQ(text, withMarker);
        EXPECT_EQ(file.ReadToken(), 0x0203);
        file.ReadString(text);
        EXPECT_EQ(text, "");
        EXPECT_EQ(file.ReadToken(), 0x0204);
        file.ReadString(text);
        EXPECT_EQ(text, "cut");
        EXPECT_FALSE(file.HasError());

        EXPECT_EQ(file.ReadToken(), 0x0205);
        const std::wstring escapedOut = (m_folder / "escaped.bin").wstring();
        EXPECT_EQ(file.ExtractValueToFile(escapedOut), 0);
        EXPECT_EQ(FileBytes(escapedOut), escaped);
        // Extraction reads on through the token that closes a data value, which is why the last
        // token is 0x0002 and no longer 0x0205.
        EXPECT_EQ(file.GetLastToken(), 0x0002);
        EXPECT_EQ(file.ReadToken(), 0x0206);
        const std::wstring rawOut = (m_folder / "raw.bin").wstring();
        EXPECT_EQ(file.ExtractValueToFile(rawOut), 0);
        EXPECT_EQ(FileBytes(rawOut), raw);

        EXPECT_EQ(file.ReadToken(), 0x0207);
        std::uint8_t number[4] = {};
        EXPECT_EQ(file.ReadData(number, 4), 4);
        // ReadData undoes the escaping but not the byte order: a little-endian file gives 02 01 FE
        // FE, a big-endian one FE FE 01 02.
        const std::uint8_t expected[4] = {0xFE, 0xFE, 0x01, 0x02};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(number[i], f.form.littleEndian ? expected[3 - i] : expected[i]);
        EXPECT_FALSE(file.HasError());
        // Running out of content is reported like a failure: token 0 and the error set. A caller
        // has to look at IsEndOfData or the error code as well.
        EXPECT_EQ(file.ReadToken(), 0);
        EXPECT_TRUE(file.HasError());
        EXPECT_TRUE(file.IsEndOfData());
    }
}

TEST_F(ObFileTest, TokenMarkerInsideAValueEndsTheRead)
{
    struct Case
    {
        const char* what;
        // An unescaped 0xFE followed by 0x01 counts as a token. The first case has it in the
        // second byte of the length, the second case after one of four announced characters.
        Bytes afterToken;
    } const cases[] = {
        {"in a string's length", {0x05, 0xFE, 0x01, 0x00, 0x00, 0x00}},
        {"in a string's characters", {0x04, 0x00, 0x00, 0x00, 'a', 0xFE, 0x01, 'b'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVornStream stream = Stream(true);
        stream.Token(0x0301).Raw(c.afterToken);
        obFile file;
        ASSERT_EQ(file.Open(Write(MakeVornFile(obFile::kKindScene, stream))), 0);
        EXPECT_EQ(file.ReadToken(), 0x0301);
        testing::internal::CaptureStderr();
        // The old content shows that a failed read clears the string and doesn't return the part
        // read so far.
        std::string text = "old";
        file.ReadString(text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), kUnexpectedToken);
        EXPECT_EQ(text, "");
        EXPECT_TRUE(file.HasError());
    }
}

TEST_F(ObFileTest, StringLengthsThatGiveTheEmptyString)
{
    // Only some of these lengths are errors. Taken as a signed number, 0x80000010 is negative and
    // counts as empty, like 0, whereas a length over the limit or beyond the content sets the
    // error.
    struct Case
    {
        const char* what;
        std::uint32_t length;
        bool error;
    } const cases[] = {
        {"zero", 0, false},
        {"top bit set", 0x80000010, false},
        {"above the string limit", obFile::kMaxStringBytes + 1, true},
        {"more than remains", 64, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVornStream stream = Stream(true);
        // Two characters follow the length, so 64 can't be satisfied.
        stream.Token(0x0301).Number(c.length).Raw({'x', 'y'});
        obFile file;
        ASSERT_EQ(file.Open(Write(MakeVornFile(obFile::kKindScene, stream))), 0);
        EXPECT_EQ(file.ReadToken(), 0x0301);
        std::string text = "old";
        file.ReadString(text);
        EXPECT_EQ(text, "");
        EXPECT_EQ(file.HasError(), c.error);
    }
}

TEST_F(ObFileTest, ContentWithoutMarkersHasNoToken)
{
    obFile file;
    // Byte 0x41 is no marker, so the search for a token runs through all 300 bytes. Asking again
    // at the end gives 0 once more.
    ASSERT_EQ(file.Open(Write(MakeVornFile(obFile::kKindImage, Stream(true).Raw(Bytes(300, 0x41))))), 0);
    EXPECT_EQ(file.ReadToken(), 0);
    EXPECT_TRUE(file.HasError());
    EXPECT_TRUE(file.IsEndOfData());
    EXPECT_EQ(file.ReadToken(), 0);
}

TEST_F(ObFileTest, ExactlyOneFullBlockThenTheEndOfTheFile)
{
    SVornForm form = Form(true, true);
    // Without the closing empty block the file stops right after the full one, and the reader has
    // to learn of the end from the file itself.
    form.closingEmptyBlock = false;
    const Bytes content = Pattern(obFile::kBlockSize);
    obFile file;
    ASSERT_EQ(file.Open(Write(MakeVornFile(obFile::kKindImage, Stream(true).Raw(content), form))), 0);
    Bytes read(content.size());
    std::size_t done = 0;
    // ReadChunk may deliver fewer bytes than asked for, so the position is moved by what it
    // returned.
    while (done < read.size()) {
        const int got = file.ReadChunk(read.data() + done, static_cast<int>(read.size() - done));
        // Stops the test on 0 or -1; otherwise the loop would never end, or the position would
        // move backwards.
        ASSERT_GT(got, 0);
        done += static_cast<std::size_t>(got);
    }
    EXPECT_EQ(read, content);
    // Taking the last byte doesn't yet mark the end. Only the next read looks for another block,
    // fails and sets the end-of-file code.
    EXPECT_FALSE(file.IsEndOfData());
    testing::internal::CaptureStderr();
    std::uint8_t more = 0;
    EXPECT_EQ(file.ReadChunk(&more, 1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kCannotRead);
    EXPECT_EQ(file.GetErrorCode(), obFile::kErrorEndOfFile);
    EXPECT_TRUE(file.IsEndOfData());
    // Close reports the earlier read error and returns 0 only if there was none.
    EXPECT_EQ(file.Close(), -1);
}

TEST_F(ObFileTest, StoredBlockCopiesAtMostOneBlock)
{
    // One stored block announcing more than a block: only 102,400 bytes are its content, the
    // rest is then taken for the next block's header.
    const Bytes content = Pattern(obFile::kBlockSize + 16);
    Bytes bytes = MakeVornFile(obFile::kKindImage, Stream(true), Form(true, true, true));
    // Keeps nothing but the header, so that the block after it can be written by hand.
    bytes.resize(36);
    const std::uint32_t length = static_cast<std::uint32_t>(content.size());
    // The block length is stored low byte first. 102,400 + 16 = 102,416 is 0x00019010 and becomes
    // 10 90 01 00.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    // The second word of the block header, all bits set, marks the block as stored and not
    // compressed.
    bytes.insert(bytes.end(), 4, 0xFF);
    bytes.insert(bytes.end(), content.begin(), content.end());
    obFile file;
    ASSERT_EQ(file.Open(Write(bytes)), 0);
    Bytes read(obFile::kBlockSize);
    std::size_t done = 0;
    while (done < read.size()) {
        const int got = file.ReadChunk(read.data() + done, static_cast<int>(read.size() - done));
        ASSERT_GT(got, 0);
        done += static_cast<std::size_t>(got);
    }
    EXPECT_TRUE(std::equal(read.begin(), read.end(), content.begin()));
    testing::internal::CaptureStderr();
    std::uint8_t more = 0;
    // The 16 bytes left over are no valid block header, so the read fails. The message is captured
    // only to keep it out of the test output.
    EXPECT_EQ(file.ReadChunk(&more, 1), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(file.HasError());
}

TEST_F(ObFileTest, BrokenBlocksFailWithTheirCodes)
{
    const CVornStream stream = Stream(true).Token(0x0101).Raw(Pattern(5000));
    const Bytes good = MakeVornFile(obFile::kKindImage, stream, Form(true, true));
    // Returns a changed copy and leaves the good file alone. A block begins at offset 36 with its
    // length, the second word is at 40 and the zlib data at 44, which explains the offsets in the
    // cases.
    auto patched = [&](std::size_t offset, std::initializer_list<std::uint8_t> values) {
        Bytes bytes = good;
        std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        return bytes;
    };
    // The low two bytes of the first block's length are enough here, because some 5000 bytes of
    // pattern pack into far less than 65,536.
    const std::uint32_t length = good[36] | good[37] << 8;
    SVornForm oversized = Form(true, true);
    // Makes the writer put 102,401 bytes into one block, one more than the reader accepts after
    // inflating.
    oversized.blockSize = obFile::kBlockSize + 1;
    SVornForm hugeLargest = Form(true, true);
    // compressBound gives the largest size zlib can need for a full block. One byte more is
    // refused whatever the block itself contains.
    hugeLargest.largestBlockSize = static_cast<std::int64_t>(compressBound(obFile::kBlockSize)) + 1;
    struct Case
    {
        const char* what;
        Bytes bytes;
        std::uint16_t code;
    } const cases[] = {
        {"length above the header's largest block",
         [&] {
             // The header holds its largest block size from offset 28, low byte first. Setting it
             // to one less than the real length puts the only data block just over the limit: for
             // a length of 300 the bytes would be 2B 01.
             Bytes bytes = good;
             bytes[28] = static_cast<std::uint8_t>(length - 1);
             bytes[29] = static_cast<std::uint8_t>((length - 1) >> 8);
             return bytes;
         }(),
         obFile::kErrorBlockHeader},
        {"largest block above zlib's bound for one block", MakeVornFile(obFile::kKindImage, stream, hugeLargest),
         obFile::kErrorBlockHeader},
        {"second word neither swapped nor stored", patched(40, {0x01, 0x02, 0x03, 0x04}), obFile::kErrorBlockHeader},
        {"zlib data damaged", patched(44, {0x00, 0x00, 0x00, 0x00}), obFile::kErrorInflate},
        {"block inflating beyond 102,400 bytes",
         MakeVornFile(obFile::kKindImage, Stream(true).Raw(Pattern(obFile::kBlockSize + 1)), oversized),
         obFile::kErrorInflate},
        {"block cut short", Bytes(good.begin(), good.end() - 10), obFile::kErrorRead},
        {"block header cut short", Bytes(good.begin(), good.begin() + 39), obFile::kErrorEndOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        obFile file;
        // All these files open, because blocks are checked only when content is read. The first
        // ReadToken meets the damage, prints the message and sets the code.
        ASSERT_EQ(file.Open(Write(c.bytes)), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(file.ReadToken(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), kCannotRead);
        EXPECT_EQ(file.GetErrorCode(), c.code);
        EXPECT_TRUE(file.HasError());
        EXPECT_TRUE(file.IsEndOfData());
    }
}

TEST_F(ObFileTest, DataValuesAreSkippedAndExtracted)
{
    const fs::path missingFolder = m_folder / "no" / "such";
    struct Case
    {
        const char* what;
        // Holds the value alone; the loop later places it between two tokens of a complete stream.
        CVornStream value;
        bool useMissingFolder;
        int extractResult;
        int skipResult;
        bool fileMade;
        Bytes fileBytes;
    };
    // Written raw, FE 01 must not be taken for a token, and the zero byte at the end must be kept.
    // The same bytes are also written escaped, and both ways have to give an identical file.
    const Bytes raw = {0xFE, 0x01, 0xFE, 0xFE, 0x00};
    std::vector<Case> cases;
    cases.push_back({"length 0 creates no file", Stream(true).Data({}), false, 0, 0, false, {}});
    cases.push_back({"raw bytes copied byte for byte", Stream(true).Data(raw, true), false, 0, 0, true, raw});
    cases.push_back({"escaped bytes", Stream(true).Data(raw), false, 0, 0, true, raw});
    // The error number of the system is returned, but the value is still consumed, so the token
    // after it can be read.
    cases.push_back({"target cannot be created", Stream(true).Data(raw), true, ENOENT, 0, false, {}});
    {
        // The length announces more than the content holds.
        CVornStream cut = Stream(true);
        // A data value is built by hand: token 0x0001, a byte that is 0 for escaped and 1 for raw,
        // the length, then the bytes.
        cut.Token(0x0001).Raw({0x00}).Number(0xFFFFFFF0).Raw({1, 2, 3});
        cases.push_back({"escaped value longer than the content", cut, false, obFile::kErrorExtract, -1, false, {}});
        CVornStream cutRaw = Stream(true);
        cutRaw.Token(0x0001).Raw({0x01}).Number(0xFFFFFFF0).Raw({1, 2, 0xFE, 3});
        // The raw copy writes what it gets, so the file exists with the four bytes that were
        // there, whereas the escaped value above leaves no file.
        cases.push_back(
            {"raw value longer than the content", cutRaw, false, obFile::kErrorExtract, -1, true, {1, 2, 0xFE, 3}});
    }
    for (const Case& c : cases) {
        for (const bool extract : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (extract ? " extracted" : " skipped"));
            CVornStream stream = Stream(true);
            stream.Token(0x0F07).Raw(c.value.Decoded());
            // A cut value has to be the last thing in the content. A token behind it would be
            // swallowed as part of the announced length.
            const bool complete = c.extractResult == 0 || c.useMissingFolder;
            if (complete)
                stream.Token(0x0F09);
            obFile file;
            ASSERT_EQ(file.Open(Write(MakeVornFile(obFile::kKindArchive, stream))), 0);
            ASSERT_EQ(file.ReadToken(), 0x0F07);
            const fs::path target = (c.useMissingFolder ? missingFolder : m_folder) / "value.bin";
            // All cases share one target name, so a file left by the case before would falsify the
            // check for existence.
            fs::remove(target);
            if (extract) {
                EXPECT_EQ(file.ExtractValueToFile(target.wstring()), c.extractResult);
                EXPECT_EQ(fs::exists(target), c.fileMade);
                if (c.fileMade) {
                    EXPECT_EQ(FileBytes(target.wstring()), c.fileBytes);
                }
            } else {
                EXPECT_EQ(file.SkipValue(), c.skipResult);
                EXPECT_FALSE(fs::exists(target));
            }
            // Skipping has no target, so a missing folder makes only the extraction fail.
            const bool failed = extract ? c.extractResult != 0 : c.skipResult != 0;
            EXPECT_EQ(file.HasError(), failed);
            if (failed) {
                // The stored code is kErrorExtract for every failure here, also where the call
                // itself returned ENOENT or -1.
                EXPECT_EQ(file.GetErrorCode(), obFile::kErrorExtract);
            }
            if (complete) {
                // Reading goes on after a failed extraction as long as the value was consumed: the
                // error is remembered but doesn't block ReadToken.
                EXPECT_EQ(file.ReadToken(), 0x0F09);
            } else {
                EXPECT_TRUE(file.IsEndOfData());
            }
        }
    }
}

TEST_F(ObFileTest, TokenInsideEscapedDataIsReported)
{
    CVornStream stream = Stream(true);
    // The value is flagged as escaped with 8 bytes announced. After two of them FE 05 appears as a
    // token, so skipping stops with -1; in a raw value these would be plain bytes.
    stream.Token(0x0F07).Token(0x0001).Raw({0x00}).Number(8).Raw({1, 2, 0xFE, 0x05, 3, 4, 5, 6, 7});
    obFile file;
    ASSERT_EQ(file.Open(Write(MakeVornFile(obFile::kKindArchive, stream))), 0);
    ASSERT_EQ(file.ReadToken(), 0x0F07);
    testing::internal::CaptureStderr();
    EXPECT_EQ(file.SkipValue(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kUnexpectedToken);
    EXPECT_TRUE(file.HasError());
}

TEST_F(ObFileTest, ReadsWithoutAnOpenFileFail)
{
    obFile file;
    // A reader that never opened a file is already at the end of its data.
    EXPECT_TRUE(file.IsEndOfData());
    std::uint8_t buffer[4];
    EXPECT_EQ(file.ReadToken(), 0);
    EXPECT_EQ(file.ReadChunk(buffer, 4), -1);
    EXPECT_EQ(file.ReadData(buffer, 4), -1);
    std::string text = "old";
    file.ReadString(text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(file.SkipValue(), -1);
    EXPECT_EQ(file.GetErrorCode(), obFile::kErrorNoFile);
    // Without an open file the result is -1 and not kErrorExtract, and the target isn't created,
    // as the last line checks.
    EXPECT_EQ(file.ExtractValueToFile((m_folder / "x").wstring()), -1);
    EXPECT_EQ(file.Close(), -1);
    EXPECT_TRUE(file.HasError());
    EXPECT_FALSE(fs::exists(m_folder / "x"));
}

TEST_F(ObFileTest, ReadDataRefusesANullDestinationAndReadsNothingForZero)
{
    obFile file;
    ASSERT_EQ(file.Open(Write(MakeVornFile(obFile::kKindImage, Stream(true).Token(1).Number(5)))), 0);
    EXPECT_EQ(file.ReadToken(), 1);
    std::uint8_t buffer[4];
    // Zero bytes is a valid request that returns 0 and leaves the error state clear. A null
    // destination with a positive count is an error.
    EXPECT_EQ(file.ReadData(buffer, 0), 0);
    EXPECT_FALSE(file.HasError());
    EXPECT_EQ(file.ReadData(nullptr, 4), -1);
    EXPECT_TRUE(file.HasError());
}

TEST_F(ObFileTest, ReadersKeepTheirOwnBuffers)
{
    // Both contents fit into a single block, so the short second string is already unpacked when
    // the other reader starts. If the two shared a buffer, the reads of one would overwrite what
    // the other still needs.
    const Bytes first =
        MakeVornFile(obFile::kKindScene, Stream(true).Token(1).String(std::string(5000, 'a')).Token(2).String("one"),
                     Form(true, true));
    const Bytes second =
        MakeVornFile(obFile::kKindScene, Stream(false).Token(1).String(std::string(3000, 'b')).Token(2).String("two"),
                     Form(false, true));
    obFile a;
    obFile b;
    ASSERT_EQ(a.Open(Write(first, "a.vorn")), 0);
    ASSERT_EQ(b.Open(Write(second, "b.vorn")), 0);
    std::string textA;
    std::string textB;
    EXPECT_EQ(a.ReadToken(), 1);
    EXPECT_EQ(b.ReadToken(), 1);
    a.ReadString(textA);
    b.ReadString(textB);
    EXPECT_EQ(textA, std::string(5000, 'a'));
    EXPECT_EQ(textB, std::string(3000, 'b'));
    EXPECT_EQ(a.ReadToken(), 2);
    EXPECT_EQ(b.ReadToken(), 2);
    // The order is reversed in the second round, so neither reader can depend on being the last
    // one used.
    b.ReadString(textB);
    a.ReadString(textA);
    EXPECT_EQ(textA, "one");
    EXPECT_EQ(textB, "two");
}

TEST_F(ObFileTest, ReopeningTakesTheKindOfEachHeader)
{
    obFile file;
    ASSERT_EQ(file.Open(Write(MakeVornFile(obFile::kKindScene, Stream(true).Token(1)), "s.vorn")), 0);
    EXPECT_EQ(file.GetKind(), obFile::kKindScene);
    // The file is opened again without a Close in between. Kind, byte order and compression have
    // to come from the new header and not from the scene before.
    ASSERT_EQ(file.Open(Write(MakeVornFile(obFile::kKindFont, Stream(false).Token(1), Form(false, true)), "f.vorn")),
              0);
    EXPECT_EQ(file.GetKind(), obFile::kKindFont);
    EXPECT_TRUE(file.IsCompressed());
    EXPECT_EQ(file.ReadToken(), 1);
    // SetKind gives up the open file: the reader is then at the end of its data, and Close returns
    // -1 as it does without a file.
    file.SetKind(obFile::kKindImage);
    EXPECT_TRUE(file.IsEndOfData());
    EXPECT_EQ(file.Close(), -1);
}

TEST_F(ObFileTest, OpenAtDoesNotFollowASymbolicLink)
{
    const std::wstring real = Write(MakeVornFile(obFile::kKindScene, Stream(true).Token(1)), "real.vorn");
    fs::create_symlink(fs::path(real), m_folder / "link.vorn");
    // OpenAt takes a directory descriptor and a name inside it. The test owns the descriptor and
    // closes it at the end.
    const int folder = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    obFile file;
    EXPECT_EQ(file.OpenAt(folder, "real.vorn"), 0);
    // The link leads to the file that has just opened under its real name, so only the link itself
    // can be the reason for the refusal.
    EXPECT_EQ(file.OpenAt(folder, "link.vorn"), -1);
    EXPECT_EQ(file.GetErrorCode(), obFile::kErrorCannotOpen);
    ::close(folder);
}
