/*
 * Stores a row's columns as two parallel arrays, ids and tagged holder entries, in one block that
 * starts inside the row and moves to the heap once it outgrows that. Insertion finds the ascending
 * position and shifts both arrays; lookups rely on that order. Holders cloned by the row go into a
 * chain of holder blocks while there is room, otherwise onto the heap, and the entry's lowest bit
 * records which, so DestroyEntry knows how to end them. Copying clones holders, while moving hands
 * over both blocks. Comparison walks the other row's columns, and the key functions first extract
 * the key columns into a temporary row.
 */
#include "abstractdata/Row.h"

#include "abstractdata/ADPolicies.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

std::size_t BlockBytes(std::size_t capacity)
{
    return capacity * (sizeof(unsigned int) + sizeof(std::uintptr_t));
}

// The first holder block of a row that did not say how much it needs.
constexpr std::size_t kFirstHolderBytes = 256;

} // namespace

// Header of one holder block; the holders follow it directly in the same allocation. The chain
// runs from the newest block to the oldest, and only the newest one hands out space.
struct CRow::SHolderBlock
{
    SHolderBlock* pNext;
    std::uint32_t nUsed;
    std::uint32_t nCapacity;

    unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(this + 1); }
};

// Lets a holder's CloneInPlace ask this row for memory without knowing about its blocks. A null
// from Allocate means no room.
class CRow::CPlacement final : public KezAD::ADPlacement
{
public:
    explicit CPlacement(CRow& row) : m_row(row) {}
    void* Allocate(std::size_t size, std::size_t alignment) override { return m_row.AllocateHolder(size, alignment); }

private:
    CRow& m_row;
};

void CRow::DestroyEntry(Entry entry)
{
    if (!entry)
        return;
    // HolderOf strips the tag bit. A placed holder gets only its destructor call because its
    // memory belongs to the block; deleting it would free an address malloc never returned.
    KezAD::ADBase* holder = HolderOf(entry);
    if (entry & kPlaced)
        holder->~ADBase();
    else
        delete holder;
}

void* CRow::AllocateHolder(std::size_t size, std::size_t alignment)
{
    // Blocks are aligned for pointers only, so a stricter type has to live on the heap.
    if (alignment > alignof(void*))
        return nullptr;
    // Rounding up keeps the next holder aligned too: with 8-byte pointers, 20 bytes become 24.
    size = (size + alignof(void*) - 1) & ~(alignof(void*) - 1);
    SHolderBlock* block = m_pHolders;
    if (!block || block->nCapacity - block->nUsed < size) {
        std::size_t total = 0;
        for (const SHolderBlock* b = m_pHolders; b; b = b->pNext)
            total += b->nCapacity;
        // A new block is as large as all earlier ones together, so the total doubles: 256, 512,
        // 1024 and so on up to 4096.
        std::size_t capacity = total ? total : kFirstHolderBytes;
        if (capacity < size)
            capacity = size;
        // When doubling would pass the limit, one block of just the needed size is tried. With
        // 3000 bytes held, a 40-byte holder still gets its own block, as 3040 is within 4096.
        if (total + capacity > kMaxHolderBytes) {
            capacity = size;
            if (total + capacity > kMaxHolderBytes)
                return nullptr;
        }
        ReserveHolderBytes(capacity);
        block = m_pHolders;
    }
    void* memory = block->Bytes() + block->nUsed;
    block->nUsed += static_cast<std::uint32_t>(size);
    return memory;
}

void CRow::ReserveHolderBytes(std::size_t bytes)
{
    // Only the newest block counts, since space left in older ones is not handed out again.
    if (m_pHolders && m_pHolders->nCapacity - m_pHolders->nUsed >= bytes)
        return;
    static_assert(sizeof(SHolderBlock) % alignof(void*) == 0);
    bytes = (bytes + alignof(void*) - 1) & ~(alignof(void*) - 1);
    auto* block = static_cast<SHolderBlock*>(std::malloc(sizeof(SHolderBlock) + bytes));
    if (!block)
        throw std::bad_alloc();
    block->pNext = m_pHolders;
    block->nUsed = 0;
    block->nCapacity = static_cast<std::uint32_t>(bytes);
    m_pHolders = block;
}

void CRow::ReleaseHolderBlocks(bool keepFirst) noexcept
{
    // Call this only after the holders in the blocks have been destroyed. With keepFirst the
    // newest block stays, marked empty, for the next fill; the rest of the chain is freed.
    SHolderBlock* block = m_pHolders;
    if (keepFirst && block) {
        block->nUsed = 0;
        block = std::exchange(block->pNext, nullptr);
    } else {
        m_pHolders = nullptr;
    }
    while (block)
        std::free(std::exchange(block, block->pNext));
}

