#include "gui/actionlog/ActionLogWorkerBaseRowFilesWithModelessPreparation.h"

#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "support/MessageBoxResponder.h"

#include <atomic>
#include <thread>

namespace kez::actionlog::test {
namespace {

using CModelessBase = CActionLogWorkerBaseRowFilesWithModelessPreparation;

// Plays a preparation dialog: on a thread of its own it looks at the prepared items and
// posts the finished message to the window.
class CPreparationThread
{
public:
    CPreparationThread(HWND window, UINT message, const std::vector<CRowFiles*>& items)
        : m_thread([this, window, message, &items] {
              seen = items.size();
              ::PostMessageW(window, message, 1, 0);
          })
    {
    }
    ~CPreparationThread() { m_thread.join(); }

    std::atomic<std::size_t> seen{0};

private:
    std::thread m_thread;
};

class CThreadPreparedWorker : public CModelessBase
{
public:
    enum EDialog
    {
        eThread,  // a dialog that reports back from its thread
        eSilent,  // a dialog that never reports back
        eDefault, // the base's answer
    };

    CThreadPreparedWorker(std::uint16_t serverId, EDialog dialog)
        : CModelessBase(L"Prepared", L"server\\Prepared\\user", L"server_Prepared_user", serverId), m_eDialog(dialog)
    {
    }
    CThreadPreparedWorker(const CThreadPreparedWorker& other) : CModelessBase(other), m_eDialog(other.m_eDialog) {}

    CActionLogWorkerBase* Clone() const override { return new CThreadPreparedWorker(*this); }
    bool NeedsWorkerSession() override { return false; }
    bool ProcessItem(CDlgActionLog*, CRow*, bool& ok) override
    {
        ok = true;
        return true;
    }
    bool CreateModelessPreparationDialog(CDlgActionLog* window, UINT message, CModelessBase* worker,
                                         std::uint16_t serverId) override
    {
        if (m_eDialog == eDefault)
            return CModelessBase::CreateModelessPreparationDialog(window, message, worker, serverId);
        dialogServer = serverId;
        if (m_eDialog == eThread)
            m_dialog = std::make_unique<CPreparationThread>(window->GetSafeHwnd(), message, worker->GetPreparedItems());
        return true;
    }

    const CPreparationThread* GetDialog() const { return m_dialog.get(); }
    std::uint16_t dialogServer = 0;

private:
    EDialog m_eDialog;
    // Ends before the prepared items go with the base.
    std::unique_ptr<CPreparationThread> m_dialog;
};

SActionLogParams Params()
{
    // Created hidden, shown when filled, reused, taking drops.
    return SActionLogParams(L"Prepared...", L"Prepared", L"&Go", 0, true, false, false, false, true, true, false, false,
                            false, false, true, false, false, true, false, false, true);
}

class ModelessBaseTest : public ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        workerTypes = {CDlgActionLog::GetWorkerTypeName(CThreadPreparedWorker(0, CThreadPreparedWorker::eSilent))};
        a = Row(CUUID(1), L"a.scn");
        b = Row(CUUID(2), L"b.scn");
        c = Row(CUUID(3), L"c.scn");
    }

    static bool IsOpen(const CDlgActionLog* window)
    {
        std::vector<CDlgActionLog*> windows;
        CDlgActionLog::FindByWorkerType(
            CDlgActionLog::GetWorkerTypeName(CThreadPreparedWorker(0, CThreadPreparedWorker::eSilent)), windows);
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    }

    CThreadPreparedWorker* OpenWorker(const CThreadPreparedWorker& prototype)
    {
        CDlgActionLog* window = CDlgActionLog::Open(Params(), prototype, nullptr, false, nullptr);
        return window ? dynamic_cast<CThreadPreparedWorker*>(window->GetWorker()) : nullptr;
    }

    std::unique_ptr<CRowFiles> a, b, c;
};

