/*
 * Pins down the byte stream that CRowFiles::Serialize writes and reads. A stream starts with the
 * server's name and a column count, followed by an id, a null flag and a possible payload for each
 * column. Expected() writes such streams by hand, so the tests can check the writer byte by byte
 * and feed the reader input that a row would not produce. Store and Load run the two directions,
 * and the fixture's fake directory supplies the server names that both sides look up.
 */
#include "base/abstractdata/RowFiles.h"

#include "base/abstractdata/FakeServerData.h"
#include "base/abstractdata/RowTestHelpers.h"
#include "base/platform/win/Archive.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using kez::test::CFakeServerDataNames;
using kez::test::CFakeServerDirectory;

using CBytes = std::vector<std::uint8_t>;

constexpr unsigned short kServer = 3;
constexpr unsigned short kFileType = 7;

const CUUID& FolderId()
{
    static const CUUID s_id("0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9");
    return s_id;
}

// The row is not const because one Serialize handles both directions; the archive's mode decides
// whether it stores or loads.
CBytes Store(CRowFiles& row)
{
    CBytes bytes;
    CArchive ar(bytes, CArchive::store);
    row.Serialize(ar);
    return bytes;
}

void Load(CRowFiles& row, const CBytes& bytes)
{
    CArchive ar{std::span<const std::uint8_t>(bytes)};
    row.Serialize(ar);
    // Loading must use up the whole stream. A reader that took too few bytes for some payload
    // would otherwise pass unnoticed when the last column is wrong.
    EXPECT_TRUE(ar.IsBufferEmpty());
}

// The bytes a writer of the stream would put out, built field by field.
CBytes Expected(const std::function<void(CArchive&)>& write)
{
    CBytes bytes;
    CArchive ar(bytes, CArchive::store);
    write(ar);
    return bytes;
}

// The constructor puts in columns of its own, so they are removed to leave a row with none. The
// server index is not a column and stays as given.
CRowFiles EmptyRow(unsigned short server = 0)
{
    CRowFiles row(server, CUUID(), L"", 0, 0, false);
    row.RemoveAll();
    return row;
}

// Servers 3 and 4 are the connected ones, and their names are what the streams carry. Type 7, user
// 5 and keyword 1 are known on server 3, so name lookups have something to find.
class RowFilesSerializeTest : public ::testing::Test
{
protected:
    RowFilesSerializeTest()
    {
        m_names.AddType(kServer, kFileType, L"Scene");
        m_names.AddUser(kServer, 5, L"eve");
        m_names.AddKeyword(kServer, 1, L"tree");
        m_servers.Add(kServer, L"Main@render-farm");
        m_servers.Add(4, L"Backup@vault");
    }

    CFakeServerDataNames m_names;
    CFakeServerDirectory m_servers;
};

TEST_F(RowFilesSerializeTest, ReferencesGoAsFlagOnlyAndNullsAsFlagOne)
{
    // The final true also adds the type name as reference column 4. After the three removals and a
    // checksum without a value, the columns 1, 4 and 23 remain.
    CRowFiles row(kServer, ObjectId(), L"scene.dat", kFileType, 0, true);
    row.RemoveValue(CRowFiles::eColName);
    row.RemoveValue(CRowFiles::eColType);
    row.RemoveValue(CRowFiles::eColSizeAndType);
    row.AddChecksum();
    ASSERT_EQ(row.GetColumnCount(), 3u);

    // Shows the three entry shapes: column 1 has flag 0 and a payload, reference column 4 has flag
    // 0 and nothing after it, and null column 23 has flag 1 and nothing after it.
    const CBytes expected = Expected([](CArchive& ar) {
        ar << std::wstring(L"Main@render-farm") << DWORD(3);
        ar << DWORD(1) << WORD(0) << std::wstring(L"49DEE533-C6FB-4837-9841B0BF403E0C89");
        ar << DWORD(4) << WORD(0);
        ar << DWORD(23) << WORD(1);
    });
    EXPECT_EQ(Store(row), expected);

    CRowFiles loaded = EmptyRow(kServer);
    Load(loaded, expected);
    // Three entries were read but two columns result: the reference entry is consumed and dropped,
    // since its text did not travel.
    EXPECT_EQ(loaded.GetColumnCount(), 2u);
    EXPECT_EQ(loaded.GetUUID(), ObjectId());
    ASSERT_TRUE(loaded.HasChecksum());
    EXPECT_TRUE(loaded.FindValue(CRowFiles::eColChecksum)->IsNull());
    EXPECT_FALSE(loaded.HasTypeName());
}

