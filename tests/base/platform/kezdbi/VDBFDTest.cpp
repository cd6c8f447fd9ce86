#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/engineapi/ObjectRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using kez::engine::ObjectRecord;

namespace {

ObjectRecord SampleObject()
{
    ObjectRecord object;
    object.uuid = CUUID("49DEE533-C6FB-4837-9841B0BF403E0C89");
    object.type = 49;
    object.name = "own name";
    object.linkName = "listed name";
    object.folder = CUUID("11111111-1111-1111-1111111111111111");
    object.folderPath = "/data";
    object.size = 123456789012ull;
    object.created = 1000;
    object.modified = 2000;
    object.expiration = 3000;
    object.owner = 7;
    object.modifiedBy = 8;
    object.checkedOutBy = 9;
    object.lockedBy = 10;
    object.rights = 0x333;
    object.checksum = CCRC64(0x12345678, 0x9ABCDEF0);
    object.originalChecksum = "0123456789abcdef0123456789abcdef";
    object.keywords = {3, 5, 0x7FFF};
    object.referenceCount = 11;
    object.fileLinkCount = 12;
    object.folderLinkCount = 13;
    return object;
}

template <typename T> T ReadAt(const VDBFD& record, std::size_t offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + offset, sizeof(T));
    return value;
}

} // namespace

// Readers that address fields by byte offset find them there.
TEST(VDBFDTest, FieldsSitAtTheirByteOffsets)
{
    VDBFD record = VDBFD::FromObject(SampleObject(), 0xFFFFFFFF);
    EXPECT_EQ(ReadAt<std::uint64_t>(record, 24), 123456789012ull);
    EXPECT_EQ(ReadAt<std::uint16_t>(record, 32), 49);
    EXPECT_EQ(ReadAt<std::uint16_t>(record, 36), 0x333);
    EXPECT_EQ(ReadAt<std::uint16_t>(record, 72), 7);
    EXPECT_EQ(ReadAt<std::uint32_t>(record, 188), 10u);
    EXPECT_EQ(ReadAt<std::uint32_t>(record, 192), 9u);
    EXPECT_EQ(ReadAt<std::uint32_t>(record, 196), 11u);
    EXPECT_EQ(ReadAt<CUUID>(record, 232), SampleObject().uuid);
    EXPECT_EQ(ReadAt<CCRC64>(record, 252), CCRC64(0x12345678, 0x9ABCDEF0));
    EXPECT_EQ(*reinterpret_cast<const std::string*>(reinterpret_cast<const unsigned char*>(&record) + 40),
              "listed name");
}

