#pragma once

// A row: columns, each a numeric column id with an owned KezAD value (AD.h), kept in
// ascending id order. The row owns its holders; a column may hold a null-state value,
// which is not the same as a missing column.
//
// Small plain values (ids, counts, times, UUIDs, sizes, checksums) and references added
// with AddReference are kept as bare cells in the row's holder block; the column's holder
// is built over the cell the first time FindValue, GetValueAt or GetColumnHolder asks for
// it, and stays from then on. Getters, setters and copies work on the cells directly.
// A plain value whose bytes are all zero, and a value cell without value, take no bytes:
// the column keeps its kind in its slot, and its getter reads a shared block of zeros,
// until it takes another value.
//
// A typed row is a key class and a full class (RowSpecialized.h):
//
//     // RowThing.h
//     class CRowThingPrimaryKey : public CRowSpecialized
//     {
//     public:
//         class CKey : public CUniqueKeyOfRow
//         {
//         public:
//             CKey() : CUniqueKeyOfRow({1}) {}
//         };
//         static const CKey& GetKey();              // function-local static in the .cpp
//         explicit CRowThingPrimaryKey(const CUUID& id) { AddColumn<CUUID>(1, id); }
//         const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
//         const CUUID& GetThingId() const { return GetColumn<CUUID>(1); }
//     };
//
//     class CRowThing : public CRowThingPrimaryKey
//     {
//     public:
//         CRow* CreateNew() const override { return new CRowThing(CUUID()); }
//         CRow* Clone() const override { return new CRowThing(*this); }
//         const std::wstring& GetName() const { return GetColumn<std::wstring>(2); }  // Get
//         bool AddName(const std::wstring& v) { return AddColumn(2, v); }           // Add
//         void SetOrAddName(const std::wstring& v) { SetOrAddColumn(2, v); }        // SetOrAdd
//         bool SetName(const std::wstring& v, bool* changed) { return SetColumn(2, v, changed); } // Set
//         bool HasName() const { return HasColumn(2); }                             // Has
//         bool AddTypeName(const ADpMT<std::wstring>* cached)                       // a reference column
//         {
//             return AddReference(4, cached);
//         }
//     };
//
// Rows are copied by Clone or the copy constructor (every holder cloned) and moved
// cheaply (the column storage is handed over; a row class keeping its columns in its
// own object copies them instead), so std::vector and std::sort of rows by value work.
// Rows have no lock: one thread uses a row at a time, also for reading, since FindValue
// may build a holder.

#include "base/abstractdata/AD.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

class CArchive;

