// The folders kind's frame over real sides: a server and its changed copy, and a server and
// an archive read through the archive job threads; the run ends with both lists showing the
// same rows, the columns of each side, and the properties and menu of one entry.

#include "TwoServersFixture.h"

#include "base/abstractdata/ADFileManagerFile.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/FileManager.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VListCtrlColumn.h"
#include "base/archives/KezArchives.h"
#include "base/platform/win/Kernel.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/serverdiff/folders/ServerDiffFoldersFrame.h"
#include "gui/serverdiff/folders/ServerDiffFoldersView.h"
#include "support/ArchiveJobs.h"
#include "support/PopupTestSupport.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kez::serverdiff::test {

// The folders frame with its run options given by the case.
class CTestFoldersFrame : public CServerDiffFoldersFrame
{
    DECLARE_DYNCREATE(CTestFoldersFrame)

public:
    // A case writes these fields before a run. GetRunSides hands them over when the frame asks, so
    // the sides can change between two runs of one frame.
    SServerDiffSide left;
    SServerDiffSide right;
    // With these defaults a run lists the objects that differ as well as those held by one side
    // alone.
    bool showDifferences = true;
    bool showOnlyMissing = false;

    bool GetRunSides(SServerDiffSide& leftSide, SServerDiffSide& rightSide) override
    {
        leftSide = left;
        rightSide = right;
        return true;
    }
    bool GetShowDifferences() override { return showDifferences; }
    bool GetShowOnlyMissing() override { return showOnlyMissing; }
};

IMPLEMENT_DYNCREATE(CTestFoldersFrame, "CTestFoldersFrame", CServerDiffFoldersFrame)

