/*
 * Checks which control class a tree row builds for each kind number, and which brush answers the
 * colour messages of those controls. The fixture makes a parent window, a tree inside it and one
 * row; the tests add controls to that row with StyledInfo and question it through Ask. Colour
 * messages are sent to the row, not to the control, so Ask passes the control's handle along in
 * LPARAM.
 */
#include "gui/controls/VFlexTreeCtrlEx.h"

#include "gui/controls/EditTyped.h"
#include "gui/controls/EditUUIDDropable.h"
#include "gui/controls/SpecialComboBox.h"
#include "gui/controls/SpecialEdit.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBoxCS.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Static.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using CColorStatic = CColorCtrl<CFontCtrl<CStatic>>;
using CColorDateTime = CColorCtrl<CFontCtrl<CDateTimeCtrl>>;
using CColorEdit = CColorCtrl<CFontCtrl<CEdit>>;

// The control id keeps the struct's default. The first test puts sixteen such controls on one
// item, so that default must not stand for one fixed id.
SFTNControlInfo StyledInfo(UINT kind, DWORD style = WS_VISIBLE)
{
    SFTNControlInfo info;
    info.uiKind = kind;
    info.rect = RECT{0, 0, 120, 20};
    info.dwStyle = style;
    return info;
}

class VFlexTreeCtrlExTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can use `item` without
    // checking it again.
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_VISIBLE, RECT{0, 0, 320, 240}, nullptr, 0));
        ASSERT_TRUE(tree.Create(RECT{0, 0, 300, 200}, &parent, 7, false));
        item = tree.InsertItem(nullptr, false, false, 0, 24);
        ASSERT_NE(item, nullptr);
    }

    // The brush the item answers for the control's colour message, and the context's
    // background mode after it.
    CBrush* Ask(CWnd* control, UINT message, int* bkMode = nullptr)
    {
        // The image gives the device context something to draw on. It is declared before `dc`, so
        // it outlives the context that refers to it.
        QImage image(4, 4, QImage::Format_ARGB32);
        CDC dc(&image);
        const auto answer = item->SendMessage(message, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                              reinterpret_cast<LPARAM>(control->GetSafeHwnd()));
        // Read after SendMessage, because the handler may change the mode on this same context
        // while it answers.
        if (bkMode)
            *bkMode = dc.GetBkMode();
        return reinterpret_cast<CBrush*>(answer);
    }

    // Members are destroyed in reverse order, so the tree goes before the parent window it was
    // created in.
    CWnd parent;
    CVFlexTreeCtrlEx tree;
    CVFlexTreeItem* item = nullptr;
};

TEST_F(VFlexTreeCtrlExTest, EachValueKindMakesItsControl)
{
    struct Case
    {
        UINT kind;
        const wchar_t* className;
        std::function<bool(CWnd*)> isKind;
    };
    // A cast also succeeds for derived classes, so several rows add a negative cast. Kind 16 must
    // be a CEditUUID but not a CEditUUIDDropable, which is what kind 17 makes; without the second
    // test the two could be swapped unnoticed in one direction.
    const Case cases[] = {
        {7, L"Static", [](CWnd* w) { return dynamic_cast<CColorStatic*>(w) != nullptr; }},
        {8, L"SysDateTimePick32", [](CWnd* w) { return dynamic_cast<CColorDateTime*>(w) != nullptr; }},
        {9, L"Edit", [](CWnd* w) { return dynamic_cast<CColorEdit*>(w) && !dynamic_cast<CSpecialEdit*>(w); }},
        {10, L"Edit", [](CWnd* w) { return dynamic_cast<CSpecialEdit*>(w) != nullptr; }},
        {11, L"Edit", [](CWnd* w) { return dynamic_cast<CEditString*>(w) != nullptr; }},
        {12, L"Edit", [](CWnd* w) { return dynamic_cast<CEditShort*>(w) != nullptr; }},
        {13, L"Edit", [](CWnd* w) { return dynamic_cast<CEditLong*>(w) != nullptr; }},
        {14, L"Edit", [](CWnd* w) { return dynamic_cast<CEditFloat*>(w) != nullptr; }},
        {15, L"Edit", [](CWnd* w) { return dynamic_cast<CEditDouble*>(w) != nullptr; }},
        {16, L"Edit", [](CWnd* w) { return dynamic_cast<CEditUUID*>(w) && !dynamic_cast<CEditUUIDDropable*>(w); }},
        {17, L"Edit", [](CWnd* w) { return dynamic_cast<CEditUUIDDropable*>(w) != nullptr; }},
        {18, L"ComboBox", [](CWnd* w) { return dynamic_cast<CComboBoxCS*>(w) && !dynamic_cast<CSpecialComboBox*>(w); }},
        {19, L"ComboBox", [](CWnd* w) { return dynamic_cast<CSpecialStringComboBox*>(w) != nullptr; }},
        {20, L"ComboBox", [](CWnd* w) { return dynamic_cast<CSpecialLongComboBox*>(w) != nullptr; }},
        {21, L"ComboBox", [](CWnd* w) { return dynamic_cast<CSpecialUUIDDropableComboBox*>(w) != nullptr; }},
        {FTN_KIND_EDIT, L"Edit", [](CWnd* w) { return dynamic_cast<CEdit*>(w) && !dynamic_cast<CColorEdit*>(w); }},
    };
    for (const Case& c : cases) {
        CWnd* control = tree.AddItemControl(item, StyledInfo(c.kind));
        ASSERT_NE(control, nullptr) << c.kind;
        EXPECT_TRUE(c.isKind(control)) << c.kind;
        EXPECT_EQ(control->GetWindowClassName(), c.className) << c.kind;
    }
    // 22 is one past the last kind in the table and must give no control.
    EXPECT_EQ(tree.AddItemControl(item, StyledInfo(22)), nullptr);
}

