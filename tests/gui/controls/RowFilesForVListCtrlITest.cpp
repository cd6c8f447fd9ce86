/*
 * Checks three file row classes for lists that differ in the extras they carry: a check mark,
 * colours and a small icon. The same statements run over a table of factories, through the common
 * base pointer, and the table's flags say which setters must take effect. The tests cover start
 * values, cloning, creation of a fresh row and deletion through a secondary base. They also pin
 * down when GetImage returns the stored index and when it computes a new one. No server is needed,
 * as computing is only asked of rows with server index 255.
 */
#include "base/abstractdata/RowFilesForVListCtrl.h"

#include "gui/platform/ui/ImageList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kTextColor = CVListCtrlColorInfo::kTextColor;
constexpr unsigned short kRowFileType = 7;

const CUUID& ObjectId()
{
    // The function-local static lives until the program ends, so the returned reference stays
    // valid.
    static const CUUID s_id("49DEE533-C6FB-4837-9841B0BF403E0C89");
    return s_id;
}

// One class under test, with the features it is expected to have. A false flag means the setter
// may be called but must leave no trace.
struct SIconClassCase
{
    const char* name;
    std::function<CRowFilesForVListCtrlI*(unsigned short server)> make;
    bool checkable;
    bool colorable;
    bool smallIcon;
};

// Builds a factory for T. Each call returns a new row that the caller owns; the tests put it into
// a unique_ptr at once.
template <class T> std::function<CRowFilesForVListCtrlI*(unsigned short)> Maker()
{
    return [](unsigned short server) { return new T(server, ObjectId(), L"scene.dat", kRowFileType, 10, false); };
}

const std::vector<SIconClassCase>& IconClassCases()
{
    static const std::vector<SIconClassCase> s_cases = {
        {"I", Maker<CRowFilesForVListCtrlI>(), false, false, false},
        {"IIS", Maker<CRowFilesForVListCtrlIIS>(), false, true, true},
        {"IISC", Maker<CRowFilesForVListCtrlIISC>(), true, true, true},
    };
    return s_cases;
}

class RowFilesForVListCtrlITest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_images.Create(16, 16, 0, 4, 4)); }
    CImageList m_images;
};

TEST_F(RowFilesForVListCtrlITest, FeaturesAndStartValues)
{
    for (const SIconClassCase& c : IconClassCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CRowFilesForVListCtrlI> row(c.make(255));
        // The qualified call reads the index stored in the row, without the computing done by the
        // two-argument GetImage. Here -1 means that no icon has been determined yet.
        EXPECT_EQ(row->CImageable::GetImage(), -1);
        EXPECT_FALSE(row->IsRecomputeImage());
        EXPECT_FALSE(row->IsChecked());
        EXPECT_EQ(row->GetImageSmall(), 0);
        // The setters are called for each class, also where the feature is absent. Class "I" must
        // still report unchecked, small image 0 and no colour afterwards.
        row->SetCheck(true);
        row->SetImageSmall(4);
        row->SetColor(CVListCtrlColor(0x123456, true), 3, kTextColor);
        EXPECT_EQ(row->IsChecked(), c.checkable);
        EXPECT_EQ(row->GetImageSmall(), c.smallIcon ? 4 : 0);
        EXPECT_EQ(row->HasColor(3, kTextColor), c.colorable);

        // CreateNew gives an empty row of the same dynamic class, not a copy. The source has
        // server 255, small image 4 and a colour by now, yet the new row must show server 0, a
        // null id and no colour.
        std::unique_ptr<CRow> fresh(row->CreateNew());
        auto* empty = dynamic_cast<CRowFilesForVListCtrlI*>(fresh.get());
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(typeid(*empty), typeid(*row));
        EXPECT_EQ(empty->GetType(), CRowFiles::kTypeProject);
        EXPECT_EQ(empty->GetServerIndex(), 0);
        EXPECT_TRUE(empty->GetUUID().IsNull());
        EXPECT_EQ(empty->CImageable::GetImage(), -1);
        EXPECT_EQ(empty->GetImageSmall(), 0);
        EXPECT_FALSE(empty->HasColor(3, kTextColor));
    }
}