TEST_F(RowFilesSerializeTest, PayloadsHaveTheirFixedWidths)
{
    // Starts without columns, so the seven added below make up the entire stream, in ascending id
    // order.
    CRowFiles row = EmptyRow(kServer);
    row.SetOrAddValue(CRowFiles::eColName, AD<CTextWithUShort>(CTextWithUShort(kFileType, L"a")));
    row.SetOrAddValue(CRowFiles::eColType, AD<unsigned short>(0xBEEF));
    row.SetOrAddValue(CRowFiles::eColSizeAndType, AD<SSizeAndType>(SSizeAndType{0x0102030405060708ull, 9}));
    // A time before the epoch: it must go out as the full 64-bit pattern of -2, not cut to 32 bits
    // or clamped to zero.
    row.AddDateModified(CTimeVQZA(-2));
    row.AddKeywordCount(0xA1B2C3D4u);
    row.AddChecksum(CCRC64(2, 1));
    row.AddTypeNameText(L"Scene");

    // The column type decides the width: a plain type takes 2 bytes, the keyword count 4, and the
    // size 8 followed by 2 for its type. The checksum travels as text, with CCRC64(2, 1) written
    // as "1 2".
    const CBytes expected = Expected([](CArchive& ar) {
        ar << std::wstring(L"Main@render-farm") << DWORD(7);
        ar << DWORD(2) << WORD(0) << std::wstring(L"a") << WORD(kFileType);
        ar << DWORD(3) << WORD(0) << WORD(0xBEEF);
        ar << DWORD(5) << WORD(0) << 0x0102030405060708ull << WORD(9);
        ar << DWORD(6) << WORD(0) << static_cast<unsigned long long>(-2);
        ar << DWORD(18) << WORD(0) << DWORD(0xA1B2C3D4u);
        ar << DWORD(23) << WORD(0) << std::wstring(L"1 2"); // half 0, half 1
        ar << DWORD(27) << WORD(0) << std::wstring(L"Scene");
    });
    EXPECT_EQ(Store(row), expected);
}

TEST_F(RowFilesSerializeTest, EveryStreamedColumnRoundTripsAndReferencesStayBehind)
{
    // The row is given this string's address, so the string is declared before the row and
    // outlives it.
    const std::wstring path = L"/archives/a.kza";
    // The name has an accented letter and a character beyond the 16-bit range, and the size 1 <<
    // 40 does not fit in 32 bits, so a narrowing anywhere on the way shows up.
    CRowFiles row(kServer, ObjectId(), L"sc\u00E8ne \U0001F600.dat", kFileType, 1ull << 40, true);
    row.AddDateModified(CTimeVQZA(1700000000));
    row.AddModifiedBy(5, true);
    row.AddDateCreated(CTimeVQZA(-86400));
    row.AddExpirationDate(CTimeVQZA(0));
    row.AddOwnedBy(5, true);
    row.AddCheckedOutBy(6, true);
    row.AddLockedBy(0, true);
    row.AddAccessRights(0x0222);
    row.AddKeywordCount(1);
    row.SetOrAddKeywords({1});
    row.AddFolderLinks(2);
    row.AddFileLinks(3);
    row.AddReferences(4);
    row.AddChecksum(CCRC64(0xFFFFFFFFu, 0x12345678u));
    row.AddOriginalFileChecksum(CVOFChecksum(std::string("0123456789abcdef0123456789ABCDEF")));
    row.AddFolderUUID(FolderId());
    row.SetPathReference(&path);
    row.AddTypeNameText(L"Scene");
    row.AddOwnerName(L"eve");
    // The constructor gives 5 columns, the four user calls with true give 8 more by adding a name
    // column each, and the other 15 calls add one each. All ids from 1 to 28 are present, as the
    // loop below needs.
    ASSERT_EQ(row.GetColumnCount(), 28u);

    CRowFiles loaded = EmptyRow(kServer);
    Load(loaded, Store(row));
    EXPECT_EQ(loaded.GetServerIndex(), kServer);
    for (unsigned int id = 1; id <= 28; ++id) {
        // These seven columns refer to data outside the row. They go without their content, so the
        // receiver must not end up with them; the other 21 must arrive equal.
        const bool reference = id == 4 || id == 8 || id == 12 || id == 14 || id == 16 || id == 19 || id == 26;
        SCOPED_TRACE(id);
        if (reference) {
            EXPECT_FALSE(loaded.HasColumn(id));
            continue;
        }
        ASSERT_TRUE(loaded.HasColumn(id));
        EXPECT_TRUE(KezAD::IsEqual(loaded.FindValue(id), row.FindValue(id)));
    }
    EXPECT_EQ(loaded.GetName().GetText(), L"sc\u00E8ne \U0001F600.dat");
    EXPECT_EQ(loaded.GetName().GetUShort(), kFileType);
    EXPECT_EQ(loaded.GetDateCreated().GetTime(), -86400);
    EXPECT_EQ(loaded.GetChecksum(), CCRC64(0xFFFFFFFFu, 0x12345678u));
    EXPECT_EQ(loaded.GetSizeAndType().m_ui64Size, 1ull << 40);
    EXPECT_EQ(loaded.GetFolderUUID(), FolderId());

    // A receiver fills the names again from its own caches.
    EXPECT_TRUE(loaded.SetTypeNameReference(0));
    EXPECT_TRUE(loaded.AddOwnedByNickname(0));
    // The name can be found because the loaded row has kept server 3 and type 7, which the fixture
    // registered as "Scene".
    EXPECT_EQ(loaded.FindValue(CRowFiles::eColTypeName)->IsNull(), false);
}

