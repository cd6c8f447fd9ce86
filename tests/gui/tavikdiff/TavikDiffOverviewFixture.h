#pragma once

// The overview view on its own, in a host window, over the Tavik window's servers "Left" and
// "Right" and a third server "Third" without Tavik data. The view answers for the server roles
// the engine has no notion of (main servers, deploy partners, replication servers), for the
// user groups, and, when a case sets one, for the import-state probe. The clock is a fake one.

#include "TavikDiffFixture.h"

#include "base/platform/kezdbi/VDBResult.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServers.h"
#include "gui/tavikdiff/VTavikDiffOverviewView.h"
#include "support/FakeClock.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace kez::tavikdiff::test {

class CTestOverview : public CVTavikDiffOverviewView
{
public:
    std::map<std::uint16_t, CKezDbI::EServerType> types;
    // Pairs (server, other) where other is connected to server's deploy partner.
    std::set<std::pair<std::uint16_t, std::uint16_t>> partners;
    std::set<std::uint16_t> replication;
    std::map<std::uint16_t, int> groups;
    // Set: the probe answers these rows instead of asking the server.
    std::optional<CVDBResult> probeRows;
    std::string probeStatement;

    using CVTavikDiffOverviewView::m_bCancellable;
    using CVTavikDiffOverviewView::m_bDatabaseLocked;
    using CVTavikDiffOverviewView::m_bDifferencesExist;
    using CVTavikDiffOverviewView::m_bDifferencesKnown;
    using CVTavikDiffOverviewView::m_bImportRunning;
    using CVTavikDiffOverviewView::m_bOperationRunning;
    using CVTavikDiffOverviewView::m_iResultState;
    using CVTavikDiffOverviewView::m_tFirstModification;
    using CVTavikDiffOverviewView::m_tLastModification;
    using CVTavikDiffOverviewView::m_tLocked;
    using CVTavikDiffOverviewView::m_uiLeftServerId;
    using CVTavikDiffOverviewView::m_uiModificationCount;
    using CVTavikDiffOverviewView::m_uiRightServerId;
    using CVTavikDiffOverviewView::OnCtlColor;
    using CVTavikDiffOverviewView::OnTimer;

    // The first colour request of a static control, as a paint would make it.
    void AskStaticColors()
    {
        CDC dc;
        OnCtlColor(&dc, &GetStStatus(), CTLCOLOR_STATIC);
    }

protected:
    static std::uint16_t IdOf(CKezDbI& server)
    {
        return CKezDbServerList::FindServerId(dynamic_cast<CKezDbServer*>(&server));
    }

    CKezDbI::EServerType GetServerTypeOf(CKezDbI& server) override
    {
        const auto found = types.find(IdOf(server));
        return found == types.end() ? CKezDbI::eServerTypeStandard : found->second;
    }
    bool IsDeployPartnerOf(CKezDbI& server, CKezDbI& other) override
    {
        return partners.count({IdOf(server), IdOf(other)}) != 0;
    }
    bool IsDeployReplicationServerOf(CKezDbI& server) override { return replication.count(IdOf(server)) != 0; }
    int GetUserGroupOf(CKezDbI& server) override
    {
        const auto found = groups.find(IdOf(server));
        return found == groups.end() ? CVTavikDiffOverviewView::GetUserGroupOf(server) : found->second;
    }
    int ReadImportStateRows(CKezDbI& server, const std::string& statement, CVDBResult& rows) override
    {
        probeStatement = statement;
        if (!probeRows)
            return CVTavikDiffOverviewView::ReadImportStateRows(server, statement, rows);
        rows = *probeRows;
        return static_cast<int>(rows.size());
    }
};

class OverviewTest : public TavikDiffTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TavikDiffTest::SetUp());
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(third.name, failure)) << failure;
        third.connection =
            std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                           static_cast<CKezDbI::eReceiveNotification>(0x43F), L"NULL", 15000, true);
        ASSERT_TRUE(third.connection->OpenServerAny(L"Third", L"localhost", kez::test::kPort));
        const std::string password = kez::test::kAdminPassword;
        ASSERT_TRUE(third.connection->DoLogin(L"Administrator", std::wstring(password.begin(), password.end())));
        const std::size_t before = frame.attached.size();
        ASSERT_TRUE(app->AddToAvailableServers(third.connection.get(), false));
        ASSERT_GT(frame.attached.size(), before);
        third.id = frame.attached.back();
        ASSERT_TRUE(KezServerData::AttachServer(*third.connection, third.id));
    }

    void TearDown() override
    {
        // No case makes an error report.
        EXPECT_EQ(Reports(), "");
        if (view && view->GetSafeHwnd()) {
            for (const std::uint16_t id : {left.id, right.id, third.id})
                view->UnregisterServerReceivers(id);
            view->DestroyWindow();
        }
        view = nullptr;
        if (host.GetSafeHwnd())
            host.DestroyWindow();
        Pump();
        if (third.connection) {
            if (third.id != 0)
                KezServerData::DetachServer(*third.connection, third.id);
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(third.connection.get()));
            third.connection.reset();
        }
        TavikDiffTest::TearDown();
    }

    // Makes the view; prepare sets what the view answers before it initialises.
    void OpenView(const std::function<void(CTestOverview&)>& prepare = {})
    {
        ASSERT_TRUE(host.CreateEx(0, L"Frame", L"Frame", WS_VISIBLE, RECT{0, 0, 1100, 340}, nullptr, 0));
        view = new CTestOverview;
        if (prepare)
            prepare(*view);
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 1100, 340}, &host, 1));
        view->SendInitialUpdate();
    }

    // Selects the two servers unless they are selected already.
    void Choose(std::uint16_t leftId, std::uint16_t rightId)
    {
        if (Selected(view->GetCbServerLeft()) != leftId) {
            ASSERT_TRUE(view->SelectLeftServer(leftId));
        }
        if (Selected(view->GetCbServerRight()) != rightId) {
            ASSERT_TRUE(view->SelectRightServer(rightId));
        }
    }
    static std::uint16_t Selected(CCbServer& list)
    {
        const int selected = list.GetCurSel();
        return selected < 0 ? std::uint16_t{0} : list.GetServerOfItem(selected);
    }
    static std::set<std::uint16_t> Entries(CCbServer& list)
    {
        std::set<std::uint16_t> ids;
        for (int index = 0; index < list.GetCount(); ++index)
            ids.insert(list.GetServerOfItem(index));
        return ids;
    }
    static std::wstring TextOf(CWnd& window)
    {
        std::wstring text;
        window.GetWindowText(text);
        return text;
    }
    std::int64_t Now() const
    {
        return std::chrono::duration_cast<std::chrono::seconds>(clock.SystemNow().time_since_epoch()).count();
    }

    kez::test::FakeClock clock;
    SServer third{std::string("Third")};
    CWnd host;
    CTestOverview* view = nullptr;
};

} // namespace kez::tavikdiff::test
