#include "gui/actionlog/ActionLogWorkerSetExpDate.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/PreparationDialogsFakeBase.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/actionlog/WorkerColumns.h"
#include "support/RecordingWindowTarget.h"

#include <optional>

namespace kez::actionlog::test {
namespace {

using CExpDateWorker = CActionLogWorkerSetExpDate;

constexpr std::int64_t kNovember2023 = 1700000000; // 2023-11-14 22:13:20 UTC
constexpr std::int64_t kJanuary2030 = 1893456000;  // 2030-01-01 00:00:00 UTC

// Plays the expiration-date dialog: keeps what the worker hands over until the case ends it
// with a chosen date, as the dialog does from its thread.
class CPlayedDialogs : public CPreparationDialogsFakeBase
{
public:
    struct SOpened
    {
        CWnd* parent = nullptr;
        UINT message = 0;
        std::wstring name;
        std::int64_t* date = nullptr;
        std::vector<CRowFiles*>* prepared = nullptr;
        bool suppressRecursion = false;
    };

    bool CreateExpirationDate(CWnd* parent, const UINT* message, const std::wstring& name, std::int64_t* date,
                              std::vector<CRowFiles*>* prepared, bool suppressRecursion) override
    {
        opened = SOpened{parent, message ? *message : 0, name, date, prepared, suppressRecursion};
        return makes;
    }

    // The user's choice, then go on (or cancel); the worker's list as the dialog leaves it.
    void Finish(std::int64_t chosen, bool goOn = true)
    {
        ASSERT_TRUE(opened.has_value());
        *opened->date = chosen;
        PostFinished(opened->parent, opened->message, goOn);
        opened.reset();
    }

    bool makes = true;
    std::optional<SOpened> opened;
};

class SetExpDateWorkerTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {"CActionLogWorkerSetExpDate"};
        previous = SetPreparationDialogs(&dialogs);
        target = std::make_shared<kez::test::RecordingWindowTarget>([this](const MSG& msg) -> LRESULT {
            if (msg.message == CExpDateWorker::GetMessageIdSet()) {
                std::unique_ptr<CUUID> uuid(reinterpret_cast<CUUID*>(msg.wParam));
                changed.emplace_back(*uuid, static_cast<std::int64_t>(msg.lParam));
            }
            return 0;
        });
        notify = kez::win::CreateWindowHandle(target);
    }
    void TearDown() override
    {
        // A dialog still open leaves with its list, as a cancelled one does.
        if (dialogs.opened)
            dialogs.Finish(0, false);
        kez::ui::test::RunLoopUntil([] { return false; }, 50);
        CDlgActionLog::RemoveNotifyWindow(notify);
        kez::win::DestroyWindowHandle(notify);
        ServerWorkerFixture::TearDown();
        SetPreparationDialogs(previous);
    }

    CUUID AddFileExpiring(const std::string& name, std::int64_t expiration)
    {
        const CUUID uuid = AddFile(name);
        CVDBConstants::DBERROR error;
        if (expiration != 0) {
            EXPECT_TRUE(engine->SetDate(admin, uuid, CVDBConstants::eFileDateExpiration, expiration, error))
                << error.GetText();
        }
        return uuid;
    }
    CDlgActionLog* Open(const std::vector<CRow*>& rows, bool hideRecursion = false, std::uint16_t server = 0)
    {
        return CExpDateWorker::OpenActionLog(server ? server : serverId, rows, nullptr, true, notify, hideRecursion);
    }
    // Opens for the rows, lets the dialog choose, and waits for the entries.
    CDlgActionLog* Prepare(const std::vector<CRow*>& rows, std::int64_t chosen, std::size_t entries)
    {
        CDlgActionLog* window = Open(rows);
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(dialogs.opened.has_value());
        if (!window || !dialogs.opened)
            return nullptr;
        dialogs.Finish(chosen);
        EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == entries; }));
        return window;
    }
    static const CRowFiles* EntryRow(const CDlgActionLog& window, std::size_t index)
    {
        return dynamic_cast<const CRowFiles*>(window.GetEntryAt(index)->GetItem());
    }
    static std::optional<std::int64_t> Time(const CRow& row, unsigned column)
    {
        const AD<CTimeVQZA>* value = KezAD::ADCast<CTimeVQZA>(row.FindValue(column));
        if (!value || !value->Get())
            return std::nullopt;
        return value->Get()->GetTime();
    }

    CPlayedDialogs dialogs;
    IPreparationDialogs* previous = nullptr;
    std::shared_ptr<kez::test::RecordingWindowTarget> target;
    HWND notify = nullptr;
    std::vector<std::pair<CUUID, std::int64_t>> changed;
};

