/*
 * Keeps a row's columns sorted by id, with one slot per column. Low ids are bits of a mask, higher
 * ids stand in a sorted array behind them, and a column's index is its rank over both. A slot is
 * empty, describes a plain cell or a holder object in the row's space, or points into a table of
 * far entries. Memory comes from one space, then from chained blocks, and finally from the heap,
 * and is given back as a whole once the holders are destroyed. Reading builds temporary holders
 * over cells, while GetValue turns a cell into a stored holder.
 */
#include "base/abstractdata/Row.h"

#include "base/abstractdata/ADPolicies.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

namespace KezAD::detail {

// Entry 0 stays null because registration starts at 1, so kind 0 can mean "no kind".
const SRowCellKind* g_apRowCellKinds[kMaxRowCellKinds] = {};
alignas(16) const unsigned char g_aRowZeroCell[kRowCellViewBytes] = {};

// Returns 0 once the table is full; InsertCell refuses that kind, so its caller has to store the
// value in another way.
std::uint16_t RegisterRowCellKind(const SRowCellKind* kind)
{
    static std::mutex s_mutex;
    static std::size_t s_nCount = 1;
    const std::lock_guard<std::mutex> lock(s_mutex);
    if (s_nCount == kMaxRowCellKinds)
        return 0;
    g_apRowCellKinds[s_nCount] = kind;
    return static_cast<std::uint16_t>(s_nCount++);
}

} // namespace KezAD::detail

namespace {

// The space of a row that did not say how much it needs; the least block after a space.
constexpr std::size_t kFirstSpaceBytes = 256;
constexpr std::size_t kFirstBlockBytes = 128;

// Rounds up to a multiple of the pointer size: with 8-byte pointers 13 becomes 16, and 16 stays
// 16.
std::size_t RoundUp(std::size_t size)
{
    return (size + alignof(void*) - 1) & ~(alignof(void*) - 1);
}

// Moves the elements bytewise, so T must be trivially copyable. The old array is freed only after
// the new one exists; if the allocation fails, the caller's pointer is still valid.
template <class T> T* GrowArray(T* array, std::size_t count, std::size_t capacity)
{
    auto* grown = static_cast<T*>(std::malloc(capacity * sizeof(T)));
    if (!grown)
        throw std::bad_alloc();
    if (count)
        std::memcpy(grown, array, count * sizeof(T));
    std::free(array);
    return grown;
}

} // namespace

// The header of a malloc'ed block; the bytes handed out follow it directly. Blocks are chained
// newest first.
struct CRow::SHolderBlock
{
    SHolderBlock* pNext;
    std::uint32_t nUsed;
    std::uint32_t nCapacity;

    unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(this + 1); }
};

// Lets a holder's CloneInPlace take its memory from the row. Allocate may return null, in which
// case CloneSlot falls back to a clone on the heap.
class CRow::CPlacement final : public KezAD::ADPlacement
{
public:
    explicit CPlacement(CRow& row) : m_row(row) {}
    void* Allocate(std::size_t size, std::size_t alignment) override { return m_row.AllocateHolder(size, alignment); }

private:
    CRow& m_row;
};

// The holder a comparison or a text reads: the stored one, or one over the cell built
// in the view and ended with it, so that reading builds no holder in the row.
class CRow::CValueView
{
public:
    // The built holder lives in this object's own buffer and reads the row's cell, so the view
    // must not outlast either the cell or a change to it. A column without a holder leaves the
    // pointer null.
    CValueView(const CRow& row, std::size_t index)
    {
        SCell cell;
        if (row.CellAt(index, cell)) {
            m_pHolder = KezAD::detail::g_apRowCellKinds[cell.kind]->makeHolder(m_aBytes, cell.pValue, cell.bNull);
            m_bBuilt = true;
        } else {
            m_pHolder = row.HolderAt(index);
        }
    }
    CValueView(const CValueView&) = delete;
    CValueView& operator=(const CValueView&) = delete;
    ~CValueView()
    {
        // Only a holder built here is ended, and by its destructor alone, because its memory is a
        // member. A stored holder still belongs to the row.
        if (m_bBuilt)
            m_pHolder->~ADBase();
    }
    const KezAD::ADBase* Get() const { return m_pHolder; }

private:
    alignas(void*) unsigned char m_aBytes[KezAD::detail::kRowCellViewBytes];
    KezAD::ADBase* m_pHolder = nullptr;
    bool m_bBuilt = false;
};

// ---- Index ----

CRow::SOverflow& CRow::Overflow()
{
    // Created on first need, so a row with few columns, low ids and holders that fit its space
    // does without this allocation.
    if (!m_pOverflow)
        m_pOverflow = new SOverflow();
    return *m_pOverflow;
}

// Wide ids rank behind all mask ids. With three bits set and the wide ids 100 and 200, id 200 has
// index 3 + 1 = 4.
std::size_t CRow::FindWideIndex(unsigned int columnId) const
{
    if (!m_pOverflow || m_pOverflow->nWideCount == 0)
        return kNotFound;
    const unsigned int* begin = m_pOverflow->pWideIds;
    const unsigned int* end = begin + m_pOverflow->nWideCount;
    const unsigned int* found = std::lower_bound(begin, end, columnId);
    if (found == end || *found != columnId)
        return kNotFound;
    return CountBits(m_nMask) + static_cast<std::size_t>(found - begin);
}

