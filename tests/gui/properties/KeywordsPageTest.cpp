/*
 * Checks the property page that assigns keywords to a file, from loading and searching through
 * moving, dragging and applying them. The tests create keywords and files through the fixture's
 * engine, open a sheet with just this page, then call its handlers and read its controls and id
 * sets. Three sets explain most results: the loaded ids, the currently assigned ids, and the
 * offered ids of the last search or listing, which also hold keywords that are assigned. What was
 * really stored is read back from the engine, and messages to the user are counted in the
 * fixture's recorded boxes.
 */
#include "gui/platform/ui/Resizable.h"
#include "gui/properties/DlgPropPageKeywords.h"

#include "PropertiesFixture.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/serverdata/VQZServersData.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Ole.h"
#include "gui/shell/startup/ServerDirectoryOfServers.h"

#include <QMimeData>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kez::properties::test {
namespace {

// The names of the list's rows in list order.
std::vector<std::wstring> Names(const CVListCtrl& list)
{
    std::vector<std::wstring> names;
    // Rows that are no keyword rows are skipped, so the result can be shorter than the list.
    for (const CRowForVListCtrl* row : list.GetRows())
        if (const auto* keyword = dynamic_cast<const CRowKeyword*>(row))
            names.push_back(keyword->GetKeyword());
    return names;
}

// Compares by character code, so capitals come before small letters: ADD stands before keep.
// Expected lists compared with the result must be written in that order.
std::vector<std::wstring> Sorted(std::vector<std::wstring> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Makes the selection exactly the given names. Index -1 addresses all rows and clears them first,
// so an empty list of names just deselects; names not in the list are ignored.
void Select(CVListCtrl& list, const std::vector<std::wstring>& names)
{
    list.SetItemState(-1, 0, LVIS_SELECTED);
    const CVListCtrl::Rows& rows = list.GetRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto* keyword = dynamic_cast<const CRowKeyword*>(rows[i]);
        if (keyword && std::find(names.begin(), names.end(), keyword->GetKeyword()) != names.end())
            list.SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
    }
}

// Shared ground for the page's tests. Keywords are made through the helpers below, which remember
// their ids, because the page and the engine deal in ids while the tests are written with names.
class KeywordsPageTest : public PropertiesFixture
{
protected:
    // Drops resolve servers by their display names, as the program's directory does.
    void SetUp() override
    {
        PropertiesFixture::SetUp();
        KezAD::SetServerDirectory(&directory);
    }
    void TearDown() override
    {
        // The directory is a member of this fixture, so the global pointer to it is cleared before
        // the fixture goes away.
        KezAD::SetServerDirectory(nullptr);
        PropertiesFixture::TearDown();
    }

    // Keywords of the server by name, made through the engine.
    std::int16_t Keyword(const std::string& name)
    {
        // A name is added to the server on first use and looked up afterwards, so tests may name
        // the same keyword repeatedly and get the same id.
        const auto known = keywords.find(name);
        if (known != keywords.end())
            return known->second;
        CVDBConstants::DBERROR error;
        std::int16_t id = 0;
        EXPECT_TRUE(engine->AddKeyword(admin, name, id, error)) << error.GetText();
        keywords[name] = id;
        return id;
    }
    std::vector<std::int16_t> Keywords(const std::vector<std::string>& names)
    {
        std::vector<std::int16_t> ids;
        for (const std::string& name : names)
            ids.push_back(Keyword(name));
        return ids;
    }
    // Pads to two digits, so up to a hundred names sort in number order: prefix K with count 18
    // gives K00 to K17.
    static std::vector<std::string> Numbered(const std::string& prefix, int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(prefix + (i < 10 ? "0" : "") + std::to_string(i));
        return names;
    }

