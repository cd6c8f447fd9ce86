/*
 * Runs image files made in memory through an importer and checks what ends up in the database.
 * Pixel patterns are encoded to file bytes, Import takes those bytes with a file name, and the
 * resulting UUID leads through ReadUnits to the stored attributes and RGBA bytes, or is null when
 * the import was refused. The tests are tables of cases: files that must come back with their
 * pixels, files with 16-bit channels that need consent, and broken files. Each case builds its own
 * importer, so an error text or question count cannot carry over from the case before.
 */
#include "ImagingFixture.h"

#include <cstdlib>

namespace kez::test {
namespace {

using Formats = ImagingFixture;

TEST_F(Formats, EachFormatImportsItsPixels)
{
    const SPixels colour = Pattern(4, 4);
    const SPixels full = Pattern(4, 4, "full");
    const SPixels bilevel = Pattern(4, 4, "bilevel");
    // One-channel files can only return equal red, green and blue, so they are compared with this
    // copy instead of the coloured pattern.
    const SPixels grey = Grey(Pattern(4, 4));
    // Two colours for one bit per pixel; an odd size for padded rows.
    SPixels two = Pattern(5, 3);
    // Pixels 0, 3, 6 and so on turn white and the rest black; alpha stays 255. Five pixels at one
    // bit fill only part of a byte, so each row also has unused bits.
    for (std::size_t i = 0; i < two.rgba.size(); i += 4)
        two.rgba[i] = two.rgba[i + 1] = two.rgba[i + 2] = (i / 4) % 3 == 0 ? 255 : 0;
    // At 24 bits a row takes 15 bytes, which BMP pads to 16. The alpha ramp runs from 40 to 222
    // and never reaches 255, so cases whose file drops alpha must expect Opaque(odd).
    const SPixels odd = Pattern(5, 3, "full");
    // TGA's 16 bits keep 5 of each channel.
    SPixels coarse = Pattern(4, 4, "bilevel");
    // Keeps the top 5 bits and spreads them over 0 to 255 again: 70 >> 3 is 8, and 8 * 255 / 31
    // gives 65. Since 65 >> 3 is 8 again, encoding the result loses nothing more and the case can
    // demand an exact match. Alpha bytes are skipped because they are already 0 or 255.
    for (std::size_t i = 0; i < coarse.rgba.size(); ++i)
        if (i % 4 != 3)
            coarse.rgba[i] = static_cast<std::uint8_t>((coarse.rgba[i] >> 3) * 255 / 31);

    struct Case
    {
        const char* name;
        Bytes bytes;
        // A reference, so the pixels must outlive the table. Temporaries such as Pattern(5, 11)
        // do, because brace initialization of an aggregate extends their life to that of the
        // array; giving Case a constructor would end that and leave the reference dangling.
        const SPixels& expected;
        const char* source;
        const char* alpha;
        // Largest difference accepted in a colour byte; alpha has to match exactly whatever this
        // says.
        int tolerance;
    } cases[] = {
        {"rgb.tif", WriteTiff(colour, false), colour, "tiff", "none", 0},
        {"rgba.tiff", WriteTiff(full, true), full, "tiff", "full", 4},
        {"bilevel.tif", WriteTiff(bilevel, true), bilevel, "tiff", "bilevel", 0},
        {"flat.gif", WriteGif(colour), colour, "gif", "none", 0},
        {"holes.gif", WriteGif(bilevel), bilevel, "gif", "bilevel", 0},
        {"laced.gif", WriteGif(Pattern(5, 11), true), Pattern(5, 11), "gif", "none", 0},
        {"up24.bmp", WriteBmp(colour, 24, false), colour, "bmp", "none", 0},
        {"down24.bmp", WriteBmp(odd, 24, true), Opaque(odd), "bmp", "none", 0},
        {"alpha32.bmp", WriteBmp(full, 32, false), full, "bmp", "full", 0},
        {"opaque32.bmp", WriteBmp(Opaque(odd), 32, true), Opaque(odd), "bmp", "none", 0},
        {"masks32.bmp", WriteBmp(full, 32, false, EBmpKind::bitfields), full, "bmp", "full", 0},
        {"index8.bmp", WriteBmp(colour, 8, false), colour, "bmp", "none", 0},
        {"index4.bmp", WriteBmp(colour, 4, true), colour, "bmp", "none", 0},
        {"index1.bmp", WriteBmp(two, 1, false), two, "bmp", "none", 0},
        {"rle8.bmp", WriteBmp(odd, 8, false, EBmpKind::rle8), Opaque(odd), "bmp", "none", 0},
        {"rle4.bmp", WriteBmp(Opaque(odd), 4, false, EBmpKind::rle4), Opaque(odd), "bmp", "none", 0},
        {"t2-24.tga", WriteTga(colour, 2, 24, false), colour, "tga", "none", 0},
        {"t2-32.tga", WriteTga(full, 2, 32, true), full, "tga", "full", 0},
        {"t2-16.tga", WriteTga(coarse, 2, 16, false), coarse, "tga", "bilevel", 0},
        {"t1.tga", WriteTga(colour, 1, 8, false), colour, "tga", "none", 0},
        {"t3.tga", WriteTga(grey, 3, 8, true), grey, "tga", "none", 0},
        {"t9.tga", WriteTga(colour, 9, 8, false), colour, "tga", "none", 0},
        {"t10.tga", WriteTga(Pattern(4, 4, "bilevel"), 10, 32, false), bilevel, "tga", "bilevel", 0},
        {"t10-flat.tga", WriteTga(Opaque(Pattern(4, 4)), 10, 24, true), colour, "tga", "none", 0},
        {"t11.TGA", WriteTga(grey, 11, 8, false), grey, "tga", "none", 0},
        {"rgb.sgi", WriteSgi(colour, 3, false), colour, "sgi", "none", 0},
        {"rgba.rgb", WriteSgi(odd, 4, true), odd, "sgi", "full", 0},
        {"grey.bw", WriteSgi(grey, 1, true), grey, "sgi", "none", 0},
        {"deep.sgi", WriteSgi(full, 4, false, 2), full, "sgi", "full", 0},
        {"deep-rle.sgi", WriteSgi(colour, 3, true, 2), colour, "sgi", "none", 0},
        {"tiff-named.png", WriteTiff(colour, false), colour, "tiff", "none", 0},
    };
    for (const Case& c : cases) {
        // Adds the case name to failure messages, since all rows fail at the same lines. A failed
        // ASSERT below leaves the whole test, so later rows do not run then.
        SCOPED_TRACE(c.name);
        CTestImporter importer(&m_db, 0, 0);
        const CUUID uuid = Import(importer, c.name, c.bytes);
        ASSERT_FALSE(uuid.IsNull()) << importer.GetLastError();
        const std::vector<SStoredUnit> units = ReadUnits(uuid);
        ASSERT_EQ(units.size(), 1u);
        // The source must follow the content and not the name: tiff-named.png holds TIFF bytes and
        // expects "tiff".
        EXPECT_EQ(Attribute(units[0], "source"), c.source);
        EXPECT_EQ(Attribute(units[0], "alpha"), c.alpha);
        EXPECT_EQ(Attribute(units[0], "width"), std::to_string(c.expected.width));
        EXPECT_EQ(Attribute(units[0], "height"), std::to_string(c.expected.height));
        // The loop below indexes the stored bytes by the expected size, so a mismatch has to stop
        // the test here.
        ASSERT_EQ(units[0].bytes.size(), c.expected.rgba.size());
        // The index i - i % 4 + 3 is the alpha byte of the same pixel: for i = 9 it is 11. Only
        // colour bytes are skipped under alpha 0; the alpha byte itself is still compared.
        for (std::size_t i = 0; i < c.expected.rgba.size(); ++i) {
            // Colour under alpha 0 is not kept by every format.
            if (i % 4 != 3 && c.expected.rgba[i - i % 4 + 3] == 0)
                continue;
            const int tolerance = i % 4 == 3 ? 0 : c.tolerance;
            ASSERT_LE(std::abs(int(units[0].bytes[i]) - int(c.expected.rgba[i])), tolerance) << "byte " << i;
        }
    }
}

TEST_F(Formats, DeepChannelsAskBeforeTheyAreReduced)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        int asked;
    } cases[] = {{"deep.sgi", WriteSgi(Pattern(2, 2), 3, false, 2), 1},
                 {"flat.sgi", WriteSgi(Pattern(2, 2), 3, false), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestImporter importer(&m_db, 0, 0);
        // Makes the importer decline the reduction. The 16-bit file must then give a null UUID
        // after exactly one question, while the 8-bit file imports without being asked about.
        importer.reduce = false;
        EXPECT_EQ(Import(importer, c.name, c.bytes).IsNull(), c.asked == 1);
        EXPECT_EQ(importer.reduceAsked, c.asked);
    }
}

TEST_F(Formats, DamagedFilesAreRefusedWithTheirFormat)
{
    // Works on a copy and only ever shortens it; without the min, a keep beyond the end would grow
    // the file with zero bytes.
    const auto cut = [](Bytes bytes, std::size_t keep) {
        bytes.resize(std::min(bytes.size(), keep));
        return bytes;
    };
    const Bytes rleBmp = WriteBmp(Pattern(4, 4), 8, false, EBmpKind::rle8);
    // Four rows of 10 bytes and a 2-byte end marker make 42 bytes of run-length data; taking off
    // 32 leaves the first 10.
    const std::size_t rleOneRow = rleBmp.size() - 2 - 3 * 10; // one row of 4 runs and its end, no end marker
    Bytes wideBmp = WriteBmp(Pattern(4, 4), 24, false);
    // Little-endian 0x000186A0 is 100000. The fourth byte of each field is already 0 for a size of
    // 4.
    wideBmp[18] = 0xA0; // width 100000
    wideBmp[19] = 0x86;
    wideBmp[20] = 0x01;
    wideBmp[22] = 0xA0; // height 100000
    wideBmp[23] = 0x86;
    wideBmp[24] = 0x01;
    Bytes hugeTga = WriteTga(Pattern(4, 4), 2, 24, false);
    // Width and height are 16-bit fields, so this sets both to their maximum, 65535.
    hugeTga[12] = hugeTga[13] = hugeTga[14] = hugeTga[15] = 0xFF;
    // Within the caps, with far too few bytes for its run-length packets.
    Bytes hollowTga = WriteTga(Pattern(4, 4), 10, 32, false);
    // These are 67108864 pixels. A packet covers at most 128 of them in 5 bytes, so a complete
    // file needs at least 2621440 bytes.
    hollowTga[12] = 0x00;
    hollowTga[13] = 0x40; // width 16384
    hollowTga[14] = 0x00;
    hollowTga[15] = 0x10; // height 4096
    Bytes badRow = WriteSgi(Pattern(4, 4), 3, true);
    // Row starts follow the 512-byte header as big-endian 32-bit numbers, so this is the top byte
    // of the first one and moves it past 2130000000.
    badRow[512] = 0x7F; // the first row starts far outside
    Bytes badTga = WriteTga(Pattern(4, 4), 7, 24, false);
    // The cuts end at different depths: 100 bytes stop inside the 512-byte SGI header, while 540
    // leave 28 of the 48 pixel bytes.
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"cut.tif", cut(WriteTiff(Pattern(4, 4), false), 60), "The TIFF file is damaged: "},
        {"cut.gif", cut(WriteGif(Pattern(4, 4)), 30), "The GIF file is damaged: "},
        {"head.gif", cut(WriteGif(Pattern(4, 4)), 8), "The GIF file is damaged: "},
        {"cut.bmp", cut(WriteBmp(Pattern(4, 4), 24, false), 70), "The BMP file is damaged: "},
        {"head.bmp", cut(WriteBmp(Pattern(4, 4), 24, false), 20), "The BMP file is damaged: "},
        {"cut-rle.bmp", cut(rleBmp, rleOneRow), "The BMP file is damaged: the run-length data ends early"},
        {"wide.bmp", wideBmp, "The image is too large (100000 x 100000 pixels)."},
        {"cut.tga", cut(WriteTga(Pattern(4, 4), 2, 32, false), 40), "The TGA file is damaged: "},
        {"cut-rle.tga", cut(WriteTga(Pattern(4, 4), 10, 32, false), 30), "The TGA file is damaged: "},
        {"type7.tga", badTga, "The TGA file is damaged: "},
        {"hollow.tga", hollowTga, "The TGA file is damaged: the run-length data ends early"},
        {"huge.tga", hugeTga, "The image is too large (65535 x 65535 pixels)."},
        {"cut.sgi", cut(WriteSgi(Pattern(4, 4), 3, false), 540), "The SGI file is damaged: "},
        {"row.sgi", badRow, "The SGI file is damaged: "},
        {"head.sgi", cut(WriteSgi(Pattern(4, 4), 3, false), 100), "The SGI file is damaged: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestImporter importer(&m_db, 0, 0);
        EXPECT_TRUE(Import(importer, c.name, c.bytes).IsNull());
        // Building a std::string from a null pointer is undefined, so this check must come first.
        ASSERT_NE(importer.GetLastError(), nullptr);
        // With position 0, rfind can match only at the start, so this tests a prefix. Entries
        // ending in a colon and a space leave the detail open.
        EXPECT_EQ(std::string(importer.GetLastError()).rfind(c.error, 0), 0u) << importer.GetLastError();
        // A refused file must leave nothing under its name.
        EXPECT_TRUE(m_db.GetUuid(m_images, c.name).IsNull());
    }
}

} // namespace
} // namespace kez::test
