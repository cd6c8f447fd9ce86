#include "gui/serverdiff/usersettings/UserSettingsColumns.h"
#include "base/abstractdata/AD.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using kez::serverdiff::GetUserSettingsCategoryName;

namespace {

TEST(SDUserSettingsColumns, CategoryNamesAsTheTableGivesThem)
{
    const std::pair<short, std::wstring> cases[] = {
        {0, L""},
        {1, L"Favorite"},
        {3, L"PathDefault"},
        {7, L"<7>"},
        {10, L"Hotfolder SCENE"},
        {11, L"Hotfolder GEOM"},
        {12, L""},
        {13, L"Hotfolder_MATERIAL"},
        {22, L"Hotfolder_FUSION_SHADER"},
        {29, L"<29>"},
        {42, L"History_FUSION_SHADER"},
        {52, L"Shortcuts_PROPERTIES"},
        {61, L"Smartview_FILESET"},
        {70, L"GuiGlobalColors"},
        {501, L"Post Render Presets"},
        {-4, L"<-4>"},
    };
    for (const auto& [category, name] : cases) {
        SCOPED_TRACE(category);
        EXPECT_EQ(GetUserSettingsCategoryName(category), name);
        AD<short> value(category);
        std::wstring text;
        EXPECT_EQ(ADTexterCategoryName().GetText(text, &value), name);
    }
    // Not a 16-bit value: empty; null: 0.
    AD<long> wide(1);
    std::wstring text = L"x";
    EXPECT_EQ(ADTexterCategoryName().GetText(text, &wide), L"");
}

TEST(SDUserSettingsColumns, CategoriesSortZeroFirstThenBracketedByNumberThenByName)
{
    std::vector<short> categories = {70, 7, 1, 0, 500, 10, -2, 501, 2};
    const ADLesserCategory lesser;
    std::sort(categories.begin(), categories.end(), [&](short a, short b) {
        AD<short> va(a);
        AD<short> vb(b);
        return lesser.IsLess(&va, &vb);
    });
    // "Bookmark" < "Favorite" < "GuiGlobalColors" < "Hotfolder SCENE" < "Post Render Presets".
    EXPECT_EQ(categories, (std::vector<short>{0, -2, 7, 500, 2, 1, 70, 10, 501}));
}

TEST(SDUserSettingsColumns, UserColumnWithoutServerShowsTheNumberAndKeepsOrder)
{
    const ADTexterUserNameFromIDs texter(ADTexterDataUserNameFromIDs(0));
    const ADLesserUserNameFromIDs lesser(ADLesserDataUserNameFromIDs(0));
    std::wstring text;
    AD<short> five(5);
    AD<short> zero(0);
    AD<short> null;
    AD<long> wide(5);
    EXPECT_EQ(texter.GetText(text, &five), L"5");
    EXPECT_EQ(texter.GetText(text, &zero), L"");
    EXPECT_EQ(texter.GetText(text, &null), L"");
    EXPECT_EQ(texter.GetText(text, &wide), L"");
    // Id 0 first; without a server nothing else sorts; another type sorts first.
    EXPECT_TRUE(lesser.IsLess(&zero, &five));
    EXPECT_FALSE(lesser.IsLess(&five, &zero));
    EXPECT_FALSE(lesser.IsLess(&null, &zero));
    EXPECT_FALSE(lesser.IsLess(&five, &five));
    EXPECT_TRUE(lesser.IsLess(&wide, &zero));
    // A clone keeps its server id.
    const ADTexterUserNameFromIDs withServer(ADTexterDataUserNameFromIDs(3));
    std::unique_ptr<KezAD::ADTexterBase> clone(withServer.Clone());
    const auto* typed = dynamic_cast<const ADTexterUserNameFromIDs*>(clone.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetData().GetServerId(), 3);
}

} // namespace