    // A scene of the Administrator carrying the keywords.
    CUUID FileWith(const std::vector<std::string>& names, const std::string& fileName = "scene.scn")
    {
        const CUUID uuid = AddFile(fileName);
        if (!names.empty()) {
            CVDBConstants::DBERROR error;
            EXPECT_TRUE(engine->SetObjectKeywords(admin, uuid, Keywords(names), error)) << error.GetText();
        }
        return uuid;
    }

    // Asks the engine, not the page, so it shows what was really stored. Ids are turned back into
    // names through the fixture's map; a keyword that was not made by Keyword() would be missing
    // from the result.
    std::vector<std::wstring> KeywordsOnServer(const CUUID& uuid)
    {
        std::vector<std::wstring> names;
        for (std::int16_t id : Object(uuid).keywords)
            for (const auto& [name, known] : keywords)
                if (known == id)
                    names.push_back(Wide(name.c_str()));
        return Sorted(names);
    }

    // Assigning the row frees the one from an earlier call, so tests that open a second sheet
    // first destroy the old one and check that it is closed.
    CDlgPropPageKeywords* Open(const CUUID& uuid, const std::wstring& name = L"scene.scn")
    {
        row = Row(uuid, name);
        sheet = OpenSheet({row.get()}, {EPropertyPage::eKeywords});
        if (!sheet)
            return nullptr;
        auto* page = dynamic_cast<CDlgPropPageKeywords*>(sheet->GetPage(0));
        // A page without a window counts as not opened, since the tests read its controls straight
        // away.
        return page && page->GetSafeHwnd() ? page : nullptr;
    }

    // The keyword cache of the console has the names (it learns them from the server's
    // notifications).
    bool CacheKnows(const std::vector<std::string>& names)
    {
        // Notifications arrive through the message loop, so the check is repeated while the loop
        // runs. Idle work is driven on each try but capped at 1000 rounds, so a handler that keeps
        // asking for more cannot hang the test. The names must have been made by Keyword() before,
        // as the map lookup would otherwise enter them with id 0.
        return kez::ui::test::RunLoopUntil([&] {
            for (LONG count = 0; count < 1000 && app->OnIdle(count); ++count) {
            }
            for (const std::string& name : names)
                if (CVQZServersData::GetKeywordName(serverId, static_cast<unsigned short>(keywords[name])) !=
                    Wide(name.c_str()))
                    return false;
            return true;
        });
    }

    // Typed into the search box: each change of its text searches.
    void Search(CDlgPropPageKeywords& page, const std::wstring& text) { page.m_EdSearch.SetWindowTextW(text.c_str()); }