namespace KezAD::detail {

// What a row needs to know of a value kept as a bare cell: the value type, the cell's
// size, and how to build the column's holder over the cell.
struct SRowCellKind
{
    const void* valueTypeId;
    std::uint32_t valueBytes;
    std::uint32_t cellBytes;   // valueBytes rounded up to a multiple of 8
    std::uint32_t holderBytes; // pointer-aligned
    bool reference;            // the cell holds a const T*, the holder is an ADp<T>
    // The holder over cell, built in memory (holderBytes) or, with memory null, on the heap.
    KezAD::ADBase* (*makeHolder)(void* memory, void* cell, bool null);
    // A holder with a copy of value in its own storage (value kinds only).
    KezAD::ADBase* (*makeHolderOfCopy)(void* memory, const void* value);
};

inline constexpr std::size_t kMaxRowCellKinds = 1024;
// Index 0 is no kind; RegisterRowCellKind gives 0 once every index is taken.
extern const SRowCellKind* g_apRowCellKinds[kMaxRowCellKinds];
std::uint16_t RegisterRowCellKind(const SRowCellKind* kind);

// Values kept as cells: copied by their bytes, nothing to end.
template <class T>
inline constexpr bool
    kRowCellValue = std::is_trivially_copyable_v<T>&& std::is_trivially_destructible_v<T>&& kADInline<T> &&
                    alignof(T) <= alignof(void*);

inline constexpr std::size_t kRowCellViewBytes = 64;

// What the cells that take no bytes read: zeros, in read-only memory.
alignas(16) extern const unsigned char g_aRowZeroCell[kRowCellViewBytes];

inline bool IsZeroRowCell(const void* value, std::size_t bytes)
{
    const auto* p = static_cast<const unsigned char*>(value);
    unsigned char bits = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        bits |= p[i];
    return bits == 0;
}

template <class T> KezAD::ADBase* MakeRowValueHolder(void* memory, void* cell, bool null)
{
    T* value = null ? nullptr : static_cast<T*>(cell);
    if (memory)
        return ::new (memory) AD<T>(ADAdoptValue{}, value);
    return new AD<T>(ADAdoptValue{}, value);
}

template <class T> KezAD::ADBase* MakeRowValueHolderOfCopy(void* memory, const void* value)
{
    const T& copy = *static_cast<const T*>(value);
    if (memory)
        return ::new (memory) AD<T>(copy);
    return new AD<T>(copy);
}

template <class T> KezAD::ADBase* MakeRowReferenceHolder(void* memory, void* cell, bool)
{
    const T* target = nullptr;
    std::memcpy(&target, cell, sizeof target);
    if (memory)
        return ::new (memory) ADp<T>(target);
    return new ADp<T>(target);
}

template <class T> std::uint16_t RowValueCellKind()
{
    static_assert(sizeof(AD<T>) <= kRowCellViewBytes && alignof(AD<T>) <= alignof(void*));
    static const SRowCellKind s_kind{ADValueTypeId<T>(),
                                     static_cast<std::uint32_t>(sizeof(T)),
                                     static_cast<std::uint32_t>((sizeof(T) + 7) & ~std::size_t(7)),
                                     static_cast<std::uint32_t>(sizeof(AD<T>)),
                                     false,
                                     &MakeRowValueHolder<T>,
                                     &MakeRowValueHolderOfCopy<T>};
    static const std::uint16_t s_index = RegisterRowCellKind(&s_kind);
    return s_index;
}

template <class T> std::uint16_t RowReferenceCellKind()
{
    static_assert(sizeof(ADp<T>) <= kRowCellViewBytes && alignof(ADp<T>) <= alignof(void*));
    static const SRowCellKind s_kind{ADValueTypeId<T>(),
                                     static_cast<std::uint32_t>(sizeof(void*)),
                                     static_cast<std::uint32_t>(sizeof(void*)),
                                     static_cast<std::uint32_t>(sizeof(ADp<T>)),
                                     true,
                                     &MakeRowReferenceHolder<T>,
                                     nullptr};
    static const std::uint16_t s_index = RegisterRowCellKind(&s_kind);
    return s_index;
}

} // namespace KezAD::detail

// The key columns of a row class; rows with a key return one static instance of
// their nested CKey from GetUniqueKey.
class CUniqueKeyOfRow
{
public:
    CUniqueKeyOfRow() = default;
    CUniqueKeyOfRow(std::initializer_list<unsigned int> keyIds) : m_setKeyIds(keyIds) {}
    CUniqueKeyOfRow(const CUniqueKeyOfRow&) = default;
    CUniqueKeyOfRow& operator=(const CUniqueKeyOfRow&) = default;
    virtual ~CUniqueKeyOfRow() = default;

    const std::set<unsigned int>& GetKeyIds() const { return m_setKeyIds; }

protected:
    std::set<unsigned int> m_setKeyIds;
};

class CRow
{
public:
    CRow() = default;
    CRow(const CRow& other);
    CRow(CRow&& other) noexcept;
    CRow& operator=(const CRow& other);
    CRow& operator=(CRow&& other) noexcept;

