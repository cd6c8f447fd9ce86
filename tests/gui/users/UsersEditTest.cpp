/*
 * Drives the user editing dialog through its controls against a running engine, then compares what
 * the dialog shows with what the engine has stored. A test creates users and groups through the
 * engine, wraps them in rows as the users window would, opens the dialog on them, edits fields,
 * and confirms or cancels. The fixture keeps the current dialog, its window handle and the rows,
 * so a test that opens several dialogs destroys one before it shows the next. Message boxes go to
 * a recorder named boxes, and an answer has to be queued before the action that opens the box.
 */
#include "UsersFixture.h"

#include "base/platform/engineapi/RqlResult.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/serverdata/VQZServersData.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/users/UsersEdit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace kez::users::test {
namespace {

using kez::ui::test::RunLoopUntil;

// A dialog that says its server is of the given version.
class CUsersEditOfVersion : public CUsersEdit
{
public:
    CUsersEditOfVersion(const std::uint16_t& serverId, std::uint32_t mode, DBVERSION version)
        : CUsersEdit(serverId, mode, nullptr), m_version(version)
    {
    }

protected:
    // Ignores the connection and returns the fixed version, so the dialog's version branches can
    // be run against one and the same engine.
    DBVERSION GetServerVersionOf(const CKezDbI&) const override { return m_version; }

private:
    DBVERSION m_version;
};

class UsersEditTest : public UsersFixture
{
protected:
    // The dialog goes first, while the fixture's engine and connection still exist. A test that
    // ended by closing its dialog leaves nothing to destroy, hence the check.
    void TearDown() override
    {
        if (Open())
            dialog->DestroyWindow();
        UsersFixture::TearDown();
    }

    // A user as the users window hands it over.
    CRowDbUser& Row(int userId)
    {
        // Reads the user at the time of the call, so changes such as SetRights have to come before
        // Row if the dialog is to see them.
        const CVDBUser user = CVDBUserTable(connection.get()).Get(userId);
        EXPECT_TRUE(user.IsValid()) << userId;
        auto row = std::make_unique<CRowDbUser>(static_cast<unsigned short>(userId),
                                                CKezDbServers::Instance()->GetServerName(serverId));
        // The getters may hand back null, which must not reach the string conversion; a missing
        // name becomes an empty one.
        row->AddColumn(CRowDbUser::eColName, Wide(user.GetName() ? user.GetName() : ""));
        row->AddColumn(CRowDbUser::eColActive, user.IsActive());
        row->AddColumn(CRowDbUser::eColRights, static_cast<unsigned short>(user.GetRights()));
        row->AddColumn(CRowDbUser::eColFullName, Wide(user.GetFullName() ? user.GetFullName() : ""));
        row->AddColumn(CRowDbUser::eColGroupId, static_cast<unsigned short>(user.GetGroupID()));
        // The row is owned through a pointer, so references returned earlier stay valid when the
        // vector grows. The dialog is given raw pointers to these rows.
        rows.push_back(std::move(row));
        return *rows.back();
    }

    // Creates an active user with the password "Pass-" plus the name and returns the new ID. Tests
    // that log in as the user rely on that password pattern.
    int AddUser(const std::string& name, const std::string& fullName, std::uint32_t rights, unsigned group,
                bool wait = true)
    {
        CVDBConstants::DBERROR error;
        int id = 0;
        EXPECT_TRUE(engine->AddUser(admin, {0, name, fullName, rights, static_cast<int>(group), {}, true},
                                    "Pass-" + name, id, error))
            << error.GetText();
        // Without the wait the ID comes back at once, and the console's own name list may not hold
        // the user yet.
        if (!wait)
            return id;
        // The console keeps its names apart from the engine, so the event loop runs until the new
        // ID turns up there; if it does not, the test fails here and not later in the dialog.
        EXPECT_TRUE(RunLoopUntil([&] {
            CVQZServersData::NameMap names;
            CVQZServersData::GetUserNames(serverId, &names);
            return names.count(static_cast<unsigned short>(id)) != 0;
        })) << name
            << " " << id;
        return id;
    }

    // Waits as AddUser does, because tests pick groups in the dialog by name and the console has
    // to know the name first.
    unsigned AddGroup(const std::string& name, std::uint32_t rights)
    {
        CVDBConstants::DBERROR error;
        unsigned id = 0;
        EXPECT_TRUE(engine->AddGroup(admin, {0, name, rights, true}, id, error)) << error.GetText();
        EXPECT_TRUE(RunLoopUntil([&] {
            CVQZServersData::NameMap names;
            CVQZServersData::GetGroupNames(serverId, &names);
            return names.count(static_cast<unsigned short>(id)) != 0;
        }));
        return id;
    }

