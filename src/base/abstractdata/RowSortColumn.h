#pragma once

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/Row.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The values of one sort key's column for the rows of one sort, turned once into keys
// that order exactly as KezAD::IsLess with the key's lesser and null lesser orders the
// values, a row lacking the column before every row holding it. Comparing two keys
// follows no value and calls no lesser, which decides the time of large sorts.
//
// Keys exist for integer order keys under the plain lesser (every row holding a non-null
// value of one type), for texts under the plain lesser, and for texts and tagged texts
// under ADLesserDataCaseRegarding (the tag's rank first, then the text, folded when the
// lesser ignores case). Other lessers keep comparing the values.
class CRowSortColumn
{
public:
    // A row's key: the head decides unless two heads are equal; a text key then compares
    // its text.
    struct SKey
    {
        std::uint64_t m_ui64Head = 0;
        std::uint32_t m_uiOffset = 0;
        std::uint32_t m_uiLength = 0;
    };

    // values[i * stride] is the value of row i, null when the row lacks the column. False
    // when the column gives no keys; nothing is kept then.
    bool Build(const KezAD::ADBase* const* values, std::size_t count, std::size_t stride,
               const KezAD::ADLesserBase& lesser, const KezAD::ADLesserNullBase& nullLesser);
    // The same keys built a row at a time, so that reading the values may be spread out: Begin
    // (false when the lesser gives no keys), Append for each row in order (false once a value
    // gives none; nothing is kept then), End once every row is in (false when none was).
    bool Begin(std::size_t count, const KezAD::ADLesserBase& lesser, const KezAD::ADLesserNullBase& nullLesser);
    bool Append(const KezAD::ADBase* value);
    bool End();
    bool IsBuilt() const { return m_bBuilt; }
    const SKey& GetKey(std::size_t row) const { return m_vecKeys[row]; }
    // <0, 0 or >0 as the rows' values order ascending.
    int Compare(std::size_t a, std::size_t b) const { return CompareKeys(m_vecKeys[a], m_vecKeys[b]); }
    int CompareKeys(const SKey& a, const SKey& b) const
    {
        if (a.m_ui64Head != b.m_ui64Head)
            return a.m_ui64Head < b.m_ui64Head ? -1 : 1;
        if (!m_bText)
            return 0;
        return m_bWideText ? CompareTexts(m_vecWideText.data(), a, b) : CompareTexts(m_vecNarrowText.data(), a, b);
    }
    // The keys are held by the caller from here on; Compare is no longer used.
    void ReleaseKeys() { std::vector<SKey>().swap(m_vecKeys); }
    // Bytes held for the keys and their texts.
    std::size_t GetMemorySize() const;

private:
    template <class Unit> static int CompareTexts(const Unit* text, const SKey& a, const SKey& b)
    {
        const std::uint32_t n = a.m_uiLength < b.m_uiLength ? a.m_uiLength : b.m_uiLength;
        const Unit* pa = text + a.m_uiOffset;
        const Unit* pb = text + b.m_uiOffset;
        for (std::uint32_t i = 0; i < n; ++i)
            if (pa[i] != pb[i])
                return pa[i] < pb[i] ? -1 : 1;
        if (a.m_uiLength == b.m_uiLength)
            return 0;
        return a.m_uiLength < b.m_uiLength ? -1 : 1;
    }

    // How the values become keys: the plain lesser decides between integer order keys and
    // texts at the first row.
    enum class EMode
    {
        eNone,
        ePlain,
        eOrder,
        ePlainText,
        eText,
        eTaggedText,
    };

    bool AppendOrderKey(const KezAD::ADBase* value, SKey& key);
    bool AppendTextKey(const KezAD::ADBase* value, SKey& key);
    void AppendUnit(std::uint32_t unit);
    bool Fail();

    EMode m_eMode = EMode::eNone;
    bool m_bFold = false;
    bool m_bNullFirst = true;
    const void* m_pOrderType = nullptr;
    bool m_bBuilt = false;
    bool m_bText = false;
    // Texts are kept in 16-bit units while every unit fits.
    bool m_bWideText = false;
    std::vector<SKey> m_vecKeys;
    std::vector<std::uint16_t> m_vecNarrowText;
    std::vector<std::uint32_t> m_vecWideText;
};

namespace KezAD {

// The order of count rows by one column, as a list sorts them by one key: stable,
// ascending or descending, a row lacking the column (null in values) before every row
// holding it in ascending order. order receives the rows' indices in sorted order.
// Keys of CRowSortColumn decide when the column gives them, the lesser otherwise.
void SortOrderByColumn(const ADBase* const* values, std::size_t count, const ADLesserBase& lesser,
                       const ADLesserNullBase& nullLesser, bool ascending, std::vector<std::uint32_t>& order);

// Sorts rows (pointers to rows of any row class) by one column; see SortOrderByColumn.
template <class Row>
void SortRowsByColumn(std::vector<Row*>& rows, unsigned int columnId, const ADLesserBase& lesser,
                      const ADLesserNullBase& nullLesser, bool ascending = true)
{
    std::vector<const ADBase*> values(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        values[i] = rows[i] ? rows[i]->FindValue(columnId) : nullptr;
    std::vector<std::uint32_t> order;
    SortOrderByColumn(values.data(), values.size(), lesser, nullLesser, ascending, order);
    std::vector<Row*> sorted(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = rows[order[i]];
    rows.swap(sorted);
}

} // namespace KezAD
