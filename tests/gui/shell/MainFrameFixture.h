#pragma once

#include "base/platform/win/Messages.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuTemplate.h"

#include <gtest/gtest.h>

namespace kez::test {

// A shown main frame of 1200 x 800 with error reports recorded, not echoed; TearDown destroys
// it if it still exists. BeforeFrame runs once the reports are muted, before the frame is
// made; AfterFrame once it is destroyed, before the reports are echoed again.
class MainFrameFixture : public ::testing::Test
{
protected:
    static constexpr DWORD kMainFrameStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;

    void SetUp() override
    {
        ASSERT_TRUE(kez::shell::IsMainMenuRegistered());
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        BeforeFrame();
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadMainFrame(kez::shell::kMainFrameResourceId, kMainFrameStyle));
        frame->MoveWindow(0, 0, 1200, 800);
        frame->ShowWindow(SW_SHOW);
        hFrame = frame->GetSafeHwnd();
    }
    void TearDown() override
    {
        if (::IsWindow(hFrame))
            frame->DestroyWindow();
        AfterFrame();
        KezDebug::GetRecordingErrorReportUi().SetEcho(true);
    }

    virtual void BeforeFrame() {}
    virtual void AfterFrame() {}

    CMainFrame* frame = nullptr;
    HWND hFrame = nullptr;
};

// Updates the items of the menu's popups and of theirs, as opening each would.
inline void UpdatePopups(CMenu* menu, CCmdTarget* target)
{
    for (int pos = 0; pos < menu->GetMenuItemCount(); ++pos) {
        if (CMenu* sub = menu->GetSubMenu(pos)) {
            sub->UpdateMenuItems(target, TRUE);
            UpdatePopups(sub, target);
        }
    }
}

} // namespace kez::test
