/*
 * Tests the shared base of the archive workers through a small derived worker whose answers on
 * preparation and server independence are constructor flags. Rows placed in the prepared list are
 * turned into window entries by PrepareAddToActionLog, and the derived worker notes the names of
 * those whose option columns get filled. Further tests cover the result codes when adding is
 * refused, and the comparison and cloning that decide whether a window can be reused.
 */
#include "gui/actionlog/ActionLogWorkerArchiveRowFilesBase.h"

#include "gui/actionlog/ArchiveWorkerFixture.h"

namespace kez::actionlog::test {
namespace {

// An archive worker whose items come prepared, with or without a server.
class CPreparedArchiveWorker : public CActionLogWorkerArchiveRowFilesBase
{
public:
    CPreparedArchiveWorker(const SFilePathParts& path, bool independent, bool prepared)
        : CActionLogWorkerArchiveRowFilesBase(L"Prepared", L"\\Prepared", L"_Prepared", 0, path),
          m_bIndependent(independent), m_bPrepared(prepared)
    {
    }
    // Uses the implicit copy constructor, so both flags and the recorded names go along with
    // whatever the base class copies. The caller owns the result.
    CActionLogWorkerBase* Clone() const override { return new CPreparedArchiveWorker(*this); }
    // Ignores the rows passed in, so even an empty list takes the prepared path when the flag is
    // set.
    bool HasToBePrepared(const std::vector<CRow*>&) override { return m_bPrepared; }
    bool NeedsWorkerSession() override { return false; }
    bool IsServerIndependent() const override { return m_bIndependent; }
    bool ProcessItem(CDlgActionLog*, CRow*, bool&) override { return true; }
    void FillItemOptionColumns(CRowFiles& item) override { filled.push_back(item.GetName().GetText()); }

    std::vector<std::wstring> filled;

private:
    bool m_bIndependent;
    bool m_bPrepared;
};

class ArchiveWorkerBaseTest : public ArchiveWorkerFixture
{
protected:
    void SetUp() override
    {
        ArchiveWorkerFixture::SetUp();
        workerTypes = {CDlgActionLog::GetWorkerTypeName(CPreparedArchiveWorker(ArchivePath(), true, true))};
    }
    CPreparedArchiveWorker* OpenWindow(bool independent, bool prepared)
    {
        // The window parameters are the same for all tests; only the two worker flags vary.
        CDlgActionLog* window = CDlgActionLog::Open(
            SActionLogParams(L"Prepared...", L"Prepared", L"&Go", 0, true, false, true, false, true, true, true, false,
                             true, true, false, false, false, true, false, false, true),
            CPreparedArchiveWorker(ArchivePath(), independent, prepared), nullptr, false, nullptr);
        // The worker given to Open is a temporary that ends with that statement, so tests must
        // work with the one the window holds. The result is null if no window opened.
        return window ? dynamic_cast<CPreparedArchiveWorker*>(window->GetWorker()) : nullptr;
    }
};

TEST_F(ArchiveWorkerBaseTest, PreparedFoldersAndProjectsBecomeNoEntries)
{
    CPreparedArchiveWorker* worker = OpenWindow(true, true);
    ASSERT_NE(worker, nullptr);
    // release() hands the rows over to the worker's list, so nothing here frees them afterwards.
    worker->GetPreparedItems() = {
        Row(fixture.folderA, L"Alpha", 1).release(), Row(fixture.plain, L"deep.txt", 5).release(),
        Row(fixture.project, L"Project", 2).release(), Row(fixture.linked, L"picture.png", 3).release()};
    // The argument is empty because the rows come from the prepared list. Four go in, the list is
    // emptied, and the folder and the project are dropped, which leaves two entries in their
    // prepared order.
    EXPECT_EQ(worker->PrepareAddToActionLog({}), CActionLogWorkerBase::eAdded);
    EXPECT_TRUE(worker->GetPreparedItems().empty());
    CDlgActionLog* window = worker->GetWindow();
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return window->GetEntryCount() == 2; }));
    EXPECT_EQ(worker->filled, (std::vector<std::wstring>{L"deep.txt", L"picture.png"}));
}

TEST_F(ArchiveWorkerBaseTest, AddingNeedsAWindowAndAServerOrNone)
{
    auto row = Row(fixture.plain, L"deep.txt", 5);
    CPreparedArchiveWorker alone(ArchivePath(), true, false);
    // This worker was never given to a window. It is server independent, so the missing window
    // alone accounts for the result.
    EXPECT_EQ(alone.PrepareAddToActionLog({row.get()}), CPreparedArchiveWorker::eNoWindow);
    CPreparedArchiveWorker* bound = OpenWindow(false, false);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->PrepareAddToActionLog({row.get()}), CPreparedArchiveWorker::eNoSourceServer);
    // A null row gives the same code as a valid one, so the lack of a server decides the result
    // whatever the rows hold.
    EXPECT_EQ(bound->PrepareAddToActionLog({nullptr}), CPreparedArchiveWorker::eNoSourceServer);
    CPreparedArchiveWorker* independent = OpenWindow(true, false);
    ASSERT_NE(independent, nullptr);
    // Being independent gets the worker past the server check. A null beside a valid row is
    // tolerated, and no entry is added.
    EXPECT_EQ(independent->PrepareAddToActionLog({row.get(), nullptr}), CActionLogWorkerBase::eNotPrepared);
    EXPECT_EQ(independent->GetWindow()->GetEntryCount(), 0u);
}

TEST_F(ArchiveWorkerBaseTest, AWindowIsReusedForTheSameArchiveOnly)
{
    const CPreparedArchiveWorker worker(ArchivePath(), true, false);
    // Letter case counts: Studio.kza and studio.KZA must each be taken for another archive, just
    // like a different name.
    const struct
    {
        const char* name;
        SFilePathParts path;
        bool same;
    } cases[] = {
        {"same", ArchivePath(), true},
        {"other name", ArchivePath("other.kza"), false},
        {"other letters", ArchivePath("Studio.kza"), false},
        {"other extension", ArchivePath("studio.KZA"), false},
    };
    for (const auto& c : cases) {
        const CPreparedArchiveWorker other(c.path, true, false);
        // The case name is added to the message because the loop carries on after a failed
        // expectation.
        EXPECT_EQ(worker.IsSameSource(&other), c.same) << c.name;
    }

    // A copy takes the path and the flag, never an archive.
    CPreparedArchiveWorker flagged(ArchivePath(), true, true);
    flagged.SetArchiveFlag(true);
    std::unique_ptr<CActionLogWorkerBase> copy(flagged.Clone());
    auto* archiveCopy = dynamic_cast<CPreparedArchiveWorker*>(copy.get());
    ASSERT_NE(archiveCopy, nullptr);
    EXPECT_TRUE(archiveCopy->GetArchiveFlag());
    EXPECT_EQ(archiveCopy->GetArchive(), nullptr);
    // Prepared items waiting keep a preparing worker's window from reuse.
    flagged.GetPreparedItems().push_back(Row(fixture.plain, L"deep.txt", 5).release());
    // The check looks at the worker it is called on, not at the argument. Here flagged prepares
    // items and has one waiting, so it refuses; the reverse call below succeeds because worker has
    // none and the paths match.
    EXPECT_FALSE(flagged.IsSameSource(&worker));
    EXPECT_TRUE(worker.IsSameSource(&flagged));
}

} // namespace
} // namespace kez::actionlog::test
