/*
 * Checks the image importer from end to end: generated PNG and JPEG bytes are written to disk,
 * imported into an embedded server and read back as stored units. Successful imports are judged by
 * pixels, attributes, checksums and previews, refused ones by the error text and by what the
 * folder holds afterwards. Tables of cases run under SCOPED_TRACE, so a failure names its case.
 * The cases of one test share a server and folder, so names must differ unless a clash is what is
 * being tested.
 */
#include "ImagingFixture.h"

#include "base/platform/dbcommon/MD5.h"

#include <cstdlib>

namespace kez::test {
namespace {

using Importing = ImagingFixture;

// The digest can be read only after finalize, which processes the last partial block.
std::string Md5Hex(const Bytes& bytes)
{
    MD5 md5;
    md5.update(bytes.data(), bytes.size());
    md5.finalize();
    return md5.hex_digest(false);
}

// The stored picture of an uncompressed import, as the pixels it should hold.
void ExpectPixels(const SStoredUnit& unit, const SPixels& expected, int tolerance)
{
    // The sizes are compared first because the loop indexes both buffers. A failed ASSERT leaves
    // only this function; the calling test goes on.
    ASSERT_EQ(unit.bytes.size(), expected.rgba.size());
    for (std::size_t i = 0; i < expected.rgba.size(); ++i)
        ASSERT_LE(std::abs(int(unit.bytes[i]) - int(expected.rgba[i])), tolerance) << "byte " << i;
}

TEST_F(Importing, EachPngKindStoresItsPixels)
{
    const SPixels rgba = Pattern(4, 4, "full");
    SPixels rgb = Pattern(4, 4);
    // A grey value comes back in red, green and blue alike, because the stored format is rgba8, so
    // the expected grey pictures have three equal channels.
    SPixels grey = rgb;
    for (std::size_t i = 0; i < grey.rgba.size(); i += 4)
        grey.rgba[i + 1] = grey.rgba[i + 2] = grey.rgba[i];
    SPixels greyAlpha = rgba;
    for (std::size_t i = 0; i < greyAlpha.rgba.size(); i += 4)
        greyAlpha.rgba[i + 1] = greyAlpha.rgba[i + 2] = greyAlpha.rgba[i];
    const SPixels bilevel = Pattern(4, 4, "bilevel");
    // source and expected are references, so the pictures above must outlive the table.
    struct Case
    {
        const char* name;
        EPngKind kind;
        const SPixels& source;
        const SPixels& expected;
        const char* alpha;
        int reduceAsked;
    } cases[] = {
        {"rgba.png", EPngKind::rgba8, rgba, rgba, "full", 0},
        {"rgb.png", EPngKind::rgb8, rgb, rgb, "none", 0},
        {"grey.png", EPngKind::grey8, grey, grey, "none", 0},
        {"greyalpha.png", EPngKind::greyAlpha8, greyAlpha, greyAlpha, "full", 0},
        {"palette.png", EPngKind::paletteTrns, bilevel, bilevel, "bilevel", 0},
        {"deep.png", EPngKind::rgba16, rgba, rgba, "full", 1},
    };
    // A new importer for each case starts the counters at zero. Only the 16-bit file asks to
    // reduce its depth; the default answer is yes, and the result must equal the 8-bit source
    // exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestImporter importer(&m_db, 0, 0);
        const Bytes file = WritePng(c.source, c.kind);
        const CUUID uuid = Import(importer, c.name, file);
        // The error text is null when nothing went wrong, so it is replaced by an empty text
        // before being streamed.
        ASSERT_FALSE(uuid.IsNull()) << (importer.GetLastError() ? importer.GetLastError() : "");
        EXPECT_EQ(importer.GetLastError(), nullptr);
        EXPECT_EQ(importer.reduceAsked, c.reduceAsked);
        EXPECT_EQ(importer.imported, std::vector<CUUID>{uuid});
        EXPECT_EQ(m_db.GetUuid(m_images, c.name), uuid);
        EXPECT_EQ(m_db.GetTypeEx(uuid), kTypeImage);
        const std::vector<SStoredUnit> units = ReadUnits(uuid);
        ASSERT_EQ(units.size(), 1u);
        // The list is compared as a whole, so an attribute that is added, missing or moved fails
        // the test.
        EXPECT_EQ(units[0].attributes,
                  (std::vector<std::string>{"kez-image=1", "format=rgba8", "level=0", "width=4", "height=4", "levels=1",
                                            std::string("alpha=") + c.alpha, "source=png"}));
        ExpectPixels(units[0], c.expected, 0);
    }
}

// The new object must carry the UUID passed in, and its original checksum must be the MD5 of the
// file on disk, not of the decoded pixels.
TEST_F(Importing, KeepsTheFilesMd5AndTheUuidGiven)
{
    CTestImporter importer(&m_db, 0, 0);
    importer.SetDestinationFolder("/Images");
    const Bytes file = WritePng(Pattern(3, 2));
    const std::uint8_t tail[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const CUUID wanted(0x12345678u, 0x1234, 0x5678, tail);
    CUUID created;
    ASSERT_TRUE(importer.Import(WriteFile("given.png", file).c_str(), false, nullptr, wanted, &created))
        << importer.GetLastError();
    EXPECT_EQ(created, wanted);
    // The checksum is read from the engine's object record, using the session of the connection
    // already logged in.
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(m_db.GetEngineSession(engine, session));
    kez::engine::ObjectRecord object;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->GetObject(session, created, CUUID(), object, error)) << error.GetText();
    EXPECT_EQ(object.originalChecksum, Md5Hex(file));
}

// A checksum is first learned by importing the same bytes under another name, then passed along as
// the expected one. This works only because the checksum does not depend on the file's name.
TEST_F(Importing, ChecksumGivenMustMatchTheStoredContent)
{
    const Bytes file = WritePng(Pattern(2, 2));
    CTestImporter probe(&m_db, 0, 0);
    const CUUID first = Import(probe, "first.png", file);
    ASSERT_FALSE(first.IsNull());
    const CCRC64 right = m_db.GetCheckSum(first);
    const std::string path = WriteFile("second.png", file);
    // The mismatch goes first: if it left a file behind, the matching pass would meet an existing
    // name with overwriting off and fail.
    for (const bool matches : {false, true}) {
        SCOPED_TRACE(matches);
        CTestImporter importer(&m_db, 0, 0);
        importer.SetDestinationFolder("/Images");
        const CCRC64 given = matches ? right : CCRC64(1, 2);
        EXPECT_EQ(importer.Import(path.c_str(), false, &given, CUUID(), nullptr), matches);
        EXPECT_EQ(m_db.GetUuid(m_images, "second.png").IsNull(), !matches);
    }
    // Replacing checks the new content before it is written.
    const std::string changed = WriteFile("first.png", WritePng(Pattern(3, 3)));
    // Again the mismatch goes first, while the old picture is still in place. The reference import
    // needs a different name in each pass, because it does not overwrite.
    for (const bool matches : {false, true}) {
        SCOPED_TRACE(matches);
        CTestImporter reference(&m_db, 0, 0);
        const CUUID other = Import(reference, matches ? "third.png" : "fourth.png", WritePng(Pattern(3, 3)));
        const CCRC64 given = matches ? m_db.GetCheckSum(other) : CCRC64(3, 4);
        CTestImporter importer(&m_db, 0, 0);
        importer.SetDestinationFolder("/Images");
        CUUID created;
        EXPECT_EQ(importer.Import(changed.c_str(), true, &given, CUUID(), &created), matches);
        EXPECT_EQ(m_db.GetCheckSum(first) == given, matches);
        // At four bytes per pixel the replaced 3 x 3 picture takes 36 bytes, and the untouched 2 x
        // 2 one takes 16.
        EXPECT_EQ(ReadUnits(first).at(0).bytes.size(), matches ? 36u : 16u);
    }
}

// "named.png" holds JPEG data and must still be stored with the source "jpeg", so the content
// decides, not the extension.
TEST_F(Importing, JpegImportsByContentWhateverItsName)
{
    const SPixels pixels = Pattern(4, 4);
    SPixels grey = pixels;
    for (std::size_t i = 0; i < grey.rgba.size(); i += 4)
        grey.rgba[i + 1] = grey.rgba[i + 2] = grey.rgba[i];
    struct Case
    {
        const char* name;
        EJpegKind kind;
    } cases[] = {{"photo.jpg", EJpegKind::rgb},
                 {"named.png", EJpegKind::rgb},
                 {"grey.jpeg", EJpegKind::grey},
                 {"print.jpg", EJpegKind::cmyk}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool isGrey = c.kind == EJpegKind::grey;
        CTestImporter importer(&m_db, 0, 0);
        const CUUID uuid = Import(importer, c.name, WriteJpeg(isGrey ? grey : pixels, c.kind));
        ASSERT_FALSE(uuid.IsNull()) << importer.GetLastError();
        const std::vector<SStoredUnit> units = ReadUnits(uuid);
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(Attribute(units[0], "source"), "jpeg");
        EXPECT_EQ(Attribute(units[0], "alpha"), "none");
        // JPEG is lossy, so each byte may be off by up to 12, where the PNG test allows no
        // difference.
        ExpectPixels(units[0], isGrey ? grey : pixels, 12);
    }
}

// Each refusal must give its error, leave no entry in the folder and report no import.
TEST_F(Importing, RefusesWhatItCannotRead)
{
    const Bytes png = WritePng(Pattern(4, 4));
    const Bytes truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    // A text chunk after the header that claims far more than the file holds.
    Bytes overlong = png;
    // A big-endian length of 0x73737373, about 1.9 billion bytes, then the type tEXt and only
    // seven more bytes.
    const Bytes claim = {0x73, 0x73, 0x73, 0x73, 't', 'E', 'X', 't', 'k', 0, 'v', 0, 0, 0, 0};
    // Offset 33 is the first place after the header chunk: 8 bytes of signature, then 4 + 4 + 13 +
    // 4 for IHDR.
    overlong.insert(overlong.begin() + 33, claim.begin(), claim.end());
    const Bytes jpeg = WriteJpeg(Pattern(4, 4));
    const Bytes truncatedJpeg(jpeg.begin(), jpeg.begin() + 40);
    const Bytes psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0};
    const Bytes junk = {'h', 'e', 'l', 'l', 'o'};
    // The cases cover damaged data, oversized pictures, unsupported formats and unknown content.
    // PSD is recognised by its extension even with junk inside, and by its leading bytes under
    // another extension. The 16000 x 4000 header passes the size limits and must fail for its
    // missing image data instead.
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* error; // the start of the text
    } cases[] = {
        {"cut.png", truncated, "The PNG file is damaged: "},
        {"overlong.png", overlong, "The PNG file is damaged: a chunk runs past the end of the file"},
        {"cut.jpg", truncatedJpeg, "The JPEG file is damaged: "},
        {"huge.png", PngHeaderOnly(100000, 100000), "The image is too large (100000 x 100000 pixels)."},
        {"wide.png", PngHeaderOnly(20000, 2), "The image is too large (20000 x 2 pixels)."},
        {"hollow.png", PngHeaderOnly(16000, 4000), "The PNG file is damaged: the image data is too short for its size"},
        {"layers.psd", junk, "The PSD format is not supported."},
        {"layers.bin", psd, "The PSD format is not supported."},
        {"drawing.pic", junk, "The PIC format is not supported."},
        {"drawing.PCT", junk, "The PCT format is not supported."},
        {"notes.png", junk, "Unknown image file type."},
        {"empty.png", {}, "Unknown image file type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestImporter importer(&m_db, CImageImporter::kFlagCompress | CImageImporter::eCompressionAuto, 0);
        EXPECT_TRUE(Import(importer, c.name, c.bytes).IsNull());
        // ASSERT, because the next line builds a string from this pointer.
        ASSERT_NE(importer.GetLastError(), nullptr);
        EXPECT_EQ(std::string(importer.GetLastError()).rfind(c.error, 0), 0u) << importer.GetLastError();
        EXPECT_TRUE(m_db.GetUuid(m_images, c.name).IsNull());
        EXPECT_TRUE(importer.imported.empty());
    }
}

