/*
 * Drives the login-profiles page of the preferences through its controls and checks what the user
 * sees, what the page's working copy holds and what Apply or OK writes to the registry. One
 * fixture puts the page into a bare property sheet; a second, derived from it, opens the whole
 * Preferences sheet, whose server and agent rows fill the page's lists. A test stores its profiles
 * first, then opens the page, acts through clicks and notifications, and reads back controls,
 * working copy or freshly loaded options. The name of the profile in use and its changed flag live
 * outside the fixtures, so they are reset around the tests and between table cases.
 */
#include "gui/preferences/PropPageOptionsLoginProfiles.h"

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/options/CurrentLoginProfile.h"
#include "base/options/OptionsTestSupport.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "gui/controls/WindowsManager.h"
#include "gui/login/AutoLoginServers.h"
#include "gui/login/FakeLoginApp.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/PropertySheet.h"
#include "gui/preferences/DeployAgentRows.h"
#include "gui/preferences/PropSheetOptions.h"
#include "support/MessageBoxResponder.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace loginprofiles {
namespace {

using CNameSet = COptionsLoginProfiles::CNameSet;
using Page = CPropPageOptionsLoginProfiles;

// Input for StoreProfiles. Servers are written as name@host and agents as bare IP addresses, the
// same strings the page's sets hold.
struct SProfile
{
    std::wstring name;
    CNameSet servers;
    CNameSet agents;
};

// Counts the title rebuilds the page asks for.
class CTitleCountingApp : public kez::test::FakeLoginApp
{
public:
    // Does not call the base, so a request leaves nothing but the count.
    void BuildAndSetMainWindowTitle() override { ++m_titles; }
    int m_titles = 0;
};

// Owns the window, sheet and page for one test. Profiles have to be stored before Open(), because
// the page takes its working copy from what is stored at that time.
class LoginProfilesPageTest : public kez::test::OptionsRegistryTest
{
public:
    // The base set-up runs first, as the registry has to be ready before options are touched. The
    // owner window is made here because each sheet created later needs it as its parent.
    void SetUp() override
    {
        OptionsRegistryTest::SetUp();
        SetCurrentLoginProfileName(L"");
        SetCurrentLoginProfileChanged(false);
        ASSERT_TRUE(m_owner.CreateEx(0, L"Owner", L"Owner", WS_OVERLAPPED, RECT{0, 0, 100, 100}, nullptr, 0));
    }
    // The sheet goes while its owner window and the registry set-up still exist. The name and flag
    // are cleared again so that a profile in use cannot leak into the next test.
    void TearDown() override
    {
        Close();
        SetCurrentLoginProfileName(L"");
        SetCurrentLoginProfileChanged(false);
        OptionsRegistryTest::TearDown();
    }

    // Registry path of the profiles key, with an optional part below it: Profiles(L"\\0001") is
    // the key of the first stored profile.
    static std::wstring Profiles(const std::wstring& below = L"")
    {
        return KeyPath(L"\\options\\general\\login\\profiles") + below;
    }

    // Stores the profiles, and the deploy agents they name so that loading keeps them.
    static void StoreProfiles(const std::vector<SProfile>& profiles)
    {
        COptionsAgentsDeploy agents(HKEY_CURRENT_USER);
        // Copied before any agent is added, so Write() is given the state without the new agents
        // as the earlier one.
        COptionsAgentsDeploy previousAgents(agents);
        COptionsLoginProfiles set(HKEY_CURRENT_USER);
        // A set, so an agent named by two profiles is stored once.
        CNameSet addresses;
        for (const SProfile& profile : profiles) {
            // A failing ASSERT leaves this helper but not the test that called it, so the test
            // would go on with fewer profiles and fail later as well.
            ASSERT_TRUE(set.AddProfile(profile.name, profile.servers, profile.agents));
            addresses.insert(profile.agents.begin(), profile.agents.end());
        }
        for (const std::wstring& address : addresses)
            agents.m_vecAgents.emplace_back(address, L"", 19392, 100, 1);
        ASSERT_TRUE(agents.Write(&previousAgents));
        // Stays as constructed, without Load(), so the profiles are written against a set that was
        // not read from the registry.
        COptionsLoginProfiles previous(HKEY_CURRENT_USER);
        ASSERT_TRUE(set.Write(&previous));
        // Drops the shared options instance. The next Instance() call then starts from what was
        // just written and not from settings held since before.
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
    }

    // A fresh sheet with a fresh page, shown; with another page first when asked, which
    // is then the active one.
    void Open(bool otherPageFirst = false)
    {
        // Makes repeated calls possible: a table case or a second Open() gets new objects and
        // keeps no state of the earlier page.
        Close();
        m_sheet = std::make_unique<CPropertySheet>(L"Preferences");
        m_page = std::make_unique<Page>();
        if (otherPageFirst) {
            m_other = std::make_unique<Page>();
            m_sheet->AddPage(m_other.get());
        }
        m_sheet->AddPage(m_page.get());
        ASSERT_TRUE(m_sheet->Create(&m_owner));
        // A page has no window until it has been shown, so the page under test is activated
        // explicitly before its handle is checked.
        ASSERT_TRUE(m_sheet->SetActivePage(m_page.get()));
        ASSERT_TRUE(m_page->GetSafeHwnd());
    }
    // The window is destroyed first, while the page objects the sheet points to are still alive.
    // The null and handle checks let this run before any Open() and more than once.
    void Close()
    {
        if (m_sheet && m_sheet->GetSafeHwnd())
            m_sheet->DestroyWindow();
        m_page.reset();
        m_other.reset();
        m_sheet.reset();
    }
    // Each case of a table starts from an empty tree and stores its own profiles.
    void StartCase(const std::vector<SProfile>& profiles)
    {
        // The page and the shared options instance go before the registry tree is deleted, so
        // neither carries profiles of the previous case into this one. Clearing the boxes makes
        // m_boxes.Count() a count per case.
        Close();
        CKezDbManagerOptions::Instance(CKezDbManagerOptions::eDelete);
        SHDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\talmo");
        SetCurrentLoginProfileName(L"");
        SetCurrentLoginProfileChanged(false);
        m_boxes.Clear();
        StoreProfiles(profiles);
    }
    // Profiles with names alone, for tests in which servers and agents play no part.
    static std::vector<SProfile> Named(const std::vector<std::wstring>& names)
    {
        std::vector<SProfile> profiles;
        for (const std::wstring& name : names)
            profiles.push_back({name, {}, {}});
        return profiles;
    }

