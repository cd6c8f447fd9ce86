// The header test of 2.x files runs on every ".obx" and ".vorn" file found on disk: whatever
// the bytes, it answers without crashing, and a recognised header is in the full layout.
#include "KzaFuzzFile.h"

#include "base/utilities/TextConversion.h"
#include "base/utilities/VornFileHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring path = kez::utils::Utf8ToWide(kez::fuzz::WriteInput(data, size));
    VornFileHeader fromFile;
    const bool recognised = fromFile.ReadAndIdentify(path.c_str());
    VornFileHeader fromBytes;
    if (fromBytes.Identify(data, size) != recognised || fromBytes.typeIndex != fromFile.typeIndex)
        std::abort();
    if (recognised) {
        const VornFileTypeRow& row = VornFileTypeTable[fromFile.typeIndex];
        if (fromFile.typeIndex < 0 || fromFile.typeIndex > 7 || fromFile.byteOrder > 1 ||
            std::memcmp(fromFile.typeName, row.typeName, std::strlen(row.typeName)) != 0)
            std::abort();
    } else if (fromFile.typeIndex != VornFileHeader::kNoType) {
        std::abort();
    }
    return 0;
}
