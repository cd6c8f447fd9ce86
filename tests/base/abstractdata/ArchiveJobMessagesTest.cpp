/*
 * Checks the messages and jobs that carry archive data, mainly their type codes, their initial
 * state and who frees what they point to. Ownership differs by kind: a finished message deletes
 * user data that asks for it, other messages only carry it, content rows belong to the receiver,
 * and a hierarchy or icon message frees its own contents. Helper classes that count their
 * destructions in a local variable make this visible. The last part checks that a cloned job is an
 * independent copy that still shares the user data.
 */
#include "base/abstractdata/ArchiveKeyword.h"
#include "base/abstractdata/ArchiveProperties.h"
#include "base/abstractdata/OpenArchiveEntry.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/UUIDAndBitmap.h"
#include "base/abstractdata/VJobArchive.h"
#include "base/abstractdata/VJobArchiveGetStuffForUUIDs.h"
#include "base/abstractdata/VJobMessageArchiveFinished.h"
#include "base/abstractdata/VJobMessageArchiveGetContentFinished.h"
#include "base/abstractdata/VJobMessageArchiveGetContentStarted.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/abstractdata/VJobMessageArchiveGotFileLinks.h"
#include "base/abstractdata/VJobMessageArchiveGotFileLinksAndRef.h"
#include "base/abstractdata/VJobMessageArchiveGotFileTokens.h"
#include "base/abstractdata/VJobMessageArchiveGotFileTypeMap.h"
#include "base/abstractdata/VJobMessageArchiveGotHeader.h"
#include "base/abstractdata/VJobMessageArchiveGotHierarchy.h"
#include "base/abstractdata/VJobMessageArchiveGotIcon.h"
#include "base/abstractdata/VJobMessageArchiveGotProperties.h"
#include "base/abstractdata/VJobMessageArchiveGotSegments.h"
#include "base/abstractdata/VJobMessageArchiveGotStats.h"
#include "base/abstractdata/VJobMessageArchivePwdSet.h"
#include "base/abstractdata/VJobMessageArchiveUnitExported.h"
#include "base/abstractdata/VJobMessageArchiveUnload.h"
#include "base/abstractdata/VJobMessageCommentSet.h"
#include "base/abstractdata/VJobMessageCompressed.h"
#include "base/abstractdata/VJobUserData.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// User data that counts its destructions.
class CCountedUserData : public CVJobUserData
{
public:
    // The flag goes to the base class and decides whether a finished message deletes this object.
    CCountedUserData(bool deleteWithOwner, int& destroyed) : CVJobUserData(deleteWithOwner), m_rDestroyed(destroyed) {}
    ~CCountedUserData() override { ++m_rDestroyed; }

private:
    // Refers to a counter in the test, which must be declared first so that it outlives the
    // object.
    int& m_rDestroyed;
};

// A file row that counts its destructions.
class CCountedRow : public CRowFiles
{
public:
    // The values of the row do not matter here, only how often it is destroyed.
    explicit CCountedRow(int& destroyed) : CRowFiles(0, GUID{}, L"", 0, 0, false), m_rDestroyed(destroyed) {}
    ~CCountedRow() override { ++m_rDestroyed; }

private:
    int& m_rDestroyed;
};

// The directory and file name are joined with a separator, giving /archives/store.kza.
const SFilePathParts kArchive(L"/archives", L"store.kza", true);