    virtual CRow* CreateNew() const;
    virtual CRow* Clone() const;
    virtual ~CRow();
    // Rows without an archive form write and read nothing.
    virtual void Serialize(CArchive& ar);
    virtual const CUniqueKeyOfRow& GetUniqueKey() const;

    // ---- Generic column access ----

    // The stored holder, or null when the column is missing. Stable until the column
    // is removed or replaced, whatever else is added.
    KezAD::ADBase* FindValue(unsigned int columnId) const
    {
        const std::size_t index = FindIndex(columnId);
        return index != kNotFound ? HolderAt(index) : nullptr;
    }
    // As FindValue; for a found column, *isNull (when given) tells whether it holds no value.
    KezAD::ADBase* GetValue(unsigned int columnId, bool* isNull = nullptr) const;
    // Assigns a present column with a holder; otherwise nothing, *changed false, result null.
    KezAD::ADBase* SetValue(unsigned int columnId, const KezAD::ADBase& source, bool* changed = nullptr,
                            KezAD::ADBase* previous = nullptr);
    // Inserts a clone when the column is missing; a present column takes the value only
    // with replace set. Result: the holder stored under the id, null when Clone gave null.
    KezAD::ADBase* SetOrAddValue(unsigned int columnId, const KezAD::ADBase& value, bool* existed = nullptr,
                                 bool replace = true, bool* changed = nullptr, KezAD::ADBase* previous = nullptr);
    // Takes ownership of value: inserted when the column is missing (result true),
    // deleted otherwise (result false).
    bool InsertValue(unsigned int columnId, KezAD::ADBase* value);
    bool RemoveValue(unsigned int columnId);
    void RemoveAll();
    bool UpdateFrom(const CRow& other, bool removeMissing);

    // Columns in ascending id order.
    std::size_t GetColumnCount() const { return m_nCount; }
    unsigned int GetColumnIdAt(std::size_t index) const;
    KezAD::ADBase* GetValueAt(std::size_t index) const { return HolderAt(index); }
    bool IsEmpty() const { return m_nCount == 0; }
    void ReserveColumns(std::size_t count);

    class const_iterator
    {
    public:
        using value_type = std::pair<unsigned int, KezAD::ADBase*>;
        const_iterator(const CRow* row, std::size_t index) : m_pRow(row), m_nIndex(index) {}
        value_type operator*() const { return {m_pRow->GetColumnIdAt(m_nIndex), m_pRow->GetValueAt(m_nIndex)}; }
        const_iterator& operator++()
        {
            ++m_nIndex;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_nIndex == other.m_nIndex; }
        bool operator!=(const const_iterator& other) const { return m_nIndex != other.m_nIndex; }