    // New users take their group's rights; this gives them others.
    void SetRights(int id, std::uint32_t rights)
    {
        // Starts from the stored record and replaces just the rights, so that the update writes
        // the other fields back unchanged.
        kez::engine::UserRecord user = User(id);
        user.rights = rights;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->UpdateUser(admin, user, nullptr, error)) << error.GetText();
    }

    // Asks the engine directly, past the dialog and the console's data, so it shows what was
    // really saved. On failure the expectation is recorded and a default record is returned.
    kez::engine::UserRecord User(int id)
    {
        CVDBConstants::DBERROR error;
        kez::engine::UserRecord user;
        EXPECT_TRUE(engine->GetUser(admin, id, user, error)) << error.GetText();
        return user;
    }

    // Takes a dialog that already has its users, creates its window and remembers the handle. A
    // failing ASSERT leaves just this method, and the calling test goes on.
    void Show(CUsersEdit* made)
    {
        dialog = made;
        ASSERT_TRUE(dialog->CreateModeless());
        hwnd = dialog->GetSafeHwnd();
        // The condition never comes true, so the loop runs for the full time given and pending
        // events are handled before the test looks at the controls.
        RunLoopUntil([] { return false; }, 30);
    }
    void OpenNew(std::uint16_t presetGroup = 0)
    {
        auto* made = new CUsersEdit(serverId, CUsersEdit::kModeNew, nullptr);
        // The row is added before Show, since the window is filled from it when created.
        made->AddNewUserRow(presetGroup);
        Show(made);
    }
    // Puts the given users under the one test server. More than one user brings up the dialog's
    // multiselection display.
    void OpenWith(std::uint32_t mode, const std::vector<CRowDbUser*>& users)
    {
        auto* made = new CUsersEdit(serverId, mode, nullptr);
        made->SetUsers({{serverId, users}});
        Show(made);
    }

    // Compares the handle's registered window with the pointer and does not follow the pointer, so
    // it can be asked after the dialog has closed itself. The accessors below do follow it and
    // need an open dialog.
    bool Open() const { return hwnd != nullptr && CWnd::FromHandlePermanent(hwnd) == dialog; }
    CWnd* Item(int id) const { return dialog->GetDlgItem(id); }
    // A control that does not exist counts as disabled, and in Visible as hidden.
    bool Enabled(int id) const { return Item(id) && Item(id)->IsWindowEnabled(); }
    bool Visible(int id) const { return Item(id) && Item(id)->IsWindowVisible(); }
    std::wstring Text(int id) const
    {
        std::wstring text;
        Item(id)->GetWindowText(text);
        return text;
    }
    int Check(int id) const { return static_cast<CCheckButton*>(Item(id))->GetCheck(); }
    // Replaces the whole text in one step. The tests look at marks and tick boxes right
    // afterwards, so the dialog has to react to the change at once.
    void Type(int id, const std::wstring& text) { Item(id)->SetWindowTextW(text.c_str()); }
    // Clicks the Qt check box itself, so its state toggles and its signals fire as for a user; Qt
    // ignores the click if the box is disabled.
    void Click(int id) { static_cast<CCheckButton*>(Item(id))->CheckBox()->click(); }
    // Selects an entry by its exact text and fails if there is none.
    void Choose(int comboId, const std::wstring& text)
    {
        auto* combo = static_cast<CComboBox*>(Item(comboId));
        const int index = combo->FindStringExact(-1, text.c_str());
        ASSERT_GE(index, 0) << std::string(text.begin(), text.end());
        combo->SetCurSel(index);
        // Setting the selection from code sends no notification, so the message a user's choice
        // would cause is sent by hand: control ID in the low word, notification code in the high
        // word.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELENDOK),
                            reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
        RunLoopUntil([] { return false; }, 20);
    }
    // Gives an empty string when nothing is selected.
    std::wstring Selected(int comboId) const
    {
        auto* combo = static_cast<CComboBox*>(Item(comboId));
        std::wstring text;
        if (combo->GetCurSel() >= 0)
            combo->GetLBText(combo->GetCurSel(), text);
        return text;
    }
    // Sends the command to the dialog and not to the button, so the button's state plays no part
    // here; tests that care check Enabled(IDOK) beforehand.
    void PressOK() { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); }

    CUsersEdit* dialog = nullptr;
    // Keeps its value after the window is gone; Open decides whether it still means anything.
    HWND hwnd = nullptr;
    std::vector<std::unique_ptr<CRowDbUser>> rows;
};

