/*
 * Supplies the archive tests with fixed content, ways to store and read it, and tools to alter a
 * stored file byte by byte. FullModel and FullModelData belong together through file and unit
 * indexes: WriteNew streams the data through ReaderOf, commits the model and leaves it with its
 * positions, and ReadUnit gets the bytes back. Load, Put and Save change an archive on disk. The
 * checksums are nested, so after such a change they are redone from the inside out: ResignSegment,
 * then ResignSegmentChecksum, which ends with ResignHeader.
 */
#pragma once

// A full archive model for the ".kza" tests, a writer of it with unit data, and a text dump
// of a model that names every field, so that two models compare field by field.

#include "base/platform/kezarchive/KzaCodec.h"
#include "base/platform/kezarchive/KzaFile.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kez::test::kza {

using namespace kez::kza;
// The record, not kez::test's function of that name (support/ArchiveJobs.h).
using kez::kza::UnitRecord;

// Gives a different but repeatable id for every n, because n is added to the first field. Uuid(99)
// starts with 0x49DEE563 and also ends in the byte 0x63. Past 255 the last byte repeats, and the
// first field still tells the ids apart.
inline CUUID Uuid(std::uint32_t n)
{
    const std::uint8_t tail[8] = {0x98, 0x41, 0xB0, 0xBF, 0x40, 0x3E, 0x0C, static_cast<std::uint8_t>(n)};
    return CUUID(0x49DEE500u + n, 0xC6FB, 0x4837, tail);
}

// Repeats a text of 36 characters, so byte 36 is the 't' of byte 0 again. The result depends on
// size alone, which lets a test build the expected bytes anew instead of keeping them.
inline std::vector<std::uint8_t> Compressible(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    const char* text = "token stream of a picture document; ";
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(text[i % std::strlen(text)]);
    return data;
}

// The C++ standard fixes the output of std::mt19937, so a seed gives the same bytes on every
// platform. With one seed, a shorter result is the beginning of a longer one.
inline std::vector<std::uint8_t> Incompressible(std::size_t size, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> data(size);
    for (auto& byte : data)
        byte = static_cast<std::uint8_t>(random());
    return data;
}

// The pixels take three bytes each, 48 bytes for 4 by 4 and 384 for 16 by 8. The width is also the
// seed, so the icon and the preview in FullModel differ in content and a mix-up shows.
inline PictureRecord Picture(std::uint32_t width, std::uint32_t height)
{
    PictureRecord picture;
    picture.width = width;
    picture.height = height;
    picture.format = 3;
    picture.pixels = Incompressible(width * height * 3, width);
    return picture;
}

