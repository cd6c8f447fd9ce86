/*
 * Makes the demo's files as byte arrays in memory. Texture, Plate and Board paint raw RGB
 * pictures, which Png, Tga and Jpeg encode and Icon samples down. Sound, Clip, Font and Geometry
 * take lengths and shapes from Hash of a name, most of them through a Mixer seeded with it, and
 * lay out their formats with the byte-order helpers. The methods share no state and can be called
 * in any order. A change to the arithmetic changes the bytes that the same name yields.
 */
#include "DemoContent.h"

#include <cstdio>
// libjpeg's header needs the standard types declared first.
#include <csetjmp>
#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace kez::qzserver {

namespace {

using Bytes = DemoContent::Bytes;

void Be32(Bytes& out, std::uint32_t value)
{
    // The signed counter ends the loop at -8; an unsigned one would wrap and go on. 0x200 comes
    // out as 00 00 02 00.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void Be16(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void Le32(Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void Le16(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Append(Bytes& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// Exactly four characters are taken from type. The length field counts data alone, while the
// checksum covers type and data but not the length, which is why start is taken after the length
// is written.
void PngChunk(Bytes& out, const char* type, const Bytes& data)
{
    Be32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    Append(out, std::string_view(type, 4));
    out.insert(out.end(), data.begin(), data.end());
    Be32(out, static_cast<std::uint32_t>(::crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A value that rises from 0 to 255 and falls back over a period of 2 * 256 / step.
std::uint32_t Triangle(std::uint32_t phase)
{
    phase &= 511;
    return phase < 256 ? phase : 511 - phase;
}

std::uint8_t Clamp(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// SplitMix64: a counter that advances by a fixed step, its value scrambled into each output. Equal
// seeds give equal sequences, since unsigned 64-bit arithmetic wraps the same way on any platform.
class Mixer
{
public:
    explicit Mixer(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t m_state;
};

// manager must stay the first member: libjpeg hands back a pointer to it, and JpegFailed casts
// that pointer to the whole struct to reach jump.
struct SJpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's own error_exit, which ends the process. It must not return, as the library
// does not expect to go on after an error.
void JpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<SJpegError*>(info->err)->jump, 1);
}

// Plain C state only between setjmp and longjmp: nothing here needs a destructor.
bool CompressJpeg(const DemoContent::SPicture& picture, int quality, unsigned char** buffer, unsigned long* size)
{
    jpeg_compress_struct info;
    SJpegError failure;
    // The error manager and setjmp come before jpeg_create_compress, because that call may already
    // report an error.
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = JpegFailed;
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = picture.width;
    info.image_height = picture.height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; the quality comes after, because
    // jpeg_set_defaults would overwrite its tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.rgb.data() + std::size_t(info.next_scanline) * picture.width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

std::uint64_t DemoContent::Hash(std::string_view text)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : text) {
        // Without the cast a byte above 127 would be negative where char is signed and would
        // change the upper bits too, so the hash would differ between platforms.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Returns empty bytes when zlib fails. rgb must hold width * height * 3 bytes. Each row becomes
// one filter byte and its filtered pixels, and the rows together one zlib stream in a single IDAT
// chunk.
DemoContent::Bytes DemoContent::Png(const SPicture& picture)
{
    const std::size_t stride = std::size_t(picture.width) * 3;
    Bytes rows;
    rows.reserve((stride + 1) * picture.height);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.rgb.data() + y * stride;
        rows.push_back(1); // Sub: each byte less the one a pixel to its left
        // Differences are taken from the source row, not from filtered bytes, and wrap modulo 256.
        // The first pixel has no left neighbour and stays as it is: 10 20 30, 12 19 30 is stored
        // as 10 20 30, 2 255 0.
        for (std::size_t i = 0; i < stride; ++i)
            rows.push_back(static_cast<std::uint8_t>(row[i] - (i >= 3 ? row[i - 3] : 0)));
    }
    uLongf packedSize = ::compressBound(static_cast<uLong>(rows.size()));
    Bytes packed(packedSize);
    if (::compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK)
        return {};
    // compress2 has replaced the upper bound in packedSize by the true length.
    packed.resize(packedSize);

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    Be32(header, picture.width);
    Be32(header, picture.height);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, adaptive filters, no interlace
    PngChunk(out, "IHDR", header);
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", {});
    return out;
}

DemoContent::Bytes DemoContent::Tga(const SPicture& picture)
{
    Bytes out = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Le16(out, picture.width);
    Le16(out, picture.height);
    out.push_back(24);
    out.push_back(0x20); // top row first
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        return picture.rgb.data() + (std::size_t(y) * picture.width + x) * 3;
    };
    // TGA stores a pixel as blue, green, red.
    const auto put = [&](const std::uint8_t* rgb) { out.insert(out.end(), {rgb[2], rgb[1], rgb[0]}); };
    // Packets stay within a row.
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        std::uint32_t x = 0;
        while (x < picture.width) {
            // Counts equal pixels from x, at most 128, because a packet keeps its count less one
            // in seven bits. Five equal pixels become 0x84 and one pixel.
            std::uint32_t run = 1;
            while (x + run < picture.width && run < 128 && std::memcmp(pixel(x, y), pixel(x + run, y), 3) == 0)
                ++run;
            if (run > 1) {
                out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
                put(pixel(x, y));
                x += run;
                continue;
            }
            // A raw packet runs on until the next pixel starts an equal pair, which is left for a
            // run packet: A B C C gives 0x01 A B, then 0x81 C. The last pixel of a row has no
            // neighbour and is taken.
            std::uint32_t raw = 1;
            while (x + raw < picture.width && raw < 128 &&
                   (x + raw + 1 >= picture.width || std::memcmp(pixel(x + raw, y), pixel(x + raw + 1, y), 3) != 0))
                ++raw;
            out.push_back(static_cast<std::uint8_t>(raw - 1));
            for (std::uint32_t i = 0; i < raw; ++i)
                put(pixel(x + i, y));
            x += raw;
        }
    }
    return out;
}

DemoContent::Bytes DemoContent::Jpeg(const SPicture& picture, int quality)
{
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool made = CompressJpeg(picture, quality, &buffer, &size);
    Bytes out;
    if (made && buffer != nullptr)
        out.assign(buffer, buffer + size);
    std::free(buffer);
    return out;
}

DemoContent::SPicture DemoContent::Texture(const std::uint8_t rgb[3], std::string_view map, std::uint32_t grain,
                                           std::uint32_t side)
{
    // side must not be 0, as the scale divides by it. At 32 the scale is 2, so pixel 5 samples the
    // height that the 64-pixel map has at pixel 10. Above 64 the scale stays 1 and the picture
    // shows more of the pattern, not finer detail.
    SPicture picture{side, side, {}};
    picture.rgb.reserve(std::size_t(side) * side * 3);
    // Heights in 0..255 on a grid of 64 steps, whatever the side: the maps of one surface agree.
    const std::uint32_t scale = 64 / side > 0 ? 64 / side : 1;
    // Grain 7 gives a = 5 and b = 2. The pairs repeat after 20, so grains that differ by 20 look
    // alike.
    const std::uint32_t a = 3 + grain % 5;
    const std::uint32_t b = 1 + grain / 5 % 4;
    const auto height = [&](std::uint32_t x, std::uint32_t y) {
        x *= scale;
        y *= scale;
        return (Triangle((x * a + y * b) * 8) * 3 + Triangle(y * 24 + (x / 16) * 96)) / 4;
    };
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            const int h = static_cast<int>(height(x, y));
            if (map == "albedo") {
                // The factor runs from 160/224 at height 0 to 256/224 at 255, so high spots are
                // brighter than rgb: 236 becomes 269 and is cut to 255.
                for (int c = 0; c < 3; ++c)
                    picture.rgb.push_back(Clamp(rgb[c] * (160 + h * 96 / 255) / 224));
            } else if (map == "normal") {
                // The slope to the right and lower neighbour, wrapping to the first column or row
                // at the edge. Flat ground gives 128, 128, 255.
                const int dx = h - static_cast<int>(height((x + 1) % side, y));
                const int dy = h - static_cast<int>(height(x, (y + 1) % side));
                picture.rgb.insert(picture.rgb.end(), {Clamp(128 + dx), Clamp(128 + dy), 255});
            } else if (map == "roughness") {
                const std::uint8_t value = Clamp(200 - h / 2);
                picture.rgb.insert(picture.rgb.end(), {value, value, value});
            } else {
                const std::uint8_t value = static_cast<std::uint8_t>(h);
                picture.rgb.insert(picture.rgb.end(), {value, value, value});
            }
        }
    }
    return picture;
}

DemoContent::SPicture DemoContent::Plate(int plate, int frame, bool night)
{
    constexpr std::uint32_t kWidth = 64;
    constexpr std::uint32_t kHeight = 36;
    SPicture picture{kWidth, kHeight, {}};
    picture.rgb.reserve(kWidth * kHeight * 3);
    const int horizon = 20 + plate % 3 * 3;
    // Lies between -8 and 71, so the light enters and leaves outside the 64-pixel frame. Plate 1
    // moves 2 pixels a frame: frame 1001 gives 2002 % 80 - 8 = -6. The sum is unsigned; the
    // conversion to int brings the negative value back.
    const int lightX = (frame * (1 + plate % 3)) % (kWidth + 16) - 8;
    const int lightY = horizon - 6 - plate % 4;
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
        for (int x = 0; x < static_cast<int>(kWidth); ++x) {
            int r, g, b;
            if (y < horizon) {
                r = night ? 10 + y : 90 + y * 4;
                g = night ? 14 + y : 140 + y * 3;
                b = night ? 40 + y * 2 : 230 - y;
            } else {
                const int stripe = ((x + (y - horizon) * plate) / 8) % 2;
                r = (night ? 20 : 70) + stripe * 12;
                g = (night ? 24 : 96) + stripe * 10;
                b = (night ? 18 : 50) + stripe * 6;
            }
            const int distance = (x - lightX) * (x - lightX) + (y - lightY) * (y - lightY);
            // The squared distance makes a disc of radius just under 4. lightY is at least 6 above
            // the horizon, so the disc stays in the sky.
            if (distance < 16) {
                r = 255;
                g = night ? 236 : 250;
                b = night ? 180 : 220;
            }
            picture.rgb.insert(picture.rgb.end(), {Clamp(r), Clamp(g), Clamp(b)});
        }
    }
    return picture;
}