// The stream names the server by text, so a receiver with index 0 looks the text up. A receiver
// with any other index keeps it, as 9 shows, although no server 9 is connected.
TEST_F(RowFilesSerializeTest, ServerIndexComesFromTheNameOnlyForRowsOfNoServer)
{
    struct Case
    {
        unsigned short storedFrom;
        unsigned short loadedInto;
        unsigned short expected;
    };
    const std::vector<Case> cases = {
        {kServer, 0, kServer}, // the name is looked up
        {4, 0, 4},
        {kServer, 9, 9}, // a row of a server keeps its index
        {0, 0, 0},       // no name travels
        {CRowFiles::kNoServer, 0, 0},
        {77, 0, 0}, // no connected server has the index: empty name
    };
    for (const Case& c : cases) {
        CRowFiles row(c.storedFrom, ObjectId(), L"n", kFileType, 1, false);
        const CBytes bytes = Store(row);
        CRowFiles loaded = EmptyRow(c.loadedInto);
        Load(loaded, bytes);
        EXPECT_EQ(loaded.GetServerIndex(), c.expected) << c.storedFrom << " into " << c.loadedInto;
    }

    // A name no connected server has leaves the index 0.
    const CBytes unknown = Expected([](CArchive& ar) { ar << std::wstring(L"Gone@nowhere") << DWORD(0); });
    CRowFiles loaded = EmptyRow(0);
    Load(loaded, unknown);
    EXPECT_EQ(loaded.GetServerIndex(), 0);
}

TEST_F(RowFilesSerializeTest, EmptyRowIsTheNameAndCountZero)
{
    CRowFiles row = EmptyRow(0);
    const CBytes bytes = Store(row);
    EXPECT_EQ(bytes, Expected([](CArchive& ar) { ar << std::wstring() << DWORD(0); }));

    // The receiver starts with columns, so loading must clear the old ones first and not merge
    // into them, even when the stream brings none.
    CRowFiles loaded(0, ObjectId(), L"has columns", kFileType, 1, false);
    Load(loaded, bytes);
    EXPECT_TRUE(loaded.IsEmpty());
}

TEST_F(RowFilesSerializeTest, LoadingSkipsUnknownIdsAndKeepsTheFirstOfRepeatedOnes)
{
    // Six entries leave three columns: type 7, null access rights and owner 5. The second entry
    // for column 3 is dropped, but its two payload bytes must still be read, or the entries after
    // it would be misread.
    const CBytes bytes = Expected([](CArchive& ar) {
        ar << std::wstring() << DWORD(6);
        ar << DWORD(3) << WORD(0) << WORD(7);
        ar << DWORD(99) << WORD(0); // unknown: no payload
        ar << DWORD(4) << WORD(0);  // reference: no payload
        ar << DWORD(3) << WORD(0) << WORD(8);
        ar << DWORD(17) << WORD(1);            // null, no payload
        ar << DWORD(11) << WORD(2) << WORD(5); // any flag but 1 reads the value
    });
    CRowFiles row = EmptyRow(0);
    Load(row, bytes);
    EXPECT_EQ(row.GetColumnCount(), 3u);
    EXPECT_EQ(row.GetType(), 7);
    ASSERT_TRUE(row.HasAccessRights());
    EXPECT_TRUE(row.FindValue(CRowFiles::eColAccessRights)->IsNull());
    EXPECT_EQ(row.GetOwnerID(), 5);
}

