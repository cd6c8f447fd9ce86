/*
 * Adds keywords to files and removes them through action log windows, then checks the entries, the
 * notifications and the keyword lists on the server. Keywords come either from the caller or from
 * a modal dialog; OpenActionLog does not return while that dialog is up, so a timer-driven helper
 * has to exist beforehand to answer it. The fixture creates keywords K1 to K21 and maps their
 * names to the ids the server gave them. A run reads an object's current keywords, merges or
 * removes the chosen ones and writes the list back, so changes made between opening and running
 * count.
 */
#include "gui/actionlog/ActionLogWorkersKeywords.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/platform/win/Messages.h"
#include "gui/actionlog/ActionLogExploreOperations.h"
#include "gui/actionlog/DlgAssignKeywords.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/platform/ui/Wnd.h"
#include "support/RecordingWindowTarget.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>

namespace kez::actionlog::test {
namespace {

using kez::explore::EExploreOperation;

// Answers every keyword dialog that shows with act (null: cancel it) and records its title
// and the names it offers.
class KeywordDialogs
{
public:
    using Act = std::function<void(CDlgAssignKeywords&)>;

    // The timer fires inside the dialog's own event loop, which is how a dialog gets answered
    // while the test is blocked in OpenActionLog. The connection captures this, and the timer is a
    // member, so polling ends with the object. Keep only one instance alive at a time, or both
    // would try to answer the same dialog.
    explicit KeywordDialogs(Act act = nullptr) : m_act(std::move(act))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start(10);
    }

    std::vector<std::wstring> titles;
    std::vector<std::vector<std::wstring>> offered;

private:
    // Handles a dialog once, on the first tick that finds it visible. Ticks with no keyword dialog
    // on top reset the memory, so a later dialog is handled again.
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        const HWND hwnd = modal ? kez::ui::WindowFromWidget(modal) : nullptr;
        auto* dialog = hwnd ? dynamic_cast<CDlgAssignKeywords*>(CWnd::FromHandlePermanent(hwnd)) : nullptr;
        if (!dialog || !modal->isVisible()) {
            m_last = nullptr; // the next dialog may take the same address
            return;
        }
        // The dialog may still be up on later ticks; answering it twice would record its title
        // twice.
        if (dialog == m_last)
            return;
        // Set before the dialog is answered, so a tick that arrives while the answer itself pumps
        // events returns early.
        m_last = dialog;
        std::wstring title;
        dialog->GetWindowText(title);
        titles.push_back(title);
        std::vector<std::wstring> names;
        // Read before the answer runs, so the names are what the dialog offers by itself, without
        // the results of a search that Choose makes.
        for (std::size_t i = 0; i < dialog->GetList().GetRowCount(); ++i)
            names.push_back(dynamic_cast<const CRowKeyword*>(dialog->GetList().GetRowAt(i))->GetKeyword());
        offered.push_back(names);
        if (m_act)
            m_act(*dialog);
        else
            dialog->OnPbCancel();
    }

    Act m_act;
    QTimer m_poll;
    CDlgAssignKeywords* m_last = nullptr;
};

// Searches for every keyword, checks the named ones and confirms.
KeywordDialogs::Act Choose(std::vector<std::wstring> names)
{
    // Captures the names by value, because the function runs later, when the dialog shows. A name
    // that the list lacks is skipped without a message and shows up only in the test's later
    // checks.
    return [names](CDlgAssignKeywords& dialog) {
        // In add mode the rows come from a search, so it has to be made before the loop over the
        // list. In remove mode the list already holds the keywords that the files carry.
        if (dialog.IsAddMode())
            dialog.GetSearchEdit().SetWindowText(L"*");
        for (std::size_t i = 0; i < dialog.GetList().GetRowCount(); ++i) {
            const auto* row = dynamic_cast<const CRowKeyword*>(dialog.GetList().GetRowAt(i));
            if (std::find(names.begin(), names.end(), row->GetKeyword()) != names.end())
                dialog.GetList().SetRowCheck(i, true);
        }
        dialog.OnPbAssign();
    };
}

