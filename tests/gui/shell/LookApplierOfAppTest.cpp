/*
 * Drives the application's look applier against a fake main frame, first by a direct call and then
 * through the Apply button of the preferences sheet. Both tests store a look in the options
 * singleton, start the application and install the applier. They then read the outcome from the
 * process-wide visual manager class and from the "ApplyLook" calls the fake frame recorded. The
 * applier is global state, so both tests remove it at their end.
 */
#include "gui/shell/startup/LookApplierOfApp.h"

#include "FakeMainFrame.h"
#include "ShellAppFixture.h"
#include "base/options/KezDbManagerOptions.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/Button.h"
#include "gui/preferences/PropPageOptionsGeneralLook.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/shell/panes/VisualManagersEx.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

namespace {

using kez::test::ShellAppTest;
using Look = COptionsGeneralLook;

CPropPageOptionsBase* MakeLookPage()
{
    return new CPropPageOptionsGeneralLook;
}

// A table of one row, so the sheet is built with the look page alone.
constexpr CPropSheetOptions::SPageEntry kLookOnly[] = {{CPropSheetOptions::ePageGeneralLook, &MakeLookPage}};

// Only writes the options and applies nothing, so a change of style seen later comes from the
// applier.
void StoreLook(unsigned char style, bool tabColors)
{
    Look look(HKEY_CURRENT_USER);
    look.SetOptionValue<unsigned char>(Look::idVisualStyle, style);
    look.SetOptionValue<bool>(Look::idDockedTabColors, tabColors);
    CKezDbManagerOptions::Instance()->SetOptionsGeneralLook(look);
}

long ApplyLookCalls(const kez::test::FakeMainFrame::Record& frame)
{
    return std::count(frame.calls.begin(), frame.calls.end(), "ApplyLook");
}

TEST_F(ShellAppTest, LookApplierRunsTheApplicationsStyleStepAtOnce)
{
    StoreLook(5, false);
    ASSERT_TRUE(Start());
    kez::shell::InstallLookApplier(*app);
    // Calls recorded during the start are dropped, so the count of 1 below belongs to
    // ApplyVisualStyle alone.
    frame.calls.clear();

    StoreLook(10, true);
    kez::preferences::GetLookApplier().ApplyVisualStyle();
    EXPECT_EQ(CMFCVisualManager::GetInstance()->GetRuntimeClass(), RUNTIME_CLASS(CMFCVisualManagerVS2008));
    EXPECT_EQ(ApplyLookCalls(frame), 1);

    // Removed: the default applies nothing.
    kez::shell::RemoveLookApplier();
    // With the applier gone the stored 2 has no effect: the class stays at VS2008 from style 10,
    // and the count stays at 1.
    StoreLook(2, false);
    kez::preferences::GetLookApplier().ApplyVisualStyle();
    EXPECT_EQ(CMFCVisualManager::GetInstance()->GetRuntimeClass(), RUNTIME_CLASS(CMFCVisualManagerVS2008));
    EXPECT_EQ(ApplyLookCalls(frame), 1);
}

TEST_F(ShellAppTest, LookPageAppliesTheChosenStyleThroughTheApplication)
{
    StoreLook(5, false);
    ASSERT_TRUE(Start());
    kez::shell::InstallLookApplier(*app);
    const auto previous = CPropSheetOptions::SetPageTable(kLookOnly);
    CPropSheetOptions* sheet = CPropSheetOptions::Display(nullptr, CPropSheetOptions::ePageGeneralLook);
    ASSERT_NE(sheet, nullptr);
    CPropPageOptionsBase* page = sheet->GetOptionsPage(CPropSheetOptions::ePageGeneralLook);
    ASSERT_NE(page, nullptr);
    frame.calls.clear();

    auto* combo =
        qobject_cast<QComboBox*>(page->GetDlgItem(CPropPageOptionsGeneralLook::IDC_CB_VISUAL_STYLE)->GetWidget());
    ASSERT_NE(combo, nullptr);
    // The list index is not the stored value: index 7 ends up in the options as style 8.
    combo->setCurrentIndex(7); // "Office 2007 - Silver"
    // Nothing happens while the user browses.
    EXPECT_EQ(CMFCVisualManager::GetInstance()->GetRuntimeClass(), RUNTIME_CLASS(CMFCVisualManagerVS2005));
    auto* apply = dynamic_cast<CButton*>(sheet->GetDlgItem(ID_APPLY_NOW));
    ASSERT_NE(apply, nullptr);
    apply->Button()->click();

    EXPECT_EQ(CMFCVisualManager::GetInstance()->GetRuntimeClass(), RUNTIME_CLASS(CMFCVisualManagerOffice2007Ex));
    EXPECT_EQ(CMFCVisualManagerOffice2007::GetStyle(), CMFCVisualManagerOffice2007::Office2007_Silver);
    EXPECT_EQ(CKezDbManagerOptions::Instance()->GetOptionsGeneralLook()->GetValue<unsigned char>(Look::idVisualStyle),
              8);
    EXPECT_EQ(ApplyLookCalls(frame), 1);

    sheet->DestroyWindow();
    // The page table and the options outlive this test, so the former table and style 5 are put
    // back for the tests that follow.
    CPropSheetOptions::SetPageTable(previous);
    kez::shell::RemoveLookApplier();
    StoreLook(5, false);
}

} // namespace
