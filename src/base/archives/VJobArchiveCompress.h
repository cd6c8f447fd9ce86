#pragma once

#include "base/abstractdata/VJobArchiveClonable.h"

#include <cstdint>

// Packs the archive file (frees the space of removed data), then posts the archive's fresh
// header and the result (CVJobMessageCompressed).
class CVJobArchiveCompress : public CVJobArchiveClonable<CVJobArchiveCompress>
{
public:
    static constexpr std::uint32_t kOpenMode = 0x10000C02;

    using CVJobArchiveClonable<CVJobArchiveCompress>::CVJobArchiveClonable;
    CVJobArchiveCompress(const CVJobArchiveCompress&) = default;

    void Run() override;
};
