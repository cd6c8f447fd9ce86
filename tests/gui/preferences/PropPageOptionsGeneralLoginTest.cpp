/*
 * Runs the login page inside an options sheet, with the password prompts, message boxes, colour
 * chooser and explorer colours replaced by test doubles. Open stores the options and three
 * servers, creates the login dialog and then displays the sheet, so the page starts out equal to
 * what is stored. Tests click, type and select, then compare the working options and the shown
 * list with the manager's options, the registry and the login dialog's list. SetUp replaces
 * process-wide hooks and TearDown puts the previous ones back, so changes to either have to be
 * made in pairs.
 */
#include "gui/preferences/PropPageOptionsGeneralLogin.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/RegistryUtility.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/WindowsManager.h"
#include "gui/login/AutoLoginServers.h"
#include "gui/login/DlgLogin.h"
#include "gui/login/LoginCommandLine.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Menu.h"
#include "gui/preferences/AutoLoginPasswordPrompts.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/preferences/ServerTextColors.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace generallogin {
namespace {

using Page = CPropPageOptionsGeneralLogin;
using Login = COptionsGeneralLogin;

// The login-profiles page as the login page sees it: its working copy of the profiles.
class CProfilesPage : public CPropPageOptionsBase
{
public:
    CProfilesPage() : CPropPageOptionsBase(873, L"General::Login::Login profiles", 454) {}
    // Hands out the shared set, so a server removed on the login page disappears from the same
    // profiles that the tests inspect.
    COptionsLoginProfiles* GetWorkingLoginProfiles() override { return &profiles; }
    void OnAutoLoginServersChanged() override { ++serversChanged; }

    // Static because the page is created through MakeProfilesPage and the tests hold no pointer to
    // it. Both members outlive a sheet, so SetUp resets them.
    static inline COptionsLoginProfiles profiles{HKEY_CURRENT_USER};
    static inline int serversChanged = 0;
};

CPropPageOptionsBase* MakeLoginPage()
{
    return new Page;
}
CPropPageOptionsBase* MakeProfilesPage()
{
    return new CProfilesPage;
}

// Open fetches the login page with GetOptionsPage(0) and casts it to Page, so that entry has to
// keep its place and number.
constexpr CPropSheetOptions::SPageEntry kTable[] = {{0, &MakeLoginPage}, {1, &MakeProfilesPage}};
// A named object and not a bare constant, because TearDown passes its address to look up the open
// sheet.
const unsigned kSheetId = IDW_MANAGED_PREFERENCES;

// Answers the password prompts as told and records what they were given.
class CFakePrompts : public kez::preferences::IAutoLoginPasswordPrompts
{
public:
    // An empty newPassword plays the cancelled prompt: the result is false and newStored is left
    // untouched. Otherwise the caller receives the stored form, not the plain text.
    bool AskNewPassword(CWnd*, const std::string& currentStored, bool askCurrent, const std::wstring& caption,
                        unsigned char tries, std::string& newStored) override
    {
        ++newPasswordAsks;
        lastCurrent = currentStored;
        lastAskCurrent = askCurrent;
        lastCaption = caption;
        lastTries = tries;
        if (!newPassword.empty())
            newStored = PasswordScrambler::ToStoredForm(newPassword.c_str());
        return !newPassword.empty();
    }
    // The result and the number of failed tries are set independently, so a test can tell a cancel
    // after one failure (false, 1) from running out of tries (false, 3).
    bool AskPassword(CWnd*, const std::string& stored, const std::wstring& prompt, unsigned char tries,
                     unsigned char& failedTries) override
    {
        ++passwordAsks;
        lastStored = stored;
        // Shares the field with AskNewPassword; here it holds the prompt text, so a test has to
        // read it before the other kind of prompt runs.
        lastCaption = prompt;
        lastTries = tries;
        failedTries = failed;
        return entered;
    }

