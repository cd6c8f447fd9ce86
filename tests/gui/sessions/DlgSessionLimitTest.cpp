/*
 * Runs a dialog that edits one server's session limit modeless, so that its controls can be worked
 * and read back from code. Each test opens it on the fixture's `limits` record, sends the messages
 * that a choice, typed text or OK would cause, and compares the controls, the record and the limit
 * the engine reports. The dialog gets a pointer to that record and writes to it only when OK is
 * accepted. Negative limits are codes: -1, -2 and -3 are modes and -999 means not available, while
 * 0 to 799 can be entered as numbers. A derived fixture checks a refusal by connecting as a plain
 * user.
 */
#include "gui/sessions/DlgSessionLimit.h"

#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/users/UsersFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using kez::users::test::UsersFixture;

// `Orange()` only tells one colour from all others. Unchanged cases are compared with this one
// too, so a third colour would not pass.
constexpr COLORREF kDefault = CColorCtrl<CFontCtrl<CStatic>>::kDefaultColor;

// `limits` is declared before `dialog` because the dialog holds its address: members are destroyed
// in reverse order, so the record outlives the dialog.
class DlgSessionLimitTest : public UsersFixture
{
protected:
    void TearDown() override
    {
        // The dialog works on the base fixture's server, so it has to be gone before that fixture
        // is torn down.
        Close();
        UsersFixture::TearDown();
    }

    // Opens the dialog modeless over the caller's record.
    void Open(int limit, int defaultLimit, bool readOnly = false)
    {
        // The tests call `Open` in loops. The old dialog still points at `limits`, so it is closed
        // before the record gets its new values.
        Close();
        limits = SSessionLimits{limit, defaultLimit};
        dialog = std::make_unique<CDlgSessionLimit>(serverId, &limits, readOnly, nullptr);
        ASSERT_TRUE(dialog->Create(CDlgSessionLimit::IDD, nullptr));
    }
    void Close()
    {
        // The window may already be gone while the object lives on, so it is destroyed only if it
        // still has a handle.
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
    }

    CWnd* Item(int id) const { return dialog->GetDlgItem(id); }
    // The cast is unchecked, here and in `Label()`: both rely on the dialog creating these ids
    // with exactly these control classes.
    auto* Combo() const { return static_cast<CComboBox*>(Item(CDlgSessionLimit::IDC_CB_MODE)); }
    auto* Label() const { return static_cast<CColorCtrl<CFontCtrl<CStatic>>*>(Item(CDlgSessionLimit::IDC_ST_LIMIT)); }
    std::wstring Value() const
    {
        std::wstring text;
        Item(CDlgSessionLimit::IDC_ED_VALUE)->GetWindowText(text);
        return text;
    }
    bool Enabled(int id) const { return Item(id)->IsWindowEnabled() != FALSE; }
    bool Orange() const { return Label()->GetTextColor() == CDlgSessionLimit::kChangedColor; }

    // The user picks a mode.
    void Choose(int item)
    {
        // As in Win32, selecting an item from code sends no notification, so `CBN_SELCHANGE` is
        // sent by hand. Without it the dialog would not learn of the new mode.
        Combo()->SetCurSel(item);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSessionLimit::IDC_CB_MODE, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(Combo()->GetSafeHwnd()));
    }
    // The user types the edit's whole text.
    void Type(const wchar_t* text) { Item(CDlgSessionLimit::IDC_ED_VALUE)->SetWindowTextW(text); }
    // Sends the command itself instead of clicking the button, so it reaches the dialog even while
    // OK is disabled. The read-only test depends on that.
    void PressOK() { dialog->SendMessage(WM_COMMAND, IDOK, 0); }
    bool IsOpen() const { return dialog->GetSafeHwnd() && dialog->IsWindowVisible(); }

    // Asks the engine directly, so the answer does not depend on what the dialog shows or stored.
    // A failed query is recorded as a test failure and yields 0.
    int ServerLimit()
    {
        int limit = 0;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->GetSessionLimit(admin, limit, error)) << error.GetText();
        return limit;
    }

    SSessionLimits limits;
    std::unique_ptr<CDlgSessionLimit> dialog;
};