// Provides the keywords and short helpers that turn names into ids and read or write the list of
// an object.
class KeywordWorkersTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {"CActionLogWorkerAssignKeywordsRowFiles", "CActionLogWorkerUnAssignKeywordsRowFiles"};
        // One keyword more than the 20 an object may carry, so that the limit can be exceeded.
        for (int i = 1; i <= 21; ++i) {
            const std::string name = "K" + std::to_string(i);
            CVDBConstants::DBERROR error;
            std::int16_t id = 0;
            ASSERT_TRUE(engine->AddKeyword(admin, name, id, error)) << error.GetText();
            // The server chooses the ids, so the tests refer to keywords by name and look the id
            // up here.
            ids[name] = id;
        }
    }

    // Keeps the order of the names given. An unknown name makes at() throw, so a typing error
    // cannot pass as an empty list.
    std::vector<std::int16_t> Ids(std::initializer_list<const char*> names)
    {
        std::vector<std::int16_t> result;
        for (const char* name : names)
            result.push_back(ids.at(name));
        return result;
    }
    // Counts by number, not by map order, which would put K10 before K2. FirstIds(20) gives K1 to
    // K20, and 21 is the highest count that SetUp provides for.
    std::vector<std::int16_t> FirstIds(int count)
    {
        std::vector<std::int16_t> result;
        for (int i = 1; i <= count; ++i)
            result.push_back(ids.at("K" + std::to_string(i)));
        return result;
    }
    // The form in which a caller hands keywords to OpenActionLog, with id and name together.
    std::vector<CVKeyword> Keywords(std::initializer_list<const char*> names)
    {
        std::vector<CVKeyword> result;
        for (const char* name : names)
            result.emplace_back(ids.at(name), name);
        return result;
    }
    // Writes the starting list directly on the server, past the workers. A failed assertion leaves
    // only this helper, and the test itself goes on.
    void Carry(const CUUID& uuid, const std::vector<std::int16_t>& keywords)
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->SetObjectKeywords(admin, uuid, keywords, error)) << error.GetText();
    }
    // Sorted by id, so comparisons do not depend on the order in which the server keeps the list.
    // Expected lists of several ids go through Sorted as well, since the order of names need not
    // be the order of ids.
    std::vector<std::int16_t> Carried(const CUUID& uuid)
    {
        std::vector<std::int16_t> keywords = Object(uuid).keywords;
        std::sort(keywords.begin(), keywords.end());
        return keywords;
    }
    static std::vector<std::int16_t> Sorted(std::vector<std::int16_t> keywords)
    {
        std::sort(keywords.begin(), keywords.end());
        return keywords;
    }
    // Number of open windows of a worker type; the list of windows itself is dropped.
    static std::size_t Windows(const char* worker)
    {
        std::vector<CDlgActionLog*> windows;
        return CDlgActionLog::FindByWorkerType(worker, windows);
    }
    // The pointers are borrowed: the rows must outlive their use by the window.
    static std::vector<CRow*> Items(const std::vector<std::unique_ptr<CRowFiles>>& rows)
    {
        std::vector<CRow*> items;
        for (const auto& row : rows)
            items.push_back(row.get());
        return items;
    }

    std::map<std::string, std::int16_t> ids;
};

// Holds copies, as the handler deletes the originals before it returns.
struct Notice
{
    UINT message;
    CUUID uuid;
    std::vector<std::int16_t> ids;
};

// A window that keeps the keyword notifications it gets, deleting their heap parameters.
struct NoticeWindow
{
    NoticeWindow()
    {
        // The handler captures this, so the object must stay where it was created; the tests use
        // it as a local variable.
        target = std::make_shared<kez::test::RecordingWindowTarget>([this](const MSG& msg) -> LRESULT {
            std::unique_ptr<CUUID> uuid(reinterpret_cast<CUUID*>(msg.wParam));
            // The lParam carries a second heap object, the list of keyword ids. Both are owned
            // here and freed after their values were copied into notices.
            std::unique_ptr<std::vector<std::int16_t>> list(reinterpret_cast<std::vector<std::int16_t>*>(msg.lParam));
            notices.push_back({msg.message, *uuid, *list});
            return 0;
        });
        hwnd = kez::win::CreateWindowHandle(target);
    }
    ~NoticeWindow()
    {
        // Taken off the notify list first, so that no log window keeps a handle that the next line
        // destroys.
        CDlgActionLog::RemoveNotifyWindow(hwnd);
        kez::win::DestroyWindowHandle(hwnd);
    }

    std::shared_ptr<kez::test::RecordingWindowTarget> target;
    HWND hwnd = nullptr;
    std::vector<Notice> notices;
};

