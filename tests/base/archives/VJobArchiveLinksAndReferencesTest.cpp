/*
 * Runs the jobs that collect file links, names and references over one small model and checks the
 * messages they post. Each test uses an SJobRun, whose Run executes the job and then delivers what
 * it posted, so results can be read only afterwards. The model holds a reference cycle and ids
 * without a file, so failed lookups are covered too. A stopped run must yield no result message.
 */
#include "base/archives/VJobArchiveGetFileLinks.h"
#include "base/archives/VJobArchiveGetFileLinksAndRef.h"
#include "base/archives/VJobArchiveGetReferences.h"

#include "ArchiveRowJobFixture.h"

#include "base/abstractdata/VJobMessageArchiveGotFileLinksAndRef.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using kez::test::CJobMessageReceiver;
using kez::test::CTestArchiveHandle;
using kez::test::CTestJobOwner;
using kez::test::Id;
using kez::test::SArchiveModelBuilder;

const SFilePathParts kArchive(L"/srv/archives", L"links", L"kza");

// Type 47 and value 7 are the same for every reference. Files B and C have type 49, so a result
// shows whether its type came from the reference or from the target.
kez::kza::ReferenceRecord Reference(std::uint32_t id, const std::string& name = std::string())
{
    kez::kza::ReferenceRecord reference;
    reference.uuid = Id(id);
    reference.type = 47;
    reference.name = name;
    reference.value = 7;
    return reference;
}

// File A (20) in folder 1 and at the top links to B (21), C (22) and a missing 99, and
// references B and a missing 98; B references A and C; C references nothing.
kez::kza::ArchiveModel LinkedArchive()
{
    SArchiveModelBuilder b;
    b.Folder(1, "Scenes").Folder(3, "Show", 0, 2);
    kez::kza::FileHeaderRecord& a = b.File(20, "a.dat", 47, {1, 0});
    // Stored as 22, 21, 99, while the tests expect 21, 22 back.
    a.fileLinks = {Id(22), Id(21), Id(99)};
    a.references = {Reference(21), Reference(98, "gone.tex")};
    // This is the name at the top. It now sorts before a.dat although it is stored after it, which
    // the check of the name order needs.
    b.model.files.back().names[1].name = "0-a.dat";
    kez::kza::FileHeaderRecord& fileB = b.File(21, "b.tex", 49, {3});
    fileB.references = {Reference(20), Reference(22)};
    b.File(22, "c.tex", 49, {1});
    return b.model;
}

// The owner takes the address of handle, so handle must stay declared before it.
struct SJobRun
{
    SJobRun() : handle(LinkedArchive()), owner(&handle) {}
    void Run(CVJobArchive* job)
    {
        owner.Run(job);
        receiver.Deliver();
    }
    CTestArchiveHandle handle;
    CTestJobOwner owner;
    CJobMessageReceiver receiver;
};

std::vector<CUUID> Ids(const std::vector<CAFileHeader>& headers)
{
    std::vector<CUUID> ids;
    for (const CAFileHeader& header : headers)
        ids.push_back(header.GetUuid());
    return ids;
}

// The model has no 99, so the map has two entries. File 22 exists without links and keeps an empty
// entry, which tells it apart from an unknown file.
TEST(ArchiveFileLinksJob, MapsEachFileFoundToCopiesOfItsTargets)
{
    SJobRun run;
    run.Run(
        new CVJobArchiveGetFileLinks(kArchive, 13, run.receiver.Window(), nullptr, false, {Id(20), Id(99), Id(22)}));
    const auto messages = run.receiver.Of<CVJobMessageArchiveGotFileLinks>();
    ASSERT_EQ(messages.size(), 1u);
    const auto& map = messages[0]->m_mapFileLinks;
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(Ids(map.at(Id(20))), (std::vector<CUUID>{Id(21), Id(22)}));
    EXPECT_EQ(map.at(Id(20))[0].GetFileName(), "b.tex");
    EXPECT_TRUE(map.at(Id(22)).empty());
    EXPECT_EQ(messages[0]->m_uiJobType, 13u);

    SJobRun stopped;
    // Must be set before Run, as the job ends within that call.
    stopped.owner.m_iStopAfter = 4;
    stopped.Run(new CVJobArchiveGetFileLinks(kArchive, 13, stopped.receiver.Window(), nullptr, false,
                                             {Id(20), Id(21), Id(22)}));
    EXPECT_TRUE(stopped.receiver.Of<CVJobMessageArchiveGotFileLinks>().empty()) << "never half";
}