    // Keyword rows as another window of a server drags them.
    std::unique_ptr<QMimeData> Dragged(const std::wstring& source, const std::vector<std::string>& names,
                                       bool withText = true)
    {
        // Builds the same clipboard object as a real drag and writes it to bytes under its own
        // format. Without text a row carries just the keyword's id, and the page has to find the
        // name itself.
        ClipboardUtility::CClipboardKezKeywords object(source, ClipboardUtility::kOperationNone);
        for (const std::string& name : names) {
            CRowKeyword keyword(static_cast<unsigned short>(Keyword(name)));
            if (withText)
                keyword.InsertKeyword(Wide(name.c_str()));
            object.AddRow(keyword);
        }
        object.PrepareHeader();
        const std::vector<std::uint8_t> bytes = ClipboardUtility::WriteToBytes(object);
        auto data = std::make_unique<QMimeData>();
        data->setData(MimeTypeOfFormat(object.GetClipboardFormat()),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        return data;
    }
    std::wstring Source() const { return CKezDbServerBase::GetDisplayName(connection.get()); }

    // Drags the data over the list and drops it there, as the window layer does.
    DROPEFFECT Drop(CDlgPropPageKeywords& page, CVListCtrl& list, const QMimeData& data, CWnd* onto = nullptr)
    {
        // Runs enter, over and drop in the order of a real drag, always on the target registered
        // for the list. With another window given, that same target is told the drop happened
        // there. The tests expect DROPEFFECT_NONE even for a drop that was taken, so the effect
        // does not tell whether keywords moved; the lists do.
        ClipboardUtility::CKezDropTarget* target = page.GetDropTarget(&list);
        EXPECT_NE(target, nullptr);
        if (!target)
            return DROPEFFECT_COPY;
        COleDataObject object(&data);
        CWnd* window = onto ? onto : &list;
        target->OnDragEnter(window, &object, MK_LBUTTON, CPoint(5, 5));
        target->OnDragOver(window, &object, MK_LBUTTON, CPoint(5, 5));
        return target->OnDropEx(window, &object, DROPEFFECT_LINK, DROPEFFECT_COPY | DROPEFFECT_LINK, CPoint(5, 5));
    }

    kez::shell::CServerDirectoryOfServers directory;
    // Ids of the keywords made so far, by name; it lets results of the engine be read as names
    // again.
    std::map<std::string, std::int16_t> keywords;
    std::unique_ptr<CRowFiles> row;
    CDlgPropertySheet* sheet = nullptr;
};

// A wider page widens the header's values with the assignable list.
TEST_F(KeywordsPageTest, TheHeaderValuesStretchWithThePage)
{
    CDlgPropPageKeywords* page = Open(FileWith({}, "wide.scn"), L"wide.scn");
    ASSERT_NE(page, nullptr);
    ExpectHeaderStretchesWithPage(*page, page->m_LcAssignableKeywords);
}

// ---- Loading ----

TEST_F(KeywordsPageTest, ShowsTheKeywordsTheFileCarries)
{
    struct SCase
    {
        std::vector<std::string> carried;
        std::vector<std::wstring> shown;
        std::wstring count;
        bool removeAll;
    };
    const SCase cases[] = {
        {{}, {}, L"0", false},
        {{"water", "Alpha", "beta"}, {L"Alpha", L"beta", L"water"}, L"3", true},
    };
    int n = 0;
    // Each case gets its own file and sheet, named scene0.scn and scene1.scn, and closes the sheet
    // before the next one opens.
    for (const SCase& c : cases) {
        SCOPED_TRACE(n);
        const std::string name = "scene" + std::to_string(n++) + ".scn";
        CDlgPropPageKeywords* page = Open(FileWith(c.carried, name), Wide(name.c_str()));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Names(page->m_LcAssignedKeywords), c.shown);
        EXPECT_EQ(WindowText(page->m_stCount), c.count);
        EXPECT_EQ(page->m_PbRemoveAll.IsWindowEnabled() != FALSE, c.removeAll);
        // Add and Remove are off right after opening, even with three keywords loaded, while
        // Remove all depends on whether the file carries any.
        EXPECT_FALSE(page->m_PbAdd.IsWindowEnabled());
        EXPECT_FALSE(page->m_PbRemove.IsWindowEnabled());
        EXPECT_TRUE(page->m_LcAssignableKeywords.GetRows().empty());
        EXPECT_EQ(page->m_stKeywords.GetTextColor(), kPropLabelColor);
        EXPECT_EQ(WindowText(page->m_header.stName), Wide(name.c_str()));
        EXPECT_EQ(page->m_setLoadedKeywordIds.size(), c.carried.size());
        // The two sets start out equal; a difference between them is what later counts as a
        // change.
        EXPECT_EQ(page->m_setAssignedKeywordIds, page->m_setLoadedKeywordIds);
        EXPECT_EQ(boxes.Count(), 0u);
        sheet->DestroyWindow();
        ASSERT_TRUE(IsSheetClosed());
    }
}

TEST_F(KeywordsPageTest, AFileThatIsGoneShowsTheServersErrorAndLoadsNothing)
{
    // The file is deleted before the page opens, so its uuid is well formed but unknown to the
    // server.
    const CUUID gone = FileWith({"water"});
    CVDBConstants::DBERROR error;
    std::vector<kez::engine::IServerEngine::DeleteFailure> failures;
    int deleted = 0;
    ASSERT_TRUE(engine->DeleteItems(
        admin, {gone}, [] { return true; }, failures, deleted, error))
        << error.GetText();
    ASSERT_EQ(deleted, 1);
    CDlgPropPageKeywords* page = Open(gone);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->m_LcAssignedKeywords.GetRows().empty());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(boxes.Last().text.empty());
    // The server itself is still there, so its own error must be shown and not the message for a
    // lost connection.
    EXPECT_NE(boxes.Last().text, L"The server is not available anymore!");
    EXPECT_EQ(boxes.Last().type & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
}

// ---- Searching ----

TEST_F(KeywordsPageTest, SearchesWithTheTypedPatternUpperCasedAndStarred)
{
    CDlgPropPageKeywords* page = Open(FileWith({"ABSENT"}));
    ASSERT_NE(page, nullptr);
    // Made after the page has opened, so they can reach the list through a search alone.
    Keywords({"ABEND", "ABC", "XAB", "BLAB", "[X"});
    struct SCase
    {
        std::wstring typed;
        std::vector<std::wstring> listed; // sorted
    };
    // The order of the cases matters, as the last two expect the results of the second to stay. A
    // typed star suppresses the added one: *ab is searched as *AB, since *AB* would also have
    // found ABC and ABEND.
    const SCase cases[] = {
        {L"ab", {L"ABC", L"ABEND"}}, // searched as AB*; the assigned ABSENT left out
        {L"*ab", {L"BLAB", L"XAB"}},
        {L"[ab", {L"BLAB", L"XAB"}}, // an opening bracket without its end: no search
        {L"", {L"BLAB", L"XAB"}},    // an empty box keeps the last results
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        Search(*page, c.typed);
        EXPECT_EQ(Sorted(Names(page->m_LcAssignableKeywords)), c.listed);
    }
    // The unfinished bracket must not raise a message either.
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(KeywordsPageTest, ShowAllListsTheCachedKeywordsButTheAssignedOnes)
{
    CDlgPropPageKeywords* page = Open(FileWith({}));
    ASSERT_NE(page, nullptr);
    // A server without keywords: the list stays empty.
    page->OnPbGetAllKeywords();
    EXPECT_TRUE(page->m_LcAssignableKeywords.GetRows().empty());
    sheet->DestroyWindow();
    ASSERT_TRUE(IsSheetClosed());

    page = Open(FileWith({"one"}, "other.scn"), L"other.scn");
    ASSERT_NE(page, nullptr);
    Keywords({"two", "Three"});
    // The button lists from the console's cache, not from the server, so the test waits until the
    // notifications have filled it.
    ASSERT_TRUE(CacheKnows({"one", "two", "Three"}));
    page->OnPbGetAllKeywords();
    EXPECT_EQ(Names(page->m_LcAssignableKeywords), (std::vector<std::wstring>{L"Three", L"two"}));
    // The offered set also holds the assigned keyword, although the list shows two rows. That is
    // how a keyword can reappear in the list once it is unassigned.
    EXPECT_EQ(page->m_setOfferedKeywordIds.size(), 3u);
}

// ---- Moving keywords ----

TEST_F(KeywordsPageTest, AddingRefusesMoreThanTwentyKeywords)
{
    struct SCase
    {
        int selected;
        bool moved;
    };
    // The file carries 18 keywords: two more make exactly 20 and pass, three would make 21. The
    // refusal covers the whole selection, so not even the first two are moved.
    const SCase cases[] = {{2, true}, {3, false}};
    int n = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.selected);
        boxes.Clear();
        CDlgPropPageKeywords* page = Open(FileWith(Numbered("K", 18), "f" + std::to_string(n++) + ".scn"));
        ASSERT_NE(page, nullptr);
        Keywords(Numbered("N", 3));
        Search(*page, L"N");
        ASSERT_EQ(page->m_LcAssignableKeywords.GetRowCount(), 3u);
        std::vector<std::wstring> chosen;
        for (int i = 0; i < c.selected; ++i)
            chosen.push_back(L"N0" + std::to_wstring(i));
        Select(page->m_LcAssignableKeywords, chosen);
        page->OnPbAddKeywords();
        EXPECT_EQ(page->m_LcAssignedKeywords.GetRowCount(), c.moved ? 20u : 18u);
        EXPECT_EQ(page->m_setAssignedKeywordIds.size(), c.moved ? 20u : 18u);
        // Three keywords are found; moving two leaves one, while a refusal leaves all three on
        // offer.
        EXPECT_EQ(page->m_LcAssignableKeywords.GetRowCount(), c.moved ? 1u : 3u);
        if (c.moved) {
            EXPECT_EQ(boxes.Count(), 0u);
            EXPECT_EQ(WindowText(page->m_stCount), L"20");
            EXPECT_EQ(page->m_stKeywords.GetTextColor(), kPropChangedColor);
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, L"Only 20 keywords may be assigned!");
            EXPECT_EQ(boxes.Last().type & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
        }
        sheet->DestroyWindow();
        ASSERT_TRUE(IsSheetClosed());
    }
}

