#include "gui/controls/SharedControlsGlobals.h"

#include "base/platform/win/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

TEST(SharedControlsGlobals, MessagesAreRegisteredOncePerText)
{
    struct Case
    {
        UINT global;
        UINT (*get)();
        const wchar_t* text;
    };
    const std::vector<Case> cases = {
        {g_uiMessageCheckText, KezControls::GetCheckTextMessage,
         L"UWM_CHECKTEXT_MSG-{D53C7065_FD4C_138A_BC72_01A0253651C0}"},
        {g_uiMessageEditLabel, KezControls::GetEditLabelMessage, L"CLabelEdit::m_stcuiMessageIdEditLabel"},
        {g_uiMessageSetPageFocus, KezControls::GetSetPageFocusMessage, L"CVPropPageBase::m_stcuiMessageSetPageFocus"},
        {g_uiMessageEnablePage, KezControls::GetEnablePageMessage, L"WMU_TPS_ENABLEPAGE"},
        {g_uiMessageEnableTreeItem, KezControls::GetEnableTreeItemMessage, L"WMU_TPS_ENABLETREEITEM"},
    };
    std::vector<UINT> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.global);
        EXPECT_GE(c.global, 0xC000u);
        EXPECT_EQ(c.get(), c.global);
        // Another window registering the same text gets the same number.
        EXPECT_EQ(::RegisterWindowMessageW(c.text), c.global);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), c.global), 0);
        seen.push_back(c.global);
    }
}

TEST(SharedControlsGlobals, ConstantsHaveTheirValues)
{
    EXPECT_STREQ(KezControls::kFallbackText, L"???");
    EXPECT_STREQ(KezControls::kFlexTreeClassName, L"CVFlexTreeCtrl");
    const CUUID& allOnes = KezControls::GetAllOnesUUID();
    EXPECT_FALSE(allOnes.IsNull());
    EXPECT_EQ(allOnes.ToString_8_4_4_16(), KezControls::kAllOnesUUIDText);
    CUUID parsed;
    if (parsed.initFromString(KezControls::kAllOnesUUIDText)) {
        EXPECT_EQ(parsed, allOnes);
    }
    EXPECT_TRUE(KezControls::GetTreeAutoActionTimers().empty());
}

TEST(SharedControlsGlobals, WaitCursorCountChangesUnderItsLock)
{
    const std::int32_t start = KezControls::GetWaitCursorCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 1000; ++i) {
                KezControls::ChangeWaitCursorCount(1);
                KezControls::ChangeWaitCursorCount(-1);
            }
            KezControls::ChangeWaitCursorCount(1);
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(KezControls::GetWaitCursorCount(), start + 4);
    EXPECT_EQ(KezControls::ChangeWaitCursorCount(-4), start);
}

} // namespace
