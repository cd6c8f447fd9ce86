/*
 * Drives the options page for watched archive folders through its controls and compares the page's
 * working options, the stored options and the message boxes with what each action should give.
 * Each test starts from a temporary tree: one folder with a real archive, one with only a fake,
 * and one path that does not exist. Folder choices are queued before Add is pressed, and applied
 * changes end in a recording receiver. User edits reach the working options first and the stored
 * set on apply, so a test that stores options directly must reopen the page to see them.
 */
#include "gui/preferences/PropPageOptionsArchivesGeneral.h"

#include "OptionsPageFixture.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "gui/preferences/WatchedFoldersReceiver.h"
#include "support/PopupTestSupport.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Archives = COptionsArchivesGeneral;
using Base = CPropPageOptionsArchivesGeneral;

// The page with the folder picker answered from a queue: a path, or cancelled.
class CTestPage : public CPropPageOptionsArchivesGeneral
{
public:
    // Static, so the queue belongs to no page instance and lasts across the tests of one process.
    // SetUp clears it; otherwise a leftover answer would be handed to the next test.
    static inline std::deque<std::optional<std::wstring>> s_answers;
    static inline int s_asked = 0;

protected:
    bool ChooseFolder(std::wstring& folder) override
    {
        ++s_asked;
        // An empty queue counts as a cancelled picker, so a call no test prepared leaves the
        // folder untouched.
        if (s_answers.empty())
            return false;
        // Copied, because pop_front destroys the element a reference would point to.
        const std::optional<std::wstring> answer = s_answers.front();
        s_answers.pop_front();
        // An empty path is not the same as no answer: it returns true with an empty folder, which
        // the special folder case relies on.
        if (answer)
            folder = *answer;
        return answer.has_value();
    }
};

// Chooses the enabled entry of the popup that starts with the text, else closes it.
void Pick(QMenu* popup, const QString& start)
{
    // Greyed entries are passed over, so asking for one ends in the close below.
    for (QAction* action : popup->actions()) {
        if (action->text().startsWith(start) && action->isEnabled()) {
            // Return triggers the active entry, so that has to be set before the key is sent.
            popup->setActiveAction(action);
            QTest::keyClick(popup, Qt::Key_Return);
            return;
        }
    }
    popup->close();
}

// Counts the calls besides keeping their sets, so a test can tell "not told" from "told with empty
// sets". The sets hold the last call only.
class CRecordingReceiver : public kez::preferences::IWatchedFoldersReceiver
{
public:
    bool IsAvailable() const override { return available; }
    void OnWatchedFoldersChanged(const std::set<std::wstring>& a, const std::set<std::wstring>& r) override
    {
        ++calls;
        added = a;
        removed = r;
    }
    // Set to false by a test that plays a missing archives window.
    bool available = true;
    int calls = 0;
    std::set<std::wstring> added, removed;
};

// Prepares folders and receiver before the base fixture runs. Its helpers act on the page by
// window messages and clicks and read results from the working copy (Working, WorkingSeconds) or
// from the stored set (Current).
class ArchivesGeneralPageTest : public kez::test::OptionsPageFixture<CTestPage, CPropSheetOptions::ePageArchivesGeneral>
{
protected:
    void SetUp() override
    {
        root = kez::test::TestEnvironment::MakeTempDir("watched");
        withArchive = Folder("with archive");
        // A real archive, because the search looks at more than the file name.
        CVDBArchive archive;
        ASSERT_TRUE(archive.Create((withArchive / "first.kza").string().c_str(), 0, nullptr));
        archive.Close();
        std::ofstream(withArchive / "notes.txt") << "x";
        withoutArchive = Folder("without archive");
        // Matches the *.kza pattern but holds plain text, so a check by extension alone would fail
        // the tests.
        std::ofstream(withoutArchive / "fake.kza") << "not an archive, only its extension is";
        // Only a path; the folder is never created.
        gone = root / "gone";
        CTestPage::s_answers.clear();
        CTestPage::s_asked = 0;
        m_previousReceiver = kez::preferences::SetWatchedFoldersReceiver(&receiver);
        // Runs last, since the tests find the page open once it is done; by then the answer queue
        // and the receiver are in place.
        OptionsPageFixture::SetUp();
    }
    void TearDown() override
    {
        // The receiver stays registered while the base fixture cleans up. The previous pointer is
        // then put back before the receiver member dies, so no dangling pointer stays registered.
        OptionsPageFixture::TearDown();
        kez::preferences::SetWatchedFoldersReceiver(m_previousReceiver);
    }
    // 300 seconds is the value the page treats as its default and shows as 5 minutes.
    void ResetOptions() override { Store({}, 300); }

