#include "abstractdata/Row.h"

#include "abstractdata/ADPolicies.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::size_t BlockBytes(std::size_t capacity)
{
    return capacity * (sizeof(unsigned int) + sizeof(KezAD::ADBase*));
}

} // namespace

CRow::CRow(const CRow& other)
{
    CopyColumnsFrom(other);
}

CRow::CRow(CRow&& other) noexcept
{
    TakeColumnsFrom(other);
}

void CRow::TakeColumnsFrom(CRow& other) noexcept
{
    if (other.m_pHeap) {
        m_pHeap = other.m_pHeap;
        m_nCapacity = other.m_nCapacity;
    } else {
        m_pHeap = nullptr;
        m_nCapacity = kInlineColumns;
        std::memcpy(m_aInline, other.m_aInline, sizeof(m_aInline));
    }
    m_nCount = other.m_nCount;
    other.m_pHeap = nullptr;
    other.m_nCount = 0;
    other.m_nCapacity = kInlineColumns;
}

CRow& CRow::operator=(const CRow& other)
{
    if (this != &other) {
        RemoveAll();
        CopyColumnsFrom(other);
    }
    return *this;
}

CRow& CRow::operator=(CRow&& other) noexcept
{
    if (this != &other) {
        RemoveAll();
        std::free(m_pHeap);
        TakeColumnsFrom(other);
    }
    return *this;
}

CRow::~CRow()
{
    RemoveAll();
    std::free(m_pHeap);
}

CRow* CRow::CreateNew() const
{
    return new CRow();
}

CRow* CRow::Clone() const
{
    return new CRow(*this);
}

void CRow::Serialize(CArchive&) {}

const CUniqueKeyOfRow& CRow::GetUniqueKey() const
{
    static const CUniqueKeyOfRow s_key;
    return s_key;
}

void CRow::ReserveColumns(std::size_t count)
{
    if (count > m_nCapacity)
        Grow(count);
}

void CRow::Grow(std::size_t minimum)
{
    if (minimum <= m_nCapacity)
        return;
    std::size_t capacity = m_nCapacity + m_nCapacity / 2;
    if (capacity < minimum)
        capacity = minimum;
    capacity = (capacity + 1) & ~std::size_t(1);
    void* block = std::malloc(BlockBytes(capacity));
    if (!block)
        throw std::bad_alloc();
    if (m_nCount) {
        std::memcpy(block, Ids(), m_nCount * sizeof(unsigned int));
        std::memcpy(static_cast<unsigned int*>(block) + capacity, Values(), m_nCount * sizeof(KezAD::ADBase*));
    }
    std::free(m_pHeap);
    m_pHeap = block;
    m_nCapacity = static_cast<std::uint32_t>(capacity);
}

void CRow::CopyColumnsFrom(const CRow& other)
{
    if (other.m_nCount == 0)
        return;
    if (m_nCapacity < other.m_nCount)
        Grow(other.m_nCount);
    unsigned int* ids = Ids();
    KezAD::ADBase** values = Values();
    for (std::size_t i = 0; i < other.m_nCount; ++i) {
        const KezAD::ADBase* value = other.GetValueAt(i);
        ids[m_nCount] = other.GetColumnIdAt(i);
        values[m_nCount] = value ? value->Clone() : nullptr;
        ++m_nCount;
    }
}

KezAD::ADBase* CRow::GetValue(unsigned int columnId, bool* isNull) const
{
    const std::size_t index = FindIndex(columnId);
    if (index == kNotFound)
        return nullptr;
    KezAD::ADBase* value = Values()[index];
    if (isNull)
        *isNull = !value || value->IsNull();
    return value;
}

KezAD::ADBase* CRow::SetValue(unsigned int columnId, const KezAD::ADBase& source, bool* changed,
                              KezAD::ADBase* previous)
{
    KezAD::ADBase* value = FindValue(columnId);
    if (!value) {
        if (changed)
            *changed = false;
        return nullptr;
    }
    value->Assign(source, changed, previous);
    return value;
}

bool CRow::InsertValue(unsigned int columnId, KezAD::ADBase* value)
{
    std::size_t position = 0;
    const unsigned int* ids = Ids();
    while (position < m_nCount && ids[position] < columnId)
        ++position;
    if (position < m_nCount && ids[position] == columnId) {
        delete value;
        return false;
    }
    if (m_nCount == m_nCapacity)
        Grow(m_nCount + 1);
    unsigned int* mids = Ids();
    KezAD::ADBase** values = Values();
    const std::size_t tail = m_nCount - position;
    std::memmove(mids + position + 1, mids + position, tail * sizeof(unsigned int));
    std::memmove(values + position + 1, values + position, tail * sizeof(KezAD::ADBase*));
    mids[position] = columnId;
    values[position] = value;
    ++m_nCount;
    return true;
}

void CRow::ReplaceValue(unsigned int columnId, KezAD::ADBase* value)
{
    const std::size_t index = FindIndex(columnId);
    if (index == kNotFound) {
        InsertValue(columnId, value);
        return;
    }
    KezAD::ADBase** values = Values();
    delete values[index];
    values[index] = value;
}