// Every record kind with every field set: three folders (one a project, one nested), a file
// with two names, one with a reference to a missing object and two units (one the version
// unit), keywords, users, types, an add-on template and ext-header items.
inline ArchiveModel FullModel()
{
    ArchiveModel model;
    ArchiveInfoRecord& info = model.info;
    // The letter outside ASCII makes the name longer in UTF-8 than its count of letters, so a
    // length counted in characters would cut it.
    info.userName = "Anna Gärtner";
    info.userId = 257;
    info.serverName = "media-01";
    info.application = "Kez QZ Manager";
    info.rootPath = "/data/export";
    info.root = Uuid(1);
    info.originalRoot = Uuid(2);
    // The bytes count up from 0xA0, so one that is dropped or out of place changes the dump.
    for (std::size_t i = 0; i < info.appIdentifier.size(); ++i)
        info.appIdentifier[i] = static_cast<std::uint8_t>(0xA0 + i);
    info.createMode = 0x80000;
    info.addOns = true;
    info.addonTemplates = true;
    // Times are constants and not taken from the clock, so two calls of FullModel give equal
    // models.
    info.created = 1700000000;
    info.modified = 1700000100;
    info.newestFile = 1700000050;
    info.totalDataSize = 123456;
    info.totalFileSize = 654321;
    info.archiveVersion = DBVERSION(3, 1, 0, 7, false);
    info.serverVersion = DBVERSION(2, 4, 1, 300, false);
    info.clientVersion = DBVERSION(2, 4, 0, 12, true);
    info.appVersion = DBVERSION(1, 0, 2, 0, false);
    info.hasComment = true;
    info.comment = "Export of the spring catalogue";

    // The last 0 is the position, which is known once the model has been written. The ids are used
    // again below: 257 and 258 as owners and in the history, 300 and 301 as keywords of folders
    // and files.
    model.users = {{257, "anna", 0}, {258, "ben", 0}};
    model.keywords = {{300, "spring", 0}, {301, "catalogue", 0}};
    model.fileTypes = {{1, "Picture"}, {2, "Layout"}};

    PathNameRecord top;
    top.uuid = Uuid(10);
    top.type = 1;
    top.name = "Catalogue";
    top.rights = 0x1F;
    top.owner = 257;
    top.created = 1600000000;
    top.modified = 1600000001;
    top.expiration = 1900000000;
    top.keywords = {300};
    top.addonsXml = "<addons><a id=\"4\"/></addons>";
    // The copy takes over everything that is not set again, such as rights, owner and times. A
    // field added to top therefore turns up in project and other too.
    PathNameRecord project = top;
    project.uuid = Uuid(11);
    project.type = 2;
    project.name = "Spring";
    project.parent = Uuid(10);
    project.keywords = {300, 301};
    project.addonsXml.clear();
    PathNameRecord other = top;
    other.uuid = Uuid(12);
    other.name = "Pictures";
    other.keywords.clear();
    model.paths = {top, project, other};

    FileHeaderRecord file;
    file.uuid = Uuid(20);
    file.type = 1;
    file.typeName = "Picture";
    // This size and the totals in info are not derived from the unit data, which comes to 150000 +
    // 70000 bytes for this file.
    file.size = 180000;
    file.fileName = "cover.tif";
    file.checksum = CCRC64(0x11223344u, 0x55667788u);
    file.originalChecksum = "0123456789abcdef0123456789abcdef";
    file.rights = 7;
    file.owner = 257;
    file.modifiedBy = 258;
    file.keywords = {300, 301};
    file.created = 1650000000;
    file.modified = 1650000500;
    file.expiration = 0;
    file.usageCounter = 4;
    // Points to the second file of this model, linked.
    file.fileLinks = {Uuid(21)};
    file.icon = Picture(4, 4);
    file.preview = Picture(16, 8);
    file.addonsXml = "<addons/>";
    file.history = {{1650000000, {1, 2}, 257, 3, "reason=import;"}, {1650000500, {3, 4}, 258, 1, ""}};
    file.version = {true, "Layouter", "7.1", "2.4.0", "Linux", "6.1", "x=1"};
    // One file appears in two folders under different names, in project (11) and in other (12).
    // Both folders must stay in model.paths for the names to have a place.
    file.names = {{"cover.tif", Uuid(11), 0}, {"cover (link).tif", Uuid(12), 0}};
    // FullModelData finds a unit's bytes by its index, here 0 for version and 1 for raw, and not
    // by its id. Reordering the units would pair them with the wrong data.
    UnitRecord version;
    version.id = 1;
    version.name = "VERSION";
    version.attributes = {"tokens", "main"};
    version.flag = 1;
    version.tokens = true;
    version.fragments = 2;
    UnitRecord raw;
    raw.id = 2;
    raw.name = "RAW";
    raw.flag = 0;
    raw.tokens = false;
    file.units = {version, raw};

    FileHeaderRecord linked;
    linked.uuid = Uuid(21);
    linked.type = 2;
    linked.typeName = "Layout";
    linked.fileName = "spread.lay";
    linked.names = {{"spread.lay", CUUID(), 0}};
    // No record of the model has the ids 99 and 98, which is what makes this reference point to a
    // missing object. The negative value shows whether the sign is kept.
    ReferenceRecord missing;
    missing.uuid = Uuid(99);
    missing.checksum = CCRC64(1u, 2u);
    missing.type = 1;
    missing.name = "gone.tif";
    missing.value = -5;
    missing.extra = Uuid(98);
    linked.references = {missing};
    linked.referenceOnly = true;
    // A unit without a single byte of data, the lower limit for writing and reading units.
    UnitRecord empty;
    empty.id = 1;
    empty.name = "EMPTY";
    empty.flag = 1;
    linked.units = {empty};
    model.files = {file, linked};

    // One entry point is a folder and the other a file.
    model.entryPoints = {Uuid(11), Uuid(21)};
    model.addonTemplates = {{4, "<template id=\"4\"><field name=\"rating\"/></template>", 0}};
    model.extHeader = {{1, "DefaultExtHdr", "on", 0}, {3, "origin", "media-01:/data", 0}};
    return model;
}

