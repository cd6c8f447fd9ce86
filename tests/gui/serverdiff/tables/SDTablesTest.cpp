// The table kinds' rows without windows: column definitions, the pairing of both sides' rows
// in either order, the rows of one side only, the statements of copy and delete and their
// texts.
#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/tables/RQLTableDiff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace kez::serverdiff;
using namespace kez::serverdiff::tables;

namespace {

const CUUID kTable("499DEDE9-37F6-4EB7-B658FDFFA01EC32E");
const CUUID kColumn1("97278B57-AC75-4057-A9E12A013A1BC4F5");
const CUUID kColumn2("0667918E-3D18-4D55-ADF8B43CCAAE2060");
const CUUID kColumn3("24ECDF9B-0B55-4880-9A2528C829776B8E");
const CUUID kRowA("0BADF00D-0000-4000-8000000000000001");
const CUUID kRowB("0BADF00D-0000-4000-8000000000000002");
const CUUID kRowC("0BADF00D-0000-4000-8000000000000003");

// StudioID (short), CameraID (short), Value (text), as "SELECT * FROM [kez_VRStudio_Setup]".
CVDBResultInfo SetupInfo()
{
    CVDBResultInfo info;
    info.push_back(CVDBColumnInfo(kColumn1, KezDbDB::eDataTypeShort, "StudioID", kTable, "kez_VRStudio_Setup"));
    info.push_back(CVDBColumnInfo(kColumn2, KezDbDB::eDataTypeShort, "CameraID", kTable, "kez_VRStudio_Setup"));
    info.push_back(CVDBColumnInfo(kColumn3, KezDbDB::eDataTypeText, "Value", kTable, "kez_VRStudio_Setup"));
    return info;
}

CVDBField Text(const CUUID& row, const char* text)
{
    if (text == nullptr) {
        CVDBField field(row);
        field.SetNull(KezDbDB::eDataTypeText);
        return field;
    }
    return CVDBField(row, text);
}

std::vector<CVDBField> SetupRow(const CUUID& row, std::int16_t studio, std::int16_t camera, const char* value)
{
    return {CVDBField(row, studio), CVDBField(row, camera), Text(row, value)};
}

bool IsDifferent(const CRowColorable& row, std::uint32_t id)
{
    const unsigned long color = kDifferenceColor;
    return row.HasColor(id, CVListCtrlColorInfo::kBackgroundColor, &color);
}

std::wstring TextAt(const CRow& row, std::uint32_t id)
{
    const KezAD::ADBase* value = row.FindValue(id);
    if (value == nullptr)
        return L"<absent>";
    if (value->IsNull())
        return L"<null>";
    const AD<std::wstring>* text = KezAD::ADCast<std::wstring>(value);
    return text != nullptr ? *text->Get() : L"<other>";
}

struct SRows
{
    std::vector<std::unique_ptr<CRowColorable>> rows;
    void Add(CRowColorable* row)
    {
        if (row != nullptr)
            rows.emplace_back(row);
    }
};

} // namespace

TEST(SDTablesColumns, ASideShowsItsResultColumnsThenTheHiddenUuid)
{
    const CVDBResultInfo info = SetupInfo();
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        const std::vector<SVListCtrlColumn> columns = BuildColumnDefinitions(info, left);
        ASSERT_EQ(columns.size(), 4u);
        const std::int32_t first = left ? 1 : 201;
        EXPECT_EQ(columns[0].m_iId, first);
        EXPECT_EQ(columns[2].m_iId, first + 2);
        EXPECT_EQ(columns[0].m_strName, L"StudioID");
        std::wstring text;
        EXPECT_EQ(columns[0].m_ValueText.GetText(text, nullptr, false), L"missing");
        EXPECT_EQ(columns[1].m_ValueText.GetText(text, nullptr, false), L"N/A");
        const AD<std::wstring> null{};
        EXPECT_EQ(columns[2].m_ValueText.GetText(text, &null, true), L"<NULL>");
        EXPECT_EQ(columns[0].m_ValueText.GetText(text, &null, true), L"missing");
        // The key column has the same id on both sides.
        EXPECT_EQ(columns[3].m_iId, 4);
        EXPECT_EQ(columns[3].m_strName, L"UUID");
        EXPECT_EQ(columns[3].m_uiWidth, 0u);
        EXPECT_EQ(columns[3].m_uiAlignment, 2u);
    }
    // A side without rows shows the other side's columns.
    const std::vector<SVListCtrlColumn> moved = MoveColumnIds(BuildColumnDefinitions(info, false), -200);
    EXPECT_EQ(moved[0].m_iId, 1);
    EXPECT_EQ(moved[2].m_iId, 3);
    EXPECT_EQ(moved[3].m_iId, 4);
}