// The message type is different for each class, while a job type can answer with several: job type
// 3 appears with the message types 2, 12 and 13.
TEST(ArchiveJobMessages, CodesOfEachMessage)
{
    struct Case
    {
        // Held through the common base, which is enough to read both codes and the archive.
        std::unique_ptr<CVJobMessageArchiveGeneral> message;
        std::uint32_t jobType;
        std::uint32_t messageType;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<CVJobMessageArchiveUnload>(2, kArchive, nullptr, true), 2, 1});
    cases.push_back({std::make_unique<CVJobMessageArchiveGotHeader>(3, kArchive, nullptr), 3, 2});
    cases.push_back({std::make_unique<CVJobMessageArchiveGotStats>(4, kArchive, nullptr), 4, 3});
    cases.push_back({std::make_unique<CVJobMessageArchiveGetContentStarted>(7, kArchive, nullptr, 5000), 7, 8});
    cases.push_back({std::make_unique<CVJobMessageArchiveGotContent>(9, kArchive, nullptr), 9, 9});
    cases.push_back({std::make_unique<CVJobMessageArchiveGetContentFinished>(8, kArchive, nullptr), 8, 10});
    cases.push_back({std::make_unique<CVJobMessageArchiveGotFileTypeMap>(5, kArchive, nullptr), 5, 7});
    cases.push_back({std::make_unique<CVJobMessageCompressed>(3, kArchive, nullptr, true), 3, 12});
    cases.push_back({std::make_unique<CVJobMessageCommentSet>(3, kArchive, nullptr, false), 3, 13});
    cases.push_back({std::make_unique<CVJobMessageArchiveGotFileTokens>(4, kArchive, nullptr), 4, 18});
    // Takes no job type, unlike most of the others: the class supplies 18 itself, as the icon
    // message below supplies 19.
    cases.push_back({std::make_unique<CVJobMessageArchiveGotHierarchy>(kArchive, nullptr), 18, 19});
    cases.push_back({std::make_unique<CVJobMessageArchiveGotIcon>(kArchive, nullptr), 19, 20});
    cases.push_back({std::make_unique<CVJobMessageArchiveGotSegments>(20, kArchive, nullptr), 20, 21});
    cases.push_back({std::make_unique<CVJobMessageArchivePwdSet>(21, kArchive, nullptr), 21, 22});
    cases.push_back({std::make_unique<CVJobMessageArchiveUnitExported>(22, kArchive, nullptr), 22, 23});
    // Takes both codes from the caller, first the job type and then the message type.
    cases.push_back({std::make_unique<CVJobMessageArchiveRowFiles>(11, 14, kArchive, nullptr), 11, 14});
    cases.push_back({std::make_unique<CVJobMessageArchiveGotProperties>(2, kArchive, nullptr), 2, 11});
    cases.push_back({std::make_unique<CVJobMessageArchiveGotFileLinks>(12, kArchive, nullptr), 12, 15});
    cases.push_back({std::make_unique<CVJobMessageArchiveGotFileLinksAndRef>(13, kArchive, nullptr), 13, 16});
    for (const Case& c : cases) {
        // The message type is printed on failure to tell which entry of the list is wrong.
        EXPECT_EQ(c.message->m_uiJobType, c.jobType) << c.messageType;
        EXPECT_EQ(c.message->m_uiMessageType, c.messageType);
        EXPECT_EQ(c.message->m_Archive.GetFullPath(), L"/archives/store.kza");
    }
}