KezAD::ADBase* CRow::SetOrAddValue(unsigned int columnId, const KezAD::ADBase& value, bool* existed, bool replace,
                                   bool* changed, KezAD::ADBase* previous)
{
    KezAD::ADBase* clone = value.Clone();
    if (!clone)
        return nullptr;
    const std::size_t index = FindIndex(columnId);
    if (index == kNotFound) {
        if (changed)
            *changed = true;
        if (previous)
            previous->Assign(*clone);
        InsertValue(columnId, clone);
        if (existed)
            *existed = false;
        return clone;
    }
    KezAD::ADBase* stored = Values()[index];
    if (!stored) {
        // A column kept without a holder takes the clone.
        Values()[index] = clone;
        if (changed)
            *changed = true;
        if (previous)
            previous->Assign(*clone);
        if (existed)
            *existed = true;
        return clone;
    }
    if (replace)
        stored->Assign(*clone, changed, previous);
    else if (previous)
        previous->Assign(*stored);
    if (existed)
        *existed = true;
    delete clone;
    return stored;
}

bool CRow::AddHolder(unsigned int columnId, const KezAD::ADBase& holder)
{
    if (FindIndex(columnId) != kNotFound)
        return FindValue(columnId) != nullptr;
    KezAD::ADBase* clone = holder.Clone();
    if (!clone)
        return false;
    InsertValue(columnId, clone);
    return true;
}

void CRow::SetOrAddHolder(unsigned int columnId, const KezAD::ADBase& holder)
{
    SetOrAddValue(columnId, holder, nullptr, true);
}

bool CRow::RemoveValue(unsigned int columnId)
{
    const std::size_t index = FindIndex(columnId);
    if (index == kNotFound)
        return false;
    unsigned int* ids = Ids();
    KezAD::ADBase** values = Values();
    delete values[index];
    const std::size_t tail = m_nCount - index - 1;
    std::memmove(ids + index, ids + index + 1, tail * sizeof(unsigned int));
    std::memmove(values + index, values + index + 1, tail * sizeof(KezAD::ADBase*));
    --m_nCount;
    return true;
}

void CRow::RemoveAll()
{
    KezAD::ADBase** values = Values();
    for (std::size_t i = 0; i < m_nCount; ++i)
        delete values[i];
    m_nCount = 0;
}

bool CRow::UpdateFrom(const CRow& other, bool removeMissing)
{
    if (&other == this)
        return false;
    bool result = false;
    for (std::size_t i = 0; i < other.m_nCount; ++i) {
        const KezAD::ADBase* theirs = other.GetValueAt(i);
        if (!theirs)
            return false;
        const unsigned int id = other.GetColumnIdAt(i);
        const std::size_t index = FindIndex(id);
        if (index == kNotFound) {
            InsertValue(id, theirs->Clone());
            result = true;
            continue;
        }
        KezAD::ADBase* mine = Values()[index];
        if (!mine) {
            Values()[index] = theirs->Clone();
            result = true;
        } else if (!KezAD::IsEqual(mine, theirs, KezAD::GetPlainEqualizer())) {
            mine->Assign(*theirs);
            result = true;
        }
    }
    if (removeMissing) {
        for (std::size_t i = 0; i < m_nCount;) {
            const KezAD::ADBase* mine = GetValueAt(i);
            if (!mine)
                return false;
            if (!other.FindValue(GetColumnIdAt(i))) {
                RemoveValue(GetColumnIdAt(i));
                result = true;
            } else {
                ++i;
            }
        }
    }
    return result;
}

bool CRow::IsEqual(const CRow& other) const
{
    if (other.m_nCount == 0)
        return m_nCount == 0;
    for (std::size_t i = 0; i < other.m_nCount; ++i) {
        const std::size_t index = FindIndex(other.GetColumnIdAt(i));
        if (index == kNotFound)
            return false;
        if (!KezAD::IsEqual(Values()[index], other.GetValueAt(i), KezAD::GetPlainEqualizer()))
            return false;
    }
    return true;
}

bool CRow::IsLess(const CRow& other, bool stopAtNull) const
{
    for (std::size_t i = 0; i < other.m_nCount; ++i) {
        const KezAD::ADBase* theirs = other.GetValueAt(i);
        if (stopAtNull && (!theirs || theirs->IsNull()))
            return false;
        const std::size_t index = FindIndex(other.GetColumnIdAt(i));
        if (index == kNotFound)
            return false;
        const KezAD::ADBase* mine = Values()[index];
        if (KezAD::IsLess(mine, theirs, KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser()))
            return true;
        if (!KezAD::IsEqual(mine, theirs, KezAD::GetPlainEqualizer()))
            return false;
    }
    return false;
}

void CRow::ExtractKeyColumns(const CRow& source, const CUniqueKeyOfRow& key, CRow& target)
{
    for (unsigned int id : key.GetKeyIds()) {
        const std::size_t index = source.FindIndex(id);
        if (index == kNotFound || target.FindIndex(id) != kNotFound)
            continue;
        const KezAD::ADBase* value = source.GetValueAt(index);
        target.InsertValue(id, value ? value->Clone() : nullptr);
    }
}

bool CRow::IsEqualInKey(const CRow& other, const CUniqueKeyOfRow& key) const
{
    CRow keyColumns;
    ExtractKeyColumns(other, key, keyColumns);
    return IsEqual(keyColumns);
}

bool CRow::IsLessInKey(const CRow& other, const CUniqueKeyOfRow& key) const
{
    CRow keyColumns;
    ExtractKeyColumns(other, key, keyColumns);
    return IsLess(keyColumns, true);
}

std::wstring CRow::GetKeyText() const
{
    std::wstring text;
    std::wstring part;
    for (unsigned int id : GetUniqueKey().GetKeyIds()) {
        const std::size_t index = FindIndex(id);
        if (index == kNotFound)
            continue;
        text += KezAD::GetText(GetValueAt(index), part, KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter());
    }
    return text;
}
