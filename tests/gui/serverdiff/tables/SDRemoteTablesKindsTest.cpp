// The table kinds in the window's tab frame over two real servers that the console logged in
// as the Administrator: a whole run (threads, pairing, columns, colours), the information rows,
// and the copy and delete commands with their questions and summaries. Runs over both engines.
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/win/Kernel.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/tables/ServerDiffKezVRStudioSetupsFrame.h"
#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseView.h"
#include "gui/serverdiff/tables/ServerDiffSysAddOnTemplatesFrame.h"
#include "gui/serverdiff/tables/ServerDiffSysAddOnsFrame.h"
#include "gui/serverdiff/tables/ServerDiffTasksFrame.h"
#include "gui/serverdiff/tables/ServerDiffTasksView.h"
#include "gui/serverdiff/window/ServerDiffTabFrame.h"
#include "gui/shell/ShellAppFixture.h"
#include "support/PopupTestSupport.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace kez::serverdiff;

namespace {

// The sides a test kind runs on, instead of the options pane's.
struct STestSides
{
    static inline std::uint16_t left = 0;
    static inline std::uint16_t right = 0;
    static inline CKezDbServerBase* leftSession = nullptr;
    static inline CKezDbServerBase* rightSession = nullptr;
    // The engine knows no main/replication pairs; a test may declare the servers one.
    static inline bool pair = false;
    static inline bool showDifferences = true;
};

template <class TKind> class CTestSidesOf : public TKind
{
public:
    bool PrepareRetrieveManagers() override
    {
        return this->GetLeftRetrieveManager()->InitSide(this, STestSides::left, STestSides::leftSession, true) &&
               this->GetRightRetrieveManager()->InitSide(this, STestSides::right, STestSides::rightSession, false);
    }
    bool GetShowDifferences() override { return STestSides::showDifferences; }
    bool IsComparisonSupported(CRetrieveRQLDataThreadManager* left, CRetrieveRQLDataThreadManager* right) override
    {
        if (STestSides::pair)
            return IsServerSide(left->GetSideHandle()) && IsServerSide(right->GetSideHandle());
        return TKind::IsComparisonSupported(left, right);
    }
};

class CTestSetupsFrame : public CTestSidesOf<CServerDiffKezVRStudioSetupsFrame>
{
    DECLARE_DYNCREATE(CTestSetupsFrame)
};
IMPLEMENT_DYNCREATE(CTestSetupsFrame, "CTestSetupsFrame", CServerDiffKezVRStudioSetupsFrame)

class CTestTemplatesFrame : public CTestSidesOf<CServerDiffSysAddOnTemplatesFrame>
{
    DECLARE_DYNCREATE(CTestTemplatesFrame)
};
IMPLEMENT_DYNCREATE(CTestTemplatesFrame, "CTestTemplatesFrame", CServerDiffSysAddOnTemplatesFrame)

class CTestTasksFrame : public CTestSidesOf<CServerDiffTasksFrame>
{
    DECLARE_DYNCREATE(CTestTasksFrame)
};
IMPLEMENT_DYNCREATE(CTestTasksFrame, "CTestTasksFrame", CServerDiffTasksFrame)

class CTestAddonsFrame : public CTestSidesOf<CServerDiffSysAddOnsFrame>
{
    DECLARE_DYNCREATE(CTestAddonsFrame)
};
IMPLEMENT_DYNCREATE(CTestAddonsFrame, "CTestAddonsFrame", CServerDiffSysAddOnsFrame)

std::string SetupRep(int row, int studio, int camera, const std::string& value)
{
    return "RQL REP #0#, '', {0BADF00D-0000-4000-80000000000000" + std::to_string(10 + row) +
           "} $ INSERT [StudioID], [CameraID], [Value] INTO [kez_VRStudio_Setup] VALUES (" + std::to_string(studio) +
           ", " + std::to_string(camera) + ", " + value + ")";
}

CUUID SetupRow(int row)
{
    return CUUID(("0BADF00D-0000-4000-80000000000000" + std::to_string(10 + row)).c_str());
}

} // namespace

class SDRemoteTablesKinds : public kez::test::ShellAppTest
{
protected:
    struct SServer
    {
        std::unique_ptr<CKezDbServer> connection;
        std::uint16_t id = 0;
    };