// Here kNotFound means that the id is already present and must not be inserted again. With three
// mask bits and the wide ids 100 and 200, id 150 goes to position 4.
std::size_t CRow::WideInsertPosition(unsigned int columnId) const
{
    const std::size_t small = CountBits(m_nMask);
    if (!m_pOverflow || m_pOverflow->nWideCount == 0)
        return small;
    const unsigned int* begin = m_pOverflow->pWideIds;
    const unsigned int* end = begin + m_pOverflow->nWideCount;
    const unsigned int* found = std::lower_bound(begin, end, columnId);
    if (found != end && *found == columnId)
        return kNotFound;
    return small + static_cast<std::size_t>(found - begin);
}

// The index must be below the column count. For a mask id the lowest set bit is cleared index
// times: with ids 0, 3 and 5 set, index 2 clears bits 0 and 3 and finds 5.
unsigned int CRow::GetColumnIdAt(std::size_t index) const
{
    const std::size_t small = CountBits(m_nMask);
    if (index >= small)
        return m_pOverflow->pWideIds[index - small];
    std::uint64_t mask = m_nMask;
    for (std::size_t i = 0; i < index; ++i)
        mask &= mask - 1;
    return static_cast<unsigned int>(std::countr_zero(mask));
}

// Copies from wherever the slots are now, inline or on the heap, before the old heap array is
// freed. Slot references and pointers taken earlier are invalid afterwards.
void CRow::GrowSlots(std::size_t capacity)
{
    SOverflow& overflow = Overflow();
    auto* slots = static_cast<Slot*>(std::malloc(capacity * sizeof(Slot)));
    if (!slots)
        throw std::bad_alloc();
    if (m_nCount)
        std::memcpy(slots, Slots(), m_nCount * sizeof(Slot));
    std::free(overflow.pSlots);
    overflow.pSlots = slots;
    overflow.nSlotCapacity = static_cast<std::uint32_t>(capacity);
}

// Allocates exactly the count asked for. A caller that knows its number of columns thereby avoids
// repeated growth, and the slots do not move while it fills them.
void CRow::ReserveColumns(std::size_t count)
{
    const std::size_t capacity = m_pOverflow && m_pOverflow->pSlots ? m_pOverflow->nSlotCapacity : kInlineSlots;
    if (count <= capacity)
        return;
    if (count > std::numeric_limits<std::uint16_t>::max())
        throw std::length_error("too many row columns");
    GrowSlots(count);
}

// The position must come from the insert search for this same id. All steps that can throw come
// before the mask, the ids or the count change, so after an exception the row still describes its
// former columns.
void CRow::InsertSlotAt(std::size_t position, unsigned int columnId, Slot slot)
{
    const std::size_t capacity = m_pOverflow && m_pOverflow->pSlots ? m_pOverflow->nSlotCapacity : kInlineSlots;
    if (m_nCount == capacity) {
        if (m_nCount == std::numeric_limits<std::uint16_t>::max())
            throw std::length_error("too many row columns");
        // Grows by half, up to the limit of the 16-bit count: 40000 becomes 60000, and then 65535
        // instead of 90000.
        GrowSlots(std::min<std::size_t>(capacity + capacity / 2, std::numeric_limits<std::uint16_t>::max()));
    }
    if (columnId >= kMaskIds) {
        SOverflow& overflow = Overflow();
        if (overflow.nWideCount == overflow.nWideCapacity) {
            const std::size_t grown = overflow.nWideCapacity ? overflow.nWideCapacity * 2 : 4;
            overflow.pWideIds = GrowArray(overflow.pWideIds, overflow.nWideCount, grown);
            overflow.nWideCapacity = static_cast<std::uint32_t>(grown);
        }
        // The position counts mask ids too; taking them off gives the place in the wide array.
        const std::size_t wide = position - CountBits(m_nMask);
        unsigned int* ids = overflow.pWideIds;
        std::memmove(ids + wide + 1, ids + wide, (overflow.nWideCount - wide) * sizeof(unsigned int));
        ids[wide] = columnId;
        ++overflow.nWideCount;
    } else {
        // One more mask bit raises the index of every later column by one, which the slot move
        // below matches.
        m_nMask |= std::uint64_t{1} << columnId;
    }
    Slot* slots = Slots();
    if (const std::size_t tail = m_nCount - position)
        std::memmove(slots + position + 1, slots + position, tail * sizeof(Slot));
    slots[position] = slot;
    ++m_nCount;
}

// Takes the column out of the index without destroying its value. The caller must read the slot
// beforehand and destroy it, as RemoveValue does.
void CRow::RemoveAt(std::size_t index)
{
    const std::size_t small = CountBits(m_nMask);
    if (index >= small) {
        SOverflow& overflow = *m_pOverflow;
        const std::size_t wide = index - small;
        unsigned int* ids = overflow.pWideIds;
        std::memmove(ids + wide, ids + wide + 1, (overflow.nWideCount - wide - 1) * sizeof(unsigned int));
        --overflow.nWideCount;
    } else {
        // The id is looked up from the mask before its bit is cleared.
        m_nMask &= ~(std::uint64_t{1} << GetColumnIdAt(index));
    }
    Slot* slots = Slots();
    std::memmove(slots + index, slots + index + 1, (m_nCount - index - 1) * sizeof(Slot));
    --m_nCount;
}