namespace {

// Gives each case a left server with A, B below A, and P, and a right copy in which B is renamed
// to "b" and "Added" is created below P. A default run over the two therefore finds exactly two
// differences: b and added.
class SDRemoteFoldersFrame : public TwoServersFixture
{
protected:
    void SetUp() override
    {
        // The recorder is emptied before the base fixture starts, so what is counted later belongs
        // to the current case alone.
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        TwoServersFixture::SetUp();
        // A fatal assertion inside a called SetUp returns from that function only, so the failure
        // has to be asked for here before its members are used.
        if (HasFatalFailure())
            return;
        kez::engine::IServerEngine& engine = Engine();
        a = AddContainer(engine, m_admin, m_data, "A");
        b = AddContainer(engine, m_admin, a, "B");
        // P is created with 2 where A and B take the default. The archive records further down
        // repeat that 2 for P, so that P compares as equal there.
        p = AddContainer(engine, m_admin, m_data, "P", 2);
        // The order matters: containers added before the copy exist on both servers under the same
        // UUIDs, and what is changed after it shows up on the right side alone.
        ASSERT_NO_FATAL_FAILURE(CopyAndOpen());
        CVDBConstants::DBERROR error;
        // The new name differs from the old one in case only, so the case also proves that the
        // paths are compared with regard to case.
        ASSERT_TRUE(RightEngine().Rename(m_rightAdmin, b, "b", error)) << error.GetText();
        added = AddContainer(RightEngine(), m_rightAdmin, p, "Added");
        leftSession = Connect(L"DiffLeft");
        rightSession = Connect(L"DiffRight");

        host = new CWnd;
        ASSERT_TRUE(host->CreateEx(0, L"Window", L"server diff", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 900, 400),
                                   nullptr, 0));
        frame = new CTestFoldersFrame;
        CCreateContext context;
        ASSERT_TRUE(frame->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 400), host, AFX_IDW_PANE_FIRST,
                                  &context));
        // View() dereferences its cast without a check, so both views must exist before a case
        // starts.
        ASSERT_NE(frame->GetLeftView(), nullptr);
        ASSERT_NE(frame->GetRightView(), nullptr);
        // The leading 1 and 2 are the ids that the texters of each side's columns must carry after
        // a run. The session pointers are borrowed; leftSession and rightSession keep the
        // ownership.
        frame->left = {1, CUUID(), true, leftSession.get()};
        frame->right = {2, CUUID(), true, rightSession.get()};
        // Without a tab frame the framework reports once.
        baseReports = KezDebug::GetRecordingErrorReportUi().GetReportCount();
    }

    void TearDown() override
    {
        if (host) {
            // The windows go before the sessions are released, because the frame below the host
            // still holds the raw session pointers in its two sides.
            host->DestroyWindow();
            delete host;
        }
        leftSession.reset();
        rightSession.reset();
        TwoServersFixture::TearDown();
    }

    static std::unique_ptr<CKezDbServer> Connect(const std::wstring& name)
    {
        auto session =
            std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                           CKezDbI::eReceiveNone, L"NULL", 15000, true);
        // These are EXPECT checks because a fatal assertion can't be used in a function that
        // returns a value. After a failed login the session is still returned and the case goes on
        // with the failure recorded.
        EXPECT_TRUE(session->OpenServerAny(name, L"localhost", kPort));
        EXPECT_TRUE(session->DoLogin(L"Administrator", kez::utils::FromUtf8(kAdminPassword)));
        return session;
    }

    // Does one whole run and returns false when the preparation refuses it or the finished event
    // does not come in time. The UI loop keeps turning while it waits, so work posted to this
    // thread can be done.
    bool RunToEnd()
    {
        if (!frame->PrepareRun())
            return false;
        frame->StartRun();
        // The first successful wait is remembered, as a wait can reset an event and a later poll
        // would then miss it. The zero timeout keeps the poll from blocking the loop.
        bool ended = false;
        return kez::ui::test::RunLoopUntil(
            [&] { return ended || (ended = WaitForSingleObject(frame->GetRunFinishedEvent(), 0) == WAIT_OBJECT_0); },
            20000);
    }

    CServerDiffFoldersView& View(bool leftSide)
    {
        return *dynamic_cast<CServerDiffFoldersView*>(leftSide ? frame->GetLeftView() : frame->GetRightView());
    }

    // The text a list shows in a cell, through its column's texter.
    static std::wstring CellText(CVListCtrl& list, std::size_t index, std::int32_t column)
    {
        // An unknown column or row leaves the text empty. A row that exists but lacks the column
        // is still given to the texter, together with that fact, which is how "missing!" comes
        // about.
        const SVListCtrlColumn* definition = list.GetColumn(column);
        const CRowForVListCtrl* row = list.GetRowAt(index);
        std::wstring text;
        if (definition && row)
            definition->m_ValueText.GetText(text, row->FindValue(static_cast<unsigned>(column)),
                                            row->HasColumn(static_cast<unsigned>(column)));
        return text;
    }

    // Maps each listed UUID to its left and right path texts, so a case need not know the order of
    // the rows. The index of the left list also addresses the right list, which holds only while
    // both show the same rows in the same order. Column 202 is the right side's counterpart of
    // column 2.
    std::map<CUUID, std::pair<std::wstring, std::wstring>> Names()
    {
        std::map<CUUID, std::pair<std::wstring, std::wstring>> names;
        CVListCtrl& list = View(true).GetList();
        for (std::size_t i = 0; i < list.GetRowCount(); ++i)
            names[list.GetRowAt(i)->GetColumn<CUUID>(1)] = {CellText(list, i, 2),
                                                            CellText(View(false).GetList(), i, 202)};
        return names;
    }

    // Finds the row by the UUID in column 1 of the left list. The result is used for the right
    // list too, as both show the same rows; -1 means not listed, so cases check it before use.
    int IndexOf(const CUUID& uuid)
    {
        CVListCtrl& list = View(true).GetList();
        for (std::size_t i = 0; i < list.GetRowCount(); ++i)
            if (list.GetRowAt(i)->GetColumn<CUUID>(1) == uuid)
                return static_cast<int>(i);
        return -1;
    }

    // The sessions are owned here and must live as long as the frame can start a run with them.
    std::unique_ptr<CKezDbServer> leftSession;
    std::unique_ptr<CKezDbServer> rightSession;
    CWnd* host = nullptr;
    CTestFoldersFrame* frame = nullptr;
    // Cases compare the report count with this value and not with zero, because creating the frame
    // already adds to it.
    std::size_t baseReports = 0;
    CUUID a, b, p, added;
};

