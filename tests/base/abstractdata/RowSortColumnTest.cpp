/*
 * Checks that sorting rows by one column gives the same order as a plain stable sort that asks the
 * column's lesser about the values. A fixture owns the rows and hands out pointers to them; one
 * fresh list goes through KezAD::SortRowsByColumn, another through the reference sort, and the two
 * lists of pointers must match. A second test spells out the expected names, so that the two sorts
 * cannot share a wrong order unnoticed.
 */
#include "base/abstractdata/RowSortColumn.h"

#include "base/abstractdata/ADTextWithUShort.h"
#include "base/abstractdata/RowFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A null is not less than a value here, the opposite of the default null lesser, which puts nulls
// first.
class CNullsLast : public KezAD::ADLesserNullBase_CRTP<CNullsLast>
{
public:
    bool IsNullLess() const override { return false; }
};

using CTaggedLesser = ADLesser<CTextWithUShort, ADLesserDataCaseRegarding>;
using CTextLesser = ADLesser<std::wstring, ADLesserDataCaseRegarding>;
using CRightsLesser = ADLesser<unsigned short, ADLesserDataAccess>;

constexpr unsigned int kNumber = 40;
constexpr unsigned int kText = 41;

// File rows with names of every case and kind, rows without the column and with a null
// one, equal names to show the order is stable.
class RowSortColumnTest : public ::testing::Test
{
protected:
    RowSortColumnTest()
    {
        const struct
        {
            const wchar_t* name;
            unsigned short type;
        } files[] = {
            {L"file_b.dat", 7},
            {L"File_a.dat", 7},
            {L"zeta", CRowFiles::kTypeFolder},
            {L"Alpha", CRowFiles::kTypeProject},
            {L"file_B.dat", 7},
            {L"\u00C9t\u00E9", 7},
            {L"beta", CRowFiles::kTypeFolder},
            {L"", 7},
            {L"file_a.dat", 7},
        };
        // The numbers come out as 0, 5, 3, 1, 6, 4, 2, 0, 5. Rows 0 and 7 share 0 and rows 1 and 8
        // share 5, so the number column has ties too.
        unsigned short n = 0;
        for (const auto& file : files) {
            auto row = std::make_unique<CRowFiles>(0, CUUID().GetGUID(), file.name, file.type, 0, false);
            row->SetOrAddValue(kNumber, AD<unsigned short>(static_cast<unsigned short>((n * 5) % 7)));
            // The same name without its type, so a sort by kText goes by text alone and mixes
            // folders with files.
            row->SetOrAddValue(kText, AD<std::wstring>(file.name));
            m_rows.push_back(std::move(row));
            ++n;
        }
        auto missing = std::make_unique<CRowFiles>(0, CUUID().GetGUID(), L"m", 7, 0, false);
        // The constructor fills columns of its own; clearing them leaves a row in which FindValue
        // has nothing to return for a sorted column.
        missing->RemoveAll();
        m_rows.push_back(std::move(missing));
        auto null = std::make_unique<CRowFiles>(0, CUUID().GetGUID(), L"n", 7, 0, false);
        null->RemoveAll();
        // These columns are present but null, which is a case apart from a missing column: here
        // the null lesser decides, there the sort does.
        null->AddNullColumn<CTextWithUShort>(CRowFiles::eColName);
        null->AddNullColumn<unsigned short>(kNumber);
        null->AddNullColumn<std::wstring>(kText);
        m_rows.push_back(std::move(null));
    }

    // The pointers are valid as long as the fixture. Each call starts from insertion order, which
    // both sorts need in order to agree on ties.
    std::vector<CRowFiles*> Rows() const
    {
        std::vector<CRowFiles*> rows;
        for (const auto& row : m_rows)
            rows.push_back(row.get());
        return rows;
    }

    std::vector<std::unique_ptr<CRowFiles>> m_rows;
};