TEST_F(KeywordsPageTest, AddingAndRemovingTheSameKeywordLeavesThePageUnchanged)
{
    CDlgPropPageKeywords* page = Open(FileWith({"kept"}));
    ASSERT_NE(page, nullptr);
    Keywords({"NEW"});
    // Searched as N*, which finds NEW but not the assigned keyword.
    Search(*page, L"n");
    Select(page->m_LcAssignableKeywords, {L"NEW"});
    page->OnPbAddKeywords();
    EXPECT_EQ(Names(page->m_LcAssignedKeywords), (std::vector<std::wstring>{L"kept", L"NEW"}));
    EXPECT_TRUE(page->AreAssignedKeywordsChanged());
    EXPECT_EQ(page->m_stKeywords.GetTextColor(), kPropChangedColor);

    Select(page->m_LcAssignedKeywords, {L"NEW"});
    page->OnPbRemoveKeywords();
    EXPECT_EQ(Names(page->m_LcAssignedKeywords), (std::vector<std::wstring>{L"kept"}));
    // It was among the search results, so it is offered again.
    EXPECT_EQ(Names(page->m_LcAssignableKeywords), (std::vector<std::wstring>{L"NEW"}));
    // Whether the page is changed follows from comparing the assigned ids with the loaded ones, so
    // a keyword added and taken away again leaves no trace, and the label goes back to its plain
    // colour.
    EXPECT_FALSE(page->AreAssignedKeywordsChanged());
    EXPECT_EQ(page->m_stKeywords.GetTextColor(), kPropLabelColor);
    EXPECT_EQ(WindowText(page->m_stCount), L"1");
}