TEST_F(SetExpDateWorkerTest, ThePreparationReadsTheCurrentDatesAndHandsTheRowsToTheDialog)
{
    const CUUID a = AddFileExpiring("a.scn", 0);
    const CUUID b = AddFileExpiring("b.scn", kNovember2023);
    const CUUID sub = AddContainer(folder, "sub", 1);
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->SetDate(admin, sub, CVDBConstants::eFileDateExpiration, kJanuary2030, error))
        << error.GetText();
    // b is listed in a second folder as well.
    const CUUID other = AddContainer(CUUID(), "other", 1);
    ASSERT_TRUE(engine->AddLink(admin, b, other, "b.scn", error)) << error.GetText();
    const auto aRow = Row(a, L"a.scn");
    const auto bRow = Row(b, L"b.scn");
    const auto subRow = Row(sub, L"sub", 1);

    struct SExpected
    {
        CUUID uuid;
        std::int64_t current;
        std::optional<unsigned> links; // nullopt: the column without a value
    };
    struct Case
    {
        const char* name;
        std::vector<CRow*> rows;
        bool hideRecursion;
        std::wstring dialogName;
        bool dialogHides;
        std::vector<SExpected> prepared;
    };
    const Case cases[] = {
        {"one file", {aRow.get()}, false, L"a.scn", false, {{a, 0, 1u}}},
        {"two files, one in two folders",
         {aRow.get(), bRow.get()},
         false,
         L"",
         false,
         {{a, 0, 1u}, {b, kNovember2023, 2u}}},
        {"a single folder offers its walk", {subRow.get()}, true, L"sub", false, {{sub, kJanuary2030, std::nullopt}}},
        {"a folder and a file keep the walk hidden",
         {subRow.get(), aRow.get()},
         true,
         L"",
         true,
         {{sub, kJanuary2030, std::nullopt}, {a, 0, 1u}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CDlgActionLog* window = Open(test.rows, test.hideRecursion);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(dialogs.opened.has_value());
        const CPlayedDialogs::SOpened& opened = *dialogs.opened;
        EXPECT_EQ(opened.parent, window);
        EXPECT_EQ(opened.message, CDlgActionLog::GetMessageIdModelessPreparationFinished());
        EXPECT_EQ(opened.name, test.dialogName);
        EXPECT_EQ(opened.suppressRecursion, test.dialogHides);
        auto* worker = dynamic_cast<CExpDateWorker*>(window->GetWorker());
        ASSERT_NE(worker, nullptr);
        EXPECT_EQ(opened.date, worker->GetExpirationDateHolder());
        EXPECT_EQ(*opened.date, 0);
        ASSERT_EQ(opened.prepared->size(), test.prepared.size());
        for (std::size_t i = 0; i < test.prepared.size(); ++i) {
            const CRowFiles& row = *(*opened.prepared)[i];
            const SExpected& expected = test.prepared[i];
            EXPECT_EQ(row.GetUUID(), expected.uuid) << i;
            EXPECT_EQ(Time(row, CRowFiles::eColExpirationDate), expected.current) << i;
            const AD<unsigned int>* links = KezAD::ADCast<unsigned int>(row.FindValue(CRowFiles::eColFolderLinks));
            ASSERT_NE(links, nullptr) << i;
            EXPECT_EQ(links->Get() ? std::optional<unsigned>(*links->Get()) : std::nullopt, expected.links) << i;
            // The rows are the worker's own, not the caller's.
            EXPECT_EQ(std::find(test.rows.begin(), test.rows.end(), &row), test.rows.end()) << i;
        }
        // Cancelled: nothing is added and the hidden window goes.
        dialogs.Finish(kJanuary2030, false);
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] {
            std::vector<CDlgActionLog*> windows;
            return CDlgActionLog::FindByWorkerType("CActionLogWorkerSetExpDate", windows) == 0;
        }));
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SetExpDateWorkerTest, ThePreparationEndsWithoutEntriesWhenItCannotGoOn)
{
    const auto known = Row(AddFile("known.scn"), L"known.scn");
    // An object the server does not have has no current date to compare with.
    const auto unknown = Row(CUUID(77), L"unknown.scn");
    struct Case
    {
        const char* name;
        std::vector<CRow*> rows;
        bool dialogAvailable;
        bool dialogMade;
        std::wstring box;
        bool dialogAsked;
    };
    const Case cases[] = {
        {"a current date that cannot be read",
         {known.get(), unknown.get()},
         true,
         true,
         L"Sorry,\nsetting expiration date cannot be done!\n\nReason:\nA serious error occurred.\nMaybe the Kez QZ "
         L"server is down.",
         false},
        {"no dialog in this build", {known.get()}, false, true, CExpDateWorker::kNotAvailable, false},
        {"a dialog that could not be made", {known.get()}, true, false, L"", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CNoPreparationDialogs none;
        SetPreparationDialogs(test.dialogAvailable ? static_cast<IPreparationDialogs*>(&dialogs) : &none);
        dialogs.makes = test.dialogMade;
        const std::size_t before = boxes.Count();
        EXPECT_EQ(Open(test.rows), nullptr);
        EXPECT_EQ(dialogs.opened.has_value(), test.dialogAsked);
        dialogs.opened.reset();
        if (test.box.empty()) {
            EXPECT_EQ(boxes.Count(), before);
        } else {
            ASSERT_EQ(boxes.Count(), before + 1);
            EXPECT_EQ(boxes.Last().text, test.box);
        }
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] {
            std::vector<CDlgActionLog*> windows;
            return CDlgActionLog::FindByWorkerType("CActionLogWorkerSetExpDate", windows) == 0;
        }));
        SetPreparationDialogs(&dialogs);
        dialogs.makes = true;
    }
}

