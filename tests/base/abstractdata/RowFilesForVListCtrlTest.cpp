/*
 * Checks the list-row variants of CRowFiles, the helper that turns wanted columns into request
 * bits, and the functions that classify a selection of rows. Most tests walk a table of cases and
 * name the current case with SCOPED_TRACE, so a failure tells which entry broke. The heap tests
 * compare HeapInUse() before and after setting columns on a batch of rows, so whatever may
 * allocate for other reasons has to run before the first reading. The selection tests build their
 * rows through a fixture that owns them and hand out raw pointers.
 */
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/FakeServerData.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "base/abstractdata/RowTestHelpers.h"
#include "base/platform/win/Archive.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int kText = CVListCtrlColorInfo::kTextColor;
// A plain file type: it differs from the folder, project and none types, so rows made with it
// count as files in the selection tests.
constexpr unsigned short kFileType = 7;

// One list-row class with the features it should have. The tests reach the row through CRowFiles,
// so the three flags decide what each hook is expected to report.
struct SRowClassCase
{
    const char* name;
    // Gives a new row that the caller owns; the tests put it straight into a unique_ptr.
    std::function<CRowFiles*()> make;
    bool checkable;
    bool colorable;
    bool smallIcon;
};

// Builds a factory for one row class. Each row comes from server 4 with size 1234, and the final
// false leaves out the type name column.
template <class T> std::function<CRowFiles*()> Maker()
{
    return [] { return new T(4, ObjectId(), L"scene.dat", kFileType, 1234, false); };
}

const std::vector<SRowClassCase>& RowClassCases()
{
    // Built on the first call and kept, so the returned reference stays valid for the whole run.
    static const std::vector<SRowClassCase> s_cases = {
        {"C", Maker<CRowFilesForVListCtrlC>(), true, false, false},
        {"CIS", Maker<CRowFilesForVListCtrlCIS>(), true, false, true},
        {"Co", Maker<CRowFilesForVListCtrlCo>(), false, true, false},
        {"CoIS", Maker<CRowFilesForVListCtrlCoIS>(), false, true, true},
        {"IS", Maker<CRowFilesForVListCtrlIS>(), false, false, true},
    };
    return s_cases;
}

// Sets every feature hook and reads them back; a class without the feature keeps the
// defaults of the plain list row.
void ExpectFeatures(CRowFiles& row, const SRowClassCase& c)
{
    row.SetCheck(true);
    row.SetImageSmall(3);
    // The colour goes on column 2, while the caller has just looked at column 0, so the lookups
    // below must use the column they are given.
    row.SetColor(CVListCtrlColor(0x112233, true), 2, kText);
    EXPECT_EQ(row.IsChecked(), c.checkable);
    EXPECT_EQ(row.GetImageSmall(), c.smallIcon ? 3 : 0);
    EXPECT_EQ(row.HasColor(2, kText), c.colorable);
    CVListCtrlColor color;
    EXPECT_EQ(row.GetColor(color, 2, kText, true), c.colorable);
    EXPECT_EQ(row.GetImage(), 0) << "only the large-icon classes hold an image";
}

TEST(RowFilesForVListCtrl, EachClassAddsItsFeaturesOnly)
{
    for (const SRowClassCase& c : RowClassCases()) {
        SCOPED_TRACE(c.name);
        // Holding the row as CRowFiles makes the later calls go through the base class, as code
        // that doesn't know the concrete class would make them.
        std::unique_ptr<CRowFiles> row(c.make());
        EXPECT_FALSE(row->IsChecked());
        EXPECT_EQ(row->GetImageSmall(), 0);
        EXPECT_FALSE(row->HasColor(0, kText));
        ExpectFeatures(*row, c);
        // Removal is tried just where a colour could be stored; for the other classes HasColor was
        // already false.
        if (c.colorable) {
            EXPECT_TRUE(row->RemoveColor(2, kText));
            EXPECT_FALSE(row->HasColor(2, kText));
        }
    }
}