TEST_F(KeywordsPageTest, RemovingAKeywordNotSearchedForOffersItNowhere)
{
    CDlgPropPageKeywords* page = Open(FileWith({"ALPHA", "BETA", "GAMMA"}));
    ASSERT_NE(page, nullptr);
    // Finds just BETA, which becomes offered but stays unlisted while it is assigned.
    Search(*page, L"b");
    EXPECT_TRUE(page->m_LcAssignableKeywords.GetRows().empty()); // BETA is assigned
    Select(page->m_LcAssignedKeywords, {L"ALPHA", L"BETA"});
    page->OnPbRemoveKeywords();
    EXPECT_EQ(Names(page->m_LcAssignedKeywords), (std::vector<std::wstring>{L"GAMMA"}));
    // Both were removed, but ALPHA was not among the search results, so it appears in neither
    // list.
    EXPECT_EQ(Names(page->m_LcAssignableKeywords), (std::vector<std::wstring>{L"BETA"}));

    page->OnPbRemoveAllKeywords();
    EXPECT_TRUE(page->m_LcAssignedKeywords.GetRows().empty());
    EXPECT_TRUE(page->m_setAssignedKeywordIds.empty());
    EXPECT_FALSE(page->m_PbRemoveAll.IsWindowEnabled());
    EXPECT_EQ(WindowText(page->m_stCount), L"0");
}