TEST_F(UsersEditTest, CreatesANewUserWithTheRightsOfItsGroup)
{
    // In 0x233 the lowest digit is the user's, the middle one the group's and the highest the
    // world's, with 1 for read and 2 for write. The world digit 2 is write without read, which the
    // two checks after the choice of group rely on.
    const unsigned editors = AddGroup("Editors", 0x233);
    OpenNew();
    std::wstring title;
    dialog->GetWindowText(title);
    EXPECT_EQ(L"New user on server '" + *CKezDbServers::Instance()->GetServerName(serverId) + L"'", title);
    EXPECT_EQ(L"[autogenerated]", Text(CUsersEdit::IDC_ED_ID));
    EXPECT_FALSE(Visible(CUsersEdit::IDC_CB_MODIFY_NICKNAME));
    EXPECT_FALSE(Visible(CUsersEdit::IDC_ST_USER_SETTINGS));
    // Nothing is filled in yet, so saving is blocked and the empty nickname is marked as the field
    // to complete.
    EXPECT_FALSE(Enabled(IDOK));
    EXPECT_TRUE(dialog->IsMarked(CUsersEdit::IDC_ED_NICKNAME));

    Type(CUsersEdit::IDC_ED_NICKNAME, L"anna");
    Type(CUsersEdit::IDC_ED_FULLNAME, L"Anna Berg");
    EXPECT_FALSE(dialog->IsMarked(CUsersEdit::IDC_ED_NICKNAME));
    EXPECT_FALSE(Enabled(IDOK)) << "no group yet";
    Choose(CUsersEdit::IDC_CB_GROUP, L"Editors");
    EXPECT_EQ(BST_CHECKED, Check(CUsersEdit::IDC_CB_USER_WRITE));
    EXPECT_EQ(BST_UNCHECKED, Check(CUsersEdit::IDC_CB_WORLD_READ));
    Type(CUsersEdit::IDC_ED_PASSWORD, L"Anna-Secret1");
    // With one password field filled and the other empty the two differ, so the second is marked
    // until it holds the same text.
    EXPECT_TRUE(dialog->IsMarked(CUsersEdit::IDC_ED_PASSWORD_AGAIN));
    Type(CUsersEdit::IDC_ED_PASSWORD_AGAIN, L"Anna-Secret1");
    EXPECT_FALSE(dialog->IsMarked(CUsersEdit::IDC_ED_PASSWORD_AGAIN));
    ASSERT_TRUE(Enabled(IDOK));

    PressOK();
    EXPECT_FALSE(Open());
    // The text after << is built only when the expectation fails, so Last is not called when there
    // was no box.
    EXPECT_EQ(0u, boxes.Count()) << std::string(boxes.Last().text.begin(), boxes.Last().text.end());
    // The ID was given out on saving, so the user has to be found by name; 0 means there is no
    // such user.
    const int id = CVDBUserTable(connection.get()).GetUserID("anna");
    ASSERT_NE(0, id);
    const kez::engine::UserRecord anna = User(id);
    EXPECT_EQ("Anna Berg", anna.fullName);
    EXPECT_EQ(static_cast<int>(editors), anna.groupId);
    // The mask limits the comparison to the read and write bits of user, group and world; other
    // bits in the record do not matter here.
    EXPECT_EQ(0x233u, anna.rights & 0x333u);
    EXPECT_TRUE(anna.active);
    kez::engine::SessionId session = 0;
    // The password cannot be read back, so a login with it shows that it was stored.
    EXPECT_TRUE(Login("anna", "Anna-Secret1", session));
    if (session)
        engine->CloseSession(session, true);
}

