/*
 * Checks the console's toolbar, status bar and rebar classes at three levels: their runtime class
 * records, their answers to docking questions, and their behaviour once they have windows. The
 * first two groups need no window for the panes, because the answers come from the class and its
 * style bits. The rebar test builds small parent chains to see which floating frame is found. The
 * toolbar test loads a registered template, lets OnReset swap in special buttons, and reads them
 * back by index.
 */
#include "gui/controls/FMFCReBar.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/FMFCToolBar.h"
#include "gui/controls/SharedControlsGlobals.h"
#include "gui/controls/VMFCToolBarComboBoxButtonCS.h"
#include "gui/controls/VMFCToolbarLabel.h"
#include "gui/platform/ui/ComboBoxCS.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/PaneFrameWnd.h"
#include "gui/platform/ui/ToolBarTemplate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The name lookup, the static class record and a created object must all agree, because dynamic
// creation and serialization start from the name alone.
TEST(ConsoleBarClasses, AreEnrolledWithTheirBasesAndSchemaOne)
{
    struct Case
    {
        const char* name;
        const CRuntimeClass* self;
        const CRuntimeClass* base;
    };
    const Case cases[] = {
        {"CMFCToolBarEx", RUNTIME_CLASS(CMFCToolBarEx), RUNTIME_CLASS(CMFCToolBar)},
        {"CFMFCToolBar", RUNTIME_CLASS(CFMFCToolBar), RUNTIME_CLASS(CMFCToolBarEx)},
        {"CFMFCToolBarWithDynInsertBefore", RUNTIME_CLASS(CFMFCToolBarWithDynInsertBefore),
         RUNTIME_CLASS(CFMFCToolBar)},
        {"CMFCToolBarWithDynInsertBefore", RUNTIME_CLASS(CMFCToolBarWithDynInsertBefore), RUNTIME_CLASS(CMFCToolBarEx)},
        {"CFMFCToolBarNonFloatable", RUNTIME_CLASS(CFMFCToolBarNonFloatable), RUNTIME_CLASS(CFMFCToolBar)},
        {"CFMFCStatusBar", RUNTIME_CLASS(CFMFCStatusBar), RUNTIME_CLASS(CMFCStatusBar)},
        {"CFMFCStatusBarWithDynInsertBefore", RUNTIME_CLASS(CFMFCStatusBarWithDynInsertBefore),
         RUNTIME_CLASS(CFMFCStatusBar)},
        {"CMFCStatusBarWithDynInsertBefore", RUNTIME_CLASS(CMFCStatusBarWithDynInsertBefore),
         RUNTIME_CLASS(CMFCStatusBar)},
        {"CFMFCReBar", RUNTIME_CLASS(CFMFCReBar), RUNTIME_CLASS(CMFCReBar)},
        {"CFMFCReBarWithDynInsertBefore", RUNTIME_CLASS(CFMFCReBarWithDynInsertBefore), RUNTIME_CLASS(CFMFCReBar)},
        {"CMFCReBarWithDynInsertBefore", RUNTIME_CLASS(CMFCReBarWithDynInsertBefore), RUNTIME_CLASS(CMFCReBar)},
        {"CFMFCToolBarComboBoxButton", RUNTIME_CLASS(CFMFCToolBarComboBoxButton),
         RUNTIME_CLASS(CMFCToolBarComboBoxButton)},
        {"CVMFCToolBarComboBoxButtonCS", RUNTIME_CLASS(CVMFCToolBarComboBoxButtonCS),
         RUNTIME_CLASS(CFMFCToolBarComboBoxButton)},
        {"CVMFCToolbarLabel", RUNTIME_CLASS(CVMFCToolbarLabel), RUNTIME_CLASS(CMFCToolBarButton)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records are compared by address: a lookup that returned another record with equal
        // contents would still fail.
        const CRuntimeClass* rtc = CRuntimeClass::FromName(c.name);
        ASSERT_EQ(rtc, c.self);
        // In MFC a schema of 0xFFFF marks a class that cannot be serialized, so this value goes
        // together with the IsSerializable check below.
        EXPECT_EQ(rtc->m_wSchema, 1u);
        EXPECT_EQ(rtc->m_pBaseClass, c.base);
        std::unique_ptr<CObject> object(rtc->CreateObject());
        ASSERT_NE(object, nullptr);
        // Catches a class that creates objects but inherits the runtime class of its base.
        EXPECT_EQ(object->GetRuntimeClass(), rtc);
        EXPECT_TRUE(object->IsSerializable());
    }
    // The pair has a fixed order: the combo button first, the label second.
    const auto buttons = KezControls::GetToolBarButtonClasses();
    EXPECT_EQ(buttons.first, CRuntimeClass::FromName("CVMFCToolBarComboBoxButtonCS"));
    EXPECT_EQ(buttons.second, CRuntimeClass::FromName("CVMFCToolbarLabel"));
}

// The two answers are independent: the status bars and rebars with dynamic insertion refuse to
// float but still allow insertion.
TEST(ConsoleBarClasses, AnswerTheDockingQueries)
{
    struct Case
    {
        const char* name;
        // The pane is owned through the base class, so the queries below go through virtual calls
        // on one common type.
        std::unique_ptr<CBasePane> pane;
        BOOL canFloat;
        BOOL dynInsertBefore;
    };
    Case cases[] = {
        {"CFMFCToolBar", std::make_unique<CFMFCToolBar>(), TRUE, TRUE},
        {"CFMFCToolBarWithDynInsertBefore", std::make_unique<CFMFCToolBarWithDynInsertBefore>(), TRUE, TRUE},
        {"CMFCToolBarWithDynInsertBefore", std::make_unique<CMFCToolBarWithDynInsertBefore>(), TRUE, TRUE},
        {"CFMFCToolBarNonFloatable", std::make_unique<CFMFCToolBarNonFloatable>(), FALSE, FALSE},
        {"CFMFCStatusBar", std::make_unique<CFMFCStatusBar>(), FALSE, FALSE},
        {"CFMFCStatusBarWithDynInsertBefore", std::make_unique<CFMFCStatusBarWithDynInsertBefore>(), FALSE, TRUE},
        {"CMFCStatusBarWithDynInsertBefore", std::make_unique<CMFCStatusBarWithDynInsertBefore>(), FALSE, TRUE},
        {"CFMFCReBar", std::make_unique<CFMFCReBar>(), FALSE, FALSE},
        {"CFMFCReBarWithDynInsertBefore", std::make_unique<CFMFCReBarWithDynInsertBefore>(), FALSE, TRUE},
        {"CMFCReBarWithDynInsertBefore", std::make_unique<CMFCReBarWithDynInsertBefore>(), FALSE, TRUE},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.pane->CanFloat(), c.canFloat);
        EXPECT_EQ(c.pane->DoesAllowDynInsertBefore(), c.dynInsertBefore);
    }

    // The dynamic-insertion toolbars allow it even when they cannot float.
    CFMFCToolBarWithDynInsertBefore pinned;
    // Style 0 clears the bit that lets a bar float, so CanFloat turns false while the insertion
    // answer stays.
    pinned.SetControlBarStyle(0);
    EXPECT_FALSE(pinned.CanFloat());
    EXPECT_TRUE(pinned.DoesAllowDynInsertBefore());
    CFMFCToolBar plain;
    // Unlike the class above, the plain toolbar answered TRUE with its default style and answers
    // FALSE here, so its insertion answer depends on the style.
    plain.SetControlBarStyle(0);
    EXPECT_FALSE(plain.DoesAllowDynInsertBefore());

    CFMFCReBar rebar;
    EXPECT_FALSE(rebar.CanBeClosed());
    EXPECT_FALSE(rebar.CanBeResized());
    EXPECT_EQ(rebar.GetParentMiniFrame(), nullptr) << "no window, no floating frame";
}

