/*
 * Brings image files into the database and converts images already stored there. Import reads a
 * file from disk and ImportBytes decodes it, builds the stored levels with MakeLevels and then
 * either replaces an existing image or creates a new object. Compress takes the first data unit of
 * a stored file, decodes it if necessary, and writes compressed levels back through the same
 * MakeLevels. IsCompressedImage answers from the attributes or the first bytes without decoding.
 * The On... methods let a caller decide on replacing, depth reduction and stopping, and hear of a
 * finished import.
 */
#include "base/platform/imaging/ImageImporter.h"

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/MD5.h"
#include "base/platform/engineapi/BytesUnit.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/imaging/ImageDecode.h"
#include "base/platform/imaging/ImageLayout.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <optional>

using namespace kez::imaging;

// The limits stand both in the class and with the decoders; the build stops if one is changed
// without the other.
static_assert(CImageImporter::kMaxSide == kez::imaging::kMaxSide);
static_assert(CImageImporter::kMaxPixels == kez::imaging::kMaxPixels);

namespace {

constexpr std::uint16_t kImageType = 49;
constexpr std::uint32_t kPreviewSide = 128;
constexpr std::size_t kReadChunk = std::size_t(256) * 1024;

// Takes what follows the last dot, in the lower case DetectFormat compares with: "Wall.old.TGA"
// gives "tga", while a name without a dot gives an empty string.
std::string LowerExtension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string extension = name.substr(dot + 1);
    // The unsigned char parameter matters: passing a negative char to tolower is undefined
    // behaviour.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads a unit of the open file whole as raw bytes.
CImageImporter::ECompressError ReadUnit(CVDBFile& file, std::uint32_t unit, std::vector<std::uint8_t>& bytes)
{
    const std::uint64_t size = file.GetUnitTable()[unit].size;
    if (!file.ReadForTokens(false) || file.Seek(unit) != 0)
        return CImageImporter::eSeekError;
    // The buffer takes its size from the unit table, so a caller wanting a limit has to test that
    // size before calling.
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A read may deliver less than was asked for, so the loop advances by what arrived. A unit
        // of 600 KiB is asked for as 256, 256 and 88 KiB when the reads are full; zero bytes
        // before the end is an error.
        const auto want = static_cast<std::uint32_t>(std::min(kReadChunk, bytes.size() - done));
        const std::uint32_t got = file.Read(bytes.data() + done, want);
        if (got == 0)
            return CImageImporter::eReadError;
        done += got;
    }
    return CImageImporter::eCompressed;
}

// The first data unit of the open file (an image's level 0), nullopt for none.
std::optional<std::uint32_t> FirstDataUnit(const CVDBFile& file)
{
    const auto& table = file.GetUnitTable();
    for (std::uint32_t i = 0; i < table.size(); ++i)
        if (table[i].flag == 0)
            return i;
    return std::nullopt;
}

} // namespace

// What MakeLevels produces: the units in level order, and a checksum over their bytes when one was
// asked for.
struct CImageImporter::SLevels
{
    std::vector<kez::engine::NewUnit> units;
    CCRC64 checksum;
    EStoredFormat format = EStoredFormat::rgba8;
};

CImageImporter::CImageImporter(CKezDbI* connection, unsigned long flags, unsigned long quality)
    : CImporterBase(connection), m_flags(flags), m_quality(quality)
{
}

CImageImporter::~CImageImporter() = default;

