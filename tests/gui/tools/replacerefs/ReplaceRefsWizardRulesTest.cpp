/*
 * Tests the wizard's rules without a server or a window. The sheets are built over local vectors
 * and maps and never created as windows, so each test that makes one also deletes it. Covered are
 * the types that hold or can be references, the filtering of the selection, the sheet's first
 * state, and the keys and ownership of replacements. Broken preconditions go to a shared recording
 * report UI, which SetUp resets so that a test sees only its own reports.
 */
#include "base/abstractdata/RowFiles.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardPage1.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardPage2.h"
#include "gui/tools/replacerefs/ReplaceReferencesWizardSheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const CUUID kA("0BADF00D-0000-4000-8000000000000001");
const CUUID kB("0BADF00D-0000-4000-8000000000000002");
const CUUID kC("0BADF00D-0000-4000-8000000000000003");

std::vector<int> ReportKinds()
{
    std::vector<int> kinds;
    // Keeps the reports' order, so a test can compare the whole sequence of kinds.
    for (const auto& report : KezDebug::GetRecordingErrorReportUi().GetReports())
        kinds.push_back(report.report.kind);
    return kinds;
}

class ReplaceRefsWizardRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
    }
};

TEST_F(ReplaceRefsWizardRules, TypesThatCanHoldAndBeReferences)
{
    struct SCase
    {
        std::uint16_t type;
        bool holdsReferences;
        bool offered;
    };
    // The two answers are independent: 47 gives neither, 48 only holds, 49 is only offered and 50
    // does both. A type such as 999 counts as both.
    const SCase cases[] = {
        {1, false, false},   {2, false, false},  {47, false, false},  {48, true, false},
        {49, false, true},   {50, true, true},   {51, false, true},   {148, false, false},
        {167, false, false}, {195, false, true}, {212, false, false}, {248, true, true},
        {256, false, false}, {274, true, true},  {314, true, true},   {999, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(CReplaceReferencesWizardSheet::IsValidSelectionType(c.type), c.holdsReferences);
        EXPECT_EQ(CReplaceReferencesWizardSheet::IsOfferedReferenceType(c.type), c.offered);
    }
}

// Deletes only what the sheet may delete: its file rows of excluded types.
TEST_F(ReplaceRefsWizardRules, FilteringKeepsTheValidRowsInOrderOnce)
{
    auto* scene = new CRowFiles(1, kA, L"a.scn", 48, 1, false);
    auto* geometry = new CRowFiles(1, kB, L"b.geo", 50, 1, false);
    // Owned here, because the sheet must take this row out of the selection without deleting it; a
    // deletion by both would free it twice.
    auto notAFileRow = std::make_unique<CRow>();
    // Seven entries, of which two stay. The image, the folder and the project have no other
    // pointer to them, so the sheet has to delete them when it drops them.
    std::vector<CRow*> selection = {new CRowFiles(1, kC, L"c.png", 49, 1, false),
                                    scene,
                                    nullptr,
                                    notAFileRow.get(),
                                    new CRowFiles(1, kC, L"shots", CRowFiles::kTypeFolder, 0, false),
                                    geometry,
                                    new CRowFiles(1, kC, L"proj", CRowFiles::kTypeProject, 0, false)};
    CRowFilesReplacementMap map;
    auto* sheet = new CReplaceReferencesWizardSheet(nullptr, 0, L"", 1, &selection, &map);

    // The constructor leaves the selection alone; the first GetValidCount filters it. The order of
    // these checks matters for that reason.
    EXPECT_FALSE(sheet->IsSelectionFiltered());
    EXPECT_EQ(sheet->GetValidCount(), 2u);
    EXPECT_TRUE(sheet->IsSelectionFiltered());
    EXPECT_EQ(selection, (std::vector<CRow*>{scene, geometry}));
    EXPECT_EQ(sheet->GetValidRow(1), geometry);
    // Dropping the null entry and the row that is no file row is normal work and reports nothing.
    EXPECT_TRUE(ReportKinds().empty());

    // Filtering a second time still returns the same vector but is a failed precondition. Index 2
    // is one past the last valid row, so it gives null and a failed assertion.
    EXPECT_EQ(sheet->FillVectorOfpRowFilesValid(), &selection);
    EXPECT_EQ(sheet->GetValidRow(2), nullptr);
    EXPECT_EQ(ReportKinds(), (std::vector<int>{KezDebug::eFailedPrecondition, KezDebug::eFailedAssertion}));
    EXPECT_EQ(selection.size(), 2u);

    // The sheet holds the address of the selection and goes first. It does not delete the rows
    // that passed the filter, so the test does.
    delete sheet;
    for (CRow* row : selection)
        delete row;
}

TEST_F(ReplaceRefsWizardRules, TheSheetStartsAsAWizardForAnyType)
{
    std::vector<CRow*> selection;
    CRowFilesReplacementMap map;
    auto* sheet = new CReplaceReferencesWizardSheet(nullptr, 0, L"one.scn", 7, &selection, &map);
    EXPECT_TRUE(sheet->IsWizard());
    // Neither the sheet nor its pages ask for a Help button.
    EXPECT_EQ(sheet->m_psh.dwFlags & PSH_HASHELP, 0u);
    EXPECT_EQ(sheet->GetPageCount(), 2);
    EXPECT_EQ(sheet->GetPage(0), static_cast<CPropertyPage*>(sheet->GetPage1()));
    EXPECT_EQ(sheet->GetPage(1), static_cast<CPropertyPage*>(sheet->GetPage2()));
    for (CPropertyPage* page : {sheet->GetPage(0), sheet->GetPage(1)}) {
        EXPECT_NE(page->m_psp.dwFlags & PSP_HIDEHEADER, 0u);
        EXPECT_EQ(page->m_psp.dwFlags & PSP_HASHELP, 0u);
    }
    EXPECT_EQ(sheet->GetReferenceType(), CReplaceReferencesWizardSheet::kReferenceTypeAll);
    EXPECT_TRUE(sheet->GetCommon());
    EXPECT_EQ(sheet->GetNameText(), L"one.scn");
    EXPECT_EQ(sheet->GetServerId(), 7);
    // Without WS_VISIBLE the window is created hidden and has to be shown in a separate step.
    EXPECT_EQ(CReplaceReferencesWizardSheet::kCreateStyle & WS_VISIBLE, 0u);
    delete sheet;
}

// The map keeps one pair per referenced object, with the file columns only.
TEST_F(ReplaceRefsWizardRules, ReplacementsArePairsByTheReferencedObject)
{
    std::vector<CRow*> selection;
    CRowFilesReplacementMap map;
    auto* sheet = new CReplaceReferencesWizardSheet(nullptr, 0, L"", 1, &selection, &map);

    CReplaceReferencesWizardPage2::CReferenceRow wood(1, kA, L"wood.png", 49, 5);
    wood.SetReplacement(std::make_unique<CRowFilesForVListCtrlI>(1, kB, L"sky.png", 49, 6, false));
    // The map takes the second argument and not the replacement that the row itself holds. The
    // next call has the same referenced object, so it overwrites the value: one pair remains, from
    // kA to kC.
    sheet->SetReplacement(wood, CRowFiles(1, kB, L"sky.png", 49, 6, false));
    sheet->SetReplacement(wood, CRowFiles(1, kC, L"stone.png", 49, 7, false));
    ASSERT_EQ(map.size(), 1u);
    // Both names refer into the map, so they may be used only until the pair is removed below.
    const auto& [key, value] = *map.begin();
    EXPECT_EQ(key.GetUUID(), kA);
    EXPECT_EQ(key.GetName().GetText(), L"wood.png");
    // The key is cut down to a plain file row; the extra columns of the reference row do not get
    // into the map.
    EXPECT_FALSE(key.HasColumn(CReplaceReferencesWizardPage2::kColumnBy));
    EXPECT_FALSE(key.HasColumn(CReplaceReferencesWizardPage2::kColumnReplacement));
    EXPECT_EQ(value.GetUUID(), kC);
    EXPECT_EQ(value.GetServerIndex(), 1);

    // Here sky.png is the referenced object and no longer a replacement, so kB becomes a second
    // key.
    sheet->SetReplacement(CRowFiles(1, kB, L"sky.png", 49, 6, false), CRowFiles(1, kC, L"stone.png", 49, 7, false));
    EXPECT_EQ(map.size(), 2u);
    // Another name and size but the uuid kA: the pair is still found and removed, which leaves the
    // one of kB.
    sheet->RemoveReplacement(CRowFiles(1, kA, L"renamed", 49, 0, false));
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first.GetUUID(), kB);
    sheet->ClearReplacements();
    EXPECT_TRUE(map.empty());
    delete sheet;
}