// Contrasts the two ways to get another row from an existing one: Clone takes over columns, check,
// image and colours, while CreateNew keeps nothing but the class.
TEST(RowFilesForVListCtrl, CloneCopiesColumnsAndListStateCreateNewStartsEmpty)
{
    for (const SRowClassCase& c : RowClassCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CRowFiles> row(c.make());
        row->SetCheck(true);
        row->SetImageSmall(9);
        // Two colours on different columns show that cloning carries the whole colour set and
        // keeps each colour with its column.
        row->SetColor(CVListCtrlColor(0x445566, true), 0, kText);
        row->SetColor(CVListCtrlColor(0x778899, true), 2, kText);

        // Clone returns a CRow that the caller owns. The cast to CRowFiles is a view into the same
        // object, so it must not be deleted separately.
        std::unique_ptr<CRow> clone(row->Clone());
        auto* copy = dynamic_cast<CRowFiles*>(clone.get());
        ASSERT_NE(copy, nullptr);
        // typeid on the dereferenced pointers compares the dynamic classes. A Clone inherited from
        // a base would give a row of that base and fail here, even with equal columns.
        EXPECT_EQ(typeid(*copy), typeid(*row));
        EXPECT_TRUE(copy->IsEqual(*row));
        EXPECT_EQ(copy->GetServerIndex(), 4);
        EXPECT_EQ(copy->IsChecked(), c.checkable);
        EXPECT_EQ(copy->GetImageSmall(), c.smallIcon ? 9 : 0);
        CVListCtrlColor color;
        // The && reads the colour only after GetColor has reported one. For a class without
        // colours the left side is false, which matches colorable being false.
        EXPECT_EQ(copy->GetColor(color, 2, kText, true) && color.GetColor() == 0x778899, c.colorable);
        EXPECT_EQ(copy->GetColor(color, 0, kText, true) && color.GetColor() == 0x445566, c.colorable);

        std::unique_ptr<CRow> fresh(row->CreateNew());
        auto* empty = dynamic_cast<CRowFiles*>(fresh.get());
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(typeid(*empty), typeid(*row));
        EXPECT_EQ(empty->GetServerIndex(), 0);
        EXPECT_TRUE(empty->GetUUID().IsNull());
        // A fresh row reports the project type, so the type by itself can't tell an empty row from
        // a real project; the null UUID above can.
        EXPECT_EQ(empty->GetType(), CRowFiles::kTypeProject);
        EXPECT_EQ(empty->GetSizeAndType().m_ui64Size, 0u);
        EXPECT_FALSE(empty->HasTypeName());
        EXPECT_FALSE(empty->IsChecked());
        EXPECT_EQ(empty->GetImageSmall(), 0);
        EXPECT_FALSE(empty->HasColor(0, kText));
        // Compares addresses, not contents: a new row must refer to the one shared primary key
        // object.
        EXPECT_EQ(&empty->GetUniqueKey(), &CRowFilesPrimaryKey::GetKey());
    }
}

using CListingRow = CRowFilesForVListCtrlCoIS;

// The folder's UUID lives in a function static, so each row and each expectation uses the same
// object.
const CUUID& ListingFolder()
{
    static const CUUID s_folder("0A1B2C3D-4E5F-6071-8293A4B5C6D7E8F9");
    return s_folder;
}

// The columns a folder listing adds to a file's row after construction, one step each.
const std::vector<std::function<void(CListingRow&)>>& ListingSteps()
{
    // Each step is a separate entry so that the heap test can measure it alone and report its
    // index. The order is also the order in which a full listing row gets its columns.
    static const std::vector<std::function<void(CListingRow&)>> s_steps = {
        [](auto& row) { row.SetOrAddSourceFolderUUID(ListingFolder()); },
        [](auto& row) { row.SetOrAddDateModified(CTimeVQZA(1700000000)); },
        [](auto& row) { row.SetOrAddModifiedBy(2, false); },
        [](auto& row) { row.SetOrAddDateCreated(CTimeVQZA(1600000000)); },
        [](auto& row) { row.SetOrAddOwnedBy(2, false); },
        [](auto& row) { row.SetOrAddCheckedOutBy(0, false); },
        [](auto& row) { row.SetOrAddLockedBy(0, false); },
        [](auto& row) { row.SetOrAddAccessRights(0x0222); },
        [](auto& row) { row.SetOrAddFolderLinkCount(1); },
        [](auto& row) { row.SetOrAddChecksum(CCRC64(1, 2)); },
        [](auto& row) { row.SetOrAddExpirationDate(CTimeVQZA(0)); },
        [](auto& row) { row.SetImageSmall(3); },
    };
    return s_steps;
}