// The unit data the tests store for FullModel, by file and unit index.
inline std::map<std::pair<std::size_t, std::size_t>, std::vector<std::uint8_t>> FullModelData()
{
    return {{{0, 0}, Compressible(150000)}, {{0, 1}, Incompressible(70000)}, {{1, 0}, {}}};
}

// Returns a reader that hands out the next bytes at each call and 0 at the end: 70000 bytes asked
// for in steps of 65536 come as 65536, 4464 and 0. The offset is shared, so copies of the reader
// continue from one place. The data is held by reference, so the vector must outlive the reader.
inline UnitReader ReaderOf(const std::vector<std::uint8_t>& data)
{
    auto offset = std::make_shared<std::size_t>(0);
    return [&data, offset](void* buffer, std::size_t size) -> long {
        const std::size_t part = std::min(size, data.size() - *offset);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (part != 0)
            std::memcpy(buffer, data.data() + *offset, part);
        *offset += part;
        return static_cast<long>(part);
    };
}

using UnitData = std::map<std::pair<std::size_t, std::size_t>, std::vector<std::uint8_t>>;

// Writes model with its unit data (FullModelData when none is given) as a new archive; fills the
// positions in model.
inline bool WriteNew(const std::string& path, ArchiveModel& model, std::string_view password = {},
                     bool quickInfo = true, const UnitData* unitData = nullptr)
{
    KzaWriter writer;
    // The cost is set ahead of BeginNew because that call takes the password.
    writer.SetKeyDerivationCost(10);
    if (!writer.BeginNew(path, password))
        return false;
    // This local copy lives until the function returns, so the readers made from it below stay
    // valid, also when FullModelData returned a temporary.
    const UnitData data = unitData != nullptr ? *unitData : FullModelData();
    for (std::size_t f = 0; f < model.files.size(); ++f)
        for (std::size_t u = 0; u < model.files[f].units.size(); ++u) {
            // A unit that the map does not name is stored empty. The empty vector is static
            // because ReaderOf keeps a reference to it.
            const auto it = data.find({f, u});
            static const std::vector<std::uint8_t> none;
            if (!writer.AppendUnitData(model.files[f].units[u], ReaderOf(it == data.end() ? none : it->second)))
                return false;
        }
    // Commit comes after the last unit: AppendUnitData is given the model's own unit records, and
    // the model is stored with what they hold by then.
    return writer.Commit(model, quickInfo);
}

// Returns the size and the CRC-64 in decimal, so the 48 bytes of the 4 by 4 icon become "48/" and
// a number. This keeps pixel data to a short piece of a Dump line and still shows a changed byte.
inline std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    CCRC64 crc;
    crc.calc(bytes.data(), bytes.size());
    return std::to_string(bytes.size()) + "/" + std::to_string(crc.ToUInt64());
}

