/*
 * Imports or stores small generated images in a test database, has the importer compress them,
 * then reads the stored units back and checks their attributes, byte counts and decoded pixels.
 * FormatOf and Pixels turn a stored unit back into RGBA bytes, so that a lossy result can be held
 * against its source within a tolerance. Compression is reached by two paths: flags given to an
 * importer before Import, and Compress on an image already in the database and opened through a
 * CVDBFile. The failure tests also check that a refused or stopped run leaves the earlier content
 * as it was.
 */
#include "ImagingFixture.h"

#include "base/platform/imaging/ImageLayout.h"
#include "base/platform/kezdbi/VDBUserTable.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kez::test {
namespace {

using Compressing = ImagingFixture;
using kez::imaging::EStoredFormat;

// One colour per 4 x 4 block (DXT keeps it), alpha per kind: "none", "bilevel" (a checker of
// 0 and 255) or "full" (a ramp).
SPixels Blocks(std::uint32_t width, std::uint32_t height, const std::string& alpha)
{
    // Pattern supplies the alpha; the loop overwrites only the three colour bytes and leaves px[3]
    // alone.
    SPixels p = Pattern(width, height, alpha);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* px = &p.rgba[(std::size_t(y) * width + x) * 4];
            // The cast wraps at 256. For x from 0 to 7 red is 16 or 216, but a third block would
            // give 416, stored as 160. The images here are at most 8 pixels wide and high.
            px[0] = static_cast<std::uint8_t>((x / 4) * 200 + 16);
            px[1] = static_cast<std::uint8_t>((y / 4) * 200 + 32);
            px[2] = 128;
        }
    return p;
}

// Turns the stored "format" attribute back into the enum. A name that is none of the three DXT
// names, an empty one too, gives rgba8.
EStoredFormat FormatOf(const std::string& name)
{
    if (name == "dxt1")
        return EStoredFormat::dxt1;
    if (name == "dxt3")
        return EStoredFormat::dxt3;
    if (name == "dxt5")
        return EStoredFormat::dxt5;
    return EStoredFormat::rgba8;
}

// The level's pixels as the stored bytes give them.
Bytes Pixels(const SStoredUnit& unit)
{
    // The unit describes itself: format, width and height come from its own attributes, so a
    // smaller mipmap level decodes by its own size. An rgba8 unit already holds the pixels and is
    // returned unchanged.
    const EStoredFormat format = FormatOf(ImagingFixture::Attribute(unit, "format"));
    if (format == EStoredFormat::rgba8)
        return unit.bytes;
    const auto width = static_cast<std::uint32_t>(std::stoul(ImagingFixture::Attribute(unit, "width")));
    const auto height = static_cast<std::uint32_t>(std::stoul(ImagingFixture::Attribute(unit, "height")));
    return kez::imaging::DecompressLevel(unit.bytes, width, height, format);
}