    // Texts of the drop-down list from top to bottom. Comparing the whole vector checks order and
    // number of the items as well as their names.
    std::vector<std::wstring> ComboItems()
    {
        std::vector<std::wstring> items;
        for (int i = 0; i < m_page->GetProfileCombo().GetCount(); ++i) {
            std::wstring text;
            m_page->GetProfileCombo().GetLBText(i, text);
            items.push_back(text);
        }
        return items;
    }
    // The text in the edit part. It can differ from GetDisplayedProfile(), since a refused name
    // stays in the edit while the profile keeps its old one.
    std::wstring ComboText()
    {
        std::wstring text;
        m_page->GetProfileCombo().GetWindowText(text);
        return text;
    }
    // Gives an empty text when the page has no control with this id.
    std::wstring Text(int id)
    {
        std::wstring text;
        if (CWnd* control = m_page->GetDlgItem(id))
            control->GetWindowText(text);
        return text;
    }
    // A control that does not exist counts as disabled, so an expectation of true also proves that
    // it is there.
    bool Enabled(int id)
    {
        CWnd* control = m_page->GetDlgItem(id);
        return control && control->IsWindowEnabled();
    }
    // Sends a real mouse click instead of calling the handler. A disabled button ignores it, so a
    // test that expects an effect also relies on the button being enabled.
    void Click(int id)
    {
        auto* button = dynamic_cast<CButton*>(m_page->GetDlgItem(id));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button->Button(), Qt::LeftButton);
    }
    // Apply belongs to the sheet, not to the page, hence a separate helper.
    void ClickApply()
    {
        auto* button = dynamic_cast<CButton*>(m_sheet->GetDlgItem(ID_APPLY_NOW));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button->Button(), Qt::LeftButton);
    }
    // One edit of the combo's text, as a keystroke that leaves the text makes it.
    void Type(const std::wstring& text)
    {
        // The text is set first and the notification sent by hand afterwards, because the handler
        // reads the new text from the combo. The low word of WPARAM is the control id and the high
        // word the notification code.
        CComboBox& combo = m_page->GetProfileCombo();
        combo.SetWindowText(text.c_str());
        m_page->SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_CB_PROFILE, CBN_EDITCHANGE),
                            reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    }
    void Select(int index)
    {
        // SetCurSel() sends no CBN_SELCHANGE, as in Win32, so the page would not notice the new
        // selection without the message that follows.
        CComboBox& combo = m_page->GetProfileCombo();
        combo.SetCurSel(index);
        m_page->SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_CB_PROFILE, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    }
    // CLR_DEFAULT while the typed name is accepted, Page::kInvalidNameColor while it is refused.
    COLORREF EditBackground() { return m_page->GetProfileCombo().GetInnerEdit()->GetBkColor(); }

    // Loads through a new object straight from the registry, so edits that exist just in the
    // page's working copy or in the shared options instance do not show up here.
    static std::vector<std::wstring> StoredNames()
    {
        COptionsLoginProfiles loaded(HKEY_CURRENT_USER);
        loaded.Load();
        std::vector<std::wstring> names;
        for (const auto& [name, profile] : loaded.GetProfiles())
            names.push_back(name);
        return names;
    }

    // Members are destroyed in reverse order, so the owner window, declared first, outlives the
    // sheet and the pages. The pages likewise go before the sheet, as in Close().
    CWnd m_owner;
    std::unique_ptr<CPropertySheet> m_sheet;
    std::unique_ptr<Page> m_other;
    std::unique_ptr<Page> m_page;
    kez::test::MessageBoxResponder m_boxes;
};

// With no profile to display, the captions lose the quoted name and the counts are empty instead
// of saying "0 servers". New stays enabled as the way out of this state.
TEST_F(LoginProfilesPageTest, WithoutStoredProfilesOnlyNewIsEnabled)
{
    Open();
    EXPECT_TRUE(ComboItems().empty());
    EXPECT_TRUE(Enabled(Page::IDC_PB_NEW));
    for (const int id : {Page::IDC_CB_PROFILE, Page::IDC_PB_DELETE, Page::IDC_LC_SERVERS, Page::IDC_LC_AGENTS,
                         Page::IDC_PB_REVERT, Page::IDC_ST_SERVERS_COUNT, Page::IDC_ST_AGENTS_COUNT})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(Text(Page::IDC_ST_SERVERS_CAPTION), L"Choose servers for use in login profile:");
    EXPECT_EQ(Text(Page::IDC_ST_AGENTS_CAPTION), L"Choose deploy agents for use in login profile:");
    EXPECT_EQ(Text(Page::IDC_ST_SERVERS_COUNT), L"");
    EXPECT_EQ(Text(Page::IDC_ST_AGENTS_COUNT), L"");
    EXPECT_TRUE(m_page->GetDisplayedProfile().empty());
}

TEST_F(LoginProfilesPageTest, TheFirstProfileIsShownWithItsCaptions)
{
    // Given as Studio, Office but listed by name, so Office is the one shown first and Studio is
    // index 1 in the Select() below.
    StoreProfiles({{L"Studio", {}, {L"10.0.0.1"}}, {L"Office", {}, {}}});
    Open();
    EXPECT_EQ(ComboItems(), (std::vector<std::wstring>{L"Office", L"Studio"}));
    EXPECT_EQ(m_page->GetDisplayedProfile(), L"Office");
    EXPECT_EQ(Text(Page::IDC_ST_SERVERS_CAPTION), L"Choose servers for use in login profile 'Office':");
    EXPECT_EQ(Text(Page::IDC_ST_AGENTS_CAPTION), L"Choose deploy agents for use in login profile 'Office':");
    EXPECT_EQ(Text(Page::IDC_ST_SERVERS_COUNT), L"0 servers in login profile 'Office'");
    EXPECT_EQ(Text(Page::IDC_ST_AGENTS_COUNT), L"0 deploy agents in login profile 'Office'");
    for (const int id :
         {Page::IDC_CB_PROFILE, Page::IDC_PB_NEW, Page::IDC_PB_DELETE, Page::IDC_LC_SERVERS, Page::IDC_LC_AGENTS})
        EXPECT_TRUE(Enabled(id)) << id;
    // Opening the page and filling its controls must not count as an edit.
    EXPECT_FALSE(Enabled(Page::IDC_PB_REVERT));
    EXPECT_FALSE(m_sheet->IsButtonEnabled(ID_APPLY_NOW));

    Select(1);
    EXPECT_EQ(m_page->GetDisplayedProfile(), L"Studio");
    EXPECT_EQ(Text(Page::IDC_ST_SERVERS_CAPTION), L"Choose servers for use in login profile 'Studio':");
}

