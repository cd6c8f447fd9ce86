/*
 * Turns an SGI image held in memory into RGBA8 pixels. DecodeSgi clears the result and hands over
 * to ReadSgi, which reads the big-endian header, checks layout and size, and then unpacks one
 * channel at a time, plain or run-length coded, into a row buffer that is spread over the
 * interleaved output. Pixel memory is taken after the header checks, while the run-length data
 * itself is checked as it is decoded.
 */
#include "base/platform/imaging/ImageBytes.h"
#include "base/platform/imaging/ImageDecode.h"

namespace kez::imaging {

namespace {

constexpr std::size_t kHeaderBytes = 512;

// Returns false so that a failed check can set the text and leave in a single return statement.
bool SgiDamaged(std::string& error, const char* reason)
{
    error = std::string("The SGI file is damaged: ") + reason;
    return false;
}

bool ReadSgi(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error)
{
    if (bytes.size() < kHeaderBytes || Be16(bytes, 0) != 474)
        return SgiDamaged(error, "the header is incomplete");
    const unsigned storage = bytes[2];
    const unsigned bpc = bytes[3];
    const unsigned dimension = Be16(bytes, 4);
    const std::uint32_t width = Be16(bytes, 6);
    // Height counts from dimension 2 on and the channel field at dimension 3, so a file of
    // dimension 2 is read as one grey channel whatever bytes 10 and 11 hold.
    const std::uint32_t height = dimension == 1 ? 1u : Be16(bytes, 8);
    const unsigned channels = dimension == 3 ? Be16(bytes, 10) : 1u;
    if (storage > 1 || (bpc != 1 && bpc != 2) || dimension < 1 || dimension > 3)
        return SgiDamaged(error, "an unknown storage or depth");
    if (channels < 1 || channels > 4)
        return SgiDamaged(error, "an unexpected number of channels");
    if (Be32(bytes, 104) != 0)
        return SgiDamaged(error, "colour-mapped images are not read");
    if (width == 0 || height == 0)
        return SgiDamaged(error, "the image has no pixels");
    if (!CheckSize(width, height, error))
        return false;

    // The file stores whole channels one after another, so each channel has height rows of its
    // own: 100 rows in RGB make 300.
    const std::size_t rows = std::size_t(height) * channels;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> lengths;
    if (storage == 1) {
        if (!InBounds(kHeaderBytes, rows * 8, bytes.size()))
            return SgiDamaged(error, "the row tables are incomplete");
        starts.resize(rows);
        lengths.resize(rows);
        // The table of starts comes first, then the table of lengths, four bytes an entry. With
        // 300 rows the starts begin at 512 and the lengths at 512 + 1200 = 1712. Since each row's
        // range is checked here, the decoding loop needs to compare with the row's end alone.
        for (std::size_t i = 0; i < rows; ++i) {
            starts[i] = Be32(bytes, kHeaderBytes + i * 4);
            lengths[i] = Be32(bytes, kHeaderBytes + (rows + i) * 4);
            if (!InBounds(starts[i], lengths[i], bytes.size()))
                return SgiDamaged(error, "a row lies outside the file");
        }
    } else if (!InBounds(kHeaderBytes, std::uint64_t(rows) * width * bpc, bytes.size())) {
        return SgiDamaged(error, "the pixel data is incomplete");
    }

    image.width = width;
    image.height = height;
    image.bitsPerChannel = static_cast<int>(bpc * 8);
    // One- and three-channel files do not write out[3], so the fill of 255 is what makes them
    // opaque.
    image.rgba.assign(std::size_t(width) * height * 4, 255);
    std::vector<std::uint8_t> line(width);
    for (unsigned channel = 0; channel < channels; ++channel) {
        for (std::uint32_t row = 0; row < height; ++row) {
            const std::size_t index = std::size_t(channel) * height + row;
            if (storage == 0) {
                // Samples are big-endian, so the first byte of each is the high one. At width 10
                // with bpc 2, row index 3 starts at 512 + 3 * 10 * 2 = 572.
                const std::size_t at = kHeaderBytes + index * width * bpc;
                for (std::uint32_t x = 0; x < width; ++x)
                    line[x] = bytes[at + std::size_t(x) * bpc];
            } else {
                // Runs of bpc-byte values; with 2 bytes the high byte comes first and is kept.
                std::size_t at = starts[index];
                const std::size_t end = at + lengths[index];
                std::uint32_t x = 0;
                const auto value = [&](std::size_t where) { return bytes[where]; };
                for (;;) {
                    if (at + bpc > end)
                        return SgiDamaged(error, "a run-length row ends early");
                    // A control value is as wide as a sample and keeps its count and flag in the
                    // low byte, hence at + 1 for two bytes.
                    const unsigned control = bpc == 2 ? bytes[at + 1] : bytes[at];
                    at += bpc;
                    const unsigned count = control & 0x7F;
                    // A count of zero closes the row. It is required even when the row is already
                    // full, because the loop has no other successful way out.
                    if (count == 0)
                        break;
                    if (x + count > width)
                        return SgiDamaged(error, "a run-length row is too long");
                    // With the high bit set, count separate values follow; without it one value is
                    // repeated. At one byte a sample, 0x83 copies the next three bytes and 0x03
                    // repeats the next byte three times.
                    if ((control & 0x80) != 0) {
                        if (at + std::size_t(count) * bpc > end)
                            return SgiDamaged(error, "a run-length row ends early");
                        for (unsigned i = 0; i < count; ++i, at += bpc)
                            line[x++] = value(at);
                    } else {
                        if (at + bpc > end)
                            return SgiDamaged(error, "a run-length row ends early");
                        const std::uint8_t v = value(at);
                        at += bpc;
                        for (unsigned i = 0; i < count; ++i)
                            line[x++] = v;
                    }
                }
                // The row buffer is reused, so a short row would otherwise show samples left from
                // the row before.
                if (x != width)
                    return SgiDamaged(error, "a run-length row is too short");
            }
            // Rows run bottom to top; 1 channel grey, 2 grey and alpha, 3 RGB, 4 RGBA.
            std::uint8_t* out = &image.rgba[std::size_t(height - 1 - row) * width * 4];
            for (std::uint32_t x = 0; x < width; ++x, out += 4) {
                if (channels <= 2 && channel == 0)
                    out[0] = out[1] = out[2] = line[x];
                else if (channels == 2)
                    out[3] = line[x];
                else
                    out[channel] = line[x];
            }
        }
    }
    if (bpc == 2)
        image.bitsPerChannel = 16;
    return true;
}

} // namespace

bool DecodeSgi(std::span<const std::uint8_t> bytes, SDecodedImage& image, std::string& error)
{
    image = SDecodedImage{};
    if (ReadSgi(bytes, image, error))
        return true;
    // A row found damaged half-way leaves nothing behind.
    image = SDecodedImage{};
    return false;
}

} // namespace kez::imaging