// ---- Context menus ----

TEST_F(KeywordsPageTest, AContextMenuNeedsASelectionAndDefaultsForOneRow)
{
    CDlgPropPageKeywords* page = Open(FileWith({"a1", "a2"}));
    ASSERT_NE(page, nullptr);
    struct SCase
    {
        std::vector<std::wstring> selected;
        bool shown;
        UINT defaultItem;
    };
    // A default item makes sense for a single row. With two rows there is none, which the menu
    // reports as 0xFFFFFFFF.
    const SCase cases[] = {
        {{}, false, 0},
        {{L"a1"}, true, CDlgPropPageKeywords::ID_KEYWORDS_REMOVE},
        {{L"a1", L"a2"}, true, 0xFFFFFFFF},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.selected.size());
        Select(page->m_LcAssignedKeywords, c.selected);
        CMenu menu;
        CMenu* popup = nullptr;
        // The first argument picks the list: false for the assigned keywords, true for the
        // assignable ones.
        ASSERT_EQ(page->PrepareContextMenu(false, menu, popup), c.shown);
        if (!c.shown)
            continue;
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetDefaultItem(0), c.defaultItem);
        std::wstring text;
        popup->GetMenuString(CDlgPropPageKeywords::ID_KEYWORDS_REMOVE_ALL, text, MF_BYCOMMAND);
        EXPECT_EQ(text, L"Remove &all");
    }
    Select(page->m_LcAssignableKeywords, {});
    CMenu menu;
    CMenu* popup = nullptr;
    EXPECT_FALSE(page->PrepareContextMenu(true, menu, popup));
}

// ---- Applying ----

TEST_F(KeywordsPageTest, ApplyWritesTheWholeSetOnlyWhenItChanged)
{
    const CUUID uuid = FileWith({"keep", "drop"});
    CDlgPropPageKeywords* page = Open(uuid);
    ASSERT_NE(page, nullptr);
    // Unchanged: nothing is sent; the engine's set stays even when changed behind the page.
    CVDBConstants::DBERROR error;
    // The engine now holds just keep, while the page still shows keep and drop. If the unchanged
    // page wrote its set anyway, drop would come back.
    ASSERT_TRUE(engine->SetObjectKeywords(admin, uuid, Keywords({"keep"}), error));
    EXPECT_TRUE(page->OnApply());
    EXPECT_EQ(KeywordsOnServer(uuid), (std::vector<std::wstring>{L"keep"}));

    Keywords({"ADD"});
    Search(*page, L"ad");
    Select(page->m_LcAssignableKeywords, {L"ADD"});
    page->OnPbAddKeywords();
    Select(page->m_LcAssignedKeywords, {L"drop"});
    page->OnPbRemoveKeywords();
    EXPECT_TRUE(page->OnApply());
    // The page goes from keep and drop to ADD and keep, and the engine ends up with exactly that
    // set.
    EXPECT_EQ(KeywordsOnServer(uuid), (std::vector<std::wstring>{L"ADD", L"keep"}));
    // After a successful write the assigned set becomes the new starting point, so the page counts
    // as unchanged again.
    EXPECT_EQ(page->m_setLoadedKeywordIds, page->m_setAssignedKeywordIds);
    EXPECT_EQ(page->m_stKeywords.GetTextColor(), kPropLabelColor);
    EXPECT_EQ(boxes.Count(), 0u);
}

// Runs the console as a plain user, while the helpers go on creating files and keywords as the
// administrator.
class KeywordsPageOfPlainUserTest : public KeywordsPageTest
{
protected:
    void SetUp() override
    {
        // Set ahead of the inherited SetUp, so that the user is already in place when the fixture
        // builds its connection.
        consoleUser = "paul";
        KeywordsPageTest::SetUp();
    }
};