TEST_F(UsersEditTest, RefusesInputThatCannotBeSaved)
{
    // One set of inputs with the message it must cause and the control that must get the focus. An
    // empty group means that none is chosen.
    struct Case
    {
        const char* what;
        std::wstring nickname;
        std::wstring fullName;
        std::wstring group;
        std::wstring password;
        std::wstring again;
        std::wstring message;
        int focus;
    };
    const Case cases[] = {
        {"passwords differ", L"anna", L"Anna", L"Artists", L"one", L"two",
         L"Password and password-verification do not match!", CUsersEdit::IDC_ED_PASSWORD},
        {"name taken", L"paul", L"Paul Two", L"Artists", L"", L"", L"A user with this name already exists!",
         CUsersEdit::IDC_ED_NICKNAME},
        {"empty nickname", L"", L"Anna", L"Artists", L"", L"",
         L"It is not possible to save a user with an empty nick name!", CUsersEdit::IDC_ED_NICKNAME},
        {"empty full name", L"anna", L"", L"Artists", L"", L"",
         L"It is not possible to save a user with an empty full name!", CUsersEdit::IDC_ED_FULLNAME},
        {"no group", L"anna", L"Anna", L"", L"", L"",
         L"It is not possible to save a user without assigning it to a group!", CUsersEdit::IDC_CB_GROUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenNew();
        Type(CUsersEdit::IDC_ED_NICKNAME, c.nickname);
        Type(CUsersEdit::IDC_ED_FULLNAME, c.fullName);
        if (!c.group.empty())
            Choose(CUsersEdit::IDC_CB_GROUP, c.group);
        Type(CUsersEdit::IDC_ED_PASSWORD, c.password);
        Type(CUsersEdit::IDC_ED_PASSWORD_AGAIN, c.again);
        boxes.Clear();
        // Calls the handler directly, because with an empty nickname or no group the OK button is
        // disabled and the checks behind it would not be reached.
        dialog->OnOK();
        ASSERT_TRUE(Open());
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ(c.message, boxes.Last().text);
        EXPECT_EQ(Item(c.focus), CWnd::GetFocus());
        // After a mismatch both password fields must be emptied, so the user types both again. The
        // other cases enter no password and have nothing to clear.
        if (!c.password.empty()) {
            EXPECT_EQ(L"", Text(CUsersEdit::IDC_ED_PASSWORD));
            EXPECT_EQ(L"", Text(CUsersEdit::IDC_ED_PASSWORD_AGAIN));
        }
        // The refused dialog is still open and the next round overwrites the pointer, so it is
        // destroyed here.
        dialog->DestroyWindow();
    }
    // None of the refused attempts may have left a user behind.
    EXPECT_EQ(0, CVDBUserTable(connection.get()).GetUserID("anna"));
}

TEST_F(UsersEditTest, ChangesOnlyTheTickedFieldsOfSeveralUsers)
{
    const int anna = AddUser("anna", "Anna Berg", 0, artistsId);
    // Group 1 differs from anna's group, which makes the group field mixed.
    const int bert = AddUser("bert", "Bert Col", 0, 1, /*wait=*/false);
    // 0x013 and 0x031 share the read bits 0x011 and differ in user write, 0x002, and group write,
    // 0x020. Those two boxes must therefore come up indeterminate.
    SetRights(anna, 0x013);
    SetRights(bert, 0x031);
    OpenWith(CUsersEdit::kModeEdit, {&Row(anna), &Row(bert)});

    std::wstring title;
    dialog->GetWindowText(title);
    EXPECT_EQ(0u, title.find(L"Multiple users on server '"));
    EXPECT_EQ(L"[multiselection]", Text(CUsersEdit::IDC_ED_ID));
    EXPECT_EQ(L"[multiselection]", Text(CUsersEdit::IDC_ED_NICKNAME));
    EXPECT_EQ(L"[multiselection]", Selected(CUsersEdit::IDC_CB_GROUP));
    // The placeholder is an entry of its own at the top of the list, not just a text shown in the
    // field.
    EXPECT_EQ(0, static_cast<CComboBox*>(Item(CUsersEdit::IDC_CB_GROUP))->GetCurSel());
    EXPECT_EQ(L"[multiselection]", Text(CUsersEdit::IDC_ST_USER_SETTINGS_COUNT));
    EXPECT_FALSE(Visible(CUsersEdit::IDC_ST_USER_SETTINGS));
    for (const int id :
         {CUsersEdit::IDC_ED_NICKNAME, CUsersEdit::IDC_ED_FULLNAME, CUsersEdit::IDC_ED_PASSWORD,
          CUsersEdit::IDC_ED_PASSWORD_AGAIN, CUsersEdit::IDC_CB_MODIFY_NICKNAME, CUsersEdit::IDC_CB_MODIFY_FULLNAME,
          CUsersEdit::IDC_CB_MODIFY_PASSWORD, CUsersEdit::IDC_CB_USER_READ})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(BST_INDETERMINATE, Check(CUsersEdit::IDC_CB_USER_WRITE));
    EXPECT_EQ(BST_INDETERMINATE, Check(CUsersEdit::IDC_CB_GROUP_WRITE));
    // As long as nothing is changed there is nothing to save: OK is hidden and the other button
    // closes. The first change brings OK back and turns Close into Cancel.
    EXPECT_FALSE(Visible(IDOK));
    EXPECT_EQ(L"&Close", Text(IDCANCEL));

    // Both users are active, so one click unticks the box. The matching modify box must tick
    // itself, as it decides whether the field is written.
    Click(CUsersEdit::IDC_CB_ACTIVE);
    EXPECT_EQ(BST_UNCHECKED, Check(CUsersEdit::IDC_CB_ACTIVE));
    EXPECT_EQ(BST_CHECKED, Check(CUsersEdit::IDC_CB_MODIFY_ACTIVE));
    EXPECT_TRUE(Visible(IDOK));
    EXPECT_EQ(L"&Cancel", Text(IDCANCEL));
    // World write on for both; the mixed user and group write bits stay each user's own.
    Click(CUsersEdit::IDC_CB_WORLD_WRITE);
    EXPECT_EQ(BST_CHECKED, Check(CUsersEdit::IDC_CB_MODIFY_RIGHTS));
    ASSERT_TRUE(Enabled(IDOK));

    PressOK();
    EXPECT_FALSE(Open());
    EXPECT_EQ(0u, boxes.Count());
    const kez::engine::UserRecord a = User(anna);
    const kez::engine::UserRecord b = User(bert);
    EXPECT_FALSE(a.active);
    EXPECT_FALSE(b.active);
    // World write adds 0x200 to each user's own value: 0x013 becomes 0x213 and 0x031 becomes
    // 0x231. Writing one common value would have levelled the differing bits.
    EXPECT_EQ(0x213u, a.rights & 0x333u);
    EXPECT_EQ(0x231u, b.rights & 0x333u);
    // Names and groups were not ticked, so the placeholder texts shown for them must not have been
    // saved.
    EXPECT_EQ("Anna Berg", a.fullName);
    EXPECT_EQ("Bert Col", b.fullName);
    EXPECT_EQ(static_cast<int>(artistsId), a.groupId);
    EXPECT_EQ(1, b.groupId);
}

TEST_F(UsersEditTest, RenamesAUserAndChangesItsPassword)
{
    const int anna = AddUser("anna", "Anna Berg", 0x011, artistsId);
    OpenWith(CUsersEdit::kModeEdit, {&Row(anna)});
    EXPECT_EQ(L"", Text(CUsersEdit::IDC_ED_PASSWORD)) << "the password is never shown";
    Type(CUsersEdit::IDC_ED_NICKNAME, L"anna.b");
    EXPECT_EQ(BST_CHECKED, Check(CUsersEdit::IDC_CB_MODIFY_NICKNAME));
    // Typing the original name again takes the tick back, so the modify box reflects a difference
    // from the stored value and not the mere fact of editing.
    Type(CUsersEdit::IDC_ED_NICKNAME, L"anna");
    EXPECT_EQ(BST_UNCHECKED, Check(CUsersEdit::IDC_CB_MODIFY_NICKNAME));
    EXPECT_FALSE(Enabled(IDOK));
    Type(CUsersEdit::IDC_ED_NICKNAME, L"anna.b");
    Type(CUsersEdit::IDC_ED_PASSWORD, L"New-Secret2");
    Type(CUsersEdit::IDC_ED_PASSWORD_AGAIN, L"New-Secret2");
    EXPECT_EQ(BST_CHECKED, Check(CUsersEdit::IDC_CB_MODIFY_PASSWORD));
    std::wstring title;
    dialog->GetWindowText(title);
    // The title follows the nickname as typed, before anything is saved.
    EXPECT_EQ(0u, title.find(L"User 'anna.b' on server '"));

    PressOK();
    EXPECT_FALSE(Open());
    EXPECT_EQ(0u, boxes.Count()) << std::string(boxes.Last().text.begin(), boxes.Last().text.end());
    EXPECT_EQ("anna.b", User(anna).name);
    EXPECT_EQ("Anna Berg", User(anna).fullName);
    kez::engine::SessionId session = 0;
    // Logging in needs the new name and the new password together, so this covers both changes at
    // once.
    EXPECT_TRUE(Login("anna.b", "New-Secret2", session));
    if (session)
        engine->CloseSession(session, true);
}

// The password is part of the change: when the server refuses the user's update, the password
// stays the old one.
TEST_F(UsersEditTest, ARefusedUpdateKeepsTheOldPassword)
{
    const int anna = AddUser("anna", "Anna Berg", 0x011, artistsId);
    AddUser("bert", "Bert Col", 0x011, artistsId, /*wait=*/false);
    // Names the dialog's own check lets pass that the server takes for another user's.
    for (const wchar_t* name : {L"BERT", L"Bert"}) {
        SCOPED_TRACE(std::string(name, name + std::wcslen(name)));
        boxes.Clear();
        // Each round starts from a fresh row, still named anna because the earlier update was
        // refused.
        OpenWith(CUsersEdit::kModeEdit, {&Row(anna)});
        Type(CUsersEdit::IDC_ED_NICKNAME, name);
        Type(CUsersEdit::IDC_ED_PASSWORD, L"New-Secret2");
        Type(CUsersEdit::IDC_ED_PASSWORD_AGAIN, L"New-Secret2");
        PressOK();
        // The refusal is reported in one box and the dialog stays open, so the input can be
        // corrected.
        EXPECT_TRUE(Open());
        EXPECT_EQ(1u, boxes.Count());
        EXPECT_EQ("anna", User(anna).name);
        kez::engine::SessionId session = 0;
        // The new password must not work even though the rename alone was at fault; the old one,
        // tried next, must still do so.
        EXPECT_FALSE(Login("anna", "New-Secret2", session));
        if (session)
            engine->CloseSession(session, true);
        // Reset so that the second login is judged, and its session closed, independently of the
        // first.
        session = 0;
        EXPECT_TRUE(Login("anna", "Pass-anna", session));
        if (session)
            engine->CloseSession(session, true);
        if (Open())
            dialog->DestroyWindow();
    }
}

TEST_F(UsersEditTest, KeepsTheAdministratorsProtectionsAndRenamesTheConsolesOwnLogin)
{
    // User 1 is the administrator: the active flag, group and write rights are locked, while names
    // and password stay editable.
    OpenWith(CUsersEdit::kModeEdit, {&Row(1)});
    for (const int id : {CUsersEdit::IDC_CB_ACTIVE, CUsersEdit::IDC_CB_GROUP, CUsersEdit::IDC_CB_USER_WRITE,
                         CUsersEdit::IDC_CB_GROUP_WRITE, CUsersEdit::IDC_CB_WORLD_WRITE})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(CUsersEdit::IDC_ED_NICKNAME));
    EXPECT_TRUE(Enabled(CUsersEdit::IDC_ED_FULLNAME));
    EXPECT_TRUE(Enabled(CUsersEdit::IDC_ED_PASSWORD));

    Type(CUsersEdit::IDC_ED_NICKNAME, L"Admin");
    PressOK();
    EXPECT_FALSE(Open());
    EXPECT_EQ("Admin", User(1).name);
    // The console is logged in as the user being renamed, so the record held by its connection has
    // to take the new name too.
    EXPECT_STREQ("Admin", connection->GetUser().GetName());
}