// ---- Holder memory ----

void* CRow::AllocateInSpace(std::size_t size)
{
    // Keeping each size a multiple of the pointer size keeps the next offset aligned.
    size = RoundUp(size);
    if (!m_pSpace) {
        const std::size_t capacity = std::max(kFirstSpaceBytes, size);
        // Null here means only that the space cannot serve the request; AllocateHolder then tries
        // a block.
        if (capacity > kMaxHolderBytes)
            return nullptr;
        m_pSpace = static_cast<unsigned char*>(std::malloc(capacity));
        if (!m_pSpace)
            throw std::bad_alloc();
        m_bOwnSpace = true;
        m_nSpaceUsed = 0;
        m_nSpaceCapacity = static_cast<std::uint16_t>(capacity);
    }
    // The space is handed out front to back, and single pieces do not come back. It starts again
    // at zero when all columns are removed.
    if (static_cast<std::size_t>(m_nSpaceCapacity - m_nSpaceUsed) < size)
        return nullptr;
    void* memory = m_pSpace + m_nSpaceUsed;
    m_nSpaceUsed = static_cast<std::uint16_t>(m_nSpaceUsed + size);
    return memory;
}

// Returns null for a stricter alignment than a pointer's or once the row's byte limit is reached.
// Callers must treat that as "store it elsewhere", whereas a failed malloc throws.
void* CRow::AllocateHolder(std::size_t size, std::size_t alignment)
{
    if (alignment > alignof(void*))
        return nullptr;
    if (void* memory = AllocateInSpace(size))
        return memory;
    size = RoundUp(size);
    SOverflow& overflow = Overflow();
    SHolderBlock* block = overflow.pBlocks;
    // Only the newest block is tried; what is left in older ones stays unused.
    if (!block || block->nCapacity - block->nUsed < size) {
        std::size_t total = m_nSpaceCapacity;
        for (const SHolderBlock* b = overflow.pBlocks; b; b = b->pNext)
            total += b->nCapacity;
        // A new block is as large as all memory so far, capped at half the limit but at least 128
        // bytes and the size needed. A 256-byte space is thus followed by blocks of 256 and 512
        // bytes while the cap allows it.
        std::size_t capacity = std::max(std::min(total, kMaxHolderBytes / 2), std::max(kFirstBlockBytes, size));
        // Near the limit the generous size is given up for the exact one before the request is
        // refused.
        if (total + capacity > kMaxHolderBytes) {
            capacity = size;
            if (total + capacity > kMaxHolderBytes)
                return nullptr;
        }
        static_assert(sizeof(SHolderBlock) % alignof(void*) == 0);
        block = static_cast<SHolderBlock*>(std::malloc(sizeof(SHolderBlock) + capacity));
        if (!block)
            throw std::bad_alloc();
        block->pNext = overflow.pBlocks;
        block->nUsed = 0;
        block->nCapacity = static_cast<std::uint32_t>(capacity);
        overflow.pBlocks = block;
    }
    void* memory = block->Bytes() + block->nUsed;
    block->nUsed += static_cast<std::uint32_t>(size);
    return memory;
}

// Does nothing once the row has a space. An estimate that is too low or cut at the limit does no
// harm to correctness, since later requests go on to blocks.
void CRow::ReserveHolderBytes(std::size_t bytes)
{
    if (m_pSpace || bytes == 0)
        return;
    const std::size_t capacity = std::min(RoundUp(bytes), kMaxHolderBytes);
    m_pSpace = static_cast<unsigned char*>(std::malloc(capacity));
    if (!m_pSpace)
        throw std::bad_alloc();
    m_bOwnSpace = true;
    m_nSpaceUsed = 0;
    m_nSpaceCapacity = static_cast<std::uint16_t>(capacity);
}

// The slot records an index and not an address, so the table may move when it grows. References
// obtained from FarEntry do not survive a call to this method.
CRow::Slot CRow::AddFar(Entry entry)
{
    SOverflow& overflow = Overflow();
    std::size_t index = overflow.nFarCount;
    // Freed entries are searched for only when the table is full, which keeps the usual append
    // cheap.
    if (overflow.nFarCount == overflow.nFarCapacity) {
        // A removed column's entry is free for reuse.
        index = std::find(overflow.pFar, overflow.pFar + overflow.nFarCount, Entry{0}) - overflow.pFar;
        if (index == overflow.nFarCount) {
            const std::size_t grown = overflow.nFarCapacity ? overflow.nFarCapacity * 2 : 4;
            // The index is stored in the slot's offset field, so the table must stay below what
            // that field can express.
            if (grown >= kMaxSpaceBytes)
                throw std::length_error("too many row columns");
            overflow.pFar = GrowArray(overflow.pFar, overflow.nFarCount, grown);
            overflow.nFarCapacity = static_cast<std::uint32_t>(grown);
        }
    }
    overflow.pFar[index] = entry;
    // Reusing a freed entry leaves the count as it is.
    if (index == overflow.nFarCount)
        ++overflow.nFarCount;
    return MakeSlot(kSlotFar, index);
}

CRow::Entry CRow::FarEntry(Slot slot) const
{
    return m_pOverflow->pFar[SlotOffset(slot)];
}

CRow::Entry& CRow::FarEntry(Slot slot)
{
    return m_pOverflow->pFar[SlotOffset(slot)];
}

