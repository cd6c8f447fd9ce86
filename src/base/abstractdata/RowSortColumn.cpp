#include "base/abstractdata/RowSortColumn.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTextWithUShort.h"
#include "base/utilities/CaseFold.h"

#include <algorithm>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace {

// A text key's head, from the top: the value's class (2 bits: absent 0, then null and
// present in the order the null lesser gives), the tag's rank (2 bits), the first code
// unit (32 bits) and the second one's upper 28 bits. A missing unit counts 0, below or
// equal to every unit, so heads never contradict the texts and equal heads leave the
// decision to the texts.
constexpr unsigned kClassShift = 62;
constexpr unsigned kRankShift = 60;
constexpr unsigned kFirstUnitShift = 28;
constexpr unsigned kSecondUnitDrop = 4;

// std::wstring compares code units as wchar_t; this maps them to unsigned numbers in
// that order.
constexpr std::uint32_t kUnitBias = std::is_signed_v<wchar_t> ? 0x80000000u : 0u;

// A code unit as the comparison sees it: folded code units compare as unsigned numbers
// (kez::utils::CompareNoCase), others as wchar_t.
std::uint32_t UnitOrder(wchar_t c, bool fold)
{
    if (fold)
        return static_cast<std::uint32_t>(kez::utils::CaseFoldChar(c));
    return static_cast<std::uint32_t>(c) ^ kUnitBias;
}

template <class Policy> bool IsExactly(const KezAD::ADLesserBase& lesser)
{
    return typeid(lesser) == typeid(Policy);
}

struct SText
{
    int rank = 0;
    const std::wstring* text = nullptr;
};

} // namespace

bool CRowSortColumn::Build(const KezAD::ADBase* const* values, std::size_t count, std::size_t stride,
                           const KezAD::ADLesserBase& lesser, const KezAD::ADLesserNullBase& nullLesser)
{
    m_bBuilt = false;
    m_bText = false;
    m_bWideText = false;
    m_vecKeys.clear();
    m_vecNarrowText.clear();
    m_vecWideText.clear();

    using CTextLesser = ADLesser<std::wstring, ADLesserDataCaseRegarding>;
    using CTaggedTextLesser = ADLesser<CTextWithUShort, ADLesserDataCaseRegarding>;
    if (IsExactly<KezAD::ADLesserBase>(lesser)) {
        if (BuildOrderKeys(values, count, stride, lesser))
            return m_bBuilt = true;
        // The plain order of a text: AD<std::wstring>::IsLess, which takes no other type.
        m_bBuilt = BuildTextKeys(values, count, stride, nullLesser, false, [](const KezAD::ADBase& value, SText& out) {
            if (value.GetValueTypeId() != KezAD::ADValueTypeId<std::wstring>())
                return false;
            const std::wstring* text = static_cast<const AD<std::wstring>&>(value).Get();
            out.text = text ? text : &KezAD::GetSharedDefault<std::wstring>();
            return true;
        });
    } else if (IsExactly<CTextLesser>(lesser)) {
        const bool fold = static_cast<const CTextLesser&>(lesser).GetData().IsIgnoringCase();
        m_bBuilt = BuildTextKeys(values, count, stride, nullLesser, fold, [](const KezAD::ADBase& value, SText& out) {
            const AD<std::wstring>* typed = KezAD::ADCast<std::wstring>(&value);
            if (!typed)
                return false;
            const std::wstring* text = typed->Get();
            out.text = text ? text : &KezAD::GetSharedDefault<std::wstring>();
            return true;
        });
    } else if (IsExactly<CTaggedTextLesser>(lesser)) {
        const bool fold = static_cast<const CTaggedTextLesser&>(lesser).GetData().IsIgnoringCase();
        m_bBuilt = BuildTextKeys(values, count, stride, nullLesser, fold, [](const KezAD::ADBase& value, SText& out) {
            const AD<CTextWithUShort>* typed = KezAD::ADCast<CTextWithUShort>(&value);
            if (!typed)
                return false;
            const CTextWithUShort* tagged = typed->Get();
            const CTextWithUShort& shown = tagged ? *tagged : KezAD::GetSharedDefault<CTextWithUShort>();
            out.rank = KezAD::GetObjectTypeRank(shown.GetUShort());
            out.text = &shown.GetText();
            return true;
        });
    }
    if (!m_bBuilt) {
        std::vector<SKey>().swap(m_vecKeys);
        std::vector<std::uint16_t>().swap(m_vecNarrowText);
        std::vector<std::uint32_t>().swap(m_vecWideText);
    }
    return m_bBuilt;
}

