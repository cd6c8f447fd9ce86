/*
 * Runs a modal dialog that picks a new owner for the objects of a user about to be deleted, and
 * checks its preselection, texts, results and layout. A test first adds candidate rows and sets
 * the dialog's input members, then hands the dialog to Run, which blocks until the dialog is
 * closed. Controls are examined in callbacks while the dialog is up, and the result members after
 * Run has returned. The rows belong to the fixture, and the dialog gets plain pointers to them.
 */
#include "UsersFixture.h"

#include "gui/platform/ui/Static.h"
#include "gui/users/ChooseReplUser.h"

#include <QFontMetrics>
#include <QTimer>
#include <QWidget>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace kez::users::test {
namespace {

// The rows are a member here while the dialogs are locals of the test bodies, so a dialog is gone
// before the rows its pointers refer to.
class ChooseReplUserTest : public UsersFixture
{
protected:
    CRowDbUser* Candidate(unsigned short id, const std::wstring& name, const std::wstring* server)
    {
        auto row = std::make_unique<CRowDbUser>(id, server);
        row->AddColumn(CRowDbUser::eColName, name);
        // The vector holds unique_ptrs, so growing it moves the pointers and not the rows. A row
        // returned earlier stays valid when further candidates are added.
        rows.push_back(std::move(row));
        return rows.back().get();
    }
    const std::wstring* ServerName() const { return CKezDbServers::Instance()->GetServerName(serverId); }

    // Runs the dialog; inside, look() sees it and end() closes it.
    INT_PTR Run(CChooseReplUser& dialog, const std::function<void(CChooseReplUser&)>& look,
                const std::function<void(CChooseReplUser&)>& end)
    {
        // The timer has to be started before DoModal, which blocks. It fires in the dialog's own
        // event loop, and capturing by reference works because Run's parameters live until DoModal
        // returns. The end callback must close the dialog, or Run would not come back.
        QTimer::singleShot(0, [&] {
            look(dialog);
            end(dialog);
        });
        return dialog.DoModal();
    }
    static std::wstring Text(const CWnd& dialog, int id)
    {
        std::wstring text;
        dialog.GetDlgItem(id)->GetWindowText(text);
        return text;
    }
    static std::wstring Selected(const CChooseReplUser& dialog)
    {
        auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(CChooseReplUser::IDC_CB_USERS));
        std::wstring text;
        // With nothing selected the index is negative. The result is then an empty string, and no
        // text is asked for.
        if (combo->GetCurSel() >= 0)
            combo->GetLBText(combo->GetCurSel(), text);
        return text;
    }

    std::vector<std::unique_ptr<CRowDbUser>> rows;
};

// The administrator is added second, so a dialog that simply took the first candidate added would
// fail here.
TEST_F(ChooseReplUserTest, PreselectsTheAdministratorAndFillsInUserAndServer)
{
    CChooseReplUser dialog;
    dialog.AddUser(Candidate(static_cast<unsigned short>(paulId), L"paul", ServerName()));
    dialog.AddUser(Candidate(1, L"Administrator", ServerName()));
    dialog.m_strUserName = L"bert";
    dialog.m_bSeveralUsers = true;
    const INT_PTR result = Run(
        dialog,
        [&](CChooseReplUser& d) {
            EXPECT_EQ(L"Administrator", Selected(d));
            EXPECT_EQ(L"The user 'bert' still owns objects (projects/folders/files) on server '" + *ServerName() +
                          L"'.\nBefore you can delete 'bert', you must change the ownership of those objects to "
                          L"another user!",
                      Text(d, CChooseReplUser::IDC_ST_OWNS));
            // The second text has a placeholder for the name as well, and it must have been
            // replaced too.
            EXPECT_EQ(std::wstring::npos, Text(d, CChooseReplUser::IDC_ST_IMPORTANT).find(L"*user*"));
            EXPECT_TRUE(d.GetDlgItem(CChooseReplUser::IDC_CHK_USE_FOR_ALL)->IsWindowVisible());
            // Ticking the box here is what makes m_bUseForAll 1 after OK. The box is visible
            // because m_bSeveralUsers was set before the run.
            static_cast<CCheckButton*>(d.GetDlgItem(CChooseReplUser::IDC_CHK_USE_FOR_ALL))->SetCheck(BST_CHECKED);
        },
        [](CChooseReplUser& d) { d.OnOK(); });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(1, dialog.m_nChosenUserId);
    EXPECT_EQ(1, dialog.m_bUseForAll);
}

