/*
 * Follows a list row from asking for its icon to the job that the question creates and on to the
 * messages that answer it. CFakeIconJobs keeps a clone of each accepted job, and the tests post
 * icon and finished messages through that clone, so they decide when and in what order answers
 * arrive. Posted answers take effect while the event loop runs, which is why most checks on them
 * stand behind RunLoopUntil. The provider and its job sink are reached through static calls and
 * outlast a single request, so TearDown deletes the one and clears the other before the next test.
 */
#include "gui/controls/VArchiveIconProvider.h"

#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/UUIDAndBitmap.h"
#include "base/abstractdata/VJobArchiveGetIcon.h"
#include "base/abstractdata/VJobMessageArchiveGotIcon.h"
#include "base/platform/win/Kernel.h"
#include "gui/controls/IArchiveIconJobs.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/ImageList.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using kez::ui::test::RunLoopUntil;
using Provider = CVArchiveIconProvider;

constexpr RECT kIconListRect{0, 0, 400, 600};
// File type given to ordinary rows; it is unrelated to the image index 7 that some rows start
// with.
constexpr unsigned short kArchiveFileType = 7;
// Images a list keeps before the file icons; 5 is the pending icon.
constexpr int kPresetImages = 6;

// Rises when a bitmap from PostIcons is released, which tells a test that an answer was consumed
// even if no row changed. It is a global, so SetUp and the loops that post several answers set it
// back to 0.
std::atomic<int> g_bitmapsDeleted{0};

// Handed to SUUIDAndBitmap as the deleter, so the count follows the real release of the bitmap and
// not the handling of a row.
void DeleteCountedBitmap(CBitmap* bitmap)
{
    ++g_bitmapsDeleted;
    delete bitmap;
}

// Adds n to the first hex group, so ArchiveUuid(1) starts with 49DEE501 and different small n give
// different ids. The text is 35 characters plus the terminator and fits the 40-byte buffer.
CUUID ArchiveUuid(int n)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08X-C6FB-4837-9841B0BF403E0C89", 0x49DEE500 + n);
    return CUUID(text);
}

// The job thread of the archive: keeps a copy of each job; the test answers for it.
class CFakeIconJobs : public IArchiveIconJobs
{
public:
    // Runs on another thread than the test, hence the lock. The thread id is noted before the
    // refusal is looked at, so refused calls are recorded too. An accepted job is cloned because
    // the sink needs a copy of its own that lives until the test has answered it.
    bool AddJob(const CVJobArchiveGetIcon& job) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_callingThreads.push_back(GetCurrentThreadId());
        if (m_refuse)
            return false;
        m_jobs.emplace_back(static_cast<CVJobArchiveGetIcon*>(job.Clone()));
        return true;
    }

    std::size_t JobCount()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_jobs.size();
    }
    // The reference is used after the lock is released. That holds because the vector stores
    // pointers: a later AddJob may move the pointers but not the jobs. An index past the end
    // throws through at().
    CVJobArchiveGetIcon& Job(std::size_t index)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return *m_jobs.at(index);
    }

    // Makes AddJob return false and keep no clone; it has to be set before a row asks.
    bool m_refuse = false;
    std::vector<DWORD> m_callingThreads;

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<CVJobArchiveGetIcon>> m_jobs;
};

class VArchiveIconProviderTest : public ::testing::Test
{
protected:
    // Only pack.kza is written to disk. m_otherPath is just a second path that differs from the
    // first, used for a row that belongs to another archive.
    void SetUp() override
    {
        g_bitmapsDeleted = 0;
        const std::string folder = kez::test::TestEnvironment::MakeTempDir("archives");
        m_path = std::wstring(folder.begin(), folder.end()) + L"/pack.kza";
        m_otherPath = std::wstring(folder.begin(), folder.end()) + L"/other.kza";
        std::ofstream(folder + "/pack.kza") << "archive";
        m_jobs = std::make_shared<CFakeIconJobs>();
        Provider::SetArchiveIconJobs(m_jobs);
        ASSERT_TRUE(m_images.Create(16, 16, 0, 8, 8));
        // The presets take indexes 0 to 5, so the first icon that an answer adds lands at 6.
        // Expectations therefore write kPresetImages for the first icon and kPresetImages + 1 for
        // the second.
        for (int i = 0; i < kPresetImages; ++i)
            m_images.Add(RGB(i * 10, 0, 0));
        ASSERT_TRUE(m_parent.CreateEx(0, L"Parent", L"Parent", WS_OVERLAPPED | WS_VISIBLE, kIconListRect, nullptr, 0));
    }