TEST_F(SDRemoteFoldersFrame, BothListsShowTheDifferencesOfTheTwoServers)
{
    ASSERT_TRUE(RunToEnd());
    // Equal rows in equal order are also what allows Names() to read both lists with one index.
    EXPECT_EQ(View(false).GetList().GetRows(), View(true).GetList().GetRows());
    // A and P are alike on both servers and so do not appear. B is found under its unchanged UUID
    // with two spellings of its path, and the added container has a path on the right only.
    const std::map<CUUID, std::pair<std::wstring, std::wstring>> expected{
        {b, {L"data/A/B", L"data/A/b"}},
        {added, {L"missing!", L"data/P/Added"}},
    };
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(frame->GetMatcher().GetPendingCount(), 0U);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), baseReports);

    // A second run with "Show differences" off lists what both hold alike, the tree kept.
    frame->showDifferences = false;
    ASSERT_TRUE(RunToEnd());
    const auto names = Names();
    // The option turns the choice round: the two differing objects must be gone, and the equal
    // ones A and P must be there.
    EXPECT_EQ(names.count(b) + names.count(added), 0U);
    EXPECT_EQ(names.at(a), (std::pair<std::wstring, std::wstring>{L"data/A", L"data/A"}));
    EXPECT_EQ(names.at(p), (std::pair<std::wstring, std::wstring>{L"data/P", L"data/P"}));
}

TEST_F(SDRemoteFoldersFrame, EachViewHasTheColumnsOfItsSideAndTheSidesNames)
{
    // The ids are gathered in the order of the definitions, so the expectations below fix the
    // column order as well as the set.
    const auto ids = [](CVListCtrl& list) {
        std::vector<std::int32_t> defined;
        for (const auto& [id, column] : list.GetColumnDefinitions())
            defined.push_back(id);
        return defined;
    };
    EXPECT_EQ(ids(View(true).GetList()), (std::vector<std::int32_t>{2, 3, 9, 11, 17, 10, 1}));
    // Each right id is the left one plus 200, as in 17 and 217. The UUID column 1 is the
    // exception, being shared by both views.
    EXPECT_EQ(ids(View(false).GetList()), (std::vector<std::int32_t>{202, 203, 209, 211, 217, 210, 1}));
    EXPECT_EQ(View(false).GetList().GetColumn(217)->m_strName, L"Access rights (U/G/W)");
    EXPECT_EQ(View(true).GetList().GetColumn(2)->m_uiWidth, 350U);

    // The list orders paths without regard to case; the compare of the sides does not.
    CFileManager& tree = *frame->GetPathTree();
    // The names are chosen so that the two ways of ordering disagree: by character code "B" comes
    // before "a", while without regard to case "data/a" comes before "data/B".
    const ADp<CFileManagerFile> lower(tree.AddFile(L"data/a").first);
    const ADp<CFileManagerFile> upper(tree.AddFile(L"data/B").first);
    const SVListCtrlColumn* name = View(false).GetList().GetColumn(202);
    EXPECT_TRUE(name->m_ValueOrder.IsLess(&lower, &upper));
    EXPECT_FALSE(name->m_ValueOrder.IsLess(&upper, &lower));
    std::wstring text;
    EXPECT_EQ(name->m_ValueText.GetText(text, &upper, true), L"data/B");
    // The flag says that the row lacks the column, and the texter answers with the text for a
    // missing object without needing a value.
    EXPECT_EQ(name->m_ValueText.GetText(text, nullptr, false), L"missing!");

    using TypeTexter = ADTexter<unsigned short, ADTexterDataTypeNameFromId>;
    using OwnerTexter = ADTexter<unsigned short, ADTexterDataUserNameFromId>;
    // The frame learns its sides through GetRunSides, so the ids in the texters are looked at
    // after a run.
    ASSERT_TRUE(RunToEnd());
    // The offset turns the left ids 3 and 11 into 203 and 211 for the right list, and the handle
    // is the id that the side was given in SetUp.
    for (const auto& [list, offset, handle] :
         {std::tuple{&View(true).GetList(), 0, 1}, std::tuple{&View(false).GetList(), 200, 2}}) {
        const auto* type = dynamic_cast<const TypeTexter*>(list->GetColumn(offset + 3)->m_ValueText.m_pTexter.get());
        const auto* owner = dynamic_cast<const OwnerTexter*>(list->GetColumn(offset + 11)->m_ValueText.m_pTexter.get());
        // Both casts must have succeeded before the lines below dereference them.
        ASSERT_TRUE(type && owner);
        EXPECT_EQ(type->GetData().GetServerId(), handle);
        EXPECT_EQ(owner->GetData().GetServerId(), handle);
    }
}