DemoContent::SPicture DemoContent::Board(std::string_view name)
{
    constexpr std::uint32_t kWidth = 96;
    constexpr std::uint32_t kHeight = 64;
    Mixer random(Hash(name));
    // Twelve fields of 24 x 16 pixels, four across and three down, fill the top 48 rows; the lower
    // 16 rows blend from the first field to the last.
    std::uint8_t fields[12][3];
    for (auto& field : fields) {
        const std::uint64_t value = random.Next();
        for (int c = 0; c < 3; ++c)
            field[c] = static_cast<std::uint8_t>(value >> (c * 8));
    }
    SPicture picture{kWidth, kHeight, {}};
    picture.rgb.reserve(kWidth * kHeight * 3);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            if (y >= 48) {
                const std::uint8_t* from = fields[0];
                const std::uint8_t* to = fields[11];
                for (int c = 0; c < 3; ++c)
                    picture.rgb.push_back(static_cast<std::uint8_t>(from[c] + (to[c] - from[c]) * int(x) / 95));
                continue;
            }
            const bool gap = x % 24 < 2 || y % 16 < 2;
            const std::uint8_t* field = fields[(y / 16) * 4 + x / 24];
            for (int c = 0; c < 3; ++c)
                picture.rgb.push_back(gap ? 245 : field[c]);
        }
    }
    return picture;
}