// Order keys serve when every row holds a non-null value of one type that gives one;
// they then order exactly as the values' own order.
bool CRowSortColumn::BuildOrderKeys(const KezAD::ADBase* const* values, std::size_t count, std::size_t stride,
                                    const KezAD::ADLesserBase& lesser)
{
    m_vecKeys.assign(count, SKey());
    const void* type = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const KezAD::ADBase* value = values[i * stride];
        if (!value)
            return false;
        if (i == 0)
            type = value->GetValueTypeId();
        else if (value->GetValueTypeId() != type)
            return false;
        if (!KezAD::GetOrderKey(value, lesser, m_vecKeys[i].m_ui64Head))
            return false;
    }
    return true;
}

template <class Read>
bool CRowSortColumn::BuildTextKeys(const KezAD::ADBase* const* values, std::size_t count, std::size_t stride,
                                   const KezAD::ADLesserNullBase& nullLesser, bool fold, Read read)
{
    m_bText = true;
    m_vecKeys.assign(count, SKey());
    const bool nullFirst = nullLesser.IsNullLess();
    const std::uint64_t nullClass = nullFirst ? 1 : 2;
    const std::uint64_t valueClass = nullFirst ? 2 : 1;
    for (std::size_t i = 0; i < count; ++i) {
        const KezAD::ADBase* value = values[i * stride];
        SKey& key = m_vecKeys[i];
        if (!value)
            continue;
        if (value->IsNull()) {
            key.m_ui64Head = nullClass << kClassShift;
            continue;
        }
        SText text;
        if (!read(*value, text))
            return false;
        const std::size_t offset = m_bWideText ? m_vecWideText.size() : m_vecNarrowText.size();
        if (offset + text.text->size() > std::numeric_limits<std::uint32_t>::max())
            return false;
        std::uint64_t units[2] = {0, 0};
        for (std::size_t u = 0; u < text.text->size(); ++u) {
            const std::uint32_t unit = UnitOrder((*text.text)[u], fold);
            if (u < 2)
                units[u] = unit;
            AppendUnit(fold ? unit : unit ^ kUnitBias);
        }
        key.m_ui64Head = valueClass << kClassShift | static_cast<std::uint64_t>(text.rank) << kRankShift |
                         units[0] << kFirstUnitShift | units[1] >> kSecondUnitDrop;
        key.m_uiOffset = static_cast<std::uint32_t>(offset);
        key.m_uiLength = static_cast<std::uint32_t>(text.text->size());
    }
    // The stored units are the raw code units of unfolded texts; wide storage keeps the
    // order numbers themselves.
    if (!fold && m_bWideText)
        for (std::uint32_t& unit : m_vecWideText)
            unit ^= kUnitBias;
    return true;
}

// Narrow storage holds a unit while it is below 0x10000 and keeps its order among such
// units; the first one that does not fit moves every unit to wide storage.
void CRowSortColumn::AppendUnit(std::uint32_t unit)
{
    if (!m_bWideText && unit <= 0xFFFF) {
        m_vecNarrowText.push_back(static_cast<std::uint16_t>(unit));
        return;
    }
    if (!m_bWideText) {
        m_bWideText = true;
        m_vecWideText.assign(m_vecNarrowText.begin(), m_vecNarrowText.end());
        std::vector<std::uint16_t>().swap(m_vecNarrowText);
    }
    m_vecWideText.push_back(unit);
}

std::size_t CRowSortColumn::GetMemorySize() const
{
    return m_vecKeys.capacity() * sizeof(SKey) + m_vecNarrowText.capacity() * sizeof(std::uint16_t) +
           m_vecWideText.capacity() * sizeof(std::uint32_t);
}

namespace KezAD {

void SortOrderByColumn(const ADBase* const* values, std::size_t count, const ADLesserBase& lesser,
                       const ADLesserNullBase& nullLesser, bool ascending, std::vector<std::uint32_t>& order)
{
    order.resize(count);
    CRowSortColumn column;
    if (count <= std::numeric_limits<std::uint32_t>::max() && column.Build(values, count, 1, lesser, nullLesser)) {
        // The key sits next to the row's index: comparisons follow no value.
        struct SEntry
        {
            CRowSortColumn::SKey key;
            std::uint32_t index;
        };
        std::vector<SEntry> entries(count);
        for (std::size_t i = 0; i < count; ++i)
            entries[i] = {column.GetKey(i), static_cast<std::uint32_t>(i)};
        column.ReleaseKeys();
        std::stable_sort(entries.begin(), entries.end(), [&column, ascending](const SEntry& a, const SEntry& b) {
            const int compared = column.CompareKeys(a.key, b.key);
            return ascending ? compared < 0 : compared > 0;
        });
        for (std::size_t i = 0; i < count; ++i)
            order[i] = entries[i].index;
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const ADBase* va = values[a];
        const ADBase* vb = values[b];
        if (va && vb)
            return ascending ? IsLess(va, vb, lesser, nullLesser) : IsLess(vb, va, lesser, nullLesser);
        if (va)
            return !ascending;
        if (vb)
            return ascending;
        return false;
    });
}

} // namespace KezAD