TEST_F(SetExpDateWorkerTest, TheChosenDateIsSetWhereItDiffersAndTheRunGoesOnAfterARefusal)
{
    const CUUID plain = AddFileExpiring("plain.scn", 0);
    const CUUID already = AddFileExpiring("already.scn", kJanuary2030);
    const CUUID linked = AddFileExpiring("linked.scn", kNovember2023);
    const CUUID sub = AddContainer(folder, "sub", 1);
    const auto plainRow = Row(plain, L"plain.scn");
    const auto alreadyRow = Row(already, L"already.scn");
    const auto linkedRow = Row(linked, L"linked.scn");
    const auto subRow = Row(sub, L"sub", 1);
    const std::size_t alreadyHistory = HistoryCount(already);

    CDlgActionLog* window = Open({plainRow.get(), alreadyRow.get(), linkedRow.get(), subRow.get()});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(dialogs.opened.has_value());
    // The dialog was asked to spare objects in other folders: linked.scn has one left.
    (*dialogs.opened->prepared)[2]->AddColumn<int>(CExpDateWorker::kColFolderLinkDecrementCounter, 1);
    (*dialogs.opened->prepared)[0]->AddColumn<int>(CExpDateWorker::kColFolderLinkDecrementCounter, 0);
    auto* worker = dynamic_cast<CExpDateWorker*>(window->GetWorker());
    ASSERT_NE(worker, nullptr);
    dialogs.Finish(kJanuary2030);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 4; }));
    EXPECT_EQ(*worker->GetExpirationDateHolder(), 0);
    EXPECT_TRUE(worker->GetPreparedItems().empty());
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Time(*EntryRow(*window, i), CExpDateWorker::kColExpirationDateToSet), kJanuary2030) << i;

    ASSERT_TRUE(Run(*window));
    struct Expected
    {
        CUUID uuid;
        std::wstring info;
        CDlgActionLog::EStatus status;
        std::int64_t after;
    };
    const Expected expected[] = {
        {plain, L"Expiration date set successfully!", CDlgActionLog::eSucceeded, kJanuary2030},
        {already, L"Expiration date set successfully! (the expiration date were already as desired!)",
         CDlgActionLog::eSucceeded, kJanuary2030},
        {linked, L"Expiration date was NOT set! (Reason: External folder link found!)", CDlgActionLog::eFailed,
         kNovember2023},
        // A folder gets its own date like a file.
        {sub, L"Expiration date set successfully!", CDlgActionLog::eSucceeded, kJanuary2030},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Info(*window, i), expected[i].info);
        EXPECT_EQ(window->GetEntryAt(i)->GetStatus(), expected[i].status);
        EXPECT_EQ(Object(expected[i].uuid).expiration, expected[i].after);
    }
    EXPECT_EQ(window->GetFailedTotal(), 1u);
    // The object that had the date already cost no write.
    EXPECT_EQ(HistoryCount(already), alreadyHistory);
    target->DeliverAll();
    EXPECT_EQ(changed, (std::vector<std::pair<CUUID, std::int64_t>>{{plain, kJanuary2030}, {sub, kJanuary2030}}));
}