    // The list goes while its parent window and the provider still exist. Some tests call this
    // inside a loop and the framework calls it again at the end, so it has to work with no list
    // and no provider left.
    void TearDown() override
    {
        m_list.reset();
        Provider::Instance(Provider::eDelete);
        Provider::SetArchiveIconJobs(nullptr);
    }

    // Builds an owner-data list with the name column and starts recording redraws. Without an
    // image list of its own the list cannot take icons, even though the tests still pass m_images
    // when a row asks.
    void MakeList(DWORD view, bool withImageList = true)
    {
        m_list = std::make_unique<CVListCtrl>();
        // Not shown: an icon view that paints asks its rows for their images itself, and
        // these tests ask them one by one.
        ASSERT_TRUE(m_list->Create(L"ListView", nullptr, LVS_OWNERDATA | view, kIconListRect, &m_parent, 5));
        CVListCtrl::ColumnDefinitions columns(1);
        columns[0].first = CRowFiles::eColName;
        columns[0].second.m_iId = CRowFiles::eColName;
        columns[0].second.m_strName = L"Name";
        columns[0].second.m_uiWidth = 100;
        m_list->SetColumns(columns);
        m_list->DisplayColumn(CRowFiles::eColName, false);
        if (withImageList)
            m_list->SetImageList(&m_images, LVSIL_NORMAL);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_parent.GetWidget()));
        auto* view = qobject_cast<QTableView*>(m_list->GetWidget());
        ASSERT_NE(view, nullptr);
        // A redraw is seen as dataChanged of the model, and a range such as rows 1 to 3 adds 1, 2
        // and 3 to the set. Tests clear the set before posting an answer, so that what it holds
        // afterwards comes from that answer.
        QObject::connect(view->model(), &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                             for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                                 m_redrawn.insert(row);
                         });
    }

    // A file row of the archive at m_path (or of another path).
    CRowFilesForVListCtrlI* AddRow(int n, int image = -1, unsigned short type = kArchiveFileType,
                                   const std::wstring* path = nullptr)
    {
        auto* row = new CRowFilesForVListCtrlI(0, ArchiveUuid(n), L"file" + std::to_wstring(n), type, 0, false);
        // The row refers to the string itself, and the job's user data is later expected to hold
        // the address of m_path. The string must therefore outlive the row and stay at its place.
        row->SetPathReference(path ? path : &m_path);
        row->SetImage(image);
        // From here the row belongs to the list, so the returned pointer must not be used once
        // m_list has been reset.
        EXPECT_NE(m_list->InsertRow(row), nullptr);
        return row;
    }

    // The qualified call reads the stored index and nothing more. GetImage of the row with an
    // image list and a list control may start a request, which would change what is being checked.
    int RowImage(const CRowFilesForVListCtrlI* row) const { return row->CImageable::GetImage(); }

    // Plays the job thread delivering icons: one 16x16 bitmap for each uuid, all in one message
    // that carries the archive and user data of the job. The message is given away with the post.
    // The post must succeed, so this fits only tests whose receiver window still exists.
    static void PostIcons(CVJobArchiveGetIcon& job, const std::vector<CUUID>& uuids)
    {
        auto* message = new CVJobMessageArchiveGotIcon(job.m_Archive, job.m_pUserData);
        for (const CUUID& uuid : uuids) {
            auto* bitmap = new CBitmap;
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::blue);
            bitmap->CreateFromPixmap(pixmap);
            message->m_vecIcons.push_back(new SUUIDAndBitmap(uuid, bitmap, &DeleteCountedBitmap));
        }
        EXPECT_TRUE(job.PostMessage(KezAD::GetArchiveJobMessage(), message));
    }

    // Ends the job. Rows that are still pending at this point get their final index, so it is
    // posted after the icons; posted first, it would settle rows whose icons are still to come.
    static void PostFinished(CVJobArchiveGetIcon& job)
    {
        EXPECT_TRUE(job.PostMessage(KezAD::GetArchiveJobMessage(), job.CreateFinishedMessage()));
    }

    // The cast gives null for any other kind of user data and the result is dereferenced at once,
    // so pass only jobs that the provider made.
    static Provider::CVJobArchiveGetIconUserData& UserData(CVJobArchiveGetIcon& job)
    {
        return *dynamic_cast<Provider::CVJobArchiveGetIconUserData*>(job.m_pUserData);
    }

    std::wstring m_path;
    std::wstring m_otherPath;
    std::shared_ptr<CFakeIconJobs> m_jobs;
    CImageList m_images;
    CWnd m_parent;
    std::unique_ptr<CVListCtrl> m_list;
    std::set<int> m_redrawn;
};