TEST(ArchiveFileLinksAndRefJob, NamesLinksAndReferencesOfEachFile)
{
    SJobRun run;
    run.Run(new CVJobArchiveGetFileLinksAndRef(kArchive, 16, run.receiver.Window(), nullptr, false, {Id(99), Id(20)}));
    const auto messages = run.receiver.Of<CVJobMessageArchiveGotFileLinksAndRef>();
    ASSERT_EQ(messages.size(), 1u);
    const CVJobMessageArchiveGotFileLinksAndRef& m = *messages[0];
    EXPECT_EQ(m.m_FileUuid, Id(20));
    ASSERT_EQ(m.m_vecNames.size(), 2u);
    EXPECT_EQ(m.m_vecNames[0].m_strName, "0-a.dat") << "by name";
    EXPECT_EQ(m.m_vecNames[0].m_usFolderType, 2) << "at the top";
    EXPECT_EQ(m.m_vecNames[1].m_strName, "a.dat");
    EXPECT_EQ(m.m_vecNames[1].m_usFolderType, 1);
    EXPECT_EQ(Ids(m.m_vecLinkTargets), (std::vector<CUUID>{Id(21), Id(22)}));
    ASSERT_EQ(m.m_vecReferences.size(), 2u);
    // For a target that exists, the type comes from its header: 49, not the 47 of the reference.
    const SArchiveReference& b = m.m_vecReferences[0];
    EXPECT_EQ(b.m_Uuid, Id(21));
    EXPECT_EQ(b.m_usType, 49);
    EXPECT_EQ(b.m_ui64Size, 121u);
    EXPECT_EQ(b.m_vecNames, std::vector<std::string>{"b.tex"});
    // No header exists for 98, so name, type and value are those of the reference record and the
    // size is 0.
    const SArchiveReference& missing = m.m_vecReferences[1];
    EXPECT_EQ(missing.m_Uuid, Id(98));
    EXPECT_EQ(missing.m_ui64Size, 0u);
    EXPECT_EQ(missing.m_usType, 47);
    EXPECT_EQ(missing.m_i64Value, 7);
    EXPECT_EQ(missing.m_vecNames, std::vector<std::string>{"gone.tex"});
}

// The UUIDs of the nodes a node references.
std::set<CUUID> Referenced(const SArchiveRefNode& node)
{
    std::set<CUUID> ids;
    // Comparing UUIDs keeps the check independent of where the nodes were allocated.
    for (const SArchiveRefNode* referenced : node.m_setReferenced)
        ids.insert(referenced->GetUuid());
    return ids;
}

// Starting from 20, the job makes four nodes: the root, then 21, a second node for 20 reached
// through 21, and 22. The index holds the last three, so the cycle ends when 20 is met again. The
// missing 98 gets no node.
TEST(ArchiveReferencesJob, OneNodePerObjectAndCyclesEnd)
{
    SJobRun run;
    run.Run(new CVJobArchiveGetReferences(kArchive, run.receiver.Window(), nullptr, {Id(20)},
                                          CVJobArchiveGetRowsBase::eColName, 0));
    auto messages = run.receiver.Of<CVJobMessageArchiveGotReferences>();
    ASSERT_EQ(messages.size(), 1u);
    const CVJobMessageArchiveGotReferences& m = *messages[0];
    EXPECT_EQ(m.m_uiJobType, 11u);
    ASSERT_EQ(m.m_vecNodes.size(), 4u);
    const SArchiveRefNode* root = m.m_mapRoots.at(Id(20));
    EXPECT_EQ(root, m.m_vecNodes[0].get());
    EXPECT_EQ(root->m_pRow->GetType(), 2) << "a bare row";
    EXPECT_TRUE(root->m_pRow->GetName().GetText().empty());
    EXPECT_EQ(Referenced(*root), (std::set<CUUID>{Id(21)}));
    const SArchiveRefNode* b = *root->m_setReferenced.begin();
    EXPECT_EQ(b->m_pRow->GetName().GetText(), L"b.tex");
    EXPECT_EQ(Referenced(*b), (std::set<CUUID>{Id(20), Id(22)}));
    for (const SArchiveRefNode* node : b->m_setReferenced)
        EXPECT_NE(node, root) << "the root is not in the index";
    EXPECT_EQ(m.m_setIndex.size(), 3u);
    EXPECT_TRUE(m.m_setVisited.empty());

    SJobRun both;
    both.Run(new CVJobArchiveGetReferences(kArchive, both.receiver.Window(), nullptr, {Id(20), Id(21), Id(97)},
                                           CVJobArchiveGetRowsBase::eColName, 0));
    messages = both.receiver.Of<CVJobMessageArchiveGotReferences>();
    ASSERT_EQ(messages.size(), 1u);
    // Root 20 comes first and creates the node for 21, which the later root 21 then reuses.
    const SArchiveRefNode* nodeB = *messages[0]->m_mapRoots.at(Id(20))->m_setReferenced.begin();
    EXPECT_EQ(messages[0]->m_mapRoots.at(Id(21)), nodeB) << "the node made while A's references were added";
    // Root 97 has no file but still gets a node with its UUID, so a lookup in m_mapRoots succeeds.
    const SArchiveRefNode* missing = messages[0]->m_mapRoots.at(Id(97));
    EXPECT_TRUE(missing->m_setReferenced.empty());
    EXPECT_EQ(missing->GetUuid(), Id(97));
}

TEST(ArchiveReferencesJob, DirectReferencesOnlyAndStop)
{
    // The receiver does not exist yet, so the window starts as null. It and m_bRecursive must be
    // set before Run.
    auto* job = new CVJobArchiveGetReferences(kArchive, nullptr, nullptr, {Id(20)}, 0, 0);
    job->m_bRecursive = false;
    SJobRun run;
    job->m_hWndReceiver = run.receiver.Window();
    run.Run(job);
    const auto messages = run.receiver.Of<CVJobMessageArchiveGotReferences>();
    ASSERT_EQ(messages.size(), 1u);
    // The root and 21; the references from 21 to 20 and 22 are not followed.
    ASSERT_EQ(messages[0]->m_vecNodes.size(), 2u);
    EXPECT_TRUE(messages[0]->m_vecNodes[1]->m_setReferenced.empty());

    SJobRun stopped;
    stopped.owner.m_iStopAfter = 5;
    stopped.Run(new CVJobArchiveGetReferences(kArchive, stopped.receiver.Window(), nullptr, {Id(20)}, 0, 0));
    EXPECT_TRUE(stopped.receiver.Of<CVJobMessageArchiveGotReferences>().empty()) << "never half";
}

} // namespace
