// Archives come from anywhere: every file must load cleanly or answer an error, never crash,
// loop or allocate without bound, and so must the add-ons it holds. Each input is tried as it is and once more with its
// file size and every checksum made right, so that mutations reach the decoding behind the checksums. Protected inputs
// are tried with the corpus's password.
#include "KzaFuzzFile.h"

#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/kezarchive/AAddonsAssignedXML.h"
#include "base/platform/kezarchive/KzaCodec.h"
#include "base/platform/kezarchive/KzaFile.h"
#include "base/platform/kezarchive/KzaFormat.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace kez::kza;

void Load(const uint8_t* data, size_t size)
{
    const std::string path = kez::fuzz::WriteInput(data, size);
    KzaFile file;
    if (!file.Open(path, KzaFile::Access::Read))
        return;
    std::vector<SegmentInfo> segments;
    file.GetSegments(segments);
    if (file.NeedPassword() && !file.Unlock("fuzz"))
        return;
    ArchiveModel model;
    if (!file.ReadModel(model, true) && !file.ReadModel(model, false))
        return;
    // The add-ons an import reads: every object's and every template's.
    std::set<CVQZAddon> addons;
    std::string error;
    for (const PathNameRecord& path : model.paths)
        CAAddonsAssignedXML::Read(path.addonsXml, path.uuid, addons, error);
    for (const FileHeaderRecord& header : model.files)
        CAAddonsAssignedXML::Read(header.addonsXml, header.uuid, addons, error);
    for (const AddonTemplateRecord& addon : model.addonTemplates) {
        CVQZTemplate read;
        CVQZAddonXML::GetTemplate(read, addon.xml, true, false, nullptr);
    }
    std::vector<std::uint8_t> chunk;
    for (const FileHeaderRecord& header : model.files)
        for (const UnitRecord& unit : header.units)
            for (const ChunkRecord& record : unit.chunks)
                file.ReadChunk(record, chunk);
}

// Makes the header's file size and every checksum right, as far as the segments can be walked.
void Resign(std::vector<std::uint8_t>& b)
{
    namespace fmt = format;
    if (b.size() < fmt::kHeaderSize)
        return;
    std::uint64_t position = fmt::kHeaderSize;
    while (b.size() - position >= fmt::kSegmentOverhead) {
        const std::uint64_t length = codec::LoadLittle(b.data() + position + 4, 8);
        if (length > b.size() - position - fmt::kSegmentOverhead)
            break;
        const bool free = codec::LoadLittle(b.data() + position, 2) == 0;
        const std::size_t covered = fmt::kSegmentHead + (free ? 0 : static_cast<std::size_t>(length));
        const std::uint64_t crc = codec::Crc64(0, b.data() + position, covered);
        codec::StoreLittle(b.data() + position + fmt::kSegmentHead + length, crc, 8);
        position += length + fmt::kSegmentOverhead;
    }
    codec::StoreLittle(b.data() + fmt::kOffFileSize, b.size(), 8);
    codec::StoreLittle(b.data() + fmt::kOffHeaderCrc, codec::Crc64(0, b.data(), fmt::kOffHeaderCrc), 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Load(data, size);
    std::vector<std::uint8_t> fixed(data, data + size);
    Resign(fixed);
    Load(fixed.data(), fixed.size());
    return 0;
}