TEST_F(DlgSessionLimitTest, OpensWithTheModeAndValueOfTheLimit)
{
    struct Case
    {
        const char* name;
        // -999 can stand in either field. As the default it leaves the edit empty in system
        // default mode, where a known default of 50 would be shown.
        int limit, defaultLimit;
        int item;
        const wchar_t* value;
        bool editEnabled;
    };
    // The edit is enabled only for a user-defined limit. The last row holds -7, which is neither a
    // known code nor a possible limit, so the dialog falls back to user defined and offers the
    // default, 40.
    const Case cases[] = {
        {"not available", -999, 50, -1, L"", false},
        {"deploy agents only", -3, 50, CDlgSessionLimit::kItemNoNewExceptDeploy, L"", false},
        {"no new connections", -1, 50, CDlgSessionLimit::kItemNoNewConnections, L"", false},
        {"system default with its value", -2, 50, CDlgSessionLimit::kItemSystemDefault, L"50", false},
        {"system default without a value", -2, -999, CDlgSessionLimit::kItemSystemDefault, L"", false},
        {"user defined", 25, 50, CDlgSessionLimit::kItemUserDefined, L"25", true},
        {"an unknown value shows the default", -7, 40, CDlgSessionLimit::kItemUserDefined, L"40", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.limit, c.defaultLimit);
        // The combo has the same four items in every case. A limit that is not available gets no
        // item of its own but leaves nothing selected, which is index -1.
        EXPECT_EQ(Combo()->GetCount(), 4);
        EXPECT_EQ(Combo()->GetCurSel(), c.item);
        EXPECT_EQ(Value(), c.value);
        EXPECT_EQ(Enabled(CDlgSessionLimit::IDC_ED_VALUE), c.editEnabled);
        std::wstring caption;
        dialog->GetWindowText(caption);
        EXPECT_EQ(caption, L"Session limit for server 'Studio@LOCALHOST'");
    }
    // Before any change OK stays disabled.
    Open(25, 50);
    EXPECT_FALSE(Enabled(IDOK));
    EXPECT_FALSE(Orange());
}

TEST_F(DlgSessionLimitTest, ChoosingAModeMarksTheChangeAndEnablesOK)
{
    struct Case
    {
        const char* name;
        int limit, defaultLimit;
        int item;
        // The limit the dialog would send on OK, held apart from the caller's record.
        int working;
        const wchar_t* value;
        // `changed` means that the working limit differs from the caller's, not that the combo was
        // touched. Choosing the mode the record already holds leaves it false.
        bool editEnabled, changed;
    };
    // Choosing user defined needs a starting number. A limit of 25 is kept; otherwise it is one
    // below the default, so 50 gives 49. A default of 0 stays 0, since one less would be -1, the
    // code for no new connections. A default of -1 is no number to count from, and 600 is used.
    const Case cases[] = {
        {"user defined below the default", -2, 50, CDlgSessionLimit::kItemUserDefined, 49, L"49", true, true},
        {"user defined without a default", -2, -1, CDlgSessionLimit::kItemUserDefined, 600, L"600", true, true},
        {"user defined with a default of 0", -2, 0, CDlgSessionLimit::kItemUserDefined, 0, L"0", true, true},
        {"user defined keeps the limit", 25, 50, CDlgSessionLimit::kItemUserDefined, 25, L"25", true, false},
        {"system default", 25, 50, CDlgSessionLimit::kItemSystemDefault, -2, L"50", false, true},
        {"no new connections", 25, 50, CDlgSessionLimit::kItemNoNewConnections, -1, L"", false, true},
        {"deploy agents only", 25, 50, CDlgSessionLimit::kItemNoNewExceptDeploy, -3, L"", false, true},
        {"back to the limit", -1, 50, CDlgSessionLimit::kItemNoNewConnections, -1, L"", false, false},
        {"a mode for a limit not available", -999, 50, CDlgSessionLimit::kItemSystemDefault, -2, L"50", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.limit, c.defaultLimit);
        Choose(c.item);
        EXPECT_EQ(dialog->GetWorkingLimit(), c.working);
        EXPECT_EQ(Value(), c.value);
        EXPECT_EQ(Enabled(CDlgSessionLimit::IDC_ED_VALUE), c.editEnabled);
        EXPECT_EQ(Enabled(IDOK), c.changed);
        EXPECT_EQ(Orange(), c.changed);
        if (!c.changed) {
            EXPECT_EQ(Label()->GetTextColor(), kDefault);
        }
        EXPECT_EQ(limits.limit, c.limit) << "the caller's record waits for OK";
    }
}

