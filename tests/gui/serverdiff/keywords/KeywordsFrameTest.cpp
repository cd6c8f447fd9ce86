// The keywords kind's frame over real sides: a server and its changed copy, and a server and
// an archive whose counts of objects the run options do not hold.

#include "../folders/TwoServersFixture.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/VListCtrlColumn.h"
#include "base/archives/KezArchives.h"
#include "base/platform/win/Kernel.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/serverdiff/keywords/ServerDiffKeywordsFrame.h"
#include "gui/serverdiff/keywords/ServerDiffKeywordsView.h"
#include "support/ArchiveJobs.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kez::serverdiff::test {

// Takes the handles, sessions, options and archive counts from public fields, so a test can set up
// a run without the window and its options pane. The fields are read when a run asks for them, so
// they must be set before RunToEnd.
class CTestKeywordsFrame : public CServerDiffKeywordsFrame
{
    DECLARE_DYNCREATE(CTestKeywordsFrame)

public:
    std::uint16_t handles[2]{1, 2};
    CKezDbServerBase* sessions[2]{nullptr, nullptr};
    bool showDifferences = true;
    bool showOnlyMissing = false;
    std::map<std::uint16_t, unsigned long> archiveCounts;

    bool PrepareRetrieveManagers() override
    {
        // The right side is not initialised when the left one fails, and the run is then refused.
        return GetLeftRetrieveManager()->InitSide(this, handles[0], sessions[0], true) &&
               GetRightRetrieveManager()->InitSide(this, handles[1], sessions[1], false);
    }
    bool GetShowDifferences() override { return showDifferences; }
    bool GetShowOnlyMissing() override { return showOnlyMissing; }
    unsigned long GetArchiveKeywordObjectCount(std::uint16_t, std::uint16_t keyword) override
    {
        // A keyword that is not in the map counts as 0, which an archive side shows as N/A.
        const auto found = archiveCounts.find(keyword);
        return found == archiveCounts.end() ? 0 : found->second;
    }
};

IMPLEMENT_DYNCREATE(CTestKeywordsFrame, "CTestKeywordsFrame", CServerDiffKeywordsFrame)

namespace {

// Compares two real servers: the right one starts as a copy of the left and is then changed, so
// that red is equal, green differs in name and yellow exists only on the right.
class SDRemoteKeywordsFrame : public TwoServersFixture
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        TwoServersFixture::SetUp();
        // A failed assertion in the base SetUp returns only from that function, so the failure has
        // to be looked for here before the engines are used.
        if (HasFatalFailure())
            return;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(Engine().AddKeyword(m_admin, "red", red, error)) << error.GetText();
        ASSERT_TRUE(Engine().AddKeyword(m_admin, "green", green, error)) << error.GetText();
        // The copy is made after red and green exist, so both servers hold them under the same
        // ids. The changes below touch the right server alone.
        ASSERT_NO_FATAL_FAILURE(CopyAndOpen());
        // Renaming keeps the id, so green and Green still form a pair and differ only in name.
        ASSERT_TRUE(RightEngine().RenameKeyword(m_rightAdmin, green, "Green", error)) << error.GetText();
        ASSERT_TRUE(RightEngine().AddKeyword(m_rightAdmin, "yellow", yellow, error)) << error.GetText();
        for (auto [session, name] : {std::pair{&leftSession, L"DiffLeft"}, std::pair{&rightSession, L"DiffRight"}}) {
            *session =
                std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                               CKezDbI::eReceiveNone, L"NULL", 15000, true);
            ASSERT_TRUE((*session)->OpenServerAny(name, L"localhost", kPort));
            ASSERT_TRUE((*session)->DoLogin(L"Administrator", kez::utils::FromUtf8(kAdminPassword)));
        }
        host = new CWnd;
        ASSERT_TRUE(host->CreateEx(0, L"Window", L"server diff", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 900, 400),
                                   nullptr, 0));
        frame = new CTestKeywordsFrame;
        CCreateContext context;
        ASSERT_TRUE(frame->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 400), host, AFX_IDW_PANE_FIRST,
                                  &context));
        // The frame gets plain pointers; the fixture keeps the sessions and must outlive the
        // frame's use of them.
        frame->sessions[0] = leftSession.get();
        frame->sessions[1] = rightSession.get();
    }

    void TearDown() override
    {
        // The windows go first, since the frame still points to the sessions released below. The
        // host may be null when SetUp stopped early.
        if (host) {
            host->DestroyWindow();
            delete host;
        }
        leftSession.reset();
        rightSession.reset();
        TwoServersFixture::TearDown();
    }

    bool RunToEnd()
    {
        if (!frame->PrepareRun())
            return false;
        frame->StartRun();
        bool ended = false;
        // The message loop has to keep running while the run works, so the event is polled without
        // waiting. The flag keeps a signal once seen, because a wait may use up the event. After
        // 20 seconds the answer is false.
        return kez::ui::test::RunLoopUntil(
            [&] { return ended || (ended = WaitForSingleObject(frame->GetRunFinishedEvent(), 0) == WAIT_OBJECT_0); },
            20000);
    }

    CVListCtrl& List(bool left) { return (left ? frame->GetLeftView() : frame->GetRightView())->GetList(); }

    // Gives the text a user would see by passing the value through the column's own formatter,
    // along with whether the row has that column at all. That is how an absent name becomes
    // "missing!" and an absent count an empty text. An unknown column or row gives an empty text
    // as well.
    static std::wstring CellText(CVListCtrl& list, std::size_t index, std::int32_t column)
    {
        const SVListCtrlColumn* definition = list.GetColumn(column);
        const CRowForVListCtrl* row = list.GetRowAt(index);
        std::wstring text;
        if (definition && row)
            definition->m_ValueText.GetText(text, row->FindValue(static_cast<unsigned>(column)),
                                            row->HasColumn(static_cast<unsigned>(column)));
        return text;
    }

    // Per keyword id: left name, left count, right name, right count, as the lists show them.
    std::map<std::uint16_t, std::vector<std::wstring>> Shown()
    {
        std::map<std::uint16_t, std::vector<std::wstring>> shown;
        // One index serves both lists, which works because they show the same rows in the same
        // order. Column 1 is the shared id; 202 and 203 are the right-hand forms of 2 and 3.
        for (std::size_t i = 0; i < List(true).GetRowCount(); ++i)
            shown[List(true).GetRowAt(i)->GetColumn<unsigned short>(1)] = {
                CellText(List(true), i, 2), CellText(List(true), i, 3), CellText(List(false), i, 202),
                CellText(List(false), i, 203)};
        return shown;
    }

    std::unique_ptr<CKezDbServer> leftSession;
    std::unique_ptr<CKezDbServer> rightSession;
    CWnd* host = nullptr;
    CTestKeywordsFrame* frame = nullptr;
    std::int16_t red = 0, green = 0, yellow = 0;
};

