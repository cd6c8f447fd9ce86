/*
 * Checks how an object record from the server becomes a row of the explore list: its icon,
 * columns, background colour and the counters it adds to. The icon tests cover the mapping from
 * type to image index by itself; the row tests then feed records made by Record through
 * BuildListRow and read the finished row. One test measures the heap to keep the memory per row
 * within a limit. The last test is about change notices and settles which of their UUIDs is the
 * object and which the parent.
 */
#include "gui/explore/list/ExploreListRows.h"
#include "gui/explore/list/ExploreListChangesApply.h"
#include "gui/explore/tree/ObjectTypeImages.h"

#include "base/abstractdata/VListCtrlColorInfo.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <vector>

namespace {

using kez::explore::BuildListRow;
using kez::explore::GetImageIndexForObjectType;
using kez::explore::GetLargeImageOfContainer;
using kez::explore::GetSmallImageOfObject;
using kez::explore::SListRowCounts;

TEST(ObjectTypeImagesTest, TypesMapToTheirBlocks)
{
    // Each pair is a type and the first image of its block. Types without a block of their own,
    // here 7, 0 and 65535, share the one at 40.
    const std::pair<std::uint32_t, int> cases[] = {
        {1, 6},    {2, 18},   {47, 88},  {48, 112},  {49, 64},   {50, 104},  {51, 56}, {148, 48}, {167, 120},
        {195, 80}, {212, 96}, {248, 72}, {256, 128}, {274, 136}, {314, 144}, {7, 40},  {0, 40},   {65535, 40},
    };
    for (const auto& [type, image] : cases)
        EXPECT_EQ(GetImageIndexForObjectType(type), image) << type;
}

TEST(ObjectTypeImagesTest, VariantsFollowTheSmallIconScheme)
{
    struct SCase
    {
        std::uint16_t type;
        bool notEmpty, linked, held, expiring;
        int small;
    };
    // The small index is the block's first image plus an offset for each state. For types 1 and 2,
    // not empty adds 2 and expiring adds 6, so type 1 with both gives 6 + 2 + 6 = 14. For the
    // others, linked adds 1, held 2 and expiring 4, so type 148 with all three gives 48 + 7 = 55.
    // Type 9 has no block and starts from 40, giving 41 when linked.
    const SCase cases[] = {
        {1, false, false, false, false, 6},
        {1, true, false, false, false, 8},
        {1, false, false, false, true, 12},
        {1, true, false, false, true, 14},
        {2, false, false, false, false, 18},
        {2, true, false, false, false, 20},
        {2, false, false, false, true, 24},
        {2, true, false, false, true, 26},
        // Containers have no link or lock variants; files no emptiness variant.
        {1, false, true, true, false, 6},
        {148, true, false, false, false, 48},
        {148, false, true, false, false, 49},
        {148, false, false, true, false, 50},
        {148, false, false, false, true, 52},
        {148, false, true, true, true, 55},
        {314, false, true, true, true, 151},
        {9, false, true, false, false, 41},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(GetSmallImageOfObject(c.type, c.notEmpty, c.linked, c.held, c.expiring), c.small) << c.type;
    // Large images start from the type number itself, with 2 added for the first flag and 4 for
    // the second: type 2 with both gives 2 + 2 + 4 = 8. Types other than the two containers have
    // no large image here and give -1.
    EXPECT_EQ(GetLargeImageOfContainer(1, false, false), 1);
    EXPECT_EQ(GetLargeImageOfContainer(2, false, false), 2);
    EXPECT_EQ(GetLargeImageOfContainer(1, true, false), 3);
    EXPECT_EQ(GetLargeImageOfContainer(2, true, true), 8);
    EXPECT_EQ(GetLargeImageOfContainer(48, true, true), -1);
}

VDBFD Record(std::uint16_t type, std::uint64_t size)
{
    VDBFD record;
    // The type goes into the last byte, so records of different types get different UUIDs as long
    // as the types differ in their low 8 bits.
    record.uuid =
        CUUID::FromBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, static_cast<std::uint8_t>(type)});
    // The name arrives as UTF-8, in which C3 A4 is one character; the row must hold it as the
    // single wide character 00E4.
    record.name = "n\xC3\xA4me";
    record.type = type;
    record.size = size;
    record.checksum = CCRC64(1, 2);
    // These values switch on all three file icon states at once: links, a lock and an expiration
    // date.
    record.folderLinks = 2;
    record.lockedBy = 3;
    record.dateExpiration = 1700000000;
    record.dateModified = 1600000000;
    record.modifiedBy = 4;
    return record;
}

