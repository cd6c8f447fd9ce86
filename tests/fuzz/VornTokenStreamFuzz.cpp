// Every 2.x object file found on disk is read token by token: whatever the bytes, the reader
// ends (at the end of the content or with an error), never reads past the file, keeps its
// lengths within bounds, and agrees with the header test on the kinds both know.
#include "KzaFuzzFile.h"

#include "base/import2x/ObFile.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VornFileHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = kez::fuzz::WriteInput(data, size);
    const std::wstring extracted = kez::utils::Utf8ToWide(kez::fuzz::InputFolder() + "/value.bin");
    obFile file;
    const bool opened = file.Open(kez::utils::Utf8ToWide(input)) == 0;

    VornFileHeader header;
    header.Identify(data, size);
    const int known = opened && file.GetKind() < kVornHeaderTestTypeCount ? file.GetKind() : VornFileHeader::kNoType;
    if (header.typeIndex != known)
        std::abort();
    if (!opened) {
        if (!file.HasError() || !file.IsEndOfData())
            std::abort();
        return 0;
    }
    if (file.GetKind() >= obFile::kKindCount)
        std::abort();

    std::uint8_t buffer[300];
    // Every token read consumes content, so the loop ends; a token 0 inside is read past.
    while (!file.IsEndOfData()) {
        const std::uint16_t token = file.ReadToken();
        std::string text;
        switch (token % 6) {
        case 0:
            file.ReadString(text);
            if (text.size() > obFile::kMaxStringBytes)
                std::abort();
            break;
        case 1: {
            const int count = 1 + token % sizeof(buffer);
            const int got = file.ReadData(buffer, count);
            if (got < -1 || got > count)
                std::abort();
            break;
        }
        case 2: {
            const int count = 1 + (token >> 8) % sizeof(buffer);
            const int got = file.ReadChunk(buffer, count);
            if (got < -1 || got > count || (got > 0 && got < count && buffer[got - 1] != 0xFE && !file.IsEndOfData()))
                std::abort();
            break;
        }
        case 3:
            file.SkipValue();
            break;
        case 4:
            file.ExtractValueToFile(extracted);
            break;
        default:
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove(kez::utils::WideToUtf8(extracted), ignored);
    return 0;
}