TEST_F(SetExpDateWorkerTest, NeverRemovesTheDateAndShowsNotAvailableInBothColumns)
{
    const CUUID expiring = AddFileExpiring("expiring.scn", kNovember2023);
    const CUUID never = AddFileExpiring("never.scn", 0);
    const auto expiringRow = Row(expiring, L"expiring.scn");
    const auto neverRow = Row(never, L"never.scn");
    CDlgActionLog* window = Prepare({expiringRow.get(), neverRow.get()}, 0, 2);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CellText(*window, 0, CExpDateWorker::kColExpirationDateToSet), L"N/A");
    EXPECT_EQ(CellText(*window, 1, CRowFiles::eColExpirationDate), L"N/A");
    // A date shows with hours and minutes, without seconds.
    const std::wstring current = CellText(*window, 0, CRowFiles::eColExpirationDate);
    EXPECT_NE(current, L"N/A");
    EXPECT_EQ(std::count(current.begin(), current.end(), L':'), 1) << kez::utils::WideToUtf8(current);
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Expiration date set successfully!");
    EXPECT_EQ(Info(*window, 1), L"Expiration date set successfully! (the expiration date were already as desired!)");
    EXPECT_EQ(Object(expiring).expiration, 0);
    EXPECT_EQ(window->GetFailedTotal(), 0u);
}

TEST_F(SetExpDateWorkerTest, EachPreparationOfAReusedWindowStampsItsOwnDate)
{
    const auto first = Row(AddFile("first.scn"), L"first.scn");
    const auto second = Row(AddFile("second.scn"), L"second.scn");
    CDlgActionLog* window = Prepare({first.get()}, kNovember2023, 1);
    ASSERT_NE(window, nullptr);
    CDlgActionLog* again = Prepare({second.get()}, kJanuary2030, 2);
    EXPECT_EQ(again, window);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Time(*EntryRow(*window, 0), CExpDateWorker::kColExpirationDateToSet), kNovember2023);
    EXPECT_EQ(Time(*EntryRow(*window, 1), CExpDateWorker::kColExpirationDateToSet), kJanuary2030);

    // A date chosen in a cancelled dialog never reaches the next preparation.
    const auto third = Row(AddFile("third.scn"), L"third.scn");
    ASSERT_EQ(Open({third.get()}), window);
    dialogs.Finish(kNovember2023, false);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !window->GetWorker()->IsPreparing(); }));
    ASSERT_EQ(Open({third.get()}), window);
    ASSERT_TRUE(dialogs.opened.has_value());
    EXPECT_EQ(*dialogs.opened->date, 0);
    // The user leaves the picker at "Never".
    const std::int64_t* holder = dialogs.opened->date;
    ::PostMessageW(window->GetSafeHwnd(), dialogs.opened->message, 1, 0);
    dialogs.opened.reset();
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 3; }));
    EXPECT_EQ(*holder, 0);
    EXPECT_EQ(Time(*EntryRow(*window, 2), CExpDateWorker::kColExpirationDateToSet), 0);
}