// Many rows, so that chunks the allocator keeps at hand cannot hide an allocation.
std::vector<std::unique_ptr<CListingRow>> MakeListingRows()
{
    // Asks for the shared folder UUID before the caller takes a heap reading, so that storage set
    // up for it at first use isn't charged to the first step.
    CRowFiles::GetSharedFolderUUID(ListingFolder());
    std::vector<std::unique_ptr<CListingRow>> rows;
    for (int i = 0; i < 64; ++i)
        rows.push_back(std::make_unique<CListingRow>(4, ObjectId(), L"s", kFileType, 1234, false));
    return rows;
}

// A folder listing's row holds its columns in its own object, the folder's UUID by
// reference, and no colour storage until a colour is set.
TEST(RowFilesForVListCtrl, ListingColumnsTakeNoHeapBeyondTheRow)
{
    // Rows and steps are both fetched before any measuring: creating the rows allocates, and so
    // does building the static step table on its first use.
    std::vector<std::unique_ptr<CListingRow>> rows = MakeListingRows();
    const auto& steps = ListingSteps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Read again for each step, so that growth in one step fails under its own index and
        // doesn't spill over into the later ones.
        const std::size_t before = HeapInUse();
        for (auto& row : rows)
            steps[i](*row);
        // The heap must be exactly as large as before, after the step has run on all 64 rows. A
        // holder allocated per row would show up 64 times.
        EXPECT_EQ(HeapInUse(), before) << "step " << i;
    }
    CListingRow& row = *rows.front();
    EXPECT_EQ(row.GetFolderUUID(), ListingFolder());
    EXPECT_EQ(row.GetAccessRights(), 0x0222);
    // Limits what a row without colours pays for being colourable: on a 64-bit build at most 16
    // bytes.
    EXPECT_LE(sizeof(CColorable), 2 * sizeof(void*));

    // Colours set on a row and copied with it stay the row's own.
    row.SetColor(CVListCtrlColor(0x112233, true), 0, kText);
    // The copy starts with the colour of row. Removing it from the copy must leave row's colour
    // alone, which fails if the two share one storage.
    CListingRow copy(row);
    EXPECT_TRUE(copy.HasColor(0, kText));
    EXPECT_TRUE(copy.RemoveColor(0, kText));
    EXPECT_FALSE(copy.HasColor(0, kText));
    EXPECT_TRUE(row.HasColor(0, kText));
    EXPECT_TRUE(copy.GetColors().empty());
    // Assigning to a copy whose colours are now empty must bring the colour back, so assignment
    // has to work from the emptied state too.
    copy = row;
    EXPECT_EQ(copy.GetColors().size(), 1u);
}