    fs::path Folder(const char* name) const
    {
        fs::create_directories(root / name);
        return root / name;
    }
    static void Store(const std::vector<fs::path>& folders, unsigned int seconds)
    {
        // Starts from a fresh set, so storing replaces the earlier folders instead of adding to
        // them.
        Archives stored(HKEY_CURRENT_USER);
        for (const fs::path& folder : folders)
            stored.m_setWatchedFolders.insert(folder.wstring());
        stored.SetOptionValue<unsigned int>(Archives::idAutoCloseInSeconds, seconds);
        CKezDbManagerOptions::Instance()->SetOptionsArchivesGeneral(stored);
    }
    // Asks the manager on each call, so a check after apply sees what is stored at that moment.
    static Archives& Current() { return *CKezDbManagerOptions::Instance()->GetOptionsArchivesGeneral(); }
    static std::set<std::wstring> Paths(const Archives::WatchedFolders& folders)
    {
        return std::set<std::wstring>(folders.begin(), folders.end());
    }
    std::set<std::wstring> Working() const { return Paths(page->GetWorkingOptions().m_setWatchedFolders); }
    unsigned int WorkingSeconds() const
    {
        return page->GetWorkingOptions().GetValue<unsigned int>(Archives::idAutoCloseInSeconds);
    }
    // Looks the row up by path, so the tests do not depend on the order of the list. Gives -1 when
    // no row has the path.
    std::int64_t RowOf(const fs::path& folder) const
    {
        const CVListCtrl& list = page->GetFolderList();
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
            const auto* row = dynamic_cast<const Base::CRowFolder*>(list.GetRowAt(i));
            if (row && row->GetPath() && *row->GetPath() == folder.wstring())
                return static_cast<std::int64_t>(i);
        }
        return -1;
    }
    // The tool tip the list gets for the row when it asks the page.
    std::wstring AskedTip(std::int64_t row)
    {
        CVListCtrl::SToolTipText request;
        request.hdr.hwndFrom = page->GetFolderList().GetSafeHwnd();
        request.hdr.idFrom = Base::IDC_LC_WATCHED_FOLDERS;
        request.hdr.code = Base::kNotifyToolTipText;
        request.m_i64Row = row;
        // SendMessage returns after the page has handled the request, so the request can live on
        // the stack and its text can be read right after.
        page->SendMessage(WM_NOTIFY, Base::IDC_LC_WATCHED_FOLDERS, reinterpret_cast<LPARAM>(&request.hdr));
        return request.m_strText;
    }
    // The user clicks the folder's row.
    void Select(const fs::path& folder)
    {
        const std::int64_t row = RowOf(folder);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_GE(row, 0);
        page->GetFolderList().SetItemState(static_cast<int>(row), LVIS_SELECTED, LVIS_SELECTED);
        // The row is selected first, so the page finds the selection when it handles the click.
        Notify(static_cast<UINT>(NM_CLICK));
    }
    void Notify(UINT code)
    {
        NMHDR header{page->GetFolderList().GetSafeHwnd(), Base::IDC_LC_WATCHED_FOLDERS, code};
        page->SendMessage(WM_NOTIFY, Base::IDC_LC_WATCHED_FOLDERS, reinterpret_cast<LPARAM>(&header));
    }
    void Add(std::optional<fs::path> answer)
    {
        // Queued before the click, because the page asks for the folder while handling it. Each
        // call queues one answer; nullopt plays a cancelled picker.
        CTestPage::s_answers.push_back(answer ? std::optional<std::wstring>(answer->wstring()) : std::nullopt);
        Click(Base::IDC_PB_ADD);
    }
    // Replaces the whole text; the page takes this as an edit and updates its seconds without
    // further notice.
    void Type(UINT id, const wchar_t* text) { page->GetDlgItem(static_cast<int>(id))->SetWindowTextW(text); }
    std::wstring Text(UINT id) const
    {
        std::wstring text;
        page->GetDlgItem(static_cast<int>(id))->GetWindowText(text);
        return text;
    }

    fs::path root, withArchive, withoutArchive, gone;
    CRecordingReceiver receiver;