    void SetUp() override
    {
        ShellAppTest::SetUp();
        root.emplace("serverdiff-tables");
        ASSERT_TRUE(Start());
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        ASSERT_NO_FATAL_FAILURE(Connect("Left"));
        ASSERT_NO_FATAL_FAILURE(Connect("Right"));
        STestSides::left = servers[0].id;
        STestSides::right = servers[1].id;
        STestSides::leftSession = servers[0].connection.get();
        STestSides::rightSession = servers[1].connection.get();
        STestSides::pair = false;
        STestSides::showDifferences = true;
    }

    void TearDown() override
    {
        if (host) {
            host->DestroyWindow();
            delete host;
            host = nullptr;
        }
        for (SServer& server : servers) {
            KezServerData::DetachServer(*server.connection, server.id);
            CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(server.connection.get()));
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

    void Write(std::size_t server, const std::string& statement)
    {
        CVDBEngine engine(servers.at(server).connection.get());
        CVDBResult result;
        ASSERT_EQ(engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result), 1)
            << statement << ": " << servers.at(server).connection->GetLastErrorStr();
    }

    std::size_t Count(std::size_t server, const std::string& statement)
    {
        CVDBEngine engine(servers.at(server).connection.get());
        CVDBResult result;
        EXPECT_EQ(engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result), 1);
        return result.size();
    }

    void Open(const CRuntimeClass* kind)
    {
        host = new CWnd;
        ASSERT_TRUE(host->CreateEx(0, L"Window", L"server diff", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 900, 400),
                                   nullptr, 0));
        auto* tab = new CServerDiffTabFrame;
        CCreateContext context;
        context.m_pNewViewClass = kind;
        ASSERT_TRUE(
            tab->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 400), host, nullptr, 0, &context));
        kind_ = dynamic_cast<CServerDiffRQLTypeBaseFrame*>(tab->GetKindFrame());
        ASSERT_NE(kind_, nullptr);
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return host->GetWidget()->isVisible(); }));
    }

    bool Run()
    {
        if (!kind_->PrepareRun())
            return false;
        kind_->StartRun();
        bool ended = false;
        return kez::ui::test::RunLoopUntil(
            [&] { return ended || (ended = WaitForSingleObject(kind_->GetRunFinishedEvent(), 0) == WAIT_OBJECT_0); },
            20000);
    }

    CVListCtrl& Left() { return kind_->GetLeftView()->GetList(); }
    CVListCtrl& Right() { return kind_->GetRightView()->GetList(); }
    CServerDiffRQLTypeBaseView& View(bool left)
    {
        return *dynamic_cast<CServerDiffRQLTypeBaseView*>(left ? kind_->GetLeftView() : kind_->GetRightView());
    }

    // The listed row of the object, null when it is not listed.
    const CRowForVListCtrl* RowOf(const CUUID& key)
    {
        const auto id = static_cast<unsigned>(View(true).GetResultInfo().size() + 1);
        for (const CRowForVListCtrl* row : Left().GetRows())
            if (row->GetColumn<CUUID>(id) == key)
                return row;
        return nullptr;
    }

    void Select(const std::vector<CUUID>& keys, bool left)
    {
        CVListCtrl& list = left ? Left() : Right();
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemState(i, 0, LVIS_SELECTED);
        for (const CUUID& key : keys) {
            const CRowForVListCtrl* row = RowOf(key);
            ASSERT_NE(row, nullptr);
            std::uint64_t index = 0;
            ASSERT_TRUE(list.FindRowIndexByPointer(row, index));
            list.SetItemState(static_cast<int>(index), LVIS_SELECTED, LVIS_SELECTED);
        }
    }

    static std::wstring TextAt(const CRow& row, std::uint32_t id)
    {
        const KezAD::ADBase* value = row.FindValue(id);
        if (value == nullptr)
            return L"<absent>";
        const AD<std::wstring>* text = KezAD::ADCast<std::wstring>(value);
        return text != nullptr && text->Get() != nullptr ? *text->Get() : L"<null>";
    }

    std::optional<kez::test::TestServerRoot> root;
    std::vector<SServer> servers;
    CWnd* host = nullptr;
    CServerDiffRQLTypeBaseFrame* kind_ = nullptr;
};