    // Plain text, turned into the stored form when the prompt is answered. It stays set until a
    // test changes it, so later prompts succeed too.
    std::string newPassword;
    bool entered = false;
    unsigned char failed = 0;
    int newPasswordAsks = 0;
    int passwordAsks = 0;
    std::string lastCurrent;
    std::string lastStored;
    bool lastAskCurrent = false;
    std::wstring lastCaption;
    unsigned char lastTries = 0;
};

// The password must already be in stored form, since it goes into the row as given. The remaining
// fields are equal for all servers, so rows differ by name, check and password.
CRowServerCheckable Server(const std::wstring& server, bool checked, const std::wstring& password)
{
    return CRowServerCheckable(CRowServer(server, 1, DBVERSION(3, 1, 0, 7, false), 12, L"anna", password, false, 0),
                               checked);
}

std::vector<std::wstring> Servers(const CAutoLoginServers& list)
{
    std::vector<CRowServerCheckable*> rows;
    // With false the unchecked rows are delivered too: a server whose check was removed still
    // appears in the expected orders. The rows belong to the caller, so each is deleted once its
    // name has been copied.
    list.GetRows(rows, false);
    std::vector<std::wstring> names;
    for (CRowServerCheckable* row : rows) {
        names.push_back(row->GetServer());
        delete row;
    }
    return names;
}

class LoginPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table has to be in place before Open displays a sheet, because the sheet's pages
        // come from it.
        m_previousTable = CPropSheetOptions::SetPageTable(kTable);
        m_previousPrompts = kez::preferences::SetAutoLoginPasswordPrompts(&prompts);
        CProfilesPage::profiles = COptionsLoginProfiles(HKEY_CURRENT_USER);
        CProfilesPage::serversChanged = 0;
        // Computed once, so that the rows and the later comparisons use the very same text.
        serverPassword = kez::utils::FromUtf8(PasswordScrambler::ToStoredForm("server-secret"));
    }
    void TearDown() override
    {
        // Looks the sheet up by its id and not through the sheet member, because several tests
        // destroy the sheet themselves and the member then points to a window that is gone.
        if (CWnd* open = CVWindowsManager::GetManagedWnd(&kSheetId))
            open->DestroyWindow();
        // The dialog member is destroyed only after TearDown, so the global pointer to it is
        // cleared here first.
        CDlgLogin::SetLoginDialog(nullptr);
        kez::preferences::SetAutoLoginPasswordPrompts(m_previousPrompts);
        CPropSheetOptions::SetPageTable(m_previousTable);
    }

    // Stores the options and the auto-login servers, makes the login dialog that reads
    // them and opens the sheet on the login page.
    void Open(const std::function<void(COptionsGeneralLogin&)>& change = {})
    {
        COptionsGeneralLogin stored;
        // The password is reset before change runs, so a test starts without one unless its
        // change, such as Protect, sets it.
        stored.ResetAutoLoginPassword();
        if (change)
            change(stored);
        CKezDbManagerOptions::Instance()->SetOptionsGeneralLogin(stored);
        CAutoLoginServers list;
        for (const wchar_t* server : {L"alpha@HOST", L"beta@HOST", L"gamma@HOST"})
            list.Add(Server(server, true, serverPassword));
        list.Write();
        // On a second Open this destroys the previous dialog, so the new one is registered right
        // after it and before the sheet is displayed.
        dialog = std::make_unique<CDlgLogin>(SLoginCommandLine{}, nullptr);
        CDlgLogin::SetLoginDialog(dialog.get());
        sheet = CPropSheetOptions::Display(nullptr, CPropSheetOptions::ePageGeneralLogin);
        ASSERT_NE(sheet, nullptr);
        page = dynamic_cast<Page*>(sheet->GetOptionsPage(0));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetSafeHwnd(), nullptr);
    }
    // A ready-made change for Open: auto login on, with a password in stored form. A plain text
    // password would make the page report manipulation instead of prompting.
    static void Protect(COptionsGeneralLogin& stored)
    {
        stored.SetOptionValue<bool>(Login::idAutoLoginEnable, true);
        stored.SetOptionValue<std::wstring>(Login::idAutoLoginPassword,
                                            kez::utils::FromUtf8(PasswordScrambler::ToStoredForm("old-secret")));
    }

    CWnd* Item(UINT id) const { return page->GetDlgItem(static_cast<int>(id)); }
    void Click(UINT id)
    {
        // Uses Qt's click, so the page is notified as if by a user. Qt ignores a click on a
        // disabled button, which means that an expected effect also proves the control was
        // enabled.
        if (auto* check = dynamic_cast<CCheckButton*>(Item(id)))
            check->CheckBox()->click();
        else if (auto* button = dynamic_cast<CButton*>(Item(id)))
            button->Button()->click();
        else
            FAIL() << "no control " << id;
    }
    bool Checked(UINT id) const { return dynamic_cast<CCheckButton*>(Item(id))->GetCheck() == BST_CHECKED; }
    bool Enabled(UINT id) const { return Item(id)->IsWindowEnabled() != FALSE; }
    std::wstring Text(UINT id) const
    {
        std::wstring text;
        Item(id)->GetWindowText(text);
        return text;
    }
    void Type(UINT id, const wchar_t* text) { Item(id)->SetWindowTextW(text); }
    // The sheet's Apply button stands for the modified state of its pages; the tests have no other
    // view of it.
    bool Modified() const { return sheet->IsButtonEnabled(ID_APPLY_NOW) != FALSE; }
    // On an unmodified sheet the button is disabled and the click does nothing, so calling this on
    // a clean page is harmless.
    void Apply() { dynamic_cast<CButton*>(sheet->GetDlgItem(ID_APPLY_NOW))->Button()->click(); }
    static COptionsGeneralLogin& Stored() { return *CKezDbManagerOptions::Instance()->GetOptionsGeneralLogin(); }
    static std::wstring StoredPassword() { return Stored().GetValue<std::wstring>(Login::idAutoLoginPassword); }
    // Replaces the selection and then reports a click, because selecting rows from code alone does
    // not bring the move buttons up to date.
    void Select(std::initializer_list<std::uint64_t> rows)
    {
        page->GetServerList().DeselectAllRows();
        for (std::uint64_t row : rows)
            page->GetServerList().SelectRowAt(row, false, false);
        ClickList();
    }
    // A click in the list, which the move buttons follow.
    void ClickList()
    {
        // The notification lives on the stack, which works because SendMessage returns only after
        // the page has handled it.
        NMHDR click{page->GetServerList().GetSafeHwnd(), Page::IDC_LC_SERVERS, static_cast<UINT>(NM_CLICK)};
        page->SendMessage(WM_NOTIFY, Page::IDC_LC_SERVERS, reinterpret_cast<LPARAM>(&click));
    }
    // Reads the list control itself, not the sheet's copy, so the two can be compared with each
    // other.
    std::vector<std::wstring> Shown() { return Servers(CAutoLoginServers(page->GetServerList())); }
    static std::vector<std::wstring> Registry()
    {
        // A new list is read each time, so the result is what was written and not something held
        // in memory.
        CAutoLoginServers list;
        list.Read();
        return Servers(list);
    }

    kez::test::MessageBoxResponder boxes;
    CFakePrompts prompts;
    std::wstring serverPassword;
    std::unique_ptr<CDlgLogin> dialog;
    CPropSheetOptions* sheet = nullptr;
    Page* page = nullptr;