CRow::Entry CRow::CloneEntry(const KezAD::ADBase& holder)
{
    CPlacement placement(*this);
    // The block is tried first; a null from CloneInPlace falls back to a separate heap clone.
    if (KezAD::ADBase* clone = holder.CloneInPlace(placement))
        return EntryOf(clone, true);
    KezAD::ADBase* clone = holder.Clone();
    return clone ? EntryOf(clone, false) : 0;
}

void CRow::InsertPlaced(unsigned int columnId, Entry entry)
{
    // Growing the column block can throw. The entry is not yet in the row then, so it must be
    // ended here or it would be lost.
    try {
        InsertEntry(columnId, entry);
    } catch (...) {
        DestroyEntry(entry);
        throw;
    }
}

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
    // This row must own no columns, heap block or holder blocks here, because its pointers are
    // overwritten. Inline entries can be copied as raw bytes since the holders they point to stay
    // where they are. The source ends up empty and inline, ready for reuse.
    m_pHolders = std::exchange(other.m_pHolders, nullptr);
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
        // RemoveAll keeps the column block and the newest holder block, so assigning to a used row
        // can avoid new allocations.
        RemoveAll();
        CopyColumnsFrom(other);
    }
    return *this;
}

CRow& CRow::operator=(CRow&& other) noexcept
{
    if (this != &other) {
        // The holders must be ended first: the entries are read from the column block, and placed
        // holders live in the holder blocks freed next.
        RemoveAll();
        std::free(m_pHeap);
        ReleaseHolderBlocks(false);
        TakeColumnsFrom(other);
    }
    return *this;
}

CRow::~CRow()
{
    RemoveAll();
    std::free(m_pHeap);
    ReleaseHolderBlocks(false);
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
    // A plain row has no key columns, so its key text is empty.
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
    // An even capacity keeps the 8-byte entries aligned behind the 4-byte ids. Growing from 54
    // gives 81, rounded to 82, so the entries start at byte 328 rather than 324.
    capacity = (capacity + 1) & ~std::size_t(1);
    void* block = std::malloc(BlockBytes(capacity));
    if (!block)
        throw std::bad_alloc();
    if (m_nCount) {
        std::memcpy(block, Ids(), m_nCount * sizeof(unsigned int));
        // The entries start after capacity ids, so their offset changes with the capacity.
        // Values() must still see the old m_nCapacity here, which is why the members are updated
        // last.
        std::memcpy(static_cast<unsigned int*>(block) + capacity, Values(), m_nCount * sizeof(Entry));
    }
    std::free(m_pHeap);
    m_pHeap = block;
    m_nCapacity = static_cast<std::uint32_t>(capacity);
}

void CRow::CopyColumnsFrom(const CRow& other)
{
    // Expects this row to be empty: columns are appended in the other row's order, which is
    // already ascending.
    if (other.m_nCount == 0)
        return;
    if (m_nCapacity < other.m_nCount)
        Grow(other.m_nCount);
    // The clones of the other row's placed holders fit one block.
    std::size_t placed = 0;
    for (const SHolderBlock* b = other.m_pHolders; b; b = b->pNext)
        placed += b->nUsed;
    if (placed)
        ReserveHolderBytes(placed);
    // These pointers stay valid through the loop because all column space was reserved above;
    // cloning touches only holder memory.
    unsigned int* ids = Ids();
    Entry* values = Values();
    for (std::size_t i = 0; i < other.m_nCount; ++i) {
        const KezAD::ADBase* value = other.GetValueAt(i);
        ids[m_nCount] = other.GetColumnIdAt(i);
        values[m_nCount] = value ? CloneEntry(*value) : 0;
        // Counting after each stored entry means that if a later clone throws, the count covers
        // just the finished columns.
        ++m_nCount;
    }
}

KezAD::ADBase* CRow::GetValue(unsigned int columnId, bool* isNull) const
{
    const std::size_t index = FindIndex(columnId);
    if (index == kNotFound)
        return nullptr;
    KezAD::ADBase* value = GetValueAt(index);
    // For a missing column the function has already returned, leaving isNull unwritten.
    if (isNull)
        *isNull = !value || value->IsNull();
    return value;
}

KezAD::ADBase* CRow::SetValue(unsigned int columnId, const KezAD::ADBase& source, bool* changed,
                              KezAD::ADBase* previous)
{
    // A null covers both a missing column and one kept without a holder.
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
    // Ownership passes in either case, so the caller must not use value after a false result. A
    // null value is accepted and gives a column without a holder.
    if (FindIndex(columnId) != kNotFound) {
        delete value;
        return false;
    }
    InsertEntry(columnId, EntryOf(value, false));
    return true;
}