TEST_F(SetExpDateWorkerTest, AServerThatWentWhileTheDialogWasOpenGetsNoEntries)
{
    const auto row = Row(AddFile("gone.scn"), L"gone.scn");
    ASSERT_NE(Open({row.get()}), nullptr);
    const std::wstring name = CKezDbServerBase::GetDisplayName(connection.get());
    CKezDbServers::Instance()->UnregisterServer(name);
    dialogs.Finish(kNovember2023);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Last().text, L"The server '" + name + L"' is not available anymore!");
    EXPECT_NE(boxes.Last().type & MB_ICONINFORMATION, 0u);
    // The prepared rows went with the hidden, empty window.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] {
        std::vector<CDlgActionLog*> windows;
        return CDlgActionLog::FindByWorkerType("CActionLogWorkerSetExpDate", windows) == 0;
    }));
}

TEST_F(SetExpDateWorkerTest, TheServersRefusalOfAPlainUserShowsOnTheEntryAndTheNextOneIsProcessed)
{
    CVDBConstants::DBERROR error;
    int bobId = 0;
    ASSERT_TRUE(engine->AddUser(admin, {0, "bob", "Bob", 0, 2, {}, true}, "Bob-Passw0rd!", bobId, error))
        << error.GetText();
    // bob may read both files and write only the second.
    const CUUID readOnly = AddFileExpiring("readonly.scn", 0);
    const CUUID writable = AddFileExpiring("writable.scn", 0);
    ASSERT_TRUE(engine->SetRights(admin, readOnly, 0x111, error)) << error.GetText();
    ASSERT_TRUE(engine->SetRights(admin, writable, 0x333, error)) << error.GetText();
    auto bob =
        std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                       static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
    ASSERT_TRUE(bob->OpenServerAny(L"Studio", L"localhost", kez::test::kPort)) << bob->GetLastErrorStr();
    ASSERT_TRUE(bob->DoLogin(L"bob", L"Bob-Passw0rd!"));
    CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(connection.get()));
    frame.attached.clear();
    ASSERT_TRUE(app->AddToAvailableServers(bob.get(), false));
    ASSERT_FALSE(frame.attached.empty());
    const std::uint16_t bobServer = frame.attached.front();

    const auto readOnlyRow = std::make_unique<CRowFiles>(bobServer, readOnly, L"readonly.scn", kTypeScene, 10, false);
    const auto writableRow = std::make_unique<CRowFiles>(bobServer, writable, L"writable.scn", kTypeScene, 10, false);
    CDlgActionLog* window = Open({readOnlyRow.get(), writableRow.get()}, false, bobServer);
    ASSERT_NE(window, nullptr);
    dialogs.Finish(kNovember2023);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 2; }));
    ASSERT_TRUE(Run(*window));
    EXPECT_EQ(Info(*window, 0), L"Expiration date could not be set! (Reason: no right to change this object)");
    const std::wstring code = ErrorCode(*window, 0);
    EXPECT_EQ(code.rfind(L"[", 0), 0u) << kez::utils::WideToUtf8(code);
    EXPECT_EQ(std::count(code.begin(), code.end(), L','), 3) << kez::utils::WideToUtf8(code);
    EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
    EXPECT_EQ(Info(*window, 1), L"Expiration date set successfully!");
    EXPECT_EQ(Object(readOnly).expiration, 0);
    EXPECT_EQ(Object(writable).expiration, kNovember2023);
    window->WaitForProcessingEnd();
    window->DestroyWindow();
    CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(bob.get()));
}