// Mode 5 picks the format from the alpha: none gives dxt1, a ramp gives dxt5, and a bilevel alpha
// gives dxt5 or dxt1 depending on SetBilevelMattAsRGBA. Modes 1, 2 and 3 fix the format whatever
// the alpha is, so a ramp in mode 1 is cut down and recorded as "bilevel". Mode 0 stores plain
// rgba8 even with kFlagCompress set.
TEST_F(Compressing, ModesOnImportFollowTheAlphaAndTheBilevelSetting)
{
    struct Case
    {
        const char* alpha;
        unsigned long mode;
        bool bilevelAsRGBA;
        const char* format;
        const char* storedAlpha;
    } cases[] = {
        {"none", 0, true, "rgba8", "none"},      {"full", 0, true, "rgba8", "full"},
        {"none", 1, true, "dxt1", "none"},       {"full", 1, true, "dxt1", "bilevel"},
        {"full", 2, true, "dxt3", "full"},       {"bilevel", 3, false, "dxt5", "bilevel"},
        {"none", 5, true, "dxt1", "none"},       {"full", 5, false, "dxt5", "full"},
        {"bilevel", 5, true, "dxt5", "bilevel"}, {"bilevel", 5, false, "dxt1", "bilevel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alpha << " mode " << c.mode << " bilevel as RGBA " << c.bilevelAsRGBA);
        CTestImporter importer(&m_db, CImageImporter::kFlagCompress | c.mode, CImageImporter::eQualityMedium);
        importer.SetBilevelMattAsRGBA(c.bilevelAsRGBA);
        const SPixels source = Blocks(8, 8, c.alpha);
        // The last letter keeps the names apart within the one folder: bilevel alpha in mode 5
        // occurs twice, as bilevel5a.png and bilevel5b.png.
        const std::string name = std::string(c.alpha) + std::to_string(c.mode) + (c.bilevelAsRGBA ? "a" : "b") + ".png";
        const CUUID uuid = Import(importer, name, WritePng(source));
        ASSERT_FALSE(uuid.IsNull()) << importer.GetLastError();
        const std::vector<SStoredUnit> units = ReadUnits(uuid);
        // Without kFlagMipmaps there is a single level. This has to be an ASSERT, because the
        // lines below index units[0].
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(Attribute(units[0], "format"), c.format);
        EXPECT_EQ(Attribute(units[0], "alpha"), c.storedAlpha);
        EXPECT_EQ(Attribute(units[0], "levels"), "1");
        // An 8 x 8 image is four blocks: 32 bytes in DXT1 and 64 in DXT3 or DXT5, against 256 as
        // rgba8.
        EXPECT_EQ(units[0].bytes.size(), kez::imaging::LevelBytes(FormatOf(c.format), 8, 8));
        const Bytes pixels = Pixels(units[0]);
        ASSERT_EQ(pixels.size(), source.rgba.size());
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // The expected byte starts as the source byte and is adjusted for what DXT1 loses.
            // Alpha sits where i % 4 is 3, so i - i % 4 + 3 finds the alpha of the same pixel: for
            // i = 9, a green byte, that is 11.
            int expected = source.rgba[i];
            // DXT1 keeps alpha as one bit.
            if (i % 4 == 3 && std::string(c.format) == "dxt1")
                expected = expected < 128 ? 0 : 255;
            // A transparent DXT1 pixel is black.
            if (i % 4 != 3 && std::string(c.format) == "dxt1" && source.rgba[i - i % 4 + 3] < 128)
                expected = 0;
            // DXT3 has four bits of alpha, so its steps are 255 / 15 = 17 apart. The int casts
            // keep the difference signed before abs.
            ASSERT_LE(std::abs(int(pixels[i]) - expected), 17) << "byte " << i;
        }
    }
}

TEST_F(Compressing, UnknownModeFailsTheImport)
{
    // Mode 4 falls between the accepted modes 3 and 5. The import must give a null uuid and name
    // the number in its message.
    CTestImporter importer(&m_db, CImageImporter::kFlagCompress | 4, 0);
    EXPECT_TRUE(Import(importer, "four.png", WritePng(Pattern(4, 4))).IsNull());
    EXPECT_STREQ(importer.GetLastError(), "Unknown compression mode 4.");
}