// Each of the nine rows stands for one reason to be taken or left out. Row 0 lies above the
// requester, row 3 has an icon, rows 4 and 5 are a folder and a project, row 6 belongs to another
// archive and row 8 is settled at 0. That leaves the requester 1, row 2, and row 7, whose index 7
// is ignored because it is marked for recomputing.
TEST_F(VArchiveIconProviderTest, RequestTakesTheEligibleVisibleRowsFromTheRequesterOn)
{
    MakeList(LVS_ICON);
    auto* before = AddRow(0);
    auto* requester = AddRow(1);
    auto* below = AddRow(2);
    below->SetOrAddFolderLinkCount(2);
    auto* determined = AddRow(3, 7);
    auto* folder = AddRow(4, -1, CRowFiles::kTypeFolder);
    auto* project = AddRow(5, -1, CRowFiles::kTypeProject);
    auto* otherArchive = AddRow(6, -1, kArchiveFileType, &m_otherPath);
    auto* recompute = AddRow(7, 7);
    recompute->SetRecomputeImage(true);
    auto* noIcon = AddRow(8, 0);

    EXPECT_EQ(requester->GetImage(&m_images, m_list.get()), Provider::kPendingImage);
    // No event loop runs between the question and this check, so the job must have reached the
    // sink by the time GetImage returns.
    ASSERT_EQ(m_jobs->JobCount(), 1u);
    CVJobArchiveGetIcon& job = m_jobs->Job(0);
    EXPECT_EQ(job.m_vecUuids, (std::vector<CUUID>{ArchiveUuid(1), ArchiveUuid(2), ArchiveUuid(7)}));
    // The middle entry belongs to row 2, whose folder link count of 2 adds the bit 0x10000 to its
    // type: 0x10000 | 7 is 0x10007. The other two carry the plain type.
    EXPECT_EQ(job.m_vecTypeWords,
              (std::vector<std::uint32_t>{kArchiveFileType, 0x10000u | kArchiveFileType, kArchiveFileType}));
    EXPECT_EQ(job.m_uiJobType, 19u);
    EXPECT_EQ(job.m_Archive.GetFullPath(), m_path);
    EXPECT_EQ(job.m_hWndReceiver, Provider::GetInstance()->GetReceiverWindow());
    ASSERT_NE(m_jobs->m_callingThreads.size(), 0u);
    EXPECT_NE(m_jobs->m_callingThreads[0], GetCurrentThreadId()) << "jobs are handed over on the waiting thread";

    const Provider::CVJobArchiveGetIconUserData& data = UserData(job);
    EXPECT_TRUE(data.m_bDeleteWithOwner);
    EXPECT_EQ(data.m_hWndList, m_list->GetSafeHwnd());
    EXPECT_EQ(data.m_pArchivePath, &m_path);
    // Each uuid is stored with the index its row had when the request was made. The index is where
    // an answer can look first; the uuid decides whether the row there is the right one.
    EXPECT_EQ(data.m_mapRows,
              (std::map<CUUID, std::uint64_t>{{ArchiveUuid(1), 1}, {ArchiveUuid(2), 2}, {ArchiveUuid(7), 7}}));

    // Rows taken into the job turn pending at once. The ones left out keep what they had, so a row
    // at -1 still counts as undetermined and can ask later.
    const std::vector<std::pair<CRowFilesForVListCtrlI*, int>> expected = {
        {before, -1},  {requester, 5},     {below, 5},     {determined, 7}, {folder, -1},
        {project, -1}, {otherArchive, -1}, {recompute, 5}, {noIcon, 0},
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(RowImage(expected[i].first), expected[i].second) << "row " << i;

    // Rows already pending are not asked for again.
    EXPECT_EQ(below->GetImage(&m_images, m_list.get()), Provider::kPendingImage);
    ASSERT_EQ(m_jobs->JobCount(), 1u);
    PostFinished(job);
    ASSERT_TRUE(RunLoopUntil([&] { return RowImage(requester) == 0; }));
}

TEST_F(VArchiveIconProviderTest, AnswersFillTheImageListAndRedrawVisibleRowsInIconView)
{
    MakeList(LVS_ICON);
    auto* first = AddRow(0);
    auto* second = AddRow(1);
    auto* third = AddRow(2);
    ASSERT_EQ(first->GetImage(&m_images, m_list.get()), Provider::kPendingImage);
    ASSERT_EQ(m_jobs->JobCount(), 1u);
    CVJobArchiveGetIcon& job = m_jobs->Job(0);
    m_redrawn.clear();

    // Uuid 9 belongs to no row. Its bitmap must be released like the others but add no image, so
    // three deletions go with two new images: row 0 gets 6 and row 2 gets 7.
    PostIcons(job, {ArchiveUuid(0), ArchiveUuid(2), ArchiveUuid(9)});
    ASSERT_TRUE(RunLoopUntil([&] { return g_bitmapsDeleted == 3; }));
    EXPECT_EQ(m_images.GetImageCount(), kPresetImages + 2);
    EXPECT_EQ(RowImage(first), kPresetImages);
    EXPECT_EQ(RowImage(second), Provider::kPendingImage);
    EXPECT_EQ(RowImage(third), kPresetImages + 1);
    EXPECT_EQ(first->GetImage(&m_images, m_list.get()), kPresetImages);
    EXPECT_TRUE(m_redrawn.count(0));
    EXPECT_TRUE(m_redrawn.count(2));
    EXPECT_FALSE(m_redrawn.count(1));

    m_redrawn.clear();
    PostFinished(job);
    ASSERT_TRUE(RunLoopUntil([&] { return RowImage(second) == 0; }));
    EXPECT_EQ(RowImage(first), kPresetImages) << "rows that got their icon keep it";
    EXPECT_EQ(RowImage(third), kPresetImages + 1);
    // The finished message changes row 1 alone, so rows that already show their icon are not drawn
    // again.
    EXPECT_EQ(m_redrawn, (std::set<int>{1}));
    EXPECT_EQ(m_images.GetImageCount(), kPresetImages + 2);
}

TEST_F(VArchiveIconProviderTest, IconsComposedBelowTheWindowLayerFillTheImageList)
{
    MakeList(LVS_ICON);
    auto* first = AddRow(0);
    auto* second = AddRow(1);
    ASSERT_EQ(first->GetImage(&m_images, m_list.get()), Provider::kPendingImage);
    ASSERT_EQ(m_jobs->JobCount(), 1u);
    CVJobArchiveGetIcon& job = m_jobs->Job(0);

    // These icons come as plain pixel images without a counting deleter, so the test waits for the
    // row's index and not for g_bitmapsDeleted.
    CVBitmap32 image;
    ASSERT_TRUE(image.Create(64, 64));
    image.SetPixel(0, 0, 0xFF123456);
    auto* message = new CVJobMessageArchiveGotIcon(job.m_Archive, job.m_pUserData);
    message->m_vecIcons.push_back(new SUUIDAndBitmap(ArchiveUuid(0), image));
    // An empty image adds nothing to the image list and leaves its row pending until the finished
    // message sets it to 0.
    message->m_vecIcons.push_back(new SUUIDAndBitmap(ArchiveUuid(1), CVBitmap32()));
    ASSERT_TRUE(job.PostMessage(KezAD::GetArchiveJobMessage(), message));
    ASSERT_TRUE(RunLoopUntil([&] { return RowImage(first) == kPresetImages; }));
    EXPECT_EQ(m_images.GetImageCount(), kPresetImages + 1);
    EXPECT_EQ(RowImage(second), Provider::kPendingImage) << "an empty image is no icon";
    PostFinished(job);
    ASSERT_TRUE(RunLoopUntil([&] { return RowImage(second) == 0; }));
}

TEST_F(VArchiveIconProviderTest, OtherViewsAndListsWithoutImageList)
{
    struct SCase
    {
        const char* name;
        DWORD view;
        bool imageList;
        int afterIcon;
        int afterFinished;
    };
    // The cases share m_images. The report case expects index 6 and so needs the list with just
    // its presets; a further case with an image list after it would get 7.
    const std::vector<SCase> cases = {
        {"report view: indices set, nothing redrawn", LVS_REPORT, true, kPresetImages, 0},
        {"no image list: back to undetermined", LVS_ICON, false, -1, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeList(c.view, c.imageList);
        auto* iconRow = AddRow(0);
        auto* missing = AddRow(1);
        ASSERT_EQ(iconRow->GetImage(&m_images, m_list.get()), Provider::kPendingImage);
        ASSERT_EQ(m_jobs->JobCount(), 1u);
        CVJobArchiveGetIcon& job = m_jobs->Job(0);
        m_redrawn.clear();
        g_bitmapsDeleted = 0;
        PostIcons(job, {ArchiveUuid(0)});
        PostFinished(job);
        // The missing row changes only through the finished message, which was posted last, so by
        // then the icon message has been handled as well.
        ASSERT_TRUE(RunLoopUntil([&] { return RowImage(missing) != Provider::kPendingImage; }));
        EXPECT_EQ(g_bitmapsDeleted, 1);
        EXPECT_EQ(RowImage(iconRow), c.afterIcon);
        EXPECT_EQ(RowImage(missing), c.afterFinished);
        EXPECT_TRUE(m_redrawn.empty());
        m_list.reset();
        TearDown();
        // A new sink starts with no jobs, so JobCount() is 1 and Job(0) is the current request in
        // the next round too.
        m_jobs = std::make_shared<CFakeIconJobs>();
        Provider::SetArchiveIconJobs(m_jobs);
    }
}

// The job remembers index 0 for the requester, and then another row takes that place. The answer
// must notice that the uuid at index 0 differs and find the requester at index 1.
TEST_F(VArchiveIconProviderTest, RowsThatMovedAreFoundByUuidAndPath)
{
    MakeList(LVS_ICON);
    auto* moved = AddRow(0);
    AddRow(1, 7);
    ASSERT_EQ(moved->GetImage(&m_images, m_list.get()), Provider::kPendingImage);
    ASSERT_EQ(m_jobs->JobCount(), 1u);
    // A new row at the top moves the requester from index 0 to 1.
    auto* top = new CRowFilesForVListCtrlI(0, ArchiveUuid(5), L"top", kArchiveFileType, 0, false);
    top->SetPathReference(&m_path);
    // The new row is pending and has the same path, so its uuid is all that tells it from the row
    // that asked.
    top->SetImage(Provider::kPendingImage);
    ASSERT_NE(m_list->InsertRow(top, true, false, false, false, 0), nullptr);
    ASSERT_EQ(m_list->GetRowAt(1), moved);

    PostIcons(m_jobs->Job(0), {ArchiveUuid(0)});
    ASSERT_TRUE(RunLoopUntil([&] { return RowImage(moved) != Provider::kPendingImage; }));
    EXPECT_EQ(RowImage(moved), kPresetImages);
    EXPECT_EQ(RowImage(top), Provider::kPendingImage) << "another row at the stored index is left alone";
    PostFinished(m_jobs->Job(0));
    ASSERT_TRUE(RunLoopUntil([&] { return g_bitmapsDeleted == 1; }));
}

// A folder is left out when another row asks, and a row outside the list has no index. When such a
// row asks for itself, it gets a request of its own with one entry.
TEST_F(VArchiveIconProviderTest, RowAskingAloneIsRequestedWithIndexZeroAndKeepsItsIndex)
{
    MakeList(LVS_ICON);
    AddRow(0, 7);
    auto* folder = AddRow(1, -1, CRowFiles::kTypeFolder);
    CRowFilesForVListCtrlI outside(0, ArchiveUuid(3), L"outside", kArchiveFileType, 0, false);
    outside.SetPathReference(&m_path);

    struct SCase
    {
        const char* name;
        CRowFilesForVListCtrlI* row;
        CUUID uuid;
        unsigned short type;
    };
    const std::vector<SCase> cases = {
        {"folder", folder, ArchiveUuid(1), CRowFiles::kTypeFolder},
        {"row not in the list", &outside, ArchiveUuid(3), kArchiveFileType},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SCase& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.row->GetImage(&m_images, m_list.get()), Provider::kPendingImage);
        ASSERT_EQ(m_jobs->JobCount(), i + 1);
        CVJobArchiveGetIcon& job = m_jobs->Job(i);
        EXPECT_EQ(job.m_vecUuids, std::vector<CUUID>{c.uuid});
        EXPECT_EQ(job.m_vecTypeWords, std::vector<std::uint32_t>{c.type});
        // The index is 0 in both cases, although the folder sits at index 1 of the list.
        EXPECT_EQ(UserData(job).m_mapRows, (std::map<CUUID, std::uint64_t>{{c.uuid, 0}}));
        // GetImage returned the pending index, but the row itself stays at -1. Answers go to
        // pending rows, so the icon below is released without being added to the image list.
        EXPECT_EQ(RowImage(c.row), -1);

        // Not pending, so an icon that comes for it finds no row.
        g_bitmapsDeleted = 0;
        PostIcons(job, {c.uuid});
        PostFinished(job);
        ASSERT_TRUE(RunLoopUntil([&] { return g_bitmapsDeleted == 1; }));
        ASSERT_TRUE(RunLoopUntil([&] { return m_jobs->JobCount() == i + 1; }));
        EXPECT_EQ(RowImage(c.row), -1);
        EXPECT_EQ(m_images.GetImageCount(), kPresetImages);
    }
}

TEST_F(VArchiveIconProviderTest, ServerIndexChoosesTheArchiveProvider)
{
    MakeList(LVS_ICON);
    auto* archiveRow = AddRow(0);
    CRowFilesForVListCtrlI noServer(CRowFiles::kNoServer, ArchiveUuid(1), L"x", kArchiveFileType, 0, false);
    noServer.SetPathReference(&m_path);

    // The four calls that follow must give 0 without a job: asking for a small image, asking with
    // a bitmap, a row without a server, and a call without an image list. Only the later call with
    // a null bitmap starts a request.
    CBitmap bitmap;
    EXPECT_EQ(archiveRow->GetSmallImage(&bitmap), 0);
    EXPECT_EQ(archiveRow->ComputeImageAndBitmap(&m_images, &bitmap, m_list.get()), 0);
    EXPECT_EQ(noServer.ComputeImage(&m_images, m_list.get()), 0);
    EXPECT_EQ(archiveRow->ComputeImage(nullptr, m_list.get()), 0);
    EXPECT_EQ(m_jobs->JobCount(), 0u);

    EXPECT_EQ(archiveRow->ComputeImageAndBitmap(&m_images, nullptr, m_list.get()), Provider::kPendingImage);
    ASSERT_EQ(m_jobs->JobCount(), 1u);
    EXPECT_EQ(m_jobs->Job(0).m_vecUuids, std::vector<CUUID>{ArchiveUuid(0)});
    PostFinished(m_jobs->Job(0));
    ASSERT_TRUE(RunLoopUntil([&] { return RowImage(archiveRow) == 0; }));
}

TEST_F(VArchiveIconProviderTest, ArchivePathsThatCannotBeAsked)
{
    MakeList(LVS_ICON);
    // The folder is real, so the paths built on it differ from a usable one in the single point
    // their case names.
    const std::wstring folder = m_path.substr(0, m_path.rfind(L'/'));
    struct SCase
    {
        const char* name;
        std::wstring path;
        bool nullPath;
        bool withList;
        int expected;
    };
    const std::vector<SCase> cases = {
        {"null path", L"", true, true, 0},
        {"empty path", L"", false, true, 0},
        {"no separator", L"pack.kza", false, true, 0},
        {"invalid extension", folder + L"/pack.k*a", false, true, 0},
        {"empty name", folder + L"/.kza", false, true, 0},
        {"name with a colon", folder + L"/pa:ck.kza", false, true, 0},
        {"relative folder", L"archives/pack.kza", false, true, 0},
        {"folder with ..", folder + L"/../pack.kza", false, true, 0},
        {"no list", m_path, false, false, 0},
        {"archive file missing: index kept", folder + L"/gone.kza", false, true, 3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRowFilesForVListCtrlI row(0, ArchiveUuid(1), L"a", kArchiveFileType, 0, false);
        // The index 3 tells the two outcomes apart. Paths that cannot be used return 0, while a
        // well-formed path to a file that does not exist returns the row's own 3. The row itself
        // is left unchanged in each case.
        row.SetImage(3);
        EXPECT_EQ(Provider::GetImage(c.nullPath ? nullptr : &c.path, row, c.withList ? m_list.get() : nullptr),
                  c.expected);
        EXPECT_EQ(RowImage(&row), 3);
    }
    EXPECT_EQ(m_jobs->JobCount(), 0u);
    EXPECT_EQ(Provider::PeekInstance(), nullptr) << "nothing to ask: the provider is not created";
}

// With nobody to take the job, the row must not stay pending for good. It is still pending right
// after the question and turns 0 once the loop runs, so the result comes by message and not inside
// GetImage.
TEST_F(VArchiveIconProviderTest, WithoutJobServiceTheFinishedMessageSettlesThePendingRows)
{
    struct SCase
    {
        const char* name;
        bool noService;
    };
    for (const SCase& c : {SCase{"no job service", true}, SCase{"job refused", false}}) {
        SCOPED_TRACE(c.name);
        MakeList(LVS_ICON);
        if (c.noService)
            Provider::SetArchiveIconJobs(nullptr);
        else
            m_jobs->m_refuse = true;
        auto* row = AddRow(0);
        EXPECT_EQ(row->GetImage(&m_images, m_list.get()), Provider::kPendingImage);
        EXPECT_EQ(RowImage(row), Provider::kPendingImage);
        ASSERT_TRUE(RunLoopUntil([&] { return RowImage(row) == 0; }));
        TearDown();
        m_jobs = std::make_shared<CFakeIconJobs>();
        Provider::SetArchiveIconJobs(m_jobs);
    }
}

TEST_F(VArchiveIconProviderTest, ListDestroyedBeforeTheAnswer)
{
    // Under ASan: the answer must touch neither the list nor its rows, and the messages,
    // bitmaps and user data must all be freed.
    MakeList(LVS_ICON);
    auto* row = AddRow(0);
    AddRow(1);
    ASSERT_EQ(row->GetImage(&m_images, m_list.get()), Provider::kPendingImage);
    ASSERT_EQ(m_jobs->JobCount(), 1u);
    // From here the row pointers are dangling, so the test can follow the answer only through the
    // bitmap count and the image count.
    m_list.reset();

    CVJobArchiveGetIcon& job = m_jobs->Job(0);
    PostIcons(job, {ArchiveUuid(0), ArchiveUuid(1)});
    PostFinished(job);
    ASSERT_TRUE(RunLoopUntil([&] { return g_bitmapsDeleted == 2; }));
    EXPECT_EQ(m_images.GetImageCount(), kPresetImages);
}

TEST_F(VArchiveIconProviderTest, ProviderGoneBeforeTheAnswer)
{
    MakeList(LVS_ICON);
    auto* row = AddRow(0);
    ASSERT_EQ(row->GetImage(&m_images, m_list.get()), Provider::kPendingImage);
    ASSERT_EQ(m_jobs->JobCount(), 1u);
    CVJobArchiveGetIcon& job = m_jobs->Job(0);
    PostIcons(job, {ArchiveUuid(0)});
    // The icon message is still waiting because no loop has run. Deleting the provider must
    // release it at once, which the count shows without RunLoopUntil.
    Provider::Instance(Provider::eDelete);
    EXPECT_EQ(g_bitmapsDeleted, 1) << "the pending answer went with the receiver window";

    auto* late = new CVJobMessageArchiveGotIcon(job.m_Archive, job.m_pUserData);
    EXPECT_FALSE(job.PostMessage(KezAD::GetArchiveJobMessage(), late));
    EXPECT_FALSE(job.PostMessage(KezAD::GetArchiveJobMessage(), job.CreateFinishedMessage()));
    // With the provider gone nothing settles the row any more, so it keeps the pending index.
    EXPECT_EQ(RowImage(row), Provider::kPendingImage);
}

} // namespace