// The UUID columns read whatever text form a writer used; a text that is no UUID reads
// as the null UUID and the entries after it stay in step.
TEST_F(RowFilesSerializeTest, UUIDTextsReadInEitherFormAndOthersGiveTheNullUUID)
{
    struct Case
    {
        const char* label;
        std::function<void(CArchive&)> writeText;
        CUUID expected;
    };
    const CUUID null;
    // The full form has 35 characters, so the length 36 in the "inner NUL" case takes in the NUL
    // behind it, which must spoil the text. The last two lengths, 300 and 70000, exceed what one
    // and two bytes can count, so longer length fields have to be read too.
    const std::vector<Case> cases = {
        {"wide", [](CArchive& ar) { ar << std::wstring(L"0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9"); }, FolderId()},
        {"narrow", [](CArchive& ar) { ar << std::string("0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9"); }, FolderId()},
        {"lower case", [](CArchive& ar) { ar << std::wstring(L"0a1b2c3d-4e5f-6071-8293a4b5c6d7e8f9"); }, FolderId()},
        {"braces", [](CArchive& ar) { ar << std::wstring(L"{0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9}"); }, FolderId()},
        {"five groups", [](CArchive& ar) { ar << std::wstring(L"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"); }, FolderId()},
        {"empty", [](CArchive& ar) { ar << std::wstring(); }, null},
        {"short", [](CArchive& ar) { ar << std::wstring(L"0A1B2C3D"); }, null},
        {"not hex", [](CArchive& ar) { ar << std::wstring(L"0A1B2C3D-4E5F-6071-8293A4B5C6D7E8FG"); }, null},
        {"non-ASCII", [](CArchive& ar) { ar << std::wstring(L"0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F\u00E9"); }, null},
        {"narrow CP1252", [](CArchive& ar) { ar << std::string("0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F\x89"); }, null},
        {"inner NUL", [](CArchive& ar) { ar << std::wstring(L"0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9\0", 36); }, null},
        {"trailing text", [](CArchive& ar) { ar << std::wstring(L"0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9 x"); }, null},
        {"long", [](CArchive& ar) { ar << std::wstring(300, L'A'); }, null},
        {"long narrow", [](CArchive& ar) { ar << std::string(70000, '0'); }, null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The text under test comes first and two good columns follow, so a reader that stops at
        // the wrong place in the text spoils the UUID or the type behind it.
        const CBytes bytes = Expected([&c](CArchive& ar) {
            ar << std::wstring() << DWORD(3);
            ar << DWORD(CRowFiles::eColFolderUUID) << WORD(0);
            c.writeText(ar);
            ar << DWORD(CRowFiles::eColUUID) << WORD(0) << std::wstring(L"49DEE533-C6FB-4837-9841B0BF403E0C89");
            ar << DWORD(CRowFiles::eColType) << WORD(0) << WORD(kFileType);
        });
        CRowFiles row = EmptyRow(0);
        Load(row, bytes);
        // A text that is no UUID still gives a column, one holding the null UUID; it is not left
        // out.
        ASSERT_EQ(row.GetColumnCount(), 3u);
        EXPECT_EQ(row.GetFolderUUID(), c.expected);
        EXPECT_EQ(row.GetUUID(), ObjectId());
        EXPECT_EQ(row.GetType(), kFileType);
    }
}

// A folder listing's row read back keeps its values in the row's own memory: the heap
// grows by the name's text alone, not by a holder per column.
TEST_F(RowFilesSerializeTest, ReadingAListingRowAllocatesOnlyItsName)
{
    // At 36 characters the name is too long for the usual in-place string buffer, so its text does
    // need the heap.
    const std::wstring name = L"a_rather_long_scene_name_0000001.dat";
    CRowFiles row(kServer, ObjectId(), name, kFileType, 4096, false);
    row.AddDateModified(CTimeVQZA(1700000000));
    row.AddModifiedBy(5, false);
    row.AddDateCreated(CTimeVQZA(1600000000));
    row.AddOwnedBy(5, false);
    row.AddAccessRights(0x0222);
    row.AddFolderLinks(1);
    row.AddFolderUUID(FolderId().GetGUID());
    const CBytes bytes = Store(row);

    // Built by the constructor before the reading is taken, so the heap growth measured below
    // belongs to loading.
    CRowFiles loaded(0, CUUID().GetGUID(), L"", 0, 0, false);
    const std::size_t before = HeapInUse();
    Load(loaded, bytes);
    // Load's archive is already destroyed here and doesn't count. The difference is unsigned, so a
    // heap that shrank would wrap to a huge number and fail.
    const std::size_t grown = HeapInUse() - before;
    // Allows the name with its terminator plus 32 bytes of allocator overhead: 37 * 2 + 32 = 106
    // bytes with a two-byte wchar_t, 180 with a four-byte one.
    EXPECT_LE(grown, (name.size() + 1) * sizeof(wchar_t) + 32);
    EXPECT_EQ(loaded.GetName().GetText(), name);
    EXPECT_EQ(loaded.GetFolderUUID(), FolderId());
    EXPECT_EQ(loaded.GetOwnerID(), 5);
}

TEST_F(RowFilesSerializeTest, NullColumnsComeBackNullOfTheirType)
{
    // No values are given, so each entry goes out with flag 1 and no payload. The reader has to
    // derive the type of the null holder from the column id alone.
    CRowFiles row = EmptyRow(0);
    row.AddDateModified();
    row.AddKeywordCount();
    row.AddOriginalFileChecksum();
    row.AddNullColumn<CUUID>(CRowFiles::eColFolderUUID);
    CRowFiles loaded = EmptyRow(0);
    Load(loaded, Store(row));
    ASSERT_EQ(loaded.GetColumnCount(), 4u);
    // Asks for each holder by its value type, which checks that a null column came back with the
    // type its id calls for.
    EXPECT_NE(loaded.GetColumnHolder<CTimeVQZA>(CRowFiles::eColDateModified), nullptr);
    EXPECT_NE(loaded.GetColumnHolder<unsigned int>(CRowFiles::eColKeywordCount), nullptr);
    EXPECT_NE(loaded.GetColumnHolder<CVOFChecksum>(CRowFiles::eColOriginalFileChecksum), nullptr);
    EXPECT_NE(loaded.GetFolderUUIDValue(), nullptr);
    for (std::size_t i = 0; i < loaded.GetColumnCount(); ++i)
        EXPECT_TRUE(loaded.GetValueAt(i)->IsNull());
}

TEST_F(RowFilesSerializeTest, ColumnOfAnotherTypeGoesAsNullAndKeepsTheStreamInStep)
{
    CRowFiles row(0, ObjectId(), L"n", kFileType, 1, false);
    // The owner column normally holds a 16-bit id. Text written there would be misread by the
    // receiver, so the column goes out as null.
    row.SetOrAddValue(CRowFiles::eColOwner, AD<std::wstring>(L"not an id"));
    // A reader skips an unknown id without reading a payload, so the writer must not send one for
    // column 40.
    row.SetOrAddValue(40, AD<std::wstring>(L"no reader knows this column"));
    row.AddAccessRights(2);
    CRowFiles loaded = EmptyRow(0);
    Load(loaded, Store(row));
    ASSERT_TRUE(loaded.HasOwner());
    EXPECT_TRUE(loaded.FindValue(CRowFiles::eColOwner)->IsNull());
    EXPECT_FALSE(loaded.HasColumn(40));
    // The access rights were added last, so reading them correctly shows that neither odd column
    // shifted the stream.
    EXPECT_EQ(loaded.GetAccessRights(), 2);
    EXPECT_EQ(loaded.GetName().GetText(), L"n");
}

TEST_F(RowFilesSerializeTest, BrokenStreamsRaiseTheArchiveException)
{
    CRowFiles row(kServer, ObjectId(), L"scene.dat", kFileType, 1, false);
    const CBytes bytes = Store(row);
    // The cuts leave nothing at all, part of the server name, half of the stream, and everything
    // but the last byte. Each must end in the exception, not in a row that looks complete.
    for (std::size_t cut : {std::size_t(0), std::size_t(3), bytes.size() / 2, bytes.size() - 1}) {
        const CBytes truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        CRowFiles loaded = EmptyRow(0);
        CArchive ar{std::span<const std::uint8_t>(truncated)};
        EXPECT_THROW(loaded.Serialize(ar), CArchiveException) << cut;
    }

    // A count far beyond the data ends at the data's end.
    const CBytes huge = Expected([](CArchive& ar) { ar << std::wstring() << DWORD(0xFFFFFFFFu); });
    CRowFiles loaded = EmptyRow(0);
    CArchive ar{std::span<const std::uint8_t>(huge)};
    EXPECT_THROW(loaded.Serialize(ar), CArchiveException);
}

} // namespace