// Fails in two cases, an unknown mode or a stop from OnContinue. It sets no error text, so the
// caller has to tell them apart, and after a stop levels holds just the units made so far.
bool CImageImporter::MakeLevels(const SDecodedImage& image, const std::string& source, unsigned long mode, bool mipmaps,
                                bool withChecksum, SLevels& levels)
{
    EStoredFormat format = EStoredFormat::rgba8;
    switch (mode) {
    case eCompressionNone:
        break;
    case eCompressionDXT1:
        format = EStoredFormat::dxt1;
        break;
    case eCompressionDXT3:
        format = EStoredFormat::dxt3;
        break;
    case eCompressionDXT5:
        format = EStoredFormat::dxt5;
        break;
    case eCompressionAuto:
        // Full alpha goes to DXT5 and an opaque image to DXT1. An image whose alpha is just 0 and
        // 255 also fits DXT1, unless m_bilevelAsRGBA asks for DXT5.
        format = image.alpha == EAlpha::full || (image.alpha == EAlpha::bilevel && m_bilevelAsRGBA)
                     ? EStoredFormat::dxt5
                     : EStoredFormat::dxt1;
        break;
    default:
        return false;
    }
    levels.format = format;
    SLevelInfo info;
    info.format = format;
    info.alpha = image.alpha;
    // DXT1 keeps one bit of alpha.
    if (format == EStoredFormat::dxt1 && image.alpha == EAlpha::full)
        info.alpha = EAlpha::bilevel;
    info.source = source;
    // Uncompressed images get a single level even when mipmaps are requested.
    info.levels = format != EStoredFormat::rgba8 && mipmaps ? MipmapCount(image.width, image.height) : 1;
    // Level 0 is the image itself; each further level is made from the one before.
    std::span<const std::uint8_t> pixels = image.rgba;
    std::vector<std::uint8_t> halved;
    std::uint32_t width = image.width;
    std::uint32_t height = image.height;
    for (std::uint32_t level = 0; level < info.levels; ++level) {
        if (level != 0) {
            // Asked before each further level is computed; level 0 is made without asking, so a
            // single-level image cannot be stopped here.
            if (!OnContinue(level, info.levels))
                return false;
            std::uint32_t w = 0;
            std::uint32_t h = 0;
            // From level 2 on pixels is a view of halved, so the next level is built in a separate
            // vector. After the move the view has to be set again, because the data it pointed to
            // has been replaced.
            std::vector<std::uint8_t> next = HalveLevel(pixels, width, height, w, h);
            halved = std::move(next);
            pixels = halved;
            width = w;
            height = h;
        }
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(
            format == EStoredFormat::rgba8 ? std::vector<std::uint8_t>(pixels.begin(), pixels.end())
                                           : CompressLevel(pixels, width, height, format, m_quality));
        info.level = level;
        info.width = width;
        info.height = height;
        // Covers the bytes as they are stored, after any compression and in level order, but not
        // the attributes. A checksum of the source file would therefore not match.
        if (withChecksum)
            levels.checksum.calc(bytes->data(), bytes->size());
        // Level 0 has to go in first, because Compress and IsCompressedImage look at the first
        // data unit.
        levels.units.push_back(kez::engine::MakeBytesUnit(bytes, LevelAttributes(info)));
    }
    return true;
}

// Reads the whole file into memory and leaves the rest to ImportBytes. The catch also covers
// decoding and level making, so running out of memory there ends in an error text instead of an
// exception.
bool CImageImporter::Import(const char* path, bool overwrite, const CCRC64* checksum, const CUUID& uuid, CUUID* created)
{
    ClearLastError();
    if (path == nullptr || *path == '\0') {
        SetLastError("No file to import was given.");
        return false;
    }
    const std::string file(path);
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            SetLastError("The file '" + file + "' cannot be read.");
            return false;
        }
        // The size comes from seeking to the end. tellg gives -1 on failure, which the test for a
        // negative size catches.
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        if (size < 0 || !in) {
            SetLastError("The file '" + file + "' cannot be read.");
            return false;
        }
        // Tested before the buffer is allocated, so an oversized file costs no memory.
        if (static_cast<std::uint64_t>(size) > kMaxFileBytes) {
            SetLastError("The file '" + file + "' is too large to import.");
            return false;
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        // An empty file skips the read and is refused later by DecodeImage with its own text.
        if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
            SetLastError("The file '" + file + "' cannot be read.");
            return false;
        }
        return ImportBytes(file, bytes, overwrite, checksum, uuid, created);
    } catch (const std::bad_alloc&) {
        SetLastError("Not enough memory to import the file '" + file + "'.");
        return false;
    }
}

