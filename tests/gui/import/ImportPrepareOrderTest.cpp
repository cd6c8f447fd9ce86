// The order in which images, materials and fonts are handed over for analysis.

#include "gui/import/AnalyzeHandOverOrder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// "I1 M1 F1 ..." with 1-based positions.
std::string Spell(const std::vector<SHandOverStep>& order)
{
    std::string out;
    for (const SHandOverStep& step : order) {
        // The separator goes before every step but the first, so an empty order spells "", which
        // the case without files expects.
        if (!out.empty())
            out += ' ';
        // Anything that is neither image nor material is spelled as a font. The index is 0-based,
        // so image 0 becomes "I1".
        out += step.eType == eImportFileTypeImage ? 'I' : step.eType == eImportFileTypeMaterial ? 'M' : 'F';
        out += std::to_string(step.nIndex + 1);
    }
    return out;
}

struct SOrderCase
{
    std::size_t images;
    std::size_t materials;
    std::size_t fonts;
    const char* expected;
};

class ImportPrepareOrder : public ::testing::TestWithParam<SOrderCase>
{
};

TEST_P(ImportPrepareOrder, SpreadsFontsOverTheLastRounds)
{
    const SOrderCase& c = GetParam();
    // The left side is a std::string, so the comparison with the C string is by content and not by
    // address.
    EXPECT_EQ(Spell(OrderImagesMaterialsFonts(c.images, c.materials, c.fonts)), c.expected);
}

// In the first case the three fonts take places 6, 8 and 10 of ten, each right after one of the
// last three images; the images and materials before them lead.
INSTANTIATE_TEST_SUITE_P(ImportPrepare, ImportPrepareOrder,
                         ::testing::Values(SOrderCase{5, 2, 3, "I1 I2 M1 M2 I3 F1 I4 F2 I5 F3"},
                                           SOrderCase{0, 0, 0, ""},
                                           // Only fonts: one font per round.
                                           SOrderCase{0, 0, 3, "F1 F2 F3"},
                                           // No fonts: images and materials alternate.
                                           SOrderCase{3, 1, 0, "I1 M1 I2 I3"}, SOrderCase{1, 3, 0, "I1 M1 M2 M3"},
                                           SOrderCase{2, 2, 0, "I1 M1 I2 M2"},
                                           // Both lists beyond the font count lead.
                                           SOrderCase{3, 4, 2, "I1 M1 M2 I2 I3 M3 F1 M4 F2"},
                                           // More fonts than anything else.
                                           SOrderCase{1, 2, 4, "I1 M1 F1 M2 F2 F3 F4"},
                                           SOrderCase{2, 2, 2, "I1 M1 F1 I2 M2 F2"}));

// Every file exactly once, whatever the counts.
TEST(ImportPrepareOrderCounts, EveryFileOnce)
{
    // Counts from 0 to 6 for three types give 343 combinations, including those where one or more
    // lists are empty.
    for (std::size_t images = 0; images <= 6; ++images) {
        for (std::size_t materials = 0; materials <= 6; ++materials) {
            for (std::size_t fonts = 0; fonts <= 6; ++fonts) {
                const std::vector<SHandOverStep> order = OrderImagesMaterialsFonts(images, materials, fonts);
                std::map<EImportFileType, std::vector<int>> seen;
                // One counter per file. A type with count 0 gets an empty list, so any step of
                // that type fails the bound check below.
                seen[eImportFileTypeImage].assign(images, 0);
                seen[eImportFileTypeMaterial].assign(materials, 0);
                seen[eImportFileTypeFont].assign(fonts, 0);
                for (const SHandOverStep& step : order) {
                    // This has to end the test before the increment, which would otherwise write
                    // past the end of the counters.
                    ASSERT_LT(step.nIndex, seen[step.eType].size());
                    ++seen[step.eType][step.nIndex];
                }
                EXPECT_EQ(order.size(), images + materials + fonts);
                for (const auto& [type, counts] : seen) {
                    for (int count : counts)
                        EXPECT_EQ(count, 1) << images << "/" << materials << "/" << fonts;
                }
            }
        }
    }
}

} // namespace