TEST_F(UsersEditTest, ViewModeIsReadOnly)
{
    OpenWith(CUsersEdit::kModeView, {&Row(paulId)});
    EXPECT_FALSE(Visible(IDOK));
    EXPECT_EQ(L"&Close", Text(IDCANCEL));
    EXPECT_FALSE(Visible(CUsersEdit::IDC_CB_MODIFY_ACTIVE));
    for (const int id : {CUsersEdit::IDC_ED_NICKNAME, CUsersEdit::IDC_ED_FULLNAME, CUsersEdit::IDC_ED_PASSWORD,
                         CUsersEdit::IDC_CB_ACTIVE, CUsersEdit::IDC_CB_GROUP, CUsersEdit::IDC_CB_USER_WRITE,
                         CUsersEdit::IDC_CB_SERVER, CUsersEdit::IDC_PB_DELETE_USER_SETTINGS})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(L"paul", Text(CUsersEdit::IDC_ED_NICKNAME));
    EXPECT_EQ(L"Artists", Selected(CUsersEdit::IDC_CB_GROUP));
    EXPECT_EQ(std::to_wstring(paulId), Text(CUsersEdit::IDC_ED_ID));
    EXPECT_TRUE(Visible(CUsersEdit::IDC_ST_USER_SETTINGS_COUNT));
    // Nothing was changed, so cancelling closes at once without a question.
    dialog->OnCancel();
    EXPECT_FALSE(Open());
    EXPECT_EQ(0u, boxes.Count());
}