TEST_F(SDRemoteKeywordsFrame, BothListsShowTheKeywordsThatDiffer)
{
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(List(false).GetRows(), List(true).GetRows());
    // Red is equal on both sides and does not appear. Yellow has no left side, so its left count
    // is empty, not 0.
    const std::map<std::uint16_t, std::vector<std::wstring>> expected{
        {static_cast<std::uint16_t>(green), {L"green", L"0", L"Green", L"0"}},
        {static_cast<std::uint16_t>(yellow), {L"missing!", L"", L"yellow", L"0"}},
    };
    EXPECT_EQ(Shown(), expected);
    // Each side's count of keywords read.
    EXPECT_EQ(frame->GetLeftView()->GetStatusBar().GetText(0), L"2");
    // Red, Green and yellow were read on the right, against red and green on the left; the counts
    // cover equal keywords too.
    EXPECT_EQ(frame->GetRightView()->GetStatusBar().GetText(0), L"3");

    // With differences off only equal pairs remain, so the one-sided yellow is left out along with
    // green.
    frame->showDifferences = false;
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Shown(), (std::map<std::uint16_t, std::vector<std::wstring>>{
                           {static_cast<std::uint16_t>(red), {L"red", L"0", L"red", L"0"}}}));
}

TEST_F(SDRemoteKeywordsFrame, AnArchiveSideShowsNAForCountsItHasNot)
{
    kez::test::ArchiveContent content;
    content.model.keywords = {{static_cast<std::uint32_t>(red), "red", 0},
                              {static_cast<std::uint32_t>(green), "green", 0}};
    const auto dir = kez::test::TestEnvironment::MakeTempDir("serverdiff-keywords");
    ASSERT_TRUE(content.Write((dir / "export.kza").string()));
    const SFilePathParts parts(kez::utils::FromUtf8(dir.string()), L"export.kza", true);
    // The statistics job answers to a receiver of the test's own.
    kez::test::JobReceiver receiver;
    auto archive = CKezArchives::Instance()->FindOrRegister(parts, 2, receiver.Hwnd());
    ASSERT_TRUE(archive);
    const std::uint16_t handle = archive->m_usHandle;
    // The archive's keywords arrive through the message loop. The archive is looked up by its
    // handle on each turn, so the test does not lean on the result of the first call.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] {
        archive = CKezArchives::Instance()->FindArchive(handle);
        return archive && archive->m_Properties.m_mapKeywords.size() == 2;
    }));
    // The job's message is awaited too, so that it reaches the receiver before the comparisons
    // start.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] {
        for (const auto& message : receiver.Take())
            if (message->m_uiMessageType == 0)
                return true;
        return false;
    }));
    frame->handles[1] = handle;
    // An archive side has no server session, so the one set for the right server has to go.
    frame->sessions[1] = nullptr;
    frame->archiveCounts = {{static_cast<std::uint16_t>(green), 4}};
    frame->showDifferences = false;
    ASSERT_TRUE(RunToEnd());
    // Red has no entry in the counts and is compared as 0, equal to the server's 0. The pair
    // therefore counts as identical, although one side shows 0 and the other N/A.
    EXPECT_EQ(Shown(), (std::map<std::uint16_t, std::vector<std::wstring>>{
                           {static_cast<std::uint16_t>(red), {L"red", L"0", L"red", L"N/A"}}}));
    frame->showDifferences = true;
    ASSERT_TRUE(RunToEnd());
    // Here the names agree and only the counts, 0 against 4, make green a difference.
    EXPECT_EQ(Shown(), (std::map<std::uint16_t, std::vector<std::wstring>>{
                           {static_cast<std::uint16_t>(green), {L"green", L"0", L"green", L"4"}}}));
}

TEST_F(SDRemoteKeywordsFrame, TheViewsHaveNameCountAndId)
{
    std::vector<std::int32_t> ids;
    for (const auto& [id, column] : List(false).GetColumnDefinitions())
        ids.push_back(id);
    // The ids are in the order of definition, with the shared key last, not in numeric order.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{202, 203, 1}));
    EXPECT_EQ(List(false).GetColumn(203)->m_strName, L"No of ass. objects");
    // Only the count can be removed; the name and the id have to stay.
    EXPECT_FALSE(List(false).GetColumn(202)->m_bRemovable);
    EXPECT_TRUE(List(false).GetColumn(203)->m_bRemovable);
    EXPECT_FALSE(List(false).GetColumn(1)->m_bRemovable);
    EXPECT_EQ(List(true).GetColumn(3)->m_uiAlignment, SVListCtrlColumn::kAlignRight);
}

} // namespace

} // namespace kez::serverdiff::test
