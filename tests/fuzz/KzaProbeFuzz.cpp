// Probing decides whether a file is an archive before anything else reads it: it must answer
// for every input without crashing.
#include "KzaFuzzFile.h"

#include "base/platform/kezarchive/KzaFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int code = kez::kza::KzaFile::Probe(kez::fuzz::WriteInput(data, size));
    (void)code;
    return 0;
}