// Takes over the holder even on failure: if no table entry can be made, the holder is destroyed
// before the exception goes on. The placed flag says whether its memory belongs to the row or to
// the heap.
CRow::Slot CRow::SlotOfHolder(KezAD::ADBase* holder, bool placed)
{
    if (placed && IsInSpace(holder))
        return MakeSlot(kSlotHolder, static_cast<std::size_t>(reinterpret_cast<unsigned char*>(holder) - m_pSpace));
    try {
        return AddFar(EntryOf(holder, placed));
    } catch (...) {
        DestroyEntry(EntryOf(holder, placed));
        throw;
    }
}

// Zero entries and cells have nothing to destroy. A placed holder gets its destructor call only,
// because its bytes belong to the space or a block; any other is deleted.
void CRow::DestroyEntry(Entry entry)
{
    if (!entry || (entry & kCell))
        return;
    KezAD::ADBase* holder = HolderOf(entry);
    if (entry & kPlaced)
        holder->~ADBase();
    else
        delete holder;
}

// Ends the value but leaves the slot itself unchanged, so the caller must remove or overwrite it.
// Cells and empty slots need no action.
void CRow::DestroySlot(Slot slot)
{
    switch (slot & kSlotType) {
    case kSlotHolder:
        reinterpret_cast<KezAD::ADBase*>(m_pSpace + SlotOffset(slot))->~ADBase();
        break;
    case kSlotFar: {
        Entry& entry = FarEntry(slot);
        // Zeroing the entry marks it free for AddFar.
        DestroyEntry(std::exchange(entry, 0));
        break;
    }
    default:
        break;
    }
}

// Frees memory without running destructors, so RemoveAll must have come first if there are
// columns. Borrowed space stays attached and merely counts as unused again.
void CRow::ReleaseStorage() noexcept
{
    if (m_pOverflow) {
        SHolderBlock* block = m_pOverflow->pBlocks;
        // The next pointer is read while exchange's arguments are evaluated, before the block is
        // freed.
        while (block)
            std::free(std::exchange(block, block->pNext));
        std::free(m_pOverflow->pSlots);
        std::free(m_pOverflow->pWideIds);
        std::free(m_pOverflow->pFar);
        delete std::exchange(m_pOverflow, nullptr);
    }
    if (m_bOwnSpace) {
        std::free(m_pSpace);
        m_pSpace = nullptr;
        m_bOwnSpace = false;
        m_nSpaceCapacity = 0;
    }
    m_nSpaceUsed = 0;
}

// ---- Cells ----

bool CRow::FarCellAt(Slot slot, SCell& cell) const
{
    // Returns false for an entry that refers to a holder. For a cell, the address, the kind and
    // the null flag are unpacked from the one entry.
    const Entry entry = FarEntry(slot);
    if (!(entry & kCell))
        return false;
    cell = {reinterpret_cast<void*>(entry & kCellAddress), static_cast<std::uint16_t>(entry >> kCellKindShift),
            (entry & kCellNull) != 0, false};
    return true;
}

// A cell inside the space keeps its kind and null flag in the slot, any other in a far entry. The
// result kSlotEmpty means that the memory cannot be described, and callers treat it as a failed
// allocation.
CRow::Slot CRow::CellSlotAt(void* memory, std::uint16_t kind, bool null)
{
    if (IsInSpace(memory))
        return MakeSlot(kSlotCell, static_cast<std::size_t>(static_cast<unsigned char*>(memory) - m_pSpace)) |
               (static_cast<Slot>(kind) << kSlotKindShift) | (null ? kSlotNull : 0);
    const Entry address = reinterpret_cast<Entry>(memory);
    // Addresses beyond 48 bits do not fit the entry; the memory stays unused.
    if (address & ~kCellAddress)
        return kSlotEmpty;
    return AddFar(address | kCell | (null ? kCellNull : 0) | (static_cast<Entry>(kind) << kCellKindShift));
}

// A zero cell is a slot without memory; this gives it real bytes. On a null return the slot is
// unchanged and still reads as zero.
void* CRow::GiveZeroCellBytes(std::size_t index)
{
    const Slot slot = Slots()[index];
    const auto kind = static_cast<std::uint16_t>((slot >> kSlotKindShift) & kSlotKindBits);
    const std::size_t bytes = KezAD::detail::g_apRowCellKinds[kind]->cellBytes;
    void* memory = AllocateHolder(bytes, alignof(void*));
    if (!memory)
        return nullptr;
    // The new bytes must hold the same value that the slot stood for.
    std::memset(memory, 0, bytes);
    const Slot placed = CellSlotAt(memory, kind, (slot & kSlotNull) != 0);
    if (placed == kSlotEmpty)
        return nullptr;
    Slots()[index] = placed;
    return memory;
}

// The column must be a cell. The null flag is cleared where it is kept: in the far entry or in the
// slot itself.
void CRow::MarkCellSet(std::size_t index)
{
    Slot& slot = Slots()[index];
    if ((slot & kSlotType) == kSlotFar)
        FarEntry(slot) &= ~kCellNull;
    else
        slot &= ~kSlotNull;
}