bool CImageImporter::ImportBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, bool overwrite,
                                 const CCRC64* checksum, const CUUID& uuid, CUUID* created)
{
    CKezDbI* db = GetConnection();
    if (db == nullptr) {
        SetLastError("The importer has no connection to a server.");
        return false;
    }
    const std::string name = BaseName(path);
    SDecodedImage image;
    EImageFormat format = EImageFormat::unknown;
    std::string error;
    // The extension is taken from the bare name, so a dot in a folder name cannot be mistaken for
    // one.
    if (!DecodeImage(bytes, LowerExtension(name), image, format, error)) {
        SetLastError(error);
        return false;
    }
    // The decoded pixels already have 8 bits per channel. The question is whether the import may
    // go on with them, and it is put for deeper sources alone.
    if (image.bitsPerChannel > 8 && !OnReduceDepth(path.c_str(), image.bitsPerChannel)) {
        SetLastError("The image '" + path + "' was not reduced to 8 bits per channel.");
        return false;
    }
    // Without kFlagCompress the mode bits are ignored and the image is stored uncompressed.
    const unsigned long mode = (m_flags & kFlagCompress) != 0 ? (m_flags & kModeMask) : eCompressionNone;
    SLevels levels;
    // The checksum is calculated just when the caller gave one to compare with.
    if (!MakeLevels(image, std::string(FormatName(format)), mode, (m_flags & kFlagMipmaps) != 0, checksum != nullptr,
                    levels)) {
        // MakeLevels returns a bare false, so the mode is tested again to choose between the two
        // texts. A mode added to its switch must be added here too, or a stopped import is
        // reported as an unknown mode.
        if (mode != eCompressionNone && mode != eCompressionDXT1 && mode != eCompressionDXT3 &&
            mode != eCompressionDXT5 && mode != eCompressionAuto)
            SetLastError("Unknown compression mode " + std::to_string(mode) + ".");
        else
            SetLastError("The import of '" + path + "' was stopped.");
        return false;
    }
    std::optional<kez::engine::PictureRecord> preview;
    if ((m_flags & kFlagPreview) != 0) {
        kez::engine::PictureRecord picture;
        // Has to happen before image is cleared below. ScaleToFit receives the limit of 128 and
        // fills in the picture's width and height.
        picture.pixels = ScaleToFit(image.rgba, image.width, image.height, kPreviewSide, picture.width, picture.height);
        picture.bitsPerPixel = 32;
        preview = std::move(picture);
    }
    // The levels hold their own copies, so the decoded pixels are given up before the calls to the
    // server.
    image = SDecodedImage{};

    std::string destination = GetDestinationFolder();
    // Brings the folder into one form: "textures/ui//" becomes "/textures/ui". The size test keeps
    // a lone "/" from being emptied.
    while (destination.size() > 1 && destination.back() == '/')
        destination.pop_back();
    if (!destination.empty() && destination.front() != '/')
        destination.insert(destination.begin(), '/');
    CUUID folder;
    // An empty destination and "/" both mean the root, for which folder stays as constructed and
    // no lookup is made.
    if (!destination.empty() && destination != "/") {
        folder = db->GetUuidFolder(destination.c_str());
        if (folder.IsNull()) {
            SetLastError("The destination folder '" + destination + "' does not exist.");
            return false;
        }
    }
    const std::string shownFolder = destination.empty() ? "/" : destination;

    // The name decides between replacing and creating. On replacement the object keeps its id and
    // the uuid argument is not used.
    const CUUID existing = db->GetUuid(folder, name.c_str(), -1);
    if (!existing.IsNull()) {
        if (!overwrite) {
            SetLastError("An object named '" + name + "' already exists in '" + shownFolder + "'.");
            return false;
        }
        // Protects objects of another type that happen to have the same name, even with overwrite
        // set.
        if (db->GetTypeEx(existing) != kImageType) {
            SetLastError("The object '" + name + "' in '" + shownFolder + "' is not an image and is not replaced.");
            return false;
        }
        if (!OnReplaceExisting(name.c_str(), existing)) {
            SetLastError("The image '" + name + "' was not replaced.");
            return false;
        }
        // Compared here, before anything is written, because the WriteUnits call below takes no
        // checksum.
        if (checksum != nullptr && *checksum != levels.checksum) {
            SetLastError("The content of '" + name + "' does not have the checksum given.");
            return false;
        }
        if (!db->WriteUnits(existing, levels.units, std::nullopt, kez::engine::ContentWriteOptions{})) {
            SetLastError("The image '" + name + "' could not be replaced: " + db->GetLastErrorStr());
            return false;
        }
        // The new content is already written at this point. A failure here returns false with that
        // content in place, without setting created or calling OnImported.
        if (preview) {
            std::shared_ptr<kez::engine::IServerEngine> engine;
            kez::engine::SessionId session = 0;
            CVDBConstants::DBERROR failure;
            if (!db->GetEngineSession(engine, session) ||
                !engine->SetPicture(session, existing, kez::engine::PictureRecord::ePreview, preview, failure)) {
                db->SetLastError(failure);
                SetLastError("The image '" + name +
                             "' was replaced, but its preview picture could not be set: " + failure.GetText());
                return false;
            }
        }
        if (created != nullptr)
            *created = existing;
        OnImported(existing, name.c_str());
        return true;
    }

    kez::engine::NewFileWithContent newFile;
    newFile.folder = folder;
    newFile.name = name;
    newFile.type = kImageType;
    newFile.uuid = uuid;
    MD5 md5;
    // The digest is of the source file's bytes, not of the stored levels. If the calculation
    // fails, originalChecksum is left unset and the import goes on.
    if (md5.update(bytes.data(), bytes.size()) && md5.finalize())
        newFile.originalChecksum = md5.hex_digest(false);
    // The caller's value travels with the request; the comparison in this method covers
    // replacement alone.
    if (checksum != nullptr)
        newFile.expectedChecksum = *checksum;
    // Moves the units out, so levels must not be used after this. The replacing branch has already
    // returned by now.
    newFile.units = std::move(levels.units);
    newFile.preview = std::move(preview);
    kez::engine::CreatedFile made;
    if (!db->CreateFileWithContent(newFile, made)) {
        SetLastError("The image '" + name + "' could not be created: " + db->GetLastErrorStr());
        return false;
    }
    // Reports the id the server returned, not the one that was asked for.
    if (created != nullptr)
        *created = made.uuid;
    OnImported(made.uuid, name.c_str());
    return true;
}