// Each parent is declared before its child, so the locals are destroyed from the innermost window
// outwards.
TEST(ConsoleReBar, FindsItsFloatingFrameByTheSharedWalk)
{
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, L"Top", L"Top", 0, RECT{0, 0, 300, 200}, nullptr, 0));
    CPaneFrameWnd floating;
    ASSERT_TRUE(floating.Create(L"Floating", WS_POPUP, RECT{0, 0, 200, 100}, &top));
    CWnd holder;
    // The holder puts one window between rebar and floating frame, so the search has to climb more
    // than one parent.
    ASSERT_TRUE(holder.Create(nullptr, nullptr, WS_CHILD, RECT{0, 0, 100, 50}, &floating, 5));
    CFMFCReBar inFloating;
    ASSERT_TRUE(inFloating.Create(&holder));
    EXPECT_EQ(inFloating.GetParentMiniFrame(), &floating);

    // The walk stops at the first frame.
    auto* frame = new CFrameWnd;
    // This frame is an ordinary one and not a floating one, so the search ends here with null
    // instead of going on.
    ASSERT_TRUE(frame->Create(nullptr, L"Frame"));
    CFMFCReBarWithDynInsertBefore docked;
    ASSERT_TRUE(docked.Create(frame));
    EXPECT_EQ(docked.GetParentMiniFrame(), nullptr);
    // An MFC frame created with new deletes itself when its window is destroyed, so there is no
    // delete.
    frame->DestroyWindow();
}