// A null source makes a null cell. On false no column has been added, so the caller can still
// insert the value in another form.
bool CRow::InsertCell(std::size_t position, unsigned int columnId, std::uint16_t kind, const void* source)
{
    if (kind == 0)
        return false;
    const KezAD::detail::SRowCellKind& cellKind = *KezAD::detail::g_apRowCellKinds[kind];
    // Null and all-zero values need no bytes: a number 0 costs just its slot. Kinds marked as
    // references are left out and get memory even then. The null test comes first because the
    // source is read after it.
    if (!cellKind.reference && (!source || KezAD::detail::IsZeroRowCell(source, cellKind.valueBytes))) {
        InsertSlotAt(position, columnId, MakeZeroCellSlot(kind, !source));
        return true;
    }
    void* cell = AllocateHolder(cellKind.cellBytes, alignof(void*));
    if (!cell)
        return false;
    const Slot slot = CellSlotAt(cell, kind, !source);
    if (slot == kSlotEmpty)
        return false;
    if (source)
        std::memcpy(cell, source, cellKind.valueBytes);
    try {
        InsertSlotAt(position, columnId, slot);
    } catch (...) {
        // Frees the far entry, if there is one; the cell's bytes stay used until all columns are
        // removed.
        DestroySlot(slot);
        throw;
    }
    return true;
}

// Expects a cell or a far slot. A cell is converted once: the slot or entry then refers to the new
// holder, and later calls find that one. Although const, this may allocate and throw.
KezAD::ADBase* CRow::FarOrCellHolderAt(std::size_t index) const
{
    CRow& self = const_cast<CRow&>(*this);
    Slot& slot = self.Slots()[index];
    SCell cell;
    if (!CellAt(index, cell))
        return HolderOf(FarEntry(slot));
    // Building the holder changes how the column is stored, not what it holds.
    const KezAD::detail::SRowCellKind& kind = *KezAD::detail::g_apRowCellKinds[cell.kind];
    // Allocating holder memory does not move the slots, so the slot reference above remains valid.
    // Without memory from the row the holder is recorded as not placed, and so is later deleted.
    void* memory = self.AllocateHolder(kind.holderBytes, alignof(void*));
    // A cell without bytes gives its holder a value of the holder's own.
    KezAD::ADBase* holder = cell.bZero && !cell.bNull ? kind.makeHolderOfCopy(memory, cell.pValue)
                                                      : kind.makeHolder(memory, cell.pValue, cell.bNull);
    // A far cell's entry is overwritten in place, so its slot keeps the same index.
    if ((slot & kSlotType) == kSlotFar) {
        self.FarEntry(slot) = EntryOf(holder, memory != nullptr);
    } else if (memory && self.IsInSpace(memory)) {
        slot = MakeSlot(kSlotHolder, static_cast<std::size_t>(static_cast<unsigned char*>(memory) - m_pSpace));
    } else {
        slot = self.SlotOfHolder(holder, memory != nullptr);
    }
    return holder;
}

// Tries the row's memory first and the heap next. An empty slot comes back if the holder yields no
// clone either way.
CRow::Slot CRow::CloneSlot(const KezAD::ADBase& holder)
{
    CPlacement placement(*this);
    if (KezAD::ADBase* clone = holder.CloneInPlace(placement))
        return SlotOfHolder(clone, true);
    KezAD::ADBase* clone = holder.Clone();
    return clone ? SlotOfHolder(clone, false) : kSlotEmpty;
}

// The offset must be that of the same holder in the other row, whose space has been copied here
// byte for byte. Those copied bytes are not a live object, so the clone is built over them without
// a destructor call.
CRow::Slot CRow::CloneSlotAt(const KezAD::ADBase& holder, std::size_t offset)
{
    // The clone has the holder's type and so its size: it fits where the holder was.
    class CAt final : public KezAD::ADPlacement
    {
    public:
        explicit CAt(void* memory) : m_pMemory(memory) {}
        // The memory is handed out once; a second request gets null and cannot overwrite the
        // first.
        void* Allocate(std::size_t, std::size_t) override { return std::exchange(m_pMemory, nullptr); }

    private:
        void* m_pMemory;
    };
    CAt placement(m_pSpace + offset);
    if (holder.CloneInPlace(placement))
        return MakeSlot(kSlotHolder, offset);
    KezAD::ADBase* clone = holder.Clone();
    return clone ? SlotOfHolder(clone, false) : kSlotEmpty;
}

// Makes the value in this row's memory but does not add a column. The caller owns the returned
// slot and must insert or destroy it.
CRow::Slot CRow::CopySlot(const CRow& other, std::size_t index)
{
    SCell cell;
    if (!other.CellAt(index, cell)) {
        const KezAD::ADBase* holder = other.HolderAt(index);
        return holder ? CloneSlot(*holder) : kSlotEmpty;
    }
    if (cell.bZero)
        return MakeZeroCellSlot(cell.kind, cell.bNull);
    const KezAD::detail::SRowCellKind& kind = *KezAD::detail::g_apRowCellKinds[cell.kind];
    if (void* copy = AllocateHolder(kind.cellBytes, alignof(void*))) {
        // A null cell carries only its flag over; its bytes need not have been written.
        if (!cell.bNull)
            std::memcpy(copy, cell.pValue, kind.cellBytes);
        const Slot slot = CellSlotAt(copy, cell.kind, cell.bNull);
        if (slot != kSlotEmpty)
            return slot;
    }
    // No room for the cell: a holder of its own with a copy of the value.
    const CValueView view(other, index);
    // The clone has to be made while the view, whose holder reads the other row's cell, still
    // exists.
    KezAD::ADBase* clone = view.Get()->Clone();
    return clone ? SlotOfHolder(clone, false) : kSlotEmpty;
}