// Works on two kinds of content: a unit in the stored layout holding plain RGBA, or an image file
// kept as it came, which is decoded first. Both end up in image and source and share the steps
// after that.
CImageImporter::ECompressError CImageImporter::Compress(CVDBFile& file, unsigned long mode)
{
    ClearLastError();
    if (GetConnection() == nullptr || !file.IsReadable() || file.GetType() <= 2)
        return eOpenError;
    // eCompressionNone is refused as well, since this method has nothing to do without a
    // compressed target.
    if (mode != eCompressionDXT1 && mode != eCompressionDXT3 && mode != eCompressionDXT5 && mode != eCompressionAuto)
        return eUnknownFileType;
    try {
        const std::optional<std::uint32_t> unit = FirstDataUnit(file);
        if (!unit)
            return eUnknownFileType;
        const CVDBFile::SUnitInfo& first = file.GetUnitTable()[*unit];
        SDecodedImage image;
        std::string source;
        std::vector<std::uint8_t> bytes;
        if (IsLayoutUnit(first.attributes)) {
            const std::optional<SLevelInfo> info = ParseLevelAttributes(first.attributes);
            if (!info || info->level != 0)
                return eUnknownFileType;
            if (info->format != EStoredFormat::rgba8)
                return eAlreadyCompressed;
            // The width and height come from the attributes and the pixels from the unit. If the
            // two disagreed, the level code would work with dimensions that do not fit the buffer.
            if (first.size != LevelBytes(info->format, info->width, info->height))
                return eReadError;
            if (const ECompressError read = ReadUnit(file, *unit, bytes); read != eCompressed)
                return read;
            image.width = info->width;
            image.height = info->height;
            image.rgba = std::move(bytes);
            image.alpha = ClassifyAlpha(image.rgba);
            source = info->source;
        } else {
            // Limits the allocation in ReadUnit. The other branch has its size tied to the
            // dimensions instead.
            if (first.size > kMaxFileBytes)
                return eAllocError;
            if (const ECompressError read = ReadUnit(file, *unit, bytes); read != eCompressed)
                return read;
            EImageFormat format = EImageFormat::unknown;
            std::string error;
            if (!DecodeImage(bytes, LowerExtension(file.GetName()), image, format, error)) {
                SetLastError(error);
                // Turns the decoder's failure into a code. An unknown file or a recognised one
                // without a decoder, such as PSD, gives eUnknownFileType; a size above the limits
                // gives eAllocError; other failures count as eReadError.
                if (format == EImageFormat::unknown || FormatName(format).empty())
                    return eUnknownFileType;
                return IsTooLarge(error) ? eAllocError : eReadError;
            }
            source = std::string(FormatName(format));
        }
        bytes = {};
        SLevels levels;
        // Mipmaps are requested here whatever m_flags says. The mode was checked above, so false
        // means that OnContinue stopped the work, and nothing has been written yet.
        if (!MakeLevels(image, source, mode, true, false, levels))
            return eMipmapWriteError;
        image = SDecodedImage{};
        if (!GetConnection()->WriteUnits(file.GetUuid(), levels.units, std::nullopt,
                                         kez::engine::ContentWriteOptions{})) {
            SetLastError(GetConnection()->GetLastErrorStr());
            return eMipmapWriteError;
        }
        return eCompressed;
    } catch (const std::bad_alloc&) {
        return eAllocError;
    }
}

