#include "base/archives/VJobArchiveGetHierarchy.h"

#include "ArchiveRowJobFixture.h"

#include "base/abstractdata/RowFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using kez::test::CJobMessageReceiver;
using kez::test::CTestArchiveHandle;
using kez::test::CTestJobOwner;
using kez::test::Id;
using kez::test::SArchiveModelBuilder;
using CVHierarchy = CVJobMessageArchiveGotHierarchy::CVHierarchy;

const SFilePathParts kVJobArchiveGetHierarchyArchive(L"/srv/archives", L"tree", L"kza");
constexpr std::uint32_t kMask = CVJobArchiveGetRowsBase::eColName | CVJobArchiveGetRowsBase::eColFolderUuid;

// Top: folders A (1) and D (5), project P (3), files 13 (type 4) and 15 (type 3).
// In A: folder B (2), project E (6), file 10. In B: folders C (4) and F (7), files 11
// (type 3) and 16 (type 49). In C: file 14.
kez::kza::ArchiveModel TreeArchive()
{
    SArchiveModelBuilder b;
    b.Folder(1, "A").Folder(2, "B", 1).Folder(3, "P", 0, 2).Folder(4, "C", 2).Folder(5, "D").Folder(6, "E", 1, 2);
    b.Folder(7, "F", 2);
    b.File(10, "a.dat", 47, {1});
    b.File(11, "b.txt", 3, {2});
    b.File(13, "top.doc", 4, {0});
    b.File(14, "c.dat", 47, {4});
    b.File(15, "top.txt", 3, {0});
    b.File(16, "b.img", 49, {2});
    return b.model;
}

using CLevels = std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>>;

// The levels above the head as (row, others); none when the head is not as it should be.
std::optional<CLevels> Levels(const CVJobMessageArchiveGotHierarchy& message)
{
    const CVHierarchy* head = message.m_pHierarchy;
    if (!head || head->m_pRow || !head->m_vecOthers.empty())
        return std::nullopt;
    CLevels levels;
    for (const CVHierarchy* level = head->m_pParent; level; level = level->m_pParent) {
        std::pair<std::uint32_t, std::vector<std::uint32_t>> entry{0, {}};
        for (std::uint32_t n = 1; n < 20 && level->m_pRow; ++n)
            if (level->m_pRow->GetUUID() == Id(n))
                entry.first = n;
        for (const CRowFiles* other : level->m_vecOthers)
            for (std::uint32_t n = 1; n < 20; ++n)
                if (other->GetUUID() == Id(n))
                    entry.second.push_back(n);
        levels.push_back(entry);
    }
    return levels;
}

TEST(ArchiveHierarchyJob, ChainsUpToTheTopWithTheOthersOfEachLevel)
{
    const CLevels chainOfC = {{4, {7, 11}}, {2, {6}}, {1, {3, 5, 15}}};
    const struct
    {
        const char* name;
        std::vector<CUUID> folders;
        std::vector<CUUID> files;
        std::uint32_t mask;
        std::vector<CLevels> messages;
    } cases[] = {
        {"folder three levels down", {Id(4)}, {CUUID()}, kMask, {chainOfC}},
        {"top-level folder", {Id(1)}, {CUUID()}, kMask, {{{1, {3, 5, 15}}}}},
        {"through a file in the folder", {CUUID()}, {Id(14)}, kMask, {chainOfC}},
        {"two folders, two messages", {Id(1), Id(4)}, {CUUID(), CUUID()}, kMask, {{{1, {3, 5, 15}}}, chainOfC}},
        {"without the folder column", {Id(4)}, {CUUID()}, CVJobArchiveGetRowsBase::eColName, {{{4, {1, 3, 5, 15}}}}},
        {"folder not in the archive", {Id(99)}, {CUUID()}, kMask, {{}}},
        {"file not in the archive", {CUUID()}, {Id(99)}, kMask, {{}}},
        {"file at the top ends the job", {CUUID(), Id(4)}, {Id(13), CUUID()}, kMask, {}},
        {"neither folder nor file ends the job",
         {Id(1), CUUID(), Id(4)},
         {CUUID(), CUUID(), CUUID()},
         kMask,
         {{{1, {3, 5, 15}}}}},
        {"lists of different lengths", {Id(4)}, {}, kMask, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestArchiveHandle handle(TreeArchive());
        CTestJobOwner owner(&handle);
        CJobMessageReceiver receiver;
        owner.Run(new CVJobArchiveGetHierarchy(kVJobArchiveGetHierarchyArchive, receiver.Window(), nullptr, c.folders,
                                               c.files, c.mask));
        receiver.Deliver();
        const auto messages = receiver.Of<CVJobMessageArchiveGotHierarchy>();
        ASSERT_EQ(messages.size(), c.messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i]->m_uiJobType, 18u);
            EXPECT_EQ(Levels(*messages[i]), std::optional<CLevels>(c.messages[i])) << "message " << i;
        }
        EXPECT_EQ(receiver.m_vecMessages.size(), messages.size() + 1) << "and the thread's own message";
    }
}

TEST(ArchiveHierarchyJob, RowsCarryNamesAndAStopDeletesTheMessageBeingBuilt)
{
    CTestArchiveHandle handle(TreeArchive());
    CTestJobOwner owner(&handle);
    CJobMessageReceiver receiver;
    owner.Run(new CVJobArchiveGetHierarchy(kVJobArchiveGetHierarchyArchive, receiver.Window(), nullptr, {Id(2)},
                                           {CUUID()}, kMask));
    receiver.Deliver();
    const auto messages = receiver.Of<CVJobMessageArchiveGotHierarchy>();
    ASSERT_EQ(messages.size(), 1u);
    const CVHierarchy* b = messages[0]->m_pHierarchy->m_pParent;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_pRow->GetName().GetText(), L"B");
    EXPECT_EQ(b->m_pRow->GetFolderUUID(), Id(1));
    ASSERT_EQ(b->m_vecOthers.size(), 1u);
    EXPECT_EQ(b->m_vecOthers[0]->GetName().GetText(), L"E");
    EXPECT_EQ(b->m_vecOthers[0]->GetType(), 2);

    // Stopped while the chain of the second folder is built: the first stays posted.
    const int checks = owner.m_iChecks;
    CTestJobOwner stopping(&handle);
    stopping.m_iStopAfter = checks + 2;
    CJobMessageReceiver second;
    stopping.Run(new CVJobArchiveGetHierarchy(kVJobArchiveGetHierarchyArchive, second.Window(), nullptr, {Id(2), Id(4)},
                                              {CUUID(), CUUID()}, kMask));
    second.Deliver();
    EXPECT_EQ(second.Of<CVJobMessageArchiveGotHierarchy>().size(), 1u);

    CTestArchiveHandle unloaded(TreeArchive());
    unloaded.m_iMaxLevel = 2;
    CTestJobOwner idle(&unloaded);
    CJobMessageReceiver none;
    idle.Run(new CVJobArchiveGetHierarchy(kVJobArchiveGetHierarchyArchive, none.Window(), nullptr, {Id(4)}, {CUUID()},
                                          kMask));
    none.Deliver();
    EXPECT_TRUE(none.Of<CVJobMessageArchiveGotHierarchy>().empty());
}

} // namespace