private:
    kez::preferences::IWatchedFoldersReceiver* m_previousReceiver = nullptr;
};

TEST_F(ArchivesGeneralPageTest, OpensUnderItsTreeNodeShowingOnlyTheWatchedFolders)
{
    EXPECT_EQ(page->m_strCaption, L"Archives::General");
    EXPECT_EQ(page->GetTreeIconId(), 921u);
    for (UINT id : {Base::IDC_GB_WATCHED_FOLDERS, Base::IDC_LC_WATCHED_FOLDERS, Base::IDC_PB_ADD, Base::IDC_PB_REMOVE})
        EXPECT_FALSE(Widget(id)->isHidden()) << id;
    // Hidden but present: the auto-close tests below still write to these controls and read them.
    for (UINT id : {Base::IDC_GB_BEHAVIOR, Base::IDC_ST_AUTO_CLOSE, Base::IDC_ED_AUTO_CLOSE,
                    Base::IDC_CB_AUTO_CLOSE_UNIT, Base::IDC_PB_SET_DEFAULT})
        EXPECT_TRUE(Widget(id)->isHidden()) << id;
    EXPECT_EQ(page->GetFolderList().GetRowCount(), 0u);
    EXPECT_FALSE(Enabled(Base::IDC_PB_REMOVE));
    EXPECT_FALSE(ApplyEnabled());
}

TEST_F(ArchivesGeneralPageTest, EachFolderShowsWhetherItIsReachableAndHoldsAnArchive)
{
    Store({withArchive, withoutArchive, gone}, 300);
    Reopen();
    // An empty tip marks a folder with nothing to report. The tips are held as wstring so that
    // texts are compared, not pointers.
    const struct
    {
        fs::path folder;
        std::wstring tip;
    } cases[] = {
        {withArchive, L""},
        {withoutArchive, Base::kTipNoArchive},
        {gone, Base::kTipNotAccessible},
    };
    ASSERT_EQ(page->GetFolderList().GetRowCount(), 3u);
    for (const auto& c : cases) {
        const std::int64_t row = RowOf(c.folder);
        ASSERT_GE(row, 0) << c.folder;
        EXPECT_EQ(AskedTip(row), c.tip) << c.folder;
    }
    // The page never drops a folder by itself.
    EXPECT_EQ(Working(), Paths(Current().m_setWatchedFolders));
    // Checking the folders is not an edit, so there is nothing to apply.
    EXPECT_FALSE(ApplyEnabled());
}

TEST_F(ArchivesGeneralPageTest, TheSearcherStopsAtTheFirstRealArchive)
{
    CVKez3ArchiveSearcher searcher;
    EXPECT_EQ(searcher.GetPattern(), L"*.kza");
    EXPECT_TRUE(searcher.HasArchive(withArchive.wstring()));
    // The abort flag shows that the search ended early, at the first hit.
    EXPECT_TRUE(searcher.IsAborted());
    EXPECT_FALSE(searcher.HasArchive(withoutArchive.wstring()));
    EXPECT_FALSE(searcher.HasArchive(gone.wstring()));
    // The flag belongs to the latest search: it was true after the first one and is false again
    // after searches that found nothing.
    EXPECT_FALSE(searcher.IsAborted());
}