TEST_F(KeywordWorkersTest, AddingMergesTheChosenKeywordsAndSkipsContainers)
{
    const CUUID a = AddFile("a.scn");
    const CUUID b = AddFile("b.scn");
    const CUUID sub = AddContainer(folder, "sub", CRowFiles::kTypeFolder);
    const CUUID project = AddContainer(folder, "proj", CRowFiles::kTypeProject);
    // K1 is already carried and is also chosen below, so the merge must not store it twice: K3, K1
    // plus K2, K1 gives three keywords, not four.
    Carry(a, Ids({"K3", "K1"}));
    std::vector<std::unique_ptr<CRowFiles>> rows;
    rows.push_back(Row(a, L"a.scn"));
    rows.push_back(Row(b, L"b.scn"));
    rows.push_back(Row(sub, L"sub", CRowFiles::kTypeFolder));
    rows.push_back(Row(project, L"proj", CRowFiles::kTypeProject));
    NoticeWindow notify;
    // Has to exist before OpenActionLog, which gets a null keyword pointer and therefore shows the
    // dialog.
    KeywordDialogs dialogs(Choose({L"K2", L"K1"}));
    CDlgActionLog* window = CActionLogWorkerAssignKeywordsRowFiles::OpenActionLog(serverId, Items(rows), nullptr,
                                                                                  nullptr, true, notify.hwnd);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(dialogs.titles, (std::vector<std::wstring>{L"Add keywords to multiple files..."}));
    std::wstring title;
    window->GetWindowText(title);
    EXPECT_EQ(title.rfind(L"Add keywords... (on server '", 0), 0u);
    ASSERT_EQ(window->GetEntryCount(), 4u);
    // The names appear in the order of the dialog's list, not in the order K2, K1 in which they
    // were asked for.
    EXPECT_EQ(CellText(*window, 0, CActionLogWorkerKeywordsBase::kColKeywordSet), L"K1;K2");
    EXPECT_EQ(window->GetList().GetColumn(CActionLogWorkerKeywordsBase::kColKeywordSet)->m_strName,
              L"Keywords to assign");
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Keywords were added successfully!");
    EXPECT_EQ(Info(*window, 1), L"Keywords were added successfully!");
    EXPECT_EQ(Info(*window, 2), L"Keywords were not added! (Reason: Folders cannot have keywords!)");
    EXPECT_EQ(Info(*window, 3), L"Keywords were not added! (Reason: Projects cannot have keywords!)");
    // Both containers count as failed here, unlike the folders in the check-out and lock windows,
    // whose entries end as succeeded.
    EXPECT_EQ(window->GetFailedTotal(), 2u);
    EXPECT_EQ(Carried(a), Sorted(Ids({"K1", "K2", "K3"})));
    EXPECT_EQ(Carried(b), Sorted(Ids({"K1", "K2"})));
    notify.target->DeliverAll();
    // One notification per changed file; the containers send none.
    ASSERT_EQ(notify.notices.size(), 2u);
    const UINT message =
        ::RegisterWindowMessageW(L"KezDbManagerCActionLogWorkerAssignKeywordsRowFilesKeywordsAssigned");
    EXPECT_EQ(notify.notices[0].message, message);
    EXPECT_EQ(notify.notices[0].uuid, a);
    // The message carries the full list after the change, not just the added keywords. It is
    // compared without sorting, so the ids have to arrive in ascending order.
    EXPECT_EQ(notify.notices[0].ids, Sorted(Ids({"K1", "K2", "K3"})));
    EXPECT_EQ(notify.notices[1].uuid, b);
}

