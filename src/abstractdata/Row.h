#pragma once

// A row: columns, each a numeric column id with an owned KezAD value (AD.h), kept in
// ascending id order. The row owns its holders; a column may hold a null-state value,
// which is not the same as a missing column.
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
//             return AddHolder(4, ADp<ADpMT<std::wstring>>(cached));
//         }
//     };
//
// Rows are copied by Clone or the copy constructor (every holder cloned) and moved
// cheaply (the column block is handed over), so std::vector and std::sort of rows
// by value work. Rows have no lock: one thread uses a row at a time.

#include "abstractdata/AD.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

class CArchive;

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
        return index != kNotFound ? HolderOf(Values()[index]) : nullptr;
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
    unsigned int GetColumnIdAt(std::size_t index) const { return Ids()[index]; }
    KezAD::ADBase* GetValueAt(std::size_t index) const { return HolderOf(Values()[index]); }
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
        const AD<T>* holder = KezAD::ADCast<T>(FindValue(columnId));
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
        if (FindIndex(columnId) == kNotFound)
            InsertPlaced(columnId, PlaceHolder<AD<T>>(value));
        return true;
    }
    // Add of a temporary value, which moves into the holder.
    template <class T>
    bool AddColumn(unsigned int columnId, T&& value) requires(!std::is_lvalue_reference_v<T> && !std::is_const_v<T>)
    {
        if (FindIndex(columnId) == kNotFound)
            InsertPlaced(columnId, PlaceHolder<AD<T>>(std::move(value)));
        return true;
    }
    // Add without value: a null holder.
    template <class T> bool AddNullColumn(unsigned int columnId)
    {
        if (FindIndex(columnId) == kNotFound)
            InsertPlaced(columnId, PlaceHolder<AD<T>>());
        return true;
    }
    // SetOrAdd: a present column takes the value (Assign), a missing one is inserted.
    template <class T> void SetOrAddColumn(unsigned int columnId, const T& value)
    {
        if (KezAD::ADBase* holder = FindValue(columnId)) {
            AD<T> source(value);
            holder->Assign(source);
        } else if (FindIndex(columnId) == kNotFound) {
            InsertPlaced(columnId, PlaceHolder<AD<T>>(value));
        } else {
            ReplaceValue(columnId, new AD<T>(value));
        }
    }
    // Set: only a present column takes the value; true when it was present.
    template <class T> bool SetColumn(unsigned int columnId, const T& value, bool* changed = nullptr)
    {
        KezAD::ADBase* holder = FindValue(columnId);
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
    bool HasColumn(unsigned int columnId) const { return FindValue(columnId) != nullptr; }

protected:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    std::size_t FindIndex(unsigned int columnId) const
    {
        const unsigned int* ids = Ids();
        for (std::size_t i = 0; i < m_nCount; ++i) {
            if (ids[i] >= columnId)
                return ids[i] == columnId ? i : kNotFound;
        }
        return kNotFound;
    }
    // Deletes the holder stored under a present id and stores value instead.
    void ReplaceValue(unsigned int columnId, KezAD::ADBase* value);
    // Room for holders of this many bytes in the row's holder block, for a row class
    // that knows the columns it will hold.
    void ReserveHolderBytes(std::size_t bytes);

private:
    // A column's entry: the holder's address, its lowest bit set when the holder lives in
    // the row's holder block (ended by its destructor) rather than on its own (deleted).
    using Entry = std::uintptr_t;
    static constexpr Entry kPlaced = 1;
    static KezAD::ADBase* HolderOf(Entry entry) { return reinterpret_cast<KezAD::ADBase*>(entry & ~kPlaced); }
    static Entry EntryOf(KezAD::ADBase* holder, bool placed)
    {
        return reinterpret_cast<Entry>(holder) | (placed ? kPlaced : 0);
    }
    static void DestroyEntry(Entry entry);

    // The holders the row creates itself live in a chain of blocks the row owns, several
    // to an allocation; a holder never moves, so FindValue stays stable. Space of removed
    // holders is reused only once the row is emptied; past kMaxHolderBytes holders go to
    // the heap on their own.
    struct SHolderBlock;
    class CPlacement;
    static constexpr std::size_t kMaxHolderBytes = 4096;
    void* AllocateHolder(std::size_t size, std::size_t alignment);
    void ReleaseHolderBlocks(bool keepFirst) noexcept;
    // A holder built in the block, or on the heap when the block is full.
    template <class H, class... Args> Entry PlaceHolder(Args&&... args)
    {
        if constexpr (alignof(H) <= alignof(void*)) {
            if (void* memory = AllocateHolder(sizeof(H), alignof(H)))
                return EntryOf(::new (memory) H(std::forward<Args>(args)...), true);
        }
        return EntryOf(new H(std::forward<Args>(args)...), false);
    }
    // A clone of holder, in the block when its type allows; 0 when Clone gives null.
    Entry CloneEntry(const KezAD::ADBase& holder);
    // Inserts an entry under a missing id; InsertPlaced ends the holder when that fails.
    void InsertEntry(unsigned int columnId, Entry entry);
    void InsertPlaced(unsigned int columnId, Entry entry);

    // The columns live in one block: m_nCapacity ids, then m_nCapacity entries (12 bytes
    // a column instead of a map node's 48). Up to kInlineColumns the block is inside the
    // row, which saves a cache miss per row in a sort; beyond, on the heap.
    static constexpr std::uint32_t kInlineColumns = 16;

    const void* Block() const { return m_pHeap ? m_pHeap : static_cast<const void*>(m_aInline); }
    void* Block() { return m_pHeap ? m_pHeap : static_cast<void*>(m_aInline); }
    const unsigned int* Ids() const { return static_cast<const unsigned int*>(Block()); }
    unsigned int* Ids() { return static_cast<unsigned int*>(Block()); }
    const Entry* Values() const { return reinterpret_cast<const Entry*>(Ids() + m_nCapacity); }
    Entry* Values() { return reinterpret_cast<Entry*>(Ids() + m_nCapacity); }
    void Grow(std::size_t minimum);
    void CopyColumnsFrom(const CRow& other);
    void TakeColumnsFrom(CRow& other) noexcept;

    void* m_pHeap = nullptr;
    SHolderBlock* m_pHolders = nullptr;
    std::uint32_t m_nCount = 0;
    std::uint32_t m_nCapacity = kInlineColumns;
    alignas(Entry) unsigned char m_aInline[kInlineColumns * (sizeof(unsigned int) + sizeof(Entry))];
};

// Rows as values (colour records, maps of rows): the row order and equality; no text.
template <> struct KezAD::ADValueTraits<CRow> : KezAD::ADValueTraitsBase<CRow>
{
};