void CRow::InsertEntry(unsigned int columnId, Entry entry)
{
    // The id must be missing. With ids 1, 4, 7 and a new id 5, position is 2 and tail is 1, so 7
    // moves up one slot in both arrays.
    std::size_t position = 0;
    const unsigned int* ids = Ids();
    while (position < m_nCount && ids[position] < columnId)
        ++position;
    if (m_nCount == m_nCapacity)
        Grow(m_nCount + 1);
    // Grow may have replaced the block, so the addresses are fetched again; position still holds
    // as the order is unchanged.
    unsigned int* mids = Ids();
    Entry* values = Values();
    const std::size_t tail = m_nCount - position;
    std::memmove(mids + position + 1, mids + position, tail * sizeof(unsigned int));
    std::memmove(values + position + 1, values + position, tail * sizeof(Entry));
    mids[position] = columnId;
    values[position] = entry;
    ++m_nCount;
}

void CRow::ReplaceValue(unsigned int columnId, KezAD::ADBase* value)
{
    const std::size_t index = FindIndex(columnId);
    if (index == kNotFound) {
        InsertValue(columnId, value);
        return;
    }
    Entry* values = Values();
    DestroyEntry(values[index]);
    values[index] = EntryOf(value, false);
}

KezAD::ADBase* CRow::SetOrAddValue(unsigned int columnId, const KezAD::ADBase& value, bool* existed, bool replace,
                                   bool* changed, KezAD::ADBase* previous)
{
    // Cloning before any change means a null clone leaves the row and the out-parameters
    // untouched.
    KezAD::ADBase* clone = value.Clone();
    if (!clone)
        return nullptr;
    const std::size_t index = FindIndex(columnId);
    if (index == kNotFound) {
        if (changed)
            *changed = true;
        // A newly added column has no earlier value, so previous receives the new one.
        if (previous)
            previous->Assign(*clone);
        InsertValue(columnId, clone);
        if (existed)
            *existed = false;
        return clone;
    }
    KezAD::ADBase* stored = GetValueAt(index);
    if (!stored) {
        // A column kept without a holder takes the clone.
        Values()[index] = EntryOf(clone, false);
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
    // The stored holder took over the value or kept its own, so the clone is no longer needed.
    delete clone;
    return stored;
}

bool CRow::AddHolder(unsigned int columnId, const KezAD::ADBase& holder)
{
    if (FindIndex(columnId) != kNotFound)
        return FindValue(columnId) != nullptr;
    // The clone is made only for a missing column; a present one is left as it is.
    const Entry clone = CloneEntry(holder);
    if (!clone)
        return false;
    InsertPlaced(columnId, clone);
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
    Entry* values = Values();
    // The entry is saved before the shift overwrites it. Removing 4 from ids 1, 4, 7 moves one
    // column, 7, down to index 1.
    const Entry removed = values[index];
    const std::size_t tail = m_nCount - index - 1;
    std::memmove(ids + index, ids + index + 1, tail * sizeof(unsigned int));
    std::memmove(values + index, values + index + 1, tail * sizeof(Entry));
    --m_nCount;
    DestroyEntry(removed);
    return true;
}

void CRow::RemoveAll()
{
    const Entry* values = Values();
    for (std::size_t i = 0; i < m_nCount; ++i)
        DestroyEntry(values[i]);
    m_nCount = 0;
    ReleaseHolderBlocks(true);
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
            InsertPlaced(id, CloneEntry(*theirs));
            result = true;
            continue;
        }
        KezAD::ADBase* mine = GetValueAt(index);
        if (!mine) {
            Values()[index] = CloneEntry(*theirs);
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
                // Removal slides the next column into index i, so i advances only when a column
                // stays.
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
    // An empty other equals only an empty row. Otherwise extra columns here are ignored: a row
    // with columns 1 and 2 equals one holding just an equal column 1, but not the other way round.
    // IsEqualInKey depends on this.
    if (other.m_nCount == 0)
        return m_nCount == 0;
    for (std::size_t i = 0; i < other.m_nCount; ++i) {
        const std::size_t index = FindIndex(other.GetColumnIdAt(i));
        if (index == kNotFound)
            return false;
        if (!KezAD::IsEqual(GetValueAt(index), other.GetValueAt(i), KezAD::GetPlainEqualizer()))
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
        const KezAD::ADBase* mine = GetValueAt(index);
        // The first differing column decides; equal ones pass on to the next. Values 5, 3 against
        // 5, 4 tie on the first column and are less on the second.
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
        // Key columns the source lacks are skipped, and those already in target keep their value.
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
    // With stopAtNull set, reaching a null key value in other gives false instead of comparing it.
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
        // Texts are joined in ascending id order without a separator.
        text += KezAD::GetText(GetValueAt(index), part, KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter());
    }
    return text;
}
