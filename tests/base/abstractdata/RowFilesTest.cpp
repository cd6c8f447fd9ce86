/*
 * Checks how CRowFiles stores, replaces and compares its columns purely in memory, with a fake
 * name cache in place of a server. A row owns plain values such as its name or size, but merely
 * refers to type, user and keyword names in the cache, so a rename there shows in each row. Most
 * columns come with three kinds of setter: Add keeps a value that is present, SetOrAdd inserts or
 * replaces, and Set assigns only to a present column. Calls made in the wrong order, such as a
 * name for id 0 before the id itself, are caught by CQuietReports and counted.
 */
#include "base/abstractdata/RowFiles.h"

#include "base/abstractdata/FakeServerData.h"
#include "base/abstractdata/RowTestHelpers.h"
#include "base/platform/kezdbi/VKeyword.h"
#include "base/utilities/TextConversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kez::test::CFakeServerDataNames;
using kez::test::CQuietReports;

// The fixture registers its names under this index. The same id looked up for server 0 gives no
// name.
constexpr unsigned short kRowFilesServer = 3;
constexpr unsigned short kRowFilesFileType = 7;

std::wstring ReferencedText(const CRow& row, unsigned int columnId)
{
    const ADpMT<std::wstring>* name = Referenced(row, columnId);
    const std::wstring* text = name ? name->Get() : nullptr;
    return text ? *text : L"<none>";
}

class RowFilesTest : public ::testing::Test
{
protected:
    // The ids left out matter as much as those added: type 99, user 77 and keyword 99 are used
    // later as unknown ones. Keywords 2 and 3 differ only in case, which the sorting test needs.
    RowFilesTest()
    {
        m_names.AddType(kRowFilesServer, kRowFilesFileType, L"Scene");
        m_names.AddType(kRowFilesServer, 8, L"Texture");
        m_names.AddUser(kRowFilesServer, 3, L"carol");
        m_names.AddUser(kRowFilesServer, 5, L"eve");
        m_names.AddKeyword(kRowFilesServer, 1, L"b");
        m_names.AddKeyword(kRowFilesServer, 2, L"A");
        m_names.AddKeyword(kRowFilesServer, 3, L"a");
    }

    // Gives a row with the four basic columns 1, 2, 3 and 5. Column 4, the type name, is left out
    // so that tests can watch it being added.
    CRowFiles MakeFile(unsigned short server = kRowFilesServer) const
    {
        return CRowFiles(server, ObjectId(), L"scene.dat", kRowFilesFileType, 1234, false);
    }

    // Rows hold pointers into this cache. They are locals of the test bodies and so are gone
    // before the fixture destroys it.
    CFakeServerDataNames m_names;
    CQuietReports m_reports;
};

TEST_F(RowFilesTest, ConstructorAddsKeyColumnsAndTypeNameOnlyForATypedRow)
{
    struct Case
    {
        unsigned short type;
        bool withTypeName;
        bool hasTypeName;
    };
    // The type name column needs both the flag and a type other than kTypeNone. With either
    // missing the row has 4 columns, otherwise 5.
    const std::vector<Case> cases = {
        {kRowFilesFileType, true, true},
        {kRowFilesFileType, false, false},
        {CRowFiles::kTypeNone, true, false},
        {CRowFiles::kTypeFolder, true, true},
    };
    for (const Case& c : cases) {
        const CRowFiles row(kRowFilesServer, ObjectId(), L"name", c.type, 99, c.withTypeName);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(row.GetServerIndex(), kRowFilesServer);
        EXPECT_EQ(row.GetUUID(), ObjectId());
        EXPECT_EQ(row.GetName().GetText(), L"name");
        EXPECT_EQ(row.GetName().GetUShort(), c.type);
        EXPECT_EQ(row.GetType(), c.type);
        EXPECT_EQ(row.GetSizeAndType().m_ui64Size, 99u);
        EXPECT_EQ(row.GetSizeAndType().m_usTypeId, c.type);
        EXPECT_EQ(row.HasTypeName(), c.hasTypeName);
        EXPECT_EQ(row.GetColumnCount(), c.hasTypeName ? 5u : 4u);
    }
    const CRowFiles typed(kRowFilesServer, ObjectId(), L"n", kRowFilesFileType, 0, true);
    EXPECT_EQ(ReferencedText(typed, CRowFiles::eColTypeName), L"Scene");
}

TEST_F(RowFilesTest, EmptyNameAndZeroSizeStillAddTheirColumns)
{
    // The columns must exist even for empty values, because SetName, SetType and SetSize fail on a
    // missing column and never insert it.
    const CRowFiles row(kRowFilesServer, CUUID(), L"", 0, 0, false);
    for (unsigned int id : {1u, 2u, 3u, 5u})
        EXPECT_TRUE(row.HasColumn(id)) << id;
    EXPECT_TRUE(row.GetUUID().IsNull());
}