TEST_F(SDRemoteTablesKinds, SetupsOfTwoIndependentServersAreComparedBothWays)
{
    ASSERT_NO_FATAL_FAILURE(Write(0, SetupRep(1, 1, 1, "'same'")));
    ASSERT_NO_FATAL_FAILURE(Write(1, SetupRep(1, 1, 1, "'same'")));
    ASSERT_NO_FATAL_FAILURE(Write(0, SetupRep(2, 1, 2, "'it''s'")));
    ASSERT_NO_FATAL_FAILURE(Write(1, SetupRep(2, 1, 2, "'It''s'")));
    ASSERT_NO_FATAL_FAILURE(Write(0, SetupRep(3, 2, 1, "NULL")));
    ASSERT_NO_FATAL_FAILURE(Write(1, SetupRep(4, 3, 1, "'right'")));
    ASSERT_NO_FATAL_FAILURE(Open(RUNTIME_CLASS(CTestSetupsFrame)));

    ASSERT_TRUE(Run());
    EXPECT_EQ(kind_->GetWaitingRowCount(), 0u);
    ASSERT_EQ(Left().GetRowCount(), 3u) << "the changed pair and one object of each side";
    EXPECT_EQ(Right().GetRows(), Left().GetRows());
    const CRowForVListCtrl* changed = RowOf(SetupRow(2));
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(TextAt(*changed, 3), L"it's");
    EXPECT_EQ(TextAt(*changed, 203), L"It's");
    const unsigned long color = kDifferenceColor;
    EXPECT_TRUE(changed->HasColor(3, CVListCtrlColorInfo::kBackgroundColor, &color));
    const CRowForVListCtrl* leftOnly = RowOf(SetupRow(3));
    ASSERT_NE(leftOnly, nullptr);
    EXPECT_EQ(leftOnly->FindValue(201), nullptr);
    EXPECT_TRUE(leftOnly->HasColor(201, CVListCtrlColorInfo::kBackgroundColor, &color));
    ASSERT_NE(RowOf(SetupRow(4)), nullptr);
    // Both lists show the result's columns; the key column is hidden.
    EXPECT_EQ(Left().GetColumnDefinitions().size(), 4u);
    EXPECT_EQ(Right().GetColumnDefinitions().front().first, 201);
    EXPECT_EQ(Left().GetColumnWidthById(4), 0) << "the key column is hidden";

    // "Show differences" off: only the identical pair.
    STestSides::showDifferences = false;
    ASSERT_TRUE(Run());
    ASSERT_EQ(Left().GetRowCount(), 1u);
    EXPECT_NE(RowOf(SetupRow(1)), nullptr);
    STestSides::showDifferences = true;

    // Copy the left side's differences to the right: the changed value is set, the missing
    // object inserted; the right server's own object is counted as missing.
    ASSERT_TRUE(Run());
    ASSERT_NO_FATAL_FAILURE(Select({SetupRow(2), SetupRow(3), SetupRow(4)}, true));
    boxes.Clear();
    boxes.QueueAnswers({IDYES, IDOK});
    View(true).OnCommandDDCLcDiff();
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    const std::wstring target = L"'" + CKezDbServerBase::GetDisplayName(servers[1].connection.get()) + L"'";
    EXPECT_EQ(boxes.Boxes()[0].text,
              L"You selected 3 objects to DDC to " + target + L".\n\nAre you sure you want to do so?");
    EXPECT_EQ(
        boxes.Boxes()[1].text,
        L"DDC to " + target +
            L" finished.\n\nDetails:\n1 object was copied successfully.\n1 object was updated "
            L"successfully - No differences anymore.\n\nNote:\nYour selection contained 1 missing object.\nIt was "
            L"not processed.\n\nHint:\nCompare the Kez Quozens again to see the updated results.");
    EXPECT_EQ(Count(1, "SELECT * FROM [kez_VRStudio_Setup] WHERE Value = 'it''s'"), 1u);
    EXPECT_EQ(Count(1, "SELECT * FROM [kez_VRStudio_Setup] WHERE StudioID = 2"), 1u);

    // Delete the right server's own object there; a No answer changes nothing.
    ASSERT_TRUE(Run());
    ASSERT_EQ(Left().GetRowCount(), 1u);
    ASSERT_NO_FATAL_FAILURE(Select({SetupRow(4)}, false));
    boxes.Clear();
    boxes.QueueAnswers({IDNO});
    View(false).OnCommandDeleteLcDiff();
    EXPECT_EQ(Count(1, "SELECT * FROM [kez_VRStudio_Setup]"), 4u);
    boxes.QueueAnswers({IDYES, IDOK});
    View(false).OnCommandDeleteLcDiff();
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_NE(boxes.Boxes()[2].text.find(L"1 object was deleted successfully."), std::wstring::npos);
    EXPECT_EQ(Count(1, "SELECT * FROM [kez_VRStudio_Setup]"), 3u);
    ASSERT_TRUE(Run());
    EXPECT_EQ(Left().GetRowCount(), 0u);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

// Kinds that need a main/replication pair show the information row for two independent
// servers: the engine reports no pair.
TEST_F(SDRemoteTablesKinds, KindsThatNeedAPairShowTheInformationRow)
{
    for (const CRuntimeClass* kind :
         {RUNTIME_CLASS(CTestTemplatesFrame), RUNTIME_CLASS(CTestTasksFrame), RUNTIME_CLASS(CTestAddonsFrame)}) {
        SCOPED_TRACE(kind->m_lpszClassName);
        ASSERT_NO_FATAL_FAILURE(Open(kind));
        ASSERT_TRUE(Run());
        ASSERT_EQ(Left().GetColumnCount(), 1);
        ASSERT_EQ(Left().GetRowCount(), 1u);
        EXPECT_EQ(TextAt(*Left().GetRowAt(0), 1),
                  L"Not supported for Kez Quozens that are not a main/replication pair.");
        ASSERT_EQ(Right().GetRowCount(), 1u);
        EXPECT_TRUE(kind_->ShowsInfoColumnOnly());
        // The information row is no result of the comparison.
        EXPECT_FALSE(kind_->IsListReady());
        EXPECT_EQ(kind_->GetTabFrame()->GetStatusBar()->GetPaneText(0), L"0 differences found");
        // The information row is neither copied nor deleted: no question is asked.
        Left().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        boxes.Clear();
        View(true).OnCommandDDCLcDiff();
        View(true).OnCommandDeleteLcDiff();
        EXPECT_TRUE(boxes.Boxes().empty());
        host->DestroyWindow();
        delete host;
        host = nullptr;
    }
}

// An archive on either side: every table kind shows the archive's information row.
TEST_F(SDRemoteTablesKinds, AnArchiveSideIsNotCompared)
{
    STestSides::right = 257;
    STestSides::rightSession = nullptr;
    STestSides::pair = true;
    for (const CRuntimeClass* kind : {RUNTIME_CLASS(CTestSetupsFrame), RUNTIME_CLASS(CTestTemplatesFrame)}) {
        SCOPED_TRACE(kind->m_lpszClassName);
        STestSides::pair = kind == RUNTIME_CLASS(CTestTemplatesFrame);
        ASSERT_NO_FATAL_FAILURE(Open(kind));
        ASSERT_TRUE(Run());
        ASSERT_EQ(Left().GetRowCount(), 1u);
        EXPECT_EQ(TextAt(*Left().GetRowAt(0), 1), L"Not supported with Kez Archives.");
        host->DestroyWindow();
        delete host;
        host = nullptr;
    }
}

// Declared a pair, the add-on templates compare and copy; the copy goes through the server's
// checks, which take the template's document.
TEST_F(SDRemoteTablesKinds, TemplatesOfAPairAreCopiedWithTheirDocument)
{
    using namespace NVQZAddons;
    const CUUID id("0BADF00D-0000-4000-8000000000000031");
    CVQZTemplate made(id, "Jo's clips", 1, eStageDraft, eTemplateTypeUserDefined, CTimeVQZA(), 0, "", CUUID(), false,
                      true, CVQZTemplateData());
    std::string xml;
    ASSERT_EQ(CVQZAddonXML::GetTemplateXML(made, xml, false), eErrorSuccess);
    std::string quoted;
    for (const char c : xml)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    ASSERT_NO_FATAL_FAILURE(
        Write(0, "RQL REP #0#, '', {" + id.ToString() +
                     "} $ INSERT [Name], [SortID], [StageID], [TypeID], [ModifiedBy], [ModifiedAt], [Data], [GroupID], "
                     "[AdvancedInfo] INTO [sys_AddOn_Template] VALUES ('Jo''s clips', 1, 0, 0, 1, #0000000042#, '" +
                     quoted + "', NULL, NULL)"));
    STestSides::pair = true;
    ASSERT_NO_FATAL_FAILURE(Open(RUNTIME_CLASS(CTestTemplatesFrame)));
    ASSERT_TRUE(Run());
    ASSERT_EQ(Left().GetRowCount(), 1u);
    ASSERT_NO_FATAL_FAILURE(Select({id}, true));
    boxes.Clear();
    boxes.QueueAnswers({IDYES, IDOK});
    View(true).OnCommandDDCLcDiff();
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_NE(boxes.Boxes()[1].text.find(L"1 object was copied successfully."), std::wstring::npos)
        << kez::utils::WideToUtf8(boxes.Boxes()[1].text);
    EXPECT_EQ(Count(1, "SELECT * FROM [sys_AddOn_Template] WHERE Name = 'Jo''s clips'"), 1u);
    ASSERT_TRUE(Run());
    EXPECT_EQ(Left().GetRowCount(), 0u);
}

// The deploy tasks of a pair: other applications' tasks are not listed; the context menu
// offers "&Properties..." for the one task of its side and greys what a side without the
// object cannot do.
TEST_F(SDRemoteTablesKinds, DeployTasksAndTheirContextMenu)
{
    const auto task = [](const char* id, const char* application, const char* name) {
        return std::string("RQL REP #0#, '', {") + id +
               "} $ INSERT [TaskID], [Interval], [CreationDate], [OwnerID], [ApplicationID], [Host], [Name], "
               "[Cleanup], [Command] INTO [sys_Scheduler_Task] VALUES ({" +
               id + "}, 3600, #1700000000#, 1, {" + application + "}, 'agent', '" + name + "', 0, '<Commands/>')";
    };
    constexpr const char* kDeploy = "49DEE533-C6FB-4837-9841B0BF403E0C89";
    constexpr const char* kOther = "0BADF00D-0000-4000-8000000000000999";
    const CUUID leftOnly("0BADF00D-0000-4000-8000000000000041");
    ASSERT_NO_FATAL_FAILURE(Write(0, task("0BADF00D-0000-4000-8000000000000041", kDeploy, "Deploy")));
    ASSERT_NO_FATAL_FAILURE(Write(0, task("0BADF00D-0000-4000-8000000000000042", kOther, "Other")));
    STestSides::pair = true;
    ASSERT_NO_FATAL_FAILURE(Open(RUNTIME_CLASS(CTestTasksFrame)));
    ASSERT_TRUE(Run());
    ASSERT_EQ(Left().GetRowCount(), 1u) << "another application's task is no deploy task";
    ASSERT_NE(RowOf(leftOnly), nullptr);

    const auto entries = [&](bool left) {
        std::map<std::wstring, bool> states;
        Select({leftOnly}, left);
        kez::ui::test::WhenPopupShows([&](QMenu* popup) {
            states = kez::ui::test::PopupEntryStates(*popup);
            popup->close();
        });
        NMITEMACTIVATE hit;
        hit.iItem = 0;
        View(left).ProcessRclickLcDiff(&hit);
        return states;
    };
    const std::wstring toRight =
        L"&DDC to server '" + CKezDbServerBase::GetDisplayName(servers[1].connection.get()) + L"'...";
    const std::wstring toLeft =
        L"&DDC to server '" + CKezDbServerBase::GetDisplayName(servers[0].connection.get()) + L"'...";
    EXPECT_EQ(entries(true),
              (std::map<std::wstring, bool>{{toRight, true}, {L"Delete...\tDel", true}, {L"&Properties...", true}}));
    EXPECT_EQ(entries(false),
              (std::map<std::wstring, bool>{{toLeft, false}, {L"Delete...\tDel", false}, {L"&Properties...", false}}));
    // On the side without the task, its properties open nothing.
    auto* view = dynamic_cast<CServerDiffTasksView*>(&View(false));
    ASSERT_NE(view, nullptr);
    boxes.Clear();
    view->OnCommandPropertiesLcDiff();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}