TEST_F(UsersEditTest, CancelAfterAChangeAsksWhetherToSave)
{
    struct Case
    {
        int answer;
        bool open;
        const char* fullName;
    };
    // Yes has to come last, since it is the answer that stores the new name; a later round typing
    // the same text would no longer be making a change.
    for (const Case c :
         {Case{IDCANCEL, true, "Paul Miller"}, Case{IDNO, false, "Paul Miller"}, Case{IDYES, false, "Paul M."}}) {
        SCOPED_TRACE(c.answer);
        OpenWith(CUsersEdit::kModeEdit, {&Row(paulId)});
        Type(CUsersEdit::IDC_ED_FULLNAME, L"Paul M.");
        boxes.Clear();
        // Queued before the cancel, because the box is opened and answered within that call.
        boxes.QueueAnswer(c.answer);
        dialog->OnCancel();
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ(L"You did some modifications.\nDo you want to save them?", boxes.Last().text);
        // Cancel returns to the dialog with nothing saved, No closes and discards, Yes saves and
        // closes.
        EXPECT_EQ(c.open, Open());
        EXPECT_EQ(c.fullName, User(paulId).fullName);
        if (Open())
            dialog->DestroyWindow();
    }
}

// The console's connection believes it is an administrator, the server knows better.
class UsersEditAsPaulTest : public UsersEditTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, which uses it when it logs the console in.
        consoleUser = "paul";
        UsersEditTest::SetUp();
    }
};

