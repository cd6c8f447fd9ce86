#include "base/abstractdata/RowForVListCtrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kText = CVListCtrlColorInfo::kTextColor;
constexpr int kBack = CVListCtrlColorInfo::kBackgroundColor;

unsigned long ColorOf(const CRowForVListCtrl& row, unsigned int column, int kind, bool columnOnly)
{
    CVListCtrlColor color;
    return row.GetColor(color, column, kind, columnOnly) ? color.GetColor() : 0xDEAD;
}

TEST(RowForVListCtrl, DefaultsOfThePlainRow)
{
    CRowForVListCtrl row;
    row.SetImage(5);
    row.SetCheck(true);
    row.SetColor(CVListCtrlColor(0xFF, true), 1, kText);
    EXPECT_EQ(row.GetImage(), 0);
    EXPECT_EQ(row.GetImageSmall(), 0);
    EXPECT_FALSE(row.IsChecked());
    EXPECT_EQ(ColorOf(row, 1, kText, false), 0xDEADu);
    EXPECT_FALSE(row.HasColor(1, kText));
    EXPECT_FALSE(row.RemoveColorAll(kText, true));
}

TEST(RowForVListCtrl, MixinStateTravelsWithClones)
{
    CRowColorableCheckableImageableSmall row;
    row.AddColumn<unsigned long>(1, 1);
    row.SetImageSmall(3);
    row.SetCheck(true);
    row.SetColor(CVListCtrlColor(0x112233, true), 1, kBack);
    std::unique_ptr<CRow> clone(row.Clone());
    auto& copy = dynamic_cast<CRowColorableCheckableImageableSmall&>(*clone);
    EXPECT_EQ(copy.GetImageSmall(), 3);
    EXPECT_TRUE(copy.IsChecked());
    EXPECT_EQ(ColorOf(copy, 1, kBack, true), 0x112233u);
    EXPECT_TRUE(copy == row);

    std::unique_ptr<CRow> fresh(row.CreateNew());
    auto& empty = dynamic_cast<CRowColorableCheckableImageableSmall&>(*fresh);
    EXPECT_EQ(empty.GetImageSmall(), 0);
    EXPECT_FALSE(empty.IsChecked());
    EXPECT_FALSE(empty.HasColor(1, kBack));

    CRowImageable imageable;
    EXPECT_EQ(imageable.GetImage(), -1) << "not determined yet";
    imageable.SetImage(7);
    std::unique_ptr<CRow> imageClone(imageable.Clone());
    EXPECT_EQ(dynamic_cast<CRowForVListCtrl&>(*imageClone).GetImage(), 7);
}

TEST(RowForVListCtrl, ColoursPerColumnWithWholeRowFallback)
{
    CRowColorable row;
    row.AddColumn<unsigned long>(1, 0);
    row.AddColumn<unsigned long>(2, 0);
    row.SetColor(CVListCtrlColor(0xAA, true), 0, kText);
    row.SetColor(CVListCtrlColor(0xBB, true), 1, kText);
    row.SetColor(CVListCtrlColor(0xCC, true), 1, kText);
    row.SetColor(CVListCtrlColor(0xDD, true), 1, kBack);

    struct Case
    {
        unsigned int column;
        int kind;
        bool columnOnly;
        unsigned long expect;
    };
    const std::vector<Case> cases = {
        {1, kText, false, 0xCC},  {1, kBack, false, 0xDD}, {2, kText, false, 0xAA},
        {2, kText, true, 0xDEAD}, {0, kText, true, 0xAA},  {2, kBack, false, 0xDEAD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "/" << c.kind << "/" << c.columnOnly);
        EXPECT_EQ(ColorOf(row, c.column, c.kind, c.columnOnly), c.expect);
    }

    const unsigned long cc = 0xCC;
    const unsigned long other = 0x01;
    EXPECT_TRUE(row.HasColor(1, kText, &cc));
    EXPECT_FALSE(row.HasColor(1, kText, &other));
    EXPECT_FALSE(row.RemoveColor(1, kText, &other));
    EXPECT_TRUE(row.RemoveColor(1, kText, &cc));
    EXPECT_FALSE(row.RemoveColor(1, kText));
    EXPECT_TRUE(row.HasColor(1, kBack)) << "the other kind stays";
}

