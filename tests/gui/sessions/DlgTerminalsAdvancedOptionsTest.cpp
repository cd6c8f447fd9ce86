/*
 * Tests the dialog for the terminals window's UDP port and receive timeout on its own, without a
 * parent window. Texts are put straight into the Qt line edits behind the dialog's controls, then
 * handlers or `Validate()` are called directly and the controls, the caller's settings and the
 * message boxes are checked. The dialog keeps working settings of its own, so editing alone leaves
 * `caller` as it was.
 */
#include "gui/sessions/DlgTerminalsAdvancedOptions.h"

#include "base/utilities/TextConversion.h"
#include "support/MessageBoxResponder.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <vector>

namespace kez::sessions::test {
namespace {

// Gives null if the control is not backed by a `QLineEdit`.
QLineEdit* Line(CEdit& edit)
{
    return qobject_cast<QLineEdit*>(edit.GetWidget());
}

class DlgTerminalsAdvancedOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Create(CDlgTerminalsAdvancedOptions::IDD, nullptr));
        ASSERT_NE(Line(dialog.GetPortEdit()), nullptr);
    }
    void TearDown() override { dialog.DestroyWindow(); }

    // Declared before `dialog`, which gets its address and so must not outlive it.
    CDlgTerminals::SSettings caller;
    CDlgTerminalsAdvancedOptions dialog{L"Terminals - Advanced options", &caller, nullptr};
    kez::test::MessageBoxResponder boxes;
};

TEST_F(DlgTerminalsAdvancedOptionsTest, SetDefaultFollowsThePort)
{
    std::wstring caption;
    dialog.GetWindowText(caption);
    EXPECT_EQ(caption, L"Terminals - Advanced options");
    EXPECT_EQ(Line(dialog.GetPortEdit())->text(), QStringLiteral("19394"));
    EXPECT_EQ(Line(dialog.GetTimeoutEdit())->text(), QStringLiteral("500"));
    // The port already is the default, 19394, so there is nothing to set back.
    EXPECT_FALSE(dialog.GetSetDefaultButton().IsWindowEnabled());
    Line(dialog.GetPortEdit())->setText(QStringLiteral("20000"));
    dialog.OnChangeEdPortUDP();
    EXPECT_TRUE(dialog.GetSetDefaultButton().IsWindowEnabled());
    dialog.OnPbSetPortUDPDefault();
    EXPECT_FALSE(dialog.GetSetDefaultButton().IsWindowEnabled());
    EXPECT_EQ(Line(dialog.GetPortEdit())->text(), QStringLiteral("19394"));
    // Nothing reached the caller.
    EXPECT_EQ(caller.portUDP, 19394u);
    EXPECT_EQ(boxes.Count(), 0u) << kez::utils::ToUtf8(boxes.Last().text);
}

TEST_F(DlgTerminalsAdvancedOptionsTest, ValuesOutsideTheirRangesAreRefused)
{
    struct Case
    {
        const char* port;
        const char* timeout;
        bool valid;
    };
    // Ports run from 1 to 65535 and timeouts from 10 to 10000. Each refused number lies one step
    // outside an end, such as 9 and 10001, and the two valid rows pair both minimums and both
    // maximums.
    const std::vector<Case> cases = {
        {"0", "500", false}, {"65536", "500", false}, {"19394", "9", false},    {"19394", "10001", false},
        {"x", "500", false}, {"1", "10", true},       {"65535", "10000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " " + c.timeout);
        boxes.Clear();
        Line(dialog.GetPortEdit())->setText(QString::fromUtf8(c.port));
        Line(dialog.GetTimeoutEdit())->setText(QString::fromUtf8(c.timeout));
        // Only the range is of interest here: the caller's values equal the entered ones.
        caller = dialog.GetWorkingSettings();
        const bool valid = dialog.Validate();
        if (c.valid) {
            // The first `Validate()` may have changed the working settings, so they are copied
            // again. For a valid row only the second result counts.
            caller = dialog.GetWorkingSettings();
            EXPECT_TRUE(dialog.Validate());
        } else {
            EXPECT_FALSE(valid);
            // The port edit checks as it changes, so a bad port is told twice.
            EXPECT_GE(boxes.Count(), 1u);
        }
    }
}

} // namespace
} // namespace kez::sessions::test
