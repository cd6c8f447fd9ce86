#pragma once

// The order in which the images, materials and fonts of a run are handed to the load
// balancer for analysis, so that fonts are spread over the tail of the queue: the files
// beyond the font count come first, then one of each list per round.

#include "base/import2x/ImportRecords.h"

#include <cstddef>
#include <vector>

struct SHandOverStep
{
    EImportFileType eType = eImportFileTypeImage;
    // 0-based position in its list.
    std::size_t nIndex = 0;

    bool operator==(const SHandOverStep&) const = default;
};

// Every image, material and font exactly once. Without fonts images and materials
// alternate, beginning with an image.
std::vector<SHandOverStep> OrderImagesMaterialsFonts(std::size_t images, std::size_t materials, std::size_t fonts);