// Every field of the model, one per line.
inline std::string Dump(const ArchiveModel& m)
{
    // A field that is not printed here can differ without any comparison of dumps noticing it, so
    // a new field of a record belongs here too. Positions follow an '@'; a model that was never
    // written therefore does not match its stored self.
    std::ostringstream o;
    auto uuid = [](const CUUID& u) { return u.ToString(); };
    const ArchiveInfoRecord& i = m.info;
    o << "info " << i.userName << '|' << i.userId << '|' << i.serverName << '|' << i.application << '|' << i.rootPath
      << '|' << uuid(i.root) << '|' << uuid(i.originalRoot) << '|';
    // The cast prints numbers, as a stream would write a uint8_t as a character. The unit flag
    // further down is cast for the same reason.
    for (auto b : i.appIdentifier)
        o << int(b) << ',';
    o << '|' << i.createMode << '|' << i.addOns << i.addonTemplates << '|' << i.created << '|' << i.modified << '|'
      << i.newestFile << '|' << i.totalDataSize << '|' << i.totalFileSize << '|' << i.archiveVersion.ToString(false)
      << i.archiveVersion.GetBuild() << i.archiveVersion.IsDebug() << '|' << i.serverVersion.ToString(false)
      << i.serverVersion.GetBuild() << '|' << i.clientVersion.ToString(false) << i.clientVersion.IsDebug() << '|'
      << i.appVersion.ToString(false) << '|' << i.hasComment << '|' << i.comment << '\n';
    for (const auto& u : m.users)
        o << "user " << u.id << '|' << u.name << '@' << u.position << '\n';
    for (const auto& k : m.keywords)
        o << "keyword " << k.id << '|' << k.name << '@' << k.position << '\n';
    for (const auto& t : m.fileTypes)
        o << "type " << t.id << '|' << t.name << '\n';
    for (const auto& p : m.paths) {
        o << "path " << uuid(p.uuid) << '|' << p.type << '|' << p.name << '|' << uuid(p.parent) << '|' << p.rights
          << '|' << p.owner << '|' << p.created << '|' << p.modified << '|' << p.expiration << '|';
        for (auto k : p.keywords)
            o << k << ',';
        o << '|' << p.addonsXml << '@' << p.position << '\n';
    }
    for (const auto& f : m.files) {
        o << "file " << uuid(f.uuid) << '|' << f.type << '|' << f.typeName << '|' << f.size << '|' << f.fileName << '|'
          << f.checksum.ToUInt64() << '|' << f.originalChecksum << '|' << f.rights << '|' << f.owner << '|'
          << f.modifiedBy << '|';
        for (auto k : f.keywords)
            o << k << ',';
        o << '|' << f.created << '|' << f.modified << '|' << f.expiration << '|' << f.usageCounter << '|'
          << f.referenceOnly << '|';
        for (const auto& l : f.fileLinks)
            o << uuid(l) << ',';
        o << "|icon " << f.icon.width << 'x' << f.icon.height << ':' << f.icon.format << ':' << Hex(f.icon.pixels)
          << "|preview " << f.preview.width << 'x' << f.preview.height << ':' << f.preview.format << ':'
          << Hex(f.preview.pixels) << '|' << f.addonsXml << '|';
        // The version fields are printed even when present is false, so stray content in an absent
        // version shows up.
        const auto& v = f.version;
        o << v.present << v.appName << ',' << v.appVersion << ',' << v.dbiVersion << ',' << v.sysName << ','
          << v.sysVersion << ',' << v.extra << '@' << f.position << '\n';
        for (const auto& r : f.references)
            o << "  ref " << uuid(r.uuid) << '|' << r.checksum.ToUInt64() << '|' << r.type << '|' << r.name << '|'
              << r.value << '|' << uuid(r.extra) << '\n';
        for (const auto& h : f.history)
            o << "  history " << h.time << '|' << h.serial[0] << ',' << h.serial[1] << '|' << h.user << '|' << h.changes
              << '|' << h.extra << '\n';
        for (const auto& n : f.names)
            o << "  name " << n.name << '|' << uuid(n.folder) << '@' << n.position << '\n';
        for (const auto& u : f.units) {
            o << "  unit " << u.id << '|' << u.name << '|';
            for (const auto& a : u.attributes)
                o << a << ',';
            o << '|' << int(u.flag) << u.tokens << '|' << u.size << '|' << u.fragments << '|' << u.checksum.ToUInt64()
              << '@' << u.position << '\n';
            // Chunks are listed with position and both sizes, so two archives with the same unit
            // data but another layout give different dumps.
            for (const auto& c : u.chunks)
                o << "    chunk " << c.position << '|' << c.storedSize << '|' << c.rawSize << '\n';
        }
    }
    for (const auto& e : m.entryPoints)
        o << "entry " << uuid(e) << '\n';
    for (const auto& a : m.addonTemplates)
        o << "addon " << a.id << '|' << a.xml << '@' << a.position << '\n';
    for (const auto& x : m.extHeader)
        o << "ext " << x.type << '|' << x.name << '|' << x.text << '@' << x.position << '\n';
    for (const auto& b : m.freeBlocks)
        o << "free " << b.position << '|' << b.size << '\n';
    return o.str();
}