TEST(ArchiveJobMessages, ConstructedMembers)
{
    const CVJobMessageArchiveGetContentStarted started(7, kArchive, nullptr, 5000);
    EXPECT_EQ(started.m_uiExpectedCount, 5000u);
    EXPECT_TRUE(CVJobMessageCompressed(3, kArchive, nullptr, true).m_bPacked);
    EXPECT_FALSE(CVJobMessageCommentSet(3, kArchive, nullptr, false).m_bSet);

    const CVJobMessageArchiveGotContent content(9, kArchive, nullptr);
    EXPECT_TRUE(content.m_vecRows.empty());
    // Space is reserved but no row exists yet. A vector may allocate more than it was asked for,
    // hence the lower bound.
    EXPECT_GE(content.m_vecRows.capacity(), 100u);
    const CVJobMessageArchiveGotIcon icons(kArchive, nullptr);
    EXPECT_GE(icons.m_vecIcons.capacity(), 20u);

    const CVJobMessageArchivePwdSet pwd(21, kArchive, nullptr);
    EXPECT_EQ(pwd.m_iResult, 0);
    EXPECT_EQ(pwd.m_ArchiveFileName, L"store.kza");
    // The separate file name is taken from the archive's parts, so a path without a file name
    // leaves it empty.
    const CVJobMessageArchivePwdSet unnamed(21, SFilePathParts(L"/a", L"", true), nullptr);
    EXPECT_TRUE(unnamed.m_ArchiveFileName.empty());

    const CVJobMessageArchiveGotFileTokens tokens(4, kArchive, nullptr);
    EXPECT_TRUE(tokens.m_FileUuid.IsNull());
    EXPECT_FALSE(tokens.m_bLast);
    EXPECT_TRUE(tokens.m_vecTokens.empty());
    const CVJobMessageArchiveUnitExported exported(22, kArchive, nullptr);
    EXPECT_TRUE(exported.m_FileUuid.IsNull());
    EXPECT_FALSE(exported.m_bExported);
    EXPECT_TRUE(exported.m_ErrorText.empty());
    EXPECT_EQ(CVJobMessageArchiveGotHierarchy(kArchive, nullptr).m_pHierarchy, nullptr);
}

TEST(ArchiveJobMessages, ArchiveRecordMessagesStartEmpty)
{
    EXPECT_FALSE(CVJobMessageArchiveUnload(2, kArchive, nullptr, false).m_bResult);
    const CVJobMessageArchiveGotHeader header(3, kArchive, nullptr);
    EXPECT_TRUE(header.m_Properties.m_Comment.empty());
    EXPECT_TRUE(header.m_Properties.m_vecExtHeaderItems.empty());
    EXPECT_TRUE(header.m_Properties.m_mapUsers.empty());
    EXPECT_EQ(header.m_Properties.m_ui64Identifier, 0u);
    EXPECT_FALSE(header.m_Properties.m_bNeedsPassword);
    // A header starts with the version of a default DBVERSION, compared here in its text form.
    EXPECT_EQ(header.m_Properties.m_ArchiveVersion.ToString(false), DBVERSION().ToString(false));
    const CVJobMessageArchiveGotProperties properties(2, kArchive, nullptr);
    EXPECT_TRUE(properties.m_mapMissingReferences.empty());
    EXPECT_EQ(properties.m_uiEntryPoints, 0u);
    EXPECT_TRUE(CVJobMessageArchiveGotFileLinks(12, kArchive, nullptr).m_mapFileLinks.empty());
    const CVJobMessageArchiveGotFileLinksAndRef linksAndRef(13, kArchive, nullptr);
    EXPECT_TRUE(linksAndRef.m_FileUuid.IsNull());
    EXPECT_TRUE(linksAndRef.m_vecLinkTargets.empty());
    EXPECT_TRUE(linksAndRef.m_vecReferences.empty());
    EXPECT_TRUE(linksAndRef.m_vecNames.empty());
}

// The original is changed after the copy in four ways: an element edited, a map value replaced, a
// map cleared and an entry added. Each would show in the copy if the two shared storage.
TEST(ArchiveJobMessages, ACopiedPropertiesRecordOwnsItsListAndMaps)
{
    SArchiveProperties original;
    CAHeaderExt::item item;
    item.type = 3;
    item.name = "origin";
    item.text = "media-01";
    original.m_vecExtHeaderItems.push_back(item);
    original.m_mapUsers = {{1, "anna"}};
    original.m_mapKeywords = {{2, "red"}};
    original.m_mapFileTypes = {{3, "Image"}};
    original.m_Comment = L"spring";

    SArchiveProperties copy;
    // Assigns to an existing record, so this runs the assignment operator and not the copy
    // constructor.
    copy = original;
    original.m_vecExtHeaderItems[0].text = "changed";
    original.m_mapUsers[1] = "ben";
    original.m_mapKeywords.clear();
    original.m_mapFileTypes[4] = "Text";

    ASSERT_EQ(copy.m_vecExtHeaderItems.size(), 1u);
    // ToString joins name and text with an equals sign and leaves the type, 3, out.
    EXPECT_EQ(copy.m_vecExtHeaderItems[0].ToString(), "origin=media-01");
    EXPECT_EQ(copy.m_mapUsers.at(1), "anna");
    EXPECT_EQ(copy.m_mapKeywords.size(), 1u);
    EXPECT_EQ(copy.m_mapFileTypes.size(), 1u);
    EXPECT_EQ(copy.m_Comment, L"spring");
}