// Two checks are tried in turn: the dialog's own, which looks at the console's user record, and
// the engine's, which goes by the real login.
TEST_F(UsersEditAsPaulTest, APlainUsersWritesAreRefused)
{
    // The server is offered only while the console's record says administrator.
    const int paulsGroup = connection->GetUser().GetGroupID();
    // Changes just the console's copy of the user; for the engine paul stays a plain user.
    connection->GetUser().SetGroup(1);
    OpenWith(CUsersEdit::kModeEdit, {&Row(paulId)});
    Type(CUsersEdit::IDC_ED_FULLNAME, L"Paul M.");
    ASSERT_TRUE(Enabled(IDOK));

    // With the true group back in the record the dialog itself refuses, with its fixed message.
    connection->GetUser().SetGroup(paulsGroup);
    dialog->OnOK();
    ASSERT_TRUE(Open());
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(L"Sorry,\nyour changes can not be saved, because you are not logged in as an administrator.",
              boxes.Last().text);

    // Now the dialog's check passes and the request reaches the engine, which refuses it. The
    // wording is the engine's, so the test asks just for some text and the warning icon.
    connection->GetUser().SetGroup(1);
    boxes.Clear();
    dialog->OnOK();
    ASSERT_TRUE(Open());
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_FALSE(boxes.Last().text.empty()) << "the engine's reason";
    EXPECT_EQ(MB_ICONEXCLAMATION, boxes.Last().type & MB_ICONMASK);
    EXPECT_EQ("Paul Miller", User(paulId).fullName);
    connection->GetUser().SetGroup(paulsGroup);
}

// ---- Kez user settings ----

class UserSettingsTest : public UsersEditTest
{
protected:
    // Adds the given number of settings under different application names; a count of 3 gives
    // app0, app1 and app2.
    void AddSettings(int userId, int count)
    {
        for (int i = 0; i < count; ++i) {
            kez::engine::RqlResult result;
            CVDBConstants::DBERROR error;
            const std::string insert = "INSERT [UserID], [Application], [Value] INTO [kez_UserSettings] VALUES (" +
                                       std::to_string(userId) + ", 'app" + std::to_string(i) + "', 'v')";
            ASSERT_TRUE(engine->ExecuteRql(admin, insert, result, error)) << error.GetText() << " " << insert;
        }
    }
    // Counts the stored rows with a query of its own, so the number shown by the dialog can be
    // checked against it.
    int CountSettings(int userId)
    {
        kez::engine::RqlResult result;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->ExecuteRql(
            admin, "SELECT [UserID] FROM [kez_UserSettings] WHERE [UserID] = " + std::to_string(userId), result, error))
            << error.GetText();
        return static_cast<int>(result.rows.size());
    }
};

TEST_F(UserSettingsTest, ShowsTheCountAndDeletesAllOfAUsersSettings)
{
    AddSettings(paulId, 3);
    // A setting of another user, there to show that the deletion keeps to the chosen one.
    AddSettings(1, 1);
    OpenWith(CUsersEdit::kModeEdit, {&Row(paulId)});
    EXPECT_TRUE(Visible(CUsersEdit::IDC_ST_USER_SETTINGS));
    EXPECT_EQ(L"3", Text(CUsersEdit::IDC_ST_USER_SETTINGS_COUNT));
    ASSERT_TRUE(Enabled(CUsersEdit::IDC_PB_DELETE_USER_SETTINGS));

    boxes.QueueAnswer(IDNO);
    dialog->OnBnClickedPbDeleteAllKezUserSettings();
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_EQ(0u, boxes.Last().text.find(L"You are about to delete all Kez user settings of user 'paul'."));
    // Answering No must leave the three rows alone.
    EXPECT_EQ(3, CountSettings(paulId));

    boxes.QueueAnswer(IDYES);
    dialog->OnBnClickedPbDeleteAllKezUserSettings();
    // The recorder was not cleared in between, so the second question brings the count to two.
    EXPECT_EQ(2u, boxes.Count());
    EXPECT_EQ(0, CountSettings(paulId));
    EXPECT_EQ(1, CountSettings(1));
    EXPECT_EQ(L"[none]", Text(CUsersEdit::IDC_ST_USER_SETTINGS_COUNT));
    EXPECT_FALSE(Enabled(CUsersEdit::IDC_PB_DELETE_USER_SETTINGS));
}

TEST_F(UserSettingsTest, OlderServersDeleteWithOneStatementAndOldestShowNothing)
{
    AddSettings(paulId, 2);
    // The lambda is called on the spot, so the dialog has its users before Show creates the
    // window.
    Show([&] {
        auto* made = new CUsersEditOfVersion(serverId, CUsersEdit::kModeEdit, DBVERSION(2, 0, 5, 0, false));
        made->SetUsers({{serverId, {&Row(paulId)}}});
        return made;
    }());
    EXPECT_EQ(L"2", Text(CUsersEdit::IDC_ST_USER_SETTINGS_COUNT));
    boxes.QueueAnswer(IDYES);
    dialog->OnBnClickedPbDeleteAllKezUserSettings();
    // The reported version changes how the dialog deletes, not the outcome: the rows are gone and
    // the text says so.
    EXPECT_EQ(0, CountSettings(paulId));
    EXPECT_EQ(L"[none]", Text(CUsersEdit::IDC_ST_USER_SETTINGS_COUNT));
    // Closed before the next Show overwrites the pointer.
    dialog->DestroyWindow();

    Show([&] {
        auto* made = new CUsersEditOfVersion(serverId, CUsersEdit::kModeEdit, DBVERSION(1, 9, 0, 0, false));
        made->SetUsers({{serverId, {&Row(paulId)}}});
        return made;
    }());
    // For a server reported as 1.9 the label, the count and the button are all hidden.
    for (const int id : {CUsersEdit::IDC_ST_USER_SETTINGS, CUsersEdit::IDC_ST_USER_SETTINGS_COUNT,
                         CUsersEdit::IDC_PB_DELETE_USER_SETTINGS})
        EXPECT_FALSE(Visible(id)) << id;
}