// The columns a listing shows rarely and holds as zero almost always: while zero they take
// no bytes of a full listing row; set, then cleared again, they read back right, through
// the getters, their holders, copies and the clipboard stream.
TEST(RowFilesForVListCtrl, RarelyShownZeroColumnsTakeNoBytes)
{
    // One column reached in two ways: through its setter and through its getter. The getters widen
    // to 64 bits so that columns of different types share one comparison.
    struct SCase
    {
        const char* name;
        unsigned int id;
        std::function<void(CRowFiles&, unsigned short)> setOrAdd;
        std::function<std::uint64_t(const CRowFiles&)> get;
    };
    const SCase cases[] = {
        {"expiration date", CRowFiles::eColExpirationDate,
         [](CRowFiles& row, unsigned short v) { row.SetOrAddExpirationDate(CTimeVQZA(v)); },
         [](const CRowFiles& row) { return static_cast<std::uint64_t>(row.GetExpirationDate().GetTime()); }},
        {"checked out by", CRowFiles::eColCheckedOutBy,
         [](CRowFiles& row, unsigned short v) { row.SetOrAddCheckedOutBy(v, false); },
         [](const CRowFiles& row) { return row.GetColumn<unsigned short>(CRowFiles::eColCheckedOutBy); }},
        {"locked by", CRowFiles::eColLockedBy, [](CRowFiles& row, unsigned short v) { row.SetOrAddLockedBy(v, false); },
         [](const CRowFiles& row) { return row.GetColumn<unsigned short>(CRowFiles::eColLockedBy); }},
        {"file links", CRowFiles::eColFileLinks, [](CRowFiles& row, unsigned short v) { row.SetOrAddFileLinks(v); },
         [](const CRowFiles& row) { return row.GetReferencedByCount(); }},
        {"references", CRowFiles::eColReferences, [](CRowFiles& row, unsigned short v) { row.SetOrAddReferences(v); },
         [](const CRowFiles& row) { return row.GetReferenceCount(); }},
    };
    // The rows belong to server 4. Serializing needs its name, and the receiving row, made with
    // server 0, gets its index back by looking that name up.
    kez::test::CFakeServerDirectory servers;
    servers.Add(4, L"Main@render-farm");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // New rows for each case, because the checks below change several of them. Rows 1 and 3
        // keep their zero and show that a neighbour's change stays with the neighbour.
        std::vector<std::unique_ptr<CListingRow>> rows = MakeListingRows();
        for (auto& row : rows)
            for (const auto& step : ListingSteps())
                step(*row);
        // Taken after the full listing steps. Expiration date, checked out by and locked by are
        // already zero there, while file links and references are added as new columns below.
        const std::size_t before = HeapInUse();
        for (auto& row : rows)
            c.setOrAdd(*row, 0);
        EXPECT_EQ(HeapInUse(), before);

        CListingRow& row = *rows[0];
        // A zero that takes no bytes must still count as a present column, different from one that
        // was not added.
        EXPECT_TRUE(row.HasColumn(c.id));
        EXPECT_EQ(c.get(row), 0u);
        // Goes from zero to 5 and back, so the value has to find storage and then give way to zero
        // again. Row 1 must still read 0 in between, which rules out a value shared by the rows.
        c.setOrAdd(row, 5);
        EXPECT_EQ(c.get(row), 5u);
        EXPECT_EQ(c.get(*rows[1]), 0u);
        c.setOrAdd(row, 0);
        EXPECT_EQ(c.get(row), 0u);
        // Equality goes by value: a row that held 5 for a while must equal one that kept its zero
        // throughout.
        EXPECT_TRUE(row.IsEqual(*rows[1]));

        // Through the holder the list reads and sorts by.
        const KezAD::ADBase* holder = rows[2]->FindValue(c.id);
        ASSERT_NE(holder, nullptr);
        EXPECT_FALSE(holder->IsNull());
        c.setOrAdd(*rows[2], 9);
        // The same pointer must come back after the change to 9, so code that keeps a holder
        // doesn't lose it when the value changes.
        EXPECT_EQ(rows[2]->FindValue(c.id), holder);
        EXPECT_EQ(c.get(*rows[2]), 9u);
        EXPECT_EQ(c.get(*rows[3]), 0u);
        c.setOrAdd(*rows[2], 0);
        EXPECT_EQ(c.get(*rows[2]), 0u);

        // Row 4 is copied with its zero untouched, so the copy constructor has to carry over a
        // column that occupies no bytes.
        const CListingRow copy(*rows[4]);
        EXPECT_EQ(c.get(copy), 0u);
        EXPECT_TRUE(copy.IsEqual(*rows[4]));

        // The stream carries the zero as a value, not as null.
        std::vector<std::uint8_t> bytes;
        {
            CArchive ar(bytes, CArchive::store);
            rows[5]->Serialize(ar);
        }
        // The receiver is a plain CRowFiles of server 0, so the stream must not depend on the
        // list-row class that wrote it.
        CRowFiles read(0, CUUID(), L"", 0, 0, false);
        CArchive ar{std::span<const std::uint8_t>(bytes)};
        read.Serialize(ar);
        ASSERT_NE(read.FindValue(c.id), nullptr);
        EXPECT_FALSE(read.FindValue(c.id)->IsNull());
        EXPECT_EQ(c.get(read), 0u);
        // The comparison crosses classes: a plain row that was read in equals the list row that
        // was stored.
        EXPECT_TRUE(read.IsEqual(*rows[5]));
    }
}