// Answers with the stored format of level 0, eCompressionNone for an image file kept as it came,
// or kNotAnImage. A file that cannot be opened or read also gives kNotAnImage.
unsigned short CImageImporter::IsCompressedImage(const CUUID& uuid, std::uint32_t* levels)
{
    // Set first so that each early return leaves a count of zero.
    if (levels != nullptr)
        *levels = 0;
    if (GetConnection() == nullptr)
        return kNotAnImage;
    CVDBFile file(GetConnection());
    if (file.Open(uuid) != 0)
        return kNotAnImage;
    unsigned short answer = kNotAnImage;
    if (const std::optional<std::uint32_t> unit = FirstDataUnit(file)) {
        const CVDBFile::SUnitInfo& first = file.GetUnitTable()[*unit];
        if (IsLayoutUnit(first.attributes)) {
            if (const std::optional<SLevelInfo> info = ParseLevelAttributes(first.attributes)) {
                answer = static_cast<unsigned short>(info->format);
                if (levels != nullptr)
                    *levels = info->levels;
            }
        } else if (file.ReadForTokens(false) && file.Seek(*unit) == 0) {
            // Sixteen bytes cover the longest signature DetectFormat knows. Adding a longer one
            // there means enlarging this buffer.
            std::uint8_t head[16] = {};
            const std::uint32_t got = file.Read(head, sizeof head);
            // The span has the length actually read, so a shorter file is not matched against the
            // zero fill. A TGA file is recognised by its extension alone, without a look at its
            // content.
            const EImageFormat format = DetectFormat({head, got}, LowerExtension(file.GetName()));
            // Formats without a decoder have no name, so a PSD file still counts as not an image.
            if (!FormatName(format).empty()) {
                answer = eCompressionNone;
                if (levels != nullptr)
                    *levels = 1;
            }
        }
    }
    file.Close();
    return answer;
}

// Refuses as defined here, so setting overwrite is not enough by itself: ImportBytes still ends
// with "was not replaced" unless an override agrees.
bool CImageImporter::OnReplaceExisting(const char*, const CUUID&)
{
    return false;
}

// Agrees, so deeper images are imported at 8 bits without a question.
bool CImageImporter::OnReduceDepth(const char*, int)
{
    return true;
}

// Receives the level about to be made and the number of levels; returning false ends MakeLevels
// before that level is computed.
bool CImageImporter::OnContinue(std::uint32_t, std::uint32_t)
{
    return true;
}

void CImageImporter::OnImported(const CUUID&, const char*) {}
