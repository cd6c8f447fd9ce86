#pragma once

#include "base/platform/kezarchive/AFileHeader.h"

#include <cstddef>
#include <memory>
#include <vector>

// The file headers of the archive, one per object UUID, in stored order.
class CAFileTable
{
public:
    CAFileTable() = default;
    CAFileTable(const CAFileTable&) = delete;
    CAFileTable& operator=(const CAFileTable&) = delete;

    std::size_t size() const noexcept { return m_files.size(); }
    bool empty() const noexcept { return m_files.empty(); }
    // Null when the archive holds no header for uuid.
    CAFileHeader* GetFile(const GUID& uuid) const noexcept;
    CAFileHeader* operator[](const GUID& uuid) const noexcept { return GetFile(uuid); }
    // Every header in stored order.
    const std::vector<CAFileHeader*>& Unsorted() const noexcept { return m_view; }

    void Reserve(std::size_t count);
    // Null (and record untouched) when record has the null UUID or one the table holds.
    CAFileHeader* Add(kez::kza::FileHeaderRecord&& record, CVDBArchive* archive);
    bool Remove(const CUUID& uuid);
    void Clear() noexcept;

private:
    // The headers by UUID: open addressing with linear probing, at most half full, so that a
    // table of many headers costs no allocation per header.
    class Index
    {
    public:
        CAFileHeader* Find(const CUUID& uuid) const noexcept;
        // False when uuid is there already.
        bool Insert(const CUUID& uuid, CAFileHeader* header);
        void Erase(const CUUID& uuid) noexcept;
        void Reserve(std::size_t count);
        void Clear() noexcept;

    private:
        struct Slot
        {
            CUUID uuid;
            CAFileHeader* header = nullptr; // null: a free slot
        };
        std::size_t Home(const CUUID& uuid) const noexcept;
        // The slot of uuid, or the free slot where it would go.
        std::size_t Probe(const CUUID& uuid) const noexcept;
        void Grow(std::size_t slots);

        std::vector<Slot> m_slots; // a power of two of them, or none
        std::size_t m_count = 0;
    };

    std::vector<std::unique_ptr<CAFileHeader>> m_files;
    std::vector<CAFileHeader*> m_view;
    Index m_byUuid;
};