// A mixin base need not lie at the start of the row, so deleting through it works only if its
// virtual destructor leads to the complete object.
TEST(RowFilesForVListCtrl, DestroyedThroughAMixinPointer)
{
    // Run under ASan: each delete must free the whole row.
    delete static_cast<CCheckable*>(new CRowFilesForVListCtrlC(1, ObjectId(), L"a", kFileType, 1, false));
    delete static_cast<CImageableSmall*>(new CRowFilesForVListCtrlCIS(1, ObjectId(), L"a", kFileType, 1, false));
    // CColorable cannot be deleted through: its destructor is protected.
    static_assert(!std::is_destructible_v<CColorable>);
    delete static_cast<CImageableSmall*>(new CRowFilesForVListCtrlIS(1, ObjectId(), L"a", kFileType, 1, false));
}

// ---- Request bits ----

struct SRequestCase
{
    // The ids of the columns the list wants to show; an empty set is allowed and gives the base
    // bits.
    std::set<unsigned int> columns;
    std::uint32_t expected;
    // Expected first output flag, true when column 18 is wanted; the next field is the same for
    // column 19.
    bool keywordCount;
    bool keywords;
};

TEST(RowFilesForVListCtrlHelper, RequestBitsFromWantedColumns)
{
    // Each expectation starts from 0x400046, which an empty set also gives, and ORs in what its
    // columns need. Columns can share a bit: 11 and 12 both add 0x10, 7 and 8 both add 0x800. The
    // last case combines five columns into 0x1C10646.
    const std::vector<SRequestCase> cases = {
        {{}, 0x400046, false, false},
        {{1, 2, 3, 4, 5, 25, 26, 27, 28}, 0x400046, false, false},
        {{2, 11}, 0x400046 | 0x10, false, false},
        {{12}, 0x400046 | 0x10, false, false},
        {{18, 19}, 0x400046 | 0x100, true, true},
        {{18}, 0x400046 | 0x100, true, false},
        {{19}, 0x400046 | 0x100, false, true},
        {{6}, 0x400046 | 0x400, false, false},
        {{7}, 0x400046 | 0x800, false, false},
        {{8}, 0x400046 | 0x800, false, false},
        {{9}, 0x400046 | 0x200, false, false},
        {{10}, 0x400046 | 0x800000, false, false},
        {{13, 14}, 0x400046 | 0x20, false, false},
        {{15}, 0x400046 | 0x1000, false, false},
        {{16}, 0x400046 | 0x1000, false, false},
        {{17}, 0x400046 | 0x8, false, false},
        {{20}, 0x400046 | 0x10000, false, false},
        {{21}, 0x400046 | 0x8000, false, false},
        {{22}, 0x400046 | 0x4000, false, false},
        {{23}, 0x400046 | 0x80, false, false},
        {{24}, 0x400046 | 0x1000000, false, false},
        {{6, 9, 10, 20, 24}, 0x400046 | 0x400 | 0x200 | 0x800000 | 0x10000 | 0x1000000, false, false},
    };
    for (const SRequestCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.columns));
        // Both outputs start as the opposite of what is expected, so a call that leaves one
        // unwritten fails.
        bool keywordCount = !c.keywordCount;
        bool keywords = !c.keywords;
        EXPECT_EQ(static_cast<std::uint32_t>(
                      CRowFilesForVListCtrlHelper::GetFilePoolRequestFromColumns(c.columns, &keywordCount, &keywords)),
                  c.expected);
        EXPECT_EQ(keywordCount, c.keywordCount);
        EXPECT_EQ(keywords, c.keywords);
        // Both output pointers may be null, and the returned bits must not depend on them.
        EXPECT_EQ(static_cast<std::uint32_t>(
                      CRowFilesForVListCtrlHelper::GetFilePoolRequestFromColumns(c.columns, nullptr, nullptr)),
                  c.expected);
    }
}

