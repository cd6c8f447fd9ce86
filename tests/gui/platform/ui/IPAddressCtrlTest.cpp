/*
 * Drives the four-field address control by code and by simulated keys, and watches what it reports
 * to its parent. Changes reach CAddressParent as EN_CHANGE commands, and leaving an edited field
 * reaches it as an IPN_FIELDCHANGED notification, whose value the parent may overwrite. The tests
 * compare those records with the fields' text and with the address read back.
 */
#include "gui/platform/ui/IPAddressCtrl.h"
#include "gui/platform/ui/MessageMap.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

class CAddressParent : public CWnd
{
public:
    int changes = 0;
    std::vector<NMIPADDRESS> fields;
    // When set, the field is given this value instead.
    int replaceWith = -2;

    // Only the common header may be relied on until the code is known, so the rest of the
    // structure is read after that test.
    LRESULT OnNotify(WPARAM, LPARAM lParam)
    {
        auto* nm = reinterpret_cast<NMIPADDRESS*>(lParam);
        if (nm->hdr.code == IPN_FIELDCHANGED) {
            fields.push_back(*nm);
            // -2 means that the value is left alone. The notification was copied before this
            // write, so fields keeps the value as reported, while the control sees the
            // replacement.
            if (replaceWith != -2)
                nm->iValue = replaceWith;
        }
        return 0;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The high word carries the notification code and the low word the control's id, 40 as
        // passed to Create in the fixture.
        if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == 40)
            ++changes;
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAddressParent, CWnd)
ON_MESSAGE(WM_NOTIFY, &CAddressParent::OnNotify)
END_MESSAGE_MAP()

class IPAddressCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_VISIBLE, RECT{0, 0, 300, 80}, nullptr, 0));
        ASSERT_TRUE(address.Create(WS_VISIBLE, RECT{10, 10, 210, 34}, &parent, 40));
        // The tests ask which field has the focus, so the window has to be on screen and active
        // before they begin.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
        parent.GetWidget()->activateWindow();
        // Clears whatever was counted during creation, so the tests can expect exact numbers.
        parent.changes = 0;
    }

    // Moves the focus first, as a user would. If another field had it, that field is left and may
    // send its notification before the keys arrive.
    void Type(int field, const char* keys)
    {
        address.SetFieldFocus(static_cast<WORD>(field));
        QTest::keyClicks(address.Field(field), keys);
    }

    CAddressParent parent;
    CIPAddressCtrl address;
};

TEST_F(IPAddressCtrlTest, AddressesRoundTripAsDwordAndBytes)
{
    EXPECT_TRUE(address.IsBlank());
    // Starts at a value other than zero, so that the reset to 0 for a blank address can be seen.
    DWORD value = 1;
    EXPECT_EQ(address.GetAddress(value), 0);
    EXPECT_EQ(value, 0u);

    // Setting all four fields must count as one change, not four.
    address.SetAddress(MAKEIPADDRESS(192, 168, 0, 255));
    EXPECT_EQ(parent.changes, 1);
    EXPECT_FALSE(address.IsBlank());
    EXPECT_EQ(address.GetAddress(value), 4);
    EXPECT_EQ(value, MAKEIPADDRESS(192, 168, 0, 255));
    EXPECT_EQ(address.Field(2)->text(), QStringLiteral("0"));
    BYTE b[4] = {};
    EXPECT_EQ(address.GetAddress(b[0], b[1], b[2], b[3]), 4);
    EXPECT_EQ(b[0], 192);
    EXPECT_EQ(b[3], 255);

    address.ClearAddress();
    EXPECT_EQ(parent.changes, 2);
    EXPECT_TRUE(address.IsBlank());
}

TEST_F(IPAddressCtrlTest, FieldRangesBoundWhatIsSetAndRead)
{
    struct Case
    {
        int field;
        BYTE lower, upper;
        BOOL accepted;
    };
    // Fields run from 0 to 3 and the lower limit may not exceed the upper, which rules out the
    // last three cases.
    const Case cases[] = {{0, 10, 20, TRUE}, {3, 0, 100, TRUE}, {4, 0, 1, FALSE}, {-1, 0, 1, FALSE}, {1, 9, 8, FALSE}};
    for (const Case& c : cases)
        EXPECT_EQ(address.SetFieldRange(c.field, c.lower, c.upper), c.accepted) << c.field;
    address.SetAddress(1, 2, 3, 200);
    DWORD value = 0;
    address.GetAddress(value);
    // Field 0 is raised from 1 to 10 and field 3 cut from 200 to 100. Field 1 keeps its 2, because
    // the range 9 to 8 was refused.
    EXPECT_EQ(value, MAKEIPADDRESS(10, 2, 3, 100));
}

TEST_F(IPAddressCtrlTest, TypingMovesOnAndLeavingAFieldReportsIt)
{
    Type(0, "10");
    EXPECT_TRUE(address.Field(0)->hasFocus());
    QTest::keyClicks(address.Field(0), ".");
    EXPECT_TRUE(address.Field(1)->hasFocus());
    ASSERT_EQ(parent.fields.size(), 1u);
    EXPECT_EQ(parent.fields[0].iField, 0);
    EXPECT_EQ(parent.fields[0].iValue, 10);
    EXPECT_EQ(parent.fields[0].hdr.idFrom, 40u);

    // A third digit moves on; a value above 255 is cut when the field is left.
    QTest::keyClicks(address.Field(1), "999");
    EXPECT_TRUE(address.Field(2)->hasFocus());
    EXPECT_EQ(address.Field(1)->text(), QStringLiteral("255"));
    ASSERT_EQ(parent.fields.size(), 2u);
    EXPECT_EQ(parent.fields[1].iValue, 255);
    // Letters are refused.
    QTest::keyClicks(address.Field(2), "a7");
    EXPECT_EQ(address.Field(2)->text(), QStringLiteral("7"));
    EXPECT_GE(parent.changes, 5);

    DWORD value = 0;
    // The return value counts the filled fields. The last one is blank and enters the address as
    // 0.
    EXPECT_EQ(address.GetAddress(value), 3);
    EXPECT_EQ(value, MAKEIPADDRESS(10, 255, 7, 0));
}

TEST_F(IPAddressCtrlTest, TheReceiverMayReplaceTheFieldsValue)
{
    // Also above the limit, so the parent's replacement must be cut to 255 just like a typed
    // value.
    parent.replaceWith = 300;
    Type(3, "5");
    address.SetFieldFocus(0);
    ASSERT_EQ(parent.fields.size(), 1u);
    EXPECT_EQ(parent.fields[0].iField, 3);
    EXPECT_EQ(address.Field(3)->text(), QStringLiteral("255"));
    // Leaving an unchanged field reports nothing.
    address.SetFieldFocus(3);
    address.SetFieldFocus(0);
    EXPECT_EQ(parent.fields.size(), 1u);
}

} // namespace
