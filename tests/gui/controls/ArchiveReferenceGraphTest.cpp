/*
 * Checks the archive message that carries a reference graph: a new one is empty, and one whose
 * nodes refer to each other in a circle frees each row exactly once. AddNode takes a node over and
 * returns a plain pointer, and the index, the root map and the referenced sets hold such pointers.
 * A counter shared by the rows shows the result after the message leaves its scope.
 */
#include "base/abstractdata/VJobMessageArchiveGotReferences.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const SFilePathParts kArchive(L"/archives", L"store.kza", true);

TEST(ArchiveJobMessages, ReferenceGraphStartsEmpty)
{
    const CVJobMessageArchiveGotReferences references(11, kArchive, nullptr);
    EXPECT_EQ(references.m_uiJobType, 11u);
    EXPECT_EQ(references.m_uiMessageType, 14u);
    EXPECT_TRUE(references.m_setIndex.empty());
    EXPECT_TRUE(references.m_mapRoots.empty());
    EXPECT_TRUE(references.m_setVisited.empty());
    EXPECT_TRUE(references.m_vecNodes.empty());
}

// A list row that counts its destructions.
class CCountedListRow : public CRowFilesForVListCtrlIIS
{
public:
    CCountedListRow(const CUUID& uuid, int& destroyed)
        : CRowFilesForVListCtrlIIS(0, uuid, L"", 47, 0, false), m_rDestroyed(destroyed)
    {
    }
    ~CCountedListRow() override { ++m_rDestroyed; }

private:
    int& m_rDestroyed;
};

TEST(ArchiveJobMessages, ReferenceGraphWithACycleIsFreedOnceThroughItsNodeList)
{
    // Declared outside the inner block because the rows still write to it while the message is
    // being destroyed.
    int destroyed = 0;
    const CUUID a(std::string("49DEE533-C6FB-4837-9841B0BF403E0C89"));
    const CUUID b(std::string("59DEE533-C6FB-4837-9841B0BF403E0C89"));
    {
        CVJobMessageArchiveGotReferences message(11, kArchive, nullptr);
        SArchiveRefNode* root =
            message.AddNode(std::make_unique<SArchiveRefNode>(std::make_unique<CCountedListRow>(a, destroyed)));
        SArchiveRefNode* nodeB =
            message.AddNode(std::make_unique<SArchiveRefNode>(std::make_unique<CCountedListRow>(b, destroyed)));
        SArchiveRefNode* nodeA =
            message.AddNode(std::make_unique<SArchiveRefNode>(std::make_unique<CCountedListRow>(a, destroyed)));
        message.m_setIndex.insert(nodeB);
        message.m_setIndex.insert(nodeA);
        // The edges run root to B, B to A and A back to B, so the last two close the cycle.
        root->m_setReferenced.insert(nodeB);
        nodeB->m_setReferenced.insert(nodeA);
        nodeA->m_setReferenced.insert(nodeB);
        message.m_mapRoots[a] = root;

        // The index finds nodes by their rows' UUIDs.
        SArchiveRefNode probe(std::make_unique<CRowFilesForVListCtrlIIS>(0, b, L"", 0, 0, false));
        EXPECT_EQ(*message.m_setIndex.find(&probe), nodeB);
        EXPECT_EQ(destroyed, 0);
    }
    // Three rows were handed over, two with UUID a and one with b; a double free or a leak would
    // change the count.
    EXPECT_EQ(destroyed, 3);
}

} // namespace
