/*
 * Drives the search form of the explore frame through its own controls and messages and checks
 * what its folder tree, keywords list, references list and add-ons control then show. The fixture
 * opens a second engine session beside the form, so a test can add, rename or delete on the server
 * and then wait for the tree to follow. Helpers turn the rows of a control into plain texts for
 * comparing, and drops, clicks and commands are sent straight to the form or its widgets. The
 * add-ons tests derive from the same fixture and put a counting control in place through a
 * factory, which has to be set before the form is made.
 */
#include "DropTestSupport.h"

#include "ExploreTestIds.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/serverdata/VQZServerData.h"
#include "base/serverdata/VQZServersData.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/explore/search/ExploreSearch.h"
#include "gui/explore/search/ExploreToolBarSearch.h"
#include "gui/explore/search/ExploreViewSearch.h"
#include "gui/explore/search/SearchAddOnsSeam.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Static.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "support/UiTestSupport.h"

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kez::test::drops::DropServersTest;
using kez::test::drops::FileRow;
using kez::test::drops::OfferFiles;
using kez::ui::test::RunLoopUntil;

using kez::test::explore::kTypeImage;

// The search form of the explore frame with "Studio" as its one server, an engine session on
// "Studio" to change it behind the console's back, and the form's lists.
class ExploreViewSearchListsTest : public DropServersTest
{
protected:
    // The order matters: the base fixture provides the servers, the frame and the app, the engine
    // session comes next, and the form is made only once the explore search is installed and the
    // main window set. The member pointers are filled last, from the finished form.
    void SetUp() override
    {
        DropServersTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // code below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        CVDBConstants::DBERROR error;
        // This session is separate from the connections the console uses, so changes made through
        // it reach the form only as notifications of the server.
        ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error));
        kez::engine::SessionOpenRequest request;
        request.appName = "search lists test";
        ASSERT_TRUE(engine->OpenSession(request, session, error));
        kez::engine::UserRecord user;
        ASSERT_TRUE(engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error));

        // F5 is the main window's: it refreshes the explorer, the search form's tree with it.
        previousSearch = kez::explore::InstallExploreSearch();
        // Kept so that TearDown can put back whatever main window the app had before.
        previousMain = app->m_pMainWnd;
        app->m_pMainWnd = mainFrame;
        form = CVExploreViewSearch::MakeInExploreFrame(explore);
        ASSERT_NE(form, nullptr);
        // Only "Studio" qualifies, so it is the form's server.
        form->RemoveServer(Depot());
        // The server is added by hand only when the form did not already take "Studio" by itself,
        // so both starting states end in the same one.
        if (form->GetFormServerId() != Studio()) {
            form->AddServer(*connections[0]);
            form->UpdateControls();
        }
        ASSERT_EQ(form->GetFormServerId(), Studio());
        // Each dynamic_cast gives null both for a control that is not there and for one of another
        // class, so the one assertion below covers both cases.
        tree = dynamic_cast<CVTreeCtrlEx*>(form->GetDlgItem(CVExploreViewSearch::kIdTcFolders));
        keywords = dynamic_cast<CVListCtrl*>(form->GetDlgItem(CVExploreViewSearch::kIdLcKeywords));
        keywordEdit = dynamic_cast<CEdit*>(form->GetDlgItem(CVExploreViewSearch::kIdEdKeywordSearch));
        references = dynamic_cast<CVListCtrl*>(form->GetDlgItem(CVExploreViewSearch::kIdLcReferences));
        removeAll = form->GetDlgItem(CVExploreViewSearch::kIdPbRemoveAllReferences);
        ASSERT_TRUE(tree && keywords && keywordEdit && references && removeAll);
    }

    // Undoes SetUp. The main window is put back before the base teardown runs, and the previous
    // explore search only after it.
    void TearDown() override
    {
        // SetUp may have stopped before a session was opened; the id is still 0 then and there is
        // nothing to close.
        if (engine && session)
            engine->CloseSession(session, true);
        engine.reset();
        app->m_pMainWnd = previousMain;
        DropServersTest::TearDown();
        kez::shell::SetExploreSearch(previousSearch);
    }

    // Adds a folder, or a container of the given type, through the engine session and returns its
    // new id. An empty parent id puts it at the top level of the server. Failures are reported
    // with EXPECT because the fatal ASSERT macros can't be used in a function that returns a
    // value.
    CUUID AddContainer(const CUUID& parent, const std::string& name, std::uint16_t type = CRowFiles::kTypeFolder)
    {
        CVDBConstants::DBERROR error;
        CUUID uuid;
        EXPECT_TRUE(engine->AddContainer(session, parent, name, type, uuid, error)) << error.GetText();
        return uuid;
    }
    // Adds image files of size 10 to one folder in a single call. The tests read the returned ids
    // by the position of the name, so files[0] goes with the first name; they assert the count
    // before indexing, since a failed call may leave the list short.
    std::vector<CUUID> AddFiles(const CUUID& folder, const std::vector<std::string>& names)
    {
        std::vector<kez::engine::NewFileRecord> files;
        for (const std::string& name : names) {
            kez::engine::NewFileRecord file;
            file.name = name;
            file.type = kTypeImage;
            file.size = 10;
            files.push_back(file);
        }
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(session, folder, files, uuids, error)) << error.GetText();
        return uuids;
    }

    // ---- Folder tree ----

    HTREEITEM Item(const CUUID& uuid) const
    {
        // Walks the whole tree from the root, passing the last item back in to get the next. Only
        // items already loaded can be found, so null means either that the folder is gone or that
        // its parent has not been loaded yet. The tests use this to tell what the tree has loaded.
        HTREEITEM current = nullptr;
        while (HTREEITEM next = CVTreeCtrlEx::GetNextItemInSubtree(*tree, TVI_ROOT, current, true)) {
            // The item data holds a pointer to the row of the folder; items without one are
            // skipped.
            const auto* row = reinterpret_cast<const CRowFiles*>(tree->GetItemData(next));
            if (row && row->GetUUID() == uuid)
                return next;
        }
        return nullptr;
    }
    std::vector<std::wstring> ChildTexts(HTREEITEM parent) const
    {
        // Lists the direct children in the order of the tree, unsorted, so that comparisons check
        // the order too. A null parent lists the top level.
        std::vector<std::wstring> texts;
        for (HTREEITEM child = parent ? tree->GetChildItem(parent) : tree->GetRootItem(); child;
             child = tree->GetNextSiblingItem(child))
            texts.push_back(tree->GetItemText(child));
        return texts;
    }
    bool HasButton(HTREEITEM item) const
    {
        // Asks for the item's children flag, not for real child items. A folder can therefore have
        // a button while GetChildItem still returns null, which is the state of a folder whose
        // children are not loaded yet.
        TVITEMW data{};
        data.mask = TVIF_CHILDREN | TVIF_HANDLE;
        data.hItem = item;
        return tree->GetItem(&data) && data.cChildren != 0;
    }
    // The state is masked a second time so that only the expanded bit can decide the result.
    bool IsExpanded(HTREEITEM item) const { return (tree->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
    // Waits until the server's notifications have reached the tree.
    bool WaitForTree(const std::function<bool()>& done)
    {
        return RunLoopUntil(
            [&] {
                // Idle work runs on each poll, before the condition is looked at. OnIdle returns
                // false when it has nothing more to do, which ends the loop early; the limit of
                // 1000 keeps a handler that keeps asking for more from blocking the test.
                for (LONG count = 0; count < 1000 && app->OnIdle(count); ++count) {
                }
                return done();
            },
            20000);
    }

    // Checks the group's use box as a click does.
    void UseGroup(UINT useBoxId)
    {
        // GetDlgItem takes an int while the id is passed as UINT, the type MAKEWPARAM is used with
        // below.
        auto* box = dynamic_cast<CCheckButton*>(form->GetDlgItem(static_cast<int>(useBoxId)));
        ASSERT_NE(box, nullptr);
        box->SetCheck(BST_CHECKED);
        // SetCheck changes only the mark, so the command message is sent by hand. The low word
        // carries the id of the box, the high word is 0, the code of a click, and the LPARAM is
        // the window of the box.
        form->SendMessage(WM_COMMAND, MAKEWPARAM(useBoxId, 0), reinterpret_cast<LPARAM>(box->GetSafeHwnd()));
    }

    // ---- Keywords list ----

    // The keywords group in use, as for a search by name.
    void UseKeywords()
    {
        // Sets the type on the tool bar first and then tells the form, which is to read it from
        // there. The group box is checked last, and the enabled edit at the end proves that both
        // steps took effect before any key is typed.
        CVExploreToolBarSearch* toolBar = form->GetSearchToolBar();
        ASSERT_NE(toolBar, nullptr);
        ASSERT_TRUE(toolBar->SetSearchType(false));
        form->OnSearchTypeChanged();
        UseGroup(CVExploreViewSearch::kIdCbUseSearchByKeywords);
        ASSERT_TRUE(keywordEdit->IsWindowEnabled());
    }
    void Type(const QString& text)
    {
        // Keys go to the Qt widget inside the edit, one at a time, so the form sees every
        // intermediate text: "car" arrives as "c", "ca" and "car". New text is added to what is
        // already there, which is why the tests clear the edit between searches.
        auto* edit = qobject_cast<QLineEdit*>(keywordEdit->GetWidget());
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    void ClearKeywordText() { keywordEdit->SetWindowTextW(L""); }
    std::vector<std::wstring> KeywordTexts() const
    {
        // Returns the keywords sorted, so expected values are written in alphabetical order
        // whatever order the list shows. Rows of another class are left out.
        std::vector<std::wstring> texts;
        for (const CRowForVListCtrl* row : keywords->GetRows())
            if (const auto* keyword = dynamic_cast<const CRowKeyword*>(row))
                texts.push_back(keyword->GetKeyword());
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    // Returns the row owned by the list, or null when the keyword is not shown. Look it up again
    // after a further search instead of keeping the pointer, as the list may have been refilled.
    CRowForVListCtrl* KeywordRow(const std::wstring& text) const
    {
        for (CRowForVListCtrl* row : keywords->GetRows())
            if (const auto* keyword = dynamic_cast<const CRowKeyword*>(row); keyword && keyword->GetKeyword() == text)
                return row;
        return nullptr;
    }

    // ---- References list ----

    void Drop(const std::wstring& source, const std::vector<CRowFiles>& rows)
    {
        // Hands the data straight to the drop target of the references list, without moving a
        // mouse.
        ClipboardUtility::CKezDropTarget* target = form->GetDropTarget(references);
        ASSERT_NE(target, nullptr);
        // The mime data is held here because the data object is built on its raw pointer; it has
        // to live until OnDropEx has returned.
        const std::unique_ptr<QMimeData> data = OfferFiles(source, rows);
        COleDataObject object(data.get());
        // The effect is none for accepted and refused drops alike, so it says nothing about the
        // outcome. The tests judge that by the list and by the message boxes.
        EXPECT_EQ(target->OnDropEx(references, &object, DROPEFFECT_COPY, DROPEFFECT_COPY, CPoint(5, 5)),
                  DROPEFFECT_NONE);
    }
    // The hint lines are file rows as well, so they show up here like names. An empty result
    // therefore means neither files nor hints.
    std::vector<std::wstring> ReferenceNames() const
    {
        std::vector<std::wstring> names;
        for (const CRowForVListCtrl* row : references->GetRows())
            if (const auto* file = dynamic_cast<const CRowFiles*>(row))
                names.push_back(file->GetName().GetText());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Goes by position and turns each position into a column id first, so the result has the order
    // of the columns on screen.
    std::vector<std::wstring> ColumnNames() const
    {
        std::vector<std::wstring> columns;
        for (int index = 0; index < references->GetColumnCount(); ++index)
            if (const SVListCtrlColumn* column = references->GetColumn(references->GetColumnIdAt(index)))
                columns.push_back(column->m_strName);
        return columns;
    }
    // The refusal the drop showed, without waiting for anyone's answer.
    std::wstring WaitForRefusal(std::size_t count)
    {
        if (!RunLoopUntil([&] { return boxes.Count() >= count; }, 10000))
            return L"<none>";
        return boxes.Last().text;
    }

    std::shared_ptr<kez::engine::IServerEngine> engine;
    // 0 stands for no open session; TearDown relies on it.
    kez::engine::SessionId session = 0;
    kez::shell::IExploreSearch* previousSearch = nullptr;
    CWnd* previousMain = nullptr;
    // This and the control pointers below are borrowed from the frame and the form; the fixture
    // never deletes them.
    CVExploreViewSearch* form = nullptr;
    CVTreeCtrlEx* tree = nullptr;
    CVListCtrl* keywords = nullptr;
    CEdit* keywordEdit = nullptr;
    CVListCtrl* references = nullptr;
    CWnd* removeAll = nullptr;
};

// ---- References list and its drops ----

TEST_F(ExploreViewSearchListsTest, DroppedFilesReplaceTheHintsAndStayOnceEach)
{
    // Before any drop: the two hints in one column; nothing to remove.
    EXPECT_TRUE(form->IsReferencesHintLayout());
    // Column names tell the two layouts apart: "Info" for the hints, "File" and "Type" once files
    // have been dropped.
    EXPECT_EQ(ColumnNames(), (std::vector<std::wstring>{L"Info"}));
    EXPECT_EQ(ReferenceNames(), (std::vector<std::wstring>{L"Drag files from Explorer-Details or from",
                                                           L"Search-Result and drop them here!"}));
    EXPECT_FALSE(removeAll->IsWindowEnabled());

    const CUUID folder = AddContainer(CUUID(), "Shots");
    const std::vector<CUUID> files = AddFiles(folder, {"a.png", "b.png"});
    ASSERT_EQ(files.size(), 2u);
    // The folder row is there to be filtered out: a drop that holds at least one file is accepted
    // and its other rows are passed over.
    const std::vector<CRowFiles> mix = {
        FileRow(Studio(), files[0], L"a.png", kTypeImage, folder),
        FileRow(Studio(), files[1], L"b.png", kTypeImage, folder),
        FileRow(Studio(), folder, L"Shots", CRowFiles::kTypeFolder, CUUID()),
    };
    // The files of the mix only; the same files again add nothing.
    for (int round = 0; round < 2; ++round) {
        // names[0] is the name of "Studio" and names[1] that of the other server, "Depot"; the
        // drop carries this name as its source.
        Drop(names[0], mix);
        EXPECT_FALSE(form->IsReferencesHintLayout()) << round;
        EXPECT_EQ(ColumnNames(), (std::vector<std::wstring>{L"File", L"Type"})) << round;
        EXPECT_EQ(ReferenceNames(), (std::vector<std::wstring>{L"a.png", L"b.png"})) << round;
        EXPECT_TRUE(removeAll->IsWindowEnabled()) << round;
    }
    // Neither the skipped folder nor the repeated files may bring up a message; only a drop
    // without a usable file does.
    EXPECT_EQ(boxes.Count(), 0u);

    // "Remove all" empties the list and keeps the file columns.
    QTest::mouseClick(removeAll->GetWidget(), Qt::LeftButton);
    EXPECT_TRUE(ReferenceNames().empty());
    EXPECT_EQ(ColumnNames(), (std::vector<std::wstring>{L"File", L"Type"}));
    EXPECT_FALSE(form->IsReferencesHintLayout());
    EXPECT_FALSE(removeAll->IsWindowEnabled());
}

// All cases run against the same form, so each one also depends on the drops before it having left
// the hints in place.
TEST_F(ExploreViewSearchListsTest, RefusedDropsSayWhyAndChangeNothing)
{
    const CUUID folder = AddContainer(CUUID(), "Shots");
    const CUUID project = AddContainer(CUUID(), "Film", CRowFiles::kTypeProject);
    const std::vector<CUUID> files = AddFiles(folder, {"a.png"});
    ASSERT_EQ(files.size(), 1u);
    // The message names the server of the form, not the one the files came from.
    const std::wstring otherServer = L"Sorry,\nbut you can only drop files from server '" + names[0] + L"' here!";
    const std::wstring onlyFiles = L"Sorry,\nbut you can only drop files (no folders or projects) here!";
    struct Case
    {
        const char* what;
        std::wstring source;
        std::vector<CRowFiles> rows;
        std::wstring message;
    };
    // The first case reuses the id of a real "Studio" file and differs only in server and source,
    // so the server alone must cause the refusal. The other two hold no file at all, once with a
    // folder and once with a folder and a project.
    const Case cases[] = {
        {"files of another server", names[1], {FileRow(Depot(), files[0], L"a.png", kTypeImage, folder)}, otherServer},
        {"only folders", names[0], {FileRow(Studio(), folder, L"Shots", CRowFiles::kTypeFolder, CUUID())}, onlyFiles},
        {"folders and projects",
         names[0],
         {FileRow(Studio(), folder, L"Shots", CRowFiles::kTypeFolder, CUUID()),
          FileRow(Studio(), project, L"Film", CRowFiles::kTypeProject, CUUID())},
         onlyFiles},
    };
    // Boxes add up over the cases, so the three cases wait for 1, 2 and 3 boxes.
    std::size_t shown = 0;
    for (const Case& test : cases) {
        Drop(test.source, test.rows);
        EXPECT_EQ(WaitForRefusal(++shown), test.message) << test.what;
        // The mask strips the button bits from the box type and leaves the icon.
        EXPECT_EQ(boxes.Last().type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING)) << test.what;
        EXPECT_TRUE(form->IsReferencesHintLayout()) << test.what;
        EXPECT_FALSE(removeAll->IsWindowEnabled()) << test.what;
    }
}

TEST_F(ExploreViewSearchListsTest, RemovingTheSelectedReferencesDisablesRemoveAllWhenEmpty)
{
    const CUUID folder = AddContainer(CUUID(), "Shots");
    const std::vector<CUUID> files = AddFiles(folder, {"a.png", "b.png"});
    ASSERT_EQ(files.size(), 2u);
    Drop(names[0], {FileRow(Studio(), files[0], L"a.png", kTypeImage, folder),
                    FileRow(Studio(), files[1], L"b.png", kTypeImage, folder)});
    ASSERT_EQ(ReferenceNames().size(), 2u);
    // The names expected after each pass: removing row 0 of a.png and b.png leaves b.png, and
    // removing row 0 again leaves nothing. This relies on the list showing a.png first.
    for (const std::vector<std::wstring>& left : {std::vector<std::wstring>{L"b.png"}, std::vector<std::wstring>{}}) {
        ASSERT_TRUE(references->SelectRowAt(0, true, true));
        // SendMessage returns after the form has handled the command, so the list can be checked
        // at once. The command acts on the row selected just before.
        form->SendMessage(WM_COMMAND, 32870, 0);
        EXPECT_EQ(ReferenceNames(), left);
        // Comparing with FALSE turns the BOOL into a bool, so both sides are plain truth values:
        // enabled after the first pass with one row left, disabled after the second.
        EXPECT_EQ(removeAll->IsWindowEnabled() != FALSE, !left.empty());
    }
    // Removing the last row by hand ends like "Remove all": the file columns stay and the hints do
    // not come back.
    EXPECT_EQ(ColumnNames(), (std::vector<std::wstring>{L"File", L"Type"}));
}

TEST_F(ExploreViewSearchListsTest, OpenInExplorerShowsTheFolderOfTheReferencedFile)
{
    // The inner call runs first and its id becomes the parent, so "Day 1" lies inside "Shots". The
    // explorer has to reach a folder below the top level.
    const CUUID folder = AddContainer(AddContainer(CUUID(), "Shots"), "Day 1");
    const std::vector<CUUID> files = AddFiles(folder, {"a.png"});
    ASSERT_EQ(files.size(), 1u);
    // The last argument is the folder of the file, the one the explorer is expected to show.
    Drop(names[0], {FileRow(Studio(), files[0], L"a.png", kTypeImage, folder)});
    ASSERT_TRUE(references->SelectRowAt(0, true, true));
    auto* servers = dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(explore));
    ASSERT_NE(servers, nullptr);
    // The servers were logged in before the window was made.
    ASSERT_TRUE(servers->GetItemOfServerAndUUID(Studio(), CUUID()) || servers->AttachServer(Studio(), false));
    // Acts on the row selected above and is handled before the call returns, so the current server
    // and folder can be read straight away.
    form->SendMessage(WM_COMMAND, 32871, 0);
    EXPECT_EQ(servers->GetCurrentServer(), Studio());
    EXPECT_EQ(servers->GetCurrentFolder(), folder);
}

// ---- Add-ons ----

// An add-ons control with content that counts its fillings; the user's checks and expanded
// entries are set by the test.
class CCountingAddOnsCtrl : public kez::search::ISearchAddOnsCtrl
{
public:
    // The form makes its control through the factory and keeps it to itself; this pointer is how a
    // test gets hold of it.
    static inline CCountingAddOnsCtrl* last = nullptr;

    CCountingAddOnsCtrl() { last = this; }
    // Clears the pointer only while it still names this object, so a control made later is not
    // forgotten when an older one goes.
    ~CCountingAddOnsCtrl() override
    {
        if (last == this)
            last = nullptr;
    }
    // Has the form of a factory function, so its address can be given to
    // SetSearchAddOnsCtrlFactory.
    static std::unique_ptr<kez::search::ISearchAddOnsCtrl> Make() { return std::make_unique<CCountingAddOnsCtrl>(); }

    bool Create(CWnd& parent, UINT id, const RECT& rect) override
    {
        return m_window.Create(L"Static", L"", WS_CHILD | WS_VISIBLE, rect, &parent, id) != FALSE;
    }
    // Null until Create has made the window, so callers never get a control without a handle.
    CWnd* GetWindow() override { return m_window.GetSafeHwnd() ? &m_window : nullptr; }
    // 0 before the first filling and 40 after it, so the height also shows whether the control has
    // content.
    int GetTotalHeight() const override { return fills > 0 ? 40 : 0; }
    int GetHeightChange() const override { return heightChange; }
    void EnableControls(bool) override {}
    // Counts the call and notes the server; the groups and templates are ignored. The count goes
    // up before the height is read, so even the first filling returns 40.
    int Fill(std::uint16_t serverId, const std::set<CVQZTemplateGroup>&, const std::set<CVQZTemplate>&) override
    {
        ++fills;
        filledFor = serverId;
        return GetTotalHeight();
    }
    void Detach() override {}
    // This and the next answer come from flags the test sets, standing in for a user who has
    // checked or opened something.
    bool HasCheckedEntry() const override { return checked; }
    bool HasExpandedEntry() const override { return expanded; }
    void GetEnteredAddons(std::set<kez::search::SSearchAddOnValue>& values, bool) override { values.clear(); }
    std::string GetAttributeFromAddons(const std::set<kez::search::SSearchAddOnValue>&) override { return {}; }

    int fills = 0;
    // What GetHeightChange reports; it stays 0 until a test sets it.
    int heightChange = 0;
    std::uint16_t filledFor = 0;
    bool checked = false;
    bool expanded = false;

private:
    CStatic m_window;
};

// The form's add-ons control is the counting one.
class ExploreViewSearchAddOnsTest : public ExploreViewSearchListsTest
{
protected:
    // The factory is swapped in the constructor because the test framework calls SetUp, where the
    // form is made, only afterwards. The setter returns the factory it replaces, which is kept for
    // the destructor.
    ExploreViewSearchAddOnsTest() : previousFactory(kez::search::SetSearchAddOnsCtrlFactory(&CCountingAddOnsCtrl::Make))
    {
    }
    // Runs after TearDown, so the counting factory stays in place for as long as the fixture is in
    // use.
    ~ExploreViewSearchAddOnsTest() override { kez::search::SetSearchAddOnsCtrlFactory(previousFactory); }

    kez::search::SearchAddOnsCtrlFactory previousFactory;
};

// Sends the form the same messages the server data would send and reads from the fill count
// whether it reacted.
TEST_F(ExploreViewSearchAddOnsTest, ServerChangesRefillTheControlUnlessTheUserIsWorkingInIt)
{
    CCountingAddOnsCtrl* control = CCountingAddOnsCtrl::last;
    ASSERT_NE(control, nullptr);
    form->FillAddOnsCtrl(true);
    // Fatal, because the cases below mean nothing if the form doesn't fill the control at all.
    ASSERT_GT(control->fills, 0);
    EXPECT_EQ(control->filledFor, Studio());
    // Filling registers the form for the server's add-on changes.
    CVQZServerData* data = KezServerData::GetServersData()->GetServerData(Studio());
    EXPECT_TRUE(
        data->m_AddOnTemplates.IsReceiverRegistered(static_cast<CVQZServerDataAddOnTemplatesUpdateReceiverWin*>(form)));
    EXPECT_TRUE(data->m_AddOnTemplateGroups.IsReceiverRegistered(
        static_cast<CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin*>(form)));

    using Templates = CVQZServerDataAddOnTemplatesUpdateReceiverWin;
    using Groups = CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin;
    struct Case
    {
        const char* what;
        bool group;
        std::uint16_t serverId;
        std::int32_t stage;
        bool checked;
        bool expanded;
        bool refilled;
    };
    // The first two rows are refilled; each later one changes a single condition that must prevent
    // it: a template at stage 0, another server, a checked entry, an expanded entry. Group
    // messages carry no stage, so the 0 in the group rows is not used.
    const Case cases[] = {
        {"template", false, Studio(), 1, false, false, true},
        {"group", true, Studio(), 0, false, false, true},
        {"draft template", false, Studio(), 0, false, false, false},
        {"other server", false, Depot(), 1, false, false, false},
        {"checked entry", false, Studio(), 1, true, false, false},
        {"expanded entry", true, Studio(), 0, false, true, false},
    };
    for (const Case& test : cases) {
        // Both flags are set anew for every case, so the checked entry of one case can't hold back
        // the refill in the next.
        control->checked = test.checked;
        control->expanded = test.expanded;
        // The count runs on across the cases, so each one compares with its own starting value:
        // one more when refilled, the same when not.
        const int before = control->fills;
        // Each payload is the form's to delete.
        if (test.group)
            form->SendMessage(Groups::m_stcuiMessageId,
                              reinterpret_cast<WPARAM>(new Groups::SMessageBase(Groups::eNameChanged, test.serverId)));
        else
            form->SendMessage(Templates::m_stcuiMessageId, reinterpret_cast<WPARAM>(new Templates::SMessageBase(
                                                               Templates::eDataChanged, test.serverId, test.stage)));
        EXPECT_EQ(control->fills, before + (test.refilled ? 1 : 0)) << test.what;
    }
}

// The control tells of a group opened or closed by a command message with its id.
TEST_F(ExploreViewSearchAddOnsTest, AHeightChangeOfTheControlResizesIt)
{
    CCountingAddOnsCtrl* control = CCountingAddOnsCtrl::last;
    ASSERT_NE(control, nullptr);
    // Filling first gives the control a height of 40 instead of 0 before its change is announced.
    form->FillAddOnsCtrl(true);
    ASSERT_NE(control->GetWindow(), nullptr);
    CRect before;
    control->GetWindow()->GetWindowRect(&before);
    // The message carries no amount; the form has to ask GetHeightChange for the 25.
    control->heightChange = 25;
    form->SendMessage(WM_COMMAND, MAKEWPARAM(CVExploreViewSearch::kIdAddOnsCtrl, kez::search::kAddOnsCtrlHeightChanged),
                      reinterpret_cast<LPARAM>(control->GetWindow()->GetSafeHwnd()));
    CRect after;
    control->GetWindow()->GetWindowRect(&after);
    // Only the difference is checked, so the test does not depend on the height the form gave the
    // control at first.
    EXPECT_EQ(after.Height(), before.Height() + 25);
}

// Calls the filter methods directly, without messages. The overloads with a stage are about
// templates, the ones without are about groups.
TEST_F(ExploreViewSearchListsTest, AddOnChangesAreWantedForTheFormsServerAndNotForDrafts)
{
    // The two keys are made up and belong to nothing the test has added, so the answers have to
    // come from server and stage.
    const CVExploreViewSearch::GroupKey group(CUUID(1));
    const CVExploreViewSearch::TemplateKey templ(CUUID(2));
    struct Case
    {
        std::uint16_t serverId;
        std::int32_t stage;
        bool group;
        bool templ;
    };
    // The middle row separates the two kinds: at stage 0 a template change is unwanted, while a
    // group change on the same server still counts.
    const Case cases[] = {
        {Studio(), 1, true, true},
        {Studio(), 0, true, false},
        {Depot(), 1, false, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(form->WantsNameChange(test.serverId, group), test.group) << test.serverId;
        EXPECT_EQ(form->WantsDeleted(test.serverId, group), test.group) << test.serverId;
        EXPECT_EQ(form->WantsAdded(test.serverId), test.group) << test.serverId;
        EXPECT_EQ(form->WantsDataChange(test.serverId, test.stage, templ), test.templ) << test.serverId;
        EXPECT_EQ(form->WantsAdded(test.serverId, test.stage), test.templ) << test.serverId;
        EXPECT_EQ(form->WantsDeleted(test.serverId, test.stage, templ), test.templ) << test.serverId;
    }
}

// ---- Keywords list ----

TEST_F(ExploreViewSearchListsTest, KeywordSearchFindsByPrefixAndKeepsCheckedKeywords)
{
    std::vector<std::int16_t> ids;
    // SCARF holds "CAR" in its middle and CARGO at its start, which tells a prefix search from one
    // that matches anywhere. BOAT serves the later search that shares no letters at the start.
    for (const char* name : {"CAR", "CARGO", "SCARF", "BOAT"}) {
        CVDBConstants::DBERROR error;
        std::int16_t id = 0;
        ASSERT_TRUE(engine->AddKeyword(session, name, id, error)) << error.GetText();
        ids.push_back(id);
    }
    // Keywords nobody carries are not offered.
    CVDBConstants::DBERROR error;
    // This id is left out of the list given to the file, so CARAVAN would match "car" but is
    // carried by no object.
    std::int16_t unused = 0;
    ASSERT_TRUE(engine->AddKeyword(session, "CARAVAN", unused, error)) << error.GetText();
    const std::vector<CUUID> files = AddFiles(AddContainer(CUUID(), "Shots"), {"a.png"});
    ASSERT_EQ(files.size(), 1u);
    // One file carries all four keywords, which is enough for them to be offered.
    ASSERT_TRUE(engine->SetObjectKeywords(session, files[0], ids, error)) << error.GetText();

    UseKeywords();
    // "car" searches CAR*: not SCARF.
    Type(QStringLiteral("car"));
    EXPECT_EQ(KeywordTexts(), (std::vector<std::wstring>{L"CAR", L"CARGO"}));

    // A checked keyword stays across the next search; an unchecked one goes.
    CRowForVListCtrl* cargo = KeywordRow(L"CARGO");
    ASSERT_NE(cargo, nullptr);
    // Sets the check on the row itself, as the state the next search has to respect.
    cargo->SetCheck(true);
    ClearKeywordText();
    // Emptying the edit starts no search: the unchecked CAR is still listed.
    EXPECT_EQ(KeywordTexts(), (std::vector<std::wstring>{L"CAR", L"CARGO"}));
    Type(QStringLiteral("boat"));
    // CAR was unchecked and goes; CARGO does not match "boat" and stays only because of its check.
    EXPECT_EQ(KeywordTexts(), (std::vector<std::wstring>{L"BOAT", L"CARGO"}));

    // An open "[" searches nothing until its "]" is typed.
    ClearKeywordText();
    Type(QStringLiteral("[a"));
    // Same list as before: neither "[" nor "[a" has triggered a search.
    EXPECT_EQ(KeywordTexts(), (std::vector<std::wstring>{L"BOAT", L"CARGO"}));
    Type(QStringLiteral("]"));
    // With the bracket closed the search runs for keywords beginning with A. There are none, so
    // the unchecked BOAT goes and only the checked CARGO is left.
    EXPECT_EQ(KeywordTexts(), (std::vector<std::wstring>{L"CARGO"}));
    // The row is looked up again, since several searches have run since it was checked.
    ASSERT_NE(KeywordRow(L"CARGO"), nullptr);
    EXPECT_TRUE(KeywordRow(L"CARGO")->IsChecked());
}

// ---- Folder tree ----

TEST_F(ExploreViewSearchListsTest, SelectingAFolderThreeLevelsDownLoadsThePath)
{
    const CUUID top = AddContainer(CUUID(), "Top");
    const CUUID middle = AddContainer(top, "Middle");
    const CUUID bottom = AddContainer(middle, "Bottom");
    // Gives "Bottom" a child, so the test can tell a folder with children not loaded from one
    // without any.
    AddContainer(bottom, "Below");
    // Starts from an empty tree, so that selecting the folder has to load every level on the way
    // by itself.
    form->ClearTcFolders();

    ASSERT_TRUE(form->SelectServerAndFolder(bottom));
    const HTREEITEM item = Item(bottom);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(tree->GetSelectedItem(), item);
    // The chain is followed upward from the selected item, which shows that each level was put
    // under its real parent and not just somewhere in the tree.
    EXPECT_EQ(tree->GetParentItem(item), Item(middle));
    EXPECT_EQ(tree->GetParentItem(Item(middle)), Item(top));
    EXPECT_TRUE(IsExpanded(Item(top)));
    EXPECT_TRUE(IsExpanded(Item(middle)));
    // The selected folder's own children wait until it opens; its button says it has some.
    EXPECT_EQ(tree->GetChildItem(item), nullptr);
    EXPECT_TRUE(HasButton(item));

    // A folder that is not on the server any more is not found.
    EXPECT_FALSE(form->SelectServerAndFolder(CUUID(0x7777)));
}

TEST_F(ExploreViewSearchListsTest, RefreshKeysReloadTheTreeAndKeepTheSelectedFolder)
{
    // Two branches: A1 under A is the selection that must survive the reload, B1 under B is the
    // open folder that must not.
    const CUUID keys = AddContainer(CUUID(), "Keys");
    const CUUID a = AddContainer(keys, "A");
    const CUUID a1 = AddContainer(a, "A1");
    const CUUID b = AddContainer(keys, "B");
    const CUUID b1 = AddContainer(b, "B1");
    UseGroup(CVExploreViewSearch::kIdCbUseSearchInFolder);
    ASSERT_TRUE(form->SelectServerAndFolder(a1));
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& test : {Case{Qt::Key_F5, Qt::NoModifier}, Case{Qt::Key_R, Qt::ControlModifier}}) {
        // Opened again in each round, because the reload of the round before has closed it. B1 is
        // then loaded, so its absence after the key proves that the tree was rebuilt.
        ASSERT_TRUE(tree->Expand(Item(b), TVE_EXPAND));
        ASSERT_NE(Item(b1), nullptr);
        // The keys are sent to the view inside the tree, so that is what gets the focus.
        tree->GetView()->setFocus();
        QTest::keyClick(tree->GetView(), test.key, test.modifiers);
        // Reloaded: what was open elsewhere is not loaded any more; the selection is back.
        EXPECT_EQ(Item(b1), nullptr) << test.key;
        // The item is looked up again after the reload, as handles from before it may no longer be
        // valid.
        ASSERT_NE(Item(a1), nullptr) << test.key;
        EXPECT_EQ(tree->GetSelectedItem(), Item(a1)) << test.key;
    }
    // R alone is no refresh.
    ASSERT_TRUE(tree->Expand(Item(b), TVE_EXPAND));
    // B1 stays loaded, which shows that no reload took place; the plain letter must not be taken
    // for Ctrl+R.
    QTest::keyClick(tree->GetView(), Qt::Key_R);
    EXPECT_NE(Item(b1), nullptr);
}

// Follows one tree through four changes made by the other session: added under an open folder,
// renamed, added under a closed folder, deleted. Each step builds on the state the one before has
// left, so their order can't be changed freely.
TEST_F(ExploreViewSearchListsTest, FolderChangesOfTheServerReachTheTree)
{
    const CUUID tests = AddContainer(CUUID(), "Tests");
    const CUUID open = AddContainer(tests, "Open");
    AddContainer(open, "Beta");
    AddContainer(open, "delta");
    const CUUID closed = AddContainer(tests, "Closed");
    AddContainer(closed, "Inner");
    const CUUID single = AddContainer(tests, "Single");
    const CUUID last = AddContainer(single, "Last");
    // Cleared and filled again so that only the top level is loaded; every deeper level is then
    // opened on purpose below.
    form->ClearTcFolders();
    form->FillTcFolders(TVI_ROOT);
    ASSERT_NE(Item(tests), nullptr);
    ASSERT_TRUE(tree->Expand(Item(tests), TVE_EXPAND));
    // The folders were created as Open, Closed, Single, so this order comes from sorting by name.
    EXPECT_EQ(ChildTexts(Item(tests)), (std::vector<std::wstring>{L"Closed", L"Open", L"Single"}));
    ASSERT_TRUE(tree->Expand(Item(open), TVE_EXPAND));
    ASSERT_TRUE(tree->Expand(Item(single), TVE_EXPAND));
    EXPECT_EQ(ChildTexts(Item(open)), (std::vector<std::wstring>{L"Beta", L"delta"}));
    // "Closed" has "Inner" on the server but nothing loaded, which the later step for a folder
    // never opened depends on.
    ASSERT_EQ(tree->GetChildItem(Item(closed)), nullptr);

    // Under an expanded folder: inserted in name order, regardless of case.
    const CUUID alpha = AddContainer(open, "alpha");
    ASSERT_TRUE(WaitForTree([&] { return Item(alpha) != nullptr; }));
    EXPECT_EQ(ChildTexts(Item(open)), (std::vector<std::wstring>{L"alpha", L"Beta", L"delta"}));

    // A renamed folder takes its new name and its place in the name order.
    CVDBConstants::DBERROR error;
    // The second child, after "alpha" has moved in front of it; the text check below confirms that
    // before the item is used.
    const HTREEITEM beta = tree->GetNextSiblingItem(tree->GetChildItem(Item(open)));
    ASSERT_EQ(tree->GetItemText(beta), L"Beta");
    const auto* betaRow = reinterpret_cast<const CRowFiles*>(tree->GetItemData(beta));
    ASSERT_NE(betaRow, nullptr);
    ASSERT_TRUE(engine->Rename(session, betaRow->GetUUID(), "zeta", error)) << error.GetText();
    // Waits on the handle taken before the renaming, so the tree has to keep the same item when it
    // changes the text and moves it.
    ASSERT_TRUE(WaitForTree([&] { return tree->GetItemText(beta) == L"zeta"; }));
    // As "Beta" it stood between "alpha" and "delta"; as "zeta" it has to move to the end.
    EXPECT_EQ(ChildTexts(Item(open)), (std::vector<std::wstring>{L"alpha", L"delta", L"zeta"}));

    // Under a folder never opened: its children are loaded, the new one with them.
    const CUUID added = AddContainer(closed, "Added");
    // The new folder can be found only once the children of "Closed" are loaded. "Inner" must come
    // with it; inserting the new folder alone would hide that the others are still missing.
    ASSERT_TRUE(WaitForTree([&] { return Item(added) != nullptr; }));
    EXPECT_EQ(ChildTexts(Item(closed)), (std::vector<std::wstring>{L"Added", L"Inner"}));

    // The last subfolder deleted: its parent closes and loses its button.
    ASSERT_TRUE(engine->Kill(session, last, error)) << error.GetText();
    // "Last" was the only child of "Single", which was expanded above, so both the expanded state
    // and the button have to be taken back.
    ASSERT_TRUE(WaitForTree([&] { return Item(last) == nullptr; }));
    EXPECT_FALSE(IsExpanded(Item(single)));
    EXPECT_FALSE(HasButton(Item(single)));
    EXPECT_EQ(tree->GetChildItem(Item(single)), nullptr);
}

} // namespace