// Takes over the slot. If the id is already present, the stored column wins and the new value is
// destroyed.
void CRow::InsertPlaced(unsigned int columnId, Slot slot)
{
    const std::size_t position = InsertPosition(columnId);
    if (position == kNotFound) {
        DestroySlot(slot);
        return;
    }
    InsertPlacedAt(position, columnId, slot);
}

// Takes over the slot even when it throws, so callers must not destroy it again.
void CRow::InsertPlacedAt(std::size_t position, unsigned int columnId, Slot slot)
{
    try {
        InsertSlotAt(position, columnId, slot);
    } catch (...) {
        DestroySlot(slot);
        throw;
    }
}

// ---- Construction ----

void CRow::UseSpace(SSpace space)
{
    // Ignored once the row has a space or columns, since their offsets refer to the present space.
    if (m_pSpace || m_nCount || space.nBytes < alignof(void*))
        return;
    m_pSpace = static_cast<unsigned char*>(space.pBytes);
    m_bOwnSpace = false;
    m_nSpaceUsed = 0;
    // The capacity is rounded down to whole pointers, so 100 bytes count as 96 with 8-byte
    // pointers. The space stays the caller's: it must be pointer-aligned and outlive its use by
    // the row.
    m_nSpaceCapacity = static_cast<std::uint16_t>(std::min(space.nBytes, kMaxHolderBytes) & ~(alignof(void*) - 1));
}

CRow::CRow(const CRow& other)
{
    CopyColumnsFrom(other);
}

CRow::CRow(CRow&& other) noexcept
{
    TakeColumnsFrom(other);
}

// This row must have no columns and no overflow data, because its index and pointers are
// overwritten. The other row ends up empty and can be filled again.
void CRow::TakeColumnsFrom(CRow& other) noexcept
{
    // Columns in the other row's own object cannot be handed over: they are copied.
    if (other.m_pSpace && !other.m_bOwnSpace) {
        CopyColumnsFrom(other);
        other.RemoveAll();
        return;
    }
    // A borrowed space is given up only if the other row brings one; otherwise it stays for later
    // columns.
    if (m_bOwnSpace || (m_pSpace && m_nSpaceUsed == 0 && other.m_pSpace)) {
        // This row's space stays unused in favour of the other row's.
        if (m_bOwnSpace)
            std::free(m_pSpace);
        m_pSpace = nullptr;
        m_bOwnSpace = false;
        m_nSpaceCapacity = 0;
    }
    if (other.m_pSpace) {
        // The memory changes its owner but not its address, so the offsets in slots and the
        // addresses in far entries remain valid.
        m_pSpace = std::exchange(other.m_pSpace, nullptr);
        m_bOwnSpace = other.m_bOwnSpace;
        m_nSpaceUsed = std::exchange(other.m_nSpaceUsed, 0);
        m_nSpaceCapacity = other.m_nSpaceCapacity;
        other.m_bOwnSpace = false;
        other.m_nSpaceCapacity = 0;
    }
    m_pOverflow = std::exchange(other.m_pOverflow, nullptr);
    m_nMask = std::exchange(other.m_nMask, 0);
    std::memcpy(m_aSlots, other.m_aSlots, sizeof(m_aSlots));
    m_nCount = std::exchange(other.m_nCount, 0);
}

CRow& CRow::operator=(const CRow& other)
{
    // Without this test, assigning a row to itself would remove the columns before they are
    // copied.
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
        // Handing over pointers would detach the borrowed space, so the values are copied instead.
        if (m_pSpace && !m_bOwnSpace) {
            // This row keeps its own space; the other row's columns are copied into it.
            CopyColumnsFrom(other);
            other.RemoveAll();
        } else {
            // TakeColumnsFrom overwrites the overflow pointer, so this row's storage has to be
            // freed before.
            ReleaseStorage();
            TakeColumnsFrom(other);
        }
    }
    return *this;
}