TEST_F(ArchivesGeneralPageTest, AutoCloseShowsWholeUnitsAndReplacesOddValues)
{
    // The largest unit that divides the seconds evenly is shown. 7200 is 2 hours; 5400 is 1.5
    // hours, so it becomes 90 minutes; 90 is 1.5 minutes and has no whole unit, so it is replaced
    // by 300, and so is 0.
    const struct
    {
        unsigned int stored;
        std::wstring value;
        std::wstring unit;
        unsigned int afterwards;
    } cases[] = {
        {7200, L"2", L"Hours", 7200}, {120, L"2", L"Minutes", 120}, {5400, L"90", L"Minutes", 5400},
        {90, L"5", L"Minutes", 300},  {0, L"5", L"Minutes", 300},
    };
    for (const auto& c : cases) {
        Store({}, c.stored);
        Reopen();
        EXPECT_EQ(Text(Base::IDC_ED_AUTO_CLOSE), c.value) << c.stored;
        EXPECT_EQ(SelectedText(Base::IDC_CB_AUTO_CLOSE_UNIT), c.unit) << c.stored;
        EXPECT_EQ(WorkingSeconds(), c.afterwards) << c.stored;
        // An odd value is stored as the default at once.
        EXPECT_EQ(Current().GetValue<unsigned int>(Archives::idAutoCloseInSeconds), c.afterwards) << c.stored;
        // The replacement is in the working and the stored set alike, so the page does not count
        // as changed.
        EXPECT_FALSE(ApplyEnabled()) << c.stored;
    }
}

TEST_F(ArchivesGeneralPageTest, EditingAutoCloseSetsSecondsAndSetDefaultKeepsTheFolders)
{
    Store({withArchive}, 300);
    Reopen();
    EXPECT_FALSE(Enabled(Base::IDC_PB_SET_DEFAULT));
    // The number stays and only its unit changes: 5 minutes become 5 hours, or 18000 seconds.
    Choose(Base::IDC_CB_AUTO_CLOSE_UNIT, 0); // "Hours"
    EXPECT_EQ(WorkingSeconds(), 5u * 3600);
    Type(Base::IDC_ED_AUTO_CLOSE, L"3");
    EXPECT_EQ(WorkingSeconds(), 3u * 3600);
    EXPECT_TRUE(Enabled(Base::IDC_PB_SET_DEFAULT));
    EXPECT_TRUE(ApplyEnabled());

    // The button is hidden, so its command goes to the page as a message.
    page->SendMessage(WM_COMMAND, Base::IDC_PB_SET_DEFAULT, 0);
    EXPECT_EQ(WorkingSeconds(), 300u);
    EXPECT_EQ(Text(Base::IDC_ED_AUTO_CLOSE), L"5");
    EXPECT_EQ(SelectedText(Base::IDC_CB_AUTO_CLOSE_UNIT), L"Minutes");
    // Only the time goes back to its default; the watched folders are not part of that.
    EXPECT_EQ(Working(), (std::set<std::wstring>{withArchive.wstring()}));
    EXPECT_FALSE(Enabled(Base::IDC_PB_SET_DEFAULT));
}