TEST_F(UserSettingsTest, CountTextsAndTheRowCollector)
{
    OpenWith(CUsersEdit::kModeEdit, {&Row(paulId)});
    EXPECT_EQ(L"[none]", Text(CUsersEdit::IDC_ST_USER_SETTINGS_COUNT));
    EXPECT_FALSE(Enabled(CUsersEdit::IDC_PB_DELETE_USER_SETTINGS));
    // The result tells whether the count changed: true for a new number, false when the same one
    // comes again.
    EXPECT_TRUE(dialog->UpdateUserSettingsCount(1234));
    EXPECT_FALSE(dialog->UpdateUserSettingsCount(1234));
    const std::wstring grouped = Text(CUsersEdit::IDC_ST_USER_SETTINGS_COUNT);
    // Four digits and one group separator make five characters. Which separator is used depends on
    // the locale, so just the length and the first digit are compared.
    EXPECT_EQ(5u, grouped.size()) << std::string(grouped.begin(), grouped.end());
    EXPECT_EQ(L'1', grouped.front());
    EXPECT_TRUE(Enabled(CUsersEdit::IDC_PB_DELETE_USER_SETTINGS));

    std::vector<CUUID> uuids;
    CVDBRow valid;
    valid.emplace_back();
    CVDBRow skipped = valid;
    // A row in this state is passed over, as is a null row. The collector still returns true for
    // both, so the size of the list shows what was taken.
    skipped.SetEState(1);
    EXPECT_TRUE(CUsersEdit::CollectRowUUID(&valid, &uuids));
    EXPECT_TRUE(CUsersEdit::CollectRowUUID(&skipped, &uuids));
    EXPECT_EQ(1u, uuids.size());
    EXPECT_TRUE(CUsersEdit::CollectRowUUID(nullptr, &uuids));
    EXPECT_EQ(1u, uuids.size());
}

} // namespace
} // namespace kez::users::test

namespace kez::users::test {
namespace {

TEST_F(UsersEditTest, LabelsAreNotClipped)
{
    OpenWith(CUsersEdit::kModeEdit, {&Row(paulId)});
    int checked = 0;
    for (CWnd* child : dialog->GetChildren()) {
        QWidget* widget = child->GetWidget();
        // Only labels and buttons are measured, since they cannot scroll a text that is too long.
        // Hidden ones are left out.
        if (!widget || widget->isHidden() ||
            (!qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractButton*>(widget)))
            continue;
        ++checked;
        EXPECT_LE(widget->sizeHint().width(), widget->width()) << child->GetDlgCtrlID();
    }
    // Without this the test would also pass if the loop had skipped the controls it is meant to
    // measure.
    EXPECT_GT(checked, 10);
}

} // namespace
} // namespace kez::users::test

namespace kez::users::test {
namespace {

// The new user's "[autogenerated]" ID and the server list show whole.
TEST_F(UsersEditTest, TheIdAndTheServerListShowTheirTextsWhole)
{
    OpenNew();
    auto* id = qobject_cast<QLineEdit*>(dialog->GetDlgItem(CUsersEdit::IDC_ED_ID)->GetWidget());
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->text(), QStringLiteral("[autogenerated]"));
    // The text within the frame, a margin of two on either side and the cursor.
    const int frame = id->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, id);
    EXPECT_LE(id->fontMetrics().horizontalAdvance(id->text()) + 2 * frame + 2 * 2 + 1, id->width());
    auto* servers = qobject_cast<QComboBox*>(dialog->GetDlgItem(CUsersEdit::IDC_CB_SERVER)->GetWidget());
    ASSERT_NE(servers, nullptr);
    // An empty list would let the loop below pass without comparing anything.
    ASSERT_GT(servers->count(), 0);
    QStyleOptionComboBox option;
    option.initFrom(servers);
    // The style gives the part of the box left for text, without frame and arrow; comparing with
    // the full width would miss texts that run under the arrow.
    const QRect field =
        servers->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, servers);
    for (int i = 0; i < servers->count(); ++i)
        EXPECT_LE(servers->fontMetrics().horizontalAdvance(servers->itemText(i)), field.width())
            << servers->itemText(i).toStdString();
}

} // namespace
} // namespace kez::users::test
