/*
 * Runs the server selection dialog against two registered servers and checks which entries it
 * offers, which one is preselected and what it returns. SetUp adds a second server to the one from
 * the base fixture and puts both into the set given to the dialog. The helpers read the combo box
 * while the modal steps run, and the result is read from the dialog after OK or Cancel. The tests
 * share the application's current server and the global server registry, so TearDown has to undo
 * both.
 */
#include "gui/users/VQZServerSelectionDlg.h"

#include "UsersFixture.h"
#include "gui/controls/ModalDriver.h"
#include "gui/platform/ui/ComboBox.h"

#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kez::users::test {
namespace {

using kez::test::ButtonOf;
using kez::test::DlgItemOf;
using kez::test::DlgItemTextOf;
using kez::test::RunModalWithSteps;
using Step = std::function<void(QWidget&)>;

// Gives nullptr when the control is missing or is no combo box. The two helpers below accept that
// and return empty results.
CComboBox* ComboOf(QWidget& w)
{
    return dynamic_cast<CComboBox*>(DlgItemOf(w, CVQZServerSelectionDlg::IDC_CB_SERVERS));
}

std::vector<std::wstring> ItemsOf(QWidget& w)
{
    std::vector<std::wstring> items;
    CComboBox* combo = ComboOf(w);
    for (int i = 0; combo && i < combo->GetCount(); ++i) {
        std::wstring text;
        combo->GetLBText(i, text);
        items.push_back(text);
    }
    return items;
}

// GetCurSel is negative when nothing is selected, so the index is tested before it is used to
// fetch the text.
std::wstring SelectedOf(QWidget& w)
{
    CComboBox* combo = ComboOf(w);
    std::wstring text;
    if (combo && combo->GetCurSel() >= 0)
        combo->GetLBText(combo->GetCurSel(), text);
    return text;
}

// "Studio" of the fixture and a second server "Archive", both logged in as the Administrator.
class ServerSelectionDlgTest : public UsersFixture
{
protected:
    // The order matters: the server must exist before it can be opened, be open before the login,
    // and is registered after that. A failed ASSERT ends SetUp early; GoogleTest then skips the
    // test body but still calls TearDown.
    void SetUp() override
    {
        UsersFixture::SetUp();
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Archive", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        archive = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        ASSERT_TRUE(archive->OpenServerAny(L"Archive", L"localhost", kez::test::kPort));
        ASSERT_TRUE(archive->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
        // A server id of 0 means that the registration failed.
        ASSERT_NE(CKezDbServers::GetInstance()->RegisterServer(archive.get()), 0);
        servers = {connection.get(), archive.get()};
    }

    void TearDown() override
    {
        // The tests make one of these servers current, so the application must let go of it before
        // the servers are taken down.
        app->SetCurrentServer(nullptr);
        // The pointer is still null if SetUp stopped before creating the second connection. The
        // registry was given a raw pointer, so the entry is removed while the object is alive, and
        // the object is destroyed last.
        if (archive)
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(archive.get()));
        UsersFixture::TearDown();
        archive.reset();
    }

    // Goes from display name to id and back to the name the registry holds, which is the form the
    // dialog returns. An unregistered server gives a placeholder instead of dereferencing null.
    std::wstring RegisteredName(CKezDbServer& server) const
    {
        CKezDbServers* registry = CKezDbServers::GetInstance();
        const std::wstring* name =
            registry->GetServerName(registry->GetServerIdByName(CKezDbServerBase::GetDisplayName(&server)));
        return name ? *name : L"<none>";
    }