TEST_F(VFlexTreeCtrlExTest, AColourStaticTakesTheTreesBackgroundAndAColourEditKeepsItsOwn)
{
    // Set before the controls are added, so the label can pick the colour up when it is made.
    tree.SetBkColor(RGB(20, 120, 220));
    auto* label = dynamic_cast<CColorStatic*>(tree.AddItemControl(item, StyledInfo(FTN_KIND_COLOR_STATIC)));
    auto* edit = dynamic_cast<CColorEdit*>(tree.AddItemControl(item, StyledInfo(FTN_KIND_COLOR_EDIT)));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(label->GetBkColor(), RGB(20, 120, 220));
    // StyledInfo passes WS_VISIBLE alone, so SS_NOTIFY must have been added by the tree.
    EXPECT_NE(label->GetStyle() & SS_NOTIFY, 0u);
    EXPECT_EQ(edit->GetBkColor(), CLR_DEFAULT);
    CBrush* brush = Ask(label, WM_CTLCOLORSTATIC);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->GetColor(), RGB(20, 120, 220));
}

TEST_F(VFlexTreeCtrlExTest, TypedEditsAnswerTheirOwnEditColoursAndTheRestShowTheTree)
{
    tree.SetBkColor(RGB(1, 2, 3));
    auto* number = dynamic_cast<CEditLong*>(tree.AddItemControl(item, StyledInfo(FTN_KIND_EDIT_LONG)));
    CWnd* plain = tree.AddItemControl(item, StyledInfo(FTN_KIND_EDIT));
    ASSERT_NE(number, nullptr);
    ASSERT_NE(plain, nullptr);
    number->SetBkColor(RGB(255, 0, 0), FALSE);

    // Starts at 0 and is overwritten by Ask. With WM_CTLCOLOREDIT the typed edit's own red wins
    // over the tree's colour, and the mode must not be left transparent.
    int mode = 0;
    CBrush* own = Ask(number, WM_CTLCOLOREDIT, &mode);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetColor(), RGB(255, 0, 0));
    EXPECT_NE(mode, TRANSPARENT);

    struct Case
    {
        CWnd* control;
        UINT message;
    };
    // A read-only or disabled edit asks with the static message.
    const Case cases[] = {{number, WM_CTLCOLORSTATIC}, {plain, WM_CTLCOLOREDIT}, {plain, WM_CTLCOLORSTATIC}};
    // The same CEditLong that answered red above now gives the tree's RGB(1, 2, 3), so the message
    // decides as well as the control. The plain edit gives the tree's colour for both messages.
    for (const Case& c : cases) {
        CBrush* brush = Ask(c.control, c.message, &mode);
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->GetColor(), RGB(1, 2, 3)) << std::hex << c.message;
        // Transparent mode lets text be drawn without filling its own background, so the brush
        // colour shows behind the letters.
        EXPECT_EQ(mode, TRANSPARENT);
    }
}

} // namespace
