#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CRowForVListCtrl;

// The rows of a list by their key texts (CRow::GetKeyText), each text entered for one
// row at most. The index holds a hash of each text beside its row, not the text itself:
// a look-up compares the key text of each row whose hash matches, made again from the
// row. A row's key columns therefore must not change while the row is entered.
class CVListCtrlKeyIndex
{
public:
    using HashFunction = std::uint64_t (*)(const std::wstring& key);

    // HashOf unless a test needs texts that collide.
    explicit CVListCtrlKeyIndex(HashFunction hash = &HashOf) : m_pHash(hash) {}
    CVListCtrlKeyIndex(const CVListCtrlKeyIndex&) = delete;
    CVListCtrlKeyIndex& operator=(const CVListCtrlKeyIndex&) = delete;

    std::size_t size() const { return m_nCount; }
    bool empty() const { return m_nCount == 0; }
    // Releases the storage as well.
    void clear();

    CRowForVListCtrl* Find(const std::wstring& key) const;
    // False, entering nothing, when another row holds the same key text.
    bool Insert(CRowForVListCtrl* row);
    // Insert for each row in turn (a text entered already, also by an earlier row of the
    // set, is not entered again); whether each row was entered. Null rows are not. The
    // texts of a large set are made on several threads at once.
    std::vector<std::uint8_t> InsertAll(const std::vector<CRowForVListCtrl*>& rows);
    // Removes the entry of row's key text when row is the row entered under it.
    bool Erase(const CRowForVListCtrl* row);

    static std::uint64_t HashOf(const std::wstring& key);

private:
    struct SSlot
    {
        std::uint64_t hash = 0;
        CRowForVListCtrl* row = nullptr; // null: an empty slot
    };

    // Room for count entries without growing again.
    void Reserve(std::size_t count);
    // key is row's key text, or null to make it only when another entry has the same hash.
    bool InsertHashed(CRowForVListCtrl* row, std::uint64_t hash, const std::wstring* key);
    // Whether slot holds row's key text, made into made when key is still null.
    bool SameKey(const SSlot& slot, CRowForVListCtrl* row, std::uint64_t hash, const std::wstring*& key,
                 std::wstring& made) const;
    void RemoveAt(std::size_t position);
    // The hash's share of the slots, so that any number of slots serves.
    std::size_t Home(std::uint64_t hash) const
    {
        return static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * m_vecSlots.size()) >> 64);
    }
    std::size_t Next(std::size_t position) const { return position + 1 == m_vecSlots.size() ? 0 : position + 1; }

    HashFunction m_pHash;
    // Open addressing with linear probing.
    std::vector<SSlot> m_vecSlots;
    std::size_t m_nCount = 0;
};