// The limit applies to the merged list, so keywords that the file already carries do not count
// twice. An addition that would exceed it is refused as a whole.
TEST_F(KeywordWorkersTest, AnObjectCarriesAtMostTwentyKeywords)
{
    struct Case
    {
        const char* label;
        std::vector<std::int16_t> carried;
        std::vector<CVKeyword> added;
        bool ok;
        // List expected on the server after the run; for a refused addition it equals the list
        // before.
        std::vector<std::int16_t> after;
    };
    std::vector<std::int16_t> twenty = FirstIds(20);
    const std::vector<std::int16_t> eighteen(twenty.begin(), twenty.begin() + 18);
    std::vector<std::int16_t> nineteen = eighteen;
    nineteen.push_back(ids.at("K21"));
    // The sums behind the cases: 18 + 3 new = 21 is refused; 18 + 2 = 20 just fits; K18 is carried
    // already, so 18 + 3 also ends at 20; two keywords added again stay 2; 20 + 1 = 21 is refused.
    const Case cases[] = {
        {"18 and 3 new", eighteen, Keywords({"K19", "K20", "K21"}), false, Sorted(eighteen)},
        {"18 and 2 new", eighteen, Keywords({"K19", "K20"}), true, Sorted(twenty)},
        {"18 and 3, one carried", eighteen, Keywords({"K18", "K19", "K20"}), true, Sorted(twenty)},
        {"all carried already", Ids({"K2", "K1"}), Keywords({"K1", "K2"}), true, Sorted(Ids({"K1", "K2"}))},
        {"20 and 1 new", twenty, Keywords({"K21"}), false, Sorted(twenty)},
    };
    KeywordDialogs dialogs; // a drop shows no dialog
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CUUID file = AddFile("limit" + std::to_string(index++) + ".scn");
        Carry(file, c.carried);
        const auto row = Row(file, L"limit.scn");
        // A keyword list passed by pointer replaces the dialog.
        CDlgActionLog* window = CActionLogWorkerAssignKeywordsRowFiles::OpenActionLog(serverId, {row.get()}, &c.added,
                                                                                      nullptr, true, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->GetEntryCount(), 1u);
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Info(*window, 0), c.ok ? L"Keywords were added successfully!"
                                         : L"Keywords were not added (Reason: The maximum number of possible keywords "
                                           L"would have been transgressed!");
        EXPECT_EQ(Carried(file), c.after);
        // A second opening of the same worker type joins a window that is still open, so it has to
        // go for the next case to find exactly one entry.
        window->DestroyWindow();
    }
    EXPECT_TRUE(dialogs.titles.empty());
}

TEST_F(KeywordWorkersTest, TwoOpeningsIntoOneWindowKeepTheirOwnKeywords)
{
    // Routes explorer requests to the action log windows for this test. The former handler is kept
    // and put back below, so that other tests are not affected.
    kez::explore::IExploreOperations* previous = InstallActionLogExploreOperations();
    const CUUID a = AddFile("first.scn");
    const CUUID b = AddFile("second.scn");
    const auto rowA = Row(a, L"first.scn");
    const auto rowB = Row(b, L"second.scn");
    KeywordDialogs dialogs;
    struct Opening
    {
        CRowFiles* row;
        const char* keyword;
    };
    // Two separate requests, each with its own row and keyword, as two drops by the user would
    // make.
    for (const Opening& opening : {Opening{rowA.get(), "K1"}, Opening{rowB.get(), "K2"}}) {
        // Dropped keyword rows, as the list hands them over.
        CRowKeyword dropped(static_cast<unsigned short>(ids.at(opening.keyword)));
        // Widens exactly two characters, which fits K1 and K2 but would cut K10 short.
        dropped.InsertKeyword(std::wstring(opening.keyword, opening.keyword + 2));
        kez::explore::SExploreOperationRequest request;
        request.operation = EExploreOperation::eAssignKeywords;
        request.serverId = serverId;
        request.rows = {opening.row};
        // The dropped row lives only until the end of this pass, while the run comes later, so the
        // entries must have taken over what they need by then.
        request.keywords = {&dropped};
        EXPECT_TRUE(kez::explore::GetExploreOperations().IsAvailable(request.operation));
        EXPECT_TRUE(kez::explore::OpenOrReport(request));
    }
    kez::explore::SetExploreOperations(previous);
    EXPECT_TRUE(dialogs.titles.empty());
    std::vector<CDlgActionLog*> windows;
    // Both requests ended up in a single window, the second one as a further entry.
    ASSERT_EQ(CDlgActionLog::FindByWorkerType("CActionLogWorkerAssignKeywordsRowFiles", windows), 1u);
    CDlgActionLog& window = *windows[0];
    ASSERT_EQ(window.GetEntryCount(), 2u);
    // The keyword set belongs to the entry and not to the window; otherwise the second opening
    // would change what the first file gets.
    EXPECT_EQ(CellText(window, 0, CActionLogWorkerKeywordsBase::kColKeywordSet), L"K1");
    EXPECT_EQ(CellText(window, 1, CActionLogWorkerKeywordsBase::kColKeywordSet), L"K2");
    ASSERT_TRUE(Run(window));
    EXPECT_EQ(window.GetFailedTotal(), 0u);
    EXPECT_EQ(Carried(a), Ids({"K1"}));
    EXPECT_EQ(Carried(b), Ids({"K2"}));
}