TEST_F(ArchivesGeneralPageTest, AddingAFolderChecksTheChoice)
{
    Store({withArchive}, 300);
    Reopen();
    // The link leads to an existing folder that is not watched yet, so it can only be refused for
    // being a link.
    const fs::path link = root / "link";
    fs::create_directory_symlink(withoutArchive, link);
    const fs::path file = root / "plain.txt";
    std::ofstream(file) << "x";
    std::string upper = withArchive.string();
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only the last case changes the set. The upper-case path need not exist on a case-sensitive
    // file system, so expecting the duplicate message also fixes that the duplicate check comes
    // before the one for existence.
    const struct
    {
        const char* name;
        std::optional<fs::path> answer;
        const wchar_t* message; // null: none
        bool added;
    } cases[] = {
        {"cancelled", std::nullopt, nullptr, false},
        {"special folder", fs::path(), Base::kMsgSpecialFolder, false},
        {"same folder in other letter case", fs::path(upper), Base::kMsgDuplicate, false},
        {"missing folder", gone, Base::kMsgNoFolder, false},
        {"a file", file, Base::kMsgNoFolder, false},
        {"a link", link, Base::kMsgLink, false},
        {"a new folder", withoutArchive, nullptr, true},
    };
    for (const auto& c : cases) {
        const std::set<std::wstring> before = Working();
        // Boxes of the case before would spoil the count.
        boxes.Clear();
        Add(c.answer);
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 1u) << c.name;
            EXPECT_EQ(boxes.Last().text, c.message) << c.name;
        } else {
            EXPECT_EQ(boxes.Count(), 0u) << c.name;
        }
        std::set<std::wstring> expected = before;
        if (c.added && c.answer)
            expected.insert(c.answer->wstring());
        EXPECT_EQ(Working(), expected) << c.name;
        EXPECT_EQ(page->GetFolderList().GetRowCount(), expected.size()) << c.name;
    }
    // The new row has its state at once, without reopening the page.
    EXPECT_EQ(AskedTip(RowOf(withoutArchive)), Base::kTipNoArchive);
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(ArchivesGeneralPageTest, AnUnreadableFolderIsRefusedAndShownUnreachable)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every folder";
    const fs::path locked = Folder("locked");
    // The folder exists but cannot be listed, which differs from a missing one.
    fs::permissions(locked, fs::perms::none);
    Add(locked);
    EXPECT_EQ(boxes.Last().text, Base::kMsgUnreadable);
    EXPECT_TRUE(Working().empty());
    // Storing directly goes round the check made on adding, so the page has to show a folder it
    // would have refused.
    Store({locked}, 300);
    Reopen();
    EXPECT_EQ(AskedTip(RowOf(locked)), Base::kTipNotAccessible);
    // Gives the rights back so that the temporary tree can be cleared.
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(ArchivesGeneralPageTest, RemovingTakesTheSelectedFolders)
{
    Store({withArchive, withoutArchive, gone}, 300);
    Reopen();
    EXPECT_FALSE(Enabled(Base::IDC_PB_REMOVE));
    Select(gone);
    EXPECT_TRUE(Enabled(Base::IDC_PB_REMOVE));
    Click(Base::IDC_PB_REMOVE);
    EXPECT_EQ(Working(), (std::set<std::wstring>{withArchive.wstring(), withoutArchive.wstring()}));
    // The selection went with the removed row, so the button is grey again.
    EXPECT_FALSE(Enabled(Base::IDC_PB_REMOVE));

    // The Del key of the list; with nothing selected it removes nothing.
    Notify(Base::kNotifyDeleteKey);
    EXPECT_EQ(Working().size(), 2u);
    Select(withArchive);
    Notify(Base::kNotifyDeleteKey);
    EXPECT_EQ(Working(), (std::set<std::wstring>{withoutArchive.wstring()}));
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(ArchivesGeneralPageTest, TheListMenuAddsAndRemovesGreyedWithoutSelection)
{
    Store({withArchive, gone}, 300);
    Reopen();
    // A right click into the list, then "Add..." from its menu.
    std::map<std::wstring, bool> states;
    // Registered before the click, as the callback has to be waiting when the popup shows. It
    // notes the entry states before Pick closes the menu.
    kez::ui::test::WhenPopupShows([&states](QMenu* popup) {
        states = kez::ui::test::PopupEntryStates(*popup);
        Pick(popup, QStringLiteral("&Add"));
    });
    ASSERT_EQ(page->GetFolderList().GetSelectedCount(), 0u);
    CTestPage::s_answers.push_back(withoutArchive.wstring());
    QWidget* list = Widget(Base::IDC_LC_WATCHED_FOLDERS);
    QWidget* target = list;
    // An item view gets its mouse and context menu events through the viewport, so the event goes
    // there if the list contains such a view.
    if (auto* view = list->findChild<QAbstractItemView*>())
        target = view->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &event);
    // The condition is never true, so the event loop runs for its full limit and the popup can be
    // answered.
    kez::ui::test::RunLoopUntil([] { return false; }, 20);
    ASSERT_EQ(states.size(), 2u);
    // With nothing selected the Add entry is enabled and the other one is not.
    for (const auto& [text, enabled] : states)
        EXPECT_EQ(enabled, text.starts_with(L"&Add")) << std::string(text.begin(), text.end());
    EXPECT_EQ(Working().size(), 3u);

    // With a row selected "Remove selected" takes it.
    Select(gone);
    kez::ui::test::WhenPopupShows([](QMenu* popup) { Pick(popup, QStringLiteral("&Remove")); });
    // This time the page gets the message itself, with the list named as the window that was
    // clicked.
    page->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(page->GetFolderList().GetSafeHwnd()),
                      MAKELPARAM(10, 10));
    kez::ui::test::RunLoopUntil([] { return false; }, 20);
    EXPECT_EQ(Working(), (std::set<std::wstring>{withArchive.wstring(), withoutArchive.wstring()}));
}