    private:
        const CRow* m_pRow;
        std::size_t m_nIndex;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_nCount}; }

    // ---- Comparison and keys ----

    bool operator==(const CRow& other) const { return IsEqual(other); }
    bool operator!=(const CRow& other) const { return !IsEqual(other); }
    bool operator<(const CRow& other) const { return IsLess(other, false); }
    // This row holds every column of other with an equal value.
    bool IsEqual(const CRow& other) const;
    // Lexicographic over other's columns in id order, a null before every value.
    bool IsLess(const CRow& other, bool stopAtNull) const;
    static void ExtractKeyColumns(const CRow& source, const CUniqueKeyOfRow& key, CRow& target);
    bool IsEqualInKey(const CRow& other, const CUniqueKeyOfRow& key) const;
    bool IsLessInKey(const CRow& other, const CUniqueKeyOfRow& key) const;
    std::wstring GetKeyText() const;

    // ---- Typed accessor patterns ----

    // Get: the column's value, or the shared default when the column is missing,
    // holds another type or holds no value.
    template <class T> const T& GetColumn(unsigned int columnId) const
    {
        const std::size_t index = FindIndex(columnId);
        if (index == kNotFound)
            return KezAD::GetSharedDefault<T>();
        SCell cell;
        if (CellAt(index, cell)) {
            const KezAD::detail::SRowCellKind& kind = *KezAD::detail::g_apRowCellKinds[cell.kind];
            if (kind.valueTypeId == KezAD::ADValueTypeId<T>()) {
                const T* value = nullptr;
                if (kind.reference)
                    std::memcpy(&value, cell.pValue, sizeof value);
                else if (!cell.bNull)
                    value = static_cast<const T*>(cell.pValue);
                return value ? *value : KezAD::GetSharedDefault<T>();
            }
            // A plain value of another type has no inner holder to look into.
            if (!kind.reference)
                return KezAD::GetSharedDefault<T>();
        }
        const AD<T>* holder = KezAD::ADCast<T>(HolderAt(index));
        const T* value = holder ? holder->Get() : nullptr;
        return value ? *value : KezAD::GetSharedDefault<T>();
    }
    // The column's AD<T> (looking through nested holders), or null.
    template <class T> AD<T>* GetColumnHolder(unsigned int columnId) const
    {
        return KezAD::ADCast<T>(FindValue(columnId));
    }
    // Add: inserts only when missing; true when the row holds the column afterwards.
    template <class T> bool AddColumn(unsigned int columnId, const T& value)
    {
        const std::size_t position = InsertPosition(columnId);
        if (position == kNotFound)
            return true;
        if constexpr (KezAD::detail::kRowCellValue<T>) {
            if (PlaceCell(position, columnId, KezAD::detail::RowValueCellKind<T>(), &value, sizeof(T)))
                return true;
        }
        InsertPlacedAt(position, columnId, PlaceHolder<AD<T>>(value));
        return true;
    }
    // Add of a temporary value, which moves into the holder.
    template <class T>
    bool AddColumn(unsigned int columnId, T&& value) requires(!std::is_lvalue_reference_v<T> && !std::is_const_v<T>)
    {
        if constexpr (KezAD::detail::kRowCellValue<T>) {
            return AddColumn(columnId, static_cast<const T&>(value));
        } else {
            const std::size_t position = InsertPosition(columnId);
            if (position != kNotFound)
                InsertPlacedAt(position, columnId, PlaceHolder<AD<T>>(std::move(value)));
            return true;
        }
    }
    // Add without value: a null holder.
    template <class T> bool AddNullColumn(unsigned int columnId)
    {
        const std::size_t position = InsertPosition(columnId);
        if (position == kNotFound)
            return true;
        if constexpr (KezAD::detail::kRowCellValue<T>) {
            if (InsertCell(position, columnId, KezAD::detail::RowValueCellKind<T>(), nullptr))
                return true;
        }
        InsertPlacedAt(position, columnId, PlaceHolder<AD<T>>());
        return true;
    }
    // Add of a reference column: an ADp<T> to target, which must outlive the row; true
    // when the row holds the column afterwards (as AddHolder).
    template <class T> bool AddReference(unsigned int columnId, const T* target)
    {
        const std::size_t position = InsertPosition(columnId);
        if (position == kNotFound)
            return HasColumn(columnId);
        if (PlaceCell(position, columnId, KezAD::detail::RowReferenceCellKind<T>(), &target, sizeof target))
            return true;
        InsertPlacedAt(position, columnId, PlaceHolder<ADp<T>>(target));
        return true;
    }
    // SetOrAdd: a present column takes the value (Assign), a missing one is inserted.
    template <class T> void SetOrAddColumn(unsigned int columnId, const T& value)
    {
        const std::size_t index = FindIndex(columnId);
        if (index == kNotFound) {
            AddColumn(columnId, value);
            return;
        }
        if constexpr (KezAD::detail::kRowCellValue<T>) {
            SCell cell;
            if (CellAt(index, cell) && cell.kind == KezAD::detail::RowValueCellKind<T>()) {
                StoreInCell(index, cell, value);
                return;
            }
        }
        if (KezAD::ADBase* holder = HolderAt(index)) {
            AD<T> source(value);
            holder->Assign(source);
        } else {
            ReplaceValue(columnId, new AD<T>(value));
        }
    }
    // Set: only a present column takes the value; true when it was present.
    template <class T> bool SetColumn(unsigned int columnId, const T& value, bool* changed = nullptr)
    {
        const std::size_t index = FindIndex(columnId);
        if constexpr (KezAD::detail::kRowCellValue<T>) {
            SCell cell;
            if (index != kNotFound && CellAt(index, cell) && cell.kind == KezAD::detail::RowValueCellKind<T>()) {
                const bool differs =
                    cell.bNull || !KezAD::ADValueTraits<T>::IsEqual(*static_cast<T*>(cell.pValue), value);
                if (changed)
                    *changed = differs;
                if (differs)
                    StoreInCell(index, cell, value);
                return true;
            }
        }
        KezAD::ADBase* holder = index != kNotFound ? HolderAt(index) : nullptr;
        if (!holder) {
            if (changed)
                *changed = false;
            return false;
        }
        AD<T> source(value);
        holder->Assign(source, changed);
        return true;
    }
    // Add and SetOrAdd for any holder family (references, locked holders): cloned in.
    bool AddHolder(unsigned int columnId, const KezAD::ADBase& holder);
    void SetOrAddHolder(unsigned int columnId, const KezAD::ADBase& holder);
    // Has: the column exists with a holder, whatever its null state.
    bool HasColumn(unsigned int columnId) const
    {
        const std::size_t index = FindIndex(columnId);
        return index != kNotFound && Slots()[index] != kSlotEmpty;
    }