TEST_F(DlgSessionLimitTest, TypingFollowsTheCallersLimit)
{
    Open(25, 50);
    struct Step
    {
        const wchar_t* text;
        bool okEnabled, orange;
    };
    // The steps run in one dialog, each text replacing the one before. The empty text separates
    // the two signals: it differs from 25, so the label is orange, but it is no value, so OK is
    // disabled. Typing 25 again clears both.
    const Step steps[] = {{L"30", true, true}, {L"", false, true}, {L"2", true, true}, {L"25", false, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "typed '" << std::string(s.text, s.text + wcslen(s.text)) << "'");
        Type(s.text);
        EXPECT_EQ(Enabled(IDOK), s.okEnabled);
        EXPECT_EQ(Orange(), s.orange);
    }
    // A number past int's range is taken as too large, not wrapped.
    Type(L"99999999999");
    // OK is enabled although the number is far too large: typing only checks for a value that
    // differs, and the range is checked when OK is pressed.
    EXPECT_TRUE(Enabled(IDOK));
    PressOK();
    EXPECT_EQ(boxes.Last().text, L"Please enter a value between 0 an 799!");
    EXPECT_TRUE(IsOpen());
}

TEST_F(DlgSessionLimitTest, OKSetsTheLimitOnTheServerWithinItsRange)
{
    struct Case
    {
        const wchar_t* typed;
        bool accepted;
    };
    // 799 and 0 are the ends of the accepted range and 800 is the first number above it.
    const Case cases[] = {{L"800", false}, {L"799", true}, {L"0", true}, {L"12", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.typed, c.typed + wcslen(c.typed)));
        Open(25, 50);
        // The refused 800 leaves a box behind, which would otherwise be counted in the next case.
        boxes.Clear();
        Type(c.typed);
        PressOK();
        if (c.accepted) {
            // The text after `<<` is evaluated only when the expectation fails, so `Last()` is
            // asked only when there is a box.
            EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
            EXPECT_FALSE(IsOpen());
            EXPECT_EQ(limits.limit, std::stoi(std::wstring(c.typed)));
            // The record alone could be updated without the engine knowing, so the server is asked
            // as well.
            EXPECT_EQ(ServerLimit(), limits.limit);
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, L"Please enter a value between 0 an 799!");
            // A refused value keeps the window open for another try and leaves the record at 25.
            EXPECT_TRUE(IsOpen());
            EXPECT_EQ(limits.limit, 25);
        }
    }
    // A special mode goes to the server as its code.
    Open(12, 50);
    Choose(CDlgSessionLimit::kItemNoNewExceptDeploy);
    PressOK();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(ServerLimit(), -3);
    EXPECT_EQ(limits.limit, -3);
    EXPECT_EQ(limits.defaultLimit, 50) << "the default is never changed";
}

TEST_F(DlgSessionLimitTest, ReadOnlyOnlyShowsTheLimit)
{
    Open(25, 50, true);
    EXPECT_FALSE(Enabled(CDlgSessionLimit::IDC_CB_MODE));
    EXPECT_FALSE(Enabled(CDlgSessionLimit::IDC_ED_VALUE));
    EXPECT_FALSE(Enabled(IDOK));
    EXPECT_EQ(Value(), L"25");
    // The 25 was only handed to the dialog and says nothing about the server, so the server's own
    // limit is the one to compare with later.
    const int before = ServerLimit();
    // Enter still sends IDOK: nothing reaches the server.
    Type(L"30");
    // The edit now holds 30 against a record of 25, so there is a difference that OK could send.
    // That it is not sent is due to the read-only mode.
    PressOK();
    EXPECT_EQ(ServerLimit(), before);
    EXPECT_EQ(limits.limit, 25);
    EXPECT_EQ(boxes.Count(), 0u);
}

// The console's connection believes it is an administrator; the engine decides.
class DlgSessionLimitAsPaulTest : public DlgSessionLimitTest
{
protected:
    void SetUp() override
    {
        // Has to be set before the base `SetUp`, which prepares the connection for this user.
        consoleUser = "paul";
        DlgSessionLimitTest::SetUp();
    }
};

TEST_F(DlgSessionLimitAsPaulTest, TheEngineRefusesAPlainUserWithItsReason)
{
    const int before = ServerLimit();
    Open(25, 50);
    Type(L"30");
    PressOK();
    ASSERT_EQ(boxes.Count(), 1u);
    const std::wstring prefix = L"Sorry,\nthe new session limit could not be set.\n\nReason:\n";
    // Only the dialog's fixed wording is compared exactly. The rest comes from the engine, so it
    // is just searched for the decisive words.
    EXPECT_EQ(boxes.Last().text.substr(0, prefix.size()), prefix);
    EXPECT_NE(boxes.Last().text.find(L"access denied"), std::wstring::npos) << "the engine's reason";
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(limits.limit, 25);
    EXPECT_EQ(ServerLimit(), before);
}

} // namespace