// The template id differs from the one in ConsoleBarsScreenshotTest, while the command ids are the
// same numbers.
constexpr UINT IDR_QUICK_SEARCH = 60730;
constexpr UINT ID_SEARCH_IN = 33676;
constexpr UINT ID_SERVER = 33677;
constexpr UINT ID_TEXT = 33678;
constexpr UINT ID_START = 33679;

const kez::ui::CToolBarTemplateRegistrar g_quickSearch(IDR_QUICK_SEARCH,
                                                       {{ID_SEARCH_IN, ID_SERVER, ID_TEXT, ID_START}, 0, 1});

// Puts its label and combos in on every reset, as the explore toolbars do.
class CQuickSearchBar : public CFMFCToolBarNonFloatable
{
public:
    void OnReset() override
    {
        ReplaceButton(ID_SEARCH_IN, CVMFCToolbarLabel(ID_SEARCH_IN, L"Search in:"));
        ReplaceButton(ID_SERVER, CFMFCToolBarComboBoxButton(ID_SERVER, -1, CBS_DROPDOWNLIST, 210));
        CVMFCToolBarComboBoxButtonCS text(ID_TEXT, -1, CBS_DROPDOWN, 126);
        // Added in the reverse of the expected order. The test finds "alpha" at index 0 although
        // 'B' (66) comes before 'a' (97) by character code, so the sorting ignores case.
        text.AddItemSorted(L"Beta", 0);
        text.AddItemSorted(L"alpha", 0);
        ReplaceButton(ID_TEXT, text);
    }
};

// Follows the buttons from OnReset to the loaded bar: class, text, width, style and items must
// survive the replacement.
TEST(ConsoleToolBars, ReplacedButtonsKeepTheirClassesAndItems)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 800, 100}, nullptr, 0));
    CQuickSearchBar bar;
    ASSERT_TRUE(bar.CreateEx(&frame, 0x810, 0x50002804, CRect(1, 1, 1, 1), 214));
    ASSERT_TRUE(bar.LoadToolBar(IDR_QUICK_SEARCH, 0, 0, TRUE));
    // Still the four template entries, so the buttons were replaced in place and not added.
    ASSERT_EQ(bar.GetCount(), 4);
    EXPECT_FALSE(bar.CanFloat());

    // The casts fail if the bar kept only a base class copy of the replaced button.
    auto* label = dynamic_cast<CVMFCToolbarLabel*>(bar.GetButton(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->m_strText, L"Search in:");
    EXPECT_EQ(label->GetImage(), -1);
    EXPECT_TRUE(label->m_bText);

    auto* server = dynamic_cast<CFMFCToolBarComboBoxButton*>(bar.GetButton(1));
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->GetWidth(), 210);
    EXPECT_EQ(server->GetComboStyle(), static_cast<DWORD>(CBS_DROPDOWNLIST));

    auto* text = dynamic_cast<CVMFCToolBarComboBoxButtonCS*>(bar.GetButton(2));
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->GetCount(), 2);
    EXPECT_EQ(std::wstring(text->GetItem(0)), L"alpha");
    // The control behind the button must be the case-sensitive combo and hold the same two items
    // as the button's own list. Case sensitivity here is separate from the sort order, which
    // ignores case.
    auto* combo = dynamic_cast<CComboBoxCS*>(text->GetComboBox());
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->IsCaseSensitive());
    EXPECT_EQ(combo->GetCount(), 2);
    // The start button was not replaced and keeps the image that belongs to its place in the
    // template.
    EXPECT_EQ(bar.GetButton(3)->GetImage(), 3);
    EXPECT_EQ(bar.GetImages()->GetImageCount(), 5);

    // The label's command has no handler: disabled by the update pass, drawn as before.
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    // Tests one bit, as the style may carry others. The TRUE sent with the update message asks for
    // commands without a handler to be disabled.
    EXPECT_TRUE(label->m_nStyle & TBBS_DISABLED);
}

} // namespace