TEST_F(KeywordsPageOfPlainUserTest, TheServersRefusalKeepsThePageAsItWas)
{
    const CUUID uuid = FileWith({"mine"});
    CDlgPropPageKeywords* page = Open(uuid);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(boxes.Count(), 0u) << boxes.Last().text;
    // Gives the page a change to write; without one, applying would succeed without asking the
    // server.
    page->OnPbRemoveAllKeywords();
    ASSERT_TRUE(page->AreAssignedKeywordsChanged());
    EXPECT_FALSE(page->OnApply());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(boxes.Last().text.empty());
    EXPECT_EQ(boxes.Last().type, static_cast<UINT>(MB_ICONEXCLAMATION | MB_TOPMOST));
    // The refused change stays on the page as unsaved, and the loaded set is not replaced, so
    // applying can be tried again.
    EXPECT_TRUE(page->AreAssignedKeywordsChanged());
    EXPECT_EQ(page->m_stKeywords.GetTextColor(), kPropChangedColor);
    EXPECT_EQ(KeywordsOnServer(uuid), (std::vector<std::wstring>{L"mine"}));
}

TEST_F(KeywordsPageTest, AServerThatIsGoneIsSaidAndNothingIsDone)
{
    const CUUID uuid = FileWith({"one"});
    CDlgPropPageKeywords* page = Open(uuid);
    ASSERT_NE(page, nullptr);
    // Leaves a pending change, because applying an unchanged page sends nothing and would show no
    // message.
    page->OnPbRemoveAllKeywords();
    // The sheet's object now names no server.
    *sheet->m_vecRows.front() = CRowFiles(0, uuid, L"scene.scn", kTypeScene, 10, false);
    // Applying, searching and listing all keywords must each notice the missing server and show
    // exactly one box.
    const std::function<void()> actions[] = {
        [&] { EXPECT_FALSE(page->OnApply()); },
        [&] { Search(*page, L"o"); },
        [&] { page->OnPbGetAllKeywords(); },
    };
    for (const auto& act : actions) {
        boxes.Clear();
        act();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, L"The server is not available anymore!");
    }
    // The page had been emptied, yet the stored keyword is untouched.
    EXPECT_EQ(KeywordsOnServer(uuid), (std::vector<std::wstring>{L"one"}));
}

// ---- Drops ----

TEST_F(KeywordsPageTest, DroppedKeywordsAreAddedUpToTheLimitCountingOnlyNewOnes)
{
    std::vector<std::string> carried = Numbered("K", 18);
    CDlgPropPageKeywords* page = Open(FileWith(carried));
    ASSERT_NE(page, nullptr);
    Keywords({"new1", "new2", "new3"});
    // Five dropped, three of them assigned already: two are new, which makes twenty.
    const auto data = Dragged(Source(), {"K00", "K01", "K02", "new1", "new2"});
    EXPECT_EQ(Drop(*page, page->m_LcAssignedKeywords, *data), DROPEFFECT_NONE);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(page->m_setAssignedKeywordIds.size(), 20u);
    EXPECT_EQ(page->m_LcAssignedKeywords.GetRowCount(), 20u);
    EXPECT_TRUE(page->AreAssignedKeywordsChanged());

    // With twenty assigned, a single new keyword is already one too many.
    const auto more = Dragged(Source(), {"new3"});
    Drop(*page, page->m_LcAssignedKeywords, *more);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Only 20 keywords may be assigned!");
    EXPECT_EQ(page->m_LcAssignedKeywords.GetRowCount(), 20u);
}