TEST(RowForVListCtrl, ARecordWithoutValueCountsAsZero)
{
    CRowColorable row;
    row.SetColor(CVListCtrlColor(0x55, false), 3, kText);
    const unsigned long zero = 0;
    EXPECT_TRUE(row.HasColor(3, kText));
    EXPECT_TRUE(row.HasColor(3, kText, &zero));
}

// A whole-row colour alone is kept apart from the map; each step answers as with the map.
TEST(RowForVListCtrl, AWholeRowColourAnswersAsTheMapDoes)
{
    CRowColorable row;
    row.SetColor(CVListCtrlColor(0x123456, true), 0, kBack);
    row.SetColor(CVListCtrlColor(0x654321, true), 0, kBack);
    EXPECT_EQ(ColorOf(row, 0, kBack, true), 0x654321u);
    EXPECT_EQ(ColorOf(row, 4, kBack, false), 0x654321u) << "a column falls back to the row";
    EXPECT_EQ(ColorOf(row, 4, kBack, true), 0xDEADu);
    EXPECT_EQ(ColorOf(row, 0, kText, false), 0xDEADu);
    const unsigned long held = 0x654321;
    const unsigned long other = 0x123456;
    EXPECT_TRUE(row.HasColor(0, kBack, &held));
    EXPECT_FALSE(row.HasColor(0, kBack, &other));
    EXPECT_FALSE(row.HasColor(4, kBack));
    EXPECT_FALSE(row.RemoveColor(0, kBack, &other));

    CRowColorable copy(row);
    EXPECT_EQ(ColorOf(copy, 0, kBack, true), 0x654321u);
    // Another kind moves both into the map.
    copy.SetColor(CVListCtrlColor(0x0000FF, true), 0, kText);
    EXPECT_EQ(ColorOf(copy, 0, kBack, true), 0x654321u);
    EXPECT_EQ(ColorOf(copy, 0, kText, true), 0x0000FFu);
    EXPECT_EQ(copy.GetColors().size(), 1u);
    EXPECT_EQ(row.GetColors().size(), 1u) << "the map is made when asked for";
    EXPECT_EQ(ColorOf(row, 0, kBack, true), 0x654321u);

    CRowColorable bare;
    bare.SetColor(CVListCtrlColor(0x77, false), 0, kText);
    const unsigned long zero = 0;
    EXPECT_TRUE(bare.HasColor(0, kText, &zero));
    EXPECT_TRUE(bare.RemoveColor(0, kText));
    EXPECT_FALSE(bare.HasColor(0, kText));
    EXPECT_TRUE(bare.GetColors().empty());
}

TEST(RowForVListCtrl, RemoveColorAll)
{
    CRowColorable row;
    row.AddColumn<unsigned long>(1, 0);
    row.SetColor(CVListCtrlColor(0xAA, true), 0, kText);
    row.SetColor(CVListCtrlColor(0xBB, true), 1, kText);
    row.SetColor(CVListCtrlColor(0xEE, true), 9, kText);
    EXPECT_TRUE(row.RemoveColorAll(kText, false));
    EXPECT_TRUE(row.HasColor(0, kText)) << "the whole-row colour stays without includeWholeRow";
    EXPECT_TRUE(row.HasColor(9, kText)) << "ids that are not columns of the row are not touched";
    EXPECT_TRUE(row.RemoveColorAll(kText, true));
    EXPECT_FALSE(row.HasColor(0, kText));
    EXPECT_FALSE(row.RemoveColorAll(kText, true));
    EXPECT_EQ(row.GetColors().size(), 1u);
}

} // namespace