// Each side is halved, rounding down but never below 1, until both are 1. So 8 x 2 goes to 4 x 1,
// 2 x 1 and 1 x 1: the longer side decides the number of levels.
TEST_F(Compressing, MipmapsHalveDownToOnePixel)
{
    struct Case
    {
        std::uint32_t width, height;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> levels;
    } cases[] = {
        {5, 3, {{5, 3}, {2, 1}, {1, 1}}},         {4, 4, {{4, 4}, {2, 2}, {1, 1}}},
        {8, 2, {{8, 2}, {4, 1}, {2, 1}, {1, 1}}}, {1, 1, {{1, 1}}},
        {1, 6, {{1, 6}, {1, 3}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        CTestImporter importer(
            &m_db, CImageImporter::kFlagCompress | CImageImporter::kFlagMipmaps | CImageImporter::eCompressionDXT5, 0);
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        const CUUID uuid = Import(importer, name, WritePng(Pattern(c.width, c.height)));
        ASSERT_FALSE(uuid.IsNull()) << importer.GetLastError();
        const std::vector<SStoredUnit> units = ReadUnits(uuid);
        ASSERT_EQ(units.size(), c.levels.size());
        for (std::size_t level = 0; level < units.size(); ++level) {
            SCOPED_TRACE(level);
            const auto [w, h] = c.levels[level];
            // The whole attribute list is compared, so the order of the entries counts as well as
            // their values. Unit n must hold level n, and each unit repeats the total number of
            // levels.
            EXPECT_EQ(
                units[level].attributes,
                (std::vector<std::string>{"kez-image=1", "format=dxt5", "level=" + std::to_string(level),
                                          "width=" + std::to_string(w), "height=" + std::to_string(h),
                                          "levels=" + std::to_string(c.levels.size()), "alpha=none", "source=png"}));
            // DXT5 stores whole 4 x 4 blocks of 16 bytes, so even the 1 x 1 level takes 16.
            EXPECT_EQ(units[level].bytes.size(), kez::imaging::LevelBytes(EStoredFormat::dxt5, w, h));
        }
    }
}

TEST_F(Compressing, EachMipmapIsTheMeanOfTheLevelAbove)
{
    // 2 x 2 of (0, 40, 80, 200), ... gives one pixel of their means.
    SPixels source{2, 2, {0, 0, 0, 255, 40, 40, 40, 255, 80, 80, 80, 255, 200, 200, 200, 255}};
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    // HalveLevel returns the pixels and writes the new size to w and h. Here the sum is 0 + 40 +
    // 80 + 200 = 320, and (320 + 2) / 4 is 80.
    const Bytes half = kez::imaging::HalveLevel(source.rgba, 2, 2, w, h);
    EXPECT_EQ(w, 1u);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(half, (Bytes{80, 80, 80, 255}));
    // An odd last column is left out, a single row repeated.
    SPixels row{3, 1, {10, 10, 10, 255, 30, 30, 30, 255, 250, 250, 250, 0}};
    // Only the pixels 10 and 30 count, each twice: (10 + 30 + 10 + 30 + 2) / 4 = 20. The dropped
    // third pixel has alpha 0, so taking it in by mistake would show in the alpha as well.
    EXPECT_EQ(kez::imaging::HalveLevel(row.rgba, 3, 1, w, h), (Bytes{20, 20, 20, 255}));

    // Every shape, against the mean taken pixel by pixel: a one-pixel column or row stands
    // for both of its pair, an odd last row or column is left out.
    const std::pair<std::uint32_t, std::uint32_t> shapes[] = {{1, 1}, {1, 4}, {5, 1}, {3, 3}, {4, 2}, {7, 6}};
    for (const auto& [width, height] : shapes) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        Bytes pixels(std::size_t(width) * height * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 37 + i / 5);
        const Bytes half = kez::imaging::HalveLevel(pixels, width, height, w, h);
        ASSERT_EQ(w, std::max(1u, width / 2));
        ASSERT_EQ(h, std::max(1u, height / 2));
        ASSERT_EQ(half.size(), std::size_t(w) * h * 4);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                for (std::uint32_t c = 0; c < 4; ++c) {
                    // Clamping makes a one-pixel side stand in for both of its pair: with width 1,
                    // column 1 reads column 0. With width 7, w is 3 and the highest column read is
                    // 5, so column 6 is never touched. The result is widened to unsigned so that
                    // four bytes can be added without wrapping.
                    const auto at = [&](std::uint32_t px, std::uint32_t py) {
                        return unsigned(
                            pixels[(std::size_t(std::min(py, height - 1)) * width + std::min(px, width - 1)) * 4 + c]);
                    };
                    const unsigned sum =
                        at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                    // Adding 2 before the division rounds to the nearest value, with halves going
                    // up: a sum of 10 gives 3, not 2.
                    EXPECT_EQ(half[(std::size_t(y) * w + x) * 4 + c], (sum + 2) / 4) << x << "," << y << "," << c;
                }
    }
}

// The answers of IsCompressedImage are 0 for an uncompressed image, then 1, 2 and 3 for DXT1, DXT3
// and DXT5. SetBilevelMattAsRGBA is not called here, and a bilevel image in mode 5 gives 3, as it
// does on import with the setting true.
TEST_F(Compressing, CompressKeepsTheUuidAndAnswersAlreadyCompressed)
{
    struct Case
    {
        const char* alpha;
        unsigned long mode;
        unsigned short answer;
    } cases[] = {{"none", 5, 1}, {"full", 5, 3}, {"bilevel", 5, 3}, {"none", 3, 3}, {"full", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alpha << " mode " << c.mode);
        CTestImporter plain(&m_db, 0, 0);
        const std::string name = std::string(c.alpha) + std::to_string(c.mode) + ".png";
        const CUUID uuid = Import(plain, name, WritePng(Blocks(5, 3, c.alpha)));
        ASSERT_FALSE(uuid.IsNull()) << plain.GetLastError();
        // Starts at a value no level count here can have, so the check for 1 shows that the call
        // wrote it.
        std::uint32_t levels = 99;
        EXPECT_EQ(plain.IsCompressedImage(uuid, &levels), 0);
        EXPECT_EQ(levels, 1u);

        CVDBFile file(&m_db);
        file.Open(uuid, 0x1000, -1, nullptr, 0);
        CTestImporter importer(&m_db, c.mode | 0x20000, 0);
        EXPECT_EQ(importer.Compress(file, c.mode), CImageImporter::eCompressed) << importer.GetLastError();
        file.Close(nullptr, false);
        EXPECT_EQ(importer.IsCompressedImage(uuid, &levels), c.answer);
        // The level pointer may be null. The 3 checked next is from the call before: 5 x 3, 2 x 1
        // and 1 x 1.
        EXPECT_EQ(importer.IsCompressedImage(uuid, nullptr), c.answer);
        EXPECT_EQ(levels, 3u);
        // Compression replaces the content in place: the name still leads to the same uuid, so
        // references to the image stay valid.
        EXPECT_EQ(m_db.GetUuid(m_images, name.c_str()), uuid);
        const std::vector<SStoredUnit> units = ReadUnits(uuid);
        ASSERT_EQ(units.size(), 3u);
        EXPECT_EQ(Attribute(units[0], "source"), "png");
        EXPECT_EQ(Attribute(units[2], "width"), "1");

        // A second run on the reopened image must report that there is nothing to do and must not
        // add further levels.
        file.Open(uuid, 0x1000, -1, nullptr, 0);
        EXPECT_EQ(importer.Compress(file, c.mode), CImageImporter::eAlreadyCompressed);
        file.Close(nullptr, false);
        EXPECT_EQ(ReadUnits(uuid).size(), 3u);
    }
}

// Here the database holds the bytes of an image file, with no layout attributes. The JPEG is
// stored under a .png name and must still be recorded as "jpeg", so the source type follows the
// content and not the name.
TEST_F(Compressing, CompressReadsAStoredImageFile)
{
    const CUUID png = StoreRaw("raw.png", WritePng(Pattern(4, 4, "full")));
    const CUUID jpeg = StoreRaw("photo.png", WriteJpeg(Pattern(4, 4)));
    EXPECT_EQ(CImageImporter(&m_db, 0, 0).IsCompressedImage(png, nullptr), 0);
    struct Case
    {
        // The PNG has an alpha ramp and becomes DXT5 (3) in mode 5; the JPEG has no alpha and
        // becomes DXT1 (1).
        CUUID uuid;
        unsigned short answer;
        const char* source;
    } cases[] = {{png, 3, "png"}, {jpeg, 1, "jpeg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        CVDBFile file(&m_db);
        ASSERT_EQ(file.Open(c.uuid, 0x1000, -1, nullptr, 0), 0);
        CImageImporter importer(&m_db, 0x20005, 0);
        EXPECT_EQ(importer.Compress(file, 5), CImageImporter::eCompressed) << importer.GetLastError();
        file.Close(nullptr, false);
        EXPECT_EQ(importer.IsCompressedImage(c.uuid, nullptr), c.answer);
        const std::vector<SStoredUnit> units = ReadUnits(c.uuid);
        ASSERT_EQ(units.size(), 3u);
        EXPECT_EQ(Attribute(units[0], "source"), c.source);
    }
}

TEST_F(Compressing, FailuresAnswerTheirCodeAndKeepTheContent)
{
    const Bytes png = WritePng(Pattern(4, 4));
    // Cutting 20 bytes removes the 12-byte IEND chunk and the last 8 bytes of the chunk before it.
    // The start stays whole, so the file is still recognised as an image and fails only when it is
    // read.
    const Bytes truncated(png.begin(), png.begin() + static_cast<long>(png.size() - 20));
    const Bytes text = {'p', 'l', 'a', 'i', 'n'};
    // The huge PNG would need 100000 x 100000 x 4 bytes, 40 GB, once decoded. "bad-layout" lacks
    // most of its attributes and is not taken for an image. "short-layout" has them all, but 4 x 4
    // in rgba8 needs 64 bytes and only 16 are there: IsCompressedImage still answers 0, while
    // Compress meets a read error. An unknown mode shares its code with an unknown file type.
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::vector<std::string> attributes;
        unsigned long mode;
        CImageImporter::ECompressError answer;
        unsigned short isCompressed;
    } cases[] = {
        {"text.png", text, {}, 5, CImageImporter::eUnknownFileType, CImageImporter::kNotAnImage},
        {"cut.png", truncated, {}, 5, CImageImporter::eReadError, 0},
        {"huge.png", PngHeaderOnly(100000, 100000), {}, 5, CImageImporter::eAllocError, 0},
        {"good.png", png, {}, 4, CImageImporter::eUnknownFileType, 0},
        {"bad-layout",
         Bytes(16),
         {"kez-image=1", "format=rgba8"},
         5,
         CImageImporter::eUnknownFileType,
         CImageImporter::kNotAnImage},
        {"short-layout",
         Bytes(16),
         {"kez-image=1", "format=rgba8", "level=0", "width=4", "height=4", "levels=1", "alpha=none", "source=png"},
         5,
         CImageImporter::eReadError,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CUUID uuid = StoreRaw(c.name, c.bytes, c.attributes);
        CVDBFile file(&m_db);
        ASSERT_EQ(file.Open(uuid, 0x1000, -1, nullptr, 0), 0);
        CImageImporter importer(&m_db, c.mode | 0x20000, 0);
        EXPECT_EQ(importer.Compress(file, c.mode), c.answer);
        file.Close(nullptr, false);
        const std::vector<SStoredUnit> units = ReadUnits(uuid);
        ASSERT_EQ(units.size(), 1u);
        // Whatever the failure, the one stored unit must still hold exactly the bytes put in.
        EXPECT_EQ(units[0].bytes, c.bytes);
        EXPECT_EQ(importer.IsCompressedImage(uuid, nullptr), c.isCompressed);
    }
}

// Two handles are refused with the same code: one that was never opened, and one that opened
// without error but on a folder.
TEST_F(Compressing, CompressNeedsAnOpenImage)
{
    CImageImporter importer(&m_db, 0x20005, 0);
    CVDBFile closed(&m_db);
    EXPECT_EQ(importer.Compress(closed, 5), CImageImporter::eOpenError);
    CVDBFile folder(&m_db);
    ASSERT_EQ(folder.Open(m_images, 0x1000, -1, nullptr, 0), 0);
    EXPECT_EQ(importer.Compress(folder, 5), CImageImporter::eOpenError);
}

TEST_F(Compressing, CompressOfAnImageTheUserMayNotWriteFails)
{
    CTestImporter plain(&m_db, 0, 0);
    const CUUID uuid = Import(plain, "locked.png", WritePng(Pattern(4, 4)));
    ASSERT_FALSE(uuid.IsNull());
    // Readable, not writable, for everyone but its owner.
    ASSERT_TRUE(m_db.SetAccessRights(uuid, 0x113)) << m_db.GetLastErrorStr();
    ASSERT_TRUE(m_db.SetAccessRights(m_images, 0x333)) << m_db.GetLastErrorStr();
    ASSERT_NE(CVDBUserTable(&m_db).Add("reader", "reader secret", 0, 2, "reader", true, 0), 0)
        << m_db.GetLastErrorStr();
    // A second session on the same server, logged in as another user. The rights are checked
    // against this user, while m_db stays the session that imported the image.
    CKezDbI reader;
    ASSERT_TRUE(reader.openServer(&m_db)) << reader.GetLastErrorStr();
    ASSERT_TRUE(reader.Login("reader", "reader secret")) << reader.GetLastErrorStr();
    CVDBFile file(&reader);
    ASSERT_EQ(file.Open(uuid, 0x1000, -1, nullptr, 0), 0) << reader.GetLastErrorStr();
    CImageImporter importer(&reader, 0x20005, 0);
    // Opening for reading succeeds, so the missing right shows only when the levels are to be
    // written.
    EXPECT_EQ(importer.Compress(file, 5), CImageImporter::eMipmapWriteError);
    EXPECT_NE(importer.GetLastError(), nullptr);
    file.Close(nullptr, false);
    // The state is read back through the importer on m_db, which does not depend on what the
    // reader may see.
    EXPECT_EQ(plain.IsCompressedImage(uuid, nullptr), 0);
    EXPECT_EQ(ReadUnits(uuid).size(), 1u);
}

TEST_F(Compressing, IsCompressedImageOfWhatIsNoImage)
{
    CImageImporter importer(&m_db, 0, 0);
    // A nonzero start shows that the count is set to 0 even when the answer is kNotAnImage.
    std::uint32_t levels = 7;
    EXPECT_EQ(importer.IsCompressedImage(m_images, &levels), CImageImporter::kNotAnImage);
    EXPECT_EQ(levels, 0u);
    EXPECT_EQ(importer.IsCompressedImage(CUUID(), nullptr), CImageImporter::kNotAnImage);
    const std::uint8_t tail[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // A well-formed uuid that the test never stored gets the same answer as a null one and a
    // folder.
    EXPECT_EQ(importer.IsCompressedImage(CUUID(0x1u, 0x2, 0x3, tail), nullptr), CImageImporter::kNotAnImage);
}

} // namespace
} // namespace kez::test

namespace kez::test {
namespace {

// A whole compression must add one history entry, not one for each level it writes.
TEST_F(Compressing, CompressIsADataChangeInTheHistory)
{
    CTestImporter plain(&m_db, 0, 0);
    const CUUID uuid = Import(plain, "history.png", WritePng(Pattern(4, 4)));
    ASSERT_FALSE(uuid.IsNull());
    CVDBFile file(&m_db);
    ASSERT_EQ(file.Open(uuid, 0x1000, -1, nullptr, 0), 0);
    std::vector<CVHistoryEntry> before;
    ASSERT_NE(file.GetHistory(before), 0);
    CImageImporter importer(&m_db, 0x20001, 0);
    ASSERT_EQ(importer.Compress(file, 1), CImageImporter::eCompressed);
    file.Close(nullptr, false);
    // The file is closed and opened again before the second reading, so the history comes from a
    // fresh handle.
    ASSERT_EQ(file.Open(uuid, 0x1000, -1, nullptr, 0), 0);
    std::vector<CVHistoryEntry> after;
    ASSERT_NE(file.GetHistory(after), 0);
    EXPECT_EQ(after.size(), before.size() + 1);
}

// An 8 x 8 image has four levels, so a run can end with only some of them done. Compress reports
// the stop with the same code as a refused write, and the image must still count as uncompressed.
TEST_F(Compressing, StoppingBetweenLevelsKeepsTheOldContent)
{
    CTestImporter plain(&m_db, 0, 0);
    const CUUID uuid = Import(plain, "stopped.png", WritePng(Pattern(8, 8)));
    ASSERT_FALSE(uuid.IsNull());
    CVDBFile file(&m_db);
    ASSERT_EQ(file.Open(uuid, 0x1000, -1, nullptr, 0), 0);
    CTestImporter importer(&m_db, 0x20005, 0);
    importer.stopAt = 2;
    EXPECT_EQ(importer.Compress(file, 5), CImageImporter::eMipmapWriteError);
    file.Close(nullptr, false);
    EXPECT_EQ(importer.IsCompressedImage(uuid, nullptr), 0);

    // An import stopped so creates nothing.
    CTestImporter stopped(&m_db, CImageImporter::kFlagCompress | CImageImporter::kFlagMipmaps | 1, 0);
    stopped.stopAt = 1;
    EXPECT_TRUE(Import(stopped, "never.png", WritePng(Pattern(8, 8))).IsNull());
    // A null uuid from Import is not enough: the name must not be left behind in the folder
    // either.
    EXPECT_TRUE(m_db.GetUuid(m_images, "never.png").IsNull());
}

TEST_F(Compressing, TheExternalFilesFlagsCompressWithMipmapsAndPreview)
{
    struct Case
    {
        unsigned long compression;
        const char* format;
        // With compression, 8 x 8 gives the four levels 8, 4, 2 and 1. Without it the importer
        // gets no flags at all, and a single rgba8 level remains.
        std::uint32_t levels;
    } cases[] = {{1, "dxt1", 4}, {3, "dxt5", 4}, {5, "dxt5", 4}, {0, "rgba8", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compression);
        // 0 when there is no compression, else the mode with 0x32000.
        CTestImporter importer(&m_db, c.compression == 0 ? 0 : (c.compression | 0x32000), CImageImporter::eQualityHigh);
        const std::string name = "flags" + std::to_string(c.compression) + ".png";
        const CUUID uuid = Import(importer, name, WritePng(Blocks(8, 8, "full")));
        ASSERT_FALSE(uuid.IsNull()) << importer.GetLastError();
        const std::vector<SStoredUnit> units = ReadUnits(uuid);
        ASSERT_EQ(units.size(), c.levels);
        EXPECT_EQ(Attribute(units[0], "format"), c.format);
        CVDBFile file(&m_db);
        ASSERT_EQ(file.Open(uuid), 0);
        CVPBM preview;
        // A preview is expected exactly when the compression flags were passed; the plain import
        // must have none.
        EXPECT_EQ(file.GetIcon(preview), c.compression != 0);
    }
}

// A number such as 42 must import as well as the others. Each block has a single colour, so the
// quality setting has little to spoil: what is left is mainly rounding, as DXT1 keeps red and blue
// in five bits, in steps of about 8.
TEST_F(Compressing, EveryQualityGivesTheBlocksColours)
{
    for (const unsigned long quality : {0ul, 5ul, 6ul, 42ul}) {
        SCOPED_TRACE(quality);
        CTestImporter importer(&m_db, CImageImporter::kFlagCompress | CImageImporter::eCompressionDXT1, quality);
        const SPixels source = Blocks(8, 4, "none");
        const CUUID uuid = Import(importer, "q" + std::to_string(quality) + ".png", WritePng(source));
        ASSERT_FALSE(uuid.IsNull()) << importer.GetLastError();
        // at(0) throws when no unit was stored, which fails the test instead of reading past the
        // end of the vector.
        const Bytes pixels = Pixels(ReadUnits(uuid).at(0));
        ASSERT_EQ(pixels.size(), source.rgba.size());
        for (std::size_t i = 0; i < pixels.size(); ++i)
            ASSERT_LE(std::abs(int(pixels[i]) - int(source.rgba[i])), 8) << "byte " << i;
    }
}

} // namespace
} // namespace kez::test