TEST_F(ChooseReplUserTest, EdgeCases)
{
    struct Case
    {
        const char* what;
        bool administrator;
        std::wstring userName;
        bool connected;
        bool cancel;
        int chosen;
        std::wstring owns; // what the first text begins with
    };
    // A server name that stands for no connected server. The dialog then words its text with
    // 'server' in place of a name.
    const std::wstring gone = L"gone@NOWHERE";
    const Case cases[] = {
        {"no administrator, no choice", false, L"bert", true, false, CChooseReplUser::kNoChoice, L"The user 'bert'"},
        {"no name keeps the placeholders", true, L"", true, false, 1, L"The user '*user*'"},
        {"server not connected", true, L"bert", false, false, 1, L"The user 'bert'"},
        {"cancelled", true, L"bert", true, true, CChooseReplUser::kCancelled, L"The user 'bert'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CChooseReplUser dialog;
        const std::wstring* server = c.connected ? ServerName() : &gone;
        dialog.AddUser(Candidate(static_cast<unsigned short>(paulId), L"paul", server));
        if (c.administrator)
            dialog.AddUser(Candidate(1, L"Administrator", server));
        dialog.m_strUserName = c.userName;
        // Starts at 1 so that the 0 expected at the end proves that the dialog wrote the member,
        // on OK as well as on Cancel.
        dialog.m_bUseForAll = 1;
        Run(
            dialog,
            [&](CChooseReplUser& d) {
                const std::wstring owns = Text(d, CChooseReplUser::IDC_ST_OWNS);
                EXPECT_EQ(0u, owns.find(c.owns));
                if (!c.connected) {
                    EXPECT_NE(std::wstring::npos, owns.find(L"on server 'server'."));
                }
                // Without a user name the server placeholder stays as well, although the server is
                // connected in this case.
                if (c.userName.empty()) {
                    EXPECT_NE(std::wstring::npos, owns.find(L"*server*"));
                }
                // m_bSeveralUsers is left untouched in these cases, so the box stays hidden and OK
                // cannot carry a choice for further users.
                EXPECT_FALSE(d.GetDlgItem(CChooseReplUser::IDC_CHK_USE_FOR_ALL)->IsWindowVisible());
            },
            [&](CChooseReplUser& d) {
                if (c.cancel)
                    d.OnCancel();
                else
                    d.OnOK();
            });
        EXPECT_EQ(c.chosen, dialog.m_nChosenUserId);
        EXPECT_EQ(0, dialog.m_bUseForAll);
    }
}

// The texts wrap to more lines in this platform's faces than the template gave them: each shows
// all its lines, nothing covers another control, and everything stays inside the dialog.
TEST_F(ChooseReplUserTest, TextsShowAllTheirLinesWithoutCoveringEachOther)
{
    for (const bool several : {false, true}) {
        SCOPED_TRACE(several ? "several users" : "one user");
        CChooseReplUser dialog;
        dialog.AddUser(Candidate(1, L"Administrator", ServerName()));
        dialog.m_strUserName = L"carla";
        dialog.m_bSeveralUsers = several;
        Run(
            dialog,
            [](CChooseReplUser& d) {
                std::vector<CWnd*> shown;
                // Hidden controls are left out because they cover nothing on screen. With one user
                // that applies to the check box.
                for (CWnd* control : d.GetChildren())
                    if (control->GetWidget() && control->IsWindowVisible())
                        shown.push_back(control);
                // A child's geometry() is given in its parent's coordinates, which is why it can
                // be compared with the dialog's own rect().
                const QRect inside = d.GetWidget()->rect();
                for (CWnd* control : shown) {
                    const QWidget* widget = control->GetWidget();
                    EXPECT_TRUE(inside.contains(widget->geometry())) << control->GetDlgCtrlID();
                    if (auto* text = dynamic_cast<CStatic*>(control)) {
                        std::wstring value;
                        text->GetWindowText(value);
                        const QRect area = widget->contentsRect();
                        // Measures the height the text needs when wrapped at the control's present
                        // width. The rectangle's height is practically unlimited, so it does not
                        // limit the result.
                        const QRect lines = QFontMetrics(widget->font())
                                                .boundingRect(QRect(0, 0, area.width(), INT_MAX / 2), Qt::TextWordWrap,
                                                              QString::fromStdWString(value));
                        EXPECT_LE(lines.height(), area.height()) << QString::fromStdWString(value).toStdString();
                    }
                }
                // Starting j at i + 1 compares a pair once and keeps a control from being compared
                // with itself.
                for (std::size_t i = 0; i < shown.size(); ++i)
                    for (std::size_t j = i + 1; j < shown.size(); ++j)
                        EXPECT_FALSE(shown[i]->GetWidget()->geometry().intersects(shown[j]->GetWidget()->geometry()))
                            << shown[i]->GetDlgCtrlID() << " and " << shown[j]->GetDlgCtrlID();
            },
            [](CChooseReplUser& d) { d.OnCancel(); });
    }
}

} // namespace
} // namespace kez::users::test