// picture must not be empty. Takes one source pixel for each icon pixel: with 96 x 64, column 15
// reads x 90 and row 15 reads y 60. Sides below 16 repeat pixels.
engine::PictureRecord DemoContent::Icon(const SPicture& picture)
{
    engine::PictureRecord icon;
    icon.width = 16;
    icon.height = 16;
    icon.bitsPerPixel = 24;
    icon.pixels.reserve(16 * 16 * 3);
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
            const std::uint8_t* rgb =
                picture.rgb.data() +
                (std::size_t(y * picture.height / 16) * picture.width + x * picture.width / 16) * 3;
            icon.pixels.insert(icon.pixels.end(), rgb, rgb + 3);
        }
    }
    return icon;
}

DemoContent::Bytes DemoContent::Sound(std::string_view name, bool aiff)
{
    constexpr std::uint32_t kRate = 8000;
    const std::uint64_t seed = Hash(name);
    const std::uint32_t frames = 1000 + static_cast<std::uint32_t>(seed % 400);
    // A period of 8 to 39 samples: 205 to 1000 Hz.
    const std::uint32_t period = 8 + static_cast<std::uint32_t>(seed >> 16) % 32;
    std::vector<std::int16_t> samples(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::int32_t wave = static_cast<std::int32_t>(Triangle(i * 512 / period)) * 2 - 255; // -255..255
        // Rises from 16 at the ends to 48 in the middle. The largest sample is 255 * 48 * 2 =
        // 24480, which fits 16 bits.
        const std::int32_t envelope = static_cast<std::int32_t>(std::min(i, frames - i) * 64 / frames + 16);
        samples[i] = static_cast<std::int16_t>(wave * envelope * 2);
    }
    Bytes out;
    const std::uint32_t dataBytes = frames * 2;
    if (!aiff) {
        Append(out, "RIFF");
        // 36 is what follows this field besides the samples: 4 for WAVE, 24 for the fmt chunk and
        // 8 for the data header. With 1000 frames the field holds 2036.
        Le32(out, 36 + dataBytes);
        Append(out, "WAVEfmt ");
        Le32(out, 16);
        Le16(out, 1); // PCM
        Le16(out, 1);
        Le32(out, kRate);
        Le32(out, kRate * 2);
        Le16(out, 2);
        Le16(out, 16);
        Append(out, "data");
        Le32(out, dataBytes);
        for (const std::int16_t sample : samples)
            Le16(out, static_cast<std::uint16_t>(sample));
        return out;
    }
    Append(out, "FORM");
    // 4 for AIFF, 26 for COMM with its header and 16 for the SSND header, offset and block size.
    // dataBytes is even, so no pad byte is due.
    Be32(out, 4 + 26 + 16 + dataBytes);
    Append(out, "AIFFCOMM");
    Be32(out, 18);
    Be16(out, 1);
    Be32(out, frames);
    Be16(out, 16);
    // 8000 as an 80-bit extended number: exponent 16383 + 12, mantissa 8000 << 51.
    out.insert(out.end(), {0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0});
    Append(out, "SSND");
    Be32(out, 8 + dataBytes);
    Be32(out, 0);
    Be32(out, 0);
    for (const std::int16_t sample : samples)
        Be16(out, static_cast<std::uint16_t>(sample));
    return out;
}

