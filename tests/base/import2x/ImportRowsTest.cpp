/*
 * Checks the rows of the import log: which cells are null, which value type a column holds, what a
 * second setter call does, how rows are copied and which text colour a corrupt row gets. The
 * eight-argument constructor gives a row the 2.x columns, the four-argument one gives it the Tavik
 * columns. Date and time columns point at a time stored in the row itself, so a copied row has to
 * point at its own. The tests therefore compare addresses as well as values, and often destroy the
 * source row before they look at the copy.
 */
#include "base/import2x/ImportRows.h"
#include "base/abstractdata/FileManagerFile.h"
#include "base/import2x/ImportRecords.h"
#include "base/import2x/ImportTexters.h"
#include "support/TimeZoneFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Rows in these tests are all built on this one time, so the helpers can compare with a constant.
constexpr std::int64_t kEventTime = 1700000000;

using Row = CRowImportLog;

class ImportRowsTest : public kez::test::TimeZoneFixture
{
protected:
    // The arguments are index, time, type, size, level, port, special and priority. The index 7 is
    // above the 1 of RowWithoutValues, which the key test relies on.
    static std::unique_ptr<CRowImportLog> RowWithValues()
    {
        return std::make_unique<CRowImportLog>(7, CTimeVQZA(kEventTime), eImportFileTypeScene, 4096, 2, 7003,
                                               eImportSpecialBigFile, eImportPriorityHigh);
    }
    // The six optional columns get their null markers here. The result is the colorable class
    // because the colour tests need SetColor and HasColor, which act on a row.
    static std::unique_ptr<CRowImportLogColorable> RowWithoutValues()
    {
        return std::make_unique<CRowImportLogColorable>(1, CTimeVQZA(kEventTime), g_ucImportNullCode,
                                                        g_uiImportNullSize, g_ucImportNullCode, g_usImportNullPort,
                                                        g_ucImportNullCode, g_ucImportNullCode);
    }
    static std::wstring CellText(const CRow& row, unsigned int columnId)
    {
        // The buffer starts filled, so a null cell that left it untouched would return "stale" and
        // not the expected empty text.
        std::wstring text = L"stale";
        return KezAD::GetText(row.FindValue(columnId), text);
    }
    // The date and time columns refer to the row's own time.
    static void ExpectTimeColumnsOn(const CRowImportLog& row)
    {
        for (const unsigned int id : {Row::eColDate, Row::eColTime}) {
            const AD<CTimeVQZA>* holder = row.GetColumnHolder<CTimeVQZA>(id);
            // A fatal assertion in a void helper leaves only the helper; the calling test goes on
            // after it.
            ASSERT_NE(holder, nullptr) << id;
            // The value alone proves little, since rows share kEventTime. Only the address shows
            // that the holder refers to this row and not to the one it was copied from.
            EXPECT_EQ(holder->Get(), &row.GetTime()) << id;
            EXPECT_EQ(holder->Get()->GetTime(), kEventTime) << id;
        }
    }
};

TEST_F(ImportRowsTest, NullMarkersGiveEmptyCellsButTheTimeStays)
{
    const auto row = RowWithoutValues();
    for (const unsigned int id :
         {Row::eColType, Row::eColSize, Row::eColLevel, Row::eColPort, Row::eColSpecial, Row::eColPriority}) {
        const KezAD::ADBase* value = row->FindValue(id);
        // A null column still has a holder object. This differs from a column that was never
        // added, for which HasColumn is false below.
        ASSERT_NE(value, nullptr) << id;
        EXPECT_TRUE(value->IsNull()) << id;
        EXPECT_EQ(CellText(*row, id), L"") << id;
    }
    ExpectTimeColumnsOn(*row);
    EXPECT_NE(CellText(*row, Row::eColDate), L"");
    for (const unsigned int id : {Row::eColFile, Row::eColInfo, Row::eColDuration})
        EXPECT_FALSE(row->HasColumn(id)) << id;
    // Null columns count too: the six null ones together with date and time make eight of the
    // nine.
    EXPECT_EQ(row->GetColumnCount(), 9u);
}

TEST_F(ImportRowsTest, ValuesAreKeptInTheirHolderTypes)
{
    const auto row = RowWithValues();
    EXPECT_EQ(row->GetIndex(), 7u);
    // The template argument names the stored type, so these lines fix the type of each column as
    // well as its value: size is an unsigned long, port an unsigned short.
    EXPECT_EQ(row->GetColumn<unsigned char>(Row::eColType), eImportFileTypeScene);
    EXPECT_EQ(row->GetColumn<unsigned long>(Row::eColSize), 4096u);
    EXPECT_EQ(row->GetColumn<unsigned char>(Row::eColLevel), 2);
    EXPECT_EQ(row->GetColumn<unsigned short>(Row::eColPort), 7003);
    EXPECT_EQ(row->GetColumn<unsigned char>(Row::eColSpecial), eImportSpecialBigFile);
    EXPECT_EQ(row->GetColumn<unsigned char>(Row::eColPriority), eImportPriorityHigh);

    // Zero and the values next to the markers are values, not nulls.
    const CRowImportLog edge(0, CTimeVQZA(kEventTime), 0, 4294967294u, 0, 0, 254, 0);
    for (const unsigned int id : {Row::eColType, Row::eColSize, Row::eColLevel, Row::eColPort, Row::eColPriority})
        EXPECT_FALSE(edge.FindValue(id)->IsNull()) << id;
    // 4294967294 is one below the largest 32-bit value and has to come back unchanged.
    EXPECT_EQ(edge.GetColumn<unsigned long>(Row::eColSize), 4294967294u);

    std::wstring text;
    // The cells stay numeric; the words "High" and "Scene" come from the texter that is given the
    // cell.
    EXPECT_EQ(ADTexterImportPriority().GetText(text, row->FindValue(Row::eColPriority)), L"High");
    EXPECT_EQ(ADTexterImportFileType().GetText(text, row->FindValue(Row::eColType)), L"Scene");
}