// The owner is left out on purpose: its column must then be absent from the row, not merely empty.
constexpr std::uint32_t kRequest = eRequestName | eRequestType | eRequestSize | eRequestChecksum | eRequestFolderLinks |
                                   eRequestLockedBy | eRequestDateExpiration | eRequestDateModified |
                                   eRequestModifiedBy;

TEST(ExploreListRowsTest, AFileRowCarriesTheRequestedColumnsAndIcon)
{
    const CUUID folder = CUUID::FromBytes({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    SListRowCounts counts;
    // BuildListRow returns a raw pointer that the caller owns. The counters are passed by
    // reference and added to, so each test starts with a fresh set.
    std::unique_ptr<CRowFilesForVListCtrlIIS> row(BuildListRow(7, folder, kRequest, Record(148, 10), true, counts));
    EXPECT_EQ(counts.files, 1u);
    EXPECT_EQ(row->GetName().GetText(), L"n\u00E4me");
    EXPECT_EQ(row->GetServerIndex(), 7);
    // Type 148 starts at 48; linked, held and expiring add 1 + 2 + 4, which gives 55.
    EXPECT_EQ(row->GetImageSmall(), 55);
    EXPECT_EQ(row->GetColumn<unsigned short>(CRowFiles::eColModifiedBy), 4);
    EXPECT_EQ(row->GetColumn<unsigned int>(CRowFiles::eColFolderLinks), 2u);
    EXPECT_EQ(row->GetColumn<CUUID>(CRowFiles::eColFolderUUID), folder);
    EXPECT_EQ(row->FindValue(CRowFiles::eColOwner), nullptr);
    // Colouring is switched on in this call, but the file has 10 bytes and a checksum, so it stays
    // uncoloured.
    EXPECT_FALSE(row->HasColor(0, CVListCtrlColorInfo::kBackgroundColor));
}

TEST(ExploreListRowsTest, FilesWithoutContentAreLightRedUnlessTheListSynchronises)
{
    struct SCase
    {
        std::uint64_t size;
        bool nullChecksum;
        bool colour;
        bool red;
    };
    // Either a size of 0 or a null checksum is enough for red. The last case has size 0 but
    // colouring off, and so must stay plain.
    const SCase cases[] = {
        {0, false, true, true},
        {5, true, true, true},
        {5, false, true, false},
        {0, false, false, false},
    };
    for (const SCase& c : cases) {
        VDBFD record = Record(49, c.size);
        if (c.nullChecksum)
            record.checksum = CCRC64();
        SListRowCounts counts;
        std::unique_ptr<CRowFilesForVListCtrlIIS> row(BuildListRow(1, CUUID(), kRequest, record, c.colour, counts));
        // Windows colour values are laid out as 0x00BBGGRR, so this is red FF with green and blue
        // 99.
        const unsigned long expected = 0x9999FF;
        EXPECT_EQ(row->HasColor(0, CVListCtrlColorInfo::kBackgroundColor, c.red ? &expected : nullptr), c.red)
            << c.size << " " << c.nullChecksum;
    }
}

TEST(ExploreListRowsTest, ContainersGetNullFileColumnsAndTheirOwnIcons)
{
    // The expected small icons are those of a container that is both not empty and expiring: 6 + 8
    // = 14 and 18 + 8 = 26.
    const std::pair<std::uint16_t, int> kinds[] = {{1, 14}, {2, 26}};
    for (const auto& [type, small] : kinds) {
        SListRowCounts counts;
        VDBFD record = Record(type, 3);
        std::unique_ptr<CRowFilesForVListCtrlIIS> row(BuildListRow(1, CUUID(), kRequest, record, true, counts));
        EXPECT_EQ(counts.folders, type == 1 ? 1u : 0u);
        EXPECT_EQ(counts.projects, type == 2 ? 1u : 0u);
        EXPECT_EQ(row->GetImageSmall(), small);
        EXPECT_EQ(row->CImageable::GetImage(), type + 2 + 4);
        for (unsigned id : {CRowFiles::eColDateModified, CRowFiles::eColModifiedBy, CRowFiles::eColLockedBy,
                            CRowFiles::eColFolderLinks, CRowFiles::eColChecksum}) {
            // A null pointer would mean that the column is missing. Here the column was requested
            // and must exist, yet hold a null value, even though the record carries a real one
            // such as lockedBy = 3.
            const KezAD::ADBase* value = row->FindValue(id);
            ASSERT_NE(value, nullptr) << id;
            EXPECT_TRUE(value->IsNull()) << id;
        }
        // The expiration date is the container's own.
        const KezAD::ADBase* expiration = row->FindValue(CRowFiles::eColExpirationDate);
        ASSERT_NE(expiration, nullptr);
        EXPECT_FALSE(expiration->IsNull());
        EXPECT_FALSE(row->HasColor(0, CVListCtrlColorInfo::kBackgroundColor));
    }
}

std::size_t HeapInUse()
{
    // Adds the bytes handed out from the heap to those in blocks that malloc mapped separately, so
    // that large allocations count as well. This uses glibc's mallinfo2.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The list's file row with every column it shows at first, and a short name: one block of
// at most 336 bytes while the file is neither checked out, locked nor expiring. Many rows,
// so that chunks the allocator keeps at hand cannot hide an allocation.
TEST(ExploreListRowsTest, AFileRowOfTheListingTakesOneSmallBlock)
{
    // These 13 flags lead to the 15 columns checked below; the folder UUID, for one, comes from
    // the argument and not from a flag.
    constexpr std::uint32_t kListing = eRequestName | eRequestType | eRequestSize | eRequestDateModified |
                                       eRequestModifiedBy | eRequestDateCreated | eRequestOwner | eRequestCheckedOutBy |
                                       eRequestLockedBy | eRequestAccessRights | eRequestFolderLinks |
                                       eRequestChecksum | eRequestDateExpiration;
    const CUUID folder = CUUID::FromBytes({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    VDBFD record = Record(148, 10);
    // From here on the values of Record are overridden to reach the state with the small limit: a
    // short name, one link, no lock and no expiration date.
    record.name = "abc";
    record.folderLinks = 1;
    record.lockedBy = 0;
    record.dateExpiration = 0;
    record.dateCreated = 1500000000;
    record.owner = 4;
    record.accessRights = 0x0222;
    SListRowCounts counts;
    std::vector<std::unique_ptr<CRowFilesForVListCtrlIIS>> rows(64);
    // The vector already has its 64 slots and the first row is built before the heap is read, so
    // neither the vector's storage nor anything allocated once on first use is counted.
    rows[0].reset(BuildListRow(7, folder, kListing, record, true, counts));
    const std::size_t before = HeapInUse();
    for (std::size_t i = 1; i < rows.size(); ++i)
        rows[i].reset(BuildListRow(7, folder, kListing, record, true, counts));
    // Averages over the 63 rows built after the first reading. The division drops the remainder,
    // so the total may reach 63 * 336 + 62 = 21230 bytes.
    EXPECT_LE((HeapInUse() - before) / (rows.size() - 1), 336u);

    // The small block must not lose data: columns whose value is 0, such as the lock and the
    // expiration date, still have to be readable with their proper type.
    const CRowFilesForVListCtrlIIS& row = *rows.back();
    EXPECT_EQ(row.GetColumnCount(), 15u);
    EXPECT_EQ(row.GetName().GetText(), L"abc");
    EXPECT_EQ(row.GetDateCreated().GetTime(), 1500000000);
    EXPECT_EQ(row.GetOwnerID(), 4);
    EXPECT_EQ(row.GetAccessRights(), 0x0222);
    EXPECT_EQ(row.GetColumn<unsigned short>(CRowFiles::eColCheckedOutBy), 0);
    EXPECT_EQ(row.GetColumn<unsigned short>(CRowFiles::eColLockedBy), 0);
    EXPECT_EQ(row.GetExpirationDate().GetTime(), 0);
    EXPECT_EQ(row.GetChecksum(), CCRC64(1, 2));
    EXPECT_EQ(row.GetFolderUUID(), folder);
}

} // namespace

TEST(ExploreListChangeTargetTest, TheCodeSaysWhichUuidIsTheObjectAndWhichTheParent)
{
    const std::uint8_t tail[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The three UUIDs differ only in their first field, so a mix-up of positions shows as a
    // mismatch.
    const CUUID a(1, 0, 0, tail), b(2, 0, 0, tail), c(3, 0, 0, tail);
    struct SCase
    {
        std::uint32_t code;
        CUUID object;
        CUUID parent;
    };
    // The code decides the positions. With 100, 106, 110 and 111 the second UUID is the object and
    // the first its parent; with 103 and 129 it is the reverse. 108 takes the third UUID, 109 and
    // 120 the first, and these three give a null UUID as parent.
    for (const SCase& test :
         {SCase{100, b, a}, SCase{106, b, a}, SCase{110, b, a}, SCase{111, b, a}, SCase{108, c, CUUID()},
          SCase{103, a, b}, SCase{129, a, b}, SCase{109, a, CUUID()}, SCase{120, a, CUUID()}}) {
        const kez::explore::SChangeTarget target = kez::explore::GetChangeTarget({a, b, c, test.code});
        EXPECT_EQ(target.object, test.object) << test.code;
        EXPECT_EQ(target.parent, test.parent) << test.code;
    }
}