private:
    // A view, not a copy: the table it refers to has to exist until TearDown hands it back.
    std::span<const CPropSheetOptions::SPageEntry> m_previousTable;
    kez::preferences::IAutoLoginPasswordPrompts* m_previousPrompts = nullptr;
};

TEST_F(LoginPageTest, OpensCleanAndShowsTheStoredServers)
{
    for (bool isProtected : {false, true}) {
        // The null function pointer becomes an empty std::function, so Open skips the change and
        // keeps the options without a password.
        Open(isProtected ? &Protect : nullptr);
        EXPECT_FALSE(Modified()) << isProtected;
        EXPECT_EQ(Text(Page::IDC_ED_PORT), L"19396");
        EXPECT_FALSE(Enabled(Page::IDC_PB_PORT_DEFAULT));
        EXPECT_EQ(Checked(Page::IDC_CB_PROTECT_AUTO_LOGIN), isProtected);
        EXPECT_EQ(Text(Page::IDC_PB_CHANGE_PASSWORD), isProtected ? L"Change password..." : L"Set password...");
        EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"alpha@HOST", L"beta@HOST", L"gamma@HOST"}));
        EXPECT_FALSE(Item(Page::IDC_PB_SET_DEFAULTS)->IsWindowVisible());
        // Closing the sheet lets the second pass open on the newly stored, protected options.
        sheet->DestroyWindow();
    }
}

// Labels that grew to show their whole text leave the controls around them uncovered.
TEST_F(LoginPageTest, GrownLabelsCoverNoOtherControl)
{
    Open();
    const UINT labels[] = {Page::IDC_ST_PORT, Page::IDC_ST_SERVERS, Page::IDC_ST_NOTE, Page::IDC_CB_PROTECT_AUTO_LOGIN,
                           Page::IDC_CB_AUTO_LOGIN_ANYTIME};
    for (const UINT id : labels) {
        // The geometry is relative to the parent widget, so rectangles can be compared directly
        // among the children of the page.
        const QRect label = Item(id)->GetWidget()->geometry();
        for (CWnd* other : page->GetChildren()) {
            QWidget* widget = other->GetWidget();
            // Group boxes surround other controls by design and hidden widgets cover nothing a
            // user sees, so neither counts as an overlap.
            if (other == Item(id) || !widget || widget->isHidden() || qobject_cast<QGroupBox*>(widget))
                continue;
            EXPECT_FALSE(label.intersects(widget->geometry())) << id << " covers " << other->GetDlgCtrlID();
        }
    }
}