TEST_F(ArchivesGeneralPageTest, ApplyStoresTheFoldersAndTellsTheArchivesWindowTheChanges)
{
    Store({withArchive, gone}, 300);
    Reopen();
    Select(gone);
    Click(Base::IDC_PB_REMOVE);
    Add(withoutArchive);
    PressApply();
    EXPECT_EQ(Paths(Current().m_setWatchedFolders),
              (std::set<std::wstring>{withArchive.wstring(), withoutArchive.wstring()}));
    // One apply gives one call, with the added and the removed folder together.
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(receiver.added, (std::set<std::wstring>{withoutArchive.wstring()}));
    EXPECT_EQ(receiver.removed, (std::set<std::wstring>{gone.wstring()}));
    EXPECT_FALSE(ApplyEnabled());

    // A change of the time alone tells nothing.
    Type(Base::IDC_ED_AUTO_CLOSE, L"7");
    PressApply();
    // 7 minutes are 420 seconds.
    EXPECT_EQ(Current().GetValue<unsigned int>(Archives::idAutoCloseInSeconds), 420u);
    EXPECT_EQ(receiver.calls, 1);

    // Without an archives window the folders are stored all the same.
    receiver.available = false;
    Select(withArchive);
    Click(Base::IDC_PB_REMOVE);
    PressApply();
    EXPECT_EQ(Paths(Current().m_setWatchedFolders), (std::set<std::wstring>{withoutArchive.wstring()}));
    // The folders did change here, yet the count stays at 1 because the receiver reports itself
    // unavailable.
    EXPECT_EQ(receiver.calls, 1);
}

TEST_F(ArchivesGeneralPageTest, CancelKeepsTheStoredFolders)
{
    Store({withArchive}, 300);
    Reopen();
    Add(withoutArchive);
    Select(withArchive);
    Click(Base::IDC_PB_REMOVE);
    EXPECT_EQ(Working(), (std::set<std::wstring>{withoutArchive.wstring()}));
    auto* cancel = dynamic_cast<CButton*>(sheet->GetDlgItem(IDCANCEL));
    ASSERT_NE(cancel, nullptr);
    cancel->Button()->click();
    EXPECT_EQ(Paths(Current().m_setWatchedFolders), (std::set<std::wstring>{withArchive.wstring()}));
    EXPECT_EQ(receiver.calls, 0);
    // The reopened page loads from the stored set, which shows that the edits were dropped with
    // the old page.
    Reopen();
    EXPECT_EQ(Working(), (std::set<std::wstring>{withArchive.wstring()}));
}

TEST_F(ArchivesGeneralPageTest, LabelsAreNotClipped)
{
    int checked = 0;
    for (CWnd* child : page->GetChildren()) {
        QWidget* widget = child->GetWidget();
        // Leaves out children without a widget and those that are not buttons, such as lists and
        // edit fields.
        if (!widget || !qobject_cast<QAbstractButton*>(widget))
            continue;
        ++checked;
        // The size hint is the width the button needs for its label in the current font and style.
        EXPECT_LE(widget->sizeHint().width(), widget->width()) << child->GetDlgCtrlID();
    }
    // Keeps the test from passing when the loop finds no buttons to measure.
    EXPECT_GE(checked, 3);
}

} // namespace