DemoContent::Bytes DemoContent::Clip(std::string_view name, bool mp4)
{
    Bytes out;
    if (mp4) {
        // A box size counts its own header: 4 + 4 + 4 + 4 + 8 = 24 here, and 20 for QuickTime with
        // its single compatible brand.
        Be32(out, 24);
        Append(out, "ftypisom");
        Be32(out, 0x200);
        Append(out, "isommp41");
    } else {
        Be32(out, 20);
        Append(out, "ftypqt  ");
        Be32(out, 0x20050300);
        Append(out, "qt  ");
    }
    const std::string title = "Kez QZ demo clip " + std::string(name);
    Be32(out, static_cast<std::uint32_t>(8 + title.size()));
    Append(out, "free");
    Append(out, title);
    Mixer random(Hash(name));
    const std::uint32_t media = 1536 + static_cast<std::uint32_t>(Hash(name) % 1024);
    Be32(out, 8 + media);
    Append(out, "mdat");
    // Each draw gives eight bytes. The inner test on media cuts the last group, so the box holds
    // what its size field says.
    for (std::uint32_t i = 0; i < media; i += 8) {
        const std::uint64_t value = random.Next();
        for (std::uint32_t b = 0; b < 8 && i + b < media; ++b)
            out.push_back(static_cast<std::uint8_t>(value >> (b * 8)));
    }
    return out;
}

