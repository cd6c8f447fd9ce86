/*
 * Builds files with the test writer and takes them apart again, to prove that the writer's output
 * has the layout which other tests rely on. The block test walks the raw bytes itself, using Word
 * for the integers and zlib for the contents, so it does not depend on obFile for the framing. The
 * other tests write a file to a temporary folder, open it with obFile and compare the kind or the
 * sequence of tokens with the input.
 */
#include "support/Vorn2xWriter.h"

#include "base/import2x/ObFile.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;
using kez::test::Bytes;
using kez::test::SVornForm;

namespace {

// Puts four bytes together as an unsigned number; offset + 4 must not pass the end. The bytes 00
// 01 90 00 give 102400 when little is false, and 0x00900100 when it is true. The cast comes before
// the shift so that a byte moved up by 24 bits cannot reach the sign bit of an int.
std::uint32_t Word(const Bytes& bytes, std::size_t offset, bool little)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int shift = little ? 8 * i : 8 * (3 - i);
        value |= static_cast<std::uint32_t>(bytes[offset + static_cast<std::size_t>(i)]) << shift;
    }
    return value;
}

} // namespace

TEST(VornWriterTest, BlocksHoldFullBlocksAndEndWithAShortOne)
{
    // A payload size, whether the form asks for a closing empty block, and the sizes expected
    // after decoding. 250000 splits into 102400 + 102400 + 45200. The closing block shows at exact
    // multiples: 102400 bytes end with an extra block of 0 when closing is set and with nothing
    // more when it is not.
    struct Case
    {
        std::size_t size;
        bool closing;
        std::vector<std::uint32_t> decodedSizes;
    } const cases[] = {
        {0, true, {0}},
        {10, true, {10}},
        {102400, true, {102400, 0}},
        {102400, false, {102400}},
        {250000, true, {102400, 102400, 45200}},
    };
    for (const bool stored : {false, true}) {
        for (const bool little : {true, false}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::to_string(c.size) + (stored ? " stored" : " compressed") + (little ? " LE" : " BE"));
                SVornForm form;
                form.littleEndian = little;
                form.compressed = true;
                form.storedBlocks = stored;
                form.closingEmptyBlock = c.closing;
                kez::test::CVornStream stream;
                stream.Raw(Bytes(c.size, 0x41));
                const Bytes file = kez::test::MakeVornFile(obFile::kKindImage, stream, form);
                // The first block header stands at byte 36. Each header is two 32-bit words,
                // followed by as many bytes as the first word says.
                std::size_t offset = 36;
                std::uint32_t largest = 0;
                std::vector<std::uint32_t> sizes;
                while (offset < file.size()) {
                    const std::uint32_t length = Word(file, offset, little);
                    const std::uint32_t second = Word(file, offset + 4, true);
                    // The second word tells the two block forms apart: all ones for a stored
                    // block, otherwise the length with its bytes reversed. Both sides are read as
                    // little endian, so the check holds for either byte order: the length bytes 78
                    // 00 00 00 must be followed by 00 00 00 78.
                    EXPECT_EQ(second, stored ? 0xFFFFFFFF : __builtin_bswap32(Word(file, offset, true)));
                    offset += 8;
                    if (stored) {
                        sizes.push_back(length);
                    } else {
                        Bytes out(obFile::kBlockSize);
                        // uncompress needs the buffer's capacity on entry and leaves the decoded
                        // size here, so it must be set again for each block.
                        uLongf outLength = obFile::kBlockSize;
                        EXPECT_EQ(uncompress(out.data(), &outLength, file.data() + offset, length), Z_OK);
                        sizes.push_back(static_cast<std::uint32_t>(outLength));
                        largest = std::max(largest, length);
                    }
                    offset += length;
                }
                // Landing exactly on the end shows that no bytes trail the last block and that its
                // length does not run past the file.
                EXPECT_EQ(offset, file.size());
                EXPECT_EQ(sizes, c.decodedSizes);
                // The word at byte 28 is little endian in both byte orders. It holds the largest
                // compressed length, and stays 0 for stored blocks because largest is not raised
                // for them.
                EXPECT_EQ(Word(file, 28, true), largest);
            }
        }
    }
}

