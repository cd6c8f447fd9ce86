#include "gui/controls/SpecialComboBox.h"
#include "gui/controls/EditTyped.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr UINT IDC_SPECIAL = 1501;

// Makes no inner edit.
class CNoEditComboBox : public CSpecialComboBox
{
protected:
    void CreateEdit(CSpecialEdit*& pEdit) override { pEdit = nullptr; }
};

class SpecialComboFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_VISIBLE, RECT{0, 0, 300, 300}, nullptr, 0));
    }
    static BOOL Create(CComboBox& combo, CWnd& parent, DWORD style = CBS_DROPDOWN)
    {
        return combo.Create(L"ComboBox", nullptr, style | WS_VISIBLE, RECT{10, 10, 210, 200}, &parent, IDC_SPECIAL);
    }

    CWnd parent;
};

TEST_F(SpecialComboFixture, WithoutAnInnerEditTheWindowIsNotMade)
{
    CNoEditComboBox combo;
    EXPECT_FALSE(Create(combo, parent));
    EXPECT_EQ(combo.GetSafeHwnd(), nullptr);
    CNoEditComboBox list;
    EXPECT_FALSE(Create(list, parent, CBS_DROPDOWNLIST));
}

TEST_F(SpecialComboFixture, TheInnerEditIsTheEditPart)
{
    CSpecialStringComboBox combo;
    ASSERT_TRUE(Create(combo, parent));
    CSpecialEdit* edit = combo.GetInnerEdit();
    ASSERT_NE(edit, nullptr);
    COMBOBOXINFO info;
    ASSERT_TRUE(combo.GetComboBoxInfo(&info));
    EXPECT_EQ(info.hwndItem, edit->GetSafeHwnd());
    EXPECT_EQ(combo.EditPart(), edit->LineEdit());
    EXPECT_EQ(edit->GetLimitText(), static_cast<UINT>(CEditString::kTextLimit));
    combo.AddString(L"entry");
    combo.SetCurSel(0);
    std::wstring text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, L"entry");
}

TEST_F(SpecialComboFixture, TypingALetterIntoALongComboIsRefusedWithTheBalloon)
{
    CSpecialLongComboBox combo;
    ASSERT_TRUE(Create(combo, parent));
    combo.Combo()->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(combo.Combo(), "12a");
    CSpecialEdit* edit = combo.GetInnerEdit();
    EXPECT_TRUE(edit->IsBalloonShown());
    EXPECT_EQ(edit->GetBalloonText(), L"Character 'a' is not allowed for this type.");
    QTest::keyClicks(combo.Combo(), "3");
    std::wstring text;
    combo.GetWindowText(text);
    EXPECT_EQ(text, L"123");
}

TEST_F(SpecialComboFixture, ValidityComesFromTheInnerEdit)
{
    CSpecialLongComboBox combo;
    EXPECT_TRUE(combo.Validate(true, false)) << "no inner edit yet";
    EXPECT_TRUE(combo.EnsureEdit());
    EXPECT_TRUE(combo.Validate(true, false)) << "an inner edit without a window";
    EXPECT_TRUE(combo.IsValid(false));

    ASSERT_TRUE(Create(combo, parent));
    combo.SetWindowText(L"007");
    EXPECT_FALSE(combo.IsValid(true));
    EXPECT_EQ(combo.GetInnerEdit()->GetTextColor(), CColorCtrl<CEdit>::kDefaultColor);
    EXPECT_FALSE(combo.Validate(true, true));
    EXPECT_EQ(combo.GetInnerEdit()->GetTextColor(), CSpecialEdit::kInvalidTextColor);
    combo.SetWindowText(L"-12");
    EXPECT_TRUE(combo.Validate(true, false));
    EXPECT_EQ(combo.GetInnerEdit()->GetTextColor(), CColorCtrl<CEdit>::kDefaultColor);
    combo.SetWindowText(L"");
    EXPECT_TRUE(combo.IsValid(true));
    EXPECT_FALSE(combo.IsValid(false));
}

TEST_F(SpecialComboFixture, EditColoursGoToTheInnerEdit)
{
    CSpecialUUIDDropableComboBox combo;
    combo.SetEditBkColor(RGB(1, 2, 3));
    ASSERT_NE(combo.GetInnerEdit(), nullptr) << "made by the first operation that needs it";
    ASSERT_TRUE(Create(combo, parent));
    EXPECT_EQ(combo.GetInnerEdit()->GetBkColor(), RGB(1, 2, 3));
    combo.SetEditTextColor(RGB(200, 0, 0));
    EXPECT_EQ(combo.GetInnerEdit()->GetTextColor(), RGB(200, 0, 0));
    combo.SetEditBkColor(CColorCtrl<CEdit>::kDefaultColor);
    EXPECT_EQ(combo.GetInnerEdit()->GetBkColor(), CColorCtrl<CEdit>::kDefaultColor);
    EXPECT_TRUE(combo.GetWindowTextLength() == 0);
}

TEST_F(SpecialComboFixture, ANewWindowGetsANewInnerEdit)
{
    CSpecialStringComboBox combo;
    ASSERT_TRUE(Create(combo, parent));
    combo.DestroyWindow();
    EXPECT_EQ(combo.GetInnerEdit(), nullptr);
    ASSERT_TRUE(Create(combo, parent));
    EXPECT_NE(combo.GetInnerEdit(), nullptr);
    EXPECT_EQ(combo.GetEditCtrl(), combo.GetInnerEdit());
}

} // namespace