protected:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    // Memory inside a row class's own object for the first holders and cells, so that
    // such a row is one allocation. The class's constructors hand it over with UseSpace
    // while the row is still empty, then add, copy (CopyColumns) or take (TakeColumns)
    // the columns.
    struct SSpace
    {
        void* pBytes;
        std::size_t nBytes;
    };
    void UseSpace(SSpace space);
    void CopyColumns(const CRow& other) { CopyColumnsFrom(other); }
    void TakeColumns(CRow& other) noexcept { TakeColumnsFrom(other); }
    // The member that holds a row class's space: copying or assigning a row leaves it alone.
    template <std::size_t N> struct SSpaceBytes
    {
        SSpaceBytes() {}
        SSpaceBytes(const SSpaceBytes&) {}
        SSpaceBytes& operator=(const SSpaceBytes&) { return *this; }

        alignas(void*) unsigned char aBytes[N];
    };

    // Without a population-count instruction in the baseline target, std::popcount is a
    // library call; this is a handful of instructions.
    static std::size_t CountBits(std::uint64_t bits)
    {
        bits = bits - ((bits >> 1) & 0x5555555555555555ULL);
        bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
        bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        return static_cast<std::size_t>((bits * 0x0101010101010101ULL) >> 56);
    }
    std::size_t FindIndex(unsigned int columnId) const
    {
        if (columnId < kMaskIds) {
            const std::uint64_t bit = std::uint64_t{1} << columnId;
            if (!(m_nMask & bit))
                return kNotFound;
            return CountBits(m_nMask & (bit - 1));
        }
        return FindWideIndex(columnId);
    }
    // Where a missing id goes in the column order; kNotFound when the id is present.
    std::size_t InsertPosition(unsigned int columnId) const
    {
        if (columnId < kMaskIds) {
            const std::uint64_t bit = std::uint64_t{1} << columnId;
            if (m_nMask & bit)
                return kNotFound;
            return CountBits(m_nMask & (bit - 1));
        }
        return WideInsertPosition(columnId);
    }
    // Deletes the holder stored under a present id and stores value instead.
    void ReplaceValue(unsigned int columnId, KezAD::ADBase* value);
    // Room for holders of this many bytes, for a row class that knows the columns it
    // will hold; taken before the first column goes in.
    void ReserveHolderBytes(std::size_t bytes);