TEST_F(LoginProfilesPageTest, NewNamesTheProfileAfterTheCount)
{
    struct Case
    {
        const char* label;
        std::vector<std::wstring> stored;
        std::wstring expected;
    };
    // The number is the count of stored profiles plus one. With A and "Login profile 3" stored
    // that gives 2 + 1 = 3, which is taken, so the letter a is added; with 3 and 3a both taken the
    // result is 3b.
    const Case cases[] = {
        {"no profiles", {}, L"Login profile 1"},
        {"base name free", {L"A"}, L"Login profile 2"},
        {"base name taken", {L"A", L"Login profile 3"}, L"Login profile 3a"},
        {"first letter taken too", {L"Login profile 3", L"Login profile 3a"}, L"Login profile 3b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StartCase(Named(c.stored));
        Open();
        Click(Page::IDC_PB_NEW);
        EXPECT_EQ(m_page->GetDisplayedProfile(), c.expected);
        EXPECT_EQ(ComboText(), c.expected);
        EXPECT_TRUE(m_page->GetWorkingOptions().GetProfiles().count(c.expected));
        EXPECT_EQ(m_page->GetWorkingOptions().GetProfiles().size(), c.stored.size() + 1);
        // Adding the profile is a change in itself, so Apply is enabled before anything is typed.
        EXPECT_TRUE(m_sheet->IsButtonEnabled(ID_APPLY_NOW));
        for (const int id : {Page::IDC_PB_REVERT, Page::IDC_PB_DELETE, Page::IDC_CB_PROFILE, Page::IDC_LC_SERVERS})
            EXPECT_TRUE(Enabled(id)) << id;
        EXPECT_EQ(Text(Page::IDC_ST_SERVERS_COUNT), L"0 servers in login profile '" + c.expected + L"'");
    }
}

TEST_F(LoginProfilesPageTest, TypingANameRenamesTheProfileUnlessItIsTaken)
{
    struct Case
    {
        const char* label;
        std::wstring typed;
        bool accepted;
    };
    // Names are compared with regard to case, so "office" may stand beside "Office". Empty and
    // taken names are refused. The profile's own name is not treated as taken.
    const Case cases[] = {
        {"new name", L"Studio 2", true},
        {"another profile's name", L"Office", false},
        {"another profile's name in another case", L"office", true},
        {"empty", L"", false},
        {"its own name", L"Studio", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StartCase({{L"Studio", {}, {L"10.0.0.1"}}, {L"Office", {}, {}}});
        Open();
        Select(1);
        ASSERT_EQ(m_page->GetDisplayedProfile(), L"Studio");
        Type(c.typed);

        // After a refused name the profile goes on under its old one, so the checks below look for
        // Studio.
        const std::wstring name = c.accepted ? c.typed : L"Studio";
        EXPECT_EQ(m_page->GetDisplayedProfile(), name);
        EXPECT_EQ(EditBackground(), c.accepted ? CLR_DEFAULT : Page::kInvalidNameColor);
        CNameSet servers;
        CNameSet agents;
        EXPECT_TRUE(m_page->GetWorkingOptions().GetProfile(name, servers, agents));
        EXPECT_EQ(agents, CNameSet{L"10.0.0.1"});
        EXPECT_EQ(m_page->GetWorkingOptions().GetProfiles().size(), 2u);
        // The list item has to follow the rename. The search is case-sensitive to tell "office"
        // from "Office", and the count of 2 shows that the old item was replaced and not kept
        // beside the new one.
        EXPECT_NE(ComboBoxFindStringExactCS(&m_page->GetProfileCombo(), name.c_str(), false), CB_ERR);
        EXPECT_EQ(m_page->GetProfileCombo().GetCount(), 2);
        EXPECT_EQ(Text(Page::IDC_ST_AGENTS_CAPTION), L"Choose deploy agents for use in login profile '" + name + L"':");
        // Typing "Studio" over Studio is accepted but leaves the set as stored, so Apply stays
        // disabled in that case too.
        EXPECT_EQ(m_sheet->IsButtonEnabled(ID_APPLY_NOW), c.accepted && c.typed != L"Studio");
    }
}

TEST_F(LoginProfilesPageTest, KeystrokesRenameAsTheyCome)
{
    StoreProfiles({{L"Studio", {}, {}}});
    Open();
    QLineEdit* edit = m_page->GetProfileCombo().EditPart();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Moves the cursor to the end without selecting. Keys typed over a selection would replace the
    // name instead of extending it.
    edit->end(false);
    QTest::keyClicks(edit, "XY");
    EXPECT_EQ(m_page->GetDisplayedProfile(), L"StudioXY");
    // Each key is a rename of its own, Studio to StudioX to StudioXY. The single item shows that
    // the step in between left nothing behind.
    EXPECT_EQ(ComboItems(), std::vector<std::wstring>{L"StudioXY"});
    EXPECT_TRUE(m_sheet->IsButtonEnabled(ID_APPLY_NOW));
    // Two keys take the name back through StudioX to Studio. The page is modified as long as its
    // set differs from the stored one, so undoing an edit by hand turns Apply and Revert off
    // again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(m_page->GetDisplayedProfile(), L"Studio");
    // Back to the stored state.
    EXPECT_FALSE(m_sheet->IsButtonEnabled(ID_APPLY_NOW));
    EXPECT_FALSE(Enabled(Page::IDC_PB_REVERT));
}

TEST_F(LoginProfilesPageTest, DeleteShowsTheNextProfileOrTheOneBefore)
{
    struct Case
    {
        const char* label;
        std::vector<std::wstring> stored;
        int selected;
        std::wstring shownAfter;
    };
    // The profile that moves up to the deleted index is shown: deleting B at index 1 shows C.
    // Deleting C at index 2 leaves nothing there, so the one before it, B, is shown. Without any
    // profile left the name is empty.
    const Case cases[] = {
        {"first of three", {L"A", L"B", L"C"}, 0, L"B"},
        {"middle of three", {L"A", L"B", L"C"}, 1, L"C"},
        {"last of three", {L"A", L"B", L"C"}, 2, L"B"},
        {"the only one", {L"A"}, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StartCase(Named(c.stored));
        Open();
        Select(c.selected);
        Click(Page::IDC_PB_DELETE);

        EXPECT_EQ(m_page->GetDisplayedProfile(), c.shownAfter);
        EXPECT_EQ(m_page->GetWorkingOptions().GetProfiles().size(), c.stored.size() - 1);
        EXPECT_EQ(m_page->GetProfileCombo().GetCount(), static_cast<int>(c.stored.size()) - 1);
        EXPECT_TRUE(m_sheet->IsButtonEnabled(ID_APPLY_NOW));
        // True if a profile is left to show. Delete and the combo depend on that, New does not.
        const bool some = !c.shownAfter.empty();
        EXPECT_EQ(Enabled(Page::IDC_PB_DELETE), some);
        EXPECT_EQ(Enabled(Page::IDC_CB_PROFILE), some);
        EXPECT_TRUE(Enabled(Page::IDC_PB_NEW));
        EXPECT_EQ(Text(Page::IDC_ST_SERVERS_COUNT), some ? L"0 servers in login profile '" + c.shownAfter + L"'" : L"");
        EXPECT_EQ(ComboText(), c.shownAfter);
    }
}

TEST_F(LoginProfilesPageTest, ApplyStoresTheProfilesNumberedInNameOrder)
{
    StoreProfiles({{L"Studio", {L"s1@HOST"}, {L"10.0.0.2", L"10.0.0.1"}}, {L"Office", {}, {}}});
    Open();
    // New creates "Login profile 3" and the typing renames it to Backup. That name sorts first, so
    // Apply has to move Office from 0001 to 0002 and Studio from 0002 to 0003.
    Click(Page::IDC_PB_NEW);
    Type(L"Backup");
    ClickApply();

    EXPECT_EQ(StoredNames(), (std::vector<std::wstring>{L"Backup", L"Office", L"Studio"}));
    EXPECT_EQ(ReadStored(Profiles(L"\\0001"), L"Name"), L"Backup");
    EXPECT_EQ(ReadStored(Profiles(L"\\0002"), L"Name"), L"Office");
    EXPECT_EQ(ReadStored(Profiles(L"\\0003"), L"Name"), L"Studio");
    EXPECT_EQ(ReadStored(Profiles(L"\\0003\\servers\\0001"), L"Name"), L"s1@HOST");
    EXPECT_EQ(ReadStored(Profiles(L"\\0003\\deploy agents\\0001"), L"IP Address"), L"10.0.0.1");
    EXPECT_EQ(ReadStored(Profiles(L"\\0003\\deploy agents\\0002"), L"IP Address"), L"10.0.0.2");
    EXPECT_FALSE(KeyExists(Profiles(L"\\0004")));
    EXPECT_FALSE(m_sheet->IsButtonEnabled(ID_APPLY_NOW));
    EXPECT_FALSE(Enabled(Page::IDC_PB_REVERT));
    // Reloaded from the stored set, on the same item.
    EXPECT_EQ(m_page->GetDisplayedProfile(), L"Backup");
    // No profile is in use in this test, so Apply has nobody to tell about a change.
    EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(LoginProfilesPageTest, EditsStayInTheWorkingCopyUntilApplied)
{
    StoreProfiles({{L"Studio", {}, {}}});
    Open();
    Click(Page::IDC_PB_NEW);
    Type(L"Copy");
    // Neither the shared options instance nor the registry may see the added profile before Apply.
    // The page is the one place that holds it.
    EXPECT_EQ(CKezDbManagerOptions::Instance()->GetOptionsLoginProfiles()->GetProfiles().size(), 1u);
    EXPECT_EQ(StoredNames(), std::vector<std::wstring>{L"Studio"});

    // Revert asks first; No keeps the edits, Yes reloads the stored set.
    m_boxes.QueueAnswers({IDNO, IDYES});
    Click(Page::IDC_PB_REVERT);
    // The first answer was No, so both the stored profile and the added one are still there.
    EXPECT_EQ(m_page->GetWorkingOptions().GetProfiles().size(), 2u);
    Click(Page::IDC_PB_REVERT);
    ASSERT_EQ(m_boxes.Count(), 2u);
    EXPECT_EQ(m_boxes.Last().text, L"Do you really want to revert all changes made in 'Login profiles' so far?");
    // MB_DEFBUTTON2 makes No the default, so pressing Enter does not throw the edits away.
    EXPECT_EQ(m_boxes.Last().type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(ComboItems(), std::vector<std::wstring>{L"Studio"});
    EXPECT_FALSE(m_sheet->IsButtonEnabled(ID_APPLY_NOW));
    EXPECT_FALSE(Enabled(Page::IDC_PB_REVERT));
}

TEST_F(LoginProfilesPageTest, ApplyTellsTheSessionAboutTheProfileInUse)
{
    // The edit is a plain function pointer, so the lambdas capture nothing and get the fixture as
    // their argument.
    struct Case
    {
        const char* label;
        // What is done to the profile in use, "Studio".
        void (*edit)(LoginProfilesPageTest&);
        bool message;
        std::wstring currentAfter;
        int titles;
    };
    // The message is about content: it comes when the servers or agents of the profile in use
    // changed. A rename alone passes silently but moves the current name along and rebuilds the
    // title once. Deleting the profile in use changes neither its name in the session nor the
    // title.
    const Case cases[] = {
        {"renamed", [](LoginProfilesPageTest& t) { t.Type(L"Studio 2"); }, false, L"Studio 2", 1},
        {"its agents changed",
         [](LoginProfilesPageTest& t) {
             t.m_page->GetWorkingOptions().AddDeployAgentToProfile(L"Studio", L"10.0.0.9");
         },
         true, L"Studio", 0},
        {"renamed and changed",
         [](LoginProfilesPageTest& t) {
             // After the rename the working copy knows the profile as "Studio 2", so the second
             // edit has to use that name.
             t.Type(L"Studio 2");
             t.m_page->GetWorkingOptions().RemoveDeployAgentFromProfile(L"Studio 2", L"10.0.0.1");
         },
         true, L"Studio 2", 1},
        {"deleted", [](LoginProfilesPageTest& t) { t.Click(Page::IDC_PB_DELETE); }, false, L"Studio", 0},
        {"another profile added", [](LoginProfilesPageTest& t) { t.Click(Page::IDC_PB_NEW); }, false, L"Studio", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StartCase({{L"Studio", {}, {L"10.0.0.1"}}});
        SetCurrentLoginProfileName(L"Studio");
        // One app per case, so the title count starts at 0 each time.
        CTitleCountingApp app;
        Open();
        ASSERT_EQ(m_page->GetDisplayedProfile(), L"Studio");
        c.edit(*this);
        // Changes made through the working copy come from other pages, which mark theirs.
        m_page->SetModified(TRUE);
        ClickApply();

        EXPECT_EQ(m_boxes.Count(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(m_boxes.Last().text,
                      L"Changes to the current login profile will have no affect until next login.");
        }
        EXPECT_EQ(IsCurrentLoginProfileChanged(), c.message);
        std::wstring current;
        GetCurrentLoginProfileName(current);
        EXPECT_EQ(current, c.currentAfter);
        std::wstring lastUsed;
        COptionsLoginProfiles::GetLastUsedProfileName(lastUsed);
        // The last used name is written together with the title rebuild, on a rename. In the other
        // cases it stays empty, because StartCase() emptied the tree.
        EXPECT_EQ(lastUsed, c.titles ? c.currentAfter : L"");
        EXPECT_EQ(app.m_titles, c.titles);
        EXPECT_FALSE(m_sheet->IsButtonEnabled(ID_APPLY_NOW));
    }
}

TEST_F(LoginProfilesPageTest, AWorkingCopyTakenBeforeThePageIsShown)
{
    StoreProfiles({{L"Studio", {}, {L"10.0.0.1", L"10.0.0.2"}}});
    // Never shown: Apply stores what other pages changed through the working copy.
    {
        // This page has neither sheet nor window. The first OnApply() succeeds with nothing to
        // store and leaves the page unloaded; it is GetWorkingOptions() that fetches the profiles,
        // after which the second OnApply() writes them.
        Page hidden;
        EXPECT_TRUE(hidden.OnApply());
        EXPECT_FALSE(hidden.IsLoaded());
        ASSERT_TRUE(hidden.GetWorkingOptions().RemoveDeployAgent(L"10.0.0.1"));
        EXPECT_TRUE(hidden.OnApply());
        COptionsLoginProfiles loaded(HKEY_CURRENT_USER);
        loaded.Load();
        CNameSet servers;
        CNameSet agents;
        ASSERT_TRUE(loaded.GetProfile(L"Studio", servers, agents));
        EXPECT_EQ(agents, CNameSet{L"10.0.0.2"});
    }

    // Shown later: the earlier change stays and the page counts as modified.
    m_sheet = std::make_unique<CPropertySheet>(L"Preferences");
    m_page = std::make_unique<Page>();
    m_sheet->AddPage(m_page.get());
    // Happens before Create(), so the page has no window yet. Showing it must keep this working
    // copy and not read the stored profiles over it.
    ASSERT_TRUE(m_page->GetWorkingOptions().RemoveDeployAgent(L"10.0.0.2"));
    ASSERT_TRUE(m_sheet->Create(&m_owner));
    CNameSet servers;
    CNameSet agents;
    ASSERT_TRUE(m_page->GetWorkingOptions().GetProfile(L"Studio", servers, agents));
    EXPECT_TRUE(agents.empty());
    EXPECT_EQ(m_page->GetDisplayedProfile(), L"Studio");
    EXPECT_TRUE(m_sheet->IsButtonEnabled(ID_APPLY_NOW));
    EXPECT_TRUE(Enabled(Page::IDC_PB_REVERT));
}

// An agent row as the deploy-agent windows make them: address, port, time-out and name.
class CFakeAgentRow : public CRowCheckable
{
public:
    explicit CFakeAgentRow(const CVAgent& agent)
    {
        // The tests rely on these numbers: column 1 is read for the addresses of checked rows and
        // column 4 for the name that the agent check supplies.
        AddColumn(1, agent.m_strIPAddress);
        AddColumn(2, agent.m_usUDPPort);
        AddColumn(3, agent.m_uiUDPReceiveTimeout);
        AddColumn(4, agent.m_strName);
    }
};

// Takes the place of the deploy-agent windows as source of agent rows for as long as the object
// lives, then puts the previous source back. Several such objects must therefore be destroyed in
// reverse order of creation.
class CFakeAgentRows : public kez::preferences::IDeployAgentRows
{
public:
    CFakeAgentRows() { m_previous = kez::preferences::SetDeployAgentRows(this); }
    ~CFakeAgentRows() override { kez::preferences::SetDeployAgentRows(m_previous); }
    // A copy would run the destructor a second time and put the previous source back while the
    // original is still meant to be active.
    CFakeAgentRows(const CFakeAgentRows&) = delete;
    CFakeAgentRows& operator=(const CFakeAgentRows&) = delete;

    std::unique_ptr<CRowForVListCtrl> CreateRow(const CVAgent& agent, bool) override
    {
        return std::make_unique<CFakeAgentRow>(agent);
    }
    bool CheckAgent(const CVAgent& agent, std::wstring& name) override
    {
        name = L"agent " + agent.m_strIPAddress;
        return true;
    }

private:
    kez::preferences::IDeployAgentRows* m_previous = nullptr;
};

// FindManagedWindow() takes the address of the id, so a variable is needed and not just the
// constant.
const unsigned kPreferencesId = IDW_MANAGED_PREFERENCES;

// The page in the Preferences sheet, with the sheet's auto-login servers s1, s2 and s3 and
// the deploy agents 10.0.0.1 and 10.0.0.2. Studio holds s1 and 10.0.0.2, Office nothing.
class LoginProfilesInSheetTest : public LoginProfilesPageTest
{
public:
    void SetUp() override
    {
        LoginProfilesPageTest::SetUp();
        m_app = std::make_unique<kez::test::TestKezDbManagerApp>();
        StoreProfiles({{L"Studio", {L"s1@H"}, {L"10.0.0.2"}}, {L"Office", {}, {L"10.0.0.1"}}});
    }
    // Undoes SetUp() in reverse: the sheet closes while the app still exists, and the base cleans
    // up last.
    void TearDown() override
    {
        CloseSheet();
        m_app.reset();
        LoginProfilesPageTest::TearDown();
    }

    // Opens on the timeouts page first, so the servers are in the sheet before the login-profiles
    // page is shown and fills its lists. Passing ePageGeneralTimeouts leaves the login-profiles
    // page without a window.
    void OpenSheet(int page = CPropSheetOptions::ePageLoginProfiles)
    {
        CloseSheet();
        m_options = CPropSheetOptions::Display(&m_owner, CPropSheetOptions::ePageGeneralTimeouts);
        ASSERT_NE(m_options, nullptr);
        for (const wchar_t* server : {L"s1@H", L"s2@H", L"s3@H"})
            m_options->GetAutoLoginServers().Add(
                CRowServerCheckable(server, 1, DBVERSION(2, 0, 0, 0, false), 5, L"user", L"", false, 0));
        m_sheetPage = dynamic_cast<Page*>(m_options->GetLoginProfilesPage());
        ASSERT_NE(m_sheetPage, nullptr);
        if (page != CPropSheetOptions::ePageGeneralTimeouts) {
            ASSERT_TRUE(m_options->SelectOptionsPage(page));
        }
    }
    // The sheet may be gone already, for instance after OK, and m_options would then point to
    // nothing. So the window manager is asked before the pointer is used, and both pointers are
    // cleared afterwards.
    void CloseSheet()
    {
        if (m_options && CVWindowsManager::FindManagedWindow(&kPreferencesId))
            m_options->DestroyWindow();
        m_options = nullptr;
        m_sheetPage = nullptr;
    }
    // Asks the window manager and not m_options, which keeps its old value when the sheet closes
    // itself.
    bool SheetOpen() const { return CVWindowsManager::FindManagedWindow(&kPreferencesId) != nullptr; }
    void PressSheetButton(int id)
    {
        auto* button = dynamic_cast<CButton*>(m_options->GetDlgItem(id));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button->Button(), Qt::LeftButton);
    }
    // A name missing from the list gives CB_ERR, which as an index clears the selection. The
    // closing ASSERT reports that, and any selection the page did not follow.
    void SelectProfile(const std::wstring& name)
    {
        CComboBox& combo = m_sheetPage->GetProfileCombo();
        combo.SetCurSel(ComboBoxFindStringExactCS(&combo, name.c_str(), false));
        m_sheetPage->SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_CB_PROFILE, CBN_SELCHANGE),
                                 reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
        ASSERT_EQ(m_sheetPage->GetDisplayedProfile(), name);
    }
    // The column-1 (agents) or column-2 (servers) texts of the checked rows.
    static std::vector<std::wstring> Checked(const CVListCtrl& list, unsigned int column)
    {
        std::vector<std::wstring> checked;
        for (const CRowForVListCtrl* row : list.GetRows()) {
            std::wstring text;
            if (row && row->IsChecked() && row->FindValue(column))
                row->FindValue(column)->GetText(text);
            // A checked row without a value in the column still adds an empty text, so the result
            // has one entry per checked row.
            if (row && row->IsChecked())
                checked.push_back(text);
        }
        return checked;
    }
    std::wstring PageText(int id)
    {
        std::wstring text;
        if (CWnd* control = m_sheetPage->GetDlgItem(id))
            control->GetWindowText(text);
        return text;
    }
    // The fallback for a missing label, or one of another type, differs from CLR_DEFAULT, so such
    // a label cannot pass as one in the default colour.
    COLORREF CountColor(int id)
    {
        auto* label = dynamic_cast<CColorCtrl<CStatic>*>(m_sheetPage->GetDlgItem(id));
        return label ? label->GetTextColor() : 0x12345678;
    }

    std::unique_ptr<kez::test::TestKezDbManagerApp> m_app;
    // Being a member, it is installed before SetUp() runs and so before any sheet asks for agent
    // rows.
    CFakeAgentRows m_agentRows;
    // Not owned: the fixture closes the sheet by destroying its window and does not delete the
    // object.
    CPropSheetOptions* m_options = nullptr;
    Page* m_sheetPage = nullptr;
};

TEST_F(LoginProfilesInSheetTest, TheListsShowTheSheetsRowsTickedForTheProfile)
{
    OpenSheet();
    CVListCtrl& servers = m_sheetPage->GetServerList();
    CVListCtrl& agents = m_sheetPage->GetDeployAgentList();
    ASSERT_EQ(servers.GetRowCount(), 3u);
    ASSERT_EQ(agents.GetRowCount(), 2u);
    EXPECT_EQ(m_sheetPage->GetDisplayedProfile(), L"Office");
    EXPECT_TRUE(Checked(servers, CRowServer::eColServer).empty());
    EXPECT_EQ(Checked(agents, 1), std::vector<std::wstring>{L"10.0.0.1"});
    EXPECT_EQ(PageText(Page::IDC_ST_SERVERS_COUNT), L"0 servers in login profile 'Office'");
    // A count of zero is drawn in kNoneCheckedColor, any other in the default colour. The text
    // also switches between "1 deploy agent" and "0 deploy agents".
    EXPECT_EQ(CountColor(Page::IDC_ST_SERVERS_COUNT), Page::kNoneCheckedColor);
    EXPECT_EQ(PageText(Page::IDC_ST_AGENTS_COUNT), L"1 deploy agent in login profile 'Office'");
    EXPECT_EQ(CountColor(Page::IDC_ST_AGENTS_COUNT), CLR_DEFAULT);

    // The rows stay the same for each profile; selecting another one changes the ticks, the counts
    // and their colours.
    SelectProfile(L"Studio");
    EXPECT_EQ(Checked(servers, CRowServer::eColServer), std::vector<std::wstring>{L"s1@H"});
    EXPECT_EQ(Checked(agents, 1), std::vector<std::wstring>{L"10.0.0.2"});
    EXPECT_EQ(PageText(Page::IDC_ST_SERVERS_COUNT), L"1 server in login profile 'Studio'");
    // The agents' names come from their check.
    std::wstring name;
    agents.GetRowAt(0)->FindValue(4)->GetText(name);
    EXPECT_EQ(name, L"agent 10.0.0.1");
    // Columns as the page defines them.
    EXPECT_EQ(servers.GetColumnCount(), 5);
    EXPECT_EQ(agents.GetColumnCount(), 4);
    EXPECT_EQ(servers.GetColumn(CRowServer::eColAsSysAdmin)->m_strName, L"SysA");
    EXPECT_EQ(agents.GetColumn(3)->m_strName, L"Receive timeout (in ms)");
    EXPECT_NE(servers.GetExtendedStyle() & LVS_EX_CHECKBOXES, 0u);
}

TEST_F(LoginProfilesInSheetTest, TickingServersAndAgentsEditsTheDisplayedProfile)
{
    struct Case
    {
        const char* label;
        // Row indexes of the server list (s1, s2, s3) and the agent list to toggle.
        std::vector<std::uint64_t> servers;
        std::vector<std::uint64_t> agents;
        CNameSet serversAfter;
        CNameSet agentsAfter;
        std::wstring serverCount;
        std::wstring agentCount;
        bool modified;
    };
    const Case cases[] = {
        {"a server enabled", {1}, {}, {L"s1@H", L"s2@H"}, {L"10.0.0.2"}, L"2 servers", L"1 deploy agent", true},
        {"the only server disabled", {0}, {}, {}, {L"10.0.0.2"}, L"0 servers", L"1 deploy agent", true},
        {"enabled and disabled again", {1, 1}, {}, {L"s1@H"}, {L"10.0.0.2"}, L"1 server", L"1 deploy agent", false},
        {"an agent enabled", {}, {0}, {L"s1@H"}, {L"10.0.0.1", L"10.0.0.2"}, L"1 server", L"2 deploy agents", true},
        {"the only agent disabled", {}, {1}, {L"s1@H"}, {}, L"1 server", L"0 deploy agents", true},
        {"everything swapped", {0, 2}, {0, 1}, {L"s3@H"}, {L"10.0.0.1"}, L"1 server", L"1 deploy agent", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Studio is made the profile in use so that Apply has a reason to show its message. The
        // flag is reset because the case before may have set it.
        SetCurrentLoginProfileName(L"Studio");
        SetCurrentLoginProfileChanged(false);
        m_boxes.Clear();
        OpenSheet();
        SelectProfile(L"Studio");
        for (const std::uint64_t row : c.servers)
            m_sheetPage->GetServerList().ToggleRowCheck(row);
        for (const std::uint64_t row : c.agents)
            m_sheetPage->GetDeployAgentList().ToggleRowCheck(row);

        CNameSet servers;
        CNameSet agents;
        ASSERT_TRUE(m_sheetPage->GetWorkingOptions().GetProfile(L"Studio", servers, agents));
        EXPECT_EQ(servers, c.serversAfter);
        EXPECT_EQ(agents, c.agentsAfter);
        EXPECT_EQ(PageText(Page::IDC_ST_SERVERS_COUNT), c.serverCount + L" in login profile 'Studio'");
        EXPECT_EQ(PageText(Page::IDC_ST_AGENTS_COUNT), c.agentCount + L" in login profile 'Studio'");
        EXPECT_EQ(CountColor(Page::IDC_ST_SERVERS_COUNT),
                  c.serversAfter.empty() ? Page::kNoneCheckedColor : CLR_DEFAULT);
        EXPECT_EQ(CountColor(Page::IDC_ST_AGENTS_COUNT), c.agentsAfter.empty() ? Page::kNoneCheckedColor : CLR_DEFAULT);
        // IsButtonEnabled() gives a BOOL; comparing with FALSE turns it into a bool that can be
        // compared with the expected one.
        EXPECT_EQ(m_options->IsButtonEnabled(ID_APPLY_NOW) != FALSE, c.modified);
        EXPECT_EQ(m_sheetPage->GetDlgItem(Page::IDC_PB_REVERT)->IsWindowEnabled() != FALSE, c.modified);

        // Applying a change of the profile in use tells the user it waits for the next login.
        PressSheetButton(ID_APPLY_NOW);
        // In the unmodified case Apply is disabled and the click does nothing, so there is neither
        // a message nor a changed flag.
        EXPECT_EQ(IsCurrentLoginProfileChanged(), c.modified);
        EXPECT_EQ(m_boxes.Count(), c.modified ? 1u : 0u);
        if (c.modified) {
            EXPECT_EQ(m_boxes.Last().text,
                      L"Changes to the current login profile will have no affect until next login.");
        }
        COptionsLoginProfiles stored(HKEY_CURRENT_USER);
        stored.Load();
        ASSERT_TRUE(stored.GetProfile(L"Studio", servers, agents));
        EXPECT_EQ(servers, c.serversAfter);
        EXPECT_EQ(agents, c.agentsAfter);
        // Puts the starting profiles back over what Apply has just stored and drops the shared
        // options, so the next OpenSheet() begins from the same state.
        StoreProfiles({{L"Studio", {L"s1@H"}, {L"10.0.0.2"}}, {L"Office", {}, {L"10.0.0.1"}}});
    }
}

TEST_F(LoginProfilesInSheetTest, ATickGivenToSeveralSelectedRowsReachesTheProfileForEach)
{
    OpenSheet();
    SelectProfile(L"Studio");
    CVListCtrl& servers = m_sheetPage->GetServerList();
    // Selects s2 and s3. The ticked s1 is not selected, so checking the selected rows gives three
    // servers, and toggling them afterwards takes just these two away again.
    servers.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    servers.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    servers.SetSelectedRowsCheck(true);
    CNameSet names;
    CNameSet agents;
    ASSERT_TRUE(m_sheetPage->GetWorkingOptions().GetProfile(L"Studio", names, agents));
    EXPECT_EQ(names, (CNameSet{L"s1@H", L"s2@H", L"s3@H"}));
    EXPECT_EQ(PageText(Page::IDC_ST_SERVERS_COUNT), L"3 servers in login profile 'Studio'");
    servers.ToggleSelectedRowsCheck();
    ASSERT_TRUE(m_sheetPage->GetWorkingOptions().GetProfile(L"Studio", names, agents));
    EXPECT_EQ(names, CNameSet{L"s1@H"});
    // One tick changed several rows, yet the set is back to the stored s1, so the page is
    // unmodified.
    EXPECT_FALSE(m_options->IsButtonEnabled(ID_APPLY_NOW));
}

TEST_F(LoginProfilesInSheetTest, ListsChangedOnOtherPagesAreRefilledOnTheNextActivation)
{
    OpenSheet();
    SelectProfile(L"Studio");
    CVListCtrl& agents = m_sheetPage->GetDeployAgentList();
    CVListCtrl& servers = m_sheetPage->GetServerList();

    // The deploy-agents page rebuilds the sheet's rows: the shown ones go at once.
    m_options->SetDeployAgents({CVAgent(L"10.0.0.2", L"", 19392, 100, 1), CVAgent(L"10.0.0.3", L"", 19392, 100, 1)},
                               false);
    // The agent list is emptied at once, since the rows it showed are being replaced in the sheet.
    // The flag tells the page to fill it again when it is next activated.
    EXPECT_EQ(agents.GetRowCount(), 0u);
    EXPECT_TRUE(m_sheetPage->GetDeployAgentsChanged());

    // The general login page hands over its own server list.
    CWnd holder;
    ASSERT_TRUE(holder.CreateEx(0, L"Holder", L"Holder", WS_OVERLAPPED, RECT{0, 0, 200, 200}, nullptr, 0));
    CVListCtrl list;
    ASSERT_TRUE(
        list.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, RECT{0, 0, 190, 190}, &holder, 7));
    // Leaves out s2 and puts s3 before s1, so the refilled list can be told from the old one.
    for (const wchar_t* server : {L"s3@H", L"s1@H"})
        list.AddRow(new CRowServerCheckable(server, 1, DBVERSION(2, 0, 0, 0, false), 5, L"user", L"", false, 0));
    m_options->SetAutoLoginServers(list);
    EXPECT_TRUE(m_sheetPage->GetServersChanged());
    // Unlike the agents, the old server rows stay in view until the next activation; so far just
    // the flag is set.
    EXPECT_EQ(servers.GetRowCount(), 3u);

    // Leaving the page and coming back activates it, which refills both lists and clears both
    // flags.
    ASSERT_TRUE(m_options->SelectOptionsPage(CPropSheetOptions::ePageGeneralTimeouts));
    ASSERT_TRUE(m_options->SelectOptionsPage(CPropSheetOptions::ePageLoginProfiles));
    EXPECT_FALSE(m_sheetPage->GetDeployAgentsChanged());
    EXPECT_FALSE(m_sheetPage->GetServersChanged());
    ASSERT_EQ(servers.GetRowCount(), 2u);
    EXPECT_EQ(Checked(servers, CRowServer::eColServer), std::vector<std::wstring>{L"s1@H"});
    ASSERT_EQ(agents.GetRowCount(), 2u);
    EXPECT_EQ(Checked(agents, 1), std::vector<std::wstring>{L"10.0.0.2"});
    EXPECT_EQ(PageText(Page::IDC_ST_AGENTS_COUNT), L"1 deploy agent in login profile 'Studio'");
    // Refilling sets ticks as a user would, but must not be taken for an edit of the profile.
    EXPECT_FALSE(m_options->IsButtonEnabled(ID_APPLY_NOW));
}

TEST_F(LoginProfilesInSheetTest, OtherPagesReachTheWorkingCopyThroughTheSheet)
{
    OpenSheet(CPropSheetOptions::ePageGeneralTimeouts);
    COptionsLoginProfiles* profiles = nullptr;
    ASSERT_TRUE(m_options->GetLoginProfiles(&profiles));
    // The sheet hands out the page's own working copy, so a change made through this pointer is a
    // change on the page. The page has no window at this point and must not need one.
    ASSERT_EQ(profiles, &m_sheetPage->GetWorkingOptions());
    EXPECT_FALSE(m_sheetPage->GetSafeHwnd());
    CNameSet users;
    // Removes the server from the profiles that use it and reports their names through the second
    // argument.
    EXPECT_TRUE(profiles->RemoveServer(L"s1@H", &users));
    EXPECT_EQ(users, CNameSet{L"Studio"});

    // Never shown, the page stores the change on OK.
    m_sheetPage->SetModified(TRUE);
    m_options->GetOptionsPage(CPropSheetOptions::ePageGeneralTimeouts)->SetModified(TRUE);
    PressSheetButton(IDOK);
    // The sheet goes once the command has returned.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return !SheetOpen(); }));
    // The sheet is gone, so the pointer is dropped before TearDown() reaches CloseSheet().
    m_options = nullptr;
    COptionsLoginProfiles stored(HKEY_CURRENT_USER);
    stored.Load();
    CNameSet servers;
    CNameSet agents;
    ASSERT_TRUE(stored.GetProfile(L"Studio", servers, agents));
    EXPECT_TRUE(servers.empty());
    // Removing the server leaves the profile's agents alone.
    EXPECT_EQ(agents, CNameSet{L"10.0.0.2"});
}

TEST_F(LoginProfilesInSheetTest, OkRefusesANameThatWasNotTaken)
{
    struct Case
    {
        const char* label;
        std::wstring typed;
        std::wstring message;
    };
    // Both messages name the profile by its last accepted name, Studio, because the refused text
    // never became its name.
    const Case cases[] = {
        {"empty", L"", L"Please enter a name for the login profile 'Studio'."},
        {"taken", L"Office",
         L"A login profile named 'Office' exists already.\nPlease enter a different name for the login profile "
         L"'Studio'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_boxes.Clear();
        OpenSheet();
        SelectProfile(L"Studio");
        // The name is valid before the edit, so the refusal further down is due to the typed text.
        EXPECT_TRUE(m_sheetPage->OnValidate());
        CComboBox& combo = m_sheetPage->GetProfileCombo();
        combo.SetWindowText(c.typed.c_str());
        m_sheetPage->SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_CB_PROFILE, CBN_EDITCHANGE),
                                 reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
        // A tick makes the page modified, so OK has something to store.
        m_sheetPage->GetServerList().ToggleRowCheck(1);
        // Leaving the page is allowed with a refused name in the edit. OK then has to validate a
        // page that is not in front.
        ASSERT_TRUE(m_options->SelectOptionsPage(CPropSheetOptions::ePageGeneralTimeouts));

        PressSheetButton(IDOK);
        ASSERT_TRUE(SheetOpen());
        // The refusal brings the page back to the front, so the user sees the name the message is
        // about.
        EXPECT_EQ(m_options->GetActivePage(), m_sheetPage);
        ASSERT_EQ(m_boxes.Count(), 1u);
        EXPECT_EQ(m_boxes.Last().text, c.message);
        CSpecialStringComboBox& special = m_sheetPage->GetProfileCombo();
        // Focus can arrive after the click has been handled, so the event loop runs until it does
        // or the limit is reached. Either the combo or its edit part may hold it.
        EXPECT_TRUE(kez::ui::test::RunLoopUntil(
            [&] { return special.Combo()->hasFocus() || special.EditPart()->hasFocus(); }, 2000));
        // The ticked s2 is still waiting to be stored, so Apply remains enabled.
        EXPECT_TRUE(m_options->IsButtonEnabled(ID_APPLY_NOW));
        EXPECT_EQ(StoredNames(), (std::vector<std::wstring>{L"Office", L"Studio"}));
        COptionsLoginProfiles stored(HKEY_CURRENT_USER);
        stored.Load();
        CNameSet servers;
        CNameSet agents;
        ASSERT_TRUE(stored.GetProfile(L"Studio", servers, agents));
        // A refused OK stores nothing at all: the valid tick on s2 is held back together with the
        // name. The registry therefore stays as it was for the next case.
        EXPECT_EQ(servers, CNameSet{L"s1@H"});
    }
}

} // namespace
} // namespace loginprofiles