TEST_F(LoginPageTest, PortIsStoredAndZeroOrTooLargeIsRefused)
{
    Open();
    struct Case
    {
        const wchar_t* text;
        bool defaultEnabled;
        const wchar_t* refusal;
        unsigned short stored;
    };
    // The order matters, as each case starts from the port the previous one stored. The three
    // refused cases expect 19396 because the second case stored it, and the closing check relies
    // on the 65535 of the last.
    const Case cases[] = {
        {L"20000", true, nullptr, 20000},
        {L"19396", false, nullptr, 19396},
        {L"0", true, L"The TCP Port for Logins must not be 0!!", 19396},
        {L"", true, L"The TCP Port for Logins must not be 0!!", 19396},
        {L"70000", true, L"The TCP Port for Logins must not be greater than 65535!", 19396},
        {L"65535", true, nullptr, 65535},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        // The value in between makes the text of the case arrive as a change, whatever the field
        // held before.
        Type(Page::IDC_ED_PORT, L"1234");
        Type(Page::IDC_ED_PORT, c.text);
        EXPECT_EQ(Enabled(Page::IDC_PB_PORT_DEFAULT), c.defaultEnabled) << c.text;
        Apply();
        if (c.refusal) {
            ASSERT_EQ(boxes.Count(), 1u) << c.text;
            EXPECT_EQ(boxes.Last().text, c.refusal);
            // A refusal also has to lead the user to the offending field, so the focus is checked
            // along with the message.
            EXPECT_EQ(sheet->GetWidget()->focusWidget(), Item(Page::IDC_ED_PORT)->GetWidget());
            Click(Page::IDC_PB_PORT_DEFAULT);
            EXPECT_EQ(Text(Page::IDC_ED_PORT), L"19396");
            // The default is 19396, the same port that is stored at this point, so the page is
            // clean again and this Apply finds nothing to write.
            Apply();
        }
        EXPECT_EQ(Stored().GetValue<unsigned short>(Login::idPortTCP), c.stored) << c.text;
        EXPECT_FALSE(Modified()) << c.text;
    }

    // Changing the port and back leaves the page clean.
    Type(Page::IDC_ED_PORT, L"4711");
    EXPECT_TRUE(Modified());
    Type(Page::IDC_ED_PORT, L"65535");
    EXPECT_FALSE(Modified());
}

TEST_F(LoginPageTest, AutoLoginSwitchesReachTheOptionsAndEnableTheirDependants)
{
    Open();
    const UINT dependants[] = {Page::IDC_CB_PROTECT_AUTO_LOGIN, Page::IDC_CB_CONFIRM_AUTO_LOGIN,
                               Page::IDC_CB_PRECHECK_AVAILABILITY, Page::IDC_CB_AUTO_LOGIN_ANYTIME};
    for (UINT id : dependants)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(Page::IDC_PB_CHANGE_PASSWORD));

    Click(Page::IDC_CB_USE_AUTO_LOGIN);
    for (UINT id : dependants)
        EXPECT_TRUE(Enabled(id)) << id;
    // Switching auto login on does not bring a password with it; protection is a separate step.
    EXPECT_EQ(page->GetWorkingOptions().GetValue<std::wstring>(Login::idAutoLoginPassword),
              COptionsGeneralLogin::GetNoPasswordValue());
    EXPECT_TRUE(Modified());

    struct Case
    {
        UINT check;
        unsigned int option;
    };
    // Protection is left out on purpose: checking it disables the confirm box and makes Apply
    // insist on a password. The last two options do not depend on auto login.
    const Case cases[] = {
        {Page::IDC_CB_CONFIRM_AUTO_LOGIN, Login::idAutoLoginConfirm},
        {Page::IDC_CB_PRECHECK_AVAILABILITY, Login::idAutoLoginCheckAvailability},
        {Page::IDC_CB_AUTO_LOGIN_ANYTIME, Login::idEnableAutoLoginAnytime},
        {Page::IDC_CB_LOGOFF_ALL, Login::idEnableLogoffAll},
        {Page::IDC_CB_IP_TO_HOSTNAME, Login::idIP2Hostname},
    };
    for (const Case& c : cases) {
        // The value before the click is read and not assumed, so the cases hold for either
        // default.
        const bool before = page->GetWorkingOptions().GetValue<bool>(c.option);
        Click(c.check);
        EXPECT_EQ(page->GetWorkingOptions().GetValue<bool>(c.option), !before) << c.check;
        EXPECT_EQ(Checked(c.check), !before) << c.check;
    }
    Apply();
    EXPECT_TRUE(Stored().GetValue<bool>(Login::idAutoLoginEnable));
    for (const Case& c : cases)
        EXPECT_EQ(Stored().GetValue<bool>(c.option), page->GetWorkingOptions().GetValue<bool>(c.option)) << c.check;
    EXPECT_FALSE(Modified());

    // Off again: the dependants are disabled and the password is the no-password value.
    Click(Page::IDC_CB_USE_AUTO_LOGIN);
    for (UINT id : dependants)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(page->GetWorkingOptions().IsAutoLoginPasswordSet());
}

