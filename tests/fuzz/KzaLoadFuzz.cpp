// Archives come from anywhere: every file must load cleanly or answer an error, never crash,
// loop or allocate without bound. Protected inputs are tried with the corpus's password.
#include "KzaFuzzFile.h"

#include "platform/kezarchive/KzaFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kez::kza;
    const std::string path = kez::fuzz::WriteInput(data, size);
    KzaFile file;
    if (!file.Open(path, KzaFile::Access::Read))
        return 0;
    std::vector<SegmentInfo> segments;
    file.GetSegments(segments);
    if (file.NeedPassword() && !file.Unlock("fuzz"))
        return 0;
    ArchiveModel model;
    if (!file.ReadModel(model, true) && !file.ReadModel(model, false))
        return 0;
    std::vector<std::uint8_t> chunk;
    for (const FileHeaderRecord& header : model.files)
        for (const UnitRecord& unit : header.units)
            for (const ChunkRecord& record : unit.chunks)
                file.ReadChunk(record, chunk);
    return 0;
}