TEST_F(KeywordWorkersTest, RemovingOffersTheCarriedKeywordsAndKeepsTheOthers)
{
    kez::explore::IExploreOperations* previous = InstallActionLogExploreOperations();
    const CUUID a = AddFile("a.scn");
    const CUUID b = AddFile("b.scn");
    const CUUID sub = AddContainer(folder, "sub", CRowFiles::kTypeFolder);
    // The two lists overlap in K3, so the dialog must offer four keywords and not five.
    Carry(a, Ids({"K1", "K2", "K3"}));
    Carry(b, Ids({"K3", "K4"}));
    std::vector<std::unique_ptr<CRowFiles>> rows;
    rows.push_back(Row(a, L"a.scn"));
    rows.push_back(Row(b, L"b.scn"));
    rows.push_back(Row(sub, L"sub", CRowFiles::kTypeFolder));
    NoticeWindow notify;
    // K2 is carried by a alone, which lets the test see what happens to a file that lacks the
    // removed keyword.
    KeywordDialogs dialogs(Choose({L"K2"}));
    kez::explore::SExploreOperationRequest request;
    request.operation = EExploreOperation::eUnassignKeywords;
    request.serverId = serverId;
    request.rows = Items(rows);
    request.notifyWindow = notify.hwnd;
    EXPECT_TRUE(kez::explore::OpenOrReport(request));
    kez::explore::SetExploreOperations(previous);
    ASSERT_EQ(dialogs.titles, (std::vector<std::wstring>{L"Remove keywords from multiple files..."}));
    // The union of both files' keywords with K3 listed once; the folder adds nothing to it.
    EXPECT_EQ(dialogs.offered[0], (std::vector<std::wstring>{L"K1", L"K2", L"K3", L"K4"}));
    std::vector<CDlgActionLog*> windows;
    ASSERT_EQ(CDlgActionLog::FindByWorkerType("CActionLogWorkerUnAssignKeywordsRowFiles", windows), 1u);
    CDlgActionLog& window = *windows[0];
    ASSERT_EQ(window.GetEntryCount(), 3u);
    EXPECT_EQ(CellText(window, 1, CActionLogWorkerKeywordsBase::kColKeywordSet), L"K2");
    ASSERT_TRUE(Run(window));
    EXPECT_EQ(Info(window, 0), L"Keywords were removed successfully!");
    // b does not carry K2: its list is written back as it was.
    EXPECT_EQ(Info(window, 1), L"Keywords were removed successfully!");
    EXPECT_EQ(Info(window, 2), L"Keywords were not removed! (Reason: Folders cannot have keywords!)");
    EXPECT_EQ(Carried(a), Sorted(Ids({"K1", "K3"})));
    EXPECT_EQ(Carried(b), Sorted(Ids({"K3", "K4"})));
    notify.target->DeliverAll();
    // File b is notified too, although its list did not change, because its entry was processed
    // with success.
    ASSERT_EQ(notify.notices.size(), 2u);
    EXPECT_EQ(notify.notices[0].message,
              ::RegisterWindowMessageW(L"KezDbManagerCActionLogWorkerUnAssignKeywordsRowFilesKeywordsUnAssigned"));
    EXPECT_EQ(notify.notices[0].uuid, a);
    // The message carries the keywords that remain, not the removed ones. Sorted on both sides, so
    // this check does not depend on their order.
    EXPECT_EQ(Sorted(notify.notices[0].ids), Sorted(Ids({"K1", "K3"})));
    EXPECT_EQ(Sorted(notify.notices[1].ids), Sorted(Ids({"K3", "K4"})));
}

