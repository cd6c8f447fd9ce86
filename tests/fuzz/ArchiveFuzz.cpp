// Clipboard and drag data come from other processes: every byte sequence must
// either read cleanly or end in a CArchiveException, never in a crash or a huge
// allocation.
#include "base/platform/win/Archive.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const std::uint8_t> bytes(data, size);
    try {
        CArchive ar(bytes);
        while (!ar.IsBufferEmpty()) {
            BYTE selector = 0;
            ar >> selector;
            switch (selector % 6) {
            case 0: {
                std::wstring text;
                ar >> text;
                break;
            }
            case 1: {
                std::string text;
                ar >> text;
                break;
            }
            case 2: {
                DWORD value = 0;
                ar >> value;
                break;
            }
            case 3: {
                unsigned long long value = 0;
                ar >> value;
                break;
            }
            case 4: {
                WORD value = 0;
                ar >> value;
                break;
            }
            default: {
                double value = 0;
                ar >> value;
                break;
            }
            }
        }
    } catch (const CArchiveException&) {
    }
    return 0;
}