TEST_F(RowFilesForVListCtrlITest, StoredIndexIsReturnedUntilRecomputeIsAsked)
{
    for (const SIconClassCase& c : IconClassCases()) {
        SCOPED_TRACE(c.name);
        // Server 255: ComputeImage has nothing to ask and answers 0.
        std::unique_ptr<CRowFilesForVListCtrlI> row(c.make(CRowFiles::kNoServer));
        EXPECT_EQ(row->GetImage(nullptr, nullptr), 0);
        EXPECT_EQ(row->GetImage(&m_images, nullptr), 0);
        EXPECT_EQ(row->CImageable::GetImage(), -1) << "GetImage does not store what it computed";

        // Once an index is stored it wins over computing: 7 comes back with or without an image
        // list.
        row->SetImage(7);
        EXPECT_EQ(row->GetImage(nullptr, nullptr), 7);
        EXPECT_EQ(row->GetImage(&m_images, nullptr), 7);

        // The flag overrides the stored 7, so both calls compute again and get 0. As nothing is
        // computed successfully, the flag stays set, which the check after SetImage(8) relies on.
        row->SetRecomputeImage(true);
        EXPECT_EQ(row->GetImage(nullptr, nullptr), 0);
        EXPECT_EQ(row->GetImage(&m_images, nullptr), 0);
        row->SetImage(8);
        EXPECT_TRUE(row->IsRecomputeImage()) << "SetImage leaves the flag";
        EXPECT_EQ(m_images.GetImageCount(), 0);
    }
}

TEST_F(RowFilesForVListCtrlITest, CopiesKeepTheListStateFromAFileRowTheIconIsUndetermined)
{
    for (const SIconClassCase& c : IconClassCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CRowFilesForVListCtrlI> row(c.make(2));
        // The values are set before cloning and differ from the start values, so a member left out
        // of the copy would be noticed.
        row->SetImage(9);
        row->SetRecomputeImage(true);
        row->SetImageSmall(3);
        row->SetCheck(true);
        row->SetColor(CVListCtrlColor(0x654321, true), 0, kTextColor);
        std::unique_ptr<CRow> clone(row->Clone());
        auto* copy = dynamic_cast<CRowFilesForVListCtrlI*>(clone.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(typeid(*copy), typeid(*row));
        EXPECT_TRUE(copy->IsEqual(*row));
        EXPECT_EQ(copy->CImageable::GetImage(), 9);
        EXPECT_TRUE(copy->IsRecomputeImage());
        EXPECT_EQ(copy->GetImageSmall(), c.smallIcon ? 3 : 0);
        EXPECT_EQ(copy->IsChecked(), c.checkable);
        EXPECT_EQ(copy->HasColor(0, kTextColor), c.colorable);
    }

    // Built from a plain file row, the list row takes over the file data, but the icon index has
    // no source and starts at -1.
    const CRowFiles file(3, ObjectId(), L"a.dat", kRowFileType, 5, false);
    const CRowFilesForVListCtrlI fromFile(file);
    EXPECT_TRUE(fromFile.IsEqual(file));
    EXPECT_EQ(fromFile.GetServerIndex(), 3);
    EXPECT_EQ(fromFile.CImageable::GetImage(), -1);
    EXPECT_FALSE(fromFile.IsRecomputeImage());
}

TEST_F(RowFilesForVListCtrlITest, DestroyedThroughAMixinPointer)
{
    // Deleting through a secondary base is only defined if that base has a virtual destructor.
    // There is nothing to compare here; the test fails by crashing or under a memory checker.
    delete static_cast<CImageable*>(new CRowFilesForVListCtrlI(1, ObjectId(), L"a", kRowFileType, 1, false));
    delete static_cast<CImageableSmall*>(new CRowFilesForVListCtrlIIS(1, ObjectId(), L"a", kRowFileType, 1, false));
    delete static_cast<CCheckable*>(new CRowFilesForVListCtrlIISC(1, ObjectId(), L"a", kRowFileType, 1, false));
    delete static_cast<CImageableSmall*>(new CRowFilesForVListCtrlIISC(1, ObjectId(), L"a", kRowFileType, 1, false));
}

} // namespace