TEST(ArchiveJobMessages, FinishedMessageDeletesOwnedUserDataOnce)
{
    struct Case
    {
        bool deleteWithOwner;
        int destroyed;
    };
    // The first number says whether the owner deletes the user data, the second how many
    // destructions follow from deleting the message.
    for (const Case& c : std::vector<Case>{{true, 1}, {false, 0}}) {
        int destroyed = 0;
        auto* pUserData = new CCountedUserData(c.deleteWithOwner, destroyed);
        // The class can be reached both as a finished message and as an archive message; user data
        // must still be deleted just once.
        CVJobMessageFinished* pFinished = new CVJobMessageArchiveFinished(19, kArchive, pUserData);
        EXPECT_EQ(pFinished->m_uiJobType, 19u);
        EXPECT_EQ(pFinished->m_uiMessageType, 0u);
        EXPECT_EQ(pFinished->m_uiStatus, 0u);
        EXPECT_EQ(pFinished->m_pUserData, pUserData);

        // A receiver reaches the archive by casting down at run time.
        CVJobMessage* pPosted = pFinished;
        auto* pArchiveFinished = dynamic_cast<CVJobMessageArchiveFinished*>(pPosted);
        ASSERT_NE(pArchiveFinished, nullptr);
        EXPECT_EQ(pArchiveFinished->m_Archive.GetFileName(), L"store.kza");
        // Reads the user data by way of the archive base, which must give the same pointer as the
        // finished base did above.
        EXPECT_EQ(static_cast<CVJobMessageArchiveGeneral*>(pArchiveFinished)->m_pUserData, pUserData);

        // Deletes through the most general base, as a receiver would that never cast the message.
        delete pPosted;
        EXPECT_EQ(destroyed, c.destroyed);
        // Without the flag the message left the object alone, so the test frees it. This comes
        // after the check because it raises the counter too; with the flag set it would be a
        // second delete.
        if (!c.deleteWithOwner)
            delete pUserData;
    }
}

TEST(ArchiveJobMessages, OtherMessagesOnlyCarryUserData)
{
    int destroyed = 0;
    // The flag asks for deletion, but these messages must ignore it. The object is a local
    // variable, so a delete would also be invalid.
    CCountedUserData userData(true, destroyed);
    delete new CVJobMessageArchiveGotIcon(kArchive, &userData);
    delete new CVJobMessageArchiveGotContent(9, kArchive, &userData);
    EXPECT_EQ(destroyed, 0);
}

TEST(ArchiveJobMessages, RowsStayWithTheReceiverUnlessCleared)
{
    int destroyed = 0;
    auto pMessage = std::make_unique<CVJobMessageArchiveGotContent>(9, kArchive, nullptr);
    // Kept in a separate pointer, because erasing it from the vector does not free it.
    auto* pTaken = new CCountedRow(destroyed);
    pMessage->m_vecRows.push_back(pTaken);
    pMessage->m_vecRows.push_back(new CCountedRow(destroyed));

    // The receiver takes the first row over, then throws the rest away.
    pMessage->m_vecRows.erase(pMessage->m_vecRows.begin());
    // Deletes the one row that is left and empties the vector, so the counter goes from 0 to 1.
    pMessage->ClearRows();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(pMessage->m_vecRows.empty());
    pMessage.reset();
    // The destructor of the message adds nothing to the count.
    EXPECT_EQ(destroyed, 1);
    // Erased from the message before ClearRows, so this row now belongs to the test.
    delete pTaken;
}