TEST_F(RowFilesTest, CreateNewGivesAnEmptyFileRowOfNoServer)
{
    const CRowFiles source = MakeFile();
    // CreateNew returns a bare pointer that the caller owns, hence the unique_ptr. The cast below
    // checks that the new object is a CRowFiles and not just some row.
    std::unique_ptr<CRow> created(source.CreateNew());
    auto* row = dynamic_cast<CRowFiles*>(created.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetServerIndex(), 0);
    EXPECT_TRUE(row->GetUUID().IsNull());
    EXPECT_TRUE(row->GetName().GetText().empty());
    EXPECT_EQ(row->GetType(), 0);
    EXPECT_EQ(row->GetSizeAndType().m_ui64Size, 0u);
    EXPECT_FALSE(row->HasTypeName());
}

TEST_F(RowFilesTest, CloneCopiesOwnedValuesAndSharesReferences)
{
    CRowFiles row(kRowFilesServer, ObjectId(), L"scene.dat", kRowFilesFileType, 1234, true);
    row.AddOwnedBy(3, true);
    std::unique_ptr<CRow> cloned(row.Clone());
    auto* copy = dynamic_cast<CRowFiles*>(cloned.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetServerIndex(), kRowFilesServer);
    // Compared in both directions, since a one-sided comparison could overlook columns that just
    // one of the rows has.
    EXPECT_TRUE(copy->IsEqual(row));
    EXPECT_TRUE(row.IsEqual(*copy));
    // The name is an owned value, so the clone must have a holder of its own. The type and owner
    // names below are references, so there the addresses must be the same.
    EXPECT_NE(copy->FindValue(CRowFiles::eColName), row.FindValue(CRowFiles::eColName));
    EXPECT_EQ(Referenced(*copy, CRowFiles::eColTypeName), Referenced(row, CRowFiles::eColTypeName));
    EXPECT_EQ(Referenced(*copy, CRowFiles::eColOwnerName), Referenced(row, CRowFiles::eColOwnerName));

    // A rename in the cache shows in both rows; nothing was copied.
    m_names.RenameUser(kRowFilesServer, 3, L"caroline");
    EXPECT_EQ(ReferencedText(*copy, CRowFiles::eColOwnerName), L"caroline");
    EXPECT_EQ(ReferencedText(row, CRowFiles::eColOwnerName), L"caroline");
}

TEST_F(RowFilesTest, KeyIsTheUUIDAloneWhateverTheServer)
{
    const CRowFiles a = MakeFile(2);
    // Shares just the UUID with the first row; server, name, type and size all differ. The third
    // row is the reverse: it differs from the first in the UUID alone.
    const CRowFiles b(9, ObjectId(), L"other name", 8, 1, false);
    const CRowFiles c(2, CUUID("00000000-0000-0000-0000000000000001"), L"scene.dat", kRowFilesFileType, 1234, false);
    EXPECT_EQ(a.GetUniqueKey().GetKeyIds(), std::set<unsigned int>{1});
    // Compares addresses: the rows use one shared key description instead of building one each.
    EXPECT_EQ(&a.GetUniqueKey(), &CRowFilesPrimaryKey::GetKey());
    EXPECT_TRUE(a.IsEqualInKey(b, a.GetUniqueKey()));
    EXPECT_FALSE(a.IsEqualInKey(c, a.GetUniqueKey()));

    // A key object is a row with the UUID column alone. It can be compared with a full row, which
    // allows a lookup by id without building the other columns.
    const CRowFilesPrimaryKey key(ObjectId());
    EXPECT_EQ(key.GetColumnCount(), 1u);
    EXPECT_TRUE(a.IsEqualInKey(key, key.GetUniqueKey()));
}

TEST_F(RowFilesTest, GettersGiveDefaultsForMissingNullAndForeignColumns)
{
    CRowFiles row = MakeFile();
    // Missing.
    EXPECT_EQ(row.GetDateModified().GetTime(), 0);
    EXPECT_EQ(row.GetOwnerID(), 0);
    EXPECT_EQ(row.GetChecksum(), CCRC64());
    EXPECT_TRUE(row.GetFolderUUID().IsNull());
    // For the path, missing means a null pointer and not an empty text, so callers have to test it
    // before use.
    EXPECT_EQ(row.GetPath(), nullptr);
    // Null: the time reads 0, not the program's start time.
    row.AddDateModified();
    EXPECT_TRUE(row.HasDateModified());
    EXPECT_EQ(row.GetDateModified().GetTime(), 0);
    // Another type.
    row.SetOrAddValue(CRowFiles::eColDateCreated, AD<std::wstring>(L"yesterday"));
    EXPECT_EQ(row.GetDateCreated().GetTime(), 0);
    row.SetOrAddValue(CRowFiles::eColOwner, AD<std::wstring>(L"x"));
    EXPECT_EQ(row.GetOwnerID(), 0);
    // The holder getter checks the type as well and gives null for a column that holds something
    // else.
    EXPECT_EQ(row.GetADOwnedBy(), nullptr);
    // Value getters give the holder whatever its null state.
    row.AddNullColumn<unsigned short>(CRowFiles::eColLockedBy);
    ASSERT_NE(row.GetLockedByValue(), nullptr);
    EXPECT_TRUE(row.GetLockedByValue()->IsNull());
    // The holder getter returns the row's own holder, not a copy.
    EXPECT_EQ(row.GetADType(), row.FindValue(CRowFiles::eColType));
}