TEST_F(ModelessBaseTest, TheDialogsMessageHandsThePreparedItemsToTheWindow)
{
    struct Case
    {
        const char* name;
        bool connected;
        std::wstring box; // empty: none
    };
    const Case cases[] = {
        {"server connected", true, L""},
        {"server gone meanwhile", false, L"Sorry,\nthe server with server handle '200' is not available anymore!"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        kez::test::MessageBoxResponder boxes;
        const std::uint16_t server = test.connected ? serverId : 200;
        const CThreadPreparedWorker prototype(server, CThreadPreparedWorker::eThread);
        CThreadPreparedWorker* worker = OpenWorker(prototype);
        ASSERT_NE(worker, nullptr);
        CDlgActionLog* window = worker->GetWindow();
        EXPECT_EQ(worker->AddToActionLog({a.get(), b.get()}), CActionLogWorkerBase::eAdded);
        ASSERT_NE(worker->GetDialog(), nullptr);
        EXPECT_EQ(worker->dialogServer, server);
        // Until the dialog has reported, the worker takes nothing more and its window is
        // offered to nobody.
        EXPECT_TRUE(worker->IsPreparing());
        EXPECT_FALSE(worker->CanAddItems());
        EXPECT_FALSE(worker->IsSameWorkerType(&prototype));
        EXPECT_EQ(worker->AddToActionLog({c.get()}), CActionLogWorkerBase::eCancelled);

        if (test.connected) {
            ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 2; }));
            EXPECT_EQ(worker->GetDialog()->seen.load(), 2u);
            EXPECT_TRUE(worker->GetPreparedItems().empty());
            EXPECT_FALSE(worker->IsPreparing());
            EXPECT_TRUE(worker->IsSameWorkerType(&prototype));
            EXPECT_TRUE(window->IsWindowVisible());
            const auto* entry = dynamic_cast<const CRowFiles*>(window->GetEntryAt(1)->GetItem());
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->GetName().GetText(), L"b.scn");
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            // The failed hand-over drops the items and the hidden, empty window.
            ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return !IsOpen(window); }));
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, test.box);
            EXPECT_NE(boxes.Last().type & MB_ICONINFORMATION, 0u);
        }
    }
}

TEST_F(ModelessBaseTest, AHandOverWithoutServerKeepsTheItemsAndTheWindowFromReuse)
{
    kez::test::MessageBoxResponder boxes;
    const CThreadPreparedWorker prototype(200, CThreadPreparedWorker::eSilent);
    CThreadPreparedWorker* worker = OpenWorker(prototype);
    ASSERT_NE(worker, nullptr);
    ASSERT_EQ(worker->PrepareAddToActionLogSpecialized({a.get(), b.get()}), CActionLogWorkerBase::eAdded);
    EXPECT_EQ(worker->PrepareAddToActionLog({}), CActionLogWorkerBase::eServerGone);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"Sorry,\nthe server with server handle '200' is not available anymore!");
    EXPECT_EQ(worker->GetPreparedItems().size(), 2u);
    EXPECT_EQ(worker->GetWindow()->GetEntryCount(), 0u);
    EXPECT_FALSE(worker->IsSameSource(&prototype));

    // A copy owns copies of its own.
    std::unique_ptr<CActionLogWorkerBase> clone(worker->Clone());
    const auto& copies = dynamic_cast<CModelessBase&>(*clone).GetPreparedItems();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies.front(), worker->GetPreparedItems().front());
    EXPECT_EQ(copies.front()->GetUUID(), a->GetUUID());

    worker->ClearModelessPreparation();
    EXPECT_TRUE(worker->GetPreparedItems().empty());
    EXPECT_TRUE(worker->IsSameSource(&prototype));
}

TEST_F(ModelessBaseTest, APreparationThatCannotFinishOpensNoDialog)
{
    struct Case
    {
        const char* name;
        CThreadPreparedWorker::EDialog dialog;
        std::vector<CRow*> rows;
        std::size_t prepared; // items left until ClearModelessPreparation
        int report;           // kind of the reported failure, 0: none
    };
    CRowFilesPrimaryKey notAFileRow(CUUID(4));
    const Case cases[] = {
        {"a missing row", CThreadPreparedWorker::eSilent, {a.get(), nullptr, b.get()}, 1, 0},
        {"a row that is no file row", CThreadPreparedWorker::eSilent, {&notAFileRow}, 0, 0},
        {"a worker without dialog", CThreadPreparedWorker::eDefault, {a.get()}, 1, KezDebug::eInvalidCaseValue},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        KezDebug::GetRecordingErrorReportUi().Reset();
        CThreadPreparedWorker* worker = OpenWorker(CThreadPreparedWorker(serverId, test.dialog));
        ASSERT_NE(worker, nullptr);
        EXPECT_EQ(worker->PrepareAddToActionLogSpecialized(test.rows), CActionLogWorkerBase::eNotPrepared);
        EXPECT_EQ(worker->dialogServer, 0u);
        EXPECT_EQ(worker->GetPreparedItems().size(), test.prepared);
        const auto& reports = KezDebug::GetRecordingErrorReportUi();
        EXPECT_EQ(reports.GetReportCount(), test.report ? 1u : 0u);
        if (test.report) {
            EXPECT_EQ(reports.GetLastReport().report.kind, test.report);
        }
        EXPECT_EQ(worker->GetWindow()->GetEntryCount(), 0u);
        worker->GetWindow()->DestroyWindow();
    }
}

} // namespace
} // namespace kez::actionlog::test