// Deleting the message must free each level of the chain, along with its row and its other rows.
TEST(ArchiveJobMessages, HierarchyOwnsItsChain)
{
    int destroyed = 0;
    auto pMessage = std::make_unique<CVJobMessageArchiveGotHierarchy>(kArchive, nullptr);
    // The first level holds no rows; the loop hangs the others below it, one parent at a time.
    pMessage->m_pHierarchy = new CVJobMessageArchiveGotHierarchy::CVHierarchy();
    CVJobMessageArchiveGotHierarchy::CVHierarchy* pLevel = pMessage->m_pHierarchy;
    // A deep chain: freed without recursion.
    for (int i = 0; i < 100000; ++i) {
        // With 100000 levels, a destructor that called itself for each parent could exhaust the
        // stack.
        pLevel->m_pParent = new CVJobMessageArchiveGotHierarchy::CVHierarchy();
        pLevel = pLevel->m_pParent;
        // Three levels get two rows each, which makes the 6 destructions expected at the end.
        if (i < 3) {
            pLevel->m_pRow = new CCountedRow(destroyed);
            pLevel->m_vecOthers.push_back(new CCountedRow(destroyed));
        }
    }
    pMessage.reset();
    EXPECT_EQ(destroyed, 6);
}

TEST(ArchiveJobMessages, IconsAreFreedWithTheirBitmaps)
{
    // Static, so that the lambda can use it without a capture; only a lambda without captures
    // converts to a plain function pointer.
    static int s_freed = 0;
    // A static keeps its value when the test is repeated in the same process.
    s_freed = 0;
    const auto freeBitmap = [](CBitmap* p) {
        ++s_freed;
        ::operator delete(static_cast<void*>(p));
    };
    {
        CVJobMessageArchiveGotIcon message(kArchive, nullptr);
        const CUUID uuid(std::string("49DEE533-C6FB-4837-9841B0BF403E0C89"));
        // The memory is raw and no bitmap is ever constructed in it, so the function above
        // releases it with operator delete and not with a delete expression. The plus sign turns
        // the lambda into a function pointer.
        message.m_vecIcons.push_back(new SUUIDAndBitmap(uuid, static_cast<CBitmap*>(::operator new(16)), +freeBitmap));
        // An entry without a bitmap: the message has to free the entry, but there is nothing to
        // hand to a bitmap function.
        message.m_vecIcons.push_back(new SUUIDAndBitmap());
        EXPECT_EQ(message.m_vecIcons[0]->m_Uuid, uuid);
        EXPECT_TRUE(message.m_vecIcons[1]->m_Uuid.IsNull());
        EXPECT_EQ(message.m_vecIcons[1]->m_pBitmap, nullptr);
    }
    // Checked after the block, when the message is gone. Two entries were freed but only one had a
    // bitmap.
    EXPECT_EQ(s_freed, 1);
}

TEST(ArchiveJobMessages, SegmentsMayShareAPosition)
{
    CVJobMessageArchiveGotSegments message(20, kArchive, nullptr);
    SArchiveSegment segment;
    EXPECT_EQ(segment.m_uiPresent, 0u);
    EXPECT_TRUE(segment.m_Uuid.IsNull());
    // Starts at 0 for a new segment; the bit set here marks the name as present.
    segment.m_uiPresent = SArchiveSegment::kNameSet;
    segment.m_Name = L"comment";
    message.m_mapSegments.emplace(64, segment);
    // The second segment at position 64 must not replace the first or be dropped, as it would be
    // in a map with unique keys.
    message.m_mapSegments.emplace(64, SArchiveSegment());
    EXPECT_EQ(message.m_mapSegments.count(64), 2u);
}