TEST_F(SDRemoteFoldersFrame, ARowGivesTheFileRowOfTheSideThatHasIt)
{
    ASSERT_TRUE(RunToEnd());
    const int index = IndexOf(added);
    ASSERT_GE(index, 0);
    // The row is taken from the left list and handed to both views; each view picks its own side's
    // columns out of it.
    const CRowForVListCtrl* row = View(true).GetList().GetRowAt(static_cast<std::uint64_t>(index));
    // Missing on the left: no row of the left side.
    EXPECT_EQ(View(true).CreateRowFilesFromDiffRow(true, 1, row, false), nullptr);
    // The caller owns the returned row. The last argument comes back as the copy flag column,
    // which is checked below.
    std::unique_ptr<CRowFiles> files(View(false).CreateRowFilesFromDiffRow(true, 2, row, true));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->GetUUID(), added);
    // The diff row holds the full path "data/P/Added", while the file row is named by the last
    // part alone.
    EXPECT_EQ(files->GetName().GetText(), L"Added");
    EXPECT_EQ(files->GetType(), 1);
    EXPECT_EQ(files->GetServerIndex(), 2);
    EXPECT_TRUE(files->GetColumn<bool>(CServerDiffFoldersView::kColCopyFlag));
    // The files view's form needs a name text and a size.
    EXPECT_EQ(View(false).CreateRowFilesFromDiffRow(false, 2, row, false), nullptr);
}

TEST_F(SDRemoteFoldersFrame, AnArchiveSideIsReadThroughTheArchiveJobs)
{
    kez::test::ArchiveContent content;
    using kez::test::FolderRecord;
    // The records match A, B and P of the left server in parent, name and type. The top folder
    // m_data is named as a parent but has no record of its own, so it is the one object that only
    // the server has.
    content.model.paths = {FolderRecord(a, 1, "A", m_data), FolderRecord(b, 1, "B", a),
                           FolderRecord(p, 2, "P", m_data)};
    const auto dir = kez::test::TestEnvironment::MakeTempDir("serverdiff-frame");
    ASSERT_TRUE(content.Write((dir / "export.kza").string()));
    const SFilePathParts parts(kez::utils::FromUtf8(dir.string()), L"export.kza", true);
    const auto archive = CKezArchives::Instance()->FindOrRegister(parts, 1, nullptr);
    ASSERT_TRUE(archive);
    // An archive side has no session; the handle from the registration alone tells the frame what
    // to read.
    frame->right = {archive->m_usHandle, CUUID(), true, nullptr};
    // Columns removed from the left list are not compared: here only path and type are.
    for (std::int32_t column : {9, 10, 11, 17})
        View(true).GetList().RemoveColumn(column);
    ASSERT_TRUE(RunToEnd());
    // The server's own "data" project is no entry of the export.
    const std::map<CUUID, std::pair<std::wstring, std::wstring>> expected{
        {m_data, {L"data", L"missing!"}},
    };
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(View(false).GetStatusBar().GetText(0), L"3 of 0");

    // Properties of an object of the archive side: the archive file sheet with its title.
    frame->showDifferences = false;
    // With differences off the equal objects are listed, which is what puts B into the list with
    // an archive side to show.
    ASSERT_TRUE(RunToEnd());
    const int index = IndexOf(b);
    ASSERT_GE(index, 0);
    CVListCtrl& list = View(false).GetList();
    // The item is selected before the double click is passed on, as a click of the mouse would do.
    list.SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
    NMITEMACTIVATE click;
    click.iItem = index;
    View(false).ProcessDblclkLcDiff(&click);
    // The title names the object by its last path part and the archive by its full path, so it
    // identifies the sheet among all top-level windows.
    const std::wstring title =
        L"Properties for 'B' in archive '" + kez::utils::FromUtf8((dir / "export.kza").string()) + L"'";
    QWidget* sheet = nullptr;
    // The sheet is looked for while the loop runs, since it need not be visible yet when the
    // double click handler returns.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle().toStdWString() == title)
                sheet = widget;
        return sheet != nullptr;
    }));
    sheet->close();
}