// Each request bit fills exactly its field and its presence bit; the UUID comes always.
TEST(VDBFDTest, EachRequestBitFillsItsFieldAndPresenceBit)
{
    const ObjectRecord object = SampleObject();
    struct SCase
    {
        const char* what;
        std::uint32_t request;
        std::uint32_t presence;
        std::function<bool(const VDBFD&)> holds;
    };
    const std::vector<SCase> cases = {
        {"name", eRequestName, VDBFD::ePresentName, [](const VDBFD& r) { return r.name == "listed name"; }},
        {"type", eRequestType, VDBFD::ePresentType, [](const VDBFD& r) { return r.type == 49; }},
        {"access rights", eRequestAccessRights, VDBFD::ePresentAccessRights,
         [](const VDBFD& r) { return r.accessRights == 0x333; }},
        {"owner", eRequestOwner, VDBFD::ePresentOwner, [](const VDBFD& r) { return r.owner == 7; }},
        {"checked out by", eRequestCheckedOutBy, VDBFD::ePresentCheckedOutBy,
         [](const VDBFD& r) { return r.checkedOutBy == 9; }},
        {"size", eRequestSize, VDBFD::ePresentSize, [](const VDBFD& r) { return r.size == 123456789012ull; }},
        {"checksum", eRequestChecksum, VDBFD::ePresentChecksum,
         [](const VDBFD& r) { return r.checksum == CCRC64(0x12345678, 0x9ABCDEF0); }},
        {"keywords", eRequestKeywords, VDBFD::ePresentKeywords,
         [](const VDBFD& r) {
             return r.keywords == std::vector<std::uint16_t>{3, 5, 0x7FFF};
         }},
        {"created", eRequestDateCreated, VDBFD::ePresentDateCreated,
         [](const VDBFD& r) { return r.dateCreated == 1000; }},
        {"modified", eRequestDateModified, VDBFD::ePresentDateModified,
         [](const VDBFD& r) { return r.dateModified == 2000; }},
        {"modified by", eRequestModifiedBy, VDBFD::ePresentModifiedBy,
         [](const VDBFD& r) { return r.modifiedBy == 8; }},
        {"locked by", eRequestLockedBy, VDBFD::ePresentLockedBy, [](const VDBFD& r) { return r.lockedBy == 10; }},
        {"references", eRequestReferences, VDBFD::ePresentReferences,
         [](const VDBFD& r) { return r.references == 11; }},
        {"file links", eRequestFileLinks, VDBFD::ePresentFileLinks, [](const VDBFD& r) { return r.fileLinks == 12; }},
        {"folder links", eRequestFolderLinks, VDBFD::ePresentFolderLinks,
         [](const VDBFD& r) { return r.folderLinks == 13; }},
        {"expiration", eRequestDateExpiration, VDBFD::ePresentDateExpiration,
         [](const VDBFD& r) { return r.dateExpiration == 3000; }},
        {"original checksum", eRequestOriginalChecksum, VDBFD::ePresentOriginalChecksum,
         [](const VDBFD& r) {
             return r.GetOriginalFileCheckSum().ToString(false) == "0123456789abcdef0123456789abcdef";
         }},
        {"passed-through bits only", eRequestWithSize | eRequestUntilFirstPreparation | eRequestFolderLinkPath, 0,
         [](const VDBFD& r) { return r.size == 0 && r.name.empty(); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const VDBFD record = VDBFD::FromObject(object, c.request);
        EXPECT_EQ(record.mask, VDBFD::ePresentUuid | c.presence);
        EXPECT_EQ(record.uuid, object.uuid);
        EXPECT_TRUE(c.holds(record));
        // Without its bit the field stays empty.
        const VDBFD empty = VDBFD::FromObject(object, 0);
        EXPECT_EQ(empty.mask, VDBFD::ePresentUuid);
        EXPECT_TRUE(c.presence == 0 || !c.holds(empty));
    }
}

TEST(VDBFDTest, ContainerNameFallsBackToItsOwnName)
{
    ObjectRecord folder = SampleObject();
    folder.type = ObjectRecord::kTypeFolder;
    folder.linkName.clear();
    EXPECT_EQ(VDBFD::FromObject(folder, eRequestName).name, "own name");
}

// A list ended by 0xFFFF keeps its end mark last; the ids stop at the first end mark.
TEST(VDBFDTest, AddKeywordKeepsTheEndMarkAndSetsItsPresenceBit)
{
    struct SCase
    {
        const char* what;
        std::vector<std::uint16_t> before;
        std::uint16_t added;
        std::vector<std::uint16_t> after;
        std::vector<std::uint16_t> ids;
    };
    const std::vector<SCase> cases = {
        {"empty list", {}, 4, {4}, {4}},
        {"without end mark", {1, 2}, 4, {1, 2, 4}, {1, 2, 4}},
        {"with end mark", {1, 2, 0xFFFF}, 4, {1, 2, 4, 0xFFFF}, {1, 2, 4}},
        {"adding the end mark", {1}, 0xFFFF, {1, 0xFFFF}, {1}},
        {"end mark before its end", {1, 0xFFFF, 7, 0xFFFF}, 4, {1, 0xFFFF, 7, 4, 0xFFFF}, {1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        VDBFD record;
        record.keywords = c.before;
        record.AddKeyword(c.added);
        EXPECT_EQ(record.keywords, c.after);
        EXPECT_EQ(record.GetKeywordIds(), c.ids);
        EXPECT_TRUE(record.Has(VDBFD::ePresentKeywords));
    }
}

TEST(VDBFDTest, OriginalChecksumMayBeEmpty)
{
    VDBFD record;
    EXPECT_TRUE(record.GetOriginalFileCheckSum().empty());
    record.SetOriginalFileCheckSum(CVOFChecksum("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(record.GetOriginalFileCheckSum(), CVOFChecksum("0123456789abcdef0123456789abcdef"));
    record.SetOriginalFileCheckSum(CVOFChecksum());
    EXPECT_TRUE(record.GetOriginalFileCheckSum().empty());
    EXPECT_TRUE(record.Has(VDBFD::ePresentOriginalChecksum));
}

TEST(VDBFDTest, DerivedRecordsAndClear)
{
    const CUUID uuid("49DEE533-C6FB-4837-9841B0BF403E0C89");
    const VDBFDEX fromRow(uuid, 2, "data", 3);
    EXPECT_EQ(fromRow.mask, VDBFD::ePresentUuid | VDBFD::ePresentType | VDBFD::ePresentName | VDBFD::ePresentSize);
    EXPECT_EQ(fromRow.name, "data");

    VDBFDWithParent entry;
    entry.Fill(SampleObject(), 0xFFFFFFFF);
    EXPECT_FALSE(entry.Has(VDBFD::ePresentParent));
    entry.SetParent(uuid);
    EXPECT_TRUE(entry.Has(VDBFD::ePresentParent));
    entry.Clear();
    EXPECT_EQ(entry.mask, 0u);
    EXPECT_TRUE(entry.parent.IsNull());
    EXPECT_TRUE(entry.uuid.IsNull());
    EXPECT_TRUE(entry.name.empty());
    EXPECT_TRUE(entry.keywords.empty());
}
