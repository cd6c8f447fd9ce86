/*
 * Turns the archive's records into little-endian payloads and back, and computes the CRC-64. A
 * payload carries no field tags, so each decoder must read the same fields in the same order and
 * widths as its encoder. The decoders rely on the reader's failure flag, which stays set: after a
 * bad read later reads give zeros and empty lists, so they run straight through and check once at
 * the end. WithinCaps lets a caller test a model against the reader's size caps, which the
 * encoders themselves don't check.
 */
#include "base/platform/kezarchive/KzaCodec.h"

#include "base/platform/kezarchive/KzaFormat.h"

namespace kez::kza::codec {

namespace {

using CrcTables = std::array<std::array<std::uint64_t, 256>, 16>;

// Builds the lookup tables for taking sixteen bytes in one step. tables[0][i] is what byte i alone
// does to the remainder, and tables[k][i] what it does when k zero bytes follow it. The polynomial
// is bit-reflected, so the lowest bit leaves first and the shifts go right.
constexpr CrcTables MakeCrcTables() noexcept
{
    constexpr std::uint64_t polynomial = 0xC96C5795D7870F42ull; // ECMA-182, reflected
    CrcTables tables{};
    for (std::uint64_t i = 0; i < 256; ++i) {
        // For i = 128 seven plain shifts leave 1, and the eighth drops that bit and applies the
        // polynomial, so tables[0][128] is the polynomial itself.
        std::uint64_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ polynomial : value >> 1;
        tables[0][i] = value;
    }
    // Each table follows from the one before by pushing one more zero byte through tables[0], so k
    // must rise from 1.
    for (std::size_t k = 1; k < 16; ++k)
        for (std::size_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
    return tables;
}

constexpr CrcTables kCrc = MakeCrcTables();

} // namespace

// Continues a checksum: value is the result for the bytes before data, or 0 at the start. The
// inversion on entry undoes the one on exit, so two calls over the halves of a block give the same
// result as one call over the whole. With size 0, value comes back unchanged. A 40-byte block
// takes two sixteen-byte rounds and eight single bytes.
std::uint64_t Crc64(std::uint64_t value, const void* data, std::size_t size) noexcept
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint64_t crc = ~value;
    for (; size >= 16; size -= 16, p += 16) {
        // The remainder is 64 bits wide, so it folds into the first eight bytes and leaves the
        // second eight as they are. The table indices below rely on LoadLittle giving the same
        // byte order on any host.
        const std::uint64_t low = crc ^ LoadLittle(p, 8);
        const std::uint64_t high = LoadLittle(p + 8, 8);
        // The first byte of the block has fifteen more after it and so uses table 15; the last has
        // none and uses table 0.
        crc = kCrc[15][low & 0xFF] ^ kCrc[14][(low >> 8) & 0xFF] ^ kCrc[13][(low >> 16) & 0xFF] ^
              kCrc[12][(low >> 24) & 0xFF] ^ kCrc[11][(low >> 32) & 0xFF] ^ kCrc[10][(low >> 40) & 0xFF] ^
              kCrc[9][(low >> 48) & 0xFF] ^ kCrc[8][low >> 56] ^ kCrc[7][high & 0xFF] ^ kCrc[6][(high >> 8) & 0xFF] ^
              kCrc[5][(high >> 16) & 0xFF] ^ kCrc[4][(high >> 24) & 0xFF] ^ kCrc[3][(high >> 32) & 0xFF] ^
              kCrc[2][(high >> 40) & 0xFF] ^ kCrc[1][(high >> 48) & 0xFF] ^ kCrc[0][high >> 56];
    }
    for (; size > 0; --size, ++p)
        crc = kCrc[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

using format::kMaxPicture;
using format::kMaxText;
using format::kMaxXml;

// Nine bytes in all: 1 + 1 + 2 + 4 + 1. The casts keep just the low bits, so major and minor must
// be below 256 and revision below 65536 to read back the same.
void ByteWriter::Version(const DBVERSION& version)
{
    U8(static_cast<std::uint8_t>(version.GetMajor()));
    U8(static_cast<std::uint8_t>(version.GetMinor()));
    U16(static_cast<std::uint16_t>(version.GetRevision()));
    U32(version.GetBuild());
    U8(version.IsDebug() ? 1 : 0);
}

void ByteReader::Text(std::string& out, std::size_t cap)
{
    const std::uint32_t size = U32();
    // m_ok is tested because a failed U32 also answers 0, which would pass for an empty text. Both
    // size limits come before assign, so a damaged length can't cause a huge allocation or a read
    // past the end.
    if (!m_ok || size > cap || size > Remaining()) {
        m_ok = false;
        out.clear();
        return;
    }
    out.assign(reinterpret_cast<const char*>(m_p), size);
    m_p += size;
}

CUUID ByteReader::Uuid()
{
    std::array<std::uint8_t, 16> bytes{};
    if (!Bytes(bytes.data(), bytes.size()))
        return CUUID();
    return CUUID::FromBytes(bytes);
}

// Each field goes into a local first because C++ leaves the evaluation order of call arguments
// open; reads placed inside the DBVERSION call could take the bytes in another order.
DBVERSION ByteReader::Version()
{
    const std::uint8_t major = U8();
    const std::uint8_t minor = U8();
    const std::uint16_t revision = U16();
    const std::uint32_t build = U32();
    const std::uint8_t debug = U8();
    return DBVERSION(major, minor, revision, build, debug != 0);
}

// Reads a list length and refuses one the remaining bytes can't hold, so callers may resize by it
// directly. On failure it answers 0, which leaves the list empty. A minItemSize of 0 turns the
// size test off.
std::uint32_t ByteReader::Count(std::size_t minItemSize)
{
    const std::uint32_t count = U32();
    // Dividing avoids the overflow that count * minItemSize could have. With 100 bytes left and
    // items of at least 16, 100 / 16 = 6, so a count of 7 fails.
    if (!m_ok || (minItemSize > 0 && count > Remaining() / minItemSize)) {
        m_ok = false;
        return 0;
    }
    return count;
}

namespace {

void EncodePicture(ByteWriter& w, const PictureRecord& picture)
{
    w.U32(picture.width);
    w.U32(picture.height);
    w.U32(picture.format);
    w.U32(static_cast<std::uint32_t>(picture.pixels.size()));
    w.Bytes(picture.pixels.data(), picture.pixels.size());
}

// Returns nothing: a bad size is reported through r.Fail(), which the enclosing decoder sees at
// its end. The pixels then keep what they held before.
void DecodePicture(ByteReader& r, PictureRecord& picture)
{
    picture.width = r.U32();
    picture.height = r.U32();
    picture.format = r.U32();
    const std::uint32_t size = r.U32();
    if (!r.Ok() || size > kMaxPicture || size > r.Remaining()) {
        r.Fail();
        return;
    }
    picture.pixels.resize(size);
    r.Bytes(picture.pixels.data(), size);
}

void EncodeU32List(ByteWriter& w, const std::vector<std::uint32_t>& values)
{
    w.U32(static_cast<std::uint32_t>(values.size()));
    for (const std::uint32_t value : values)
        w.U32(value);
}

void DecodeU32List(ByteReader& r, std::vector<std::uint32_t>& values)
{
    const std::uint32_t count = r.Count(4);
    values.resize(count);
    for (std::uint32_t& value : values)
        value = r.U32();
}

} // namespace

// The order of these calls is the stored layout. info.comment has no place in this payload, and
// appIdentifier goes out without a length, so writer and reader must agree on its size.
void EncodeInfo(ByteWriter& w, const ArchiveInfoRecord& info)
{
    w.Text(info.userName);
    w.U32(info.userId);
    w.Text(info.serverName);
    w.Text(info.application);
    w.Text(info.rootPath);
    w.Uuid(info.root);
    w.Uuid(info.originalRoot);
    w.Bytes(info.appIdentifier.data(), info.appIdentifier.size());
    w.U32(info.createMode);
    w.U8(info.addOns ? 1 : 0);
    w.U8(info.addonTemplates ? 1 : 0);
    w.I64(info.created);
    w.I64(info.modified);
    w.I64(info.newestFile);
    w.U64(info.totalDataSize);
    w.U64(info.totalFileSize);
    w.Version(info.archiveVersion);
    w.Version(info.serverVersion);
    w.Version(info.clientVersion);
    w.Version(info.appVersion);
}

// When this answers false, info may be partly filled and must not be used. A flag byte counts as
// true for any value but 0.
bool DecodeInfo(ByteReader& r, ArchiveInfoRecord& info)
{
    r.Text(info.userName, kMaxText);
    info.userId = r.U32();
    r.Text(info.serverName, kMaxText);
    r.Text(info.application, kMaxText);
    r.Text(info.rootPath, kMaxText);
    info.root = r.Uuid();
    info.originalRoot = r.Uuid();
    r.Bytes(info.appIdentifier.data(), info.appIdentifier.size());
    info.createMode = r.U32();
    info.addOns = r.U8() != 0;
    info.addonTemplates = r.U8() != 0;
    info.created = r.I64();
    info.modified = r.I64();
    info.newestFile = r.I64();
    info.totalDataSize = r.U64();
    info.totalFileSize = r.U64();
    info.archiveVersion = r.Version();
    info.serverVersion = r.Version();
    info.clientVersion = r.Version();
    info.appVersion = r.Version();
    // AtEnd refuses a payload with bytes left over, and Ok a short one, so a field added to just
    // one side makes decoding fail.
    return r.Ok() && r.AtEnd();
}

void EncodeIdName(ByteWriter& w, std::uint32_t id, const std::string& name)
{
    w.U32(id);
    w.Text(name);
}

bool DecodeIdName(ByteReader& r, std::uint32_t& id, std::string& name)
{
    id = r.U32();
    r.Text(name, kMaxText);
    return r.Ok() && r.AtEnd();
}

void EncodeFileTypes(ByteWriter& w, const std::vector<FileTypeRecord>& types)
{
    w.U32(static_cast<std::uint32_t>(types.size()));
    for (const FileTypeRecord& type : types) {
        w.U32(type.id);
        w.Text(type.name);
    }
}

bool DecodeFileTypes(ByteReader& r, std::vector<FileTypeRecord>& types)
{
    // 8 is the least a type takes: a 4-byte id and the 4-byte length of an empty name.
    const std::uint32_t count = r.Count(8);
    types.resize(count);
    for (FileTypeRecord& type : types) {
        type.id = r.U32();
        r.Text(type.name, kMaxText);
    }
    return r.Ok() && r.AtEnd();
}

void EncodePath(ByteWriter& w, const PathNameRecord& path)
{
    w.Uuid(path.uuid);
    w.U16(path.type);
    w.Text(path.name);
    w.Uuid(path.parent);
    w.U16(path.rights);
    w.U32(path.owner);
    w.I64(path.created);
    w.I64(path.modified);
    w.I64(path.expiration);
    EncodeU32List(w, path.keywords);
    w.Text(path.addonsXml);
}

bool DecodePath(ByteReader& r, PathNameRecord& path)
{
    path.uuid = r.Uuid();
    path.type = r.U16();
    r.Text(path.name, kMaxText);
    path.parent = r.Uuid();
    path.rights = r.U16();
    path.owner = r.U32();
    path.created = r.I64();
    path.modified = r.I64();
    path.expiration = r.I64();
    DecodeU32List(r, path.keywords);
    r.Text(path.addonsXml, kMaxXml);
    return r.Ok() && r.AtEnd();
}

// file.names and file.units aren't written here; links carries their counts and first positions
// instead, which the caller supplies.
void EncodeFileHeader(ByteWriter& w, const FileHeaderRecord& file, const FileLinks& links)
{
    w.Uuid(file.uuid);
    w.U16(file.type);
    w.Text(file.typeName);
    w.U64(file.size);
    w.Text(file.fileName);
    w.Crc(file.checksum);
    w.Text(file.originalChecksum);
    w.U16(file.rights);
    w.U32(file.owner);
    w.U32(file.modifiedBy);
    EncodeU32List(w, file.keywords);
    w.I64(file.created);
    w.I64(file.modified);
    w.I64(file.expiration);
    w.U32(static_cast<std::uint32_t>(file.references.size()));
    for (const ReferenceRecord& ref : file.references) {
        w.Uuid(ref.uuid);
        w.Crc(ref.checksum);
        w.U16(ref.type);
        w.Text(ref.name);
        w.I64(ref.value);
        w.Uuid(ref.extra);
    }
    w.U32(file.usageCounter);
    w.U8(file.referenceOnly ? 1 : 0);
    EncodeUuids(w, file.fileLinks);
    EncodePicture(w, file.icon);
    EncodePicture(w, file.preview);
    w.Text(file.addonsXml);
    w.U32(static_cast<std::uint32_t>(file.history.size()));
    for (const HistoryRecord& entry : file.history) {
        w.I64(entry.time);
        w.U32(entry.serial[0]);
        w.U32(entry.serial[1]);
        w.U32(entry.user);
        w.U32(entry.changes);
        w.Text(entry.extra);
    }
    const VersionTagRecord& version = file.version;
    w.U8(version.present ? 1 : 0);
    w.Text(version.appName);
    w.Text(version.appVersion);
    w.Text(version.dbiVersion);
    w.Text(version.sysName);
    w.Text(version.sysVersion);
    w.Text(version.extra);
    // 4 + 8 + 4 + 8 = 24 bytes, equal to kFileLinksSize. They must stay last, so a new field has
    // to go in before them.
    w.U32(links.nameCount);
    w.U64(links.firstName);
    w.U32(links.unitCount);
    w.U64(links.firstUnit);
}

bool DecodeFileHeader(ByteReader& r, FileHeaderRecord& file, FileLinks& links)
{
    file.uuid = r.Uuid();
    file.type = r.U16();
    r.Text(file.typeName, kMaxText);
    file.size = r.U64();
    r.Text(file.fileName, kMaxText);
    file.checksum = r.Crc();
    r.Text(file.originalChecksum, kMaxText);
    file.rights = r.U16();
    file.owner = r.U32();
    file.modifiedBy = r.U32();
    DecodeU32List(r, file.keywords);
    file.created = r.I64();
    file.modified = r.I64();
    file.expiration = r.I64();
    // A reference takes at least 16 + 8 + 2 + 4 + 8 + 16 = 54 bytes, the 4 being the length of an
    // empty name. The figure must follow the fields, since one that is too high would refuse valid
    // lists.
    file.references.resize(r.Count(54));
    for (ReferenceRecord& ref : file.references) {
        ref.uuid = r.Uuid();
        ref.checksum = r.Crc();
        ref.type = r.U16();
        r.Text(ref.name, kMaxText);
        ref.value = r.I64();
        ref.extra = r.Uuid();
    }
    file.usageCounter = r.U32();
    file.referenceOnly = r.U8() != 0;
    // The result can be ignored because a failure stays in r and shows in the final Ok().
    DecodeUuids(r, file.fileLinks);
    DecodePicture(r, file.icon);
    DecodePicture(r, file.preview);
    r.Text(file.addonsXml, kMaxXml);
    file.history.resize(r.Count(28));
    for (HistoryRecord& entry : file.history) {
        entry.time = r.I64();
        entry.serial[0] = r.U32();
        entry.serial[1] = r.U32();
        entry.user = r.U32();
        entry.changes = r.U32();
        r.Text(entry.extra, kMaxText);
    }
    VersionTagRecord& version = file.version;
    version.present = r.U8() != 0;
    r.Text(version.appName, kMaxText);
    r.Text(version.appVersion, kMaxText);
    r.Text(version.dbiVersion, kMaxText);
    r.Text(version.sysName, kMaxText);
    r.Text(version.sysVersion, kMaxText);
    r.Text(version.extra, kMaxText);
    // Plain U32 rather than Count: the names and units lie outside this payload, so the bytes left
    // here say nothing about how many there can be.
    links.nameCount = r.U32();
    links.firstName = r.U64();
    links.unitCount = r.U32();
    links.firstUnit = r.U64();
    return r.Ok() && r.AtEnd();
}

void EncodeFileName(ByteWriter& w, const FileNameRecord& name)
{
    w.Text(name.name);
    w.Uuid(name.folder);
}

bool DecodeFileName(ByteReader& r, FileNameRecord& name)
{
    r.Text(name.name, kMaxText);
    name.folder = r.Uuid();
    return r.Ok() && r.AtEnd();
}

void EncodeUnit(ByteWriter& w, const UnitRecord& unit)
{
    w.U32(unit.id);
    w.Text(unit.name);
    w.U32(static_cast<std::uint32_t>(unit.attributes.size()));
    for (const std::string& attribute : unit.attributes)
        w.Text(attribute);
    w.U8(unit.flag);
    w.U8(unit.tokens ? 1 : 0);
    w.U64(unit.size);
    w.U32(unit.fragments);
    w.Crc(unit.checksum);
    w.U32(static_cast<std::uint32_t>(unit.chunks.size()));
    for (const ChunkRecord& chunk : unit.chunks) {
        w.U64(chunk.position);
        w.U32(chunk.storedSize);
        w.U32(chunk.rawSize);
    }
}

bool DecodeUnit(ByteReader& r, UnitRecord& unit)
{
    unit.id = r.U32();
    r.Text(unit.name, kMaxText);
    unit.attributes.resize(r.Count(4));
    for (std::string& attribute : unit.attributes)
        r.Text(attribute, kMaxText);
    unit.flag = r.U8();
    unit.tokens = r.U8() != 0;
    unit.size = r.U64();
    unit.fragments = r.U32();
    unit.checksum = r.Crc();
    // A chunk is exactly 8 + 4 + 4 = 16 bytes, so the loop can't run short once the count passes.
    // Positions and sizes are taken as stored, with no comparison to unit.size.
    unit.chunks.resize(r.Count(16));
    for (ChunkRecord& chunk : unit.chunks) {
        chunk.position = r.U64();
        chunk.storedSize = r.U32();
        chunk.rawSize = r.U32();
    }
    return r.Ok() && r.AtEnd();
}

void EncodeUuids(ByteWriter& w, const std::vector<CUUID>& uuids)
{
    w.U32(static_cast<std::uint32_t>(uuids.size()));
    for (const CUUID& uuid : uuids)
        w.Uuid(uuid);
}

// DecodeFileHeader uses this in the middle of its payload, so it tests Ok() alone; an AtEnd() test
// would answer false there, as more fields follow. A caller that expects nothing after the list
// has to check AtEnd() itself.
bool DecodeUuids(ByteReader& r, std::vector<CUUID>& uuids)
{
    uuids.resize(r.Count(16));
    for (CUUID& uuid : uuids)
        uuid = r.Uuid();
    return r.Ok();
}

void EncodeAddon(ByteWriter& w, const AddonTemplateRecord& addon)
{
    w.U32(addon.id);
    w.Text(addon.xml);
}

bool DecodeAddon(ByteReader& r, AddonTemplateRecord& addon)
{
    addon.id = r.U32();
    r.Text(addon.xml, kMaxXml);
    return r.Ok() && r.AtEnd();
}

void EncodeExtItem(ByteWriter& w, const ExtHeaderItemRecord& item)
{
    w.U32(item.type);
    w.Text(item.name);
    w.Text(item.text);
}

bool DecodeExtItem(ByteReader& r, ExtHeaderItemRecord& item)
{
    item.type = r.U32();
    r.Text(item.name, kMaxText);
    r.Text(item.text, kMaxText);
    return r.Ok() && r.AtEnd();
}

// ByteWriter::Text takes any length, so a value over its cap could be written and then be refused
// on reading; this finds it beforehand. The first one found ends the walk, and what stays
// untouched on success. The lengths of lists aren't covered.
bool WithinCaps(const ArchiveModel& model, std::string& what)
{
    auto text = [&what](const std::string& value, const char* name) {
        if (value.size() <= kMaxText)
            return true;
        what = std::string("the ") + name + " is longer than 64 KiB";
        return false;
    };
    auto xml = [&what](const std::string& value, const char* name) {
        if (value.size() <= kMaxXml)
            return true;
        what = std::string("the ") + name + " is longer than 4 MiB";
        return false;
    };
    auto picture = [&what](const PictureRecord& value, const char* name) {
        if (value.pixels.size() <= kMaxPicture)
            return true;
        what = std::string("the ") + name + " is larger than 16 MiB";
        return false;
    };
    const ArchiveInfoRecord& info = model.info;
    if (!text(info.userName, "user name") || !text(info.serverName, "server name") ||
        !text(info.application, "application name") || !text(info.rootPath, "root path") ||
        !text(info.comment, "comment"))
        return false;
    for (const UserRecord& user : model.users)
        if (!text(user.name, "name of a user"))
            return false;
    for (const KeywordRecord& keyword : model.keywords)
        if (!text(keyword.name, "name of a keyword"))
            return false;
    for (const FileTypeRecord& type : model.fileTypes)
        if (!text(type.name, "name of a file type"))
            return false;
    for (const PathNameRecord& path : model.paths)
        if (!text(path.name, "name of a folder") || !xml(path.addonsXml, "add-ons of a folder"))
            return false;
    for (const FileHeaderRecord& file : model.files) {
        if (!text(file.typeName, "type name of a file") || !text(file.fileName, "file name of a file") ||
            !text(file.originalChecksum, "original checksum of a file") || !xml(file.addonsXml, "add-ons of a file") ||
            !picture(file.icon, "icon of a file") || !picture(file.preview, "preview of a file"))
            return false;
        for (const ReferenceRecord& ref : file.references)
            if (!text(ref.name, "name of a reference"))
                return false;
        for (const HistoryRecord& entry : file.history)
            if (!text(entry.extra, "extra text of a history entry"))
                return false;
        const VersionTagRecord& v = file.version;
        // Checked whatever version.present says, because EncodeFileHeader writes all six texts in
        // either case.
        for (const std::string* value : {&v.appName, &v.appVersion, &v.dbiVersion, &v.sysName, &v.sysVersion, &v.extra})
            if (!text(*value, "version tag of a file"))
                return false;
        for (const FileNameRecord& name : file.names)
            if (!text(name.name, "path name of a file"))
                return false;
        for (const UnitRecord& unit : file.units) {
            if (!text(unit.name, "name of a unit"))
                return false;
            for (const std::string& attribute : unit.attributes)
                if (!text(attribute, "attribute of a unit"))
                    return false;
        }
    }
    for (const AddonTemplateRecord& addon : model.addonTemplates)
        if (!xml(addon.xml, "XML of an add-on template"))
            return false;
    for (const ExtHeaderItemRecord& item : model.extHeader)
        if (!text(item.name, "name of an extended header item") || !text(item.text, "text of an extended header item"))
            return false;
    return true;
}

void EncodeQuickInfo(ByteWriter& w, const std::vector<QuickEntry>& entries)
{
    w.U32(static_cast<std::uint32_t>(entries.size()));
    for (const QuickEntry& entry : entries) {
        w.Uuid(entry.uuid);
        w.U64(entry.position);
    }
}

// An entry is exactly 16 + 8 = 24 bytes, so a list of 3 takes 4 + 3 * 24 = 76. Entries keep their
// stored order, and duplicates aren't looked for.
bool DecodeQuickInfo(ByteReader& r, std::vector<QuickEntry>& entries)
{
    entries.resize(r.Count(24));
    for (QuickEntry& entry : entries) {
        entry.uuid = r.Uuid();
        entry.position = r.U64();
    }
    return r.Ok() && r.AtEnd();
}

} // namespace kez::kza::codec