TEST_F(SDRemoteFoldersFrame, AnArchiveThatCannotBeReadEndsTheRunWithItsReason)
{
    const auto dir = kez::test::TestEnvironment::MakeTempDir("serverdiff-broken");
    {
        // The inner scope closes the stream, so the text is on disk before the archive job opens
        // the file.
        std::ofstream broken(dir / "broken.kza");
        broken << "no archive";
    }
    const SFilePathParts parts(kez::utils::FromUtf8(dir.string()), L"broken.kza", true);
    const auto archive = CKezArchives::Instance()->FindOrRegister(parts, 1, nullptr);
    ASSERT_TRUE(archive);
    frame->right = {archive->m_usHandle, CUUID(), true, nullptr};
    // A side that fails must still set the finished event; otherwise this wait would run into its
    // limit.
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(View(false).GetStatusBar().GetText(0), L"The archive could not be read.");
    // The left server's folders may have arrived already, yet none may be listed: without a
    // readable right side each of them would wrongly appear as missing there.
    EXPECT_EQ(View(true).GetList().GetRowCount(), 0U);
    EXPECT_EQ(View(false).GetList().GetRowCount(), 0U);
    EXPECT_EQ(frame->GetMatcher().GetPendingCount(), 0U);

    // The next run over readable sides goes on as usual.
    frame->right = {2, CUUID(), true, rightSession.get()};
    ASSERT_TRUE(RunToEnd());
    // The two are b and added again, so nothing of the failed run was carried over.
    EXPECT_EQ(Names().size(), 2U);
}

TEST_F(SDRemoteFoldersFrame, ACancelledRunLeavesNothingPending)
{
    ASSERT_TRUE(frame->PrepareRun());
    frame->StartRun();
    frame->CancelRun();
    // The wait is written out because RunToEnd() would prepare and start a new run. Cancelling has
    // to lead to the finished event just as a normal end does.
    bool ended = false;
    ASSERT_TRUE(kez::ui::test::RunLoopUntil(
        [&] { return ended || (ended = WaitForSingleObject(frame->GetRunFinishedEvent(), 0) == WAIT_OBJECT_0); },
        20000));
    EXPECT_EQ(frame->GetMatcher().GetPendingCount(), 0U);
    // The next run is whole.
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Names().size(), 2U);
    EXPECT_EQ(View(false).GetList().GetRows(), View(true).GetList().GetRows());
}

// Puts an archive holding A and P, but not B, on the right side, and ends its SetUp with a run
// that lists the equal objects. The cases then act on the right view, where the menu and the
// double click concern archive entries.
class SDRemoteFoldersMenu : public SDRemoteFoldersFrame
{
protected:
    void SetUp() override
    {
        SDRemoteFoldersFrame::SetUp();
        if (HasFatalFailure())
            return;
        kez::test::ArchiveContent content;
        using kez::test::FolderRecord;
        content.model.paths = {FolderRecord(a, 1, "A", m_data), FolderRecord(p, 2, "P", m_data)};
        dir = kez::test::TestEnvironment::MakeTempDir("serverdiff-menu");
        ASSERT_TRUE(content.Write((dir / "export.kza").string()));
        const SFilePathParts parts(kez::utils::FromUtf8(dir.string()), L"export.kza", true);
        const auto archive = CKezArchives::Instance()->FindOrRegister(parts, 1, nullptr);
        ASSERT_TRUE(archive);
        frame->right = {archive->m_usHandle, CUUID(), true, nullptr};
        frame->showDifferences = false;
        // The request follows the columns left in the left list, so A and P count as equal by path
        // and type alone.
        for (std::int32_t column : {9, 10, 11, 17})
            View(true).GetList().RemoveColumn(column);
        ASSERT_TRUE(RunToEnd());
        // Both hold A and P alike; one more run lists what differs too, on top of them.
        ASSERT_GE(IndexOf(a), 0);
    }