TEST(VornWriterTest, ObjectsNameTheirReferencesInTurn)
{
    const std::vector<std::string> references = {"material*a", "image*b", "geom*c",  "scene*d",
                                                 "font*e",     "image*f", "image*g", "material*h"};
    const fs::path folder = kez::test::TestEnvironment::MakeTempDir("writer");
    const fs::path path = folder / "object.vorn";
    ASSERT_TRUE(kez::test::WriteBytes(path, kez::test::MakeVornObject(obFile::kKindScene, references, 500)));
    obFile file;
    ASSERT_EQ(file.Open(path.wstring()), 0);
    EXPECT_EQ(file.GetKind(), obFile::kKindScene);
    std::vector<std::string> found;
    std::size_t next = 0;
    bool padded = false;
    for (std::uint16_t token = file.ReadToken(); token != 0; token = file.ReadToken()) {
        // next advances only on a match, so a reference token that comes out of turn is not
        // collected and found differs from references. The modulo starts the token list again once
        // it is used up.
        if (token == kez::test::kVornReferenceTokens[next % std::size(kez::test::kVornReferenceTokens)]) {
            std::string text;
            file.ReadString(text);
            found.push_back(text);
            ++next;
        } else if (token == 0x0102) {
            EXPECT_EQ(file.SkipValue(), 0);
            padded = true;
        }
    }
    EXPECT_EQ(found, references);
    EXPECT_TRUE(padded);
}

TEST(VornWriterTest, ArchiveHoldsTheTableOfContentsThenTheObjects)
{
    kez::test::CObxWriter writer;
    writer.AddObject("scene*a", {1, 2}, {3});
    writer.AddTocName("image*only-listed");
    writer.AddObject("image*b", {4});
    const fs::path path = kez::test::TestEnvironment::MakeTempDir("writer") / "a.obx";
    SVornForm form;
    form.compressed = true;
    ASSERT_TRUE(kez::test::WriteBytes(path, writer.Build(form)));
    obFile file;
    ASSERT_EQ(file.Open(path.wstring()), 0);
    EXPECT_EQ(file.GetKind(), obFile::kKindArchive);
    std::vector<std::string> seen;
    for (std::uint16_t token = file.ReadToken(); token != 0; token = file.ReadToken()) {
        std::string text;
        switch (token) {
        case 0x0F05:
            file.ReadString(text);
            seen.push_back(text);
            break;
        // Both values are skipped whole; only their order counts here.
        case 0x0F06:
        case 0x0F07:
            EXPECT_EQ(file.SkipValue(), 0);
            seen.push_back(token == 0x0F06 ? "icon" : "content");
            break;
        case 0xF0F3:
            seen.push_back("end of contents");
            break;
        default:
            ADD_FAILURE() << "token " << token;
        }
    }
    // The first three names are the table of contents. After the marker come the objects: the name
    // listed with AddTocName has none, the content precedes the icon, and image*b was added
    // without an icon.
    const std::vector<std::string> expected = {"scene*a", "image*only-listed", "image*b", "end of contents",
                                               "scene*a", "content",           "icon",    "image*b",
                                               "content"};
    EXPECT_EQ(seen, expected);
}

TEST(VornWriterTest, DataFolderFilesHaveTheirFoldersKinds)
{
    const std::pair<const char*, std::uint8_t> folders[] = {
        {"image", obFile::kKindImage}, {"material", obFile::kKindMaterial}, {"font", obFile::kKindFont},
        {"geom", obFile::kKindGeom},   {"scene", obFile::kKindScene},       {"sound", obFile::kKindUnknown},
    };
    for (const auto& [folder, kind] : folders)
        EXPECT_EQ(kez::test::VornKindOfFolder(folder), kind) << folder;

    const fs::path root = kez::test::TestEnvironment::MakeTempDir("datafolder");
    // The kind follows from the first folder of the name, however deep the rest goes:
    // scene/cars/red becomes a scene file. The paths come back in the order of the entries, which
    // the kinds array below relies on.
    const auto paths = kez::test::MakeDataFolder(
        root, {{"scene/cars/red", {"material*paint/red"}, 10}, {"material/paint/red", {}, 0}, {"font/sans", {}, 0}});
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], root / "scene/cars/red.vorn");
    const std::uint8_t kinds[] = {obFile::kKindScene, obFile::kKindMaterial, obFile::kKindFont};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        obFile file;
        ASSERT_EQ(file.Open(paths[i].wstring()), 0) << paths[i];
        EXPECT_EQ(file.GetKind(), kinds[i]);
    }
}