TEST_F(LoginPageTest, ServerListIsComparedWithTheLoginDialogAndWrittenBack)
{
    Open();
    CVListCtrl& list = page->GetServerList();
    // Row 2 is gamma; moving it up one place exchanges it with beta.
    Select({2});
    Click(Page::IDC_PB_SERVERS_UP);
    EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"alpha@HOST", L"gamma@HOST", L"beta@HOST"}));
    EXPECT_TRUE(Modified());
    // The sheet's copy follows at once; the login profiles hear of it.
    EXPECT_EQ(Servers(sheet->GetAutoLoginServers()), Shown());
    // One move gives one notification, so a move must not report itself twice.
    EXPECT_EQ(CProfilesPage::serversChanged, 1);

    // Moved back: the same list as the login dialog's, nothing to apply.
    Click(Page::IDC_PB_SERVERS_DOWN);
    EXPECT_FALSE(Modified());

    // The check counts in the comparison too: the order is unchanged here, yet the page becomes
    // modified.
    list.SetRowCheck(0, false);
    EXPECT_TRUE(Modified());
    Select({0});
    Click(Page::IDC_PB_SERVERS_BOTTOM);
    Apply();
    EXPECT_FALSE(Modified());
    const std::vector<std::wstring> expected{L"beta@HOST", L"gamma@HOST", L"alpha@HOST"};
    // Apply has two destinations, the registry and the running login dialog, and both must end up
    // with the same order.
    EXPECT_EQ(Registry(), expected);
    EXPECT_EQ(Servers(dialog->GetAutoLoginServers()), expected);
    const CRowServerCheckable* alpha = dialog->GetAutoLoginServers().Find(L"alpha@HOST");
    ASSERT_NE(alpha, nullptr);
    EXPECT_FALSE(alpha->IsChecked());
    // The stored passwords stay as they were.
    EXPECT_EQ(CAutoLoginServers::GetPassword(*alpha), serverPassword);
}

TEST_F(LoginPageTest, RemovingAServerOfAProfileAsksFirst)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint64_t> selected;
        std::vector<int> answers;
        std::vector<std::wstring> left;
        bool stillInProfile;
    };
    // Beta is row 1 and the only server in the profile. With all three selected and the answer no,
    // alpha and gamma go without a question and beta alone stays; yes to all leaves an empty list.
    const Case cases[] = {
        {"one, no", {1}, {IDNO}, {L"alpha@HOST", L"beta@HOST", L"gamma@HOST"}, true},
        {"one, cancel", {1}, {IDCANCEL}, {L"alpha@HOST", L"beta@HOST", L"gamma@HOST"}, true},
        {"one, yes", {1}, {IDYES}, {L"alpha@HOST", L"gamma@HOST"}, false},
        {"several, no keeps it", {0, 1, 2}, {IDNO}, {L"beta@HOST"}, true},
        {"several, yes to all", {0, 1, 2}, {IDYESTOALL}, {}, false},
    };
    for (const Case& c : cases) {
        Open();
        // Added after Open, straight into the shared profiles; the page works on that same set
        // when it removes a server.
        CProfilesPage::profiles.AddProfile(L"Work", {L"beta@HOST"}, {});
        boxes.Clear();
        for (int answer : c.answers)
            boxes.QueueAnswer(answer);
        page->GetServerList().DeselectAllRows();
        for (std::uint64_t row : c.selected)
            page->GetServerList().SelectRowAt(row, false, false);
        // False removes the selected rows, true all of them. The answers have to be queued before
        // this call, as the question comes up inside it.
        page->RemoveServers(false);
        EXPECT_EQ(Shown(), c.left) << c.name;
        // Only the server in a profile is asked about.
        ASSERT_EQ(boxes.Count(), 1u) << c.name;
        EXPECT_NE(boxes.Last().text.find(L"The server 'beta@HOST' is used in a login profile."), std::wstring::npos);
        const bool several = c.selected.size() > 1;
        // The yes-to-all button is offered only when more than one server is being removed, even
        // if a single one needs the question.
        EXPECT_EQ((boxes.Last().type & XMB_YESTOALL) != 0, several) << c.name;
        COptionsLoginProfiles::CNameSet servers;
        COptionsLoginProfiles::CNameSet agents;
        ASSERT_TRUE(CProfilesPage::profiles.GetProfile(L"Work", servers, agents));
        EXPECT_EQ(servers.count(L"beta@HOST") > 0, c.stillInProfile) << c.name;
        sheet->DestroyWindow();
        // The profiles are static and survive the sheet, so the profile is removed before the next
        // case adds it again.
        CProfilesPage::profiles.RemoveProfile(L"Work");
    }

    // Nothing selected, or nothing in the list: nothing happens.
    Open();
    page->GetServerList().DeselectAllRows();
    page->RemoveServers(false);
    EXPECT_EQ(Shown().size(), 3u);
    page->RemoveServers(true);
    EXPECT_TRUE(Shown().empty());
    page->RemoveServers(true);
    EXPECT_TRUE(Shown().empty());
}

// Colours as the chooser would give them, and the explorer's side of them.
unsigned long g_chosenColor = 0;
// Zero plays a cancelled chooser, so black cannot be chosen in these tests. The colour is a global
// because a plain function has no object to keep it in.
bool ChooseTestColor(CWnd*, unsigned long& color)
{
    color = g_chosenColor;
    return g_chosenColor != 0;
}

class CRecordingColors : public kez::preferences::IServerTextColors
{
public:
    void SetServerTextColor(unsigned short, const std::wstring& server, unsigned long) override
    {
        servers.push_back(server);
    }
    std::vector<std::wstring> servers;
};