// One importer serves all steps, so each call must replace the error of the call before, and a
// success must clear it.
TEST_F(Importing, MissingFileAndFolderAreNamed)
{
    CTestImporter importer(&m_db, 0, 0);
    const std::string missing = (m_dir / "absent.png").string();
    EXPECT_FALSE(importer.Import(missing.c_str(), false, nullptr, CUUID(), nullptr));
    EXPECT_STREQ(importer.GetLastError(), ("The file '" + missing + "' cannot be read.").c_str());

    // Above the cap: refused by its size, before anything is read (a sparse file).
    const std::string large = (m_dir / "large.png").string();
    // The file begins with a valid PNG, so its size is the only reason to refuse it. One byte over
    // the cap is the smallest size that must fail.
    WriteFile("large.png", WritePng(Pattern(2, 2)));
    std::filesystem::resize_file(large, CImageImporter::kMaxFileBytes + 1);
    EXPECT_FALSE(importer.Import(large.c_str(), false, nullptr, CUUID(), nullptr));
    EXPECT_STREQ(importer.GetLastError(), ("The file '" + large + "' is too large to import.").c_str());

    const std::string path = WriteFile("tile.png", WritePng(Pattern(2, 2)));
    importer.SetDestinationFolder("/Images/Nowhere");
    EXPECT_FALSE(importer.Import(path.c_str(), false, nullptr, CUUID(), nullptr));
    EXPECT_STREQ(importer.GetLastError(), "The destination folder '/Images/Nowhere' does not exist.");

    // A folder named without its leading '/' or with a trailing one; the top level (an empty
    // path or "/") holds no files, which the server tells.
    struct Case
    {
        const char* folder;
        const char* name;
        bool imported;
    } cases[] = {{"Images", "a.png", true}, {"/Images/", "b.png", true}, {"", "c.png", false}, {"/", "d.png", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        importer.SetDestinationFolder(c.folder);
        const std::string file = WriteFile(c.name, WritePng(Pattern(2, 2)));
        EXPECT_EQ(importer.Import(file.c_str(), false, nullptr, CUUID(), nullptr), c.imported);
        EXPECT_EQ(importer.GetLastError() == nullptr, c.imported);
        // A refused file is looked for at the top level, where it would have gone, and an accepted
        // one in "/Images".
        EXPECT_EQ(m_db.GetUuid(c.imported ? m_images : CUUID(), c.name).IsNull(), !c.imported);
    }
}

// The question may be asked only when overwriting is on and the existing entry is an image, so
// "off.png" and "other.png" expect no question. Replacement needs a yes as well.
TEST_F(Importing, ReplacesOnlyAnImageWithOverwriteAndConsent)
{
    const Bytes before = WritePng(Pattern(2, 2));
    const Bytes after = WritePng(Pattern(3, 3));
    struct Case
    {
        const char* name;
        bool overwrite;
        bool consent;
        bool existingIsImage;
        bool replaced;
        int asked;
    } cases[] = {
        {"off.png", false, true, true, false, 0},
        {"refused.png", true, false, true, false, 1},
        {"on.png", true, true, true, true, 1},
        {"other.png", true, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUUID existing;
        if (c.existingIsImage) {
            CTestImporter first(&m_db, 0, 0);
            existing = Import(first, c.name, before);
        } else {
            // A folder of the same name stands for an existing entry that is not an image.
            existing = m_db.AddFolder(m_images, c.name);
        }
        ASSERT_FALSE(existing.IsNull());
        CTestImporter importer(&m_db, 0, 0);
        importer.replace = c.consent;
        const CUUID result = Import(importer, c.name, after, c.overwrite);
        EXPECT_EQ(importer.replaceAsked, c.asked);
        // The name must lead to the same UUID in every case: replacing changes the content, not
        // the identity.
        EXPECT_EQ(m_db.GetUuid(m_images, c.name), existing);
        if (c.replaced) {
            EXPECT_EQ(result, existing);
            EXPECT_EQ(importer.GetLastError(), nullptr);
        } else {
            EXPECT_TRUE(result.IsNull());
            EXPECT_NE(importer.GetLastError(), nullptr);
        }
        // The width tells which picture is stored, 2 for the old and 3 for the new. The folder
        // case has no units to read.
        if (c.existingIsImage) {
            const std::vector<SStoredUnit> units = ReadUnits(existing);
            ASSERT_EQ(units.size(), 1u);
            EXPECT_EQ(Attribute(units[0], "width"), c.replaced ? "3" : "2");
        }
    }
}

// A 16-bit file raises the question once; answering no has to stop the import before anything is
// stored.
TEST_F(Importing, ReducingTheDepthCanBeRefused)
{
    CTestImporter importer(&m_db, 0, 0);
    importer.reduce = false;
    EXPECT_TRUE(Import(importer, "deep.png", WritePng(Pattern(2, 2), EPngKind::rgba16)).IsNull());
    EXPECT_EQ(importer.reduceAsked, 1);
    EXPECT_TRUE(m_db.GetUuid(m_images, "deep.png").IsNull());
}

// The longer side shrinks to 128 and the other follows in proportion: 300 x 150 gives 128 x 64.
// Smaller pictures are not enlarged. For 1 x 200 the width would be 0.64, and the test expects 1,
// so a side must not drop to zero.
TEST_F(Importing, PreviewFitsIn128Pixels)
{
    struct Case
    {
        std::uint32_t width, height, previewWidth, previewHeight;
    } cases[] = {{300, 150, 128, 64}, {20, 10, 20, 10}, {1, 200, 1, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        CTestImporter importer(&m_db, CImageImporter::kFlagPreview, 0);
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        const CUUID uuid = Import(importer, name, WritePng(Pattern(c.width, c.height)));
        ASSERT_FALSE(uuid.IsNull()) << importer.GetLastError();
        CVDBFile file(&m_db);
        ASSERT_EQ(file.Open(uuid), 0);
        CVPBM preview;
        ASSERT_TRUE(file.GetIcon(preview));
        EXPECT_EQ(preview.GetWidth(), c.previewWidth);
        EXPECT_EQ(preview.GetHeight(), c.previewHeight);
        EXPECT_EQ(preview.GetBitsPerPixel(), 32u);
    }
    // Without the preview flag the file must have no icon at all.
    CTestImporter without(&m_db, 0, 0);
    const CUUID plain = Import(without, "plain.png", WritePng(Pattern(2, 2)));
    CVDBFile file(&m_db);
    ASSERT_EQ(file.Open(plain), 0);
    CVPBM preview;
    EXPECT_FALSE(file.GetIcon(preview));
}

} // namespace
} // namespace kez::test