TEST_F(RowFilesTest, AddersKeepPresentValuesAndSetOrAddReplacesThem)
{
    CRowFiles row = MakeFile();
    // The result says that the column is there afterwards, not that the value was taken: the
    // second call also returns true, although 100 stays and 200 is dropped.
    EXPECT_TRUE(row.AddDateModified(CTimeVQZA(100)));
    EXPECT_TRUE(row.AddDateModified(CTimeVQZA(200)));
    EXPECT_EQ(row.GetDateModified().GetTime(), 100);
    row.SetOrAddDateModified(CTimeVQZA(300));
    EXPECT_EQ(row.GetDateModified().GetTime(), 300);

    // Negative times are stored as they are and not clamped to 0.
    row.SetOrAddExpirationDate(CTimeVQZA(-5));
    EXPECT_EQ(row.GetExpirationDate().GetTime(), -5);
    row.AddFolderLinks(1);
    row.SetOrAddFolderLinkCount(2);
    // This count is read back through GetReferencedByCount, while the value from AddReferences is
    // read through GetReferenceCount. The different numbers 4 and 7 would reveal a mix-up.
    row.AddFileLinks(4);
    row.AddReferences(6);
    row.SetOrAddReferences(7);
    // The order is reversed here: the value is set first, so the Add after it must leave (1, 2) in
    // place.
    row.SetOrAddChecksum(CCRC64(1, 2));
    row.AddChecksum(CCRC64(3, 4));
    EXPECT_EQ(row.GetFolderLinkCount(), 2u);
    EXPECT_EQ(row.GetReferencedByCount(), 4u);
    EXPECT_EQ(row.GetReferenceCount(), 7u);
    EXPECT_EQ(row.GetChecksum(), CCRC64(1, 2));
}

TEST_F(RowFilesTest, PresenceTestsSeeNullColumns)
{
    struct Case
    {
        const char* name;
        // These member functions also have overloads that take a value. The pointer type without
        // parameters picks the form that adds a null column.
        bool (CRowFiles::*add)();
        bool (CRowFiles::*has)() const;
    };
    const std::vector<Case> cases = {
        {"date modified", &CRowFiles::AddDateModified, &CRowFiles::HasDateModified},
        {"keyword count", &CRowFiles::AddKeywordCount, &CRowFiles::HasKeywordCount},
        {"file links", &CRowFiles::AddFileLinks, &CRowFiles::HasFileLinks},
        {"references", &CRowFiles::AddReferences, &CRowFiles::HasReferences},
        {"checksum", &CRowFiles::AddChecksum, &CRowFiles::HasChecksum},
        {"original checksum", &CRowFiles::AddOriginalFileChecksum, &CRowFiles::HasOriginalFileChecksum},
    };
    // A column that is present but null must count as present; testing for a value instead would
    // make such a row look as if it had never been filled.
    for (const Case& c : cases) {
        CRowFiles row = MakeFile();
        EXPECT_FALSE((row.*c.has)()) << c.name;
        EXPECT_TRUE((row.*c.add)()) << c.name;
        EXPECT_TRUE((row.*c.has)()) << c.name;
    }
}