// A reference row owns its replacement; a copy gets its own.
TEST_F(ReplaceRefsWizardRules, AReferenceRowOwnsItsReplacement)
{
    CReplaceReferencesWizardPage2::CReferenceRow row(1, kA, L"wood.png", 49, 5);
    // "---" is the text of a reference without a replacement, and the replacement column does not
    // exist until one is set.
    EXPECT_EQ(row.GetColumn<std::wstring>(CReplaceReferencesWizardPage2::kColumnBy), L"---");
    EXPECT_FALSE(row.HasColumn(CReplaceReferencesWizardPage2::kColumnReplacement));
    row.SetReplacement(std::make_unique<CRowFilesForVListCtrlI>(1, kB, L"sky.png", 49, 6, false));
    EXPECT_EQ(row.GetColumn<std::wstring>(CReplaceReferencesWizardPage2::kColumnBy), L"sky.png");
    ASSERT_TRUE(row.HasColumn(CReplaceReferencesWizardPage2::kColumnReplacement));

    // Clone returns a plain pointer that belongs to the caller. The cast below shows that the copy
    // is still a reference row.
    std::unique_ptr<CRow> copy(row.Clone());
    auto* copied = dynamic_cast<CReplaceReferencesWizardPage2::CReferenceRow*>(copy.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->GetReplacement(), nullptr);
    // Two rows with the same replacement pointer would both delete it, so the copy needs an object
    // of its own with the same uuid.
    EXPECT_NE(copied->GetReplacement(), row.GetReplacement());
    EXPECT_EQ(copied->GetReplacement()->GetUUID(), kB);

    row.ClearReplacement();
    EXPECT_EQ(row.GetReplacement(), nullptr);
    EXPECT_FALSE(row.HasColumn(CReplaceReferencesWizardPage2::kColumnReplacement));
    EXPECT_EQ(row.GetColumn<std::wstring>(CReplaceReferencesWizardPage2::kColumnBy), L"---");
    // Clearing the first row leaves the copy's text and replacement untouched.
    EXPECT_EQ(copied->GetColumn<std::wstring>(CReplaceReferencesWizardPage2::kColumnBy), L"sky.png");
}

} // namespace
