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
    if (!Begin(count, lesser, nullLesser))
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!Append(values[i * stride]))
            return false;
    return End();
}

bool CRowSortColumn::Begin(std::size_t count, const KezAD::ADLesserBase& lesser,
                           const KezAD::ADLesserNullBase& nullLesser)
{
    m_bBuilt = false;
    m_bText = false;
    m_bWideText = false;
    m_vecKeys.clear();
    m_vecNarrowText.clear();
    m_vecWideText.clear();
    m_vecKeys.reserve(count);
    m_pOrderType = nullptr;
    m_bNullFirst = nullLesser.IsNullLess();
    m_bFold = false;
    using CTextLesser = ADLesser<std::wstring, ADLesserDataCaseRegarding>;
    using CTaggedTextLesser = ADLesser<CTextWithUShort, ADLesserDataCaseRegarding>;
    if (IsExactly<KezAD::ADLesserBase>(lesser)) {
        m_eMode = EMode::ePlain;
    } else if (IsExactly<CTextLesser>(lesser)) {
        m_eMode = EMode::eText;
        m_bFold = static_cast<const CTextLesser&>(lesser).GetData().IsIgnoringCase();
    } else if (IsExactly<CTaggedTextLesser>(lesser)) {
        m_eMode = EMode::eTaggedText;
        m_bFold = static_cast<const CTaggedTextLesser&>(lesser).GetData().IsIgnoringCase();
    } else {
        return Fail();
    }
    m_bText = m_eMode != EMode::ePlain;
    return true;
}

bool CRowSortColumn::Append(const KezAD::ADBase* value)
{
    if (m_eMode == EMode::eNone)
        return false;
    // Under the plain lesser the first row decides: integer order keys serve when every row
    // holds a non-null value of one type that gives one (they order exactly as the values'
    // own order), the plain order of texts otherwise. A value that gives an order key is no
    // text, so a later failure of the order keys leaves texts no chance either.
    if (m_eMode == EMode::ePlain) {
        std::uint64_t head = 0;
        const bool ordered = value && !value->IsNull() && value->GetOrderKey(head);
        m_eMode = ordered ? EMode::eOrder : EMode::ePlainText;
        m_bText = !ordered;
    }
    SKey& key = m_vecKeys.emplace_back();
    if (!(m_eMode == EMode::eOrder ? AppendOrderKey(value, key) : AppendTextKey(value, key)))
        return Fail();
    return true;
}

bool CRowSortColumn::End()
{
    if (m_eMode == EMode::eNone)
        return false;
    // The stored units are the raw code units of unfolded texts; wide storage keeps the
    // order numbers themselves.
    if (m_bText && !m_bFold && m_bWideText)
        for (std::uint32_t& unit : m_vecWideText)
            unit ^= kUnitBias;
    m_eMode = EMode::eNone;
    return m_bBuilt = true;
}

bool CRowSortColumn::Fail()
{
    m_eMode = EMode::eNone;
    m_bBuilt = false;
    std::vector<SKey>().swap(m_vecKeys);
    std::vector<std::uint16_t>().swap(m_vecNarrowText);
    std::vector<std::uint32_t>().swap(m_vecWideText);
    return false;
}

bool CRowSortColumn::AppendOrderKey(const KezAD::ADBase* value, SKey& key)
{
    if (!value)
        return false;
    if (m_pOrderType == nullptr)
        m_pOrderType = value->GetValueTypeId();
    else if (value->GetValueTypeId() != m_pOrderType)
        return false;
    // The lesser is the plain one (Begin): the value's own order key.
    return !value->IsNull() && value->GetOrderKey(key.m_ui64Head);
}

bool CRowSortColumn::AppendTextKey(const KezAD::ADBase* value, SKey& key)
{
    if (!value)
        return true;
    const std::uint64_t nullClass = m_bNullFirst ? 1 : 2;
    const std::uint64_t valueClass = m_bNullFirst ? 2 : 1;
    if (value->IsNull()) {
        key.m_ui64Head = nullClass << kClassShift;
        return true;
    }
    SText text;
    switch (m_eMode) {
    case EMode::ePlainText: {
        // The plain order of a text: AD<std::wstring>::IsLess, which takes no other type.
        if (value->GetValueTypeId() != KezAD::ADValueTypeId<std::wstring>())
            return false;
        const std::wstring* held = static_cast<const AD<std::wstring>&>(*value).Get();
        text.text = held ? held : &KezAD::GetSharedDefault<std::wstring>();
        break;
    }
    case EMode::eText: {
        const AD<std::wstring>* typed = KezAD::ADCast<std::wstring>(value);
        if (!typed)
            return false;
        const std::wstring* held = typed->Get();
        text.text = held ? held : &KezAD::GetSharedDefault<std::wstring>();
        break;
    }
    default: {
        const AD<CTextWithUShort>* typed = KezAD::ADCast<CTextWithUShort>(value);
        if (!typed)
            return false;
        const CTextWithUShort* tagged = typed->Get();
        const CTextWithUShort& shown = tagged ? *tagged : KezAD::GetSharedDefault<CTextWithUShort>();
        text.rank = KezAD::GetObjectTypeRank(shown.GetUShort());
        text.text = &shown.GetText();
        break;
    }
    }
    const std::size_t offset = m_bWideText ? m_vecWideText.size() : m_vecNarrowText.size();
    if (offset + text.text->size() > std::numeric_limits<std::uint32_t>::max())
        return false;
    std::uint64_t units[2] = {0, 0};
    for (std::size_t u = 0; u < text.text->size(); ++u) {
        const std::uint32_t unit = UnitOrder((*text.text)[u], m_bFold);
        if (u < 2)
            units[u] = unit;
        AppendUnit(m_bFold ? unit : unit ^ kUnitBias);
    }
    key.m_ui64Head = valueClass << kClassShift | static_cast<std::uint64_t>(text.rank) << kRankShift |
                     units[0] << kFirstUnitShift | units[1] >> kSecondUnitDrop;
    key.m_uiOffset = static_cast<std::uint32_t>(offset);
    key.m_uiLength = static_cast<std::uint32_t>(text.text->size());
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