TEST_F(LoginPageTest, ATextColourIsKeptOnItsServerAndReachesOnlyConnectedServers)
{
    CRecordingColors colors;
    // Both setters return what was registered before, which the end of the test puts back.
    kez::preferences::IServerTextColors* previousColors = kez::preferences::SetServerTextColors(&colors);
    const kez::preferences::ColorChooser previousChooser = kez::preferences::SetColorChooser(&ChooseTestColor);
    Open();

    // Two selected: no colour to choose.
    g_chosenColor = 0x0000FF;
    // The chooser would deliver a colour now, so a page that stays clean shows that the double
    // selection stopped it and not a cancel.
    Select({0, 1});
    page->ChooseTextColorOfSelectedServer();
    EXPECT_FALSE(Modified());

    // A cancelled chooser changes nothing.
    g_chosenColor = 0;
    Select({1});
    page->ChooseTextColorOfSelectedServer();
    EXPECT_FALSE(Modified());

    g_chosenColor = 0x00FF00;
    // Row 1 is still selected from the cancelled attempt, so the colour goes to beta.
    page->ChooseTextColorOfSelectedServer();
    EXPECT_TRUE(Modified());
    Apply();
    const CRowServerCheckable* beta = dialog->GetAutoLoginServers().Find(L"beta@HOST");
    ASSERT_NE(beta, nullptr);
    // The colour travels with the server's row, so Apply has to bring it to the dialog's list and
    // to the registry.
    EXPECT_EQ(CAutoLoginServers::GetTextColor(*beta), 0x00FF00u);
    CAutoLoginServers inRegistry;
    inRegistry.Read();
    ASSERT_NE(inRegistry.Find(L"beta@HOST"), nullptr);
    EXPECT_EQ(CAutoLoginServers::GetTextColor(*inRegistry.Find(L"beta@HOST")), 0x00FF00u);
    // No server is connected, so no explorer shows one.
    EXPECT_TRUE(colors.servers.empty());

    kez::preferences::SetColorChooser(previousChooser);
    kez::preferences::SetServerTextColors(previousColors);
}