// The raw bytes of one unit, read chunk by chunk.
inline bool ReadUnit(const KzaFile& file, const UnitRecord& unit, std::vector<std::uint8_t>& out)
{
    // A unit without chunks gives an empty result and true. When a chunk fails, out keeps the
    // chunks before it, so the result must be looked at first.
    out.clear();
    std::vector<std::uint8_t> chunk;
    for (const ChunkRecord& record : unit.chunks) {
        if (!file.ReadChunk(record, chunk))
            return false;
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return true;
}

// Raw file bytes, for tests that damage archives.
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector and no error.
inline Bytes Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole file, so a shortened vector gives a truncated archive. The stream is closed
// on return, after which the file can be opened.
inline void Save(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads size bytes, lowest byte first. The range from at to at + size must lie within b.
inline std::uint64_t Get(const Bytes& b, std::size_t at, int size)
{
    return codec::LoadLittle(b.data() + at, size);
}

// The counterpart of Get: it overwrites size bytes in place, and b does not grow.
inline void Put(Bytes& b, std::size_t at, std::uint64_t value, int size)
{
    codec::StoreLittle(b.data() + at, value, size);
}

// Recomputes the header's CRC after a change, so that the later checks are reached.
inline void ResignHeader(Bytes& b)
{
    CCRC64 crc;
    // The CRC covers bytes 0 to 247 and fills 248 to 255, leaving itself out. This completes the
    // header's 256 bytes.
    crc.calc(b.data(), 248);
    Put(b, 248, crc.ToUInt64(), 8);
}

// Recomputes the CRC of the segment at position.
inline void ResignSegment(Bytes& b, std::size_t position)
{
    // A segment is 28 bytes of header, the data and an 8-byte CRC over both, with the data length
    // at offset 4. At position 256 with length 100 the CRC covers 256 to 383 and lies at 384, and
    // the next segment starts at 392. The length must be right before this call.
    const std::size_t length = static_cast<std::size_t>(Get(b, position + 4, 8));
    CCRC64 crc;
    crc.calc(b.data() + position, 28 + length);
    Put(b, position + 28 + length, crc.ToUInt64(), 8);
}

// Recomputes the header's checksum of the segments (and then the header's CRC) after segments
// were resigned, so that the archive passes every CRC check.
inline void ResignSegmentChecksum(Bytes& b)
{
    CCRC64 fold;
    // Segments follow the 256-byte header without gaps, and 36 bytes is the smallest one, with no
    // data. The walk relies on each length field to find the next segment.
    for (std::size_t position = 256; position + 36 <= b.size();) {
        const std::size_t length = static_cast<std::size_t>(Get(b, position + 4, 8));
        // Only the stored CRC of each segment goes into the fold, in file order. Segments must
        // therefore be resigned before this runs.
        fold.calc(b.data() + position + 28 + length, 8);
        position += 36 + length;
    }
    // The fold lies at 128, within the bytes the header's CRC covers, so the header has to be
    // signed last.
    Put(b, 128, fold.ToUInt64(), 8);
    ResignHeader(b);
}

} // namespace kez::test::kza