    // The archive view's menu on the item, with the entries' enabled states and the default.
    std::map<std::wstring, bool> MenuOn(int index, std::wstring* defaultEntry = nullptr)
    {
        std::map<std::wstring, bool> states;
        bool shown = false;
        // The handler is set before the click, so it is ready however early the menu opens. It
        // reads the entries and closes the menu, as no user is there to do it.
        kez::ui::test::WhenPopupShows([&](QMenu* popup) {
            shown = true;
            states = kez::ui::test::PopupEntryStates(*popup);
            if (defaultEntry && popup->defaultAction())
                *defaultEntry = popup->defaultAction()->text().toStdWString();
            popup->close();
        });
        NMITEMACTIVATE click;
        click.iItem = index;
        View(false).ProcessRclickLcDiff(&click);
        kez::ui::test::RunLoopUntil([&] { return shown; }, 2000);
        return states;
    }

    // Makes the selection exactly the given rows. The old one is cleared first because setting the
    // state of one item leaves the others selected; the mask limits both steps to the selected
    // bit.
    void Select(std::initializer_list<int> indexes)
    {
        CVListCtrl& list = View(false).GetList();
        for (int i = 0; i < static_cast<int>(list.GetRowCount()); ++i)
            list.SetItemState(i, 0, LVIS_SELECTED);
        for (int index : indexes)
            list.SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
    }

    std::filesystem::path dir;
};

TEST_F(SDRemoteFoldersMenu, PropertiesFollowTheSideAndTheSelection)
{
    const int present = IndexOf(a);
    Select({present});
    std::wstring defaultEntry;
    const std::map<std::wstring, bool> states = MenuOn(present, &defaultEntry);
    ASSERT_EQ(states.size(), 3U) << "the copy entry, verify/restore and the properties";
    EXPECT_TRUE(states.at(L"&Properties..."));
    EXPECT_FALSE(states.at(L"&Verify/restore..."));
    // These two entries must be absent from an archive's menu, not merely disabled.
    EXPECT_EQ(states.count(L"Delete...\tDel") + states.count(L"&Remove corrupt..."), 0U);
    // The copy entry is the one left over by the two names, so its state is checked without
    // spelling out its text.
    for (const auto& [text, enabled] : states) {
        if (text != L"&Properties..." && text != L"&Verify/restore...") {
            EXPECT_FALSE(enabled) << kez::utils::WideToUtf8(text);
        }
    }
    EXPECT_EQ(defaultEntry, L"&Properties...");

    // Two items selected: no properties.
    Select({present, IndexOf(p)});
    EXPECT_FALSE(MenuOn(present).at(L"&Properties..."));
    // No item: no menu.
    bool shown = false;
    // MenuOn() waits for a menu to show, so the absence of one is tested with a timer that looks
    // for an open popup and closes it if there is one.
    QTimer::singleShot(300, [&shown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            shown = true;
            popup->close();
        }
    });
    NMITEMACTIVATE none;
    none.iItem = -1;
    View(false).ProcessRclickLcDiff(&none);
    // The loop never meets its condition and runs for 400, longer than the timer's 300, so the
    // check has been made before shown is read and goes out of scope.
    kez::ui::test::RunLoopUntil([] { return false; }, 400);
    EXPECT_FALSE(shown);
}

TEST_F(SDRemoteFoldersMenu, AnObjectMissingOnThisSideHasNoProperties)
{
    // With differences on, the list gains what only the server has. The top folder m_data is such
    // an object, as the archive has no record for it.
    frame->showDifferences = true;
    ASSERT_TRUE(RunToEnd());
    const int missing = IndexOf(m_data);
    ASSERT_GE(missing, 0);
    Select({missing});
    EXPECT_FALSE(MenuOn(missing).at(L"&Properties..."));
    const auto windowsBefore = QApplication::topLevelWidgets().size();
    NMITEMACTIVATE click;
    click.iItem = missing;
    View(false).ProcessDblclkLcDiff(&click);
    // The loop gets time to open a sheet, so that one opened late would still change the window
    // count.
    kez::ui::test::RunLoopUntil([] { return false; }, 100);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore) << "nothing opens";
}

} // namespace

} // namespace kez::serverdiff::test