TEST_F(LoginPageTest, ContextMenuIsGreyedAsTheListAllows)
{
    struct Case
    {
        const char* name;
        bool empty;
        std::vector<std::uint64_t> selected;
        std::vector<UINT> grayed;
    };
    // Each case lists the commands expected to be greyed, and those not listed must be enabled.
    // With rows 0 and 1 selected nothing can move up, but row 2 leaves room to move down; the text
    // colour needs exactly one selected row.
    const Case cases[] = {
        {"empty",
         true,
         {},
         {Page::ID_SERVERS_REMOVE_ALL, Page::ID_SERVERS_TEXT_COLOR, Page::ID_SERVERS_MOVE_UP,
          Page::ID_SERVERS_MOVE_TO_TOP, Page::ID_SERVERS_MOVE_DOWN, Page::ID_SERVERS_MOVE_TO_BOTTOM}},
        {"none selected",
         false,
         {},
         {Page::ID_SERVERS_REMOVE_SELECTED, Page::ID_SERVERS_TEXT_COLOR, Page::ID_SERVERS_MOVE_UP,
          Page::ID_SERVERS_MOVE_TO_TOP, Page::ID_SERVERS_MOVE_DOWN, Page::ID_SERVERS_MOVE_TO_BOTTOM}},
        {"first selected", false, {0}, {Page::ID_SERVERS_MOVE_UP, Page::ID_SERVERS_MOVE_TO_TOP}},
        {"two selected",
         false,
         {0, 1},
         {Page::ID_SERVERS_TEXT_COLOR, Page::ID_SERVERS_MOVE_UP, Page::ID_SERVERS_MOVE_TO_TOP}},
    };
    const UINT all[] = {Page::ID_SERVERS_REMOVE_SELECTED, Page::ID_SERVERS_REMOVE_ALL, Page::ID_SERVERS_MOVE_TO_TOP,
                        Page::ID_SERVERS_MOVE_UP,         Page::ID_SERVERS_MOVE_DOWN,  Page::ID_SERVERS_MOVE_TO_BOTTOM,
                        Page::ID_SERVERS_TEXT_COLOR};
    Open();
    for (const Case& c : cases) {
        if (c.empty)
            page->GetServerList().DeleteAllRows();
        else if (page->GetServerList().GetRowCount() == 0)
            FAIL();
        page->GetServerList().DeselectAllRows();
        for (std::uint64_t row : c.selected)
            page->GetServerList().SelectRowAt(row, false, false);
        // The selection was changed from code, so the page is told by a click before the menu is
        // built.
        ClickList();
        CMenu menu;
        ASSERT_TRUE(page->BuildContextMenu(menu)) << c.name;
        CMenu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        for (UINT id : all) {
            const bool grayed = (popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0;
            const bool expected = std::find(c.grayed.begin(), c.grayed.end(), id) != c.grayed.end();
            EXPECT_EQ(grayed, expected) << c.name << " " << id;
        }
        // This case deleted the rows, so a new sheet brings the three stored servers back for the
        // cases that follow.
        if (c.empty) {
            sheet->DestroyWindow();
            Open();
        }
    }
}

TEST_F(LoginPageTest, PasswordIsSetThroughThePromptAndStoredEncrypted)
{
    Open();
    Click(Page::IDC_CB_USE_AUTO_LOGIN);
    Click(Page::IDC_CB_PROTECT_AUTO_LOGIN);
    EXPECT_TRUE(Enabled(Page::IDC_PB_CHANGE_PASSWORD));
    // Confirming gives way to the password: while protection is on, the confirm box is disabled.
    EXPECT_FALSE(Enabled(Page::IDC_CB_CONFIRM_AUTO_LOGIN));
    EXPECT_TRUE(Modified());

    // Protected without a password: refused on the password button.
    Apply();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"You did not yet specify a valid password!");
    EXPECT_EQ(sheet->GetWidget()->focusWidget(), Item(Page::IDC_PB_CHANGE_PASSWORD)->GetWidget());
    // The refusal holds back the whole page, including the auto login switch that was valid on its
    // own.
    EXPECT_FALSE(Stored().GetValue<bool>(Login::idAutoLoginEnable));

    // A cancelled prompt changes nothing.
    Click(Page::IDC_PB_CHANGE_PASSWORD);
    EXPECT_EQ(prompts.newPasswordAsks, 1);
    EXPECT_FALSE(prompts.lastAskCurrent);
    EXPECT_EQ(prompts.lastCaption, L"Set password for 'Auto login'");
    // The page starts with three tries, and the cancelled prompt must not have used one.
    EXPECT_EQ(prompts.lastTries, 3);
    EXPECT_FALSE(page->GetWorkingOptions().IsAutoLoginPasswordSet());

    prompts.newPassword = "new-secret";
    Click(Page::IDC_PB_CHANGE_PASSWORD);
    const std::wstring working = page->GetWorkingOptions().GetValue<std::wstring>(Login::idAutoLoginPassword);
    EXPECT_TRUE(PasswordScrambler::IsEncryptedForm(kez::utils::ToUtf8(working).c_str()));
    // The page remembers the password apart from the options, so that it can return after
    // protection is switched off and on.
    EXPECT_EQ(page->GetRememberedPassword(), working);
    EXPECT_EQ(Text(Page::IDC_PB_CHANGE_PASSWORD), L"Change password...");

    boxes.Clear();
    Apply();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_FALSE(Modified());
    const std::string stored = kez::utils::ToUtf8(StoredPassword());
    EXPECT_TRUE(PasswordScrambler::IsEncryptedForm(stored.c_str()));
    // The check goes through Matches, with the plain text on one side and the stored form on the
    // other, so it does not depend on how the stored form looks.
    EXPECT_TRUE(PasswordScrambler::Matches("new-secret", stored.c_str()));
    EXPECT_EQ(stored.find("new-secret"), std::string::npos);

    // Changing it asks for the current one, handed over in its stored form only.
    prompts.newPassword = "newer-secret";
    Click(Page::IDC_PB_CHANGE_PASSWORD);
    EXPECT_TRUE(prompts.lastAskCurrent);
    EXPECT_EQ(prompts.lastCaption, L"Change password for 'Auto login'");
    // Apply has made the working and the stored password equal, so the text handed to the prompt
    // can be compared with the stored one.
    EXPECT_EQ(prompts.lastCurrent, stored);

    // Unchecking and checking protection again brings the remembered password back.
    Click(Page::IDC_CB_PROTECT_AUTO_LOGIN);
    EXPECT_FALSE(page->GetWorkingOptions().IsAutoLoginPasswordSet());
    Click(Page::IDC_CB_PROTECT_AUTO_LOGIN);
    // The password brought back is the one from the last successful prompt, which has not been
    // applied yet.
    EXPECT_EQ(page->GetWorkingOptions().GetValue<std::wstring>(Login::idAutoLoginPassword),
              page->GetRememberedPassword());
}

TEST_F(LoginPageTest, APasswordNotInStoredFormIsNeverHandedOn)
{
    // Writes plain text straight into the options, as an edit outside the program would; the page
    // itself stores only the encrypted form.
    Open([](COptionsGeneralLogin& stored) {
        stored.SetOptionValue<bool>(Login::idAutoLoginEnable, true);
        stored.SetOptionValue<std::wstring>(Login::idAutoLoginPassword, L"typed-in-the-registry");
    });
    Click(Page::IDC_PB_CHANGE_PASSWORD);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Someone tried to manipulate the password for Auto login!");
    EXPECT_EQ(boxes.Last().type & MB_ICONMASK, UINT{MB_ICONERROR});
    // The prompt is not reached at all, so the unexpected text goes no further than the page.
    EXPECT_EQ(prompts.newPasswordAsks, 0);
}