TEST_F(KeywordsPageTest, AKeywordDraggedTwiceIsAddedOnce)
{
    CDlgPropPageKeywords* page = Open(FileWith({}));
    ASSERT_NE(page, nullptr);
    // Both rows carry the same id, as the second use of the name is answered from the map. The
    // list, the id set and the shown count must agree on one.
    const auto data = Dragged(Source(), {"twice", "twice"});
    Drop(*page, page->m_LcAssignedKeywords, *data);
    EXPECT_EQ(Names(page->m_LcAssignedKeywords), (std::vector<std::wstring>{L"twice"}));
    EXPECT_EQ(page->m_setAssignedKeywordIds.size(), 1u);
    EXPECT_EQ(WindowText(page->m_stCount), L"1");
}

TEST_F(KeywordsPageTest, DropsAreRefusedOrIgnoredAsTheirSourceAndPlaceSay)
{
    CDlgPropPageKeywords* page = Open(FileWith({"on"}));
    ASSERT_NE(page, nullptr);
    Keywords({"off"});
    struct SCase
    {
        const char* what;
        std::wstring source;
        std::vector<std::string> names;
        bool onAssignable;
        bool ontoOther;
        std::wstring box; // empty: none
    };
    // All cases run on the same open page, which works because none of them may change it. The
    // wrong server is the one case that is told to the user; the others are ignored silently.
    const SCase cases[] = {
        {"another server's keywords", L"Other@ELSEWHERE", {"off"}, false, false, L"Files from wrong Server!"},
        {"assignable rows back on the assignable list", Source(), {"off"}, true, false, L""},
        {"assigned rows back on the assigned list", Source(), {"on"}, false, false, L""},
        {"a window that is no list of the page", Source(), {"off"}, false, true, L""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        const auto data = Dragged(c.source, c.names);
        CVListCtrl& list = c.onAssignable ? page->m_LcAssignableKeywords : page->m_LcAssignedKeywords;
        // For the last case the assigned list's own target is used, but the drop is reported on
        // the search box.
        EXPECT_EQ(Drop(*page, list, *data, c.ontoOther ? &page->m_EdSearch : nullptr), DROPEFFECT_NONE);
        EXPECT_EQ(Names(page->m_LcAssignedKeywords), (std::vector<std::wstring>{L"on"}));
        EXPECT_TRUE(page->m_LcAssignableKeywords.GetRows().empty());
        EXPECT_FALSE(page->AreAssignedKeywordsChanged());
        if (c.box.empty()) {
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, c.box);
        }
    }
}

TEST_F(KeywordsPageTest, DroppingOnTheAssignableListRemovesAndRowsWithoutTextGetTheCachedName)
{
    CDlgPropPageKeywords* page = Open(FileWith({"first", "second"}));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(CacheKnows({"first", "second"}));
    page->OnPbGetAllKeywords(); // both offered, none listed
    // The rows carry ids without names, so the text expected below can come from the cache alone,
    // which is why the test waits for it first.
    const auto data = Dragged(Source(), {"first"}, false);
    // A drop on the assignable list works as a removal; the keyword is then listed there because
    // it is among those offered.
    Drop(*page, page->m_LcAssignableKeywords, *data);
    EXPECT_EQ(Names(page->m_LcAssignedKeywords), (std::vector<std::wstring>{L"second"}));
    EXPECT_EQ(Names(page->m_LcAssignableKeywords), (std::vector<std::wstring>{L"first"}));

    // Back again, dragged from elsewhere without its text.
    const auto back = Dragged(Source(), {"first"}, false);
    Drop(*page, page->m_LcAssignedKeywords, *back);
    EXPECT_EQ(Sorted(Names(page->m_LcAssignedKeywords)), (std::vector<std::wstring>{L"first", L"second"}));
    EXPECT_TRUE(page->m_LcAssignableKeywords.GetRows().empty());
    // The assigned set equals the loaded one again, so the round trip by dragging counts as no
    // change, just as with the buttons.
    EXPECT_FALSE(page->AreAssignedKeywordsChanged());
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
} // namespace kez::properties::test
