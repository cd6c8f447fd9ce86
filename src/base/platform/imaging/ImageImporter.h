#pragma once

// The image importer: brings image files from the disk into a server as image objects
// (type 49), and compresses stored images in place with DXT block compression.
//
// Files read: PNG, JPEG, TIFF, GIF (the first frame), BMP, TGA and SGI ("rgb", "sgi"). The
// format is told by the file's first bytes; TGA, which has no signature, by its extension
// "tga". PSD, PIC and PCT files are refused with a text naming the format. Every file is
// outside input: it is read whole, at most kMaxFileBytes, and an image whose width, height or
// pixel count is above the caps below is refused before any pixel memory is taken. A file that
// fails to decode fails its import and creates nothing.
//
// Stored layout. An image object's content is a list of raw units, one per picture level,
// level 0 first. Every unit carries these attribute texts, in this order:
//   "kez-image=1"                     the layout's version
//   "format=<f>"                      rgba8, dxt1, dxt3 or dxt5
//   "level=<k>"                       0 for the full picture, k for the k-th mipmap
//   "width=<w>", "height=<h>"         the level's size in pixels
//   "levels=<n>"                      the number of levels in the object
//   "alpha=<a>"                       none, bilevel (only 0 and 255) or full
//   "source=<ext>"                    the imported file's format (png, jpeg, tiff, gif, bmp,
//                                     tga, sgi), kept through compression
// rgba8 bytes are w x h pixels of R, G, B, A, rows top to bottom. DXT bytes are the 4 x 4
// blocks of the level, rows of blocks top to bottom, 8 bytes a block for dxt1 and 16 for
// dxt3 and dxt5, as the DXT formats define them. Levels of a compressed image halve the size
// (rounding down, at least 1) down to 1 x 1, each a box filter of the level above.
// An uncompressed image has the one level 0 in rgba8. A unit without "kez-image=1" is read
// as an image file of one of the formats above (an object whose content is the file itself).
//
// Modes of compression (the low byte of the flags, the mode of Compress): 0 none, 1 DXT1,
// 2 DXT3, 3 DXT5, 5 automatic: DXT5 when the image has full alpha, or bilevel alpha while
// bilevel mattes are taken as RGBA; DXT1 otherwise (a bilevel matte then becomes DXT1's
// one-bit alpha).
// Flags of the constructor, above the mode: kFlagCompress compresses on import with the
// mode; kFlagMipmaps writes the mipmap levels of a compressed image (Compress always does);
// kFlagPreview gives a new or replaced object a preview picture of at most 128 x 128.
// Quality (libsquish's colour fit): 0 low (cluster fit), 5 medium (cluster fit weighting
// colours by alpha), 6 high (iterative cluster fit weighting colours by alpha); other values
// are taken as low. The faster range fit is never used: its blocks band visibly on gradients,
// and an image is compressed once to be used many times.
//
// Naming. An import creates the object named as the file (its name with the extension) in
// the destination folder, with a new UUID unless one is given. When an object of that name is
// listed there: with overwrite, an image object gets the new content in place (its UUID
// kept, the change in its history) once OnReplaceExisting agrees; any other object, or no
// overwrite, fails the import.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/imaging/ImporterBase.h"

#include <cstdint>
#include <string>
#include <vector>

class CCRC64;
class CVDBFile;

namespace kez::imaging {
struct SDecodedImage;
}

class CImageImporter : public CImporterBase
{
public:
    enum ECompression : unsigned long
    {
        eCompressionNone = 0,
        eCompressionDXT1 = 1,
        eCompressionDXT3 = 2,
        eCompressionDXT5 = 3,
        eCompressionAuto = 5,
    };
    enum EQuality : unsigned long
    {
        eQualityLow = 0,
        eQualityMedium = 5,
        eQualityHigh = 6,
    };
    static constexpr unsigned long kModeMask = 0xFF;
    static constexpr unsigned long kFlagPreview = 0x2000;
    static constexpr unsigned long kFlagMipmaps = 0x10000;
    static constexpr unsigned long kFlagCompress = 0x20000;

    // Answers of Compress.
    enum ECompressError : int
    {
        eCompressed = 0,
        eAlreadyCompressed = 1,
        eSeekError = 2,        // a unit could not be positioned
        eReadError = 3,        // the stored content could not be read whole, or a stored file is damaged
        eUnknownFileType = 4,  // not an image of the stored layout or a known format, or an unknown mode
        eAllocError = 5,       // above the caps, or out of memory
        eOpenError = 6,        // the file object is not open on an image
        eMipmapWriteError = 7, // the compressed levels could not be written (or OnContinue stopped)
    };
    // IsCompressedImage's answer for an object that is no readable image.
    static constexpr unsigned short kNotAnImage = 0xFFFF;

    // Caps on outside input.
    static constexpr std::uint64_t kMaxFileBytes = 512ull * 1024 * 1024;
    static constexpr std::uint32_t kMaxSide = 16384;
    static constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;

    CImageImporter(CKezDbI* connection, unsigned long flags, unsigned long quality);
    ~CImageImporter() override;

    // Whether an image whose alpha is only 0 and 255 counts as full alpha (default true).
    void SetBilevelMattAsRGBA(bool asRGBA) { m_bilevelAsRGBA = asRGBA; }

    // Imports the file at path (UTF-8) into the destination folder. checksum, when given, is
    // the CRC-64 the stored content must have; uuid, when not null, the new object's UUID;
    // created, when given, receives the UUID of the object written. False with GetLastError
    // set on any failure; nothing is created then, and a replaced image keeps its content.
    bool Import(const char* path, bool overwrite, const CCRC64* checksum, const CUUID& uuid, CUUID* created);

    // Compresses the image that file (open on the importer's connection) holds, in place with
    // mode (1, 2, 3 or 5) and the constructor's quality, writing the mipmap levels: the UUID is
    // kept and the new content is a change of the object's data; on a failure the old content
    // stays.
    ECompressError Compress(CVDBFile& file, unsigned long mode);

    // The compression the stored image has: 0 none, 1, 2 or 3; kNotAnImage when the object
    // cannot be read as an image. levels, when given, receives its number of levels.
    unsigned short IsCompressedImage(const CUUID& uuid, std::uint32_t* levels);

protected:
    // The library's questions to its user; the defaults refuse a replacement and agree to
    // the rest.
    //
    // Asked before an existing image's content is replaced (overwrite on); false fails the
    // import and keeps it.
    virtual bool OnReplaceExisting(const char* name, const CUUID& existing);
    // Asked when an image with more than 8 bits per channel is reduced to 8; false fails the
    // import.
    virtual bool OnReduceDepth(const char* path, int bitsPerChannel);
    // Asked between the levels of a compression; false stops it (the old content stays).
    virtual bool OnContinue(std::uint32_t levelsDone, std::uint32_t levels);
    // Told after an object has been written.
    virtual void OnImported(const CUUID& uuid, const char* name);

private:
    struct SLevels;
    bool ImportBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, bool overwrite,
                     const CCRC64* checksum, const CUUID& uuid, CUUID* created);
    // The levels of the image in the stored format of mode (0: rgba8), with the checksum of
    // their bytes when asked for; false when OnContinue stopped it or the mode is unknown.
    bool MakeLevels(const kez::imaging::SDecodedImage& image, const std::string& source, unsigned long mode,
                    bool mipmaps, bool withChecksum, SLevels& levels);

    unsigned long m_flags;
    unsigned long m_quality;
    bool m_bilevelAsRGBA = true;
};
