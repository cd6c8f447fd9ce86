#pragma once

// Encoding of the table payloads of a ".kza" file (layout in KzaFormat.h).

#include "base/platform/kezarchive/KzaModel.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kez::kza::codec {

// Little-endian access to fixed fields (one load or store on a little-endian host).
inline std::uint64_t LoadLittle(const std::uint8_t* p, int bytes) noexcept
{
    if constexpr (std::endian::native == std::endian::little) {
        if (bytes == 8) {
            std::uint64_t value;
            std::memcpy(&value, p, 8);
            return value;
        }
        if (bytes == 4) {
            std::uint32_t value;
            std::memcpy(&value, p, 4);
            return value;
        }
        if (bytes == 2) {
            std::uint16_t value;
            std::memcpy(&value, p, 2);
            return value;
        }
    }
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return value;
}
inline void StoreLittle(std::uint8_t* p, std::uint64_t value, int bytes) noexcept
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

class ByteWriter
{
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

    void U8(std::uint8_t value) { m_out.push_back(value); }
    void U16(std::uint16_t value) { Little(value, 2); }
    void U32(std::uint32_t value) { Little(value, 4); }
    void U64(std::uint64_t value) { Little(value, 8); }
    void I64(std::int64_t value) { Little(static_cast<std::uint64_t>(value), 8); }
    void Bytes(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        m_out.insert(m_out.end(), bytes, bytes + size);
    }
    void Text(const std::string& text)
    {
        U32(static_cast<std::uint32_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    void Uuid(const CUUID& uuid)
    {
        const auto bytes = uuid.ToBytes();
        Bytes(bytes.data(), bytes.size());
    }
    void Crc(const CCRC64& crc) { U64(crc.ToUInt64()); }
    void Version(const DBVERSION& version);

private:
    void Little(std::uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            m_out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    std::vector<std::uint8_t>& m_out;
};

// Reads a payload; any read past the end or over a cap marks it failed and answers zeros.
class ByteReader
{
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_p(data), m_end(data + size) {}

    bool Ok() const noexcept { return m_ok; }
    bool AtEnd() const noexcept { return m_p == m_end; }
    std::size_t Remaining() const noexcept { return static_cast<std::size_t>(m_end - m_p); }
    void Fail() noexcept { m_ok = false; }

    std::uint8_t U8() { return static_cast<std::uint8_t>(Little(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Little(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Little(4)); }
    std::uint64_t U64() { return Little(8); }
    std::int64_t I64() { return static_cast<std::int64_t>(Little(8)); }
    bool Bytes(void* out, std::size_t size)
    {
        if (size == 0)
            return m_ok;
        if (!m_ok || Remaining() < size) {
            m_ok = false;
            return false;
        }
        std::memcpy(out, m_p, size);
        m_p += size;
        return true;
    }
    void Text(std::string& out, std::size_t cap);
    CUUID Uuid();
    CCRC64 Crc() { return CCRC64(U64()); }
    DBVERSION Version();
    // A list count whose items take at least minItemSize bytes each.
    std::uint32_t Count(std::size_t minItemSize);

private:
    std::uint64_t Little(int bytes)
    {
        if (!m_ok || Remaining() < static_cast<std::size_t>(bytes)) {
            m_ok = false;
            return 0;
        }
        const std::uint64_t value = LoadLittle(m_p, bytes);
        m_p += bytes;
        return value;
    }
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
    bool m_ok = true;
};

// The file header's links to its names and units, kept beside the record; the last
// kFileLinksSize bytes of its payload.
inline constexpr std::size_t kFileLinksSize = 24;
struct FileLinks
{
    std::uint32_t nameCount = 0;
    Position firstName = 0;
    std::uint32_t unitCount = 0;
    Position firstUnit = 0;
};

void EncodeInfo(ByteWriter& w, const ArchiveInfoRecord& info);
bool DecodeInfo(ByteReader& r, ArchiveInfoRecord& info);
void EncodeIdName(ByteWriter& w, std::uint32_t id, const std::string& name);
bool DecodeIdName(ByteReader& r, std::uint32_t& id, std::string& name);
void EncodeFileTypes(ByteWriter& w, const std::vector<FileTypeRecord>& types);
bool DecodeFileTypes(ByteReader& r, std::vector<FileTypeRecord>& types);
void EncodePath(ByteWriter& w, const PathNameRecord& path);
bool DecodePath(ByteReader& r, PathNameRecord& path);
void EncodeFileHeader(ByteWriter& w, const FileHeaderRecord& file, const FileLinks& links);
bool DecodeFileHeader(ByteReader& r, FileHeaderRecord& file, FileLinks& links);
void EncodeFileName(ByteWriter& w, const FileNameRecord& name);
bool DecodeFileName(ByteReader& r, FileNameRecord& name);
void EncodeUnit(ByteWriter& w, const UnitRecord& unit);
bool DecodeUnit(ByteReader& r, UnitRecord& unit);
void EncodeUuids(ByteWriter& w, const std::vector<CUUID>& uuids);
bool DecodeUuids(ByteReader& r, std::vector<CUUID>& uuids);
void EncodeAddon(ByteWriter& w, const AddonTemplateRecord& addon);
bool DecodeAddon(ByteReader& r, AddonTemplateRecord& addon);
void EncodeExtItem(ByteWriter& w, const ExtHeaderItemRecord& item);
bool DecodeExtItem(ByteReader& r, ExtHeaderItemRecord& item);

// Whether every text, XML text and picture of model keeps within the caps the reader applies;
// otherwise false with what names the first one over its cap.
bool WithinCaps(const ArchiveModel& model, std::string& what);

struct QuickEntry
{
    CUUID uuid;
    Position position = 0;
};
void EncodeQuickInfo(ByteWriter& w, const std::vector<QuickEntry>& entries);
bool DecodeQuickInfo(ByteReader& r, std::vector<QuickEntry>& entries);

// The CRC-64 of CCRC64 (CRC-64/XZ) sixteen bytes at a time: Crc64(c.ToUInt64(), data, size)
// equals CCRC64(c).calc(data, size).ToUInt64().
std::uint64_t Crc64(std::uint64_t value, const void* data, std::size_t size) noexcept;

} // namespace kez::kza::codec