TEST(ArchiveRecords, ConstructedEmpty)
{
    // A null name must become an empty one; building a std::string straight from a null pointer is
    // undefined.
    const SArchiveKeyword keyword(12, nullptr);
    EXPECT_EQ(keyword.m_uiId, 12u);
    EXPECT_TRUE(keyword.m_Name.empty());
    EXPECT_EQ(SArchiveKeyword(3, "sky").m_Name, "sky");

    const SOpenArchiveEntry entry;
    EXPECT_EQ(entry.m_usHandle, 0);
    EXPECT_TRUE(entry.m_Archive.GetFullPath().empty());
    EXPECT_TRUE(entry.m_Properties.m_ArchiveVersion.IsEmpty());
    EXPECT_TRUE(entry.m_Properties.m_Checksum.IsNull());
    EXPECT_TRUE(entry.m_Properties.m_mapUsers.empty());
    EXPECT_FALSE(entry.m_Properties.m_bNeedsPassword);
}

// A job kind of the tests: the job bases with the UUID list beside them.
class CTestJob : public CVJobArchive, public CVJobArchiveGetStuffForUUIDs
{
public:
    using CVJobArchive::CVJobArchive;
    // Clone relies on this copy, which takes in both bases and so the UUID list as well.
    CTestJob(const CTestJob&) = default;
    // The caller owns the result. The copy is made with the full type, so nothing of the derived
    // job is cut off.
    CVJob* Clone() const override { return new CTestJob(*this); }
    // Takes ownership of the message: it is deleted at once and reported as posted.
    bool PostMessage(UINT, CVJobMessage* pMessage) override
    {
        delete pMessage;
        return true;
    }
    // Hands the job's user data to the finished message, which is the one that may delete it.
    CVJobMessageFinished* CreateFinishedMessage() const override
    {
        return new CVJobMessageArchiveFinished(m_uiJobType, m_Archive, m_pUserData);
    }
    void Run() override {}
};

TEST(ArchiveJobs, CloneCopiesEveryFieldAndSharesTheUserData)
{
    int destroyed = 0;
    CCountedUserData userData(true, destroyed);
    // An invented handle that is only stored and compared, never used as a window. The owner
    // pointer below is treated the same way.
    HWND receiver = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x40));
    CTestJob job(kArchive, 19, receiver, &userData, true);
    job.m_vecUuids = {CUUID(std::string("49DEE533-C6FB-4837-9841B0BF403E0C89")), CUUID()};
    auto* pOwner = reinterpret_cast<CVThreadJobsBase*>(static_cast<std::uintptr_t>(0x80));
    job.SetOwner(pOwner);

    std::unique_ptr<CVJob> pClone(job.Clone());
    auto* pCopy = dynamic_cast<CTestJob*>(pClone.get());
    ASSERT_NE(pCopy, nullptr);
    // The pointer is copied, not the object, so the job and its clone refer to the same user data.
    EXPECT_EQ(pCopy->m_pUserData, &userData);
    EXPECT_TRUE(pCopy->m_bAbortable);
    EXPECT_EQ(pCopy->m_Archive.GetFullPath(), L"/archives/store.kza");
    EXPECT_EQ(pCopy->m_uiJobType, 19u);
    EXPECT_EQ(pCopy->m_hWndReceiver, receiver);
    EXPECT_EQ(pCopy->m_pOwner, pOwner);
    EXPECT_EQ(pCopy->m_vecUuids, job.m_vecUuids);

    // Changing the owner of the copy must leave the original job as it was.
    pCopy->SetOwner(nullptr);
    EXPECT_EQ(pCopy->m_pOwner, nullptr);
    EXPECT_EQ(job.m_pOwner, pOwner);
    pClone.reset();
    // The user data asks to be deleted with its owner, but destroying a job does not count as
    // that; otherwise the original would be left with a dangling pointer.
    EXPECT_EQ(destroyed, 0);
}

} // namespace
