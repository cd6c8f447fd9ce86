#include "gui/login/DlgDisconnect.h"

#include "base/platform/win/NameResolution.h"
#include "base/platform/win/NameResolutionTable.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ServersTestSupport.h"
#include "base/utilities/LightLock.h"
#include "gui/controls/ModalDriver.h"
#include "gui/controls/TestKezDbManagerApp.h"
#include "gui/login/LoginApp.h"

#include "PictureTestSupport.h"

#include <QComboBox>
#include <QSizeGrip>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

using kez::test::ButtonOf;
using kez::test::DlgItemOf;
using kez::test::RunModalWithSteps;
using Step = std::function<void(QWidget&)>;

// The application side as the disconnect dialog sees it: only the current server.
class CurrentServerApp : public kez::login::ILoginApp
{
public:
    CurrentServerApp() { m_previous = kez::login::SetLoginApp(this); }
    ~CurrentServerApp() override { kez::login::SetLoginApp(m_previous); }

    bool AddToAvailableServers(CKezDbServer*, bool, int*, CKezDbServer**) override { return false; }
    CKezDbServer* GetCurrentServer() const override { return current; }
    void ClearCurrentServer() override { current = nullptr; }
    void DetachServer(CKezDbServer*, unsigned) override {}
    bool LogOffServer(unsigned short, bool, bool) override { return false; }
    bool CanLogOffAllServersExcept(const std::set<CKezDbServer*>&) override { return false; }
    void LogOffAllServersExcept(bool, const std::set<CKezDbServer*>&) override {}
    void RestoreStartupWindows() override {}
    void RestoreToolWindowsAtStart() override {}
    void BuildAndSetMainWindowTitle() override {}
    CWnd* GetMainWindow() const override { return nullptr; }
    void FocusServersAndFoldersView() override {}
    bool DisplayPreferences(int) override { return false; }
    void LogMessage(unsigned, const std::wstring&) override {}
    bool SetServerTextColor(const std::wstring&, unsigned long, unsigned long) override { return false; }
    void SearchForRunningDeployAgents() override {}

    CKezDbServer* current = nullptr;

private:
    kez::login::ILoginApp* m_previous = nullptr;
};

CComboBox* ComboOf(QWidget& w)
{
    return dynamic_cast<CComboBox*>(DlgItemOf(w, CDlgDisconnect::IDC_CB_SERVER));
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

std::wstring SelectedOf(QWidget& w)
{
    CComboBox* combo = ComboOf(w);
    std::wstring text;
    if (combo && combo->GetCurSel() >= 0)
        combo->GetLBText(combo->GetCurSel(), text);
    return text;
}

class DlgDisconnectTest : public kez::test::servers::ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        m_previousResolver = kez::win::NameResolution::Install(std::make_shared<kez::win::NameResolutionTable>(
            std::vector<kez::win::NameResolutionTable::SHost>{{"localhost", {"127.0.0.1"}, {}}}));
        ClearTable();
        m_registry = CKezDbServers::GetInstance();
        m_app = std::make_unique<kez::test::TestKezDbManagerApp>();
    }
    void TearDown() override
    {
        for (auto& server : m_servers)
            m_registry->UnregisterServer(CKezDbServerBase::GetDisplayName(server.get()));
        m_servers.clear();
        m_app.reset();
        CKezDbServers::Instance(CKezDbServers::eDelete);
        ClearTable();
        kez::win::NameResolution::Install(m_previousResolver);
        ServerFixture::TearDown();
    }

    static void ClearTable()
    {
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServers::GetTable().Clear();
    }

    // Logged in and registered, in this order: Studio, Media, Archive.
    void ConnectThree()
    {
        for (const char* name : {"Media", "Archive"}) {
            CVDBConstants::DBERROR error;
            ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
                {"LOCALHOST", name, kez::test::kPort, kez::test::kAdminPassword}, error))
                << error.GetText();
        }
        for (const wchar_t* name : {L"Studio", L"Media", L"Archive"}) {
            auto connection = kez::test::servers::MakeLoginConnection();
            ASSERT_TRUE(connection->OpenServerAny(name, L"localhost", kez::test::kPort));
            ASSERT_TRUE(connection->DoLogin(L"Administrator", kez::test::servers::kAdminPasswordWide));
            ASSERT_NE(m_registry->RegisterServer(connection.get()), 0);
            m_servers.push_back(std::move(connection));
        }
    }

    std::wstring RegisteredName(const CKezDbServer& server) const
    {
        const std::uint16_t id = m_registry->GetServerIdByName(CKezDbServerBase::GetDisplayName(&server));
        const std::wstring* name = m_registry->GetServerName(id);
        return name ? *name : std::wstring();
    }

    CKezDbServers* m_registry = nullptr;
    std::shared_ptr<kez::win::INameResolver> m_previousResolver;
    std::unique_ptr<kez::test::TestKezDbManagerApp> m_app;
    CurrentServerApp m_loginApp;
    std::vector<std::unique_ptr<CKezDbServer>> m_servers;
};

const std::vector<std::wstring> kSorted = {L"Archive@LOCALHOST (Administrator)", L"Media@LOCALHOST (Administrator)",
                                           L"Studio@LOCALHOST (Administrator)"};