CRow::~CRow()
{
    // The holders are destroyed first, while the memory that contains them still exists.
    RemoveAll();
    ReleaseStorage();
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

// Expects a row without columns, as slots are written from index 0. If a copy throws, the count
// and the mask cover just the finished columns, so a later RemoveAll touches no unfinished one.
void CRow::CopyColumnsFrom(const CRow& other)
{
    if (other.m_nCount == 0)
        return;
    // Reserving first guarantees a place for every slot that the loop writes directly.
    ReserveColumns(other.m_nCount);
    // The copies of the other row's cells and placed holders fit one space.
    if (!m_pSpace) {
        std::size_t used = other.m_nSpaceUsed;
        if (other.m_pOverflow) {
            // The other row's blocks are counted too, so what was spread over several blocks can
            // come together here.
            for (const SHolderBlock* b = other.m_pOverflow->pBlocks; b; b = b->pNext)
                used += b->nUsed;
        }
        ReserveHolderBytes(used);
    }
    // An empty space takes the other row's space as it stands: its cells are copies
    // then, and its holders are cloned over their own bytes at the same offsets.
    const bool wholeSpace = m_nCount == 0 && m_pSpace && m_nSpaceUsed == 0 && other.m_nSpaceUsed > 0 &&
                            other.m_nSpaceUsed <= m_nSpaceCapacity;
    if (wholeSpace) {
        std::memcpy(m_pSpace, other.m_pSpace, other.m_nSpaceUsed);
        // Set before the loop, so that memory needed for far columns is taken behind the copied
        // bytes.
        m_nSpaceUsed = other.m_nSpaceUsed;
    }
    // The index is copied as it stands, column by column so that it always describes
    // the columns copied so far.
    std::size_t i = 0;
    // Clearing the lowest bit each round visits the ids in ascending order, in step with the slot
    // index i.
    for (std::uint64_t bits = other.m_nMask; bits; bits &= bits - 1, ++i) {
        const Slot theirs = other.Slots()[i];
        Slot slot = theirs;
        // A far slot indexes the other row's table and has to be copied anew. A cell slot can stay
        // as it is, because its bytes lie at the same offset here.
        if (!wholeSpace || (theirs & kSlotType) == kSlotFar)
            slot = CopySlot(other, i);
        else if ((theirs & kSlotType) == kSlotHolder)
            slot = CloneSlotAt(*other.HolderAt(i), SlotOffset(theirs));
        Slots()[i] = slot;
        // Isolates the lowest set bit: from binary 1100 it takes 0100.
        m_nMask |= bits & (~bits + 1);
        ++m_nCount;
    }
    // Wide ids follow at the end in ascending order, so each insertion appends. They take new
    // memory even when the space was copied whole.
    for (; i < other.m_nCount; ++i)
        InsertPlacedAt(i, other.GetColumnIdAt(i), CopySlot(other, i));
}

// ---- Generic access ----

KezAD::ADBase* CRow::GetValue(unsigned int columnId, bool* isNull) const
{
    const std::size_t index = FindIndex(columnId);
    // For a missing column isNull is not written; for a column without a holder it becomes true.
    if (index == kNotFound)
        return nullptr;
    KezAD::ADBase* value = GetValueAt(index);
    if (isNull)
        *isNull = !value || value->IsNull();
    return value;
}

// Assigns to an existing holder and does not add a column. If there is no holder, changed becomes
// false and previous is left as it was.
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

// Takes ownership in every case: a value for an id that is already present is deleted. A null
// value adds a column without a holder.
bool CRow::InsertValue(unsigned int columnId, KezAD::ADBase* value)
{
    const std::size_t position = InsertPosition(columnId);
    if (position == kNotFound) {
        delete value;
        return false;
    }
    InsertPlacedAt(position, columnId, value ? SlotOfHolder(value, false) : kSlotEmpty);
    return true;
}

// Takes ownership of the value and adds the column if it is missing. The old holder is destroyed,
// so pointers to it become invalid; a null value leaves the column without a holder.
void CRow::ReplaceValue(unsigned int columnId, KezAD::ADBase* value)
{
    const std::size_t index = FindIndex(columnId);
    if (index == kNotFound) {
        InsertValue(columnId, value);
        return;
    }
    Slot& slot = Slots()[index];
    // The slot is emptied before its value is destroyed, so a failure while storing the new one
    // leaves a valid empty column.
    DestroySlot(std::exchange(slot, kSlotEmpty));
    if (value)
        Slots()[index] = SlotOfHolder(value, false);
}

// Returns the holder that the row keeps, or null, with nothing changed, if the value cannot be
// cloned. Where no earlier holder exists, previous receives the new value.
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
    KezAD::ADBase* stored = GetValueAt(index);
    if (!stored) {
        // A column kept without a holder takes the clone.
        Slots()[index] = SlotOfHolder(clone, false);
        if (changed)
            *changed = true;
        if (previous)
            previous->Assign(*clone);
        if (existed)
            *existed = true;
        return clone;
    }
    // Without replace the stored value stays and changed is not written, so callers should set it
    // beforehand.
    if (replace)
        stored->Assign(*clone, changed, previous);
    else if (previous)
        previous->Assign(*stored);
    if (existed)
        *existed = true;
    delete clone;
    return stored;
}

// Does not overwrite: a column that is already there keeps its value, and the result is still
// true.
bool CRow::AddHolder(unsigned int columnId, const KezAD::ADBase& holder)
{
    const std::size_t position = InsertPosition(columnId);
    if (position == kNotFound)
        return HasColumn(columnId);
    const Slot clone = CloneSlot(holder);
    if (clone == kSlotEmpty)
        return false;
    InsertPlacedAt(position, columnId, clone);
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
    // Read before RemoveAt, which moves the following slots over this one.
    const Slot removed = Slots()[index];
    RemoveAt(index);
    DestroySlot(removed);
    return true;
}

// Destroys the values and frees the blocks, but keeps the space and the slot, id and far arrays
// for the next filling.
void CRow::RemoveAll()
{
    const Slot* slots = Slots();
    for (std::size_t i = 0; i < m_nCount; ++i)
        DestroySlot(slots[i]);
    m_nCount = 0;
    m_nMask = 0;
    if (m_pOverflow) {
        // The blocks go only after the loop above, because placed holders live in them.
        SHolderBlock* block = std::exchange(m_pOverflow->pBlocks, nullptr);
        while (block)
            std::free(std::exchange(block, block->pNext));
        m_pOverflow->nWideCount = 0;
        m_pOverflow->nFarCount = 0;
    }
    m_nSpaceUsed = 0;
}