// The order by the column's lesser itself, each comparison on the values.
std::vector<CRowFiles*> SortedByLesser(std::vector<CRowFiles*> rows, unsigned int column,
                                       const KezAD::ADLesserBase& lesser, const KezAD::ADLesserNullBase& nullLesser,
                                       bool ascending)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const CRowFiles* a, const CRowFiles* b) {
        const KezAD::ADBase* va = a->FindValue(column);
        const KezAD::ADBase* vb = b->FindValue(column);
        // Descending swaps the operands instead of negating the result. Equal rows are then not
        // less either way and keep their insertion order.
        if (va && vb)
            return ascending ? KezAD::IsLess(va, vb, lesser, nullLesser) : KezAD::IsLess(vb, va, lesser, nullLesser);
        // Rows without the column come first when ascending and last when descending, whatever the
        // null lesser says. Two such rows give false, as a strict weak ordering requires.
        return va ? !ascending : vb ? ascending : false;
    });
    return rows;
}

TEST_F(RowSortColumnTest, RowsSortAsTheColumnsLesserOrdersThem)
{
    const CTaggedLesser ignoringCase{ADLesserDataCaseRegarding(true)};
    const CTaggedLesser regardingCase{ADLesserDataCaseRegarding(false)};
    const CTextLesser texts{ADLesserDataCaseRegarding(true)};
    const CRightsLesser rights;
    const KezAD::ADLesserBase& plain = KezAD::GetPlainLesser();
    const KezAD::ADLesserNullBase& nullsFirst = KezAD::GetGlobalDefaultNullLesser();
    const CNullsLast nullsLast;
    const struct
    {
        const char* label;
        unsigned int column;
        // Held by reference, so the lessers declared above must outlive the table.
        const KezAD::ADLesserBase& lesser;
        const KezAD::ADLesserNullBase& nullLesser;
    } cases[] = {
        {"names without regard to case", CRowFiles::eColName, ignoringCase, nullsFirst},
        {"names with regard to case", CRowFiles::eColName, regardingCase, nullsFirst},
        {"names, nulls last", CRowFiles::eColName, ignoringCase, nullsLast},
        {"plain texts", kText, texts, nullsFirst},
        {"numbers by their own order", kNumber, plain, nullsFirst},
        {"numbers by a lesser without keys", kNumber, rights, nullsLast},
    };
    for (const auto& c : cases) {
        for (bool ascending : {true, false}) {
            std::vector<CRowFiles*> rows = Rows();
            KezAD::SortRowsByColumn(rows, c.column, c.lesser, c.nullLesser, ascending);
            // Pointers are compared, not names, so two rows with equal values in swapped places
            // would fail.
            EXPECT_EQ(rows, SortedByLesser(Rows(), c.column, c.lesser, c.nullLesser, ascending))
                << c.label << (ascending ? ", ascending" : ", descending");
        }
    }
}

TEST_F(RowSortColumnTest, ProjectsThenFoldersThenFilesByFoldedName)
{
    std::vector<CRowFiles*> rows = Rows();
    const CTaggedLesser ignoringCase{ADLesserDataCaseRegarding(true)};
    KezAD::SortRowsByColumn(rows, CRowFiles::eColName, ignoringCase, KezAD::GetGlobalDefaultNullLesser());
    std::vector<std::wstring> names;
    for (const CRowFiles* row : rows)
        names.push_back(row->HasColumn(CRowFiles::eColName) && !row->FindValue(CRowFiles::eColName)->IsNull()
                            ? row->GetName().GetText()
                            : L"-");
    // The missing row and the null row both read as "-". Alpha is the project, beta and zeta are
    // the folders. Among the files, names that differ only in case keep insertion order:
    // File_a.dat before file_a.dat, file_b.dat before file_B.dat.
    const std::vector<std::wstring> expected = {L"-",          L"-",          L"Alpha",        L"beta",
                                                L"zeta",       L"",           L"File_a.dat",   L"file_a.dat",
                                                L"file_b.dat", L"file_B.dat", L"\u00C9t\u00E9"};
    EXPECT_EQ(names, expected);
}

} // namespace