// ---- Selection classifiers ----

enum ERowKind
{
    // Made with the null GUID but the plain file type, so the missing UUID is what sets it apart
    // from a file.
    eNoObject,
    eFile,
    eFolder,
    eProject,
    eContainerTypeNone, // type 0: not a container
};

// Owns the rows that the tests pass around as raw pointers. The vector may grow and move its
// unique_ptrs, but the rows stay where they are until the test ends.
class RowSetTest : public ::testing::Test
{
protected:
    // A file row of the kind; links < 0 leaves column 20 out, 0 adds it null.
    CRowFiles* Make(ERowKind kind, unsigned short server = 2, int links = 1)
    {
        const unsigned short type = kind == eFolder              ? CRowFiles::kTypeFolder
                                    : kind == eProject           ? CRowFiles::kTypeProject
                                    : kind == eContainerTypeNone ? CRowFiles::kTypeNone
                                                                 : kFileType;
        // The cast gives both arms of the conditional the type GUID.
        const GUID uuid = kind == eNoObject ? GUID{} : static_cast<const GUID&>(ObjectId());
        m_rows.push_back(std::make_unique<CRowFiles>(server, uuid, L"x", type, 0, false));
        if (links > 0)
            m_rows.back()->AddFolderLinks(static_cast<unsigned int>(links));
        else if (links == 0)
            m_rows.back()->AddFolderLinks();
        return m_rows.back().get();
    }

    // Makes one row per kind with the default server 2 and one folder link, in the given order,
    // since the walk over the rows depends on it.
    std::vector<CRowFiles*> Kinds(const std::vector<ERowKind>& kinds)
    {
        std::vector<CRowFiles*> rows;
        for (ERowKind kind : kinds)
            rows.push_back(Make(kind));
        return rows;
    }

    std::vector<std::unique_ptr<CRowFiles>> m_rows;
};

TEST_F(RowSetTest, SelectionTypeWalksTheRows)
{
    struct SCase
    {
        std::vector<ERowKind> kinds;
        unsigned int expected;
    };
    // The results are 0 for no rows, 1 for rows without an object, 2 for files, 3 for folders, 4
    // for projects, 5 for folders with projects and 6 for other mixes. A row of type none counts
    // as a file, so {eFile, eContainerTypeNone} gives 2.
    const std::vector<SCase> cases = {
        {{}, 0},
        {{eNoObject, eNoObject}, 1},
        {{eFile}, 2},
        {{eFile, eContainerTypeNone}, 2},
        {{eFolder, eFolder}, 3},
        {{eProject}, 4},
        {{eFolder, eProject, eProject}, 5},
        {{eProject, eFolder, eProject}, 5},
        {{eFolder, eFile}, 6},
        {{eFile, eFolder}, 6},
        {{eNoObject, eFile}, 6},
        {{eFile, eNoObject}, 6},
        {{eProject, eNoObject}, 6},
        {{eNoObject, eFolder}, 6},
        // The walk stops at the first mix: a later folder cannot turn it back into 5.
        {{eProject, eFile, eFolder}, 6},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.kinds));
        EXPECT_EQ(GetRowsSelectionType(Kinds(c.kinds)), c.expected);
    }
}