TEST_F(ImportRowsTest, SettersKeepTheFirstValue)
{
    // The row keeps the address of this entry and no copy of it. It is declared before the row and
    // so outlives it.
    const CFileManagerFile entry(nullptr, L"first.vorn");
    const auto imported = RowWithValues();
    EXPECT_TRUE(imported->SetFile(&entry));
    // True means that the column holds a value after the call, not that this argument was taken:
    // the holder still points at the first entry.
    EXPECT_TRUE(imported->SetFile(L"/second.vorn"));
    EXPECT_EQ(imported->GetColumnHolder<CFileManagerFile>(Row::eColFile)->Get(), &entry);

    const auto corrupt = RowWithoutValues();
    EXPECT_TRUE(corrupt->SetFile(L"/data/scene/a.vorn"));
    EXPECT_TRUE(corrupt->SetFile(L"/data/scene/b.vorn"));
    EXPECT_EQ(corrupt->GetColumn<std::wstring>(Row::eColFile), L"/data/scene/a.vorn");
    EXPECT_TRUE(corrupt->SetInfo(L"Import: Timed out!"));
    EXPECT_TRUE(corrupt->SetInfo(L"other"));
    EXPECT_EQ(corrupt->GetColumn<std::wstring>(Row::eColInfo), L"Import: Timed out!");
    EXPECT_TRUE(corrupt->SetDuration(1234));
    EXPECT_TRUE(corrupt->SetDuration(1));
    EXPECT_EQ(corrupt->GetColumn<unsigned long>(Row::eColDuration), 1234u);

    // A reference without an entry holds no value, and stays.
    const auto none = RowWithoutValues();
    // The cast selects the overload for a file entry. The call creates the column with a null
    // reference, so the later path is refused too and both calls return false.
    EXPECT_FALSE(none->SetFile(static_cast<const CFileManagerFile*>(nullptr)));
    EXPECT_FALSE(none->SetFile(L"/late.vorn"));
}

TEST_F(ImportRowsTest, KeyIsTheRunningIndex)
{
    const auto a = RowWithValues();
    const auto b = RowWithoutValues();
    // Both rows hand out the same key object, although their classes and values differ.
    EXPECT_EQ(&a->GetUniqueKey(), &b->GetUniqueKey());
    EXPECT_EQ(a->GetUniqueKey().GetKeyIds(), std::set<unsigned int>{1});
    // Index 1 sorts before index 7.
    EXPECT_TRUE(b->IsLessInKey(*a, a->GetUniqueKey()));
}

TEST_F(ImportRowsTest, CopiesReferToTheirOwnTime)
{
    auto original = RowWithoutValues();
    original->SetInfo(L"Analysis: Timed out!");
    original->SetColor(CVListCtrlColor(g_ulImportColorMagenta, true), 0, CVListCtrlColorInfo::kTextColor);
    const std::unique_ptr<CRow> clone(original->Clone());
    // Starting from a row with values makes the assignment replace filled columns. Only the
    // CRowImportLog part of the colorable row is taken over.
    CRowImportLog assigned = *RowWithValues();
    assigned = *original;
    // With the source gone, a time column that still pointed into it would no longer refer to a
    // living row.
    original.reset();

    // The cast succeeds only if Clone, called through the colorable row, creates the derived class
    // and not its base.
    auto* copy = dynamic_cast<CRowImportLogColorable*>(clone.get());
    ASSERT_NE(copy, nullptr);
    ExpectTimeColumnsOn(*copy);
    ExpectTimeColumnsOn(assigned);
    EXPECT_EQ(copy->GetColumn<std::wstring>(Row::eColInfo), L"Analysis: Timed out!");
    const unsigned long magenta = g_ulImportColorMagenta;
    EXPECT_TRUE(copy->HasColor(0, CVListCtrlColorInfo::kTextColor, &magenta));

    // The temporary source row dies at the end of this statement, so the clone has to stand on its
    // own.
    const std::unique_ptr<CRow> plain(RowWithValues()->Clone());
    ASSERT_NE(dynamic_cast<CRowImportLog*>(plain.get()), nullptr);
    ExpectTimeColumnsOn(*static_cast<CRowImportLog*>(plain.get()));
}