TEST_F(LoginPageTest, RevokingProtectionAsksForTheOldPassword)
{
    struct Case
    {
        const char* name;
        bool entered;
        unsigned char failed;
        bool applied;
        unsigned char triesLeft;
        bool passwordsCleared;
    };
    // The page begins with three tries. Cancelling after one failure leaves 3 - 1 = 2 and applies
    // nothing. After three failures the protection is revoked all the same, but the server
    // passwords are cleared and the count is back at 3.
    const Case cases[] = {
        {"entered", true, 1, true, 3, false},
        {"cancelled", false, 1, false, 2, false},
        {"all tries failed", false, 3, true, 3, true},
    };
    for (const Case& c : cases) {
        Open(&Protect);
        boxes.Clear();
        prompts.passwordAsks = 0;
        prompts.entered = c.entered;
        prompts.failed = c.failed;
        // Read before Apply, because a successful revocation overwrites it with the no-password
        // value.
        const std::wstring oldStored = StoredPassword();
        Click(Page::IDC_CB_PROTECT_AUTO_LOGIN);
        Apply();
        // Unchecking the box and applying must together ask exactly once.
        EXPECT_EQ(prompts.passwordAsks, 1) << c.name;
        EXPECT_EQ(prompts.lastCaption, L"Please enter the old password to revoke the password protection!");
        EXPECT_EQ(kez::utils::FromUtf8(prompts.lastStored), oldStored) << c.name;
        EXPECT_EQ(prompts.lastTries, 3) << c.name;
        EXPECT_EQ(page->GetTriesLeft(), c.triesLeft) << c.name;
        EXPECT_EQ(Stored().IsAutoLoginPasswordSet(), !c.applied) << c.name;
        EXPECT_EQ(Modified(), !c.applied) << c.name;
        if (c.applied) {
            EXPECT_EQ(StoredPassword(), COptionsGeneralLogin::GetNoPasswordValue()) << c.name;
        }

        std::vector<CRowServerCheckable*> rows;
        dialog->GetAutoLoginServers().GetRows(rows, false);
        ASSERT_EQ(rows.size(), 3u);
        for (CRowServerCheckable* row : rows) {
            // Every row is compared: the passwords are kept or cleared for all servers alike, not
            // just for some.
            EXPECT_EQ(CAutoLoginServers::GetPassword(*row) == serverPassword, !c.passwordsCleared) << c.name;
            delete row;
        }
        // Last is meaningful only after a box was shown, so the list is tested first; the first
        // two cases may show none.
        const bool told =
            !boxes.Boxes().empty() &&
            boxes.Last().text == L"For security reasons all the passwords for Auto login have been cleared.";
        EXPECT_EQ(told, c.passwordsCleared) << c.name;
        if (c.passwordsCleared) {
            // Clearing only the dialog's list would bring the passwords back at the next read, so
            // the registry is checked as well.
            CAutoLoginServers inRegistry;
            inRegistry.Read();
            const CRowServerCheckable* alpha = inRegistry.Find(L"alpha@HOST");
            ASSERT_NE(alpha, nullptr);
            EXPECT_EQ(CAutoLoginServers::GetPassword(*alpha), COptionsGeneralLogin::GetNoPasswordValue());
        }
        sheet->DestroyWindow();
    }
}

TEST_F(LoginPageTest, CtrlDigitsMoveTheSelectionAndCtrlLNeedsItsOption)
{
    kez::ui::InstallPreTranslateWalk();
    Open();
    QWidget* list = page->GetServerList().GetWidget();
    struct Case
    {
        Qt::Key key;
        std::uint64_t selected;
        std::vector<std::wstring> order;
    };
    // The cases form a chain in which each starts from the order the previous one left. Ctrl+1
    // moves gamma from row 2 to the top and Ctrl+4 sends it back to the bottom; Ctrl+2 moves beta
    // up one row and Ctrl+3 moves it down again.
    const Case cases[] = {
        {Qt::Key_1, 2, {L"gamma@HOST", L"alpha@HOST", L"beta@HOST"}},
        {Qt::Key_4, 0, {L"alpha@HOST", L"beta@HOST", L"gamma@HOST"}},
        {Qt::Key_2, 1, {L"beta@HOST", L"alpha@HOST", L"gamma@HOST"}},
        {Qt::Key_3, 0, {L"alpha@HOST", L"beta@HOST", L"gamma@HOST"}},
    };
    for (const Case& c : cases) {
        Select({c.selected});
        QTest::keyClick(list, c.key, Qt::ControlModifier);
        EXPECT_EQ(Shown(), c.order) << c.key;
    }
    // Without its option Ctrl+L logs in nowhere: the login dialog keeps its server.
    Select({0});
    QTest::keyClick(list, Qt::Key_L, Qt::ControlModifier);
    // The dialog was made from an empty command line, so a server name here would come from the
    // shortcut.
    EXPECT_TRUE(dialog->GetServer().empty());
}

} // namespace
} // namespace generallogin