TEST_F(RowFilesTest, SetNameKeepsTheTypeTag)
{
    // The name column holds the text together with the type id, so a rename has to carry the tag 7
    // over to the new text.
    CRowFiles row = MakeFile();
    bool changed = false;
    EXPECT_TRUE(row.SetName(L"renamed.dat", &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(row.GetName().GetText(), L"renamed.dat");
    EXPECT_EQ(row.GetName().GetUShort(), kRowFilesFileType);
    // Setting the same text again succeeds but reports no change, so the result tells whether the
    // column exists and the flag whether it differs.
    EXPECT_TRUE(row.SetName(L"renamed.dat", &changed));
    EXPECT_FALSE(changed);

    // A null name takes tag 0.
    row.SetValue(CRowFiles::eColName, AD<CTextWithUShort>());
    EXPECT_TRUE(row.SetName(L"x"));
    EXPECT_EQ(row.GetName().GetUShort(), 0);

    CRowFiles other = MakeFile();
    other.RemoveValue(CRowFiles::eColName);
    // Preset to true to show that the failing call resets the flag and doesn't leave it untouched.
    changed = true;
    EXPECT_FALSE(other.SetName(L"x", &changed));
    EXPECT_FALSE(changed);
    EXPECT_FALSE(other.HasColumn(CRowFiles::eColName));
}

TEST_F(RowFilesTest, SetTypeTagsTheNameAndNeedsColumnThree)
{
    CRowFiles row(kRowFilesServer, ObjectId(), L"scene.dat", kRowFilesFileType, 10, false);
    // The second argument asks for the type name as well. The row had no column 4, so this call
    // inserts it.
    EXPECT_TRUE(row.SetType(8, true));
    EXPECT_EQ(row.GetName().GetUShort(), 8);
    EXPECT_EQ(row.GetName().GetText(), L"scene.dat");
    EXPECT_EQ(row.GetType(), 8);
    EXPECT_EQ(ReferencedText(row, CRowFiles::eColTypeName), L"Texture");
    // A present type name is refreshed.
    EXPECT_TRUE(row.SetType(kRowFilesFileType, true));
    EXPECT_EQ(ReferencedText(row, CRowFiles::eColTypeName), L"Scene");
    // The size column keeps its own type.
    EXPECT_EQ(row.GetSizeAndType().m_usTypeId, kRowFilesFileType);

    CRowFiles noName = MakeFile();
    noName.RemoveValue(CRowFiles::eColName);
    // Without a name column the call stops before anything is written: the type stays 7 and no
    // type name is added.
    EXPECT_FALSE(noName.SetType(8, true));
    EXPECT_EQ(noName.GetType(), kRowFilesFileType);
    EXPECT_FALSE(noName.HasTypeName());

    CRowFiles noType = MakeFile();
    noType.RemoveValue(CRowFiles::eColType);
    // The name is tagged before the type column is written. When the type column is missing, the
    // call returns false but the name already carries tag 8, so false doesn't mean that the row is
    // unchanged.
    EXPECT_FALSE(noType.SetType(8, false));
    EXPECT_EQ(noType.GetName().GetUShort(), 8);
    EXPECT_FALSE(noType.HasColumn(CRowFiles::eColType));
}

TEST_F(RowFilesTest, TypeNameOfTypeZeroReadsTheRowsOwnType)
{
    CRowFiles row = MakeFile();
    EXPECT_FALSE(row.SetTypeName(0)); // no column 4 yet
    // Zero means "use the type the row already has", here 7. This form inserts the missing column,
    // while SetTypeName assigns only to a present one.
    EXPECT_TRUE(row.SetTypeNameReference(0));
    EXPECT_EQ(ReferencedText(row, CRowFiles::eColTypeName), L"Scene");
    EXPECT_TRUE(row.SetTypeName(8));
    EXPECT_EQ(ReferencedText(row, CRowFiles::eColTypeName), L"Texture");
    EXPECT_TRUE(row.SetTypeNameReference(kRowFilesFileType)); // present: kept
    EXPECT_EQ(ReferencedText(row, CRowFiles::eColTypeName), L"Texture");
    // An unknown type refers to nothing.
    EXPECT_TRUE(row.SetTypeName(99));
    EXPECT_EQ(Referenced(row, CRowFiles::eColTypeName), nullptr);
    // An unknown type is an ordinary case that leaves a null reference; just a wrong order of
    // calls is reported.
    EXPECT_EQ(m_reports.Count(), 0u);

    CRowFiles noType = MakeFile();
    noType.RemoveValue(CRowFiles::eColType);
    // Passing the type explicitly works without a type column. Zero on the next line doesn't,
    // because there is no type to read: the call is reported, returns false and leaves the name
    // "Scene" as it was.
    noType.SetTypeNameReference(kRowFilesFileType);
    EXPECT_FALSE(noType.SetTypeName(0));
    ASSERT_EQ(m_reports.Count(), 1u);
    EXPECT_EQ(m_reports.Last().kind, KezDebug::eInvalidCaseValue);
    EXPECT_EQ(m_reports.Last().message, L"You must call 'SetType' before 'SetTypeName' with parameter = 0!");
    EXPECT_EQ(ReferencedText(noType, CRowFiles::eColTypeName), L"Scene");
}

TEST_F(RowFilesTest, RowsOfNoServerResolveNoNames)
{
    // Both 0 and kNoServer mean that there is no cache to look in. The name columns are still
    // added, with a null reference, so the set of columns doesn't depend on the server.
    for (const unsigned short server : std::vector<unsigned short>{0, CRowFiles::kNoServer}) {
        CRowFiles row(server, ObjectId(), L"n", kRowFilesFileType, 0, true);
        EXPECT_TRUE(row.HasTypeName()) << server;
        EXPECT_EQ(Referenced(row, CRowFiles::eColTypeName), nullptr) << server;
        EXPECT_TRUE(row.AddOwnedBy(3, true));
        EXPECT_TRUE(row.HasColumn(CRowFiles::eColOwnerName));
        EXPECT_EQ(Referenced(row, CRowFiles::eColOwnerName), nullptr) << server;
    }
}

TEST_F(RowFilesTest, SetSizeKeepsTheStoredType)
{
    CRowFiles row = MakeFile();
    bool changed = false;
    // The column pairs the size with a type id; the call replaces the size and must leave the type
    // at 7.
    EXPECT_TRUE(row.SetSize(4096, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(row.GetSizeAndType().m_ui64Size, 4096u);
    EXPECT_EQ(row.GetSizeAndType().m_usTypeId, kRowFilesFileType);
    EXPECT_TRUE(row.SetSize(4096, &changed));
    EXPECT_FALSE(changed);
    row.RemoveValue(CRowFiles::eColSizeAndType);
    // Like the other Set forms it doesn't insert: with the column gone it fails and the row stays
    // without a size.
    EXPECT_FALSE(row.SetSize(1));
    EXPECT_FALSE(row.HasColumn(CRowFiles::eColSizeAndType));
}

// The four user columns share one set of rules; each family is one case.
struct SUserFamily
{
    const char* name;
    unsigned int idColumn;
    unsigned int nameColumn;
    // The flag of the three id setters says whether the matching name column is to be filled too.
    bool (CRowFiles::*add)(const unsigned short&, bool);
    void (CRowFiles::*setOrAdd)(const unsigned short&, bool);
    bool (CRowFiles::*set)(const unsigned short&, bool, bool*);
    // The name setters take the user id whose name is referred to; 0 tells them to read the id
    // from the partner column.
    bool (CRowFiles::*addName)(unsigned short);
    void (CRowFiles::*setOrAddName)(unsigned short);
    bool (CRowFiles::*setName)(unsigned short);
};

// A function-local static built once, so the returned reference stays valid for each test that
// loops over it. A new user column needs an entry here to be covered by the tests below.
const std::vector<SUserFamily>& UserFamilies()
{
    static const std::vector<SUserFamily> s_families = {
        {"ModifiedBy", CRowFiles::eColModifiedBy, CRowFiles::eColModifiedByName, &CRowFiles::AddModifiedBy,
         &CRowFiles::SetOrAddModifiedBy, &CRowFiles::SetModifiedBy, &CRowFiles::AddModifiedByNickname,
         &CRowFiles::SetOrAddModifiedByNickname, &CRowFiles::SetModifiedByNickname},
        {"OwnedBy", CRowFiles::eColOwner, CRowFiles::eColOwnerName, &CRowFiles::AddOwnedBy, &CRowFiles::SetOrAddOwnedBy,
         &CRowFiles::SetOwnedBy, &CRowFiles::AddOwnedByNickname, &CRowFiles::SetOrAddOwnedByNickname,
         &CRowFiles::SetOwnedByNickname},
        {"CheckedOutBy", CRowFiles::eColCheckedOutBy, CRowFiles::eColCheckedOutByName, &CRowFiles::AddCheckedOutBy,
         &CRowFiles::SetOrAddCheckedOutBy, &CRowFiles::SetCheckedOutBy, &CRowFiles::AddCheckedOutByNickname,
         &CRowFiles::SetOrAddCheckedOutByNickname, &CRowFiles::SetCheckedOutByNickname},
        {"LockedBy", CRowFiles::eColLockedBy, CRowFiles::eColLockedByName, &CRowFiles::AddLockedBy,
         &CRowFiles::SetOrAddLockedBy, &CRowFiles::SetLockedBy, &CRowFiles::AddLockedByNickname,
         &CRowFiles::SetOrAddLockedByNickname, &CRowFiles::SetLockedByNickname},
    };
    return s_families;
}

// Reads the id by column number, so that one test body can serve the four families without their
// separate getters.
unsigned short IdOf(const CRowFiles& row, unsigned int column)
{
    return row.GetColumn<unsigned short>(column);
}

TEST_F(RowFilesTest, UserAddKeepsThePresentIdButNamesTheGivenUser)
{
    for (const SUserFamily& f : UserFamilies()) {
        SCOPED_TRACE(f.name);
        CRowFiles row = MakeFile();
        // The row starts with user 3. Adding user 5 keeps the id 3 but takes the name from the
        // argument, so the row then shows "eve" beside id 3; callers that need both to agree have
        // to use SetOrAdd.
        row.AddColumn(f.idColumn, static_cast<unsigned short>(3));
        EXPECT_TRUE((row.*f.add)(5, true));
        EXPECT_EQ(IdOf(row, f.idColumn), 3);
        EXPECT_EQ(ReferencedText(row, f.nameColumn), L"eve");

        // Without the flag the id is stored alone and no name column appears.
        CRowFiles plain = MakeFile();
        EXPECT_TRUE((plain.*f.add)(3, false));
        EXPECT_EQ(IdOf(plain, f.idColumn), 3);
        EXPECT_FALSE(plain.HasColumn(f.nameColumn));
    }
}

TEST_F(RowFilesTest, UserSetOrAddAssignsAndRefreshesTheName)
{
    for (const SUserFamily& f : UserFamilies()) {
        SCOPED_TRACE(f.name);
        CRowFiles row = MakeFile();
        (row.*f.setOrAdd)(3, true);
        EXPECT_EQ(ReferencedText(row, f.nameColumn), L"carol");
        (row.*f.setOrAdd)(5, true);
        EXPECT_EQ(IdOf(row, f.idColumn), 5);
        EXPECT_EQ(ReferencedText(row, f.nameColumn), L"eve");
        (row.*f.setOrAdd)(3, false);
        EXPECT_EQ(IdOf(row, f.idColumn), 3);
        // With the flag off the id returns to 3 but the name isn't touched, so it still shows user
        // 5 from the call before.
        EXPECT_EQ(ReferencedText(row, f.nameColumn), L"eve");
    }
}

TEST_F(RowFilesTest, UserSetOnlyAssignsAPresentIdAndRenamesOnChange)
{
    for (const SUserFamily& f : UserFamilies()) {
        SCOPED_TRACE(f.name);
        CRowFiles row = MakeFile();
        // Starts as true so that the failing call below has to clear it.
        bool changed = true;
        EXPECT_FALSE((row.*f.set)(3, true, &changed));
        EXPECT_FALSE(changed);
        EXPECT_FALSE(row.HasColumn(f.idColumn));

        (row.*f.add)(3, true);
        // Going from 3 to 5 is a real change, so the name reference follows to "eve".
        EXPECT_TRUE((row.*f.set)(5, true, &changed));
        EXPECT_TRUE(changed);
        EXPECT_EQ(ReferencedText(row, f.nameColumn), L"eve");

        // Unchanged: the name setter is not called, so a name column pointed elsewhere stays.
        (row.*f.setName)(3);
        EXPECT_TRUE((row.*f.set)(5, true, &changed));
        EXPECT_FALSE(changed);
        EXPECT_EQ(ReferencedText(row, f.nameColumn), L"carol");

        // The Set form of the name only assigns a present column.
        CRowFiles noName = MakeFile();
        (noName.*f.add)(3, false);
        EXPECT_FALSE((noName.*f.setName)(3));
        EXPECT_FALSE(noName.HasColumn(f.nameColumn));
    }
}

TEST_F(RowFilesTest, UserNameOfIdZeroNeedsThePartnerColumn)
{
    struct Form
    {
        const char* prefix;
        int which; // 0 Add, 1 SetOrAdd, 2 Set
    };
    const std::vector<Form> forms = {{"Add", 0}, {"SetOrAdd", 1}, {"Set", 2}};
    for (const SUserFamily& f : UserFamilies()) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(form.prefix) + f.name);
            // A fresh collector per form, so the counts below start at zero for each combination
            // of family and form.
            CQuietReports reports;
            CRowFiles row = MakeFile();
            // Set assigns only to a present name column. Without this empty reference it would
            // fail for that reason, and the missing partner id would not be what is tested.
            if (form.which == 2)
                row.AddHolder(f.nameColumn, CRowFiles::CNameReference());
            // Brings the three forms to one signature. SetOrAdd returns nothing, so the lambda
            // answers true for it.
            auto call = [&](CRowFiles& r, unsigned short id) {
                switch (form.which) {
                case 0:
                    return (r.*f.addName)(id);
                case 1:
                    (r.*f.setOrAddName)(id);
                    return true;
                default:
                    return (r.*f.setName)(id);
                }
            };
            // Missing partner column: reported, nothing changes.
            const std::size_t before = row.GetColumnCount();
            // Only Add and Set can tell the caller about the failure by their result; for SetOrAdd
            // the report and the unchanged column count are the evidence.
            if (form.which != 1)
                EXPECT_FALSE(call(row, 0));
            else
                call(row, 0);
            EXPECT_EQ(row.GetColumnCount(), before);
            ASSERT_EQ(reports.Count(), 1u);
            EXPECT_EQ(reports.Last().kind, KezDebug::eInvalidCaseValue);
            // The message names the setter of the same form and family, for example 'AddOwnedBy'
            // before 'AddOwnedByNickname', so it is put together from the prefix and the family
            // name.
            const std::wstring setter = kez::utils::FromUtf8(std::string(form.prefix) + f.name);
            EXPECT_EQ(reports.Last().message,
                      L"You must call '" + setter + L"' before '" + setter + L"Nickname' with parameter = 0!");

            // A null partner column is reported the same way.
            row.AddNullColumn<unsigned short>(f.idColumn);
            call(row, 0);
            EXPECT_EQ(reports.Count(), 2u);

            // Partner 0: a reference to nothing.
            row.SetColumn(f.idColumn, static_cast<unsigned short>(0));
            EXPECT_TRUE(call(row, 0));
            EXPECT_TRUE(row.HasColumn(f.nameColumn));
            EXPECT_EQ(Referenced(row, f.nameColumn), nullptr);

            // Partner 5: that user's name.
            row.SetColumn(f.idColumn, static_cast<unsigned short>(5));
            // Add keeps a column that is present. The null reference of the step before has to go
            // first, or it would stay and "eve" would never appear.
            if (form.which == 0)
                row.RemoveValue(f.nameColumn);
            EXPECT_TRUE(call(row, 0));
            EXPECT_EQ(ReferencedText(row, f.nameColumn), L"eve");
            // Still the two reports from the missing and the null partner; an id of 0 or 5 in the
            // partner column is valid and adds none.
            EXPECT_EQ(reports.Count(), 2u);
        }
    }
}

TEST_F(RowFilesTest, UnknownUserRefersToNothing)
{
    CRowFiles row = MakeFile();
    // User 77 isn't in the cache. The name column is added all the same with a null reference, and
    // no report is made.
    EXPECT_TRUE(row.AddOwnedBy(77, true));
    EXPECT_TRUE(row.HasColumn(CRowFiles::eColOwnerName));
    EXPECT_EQ(Referenced(row, CRowFiles::eColOwnerName), nullptr);
    EXPECT_EQ(m_reports.Count(), 0u);
}

TEST_F(RowFilesTest, AccessRightsReportAChangeOnInsertAndOnNewValues)
{
    struct Step
    {
        unsigned short rights;
        bool changed;
    };
    // The first step inserts the column, which counts as a change; the second repeats the value
    // and doesn't; the third brings a new value.
    const std::vector<Step> steps = {{0x0002, true}, {0x0002, false}, {0x0222, true}};
    CRowFiles row = MakeFile();
    for (const Step& s : steps) {
        // Preset to the opposite of the expected value, so a call that forgot to write the flag
        // would fail the check.
        bool changed = !s.changed;
        row.SetOrAddAccessRights(s.rights, &changed);
        EXPECT_EQ(changed, s.changed) << s.rights;
        EXPECT_EQ(row.GetAccessRights(), s.rights);
    }
    // Returns true because the column exists, but 0x0222 is kept and 0 is dropped.
    EXPECT_TRUE(row.AddAccessRights(0));
    EXPECT_EQ(row.GetAccessRights(), 0x0222);
}

TEST_F(RowFilesTest, KeywordsReferToTheCachedTexts)
{
    CRowFiles row = MakeFile();
    // Id 99 has no cached text. Its place in the list is kept as a null pointer, so the entries
    // stay in step with the ids that were passed.
    row.SetOrAddKeywords({1, 99, 3});
    ASSERT_TRUE(row.HasKeywords());
    const CNameReferenceList& keywords = row.GetColumn<CNameReferenceList>(CRowFiles::eColKeywords);
    ASSERT_EQ(keywords.size(), 3u);
    EXPECT_EQ(keywords[0], m_names.GetpKeywordName(kRowFilesServer, 1));
    EXPECT_EQ(keywords[1], nullptr);
    EXPECT_EQ(keywords[2], m_names.GetpKeywordName(kRowFilesServer, 3));
    std::wstring text;
    KezAD::GetText(row.FindValue(CRowFiles::eColKeywords), text);
    // The display text skips the null entry and follows the order of the list: "b" for 1, then "a"
    // for 3. It isn't sorted, unlike the text from GetKeywordsText.
    EXPECT_EQ(text, L"b;a");

    // Replaces the whole list and doesn't append, so one entry remains from then on.
    row.SetOrAddKeywords({2});
    EXPECT_EQ(row.GetColumn<CNameReferenceList>(CRowFiles::eColKeywords).size(), 1u);

    // The vector starts with a stale entry. For server 0 there is nothing to look up, and the
    // output must still be emptied.
    std::vector<const ADpMT<std::wstring>*> values{nullptr};
    CRowFiles::GetKeywordValues(0, values, {1, 2});
    EXPECT_TRUE(values.empty());
}

TEST_F(RowFilesTest, KeywordsTextIsSortedWithoutRegardToCase)
{
    struct Case
    {
        unsigned short server;
        std::vector<unsigned short> ids;
        std::wstring text;
    };
    // Texts that are equal apart from case keep the order of their ids: {1, 2, 3} gives b, A, a
    // and sorts to "A;a;b", while {3, 2, 1} gives "a;A;b". No ids, or no server, must overwrite
    // the stale text with an empty one.
    const std::vector<Case> cases = {
        {kRowFilesServer, {1, 2, 3}, L"A;a;b"},
        {kRowFilesServer, {3, 2, 1}, L"a;A;b"},
        {kRowFilesServer, {}, L""},
        {0, {1, 2}, L""},
    };
    for (const Case& c : cases) {
        std::wstring text = L"stale";
        CRowFiles::GetKeywordsText(c.server, c.ids, &text);
        EXPECT_EQ(text, c.text) << c.ids.size();
    }
    // A null output is allowed; the call must simply return.
    CRowFiles::GetKeywordsText(kRowFilesServer, {1}, nullptr);

    // Records are taken from the last to the first.
    const std::vector<CVKeyword> records = {CVKeyword(1, "b"), CVKeyword(2, "A"), CVKeyword(3, "a"),
                                            CVKeyword(4, "gamma")};
    std::wstring text;
    CRowFiles::GetKeywordsText(records, &text);
    EXPECT_EQ(text, L"a;A;b;gamma");
    // Keyword records hold UTF-8 bytes, which must be converted: the two bytes C3 A9 become the
    // one character U+00E9.
    CRowFiles::GetKeywordsText(std::vector<CVKeyword>{CVKeyword(1, "\xC3\xA9t\xC3\xA9")}, &text);
    EXPECT_EQ(text, L"\u00E9t\u00E9");
}

TEST_F(RowFilesTest, SourceFolderIsInsertedOnlyWhenAbsent)
{
    const CUUID first("00000000-0000-0000-0000000000000001");
    const CUUID second("00000000-0000-0000-0000000000000002");
    CRowFiles row = MakeFile();
    EXPECT_TRUE(row.SetOrAddSourceFolderUUID(first));
    // False means that nothing was inserted. This differs from AddFolderUUID below, which returns
    // true for a column that was already present; both keep the old value.
    EXPECT_FALSE(row.SetOrAddSourceFolderUUID(second));
    EXPECT_EQ(row.GetFolderUUID(), first);
    // Only this form replaces a folder that is already set.
    row.SetOrAddFolderUUID(second);
    EXPECT_EQ(row.GetFolderUUID(), second);
    EXPECT_TRUE(row.AddFolderUUID(first));
    EXPECT_EQ(row.GetFolderUUID(), second);
    ASSERT_NE(row.GetFolderUUIDValue(), nullptr);

    CRowFiles nullFolder = MakeFile();
    // A null folder column counts as present, so the source folder isn't filled in and the column
    // stays null.
    nullFolder.AddNullColumn<CUUID>(CRowFiles::eColFolderUUID);
    EXPECT_FALSE(nullFolder.SetOrAddSourceFolderUUID(first));
    EXPECT_TRUE(nullFolder.GetFolderUUIDValue()->IsNull());
}

// The rows of one folder refer to one copy of its UUID, however they got the column.
TEST_F(RowFilesTest, RowsOfOneFolderShareItsUUID)
{
    const CUUID folder("00000000-0000-0000-0000000000000007");
    CRowFiles source = MakeFile();
    ASSERT_TRUE(source.SetOrAddSourceFolderUUID(folder));
    // Keeps the address, not the value: the checks below are about which object the rows refer to.
    const CUUID* shared = &source.GetFolderUUID();
    EXPECT_EQ(*shared, folder);
    // Asking for the shared copy directly must lead to the same object that the row got through
    // its setter.
    EXPECT_EQ(shared, CRowFiles::GetSharedFolderUUID(folder));

    const struct
    {
        const char* label;
        // A std::function because the lambdas capture the folder and the source row. Each returns
        // a row of its own, which the loop owns.
        std::function<std::unique_ptr<CRowFiles>()> make;
    } cases[] = {
        {"source folder of another row",
         [&] {
             auto row = std::make_unique<CRowFiles>(MakeFile());
             row->SetOrAddSourceFolderUUID(folder);
             return row;
         }},
        {"folder set on a row without one",
         [&] {
             auto row = std::make_unique<CRowFiles>(MakeFile());
             row->SetOrAddFolderUUID(folder);
             return row;
         }},
        {"clone", [&] { return std::unique_ptr<CRowFiles>(static_cast<CRowFiles*>(source.Clone())); }},
        {"copy", [&] { return std::make_unique<CRowFiles>(source); }},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<CRowFiles> row = c.make();
        EXPECT_EQ(&row->GetFolderUUID(), shared) << c.label;
        ASSERT_NE(row->GetFolderUUIDValue(), nullptr) << c.label;
        EXPECT_EQ(*row->GetFolderUUIDValue()->Get(), folder) << c.label;
    }

    // Moving a row to another folder leaves the first folder's UUID alone.
    CRowFiles moved(source);
    moved.SetOrAddFolderUUID(ObjectId());
    EXPECT_EQ(moved.GetFolderUUID(), ObjectId());
    EXPECT_EQ(source.GetFolderUUID(), folder);
    EXPECT_EQ(*shared, folder);
}

TEST_F(RowFilesTest, PathAndPlainTextColumns)
{
    // The row stores just the address of this text, so the text has to outlive the row and its
    // clones.
    const std::wstring path = L"/archives/scenes.kza";
    CRowFiles row(0, ObjectId(), L"entry", kRowFilesFileType, 5, false);
    EXPECT_TRUE(row.SetPathReference(&path));
    EXPECT_EQ(row.GetPath(), &path);
    std::unique_ptr<CRow> copy(row.Clone());
    // The clone refers to the same text by address, as it does with cached names.
    EXPECT_EQ(static_cast<CRowFiles*>(copy.get())->GetPath(), &path);

    CRowFiles noPath = MakeFile();
    // A null path is accepted and the call still returns true; the getter then gives null, as it
    // does for a row without the column.
    EXPECT_TRUE(noPath.SetPathReference(nullptr));
    EXPECT_EQ(noPath.GetPath(), nullptr);

    // These two columns own their text, unlike the type and owner names that refer to the cache.
    // This row has server 0 and can show such names only in this way.
    EXPECT_TRUE(row.AddTypeNameText(L"Scene"));
    EXPECT_TRUE(row.AddOwnerName(L"carol"));
    // Add keeps the first text, so "carol" remains and "eve" is dropped.
    EXPECT_TRUE(row.AddOwnerName(L"eve"));
    EXPECT_EQ(row.GetColumn<std::wstring>(CRowFiles::eColTypeNameText), L"Scene");
    EXPECT_EQ(row.GetColumn<std::wstring>(CRowFiles::eColOwnerNameText), L"carol");
}

TEST_F(RowFilesTest, RowsCopyByValueInVectors)
{
    std::vector<CRowFiles> rows;
    // Growing the vector relocates rows again and again, so server index, owned values and
    // references must survive that too. Odd rows use server 3, where the type name is known, and
    // even rows use server 2, for which the fixture registered no names.
    for (unsigned short i = 0; i < 40; ++i)
        rows.emplace_back(i % 2 ? kRowFilesServer : 2, CUUID(i + 1), L"n" + std::to_wstring(i), kRowFilesFileType, i,
                          true);
    // Copies the whole vector; the loop then compares the server index separately from the
    // columns.
    const std::vector<CRowFiles> copy = rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(copy[i].GetServerIndex(), rows[i].GetServerIndex());
        EXPECT_TRUE(copy[i].IsEqual(rows[i]));
    }
}

} // namespace