TEST(SDTablesColumns, TheInformationRowIsOneRedCell)
{
    ASSERT_EQ(BuildInfoColumns().size(), 1u);
    EXPECT_EQ(BuildInfoColumns()[0].m_strName, L"Info");
    const std::unique_ptr<CRowColorable> row(BuildInfoRow(L"Not supported with Kez Archives."));
    EXPECT_EQ(TextAt(*row, 1), L"Not supported with Kez Archives.");
    const unsigned long red = 255;
    EXPECT_TRUE(row->HasColor(0, CVListCtrlColorInfo::kTextColor, &red));
}

// Pairs, in both orders of arrival, with and without "Show differences" and "Show only
// missing": which objects are listed, and which cells are marked.
TEST(SDTablesPairing, PairsAndOneSidedRowsInBothDirections)
{
    // kRowA left only, kRowB on both sides with texts differing in case, kRowC identical on
    // both sides (a null Value), kRowD right only.
    struct SCase
    {
        const char* what;
        bool showDifferences;
        bool showOnlyMissing;
        bool rightFirst;
        std::vector<CUUID> listed; // pairs as they complete, then the one-sided rows by key
    };
    const CUUID kRowD("0BADF00D-0000-4000-8000000000000004");
    const std::vector<SCase> cases = {
        {"differences, left first", true, false, false, {kRowB, kRowA, kRowD}},
        {"differences, right first", true, false, true, {kRowB, kRowA, kRowD}},
        {"identical pairs only", false, false, false, {kRowC}},
        {"identical pairs only, right first", false, false, true, {kRowC}},
        {"only missing", true, true, false, {kRowA, kRowD}},
        {"only missing, right first", true, true, true, {kRowA, kRowD}},
    };
    const CVDBResultInfo info = SetupInfo();
    const std::vector<std::vector<CVDBField>> left = {SetupRow(kRowA, 1, 1, "x"), SetupRow(kRowB, 2, 2, "Same"),
                                                      SetupRow(kRowC, 3, 3, nullptr)};
    const std::vector<std::vector<CVDBField>> right = {SetupRow(kRowB, 2, 2, "same"), SetupRow(kRowC, 3, 3, nullptr),
                                                       SetupRow(kRowD, 4, 4, "d")};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CRQLRowMatcher matcher;
        CRQLRowMatcher::SOptions options;
        options.showDifferences = c.showDifferences;
        options.showOnlyMissing = c.showOnlyMissing;
        options.uuidColumnId = 4;
        SRows listed;
        bool failed = false;
        const auto feed = [&](const std::vector<std::vector<CVDBField>>& rows, bool isRight) {
            for (const auto& fields : rows) {
                listed.Add(matcher.Process(fields, isRight, info, options, true, failed));
                EXPECT_FALSE(failed);
            }
        };
        feed(c.rightFirst ? right : left, c.rightFirst);
        feed(c.rightFirst ? left : right, !c.rightFirst);
        EXPECT_EQ(matcher.Size(), 2u) << "A and D wait for a partner";
        for (CRowColorable* row : matcher.TakeUnmatched(options, nullptr, nullptr))
            listed.Add(row);
        EXPECT_EQ(matcher.Size(), 0u);

        std::vector<CUUID> keys;
        for (const auto& row : listed.rows)
            keys.push_back(row->GetColumn<CUUID>(4));
        EXPECT_EQ(keys, c.listed);

        for (const auto& row : listed.rows) {
            const CUUID key = row->GetColumn<CUUID>(4);
            if (key == kRowB) {
                EXPECT_TRUE(IsDifferent(*row, 3)) << "texts differing in case differ";
                EXPECT_TRUE(IsDifferent(*row, 203));
                EXPECT_FALSE(IsDifferent(*row, 1));
                EXPECT_EQ(TextAt(*row, 3), L"Same");
                EXPECT_EQ(TextAt(*row, 203), L"same");
            } else if (key == kRowC) {
                EXPECT_EQ(TextAt(*row, 3), L"<null>") << "null on both sides is equal";
                EXPECT_FALSE(IsDifferent(*row, 3));
                EXPECT_NE(row->FindValue(201), nullptr);
            } else if (key == kRowA) {
                EXPECT_EQ(TextAt(*row, 3), L"x");
                EXPECT_EQ(row->FindValue(201), nullptr) << "missing on the right";
                EXPECT_TRUE(IsDifferent(*row, 201));
            } else if (key == kRowD) {
                EXPECT_EQ(TextAt(*row, 203), L"d");
                EXPECT_EQ(row->FindValue(1), nullptr);
                EXPECT_TRUE(IsDifferent(*row, 1));
            }
        }
    }
}