private:
    // ---- Column index ----
    //
    // Ids below kMaskIds are bits of m_nMask; the rest, in ascending order, are listed
    // after them (SOverflow::pWideIds). Each column has a 32-bit slot:
    //   bits 0-1   kSlotEmpty (a column without holder), kSlotHolder or kSlotCell at
    //              an offset into the space, or kSlotFar: an entry of the far table;
    //   bit 2      a cell without value;
    //   bits 3-12  a cell's kind;
    //   bits 13-31 the offset into the space or the far table's index; for a cell,
    //              kZeroCellOffset: a zero value (or none) that takes no bytes.
    static constexpr unsigned int kMaskIds = 64;
    using Slot = std::uint32_t;
    static constexpr Slot kSlotEmpty = 0;
    static constexpr Slot kSlotHolder = 1;
    static constexpr Slot kSlotCell = 2;
    static constexpr Slot kSlotFar = 3;
    static constexpr Slot kSlotType = 3;
    static constexpr Slot kSlotNull = 4;
    static constexpr unsigned kSlotKindShift = 3;
    static constexpr Slot kSlotKindBits = 0x3FF;
    static constexpr unsigned kSlotOffsetShift = 13;
    static constexpr std::size_t kMaxSpaceBytes = std::size_t{1} << (32 - kSlotOffsetShift);
    static constexpr std::size_t kZeroCellOffset = kMaxSpaceBytes - 1;
    static constexpr std::size_t kInlineSlots = 16;

    static Slot MakeSlot(Slot type, std::size_t offset) { return type | static_cast<Slot>(offset << kSlotOffsetShift); }
    static std::size_t SlotOffset(Slot slot) { return slot >> kSlotOffsetShift; }
    static Slot MakeZeroCellSlot(std::uint16_t kind, bool null)
    {
        return MakeSlot(kSlotCell, kZeroCellOffset) | (static_cast<Slot>(kind) << kSlotKindShift) |
               (null ? kSlotNull : 0);
    }

    // A far entry: a holder's address, its lowest bit set when the holder lives in a
    // block of the row (ended by its destructor) rather than on its own (deleted); or a
    // cell in a block: kCell set, kCellNull for a null value, the cell's address in the
    // middle bits and its kind in the top 16 bits.
    using Entry = std::uintptr_t;
    static constexpr Entry kPlaced = 1;
    static constexpr Entry kCell = 2;
    static constexpr Entry kCellNull = 4;
    static constexpr Entry kCellAddress = 0x0000FFFFFFFFFFF8;
    static constexpr unsigned kCellKindShift = 48;
    static KezAD::ADBase* HolderOf(Entry entry) { return reinterpret_cast<KezAD::ADBase*>(entry & ~kPlaced); }
    static Entry EntryOf(KezAD::ADBase* holder, bool placed)
    {
        return reinterpret_cast<Entry>(holder) | (placed ? kPlaced : 0);
    }
    static void DestroyEntry(Entry entry);

    struct SHolderBlock;
    class CPlacement;
    class CValueView;

    // What a row rarely needs: the slots beyond the inline ones, the ids from kMaskIds
    // on, the far table and the chain of blocks after the space.
    struct SOverflow
    {
        Slot* pSlots = nullptr;
        std::uint32_t nSlotCapacity = 0;
        std::uint32_t nWideCount = 0;
        std::uint32_t nWideCapacity = 0;
        std::uint32_t nFarCount = 0;
        std::uint32_t nFarCapacity = 0;
        unsigned int* pWideIds = nullptr;
        Entry* pFar = nullptr;
        SHolderBlock* pBlocks = nullptr;
    };

    const Slot* Slots() const { return m_pOverflow && m_pOverflow->pSlots ? m_pOverflow->pSlots : m_aSlots; }
    Slot* Slots() { return m_pOverflow && m_pOverflow->pSlots ? m_pOverflow->pSlots : m_aSlots; }
    void GrowSlots(std::size_t capacity);
    std::size_t FindWideIndex(unsigned int columnId) const;
    std::size_t WideInsertPosition(unsigned int columnId) const;
    SOverflow& Overflow();
    Entry FarEntry(Slot slot) const;
    Entry& FarEntry(Slot slot);

    // A column's value kept as a cell, wherever it lives; a cell without bytes reads the
    // shared zeros, which must not be written.
    struct SCell
    {
        void* pValue;
        std::uint16_t kind;
        bool bNull;
        bool bZero;
    };
    bool CellAt(std::size_t index, SCell& cell) const
    {
        const Slot slot = Slots()[index];
        switch (slot & kSlotType) {
        case kSlotCell: {
            const std::size_t offset = SlotOffset(slot);
            const bool zero = offset == kZeroCellOffset;
            cell = {zero ? const_cast<unsigned char*>(KezAD::detail::g_aRowZeroCell) : m_pSpace + offset,
                    static_cast<std::uint16_t>((slot >> kSlotKindShift) & kSlotKindBits), (slot & kSlotNull) != 0,
                    zero};
            return true;
        }
        case kSlotFar:
            return FarCellAt(slot, cell);
        default:
            return false;
        }
    }
    bool FarCellAt(Slot slot, SCell& cell) const;
    template <class T> void StoreInCell(std::size_t index, SCell cell, const T& value)
    {
        if (cell.bZero) {
            if (KezAD::detail::IsZeroRowCell(&value, sizeof(T))) {
                if (cell.bNull)
                    MarkCellSet(index);
                return;
            }
            cell.pValue = GiveZeroCellBytes(index);
            if (!cell.pValue) {
                // No room left in the row: the value gets a holder of its own.
                Slots()[index] = SlotOfHolder(new AD<T>(value), false);
                return;
            }
        }
        if (cell.bNull) {
            ::new (cell.pValue) T(value);
            MarkCellSet(index);
        } else {
            *static_cast<T*>(cell.pValue) = value;
        }
    }
    void MarkCellSet(std::size_t index);
    // Bytes, holding zeros, for the cell at index that had none; null when the row has no room.
    void* GiveZeroCellBytes(std::size_t index);
    // The slot of a cell at memory, which the row allocated; kSlotEmpty when it cannot be kept.
    Slot CellSlotAt(void* memory, std::uint16_t kind, bool null);

    // The holder of the column at index, built over its cell when it has none yet.
    KezAD::ADBase* HolderAt(std::size_t index) const
    {
        const Slot slot = Slots()[index];
        if ((slot & kSlotType) == kSlotHolder)
            return reinterpret_cast<KezAD::ADBase*>(m_pSpace + SlotOffset(slot));
        return slot == kSlotEmpty ? nullptr : FarOrCellHolderAt(index);
    }
    KezAD::ADBase* FarOrCellHolderAt(std::size_t index) const;

    // ---- Holder memory ----
    //
    // Holders and cells the row creates itself go to its space (one block, given by the
    // row class or allocated on first use), then to a chain of blocks the row owns, then
    // to the heap on their own. Nothing moves, so FindValue and GetColumn stay stable;
    // space of removed holders is reused only once the row is emptied.
    static constexpr std::size_t kMaxHolderBytes = 4096;
    void* AllocateInSpace(std::size_t size);
    void* AllocateHolder(std::size_t size, std::size_t alignment);
    void ReleaseStorage() noexcept;
    bool IsInSpace(const void* p) const
    {
        const auto* bytes = static_cast<const unsigned char*>(p);
        return m_pSpace && bytes >= m_pSpace && bytes < m_pSpace + m_nSpaceCapacity;
    }
    // The slot of a holder the row now owns; placed tells it lives in the row's memory.
    Slot SlotOfHolder(KezAD::ADBase* holder, bool placed);
    Slot AddFar(Entry entry);
    // A holder built in the row's memory, or on the heap when there is no room.
    template <class H, class... Args> Slot PlaceHolder(Args&&... args)
    {
        if constexpr (alignof(H) <= alignof(void*)) {
            if (void* memory = AllocateHolder(sizeof(H), alignof(H)))
                return SlotOfHolder(::new (memory) H(std::forward<Args>(args)...), true);
        }
        return SlotOfHolder(new H(std::forward<Args>(args)...), false);
    }
    // A clone of holder in the row's memory when its type allows; kSlotEmpty when Clone gives null.
    Slot CloneSlot(const KezAD::ADBase& holder);
    // A clone of holder built at offset in this row's space, where a holder of its type was copied.
    Slot CloneSlotAt(const KezAD::ADBase& holder, std::size_t offset);
    // Inserts a cell of kind at position with a copy of source's cell bytes (null: a null
    // value); false, with nothing inserted, when the row keeps no cell of that kind.
    bool InsertCell(std::size_t position, unsigned int columnId, std::uint16_t kind, const void* source);
    // InsertCell, without a call for a cell that fits the space and a column that goes last.
    bool PlaceCell(std::size_t position, unsigned int columnId, std::uint16_t kind, const void* source,
                   std::size_t bytes)
    {
        const std::size_t cellBytes = (bytes + alignof(void*) - 1) & ~(alignof(void*) - 1);
        if (kind == 0 || !m_pSpace || static_cast<std::size_t>(m_nSpaceCapacity - m_nSpaceUsed) < cellBytes ||
            columnId >= kMaskIds || position != m_nCount || m_nCount == kInlineSlots ||
            (m_pOverflow && m_pOverflow->pSlots) || KezAD::detail::IsZeroRowCell(source, bytes))
            return InsertCell(position, columnId, kind, source);
        std::memcpy(m_pSpace + m_nSpaceUsed, source, bytes);
        m_aSlots[m_nCount++] = MakeSlot(kSlotCell, m_nSpaceUsed) | (static_cast<Slot>(kind) << kSlotKindShift);
        m_nSpaceUsed = static_cast<std::uint16_t>(m_nSpaceUsed + cellBytes);
        m_nMask |= std::uint64_t{1} << columnId;
        return true;
    }
    // A copy for this row of the column at index of other: a cell for a cell, a clone for a holder.
    Slot CopySlot(const CRow& other, std::size_t index);
    void DestroySlot(Slot slot);
    // Inserts a slot under a missing id; InsertPlacedAt ends the slot's holder when that fails.
    void InsertSlotAt(std::size_t position, unsigned int columnId, Slot slot);
    void InsertPlaced(unsigned int columnId, Slot slot);
    void InsertPlacedAt(std::size_t position, unsigned int columnId, Slot slot);
    void RemoveAt(std::size_t index);
    void CopyColumnsFrom(const CRow& other);
    void TakeColumnsFrom(CRow& other) noexcept;

    // The counts come last and fill six bytes of the last word, so that a row class's
    // first small member takes the other two.
    std::uint64_t m_nMask = 0;
    unsigned char* m_pSpace = nullptr;
    SOverflow* m_pOverflow = nullptr;
    Slot m_aSlots[kInlineSlots];
    std::uint16_t m_nCount = 0;
    std::uint16_t m_nSpaceUsed = 0;
    static_assert(kMaxHolderBytes < (std::size_t{1} << 15));
    std::uint16_t m_nSpaceCapacity : 15 = 0;
    std::uint16_t m_bOwnSpace : 1 = 0;
};

// Rows as values (colour records, maps of rows): the row order and equality; no text.
template <> struct KezAD::ADValueTraits<CRow> : KezAD::ADValueTraitsBase<CRow>
{
};