TEST_F(ImportRowsTest, CorruptRowColourByPhaseAndResult)
{
    // Level 255 selects the analysis phase, any other level listed here the import phase. The
    // reporter holds a thread flag, the analysis result and the import result. At level 255 the
    // results 0 and 1 give 0xFF0000, while 2, -12 and 98 give 0xFF00FF. At level 0 the analysis
    // result 5 is ignored and the import result 0 gives 0x6173FF.
    struct Case
    {
        const char* what;
        std::uint8_t level;
        SImportRowReporter reporter;
        unsigned long color;
    };
    const std::vector<Case> cases = {
        {"analysis without thread", 255, {false, 0, 0}, 0x0000FF},
        {"analysed", 255, {true, 0, 0}, 0xFF0000},
        {"references missing", 255, {true, 1, 0}, 0xFF0000},
        {"not analysed", 255, {true, 2, 0}, 0xFF00FF},
        {"invalid name", 255, {true, -12, 0}, 0xFF00FF},
        {"engine gone", 255, {true, 98, 0}, 0xFF00FF},
        {"analysis ignores import result", 255, {true, 0, -11}, 0xFF0000},
        {"imported", 0, {true, 5, 0}, 0x6173FF},
        {"import failed", 3, {true, 0, -11}, 0x0000FF},
        {"import timed out", 254, {true, 0, 99}, 0x0000FF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetImportCorruptRowColor(c.level, c.reporter), c.color) << c.what;
        // A new row for each case keeps an earlier colour from satisfying the check.
        auto row = RowWithoutValues();
        ApplyImportCorruptRowColor(*row, c.level, c.reporter);
        EXPECT_TRUE(row->HasColor(0, CVListCtrlColorInfo::kTextColor, &c.color)) << c.what;
        EXPECT_FALSE(row->HasColor(0, CVListCtrlColorInfo::kBackgroundColor)) << c.what;
    }
}

TEST_F(ImportRowsTest, TavikRowsKeepLevelTextAndTheirOwnTime)
{
    auto original = std::make_unique<CRowImportLog>(3, CTimeVQZA(kEventTime), 2, L"Copy table 'kinds'");
    EXPECT_EQ(original->GetIndex(), 3u);
    EXPECT_EQ(original->GetColumn<unsigned short>(Row::eColTavikLevel), 2);
    EXPECT_EQ(original->GetColumn<std::wstring>(Row::eColTavikText), L"Copy table 'kinds'");
    EXPECT_EQ(original->GetColumnCount(), 5u);
    // Tavik rows use other column ids for date and time, so ExpectTimeColumnsOn can't be used for
    // them.
    const auto expectTimeOn = [](const CRowImportLog& row) {
        for (const unsigned int id : {Row::eColTavikDate, Row::eColTavikTime}) {
            const AD<CTimeVQZA>* holder = row.GetColumnHolder<CTimeVQZA>(id);
            ASSERT_NE(holder, nullptr) << id;
            EXPECT_EQ(holder->Get(), &row.GetTime()) << id;
            EXPECT_EQ(holder->Get()->GetTime(), kEventTime) << id;
        }
    };
    expectTimeOn(*original);

    // Copies (clone, copy, assignment over a 2.x row) refer to their own time, and the
    // level column stays a number.
    const std::unique_ptr<CRow> clone(original->Clone());
    const CRowImportLog copied(*original);
    // This row begins with the 2.x columns; the assignment has to remove them, as the count of
    // five below shows.
    CRowImportLog assigned = *RowWithValues();
    assigned = *original;
    original.reset();
    // The element type is spelled out because the braces mix const and non-const pointers, from
    // which none could be deduced.
    for (const CRowImportLog* row : std::initializer_list<const CRowImportLog*>{
             static_cast<const CRowImportLog*>(clone.get()), &copied, &assigned}) {
        expectTimeOn(*row);
        EXPECT_EQ(row->GetColumn<unsigned short>(Row::eColTavikLevel), 2);
        EXPECT_EQ(row->GetColumnCount(), 5u);
    }

    // A 2.x row assigned over a Tavik row gets the 2.x time columns on its own time.
    CRowImportLog back(1, CTimeVQZA(kEventTime), 0, L"x");
    back = *RowWithValues();
    ExpectTimeColumnsOn(back);
}

TEST_F(ImportRowsTest, LogLevelTexts)
{
    // Levels 0 to 3 have names; 4 and the largest unsigned short, 65535, stand for the values
    // above them.
    const std::vector<std::pair<unsigned short, std::wstring>> cases = {
        {0, L"Debug"}, {1, L"Info"}, {2, L"Warning"}, {3, L"Error"}, {4, L"Unknown"}, {65535, L"Unknown"},
    };
    const ADTexter<unsigned short, ADTexterUShortLogLevel> texter;
    for (const auto& [level, text] : cases) {
        const CRowImportLog row(0, CTimeVQZA(kEventTime), level, L"");
        std::wstring out;
        EXPECT_EQ(texter.GetText(out, row.FindValue(Row::eColTavikLevel)), text) << level;
    }
}

} // namespace