TEST_F(SetExpDateWorkerTest, ProcessingRefusesEntriesWithoutTheValuesItNeeds)
{
    const CUUID uuid = AddFileExpiring("bare.scn", kNovember2023);
    using Shape = std::function<void(std::vector<CRowFiles*>&)>;
    struct Case
    {
        const char* name;
        Shape shape;
        std::wstring info;
    };
    const Case cases[] = {
        {"a counter of another type",
         [](std::vector<CRowFiles*>& rows) {
             rows.front()->AddColumn<long>(CExpDateWorker::kColFolderLinkDecrementCounter, 0);
         },
         L"Expiration date was NOT set! (Reason: Critcal internal error!)"},
        {"a negative counter: the walk met it more often than it is linked",
         [](std::vector<CRowFiles*>& rows) {
             rows.front()->AddColumn<int>(CExpDateWorker::kColFolderLinkDecrementCounter, -1);
         },
         L"Expiration date was NOT set! (Reason: External folder link found!)"},
        {"no date to set",
         [](std::vector<CRowFiles*>& rows) {
             rows.front()->AddNullColumn<CTimeVQZA>(CExpDateWorker::kColExpirationDateToSet);
         },
         L"Expiration date NOT set successfully! (new expiration date could not be retrieved!)"},
        {"no current date",
         [this, uuid](std::vector<CRowFiles*>& rows) {
             delete rows.front();
             rows.front() = new CRowFiles(serverId, uuid, L"bare.scn", kTypeScene, 10, false);
         },
         L"Expiration date was NOT set! (Reason: Critcal internal error!)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto row = Row(uuid, L"bare.scn");
        CDlgActionLog* window = Open({row.get()});
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(dialogs.opened.has_value());
        test.shape(*dialogs.opened->prepared);
        dialogs.Finish(kJanuary2030);
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 1; }));
        ASSERT_TRUE(Run(*window));
        EXPECT_EQ(Info(*window, 0), test.info);
        EXPECT_EQ(window->GetEntryAt(0)->GetStatus(), CDlgActionLog::eFailed);
        EXPECT_EQ(Object(uuid).expiration, kNovember2023);
        window->DestroyWindow();
    }
}

TEST_F(SetExpDateWorkerTest, TheDateColumnsFollowTheFileColumnsAndOnlyTheCurrentDateMayBeHidden)
{
    CExpDateWorker worker(serverId);
    const ColumnTable columns = ColumnsOf(worker);
    ASSERT_GE(columns.size(), 2u);
    const ColumnTable dates(columns.end() - 2, columns.end());
    EXPECT_EQ(dates, (ColumnTable{{CRowFiles::eColExpirationDate, L"Current expiration date", 130},
                                  {CExpDateWorker::kColExpirationDateToSet, L"Expiration date to set", 130}}));
    CVListCtrl::ColumnDefinitions definitions;
    worker.DefineColumns(definitions);
    for (const auto& [id, column] : definitions) {
        if (id == static_cast<std::int32_t>(CRowFiles::eColExpirationDate)) {
            EXPECT_TRUE(column.m_bRemovable);
        }
        if (id == static_cast<std::int32_t>(CExpDateWorker::kColExpirationDateToSet)) {
            EXPECT_FALSE(column.m_bRemovable);
        }
    }
    EXPECT_EQ(worker.GetWorkerName(), L"SetExpDateToFiles");
    const SActionLogParams params = CExpDateWorker::MakeParams(serverId);
    EXPECT_EQ(params.m_strProgressCaption, L"Setting expiration date...");
    EXPECT_EQ(params.m_strTitle.rfind(L"Setting expiration date... (on server '", 0), 0u);
    EXPECT_EQ(params.m_strActionButtonText, L"&Set exp. date");
}

} // namespace
} // namespace kez::actionlog::test