TEST(SDTablesPairing, ValuesCompareByTheirColumnsType)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct SCase
    {
        const char* what;
        KezDbDB::EDataType type;
        CVDBField left;
        CVDBField right;
        int listed; // 1 differs, 0 equal, -1 not compared
    };
    const auto real = [](KezDbDB::EDataType type, double value) {
        CVDBField field(kRowA);
        field.SetReal(type, value);
        return field;
    };
    const auto null = [](KezDbDB::EDataType type) {
        CVDBField field(kRowA);
        field.SetNull(type);
        return field;
    };
    const auto big = [](std::int64_t value) {
        CVDBField field(kRowA);
        field.SetInteger(KezDbDB::eDataTypeInt64, value);
        return field;
    };
    const std::vector<SCase> cases = {
        {"equal doubles", KezDbDB::eDataTypeDouble, real(KezDbDB::eDataTypeDouble, 1.5),
         real(KezDbDB::eDataTypeDouble, 1.5), 0},
        {"NaN on one side", KezDbDB::eDataTypeDouble, real(KezDbDB::eDataTypeDouble, nan),
         real(KezDbDB::eDataTypeDouble, 1.5), 1},
        {"NaN on both sides", KezDbDB::eDataTypeFloat, real(KezDbDB::eDataTypeFloat, nan),
         real(KezDbDB::eDataTypeFloat, nan), 1},
        {"null and a value", KezDbDB::eDataTypeLong, null(KezDbDB::eDataTypeLong), CVDBField(kRowA, std::int32_t{0}),
         1},
        {"nulls", KezDbDB::eDataTypeLong, null(KezDbDB::eDataTypeLong), null(KezDbDB::eDataTypeLong), 0},
        {"uuids", KezDbDB::eDataTypeUUID, CVDBField(kRowA, kRowB), CVDBField(kRowA, kRowC), 1},
        {"times", KezDbDB::eDataTypeTime, CVDBField(kRowA, CTimeVQZA(42)), CVDBField(kRowA, CTimeVQZA(42)), 0},
        {"big integers", KezDbDB::eDataTypeInt64, big(1LL << 40), big((1LL << 40) + 1), 1},
        {"a second text type", KezDbDB::eDataTypeText2, Text(kRowA, "a"), Text(kRowA, "a"), -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CVDBResultInfo info;
        info.push_back(CVDBColumnInfo(kColumn1, c.type, "V", kTable, "t"));
        CRQLRowMatcher matcher;
        CRQLRowMatcher::SOptions options;
        options.uuidColumnId = 2;
        bool failed = false;
        EXPECT_EQ(matcher.Process({c.left}, false, info, options, true, failed), nullptr);
        std::unique_ptr<CRowColorable> row(matcher.Process({c.right}, true, info, options, true, failed));
        if (c.listed == 1) {
            ASSERT_NE(row, nullptr);
            EXPECT_TRUE(IsDifferent(*row, 1));
            EXPECT_TRUE(IsDifferent(*row, 201));
        } else {
            EXPECT_EQ(row, nullptr) << "not listed with Show differences";
        }
        EXPECT_EQ(matcher.Size(), 0u);
    }
}

