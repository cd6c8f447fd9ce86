#pragma once

// Objects by their UUID: open addressing with linear probing, at most half full, so that an
// index of many entries costs no allocation per entry and a look-up mostly one cache line. The
// index holds pointers it does not own; a null pointer marks a free slot, so none is entered.
// Qt defines "slots" as a macro, so no name here is slots.

#include "base/platform/dbcommon/UUID.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

template <class T> class CUUIDIndex
{
public:
    static constexpr std::size_t kTaken = ~std::size_t{0};

    std::size_t size() const noexcept { return m_count; }
    bool empty() const noexcept { return m_count == 0; }

    // Null when uuid is not entered.
    T* Find(const CUUID& uuid) const noexcept
    {
        if (m_count == 0)
            return nullptr;
        return m_slots[Probe(uuid)].value;
    }
    // The free slot for uuid (room made first), or kTaken when uuid is there already; good
    // until the index changes.
    std::size_t Claim(const CUUID& uuid)
    {
        if (2 * (m_count + 1) > m_slots.size())
            Grow(std::max<std::size_t>(16, 2 * m_slots.size()));
        const std::size_t at = Probe(uuid);
        return m_slots[at].value != nullptr ? kTaken : at;
    }
    // value must not be null.
    void Fill(std::size_t slot, const CUUID& uuid, T* value) noexcept
    {
        m_slots[slot].uuid = uuid;
        m_slots[slot].value = value;
        ++m_count;
    }
    // Claim and Fill in one: false, entering nothing, when uuid is there already.
    bool Insert(const CUUID& uuid, T* value)
    {
        const std::size_t slot = Claim(uuid);
        if (slot == kTaken)
            return false;
        Fill(slot, uuid, value);
        return true;
    }
    // Starts bringing the slot where uuid would go into the cache.
    void Prefetch(const CUUID& uuid) const noexcept
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[Home(uuid)]);
    }
    void Erase(const CUUID& uuid) noexcept
    {
        if (m_count == 0)
            return;
        const std::size_t mask = m_slots.size() - 1;
        std::size_t hole = Probe(uuid);
        if (m_slots[hole].value == nullptr)
            return;
        // Entries after the hole that could not stand at their home move up into it.
        for (std::size_t next = (hole + 1) & mask; m_slots[next].value != nullptr; next = (next + 1) & mask) {
            const std::size_t home = Home(m_slots[next].uuid);
            const bool stays = hole <= next ? hole < home && home <= next : hole < home || home <= next;
            if (stays)
                continue;
            m_slots[hole] = m_slots[next];
            hole = next;
        }
        m_slots[hole] = SSlot();
        --m_count;
    }
    // Room for count entries without growing again.
    void Reserve(std::size_t count)
    {
        std::size_t wanted = 16;
        while (wanted < 2 * count)
            wanted *= 2;
        if (wanted > m_slots.size())
            Grow(wanted);
    }
    void Clear() noexcept
    {
        m_slots.clear();
        m_count = 0;
    }

private:
    struct SSlot
    {
        CUUID uuid;
        T* value = nullptr; // null: a free slot
    };

    std::size_t Home(const CUUID& uuid) const noexcept
    {
        // The hash mixed once more: linear probing wants its low bits as good as its high ones.
        std::uint64_t mixed = std::hash<CUUID>()(uuid);
        mixed ^= mixed >> 33;
        mixed *= 0xFF51AFD7ED558CCDull;
        mixed ^= mixed >> 33;
        mixed *= 0xC4CEB9FE1A85EC53ull;
        mixed ^= mixed >> 33;
        return static_cast<std::size_t>(mixed) & (m_slots.size() - 1);
    }
    // The slot of uuid, or the free slot where it would go.
    std::size_t Probe(const CUUID& uuid) const noexcept
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = Home(uuid);
        while (m_slots[at].value != nullptr && m_slots[at].uuid != uuid)
            at = (at + 1) & mask;
        return at;
    }
    void Grow(std::size_t size)
    {
        std::vector<SSlot> old(size);
        old.swap(m_slots);
        for (const SSlot& slot : old)
            if (slot.value != nullptr)
                m_slots[Probe(slot.uuid)] = slot;
    }

    std::vector<SSlot> m_slots; // a power of two of them, or none
    std::size_t m_count = 0;
};