// With nothing to remove there is no dialog and no window, only one message box. Its text names
// the file when one is selected and speaks of files in general when there are more.
TEST_F(KeywordWorkersTest, RemovingFromObjectsWithoutKeywordsSaysSoAndClosesTheWindow)
{
    struct Case
    {
        const char* label;
        std::size_t files;
        std::wstring text;
    };
    const Case cases[] = {
        {"one file", 1, L"The selected file 'bare0.scn'\ndoes not have any keywords assigned which could be removed!"},
        {"several files", 2, L"The selected files do not have any keywords assigned which could be removed!"},
    };
    KeywordDialogs dialogs;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::unique_ptr<CRowFiles>> rows;
        for (std::size_t i = 0; i < c.files; ++i) {
            // The counter runs on across the cases: the first uses bare0.scn, which its expected
            // text names, and the second bare1.scn and bare2.scn.
            const std::string name = "bare" + std::to_string(index++) + ".scn";
            rows.push_back(Row(AddFile(name), std::wstring(name.begin(), name.end())));
        }
        // The fixture collects boxes over the whole test, so the count of one below needs a fresh
        // start per case.
        boxes.Clear();
        EXPECT_EQ(
            CActionLogWorkerUnAssignKeywordsRowFiles::OpenActionLog(serverId, Items(rows), nullptr, true, nullptr),
            nullptr);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, c.text);
        // The refusal must not leave an empty window behind.
        EXPECT_EQ(Windows("CActionLogWorkerUnAssignKeywordsRowFiles"), 0u);
    }
    EXPECT_TRUE(dialogs.titles.empty());
}