TEST(SDTablesPairing, TheUserIdRuleComparesNames)
{
    CVDBResultInfo info;
    info.push_back(CVDBColumnInfo(kColumn1, KezDbDB::eDataTypeShort, "UserID", kTable, "kez_UserSettings"));
    CRQLRowMatcher matcher;
    CRQLRowMatcher::SOptions options;
    options.uuidColumnId = 2;
    // Ids 2 and 5 are both "jane" on their servers.
    options.userIdDiffers = [](const KezAD::ADBase&, const KezAD::ADBase&, bool) { return std::optional<bool>(false); };
    bool failed = false;
    EXPECT_EQ(matcher.Process({CVDBField(kRowA, std::int16_t{2})}, false, info, options, true, failed), nullptr);
    EXPECT_EQ(matcher.Process({CVDBField(kRowA, std::int16_t{5})}, true, info, options, true, failed), nullptr);
    options.userIdDiffers = [](const KezAD::ADBase&, const KezAD::ADBase&, bool) { return std::optional<bool>(); };
    EXPECT_EQ(matcher.Process({CVDBField(kRowA, std::int16_t{2})}, false, info, options, true, failed), nullptr);
    const std::unique_ptr<CRowColorable> row(
        matcher.Process({CVDBField(kRowA, std::int16_t{5})}, true, info, options, true, failed));
    EXPECT_NE(row, nullptr) << "unknown names: the ids decide";
}

TEST(SDTablesStatements, CopyAndDeleteForms)
{
    EXPECT_EQ(BuildRepStatement(kRowA, "[StudioID], [CameraID], [Value]", "3, 7, 'it''s'", "kez_VRStudio_Setup"),
              "RQL REP #0#, '', {0BADF00D-0000-4000-8000000000000001} $ INSERT [StudioID], [CameraID], [Value] INTO "
              "[kez_VRStudio_Setup] VALUES (3, 7, 'it''s')");
    EXPECT_EQ(BuildSetStatement(kColumn3, kRowA, "'a''b'"),
              "RQL SET {24ECDF9B-0B55-4880-9A2528C829776B8E}.{0BADF00D-0000-4000-8000000000000001} = 'a''b'");
    EXPECT_EQ(BuildDeleteStatement(kColumn1, kRowA),
              "RQL DEL {97278B57-AC75-4057-A9E12A013A1BC4F5}.{0BADF00D-0000-4000-8000000000000001}");
}

TEST(SDTablesTexts, QuestionsAndSummaries)
{
    EXPECT_EQ(CopyQuestion(1, L"Main"), L"You selected 1 object to DDC to 'Main'.\n\nAre you sure you want to do so?");
    EXPECT_EQ(CopyQuestion(20, L""), L"You selected 20 objects to DDC.\n\nAre you sure you want to do so?");
    EXPECT_NE(CopyQuestion(21, L"").find(L"\n\nNote:\nDepending on the amount"), std::wstring::npos);
    EXPECT_EQ(DeleteQuestion(2, L"Main"),
              L"You selected 2 objects to delete from 'Main'.\n\nAre you sure you want to do so?");
    EXPECT_NE(DeleteQuestion(21, L"").find(L"?.\n\nNote:\nDepending"), std::wstring::npos);

    SCopyCounts copy;
    copy.copied = 1;
    copy.notUpdated = 2;
    copy.missing = 1;
    EXPECT_EQ(CopySummary(copy, L"Backup"),
              L"DDC to 'Backup' finished.\n\nDetails:\n1 object was copied successfully.\n2 objects could not be "
              L"updated completely - There is still at least one difference.\n\nNote:\nYour selection contained 1 "
              L"missing object.\nIt was not processed.\n\nHint:\nCompare the Kez Quozens again to see the updated "
              L"results.");
    EXPECT_EQ(CopySummary(SCopyCounts{}, L""), L"DDC finished.\n\nDetails:\nNo objects were copied.\n\nHint:\nCompare "
                                               L"the Kez Quozens again to see the updated results.");
    SDeleteCounts removed;
    removed.deleted = 2;
    removed.notDeleted = 1;
    removed.missing = 3;
    EXPECT_EQ(DeleteSummary(removed, L"Main"),
              L"Delete from 'Main' finished.\n\nDetails:\n2 objects were deleted successfully.\n1 object could not be "
              L"deleted.\n\nNote:\nYour selection contained 3 missing objects.\nThey were not processed.\n\nHint:\n"
              L"Compare the Kez Quozens again to see the updated results.");
}
