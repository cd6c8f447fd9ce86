#include "gui/import/AnalyzeHandOverOrder.h"

#include <algorithm>

std::vector<SHandOverStep> OrderImagesMaterialsFonts(std::size_t images, std::size_t materials, std::size_t fonts)
{
    std::vector<SHandOverStep> order;
    order.reserve(images + materials + fonts);
    if (fonts == 0) {
        for (std::size_t i = 0; i < std::max(images, materials); ++i) {
            if (i < images)
                order.push_back({eImportFileTypeImage, i});
            if (i < materials)
                order.push_back({eImportFileTypeMaterial, i});
        }
        return order;
    }
    const std::size_t leadImages = images > fonts ? images - fonts : 0;
    const std::size_t leadMaterials = materials > fonts ? materials - fonts : 0;
    for (std::size_t i = 0; i < leadImages; ++i)
        order.push_back({eImportFileTypeImage, i});
    for (std::size_t i = 0; i < leadMaterials; ++i)
        order.push_back({eImportFileTypeMaterial, i});
    const std::size_t lead = std::max(leadImages, leadMaterials);
    // Rounds r = 1 .. lead + fonts; position r is index r - 1.
    for (std::size_t r = 1; r <= lead + fonts; ++r) {
        if (r > leadImages && r <= images)
            order.push_back({eImportFileTypeImage, r - 1});
        if (r > leadMaterials && r <= materials)
            order.push_back({eImportFileTypeMaterial, r - 1});
        if (r > lead)
            order.push_back({eImportFileTypeFont, r - lead - 1});
    }
    return order;
}