TEST_F(KeywordWorkersTest, AnObjectThatIsGoneFailsOnlyItsOwnEntry)
{
    const CUUID a = AddFile("a.scn");
    const CUUID b = AddFile("b.scn");
    const CUUID gone = AddFile("gone.scn");
    Carry(a, Ids({"K1", "K2"}));
    Carry(b, Ids({"K1"}));
    Carry(gone, Ids({"K7"}));
    // Deletes an object on the server while the rows that refer to it stay as they are.
    const auto remove = [&](const CUUID& uuid) {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(engine->Remove(admin, uuid, CUUID(), error)) << error.GetText();
    };
    std::vector<std::unique_ptr<CRowFiles>> rows;
    rows.push_back(Row(a, L"a.scn"));
    rows.push_back(Row(b, L"b.scn"));
    {
        // While the keywords to remove are collected: the object offers nothing, silently.
        std::vector<std::unique_ptr<CRowFiles>> collected;
        collected.push_back(Row(gone, L"gone.scn"));
        collected.push_back(Row(b, L"b.scn"));
        remove(gone);
        // Lives only in this block, so that its timer is gone before the answering helper further
        // down is created.
        KeywordDialogs dialogs; // cancels
        boxes.Clear();
        EXPECT_EQ(
            CActionLogWorkerUnAssignKeywordsRowFiles::OpenActionLog(serverId, Items(collected), nullptr, true, nullptr),
            nullptr);
        // Only K1 of b is offered; K7 went with its file, and no message box tells of it.
        EXPECT_EQ(dialogs.offered, (std::vector<std::vector<std::wstring>>{{L"K1"}}));
        EXPECT_EQ(boxes.Count(), 0u);
    }
    const std::vector<CVKeyword> dropped = Keywords({"K3"});
    // Both windows are opened while a still exists, so its entries are made normally and the
    // failure comes up only in the run.
    CDlgActionLog* adding =
        CActionLogWorkerAssignKeywordsRowFiles::OpenActionLog(serverId, Items(rows), &dropped, nullptr, true, nullptr);
    ASSERT_NE(adding, nullptr);
    CDlgActionLog* removing = nullptr;
    {
        KeywordDialogs dialogs(Choose({L"K1"}));
        removing =
            CActionLogWorkerUnAssignKeywordsRowFiles::OpenActionLog(serverId, Items(rows), nullptr, true, nullptr);
        ASSERT_NE(removing, nullptr);
    }
    // a goes after its entries were made: only its entries fail, with the library's error.
    remove(a);
    struct Case
    {
        const char* label;
        CDlgActionLog* window;
        std::wstring failure;
        std::wstring success;
        std::vector<std::int16_t> after;
    };
    // The order matters, because the cases share file b. It starts with K1; adding K3 makes K1 and
    // K3, and removing K1 then leaves K3. Swapped, the first run would find no K1 to remove after
    // adding and both expected lists would differ.
    const Case cases[] = {
        {"adding", adding, L"Keywords were not added (Reason: The actual keywords could not be retrieved!",
         L"Keywords were added successfully!", Sorted(Ids({"K1", "K3"}))},
        {"removing", removing, L"Keywords were not removed (Reason: The actual keywords could not be retrieved!",
         L"Keywords were removed successfully!", Ids({"K3"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(c.window->GetEntryCount(), 2u);
        ASSERT_TRUE(Run(*c.window));
        EXPECT_EQ(Info(*c.window, 0), c.failure);
        EXPECT_EQ(ErrorCode(*c.window, 0).rfind(L"[", 0), 0u);
        // An all-zero code would mean that the entry failed without passing the library's error
        // on.
        EXPECT_NE(ErrorCode(*c.window, 0), L"[0,0,0,0]");
        EXPECT_EQ(Info(*c.window, 1), c.success);
        // File b is still processed after the failed entry, so one lost object does not end the
        // run.
        EXPECT_EQ(c.window->GetFailedTotal(), 1u);
        EXPECT_EQ(Carried(b), c.after);
    }
}

// Cancelling gives a null result and no window for both workers. One helper answers the two
// dialogs in turn.
TEST_F(KeywordWorkersTest, ACancelledDialogAddsNothing)
{
    const CUUID file = AddFile("one.scn");
    Carry(file, Ids({"K1"}));
    const auto row = Row(file, L"one.scn");
    KeywordDialogs dialogs; // cancels
    EXPECT_EQ(
        CActionLogWorkerAssignKeywordsRowFiles::OpenActionLog(serverId, {row.get()}, nullptr, nullptr, true, nullptr),
        nullptr);
    EXPECT_EQ(CActionLogWorkerUnAssignKeywordsRowFiles::OpenActionLog(serverId, {row.get()}, nullptr, true, nullptr),
              nullptr);
    EXPECT_EQ(dialogs.titles,
              (std::vector<std::wstring>{L"Add keywords to 'one.scn'...", L"Remove keywords from 'one.scn'..."}));
    EXPECT_EQ(Windows("CActionLogWorkerAssignKeywordsRowFiles"), 0u);
    EXPECT_EQ(Windows("CActionLogWorkerUnAssignKeywordsRowFiles"), 0u);
}

TEST_F(KeywordWorkersTest, AKeywordIsRemovedFromAThousandFilesInOneRun)
{
    constexpr std::size_t kFiles = 1000;
    std::vector<kez::engine::NewFileRecord> records(kFiles);
    // Created in one call instead of a thousand AddFile calls.
    for (std::size_t i = 0; i < kFiles; ++i) {
        records[i].name = "bulk" + std::to_string(i) + ".scn";
        records[i].type = kTypeScene;
        records[i].size = 10;
    }
    CVDBConstants::DBERROR error;
    std::vector<CUUID> uuids;
    ASSERT_TRUE(engine->AddFiles(admin, folder, records, uuids, error)) << error.GetText();
    ASSERT_EQ(uuids.size(), kFiles);
    std::vector<std::unique_ptr<CRowFiles>> rows;
    for (const CUUID& uuid : uuids) {
        // K1 stays behind as a control: a run that emptied the lists instead of removing K5 would
        // be noticed at the end.
        Carry(uuid, Ids({"K1", "K5"}));
        rows.push_back(Row(uuid, L"bulk.scn"));
    }
    KeywordDialogs dialogs(Choose({L"K5"}));
    CDlgActionLog* window =
        CActionLogWorkerUnAssignKeywordsRowFiles::OpenActionLog(serverId, Items(rows), nullptr, true, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetEntryCount(), kFiles);
    window->OnAction();
    // The third argument raises the waiting limit for this long run.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil(
        [&] { return !window->IsRunning() && window->GetCancelButton().IsWindowEnabled(); }, 100000));
    EXPECT_EQ(window->GetProcessedTotal(), kFiles);
    EXPECT_EQ(window->GetFailedTotal(), 0u);
    // Starts at -1, so a count that was never written cannot pass for the expected 0.
    int count = -1;
    // Asking the server for K5 covers all the files at once; the two lists read below only sample
    // the first and the last.
    ASSERT_TRUE(engine->EnumByKeyword(
        admin, ids.at("K5"), [](const kez::engine::ObjectRecord&) { return true; }, count, error))
        << error.GetText();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Carried(uuids.front()), Ids({"K1"}));
    EXPECT_EQ(Carried(uuids.back()), Ids({"K1"}));
}

} // namespace
} // namespace kez::actionlog::test