DemoContent::Bytes DemoContent::Font(std::string_view family)
{
    Bytes out;
    Append(out, "KEZFONT 1\nfamily ");
    Append(out, family);
    Append(out, "\nunits-per-em 1000\n");
    Mixer random(Hash(family));
    char line[96];
    // A glyph takes seven draws: one for the advance, 500 to 799, and one for each of six points,
    // whose x stays below the advance.
    for (char glyph = 'A'; glyph <= 'Z'; ++glyph) {
        const std::uint64_t shape = random.Next();
        const int advance = 500 + static_cast<int>(shape % 300);
        std::snprintf(line, sizeof line, "glyph %c advance %d", glyph, advance);
        Append(out, line);
        for (int point = 0; point < 6; ++point) {
            const std::uint64_t at = random.Next();
            std::snprintf(line, sizeof line, " %d,%d", static_cast<int>(at % advance),
                          static_cast<int>((at >> 20) % 700));
            Append(out, line);
        }
        Append(out, "\n");
    }
    return out;
}

// extension must start with a dot, since the binary branch drops its first character. The sizes
// are centimetres: width and depth 10 to 99, height 10 to 199.
DemoContent::Bytes DemoContent::Geometry(std::string_view name, std::string_view extension)
{
    const std::uint64_t seed = Hash(name);
    const int width = 10 + static_cast<int>(seed % 90);
    const int depth = 10 + static_cast<int>((seed >> 8) % 90);
    const int height = 10 + static_cast<int>((seed >> 16) % 190);
    Bytes out;
    if (extension == ".obj") {
        Append(out, "# Kez QZ demo mesh\no ");
        Append(out, name);
        Append(out, "\n");
        char line[64];
        // The bits of corner choose the side of each axis: 1 for width, 2 for height, 4 for depth.
        // Corner 3 is vertex 4, at full width and height. A height of 150 prints as 1.50, in whole
        // numbers, so no locale can put in a decimal comma.
        for (int corner = 0; corner < 8; ++corner) {
            std::snprintf(line, sizeof line, "v %d.%02d %d.%02d %d.%02d\n", corner & 1 ? width / 100 : 0,
                          corner & 1 ? width % 100 : 0, corner & 2 ? height / 100 : 0, corner & 2 ? height % 100 : 0,
                          corner & 4 ? depth / 100 : 0, corner & 4 ? depth % 100 : 0);
            Append(out, line);
        }
        Append(out, "f 1 2 4 3\nf 5 7 8 6\nf 1 5 6 2\nf 3 4 8 7\nf 1 3 7 5\nf 2 6 8 4\n");
        return out;
    }
    // "KGEO", the kind, the point count, then each point as three signed 16-bit millimetres.
    Append(out, "KGEO");
    Append(out, extension.substr(1));
    // Pads the kind with zeros to four bytes, so the point count starts at byte 8; "fbx" is
    // followed by one zero.
    out.resize(8, 0);
    Mixer random(seed);
    const std::uint32_t points = 120 + static_cast<std::uint32_t>(seed % 120);
    Le32(out, points);
    for (std::uint32_t i = 0; i < points; ++i) {
        const std::uint64_t value = random.Next();
        // Centimetres times ten give millimetres; the largest value, a height of 1989, fits a
        // signed 16-bit field.
        Le16(out, static_cast<std::uint32_t>(value % (width * 10)));
        Le16(out, static_cast<std::uint32_t>((value >> 16) % (height * 10)));
        Le16(out, static_cast<std::uint32_t>((value >> 32) % (depth * 10)));
    }
    return out;
}

} // namespace kez::qzserver