TEST_F(DlgDisconnectTest, ListsTheServersSortedAndReturnsTheChosenName)
{
    ASSERT_NO_FATAL_FAILURE(ConnectThree());
    struct Case
    {
        const char* name;
        int current; // index into the servers, -1 for none
        std::vector<Step> steps;
        std::wstring selected;
        INT_PTR result;
        int chosen; // index into the servers, -1 for none
    };
    const Step ok = [](QWidget& w) { ButtonOf(w, IDOK)->click(); };
    const Step pickFirst = [](QWidget& w) { ComboOf(w)->SetCurSel(0); };
    const Step stillOpen = [](QWidget& w) { EXPECT_TRUE(w.isVisible()); };
    const Step enter = [](QWidget& w) { QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Return); };
    const std::vector<Case> cases = {
        {"the current server is chosen", 1, {ok}, kSorted[1], IDOK, 1},
        {"without a current server OK waits for a choice", -1, {ok, stillOpen, pickFirst, ok}, L"", IDOK, 2},
        {"enter cancels", 0, {enter}, kSorted[2], IDCANCEL, -1},
        {"cancel", 0, {[](QWidget& w) { ButtonOf(w, IDCANCEL)->click(); }}, kSorted[2], IDCANCEL, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_loginApp.current = c.current >= 0 ? m_servers[static_cast<std::size_t>(c.current)].get() : nullptr;
        CDlgDisconnect dlg;
        std::vector<Step> steps = {[&](QWidget& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Logout (disconnect from server)"));
            EXPECT_EQ(ItemsOf(w), kSorted);
            EXPECT_EQ(SelectedOf(w), c.selected);
        }};
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        EXPECT_EQ(RunModalWithSteps(dlg, steps), c.result);
        if (c.chosen < 0) {
            EXPECT_EQ(dlg.GetResult(), nullptr);
        } else {
            ASSERT_NE(dlg.GetResult(), nullptr);
            EXPECT_EQ(*dlg.GetResult(), RegisteredName(*m_servers[static_cast<std::size_t>(c.chosen)]));
            EXPECT_EQ(m_registry->GetServerIdByName(*dlg.GetResult()),
                      m_registry->GetServerIdByName(
                          CKezDbServerBase::GetDisplayName(m_servers[static_cast<std::size_t>(c.chosen)].get())));
        }
    }
}

TEST_F(DlgDisconnectTest, NoServerLeavesOnlyCancel)
{
    CDlgDisconnect dlg;
    EXPECT_EQ(RunModalWithSteps(dlg, {[](QWidget& w) { EXPECT_TRUE(ItemsOf(w).empty()); },
                                      [](QWidget& w) { ButtonOf(w, IDOK)->click(); },
                                      [](QWidget& w) { EXPECT_TRUE(w.isVisible()); },
                                      [](QWidget& w) { ButtonOf(w, IDCANCEL)->click(); }}),
              IDCANCEL);
    EXPECT_EQ(dlg.GetResult(), nullptr);
}

TEST_F(DlgDisconnectTest, ALoggedOutServerIsNotOffered)
{
    ASSERT_NO_FATAL_FAILURE(ConnectThree());
    ASSERT_TRUE(m_registry->UnregisterServer(CKezDbServerBase::GetDisplayName(m_servers[1].get())));
    CDlgDisconnect dlg;
    RunModalWithSteps(dlg, {[](QWidget& w) {
                                const std::vector<std::wstring> expected = {kSorted[0], kSorted[2]};
                                EXPECT_EQ(ItemsOf(w), expected);
                            },
                            [](QWidget& w) { ButtonOf(w, IDCANCEL)->click(); }});
}

TEST_F(DlgDisconnectTest, ResizingKeepsTheLayout)
{
    CDlgDisconnect dlg;
    RunModalWithSteps(dlg, {[](QWidget& w) {
                                const QSize initial = w.size();
                                CWnd* combo = DlgItemOf(w, CDlgDisconnect::IDC_CB_SERVER);
                                CWnd* ok = DlgItemOf(w, IDOK);
                                CWnd* cancel = DlgItemOf(w, IDCANCEL);
                                const QRect comboBefore = combo->GetWidget()->geometry();
                                const QRect okBefore = ok->GetWidget()->geometry();
                                const QRect cancelBefore = cancel->GetWidget()->geometry();

                                w.resize(initial.width() + 200, initial.height() + 100);
                                QCoreApplication::processEvents();
                                EXPECT_EQ(w.width(), initial.width() + 200);
                                EXPECT_LE(w.height(), initial.height() + CDlgDisconnect::kExtraTrackHeight);
                                EXPECT_EQ(combo->GetWidget()->geometry().width(), comboBefore.width() + 200);
                                EXPECT_EQ(combo->GetWidget()->geometry().top(), comboBefore.top());
                                const int dy = w.height() - initial.height();
                                EXPECT_EQ(ok->GetWidget()->geometry().topLeft(), okBefore.topLeft() + QPoint(200, dy));
                                EXPECT_EQ(cancel->GetWidget()->geometry().topLeft(),
                                          cancelBefore.topLeft() + QPoint(200, dy));

                                w.resize(initial.width() - 500, initial.height() - 50);
                                QCoreApplication::processEvents();
                                EXPECT_GE(w.width(), initial.width() - CDlgDisconnect::kNarrowerBy);
                                EXPECT_GE(w.height(), initial.height());
                            },
                            [](QWidget& w) { ButtonOf(w, IDCANCEL)->click(); }});
}

TEST_F(DlgDisconnectTest, ThePictureFillsItsFrame)
{
    CDlgDisconnect dlg;
    RunModalWithSteps(dlg, {[&dlg](QWidget&) { kez::login::test::ExpectPicturesFillTheirFrames(dlg); },
                            [](QWidget& w) { ButtonOf(w, IDCANCEL)->click(); }});
}

} // namespace