    std::unique_ptr<CKezDbServer> archive;
    // Ordered by address, which can differ from run to run. The expected order, Archive before
    // Studio, therefore has to come from the dialog.
    std::set<CKezDbServer*> servers;
};

TEST_F(ServerSelectionDlgTest, OffersTheSetWithTheCurrentServerSelected)
{
    struct Case
    {
        const char* name;
        bool withUser;
        CKezDbServer* current;
        std::vector<std::wstring> items;
        std::wstring selected;
    };
    // Without a current server the first entry, Archive, is selected. The user flag changes the
    // displayed text but not which server is chosen.
    const std::vector<Case> cases = {
        {"plain, current Studio",
         false,
         connection.get(),
         {L"Archive@LOCALHOST", L"Studio@LOCALHOST"},
         L"Studio@LOCALHOST"},
        {"plain, no current server", false, nullptr, {L"Archive@LOCALHOST", L"Studio@LOCALHOST"}, L"Archive@LOCALHOST"},
        {"with the user, current Studio",
         true,
         connection.get(),
         {L"Archive@LOCALHOST (Administrator)", L"Studio@LOCALHOST (Administrator)"},
         L"Studio@LOCALHOST (Administrator)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the dialog is built and run, since the preselection depends on it.
        app->SetCurrentServer(c.current);
        CVQZServerSelectionDlg dlg(&servers, c.withUser);
        dlg.m_strCaptionText = L"Select Kez Quozen to add";
        const INT_PTR result =
            RunModalWithSteps(dlg, {[&](QWidget& w) {
                                        EXPECT_EQ(w.windowTitle().toStdWString(), L"Select Kez Quozen to add");
                                        // A label that was not set is empty.
                                        EXPECT_EQ(DlgItemTextOf(w, CVQZServerSelectionDlg::IDC_ST_LABEL), L"");
                                        EXPECT_EQ(ItemsOf(w), c.items);
                                        EXPECT_EQ(SelectedOf(w), c.selected);
                                    },
                                    [](QWidget& w) { ButtonOf(w, IDOK)->click(); }});
        EXPECT_EQ(result, IDOK);
        ASSERT_NE(dlg.GetResult(), nullptr);
        CKezDbServer* chosen = c.current ? c.current : archive.get();
        // The result is the registered name and not the text of the entry. With the user shown,
        // the entry ends in "(Administrator)", yet the returned name still finds the server in the
        // registry.
        EXPECT_EQ(*dlg.GetResult(), RegisteredName(*chosen));
        EXPECT_EQ(CKezDbServers::GetInstance()->GetServerByName(*dlg.GetResult()), chosen);
    }
}

// With nothing to choose, OK does not close the dialog: the step after the click still finds it
// visible, and Cancel is needed to end the run. The result stays null.
TEST_F(ServerSelectionDlgTest, AnEmptySetLeavesOnlyCancel)
{
    const std::set<CKezDbServer*> none;
    CVQZServerSelectionDlg dlg(&none, false);
    dlg.m_strLabelText = L"Server:";
    EXPECT_EQ(RunModalWithSteps(dlg, {[](QWidget& w) {
                                          EXPECT_TRUE(ItemsOf(w).empty());
                                          EXPECT_EQ(DlgItemTextOf(w, CVQZServerSelectionDlg::IDC_ST_LABEL), L"Server:");
                                          // A caption that was not set is empty.
                                          EXPECT_TRUE(w.windowTitle().isEmpty());
                                      },
                                      [](QWidget& w) { ButtonOf(w, IDOK)->click(); },
                                      [](QWidget& w) { EXPECT_TRUE(w.isVisible()); },
                                      [](QWidget& w) { ButtonOf(w, IDCANCEL)->click(); }}),
              IDCANCEL);
    EXPECT_EQ(dlg.GetResult(), nullptr);
}

// A null entry stops the filling and is not just skipped, so the two valid servers behind it are
// not offered either.
TEST_F(ServerSelectionDlgTest, ANullServerEndsTheFillingWithoutSelection)
{
    // The set is ordered by address, so null comes first and nothing is added.
    std::set<CKezDbServer*> withNull = servers;
    withNull.insert(nullptr);
    CVQZServerSelectionDlg dlg(&withNull, false);
    EXPECT_EQ(RunModalWithSteps(dlg, {[](QWidget& w) {
                                          EXPECT_TRUE(ItemsOf(w).empty());
                                          EXPECT_EQ(SelectedOf(w), L"");
                                      },
                                      [](QWidget& w) { ButtonOf(w, IDCANCEL)->click(); }}),
              IDCANCEL);
}

TEST_F(ServerSelectionDlgTest, WidensFreelyNarrowsBy128AndGrows16High)
{
    CVQZServerSelectionDlg dlg(&servers, false);
    RunModalWithSteps(dlg, {[](QWidget& w) {
                                // Stands for having no practical upper limit on the width; the
                                // exact maximum is left open.
                                EXPECT_GE(w.maximumWidth(), 100000);
                                EXPECT_EQ(w.maximumHeight() - w.minimumHeight(),
                                          CVQZServerSelectionDlg::kExtraTrackHeight);
                                // Compares the width on opening with the minimum, so it holds only
                                // while nothing has resized the window.
                                EXPECT_EQ(w.width() - w.minimumWidth(), CVQZServerSelectionDlg::kNarrowerBy);
                            },
                            [](QWidget& w) { ButtonOf(w, IDCANCEL)->click(); }});
}

} // namespace
} // namespace kez::users::test
