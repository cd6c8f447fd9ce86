// The folders kind in the window's tab frame over two servers the console is logged in to: the
// menu of a server side follows the server's connection and the entry's side.

#include "base/abstractdata/ADUUID.h"
#include "base/platform/win/Kernel.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/serverdiff/folders/ServerDiffFoldersFrame.h"
#include "gui/serverdiff/folders/ServerDiffFoldersView.h"
#include "gui/serverdiff/window/ServerDiffTabFrame.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/PopupTestSupport.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct STabSides
{
    static inline SServerDiffSide left;
    static inline SServerDiffSide right;
};

class CTabFoldersFrame : public CServerDiffFoldersFrame
{
    DECLARE_DYNCREATE(CTabFoldersFrame)

public:
    bool GetRunSides(SServerDiffSide& left, SServerDiffSide& right) override
    {
        left = STabSides::left;
        right = STabSides::right;
        return true;
    }
    bool GetShowDifferences() override { return true; }
    bool GetShowOnlyMissing() override { return false; }
};
IMPLEMENT_DYNCREATE(CTabFoldersFrame, "CTabFoldersFrame", CServerDiffFoldersFrame)

} // namespace

class SDRemoteFoldersTab : public kez::test::ShellAppTest
{
protected:
    struct SServer
    {
        std::unique_ptr<CKezDbServer> connection;
        std::uint16_t id = 0;
        bool registered = true;
    };

    void SetUp() override
    {
        ShellAppTest::SetUp();
        root.emplace("serverdiff-folders-tab");
        ASSERT_TRUE(Start());
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        ASSERT_NO_FATAL_FAILURE(Connect("TabLeft"));
        ASSERT_NO_FATAL_FAILURE(Connect("TabRight"));
        STabSides::left = {servers[0].id, CUUID(), true, servers[0].connection.get()};
        STabSides::right = {servers[1].id, CUUID(), true, servers[1].connection.get()};

        host = new CWnd;
        ASSERT_TRUE(host->CreateEx(0, L"Window", L"server diff", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 900, 400),
                                   nullptr, 0));
        auto* tab = new CServerDiffTabFrame;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CTabFoldersFrame);
        ASSERT_TRUE(
            tab->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 400), host, nullptr, 0, &context));
        kind = dynamic_cast<CServerDiffFoldersFrame*>(tab->GetKindFrame());
        ASSERT_NE(kind, nullptr);
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return host->GetWidget()->isVisible(); }));
    }

    void TearDown() override
    {
        if (host) {
            host->DestroyWindow();
            delete host;
        }
        for (SServer& server : servers) {
            KezServerData::DetachServer(*server.connection, server.id);
            if (server.registered)
                CKezDbServers::GetInstance()->UnregisterServer(
                    CKezDbServerBase::GetDisplayName(server.connection.get()));
        }
        servers.clear();
        ShellAppTest::TearDown();
        root.reset();
    }

    void Connect(const std::string& name)
    {
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(name, failure)) << failure;
        SServer server;
        server.connection =
            std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                           static_cast<CKezDbI::eReceiveNotification>(0x43F), L"NULL", 15000, true);
        const std::wstring wide(name.begin(), name.end());
        ASSERT_TRUE(server.connection->OpenServerAny(wide, L"localhost", kez::test::kPort));
        ASSERT_TRUE(server.connection->DoLogin(L"Administrator", L"admin secret"));
        const std::size_t before = frame.attached.size();
        ASSERT_TRUE(app->AddToAvailableServers(server.connection.get(), false));
        ASSERT_GT(frame.attached.size(), before);
        server.id = frame.attached.back();
        ASSERT_TRUE(KezServerData::AttachServer(*server.connection, server.id));
        servers.push_back(std::move(server));
    }

    bool Run()
    {
        if (!kind->PrepareRun())
            return false;
        kind->StartRun();
        bool ended = false;
        return kez::ui::test::RunLoopUntil(
            [&] { return ended || (ended = WaitForSingleObject(kind->GetRunFinishedEvent(), 0) == WAIT_OBJECT_0); },
            20000);
    }

    CServerDiffFoldersView& LeftView() { return *dynamic_cast<CServerDiffFoldersView*>(kind->GetLeftView()); }

    // The entries of the left view's menu on the item, empty when no menu shows.
    std::map<std::wstring, bool> MenuOn(int index, std::wstring* defaultEntry)
    {
        std::map<std::wstring, bool> states;
        bool done = false;
        QTimer::singleShot(300, [&] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                states = kez::ui::test::PopupEntryStates(*popup);
                if (popup->defaultAction())
                    *defaultEntry = popup->defaultAction()->text().toStdWString();
                popup->close();
            }
            done = true;
        });
        CVListCtrl& list = LeftView().GetList();
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemState(i, i == index ? LVIS_SELECTED : 0, LVIS_SELECTED);
        NMITEMACTIVATE click;
        click.iItem = index;
        LeftView().ProcessRclickLcDiff(&click);
        kez::ui::test::RunLoopUntil([&] { return done; }, 2000);
        return states;
    }

    int IndexOfLeftData()
    {
        CVListCtrl& list = LeftView().GetList();
        for (std::size_t i = 0; i < list.GetRowCount(); ++i)
            if (list.GetRowAt(i)->HasColumn(2))
                return static_cast<int>(i);
        return -1;
    }

    std::optional<kez::test::TestServerRoot> root;
    std::vector<SServer> servers;
    CWnd* host = nullptr;
    CServerDiffFoldersFrame* kind = nullptr;
};

TEST_F(SDRemoteFoldersTab, AServerSidesMenuFollowsItsConnection)
{
    ASSERT_TRUE(Run());
    // Each new server has a "data" project of its own: each is missing on the other side.
    ASSERT_EQ(LeftView().GetList().GetRowCount(), 2U);
    EXPECT_EQ(kind->GetTabFrame()->GetStatusBar()->GetPaneText(0), L"2 differences found");
    const int present = IndexOfLeftData();
    ASSERT_GE(present, 0);
    std::wstring defaultEntry;
    EXPECT_TRUE(MenuOn(present, &defaultEntry).at(L"&Properties..."));
    EXPECT_EQ(defaultEntry, L"&Properties...");
    defaultEntry.clear();
    EXPECT_FALSE(MenuOn(1 - present, &defaultEntry).at(L"&Properties..."));
    EXPECT_TRUE(defaultEntry.empty());

    // A server that is gone shows no menu.
    CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(servers[0].connection.get()));
    servers[0].registered = false;
    EXPECT_TRUE(MenuOn(present, &defaultEntry).empty());
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0U);
}