// Expects the same codes from counts as the walk gives from rows: one project and one folder give
// 5, and adding a file makes it 6.
TEST(RowFilesSelection, SelectionTypeFromCounts)
{
    struct SCase
    {
        std::size_t noObject, projects, folders, files;
        unsigned int expected;
    };
    const std::vector<SCase> cases = {
        {0, 0, 0, 0, 0}, {2, 0, 0, 0, 1}, {0, 0, 0, 3, 2}, {1, 0, 0, 3, 6}, {0, 0, 2, 0, 3},
        {0, 2, 0, 0, 4}, {0, 1, 1, 0, 5}, {1, 1, 0, 0, 6}, {0, 0, 1, 1, 6}, {0, 1, 1, 1, 6},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.noObject << "/" << c.projects << "/" << c.folders << "/" << c.files);
        EXPECT_EQ(GetSelectionTypeFromCounts(c.noObject, c.projects, c.folders, c.files), c.expected);
    }
}

TEST_F(RowSetTest, ContainerTests)
{
    struct SCase
    {
        std::vector<ERowKind> kinds;
        bool noContainers;
        bool allContainers;
    };
    // With no rows both tests hold, since nothing contradicts either. A mixed selection such as a
    // file and a project fails both.
    const std::vector<SCase> cases = {
        {{}, true, true},
        {{eFile, eContainerTypeNone}, true, false},
        {{eFolder, eProject}, false, true},
        {{eFile, eProject}, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.kinds));
        const std::vector<CRowFiles*> rows = Kinds(c.kinds);
        EXPECT_EQ(AreNoRowsFoldersOrProjects(rows), c.noContainers);
        // Must be the exact opposite of the test above for each selection, the empty one included.
        EXPECT_EQ(IsAnyRowFolderOrProject(rows), !c.noContainers);
        EXPECT_EQ(AreAllRowsFoldersOrProjects(rows), c.allContainers);
    }
}

// Folders and projects are skipped, even without a link column. A file passes only with a count of
// exactly 1: two links, a null count and a missing column all fail, and a row of type none is held
// to the same rule.
TEST_F(RowSetTest, AllFilesLinkedOnce)
{
    EXPECT_TRUE(AreAllFilesLinkedOnce({}));
    EXPECT_TRUE(AreAllFilesLinkedOnce({Make(eFolder, 2, -1), Make(eProject, 2, -1)}));
    EXPECT_TRUE(AreAllFilesLinkedOnce({Make(eFolder, 2, -1), Make(eFile, 2, 1), Make(eContainerTypeNone, 2, 1)}));
    EXPECT_FALSE(AreAllFilesLinkedOnce({Make(eFolder, 2, -1), Make(eFile, 2, 2)}));
    EXPECT_FALSE(AreAllFilesLinkedOnce({Make(eFile, 2, -1)}));
    EXPECT_FALSE(AreAllFilesLinkedOnce({Make(eFile, 2, 0)}));
    EXPECT_FALSE(AreAllFilesLinkedOnce({Make(eContainerTypeNone, 2, -1)}));
}

TEST_F(RowSetTest, RowsServer)
{
    struct SCase
    {
        const char* name;
        std::vector<std::pair<ERowKind, unsigned short>> rows;
        bool result;
        unsigned short index;
        bool allContainers;
    };
    // The rows must agree on one real server: indexes 0 and 255 are refused even when all rows
    // share them. A refusal reports index 0 and allContainers false, though the "archive" row is a
    // folder. No rows is a success with index 0.
    const std::vector<SCase> cases = {
        {"empty", {}, true, 0, true},
        {"same server", {{eFile, 2}, {eFolder, 2}}, true, 2, false},
        {"same server, containers", {{eFolder, 2}, {eProject, 2}}, true, 2, true},
        {"two servers", {{eFile, 2}, {eFile, 3}}, false, 0, false},
        {"archive", {{eFolder, 0}}, false, 0, false},
        {"no server", {{eFolder, 255}, {eFolder, 255}}, false, 0, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CRowFiles*> rows;
        for (const auto& [kind, server] : c.rows)
            rows.push_back(Make(kind, server));
        // 99 is the index of no row here, so the outputs must be written on refusal as well as on
        // success.
        unsigned short index = 99;
        bool allContainers = !c.allContainers;
        EXPECT_EQ(GetRowsServer(rows, &index, &allContainers), c.result);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(allContainers, c.allContainers);
        EXPECT_EQ(GetRowsServer(rows, nullptr, nullptr), c.result);
    }
}

} // namespace