// Takes over differing and missing columns and tells whether anything changed. A column without a
// value ends the update with false, whatever was taken over before it.
bool CRow::UpdateFrom(const CRow& other, bool removeMissing)
{
    if (&other == this)
        return false;
    bool result = false;
    for (std::size_t i = 0; i < other.m_nCount; ++i) {
        if (other.Slots()[i] == kSlotEmpty)
            return false;
        const unsigned int id = other.GetColumnIdAt(i);
        const std::size_t index = FindIndex(id);
        if (index == kNotFound) {
            InsertPlaced(id, CopySlot(other, i));
            result = true;
            continue;
        }
        if (Slots()[index] == kSlotEmpty) {
            Slots()[index] = CopySlot(other, i);
            result = true;
            continue;
        }
        const CValueView theirs(other, i);
        bool differs = false;
        {
            // This view ends before GetValueAt below, which may replace the viewed cell by a
            // stored holder.
            const CValueView mine(*this, index);
            differs = !KezAD::IsEqual(mine.Get(), theirs.Get(), KezAD::GetPlainEqualizer());
        }
        if (differs) {
            GetValueAt(index)->Assign(*theirs.Get());
            result = true;
        }
    }
    if (removeMissing) {
        // After a removal the next column moves to index i, so i advances only when the column
        // stays.
        for (std::size_t i = 0; i < m_nCount;) {
            if (Slots()[i] == kSlotEmpty)
                return false;
            if (!other.HasColumn(GetColumnIdAt(i))) {
                RemoveValue(GetColumnIdAt(i));
                result = true;
            } else {
                ++i;
            }
        }
    }
    return result;
}

// One-sided: extra columns of this row are ignored unless the other row is empty. A row with
// columns 1 and 2 can equal one with column 1, but not the other way round; IsEqualInKey depends
// on this.
bool CRow::IsEqual(const CRow& other) const
{
    if (other.m_nCount == 0)
        return m_nCount == 0;
    for (std::size_t i = 0; i < other.m_nCount; ++i) {
        const std::size_t index = FindIndex(other.GetColumnIdAt(i));
        if (index == kNotFound)
            return false;
        const CValueView mine(*this, index);
        const CValueView theirs(other, i);
        if (!KezAD::IsEqual(mine.Get(), theirs.Get(), KezAD::GetPlainEqualizer()))
            return false;
    }
    return true;
}

// Compares column by column in ascending id order of the other row, and the first difference
// decides. (5, 3) is less than (5, 7): the first column is equal, the second less. A column
// missing here gives false.
bool CRow::IsLess(const CRow& other, bool stopAtNull) const
{
    for (std::size_t i = 0; i < other.m_nCount; ++i) {
        const CValueView theirView(other, i);
        const KezAD::ADBase* theirs = theirView.Get();
        if (stopAtNull && (!theirs || theirs->IsNull()))
            return false;
        const std::size_t index = FindIndex(other.GetColumnIdAt(i));
        if (index == kNotFound)
            return false;
        const CValueView mineView(*this, index);
        const KezAD::ADBase* mine = mineView.Get();
        if (KezAD::IsLess(mine, theirs, KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser()))
            return true;
        // Neither less nor equal means greater, so later columns no longer matter.
        if (!KezAD::IsEqual(mine, theirs, KezAD::GetPlainEqualizer()))
            return false;
    }
    return false;
}

// Key ids missing from the source or already in the target are skipped. The target sorts its
// columns by id, whatever order the key lists them in.
void CRow::ExtractKeyColumns(const CRow& source, const CUniqueKeyOfRow& key, CRow& target)
{
    for (unsigned int id : key.GetKeyIds()) {
        const std::size_t index = source.FindIndex(id);
        if (index == kNotFound || target.FindIndex(id) != kNotFound)
            continue;
        target.InsertPlaced(id, target.CopySlot(source, index));
    }
}

bool CRow::IsEqualInKey(const CRow& other, const CUniqueKeyOfRow& key) const
{
    CRow keyColumns;
    ExtractKeyColumns(other, key, keyColumns);
    return IsEqual(keyColumns);
}

// The key columns are compared in id order, not key order, and a null in the other row's key ends
// the comparison with false.
bool CRow::IsLessInKey(const CRow& other, const CUniqueKeyOfRow& key) const
{
    CRow keyColumns;
    ExtractKeyColumns(other, key, keyColumns);
    return IsLess(keyColumns, true);
}

// Joins the texts of the key columns present, in key order and without a separator: "12" and "34"
// give "1234".
std::wstring CRow::GetKeyText() const
{
    // The first key column's text is written straight into the result.
    std::wstring text;
    std::wstring part;
    bool first = true;
    for (unsigned int id : GetUniqueKey().GetKeyIds()) {
        const std::size_t index = FindIndex(id);
        if (index == kNotFound)
            continue;
        const CValueView value(*this, index);
        std::wstring& out = first ? text : part;
        const std::wstring& got =
            KezAD::GetText(value.Get(), out, KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter());
        // The returned text may be the buffer passed in or another string, so the first one is
        // copied only if it is not already the result.
        if (!first)
            text += got;
        else if (&got != &text)
            text = got;
        first = false;
    }
    return text;
}
