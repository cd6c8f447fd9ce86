#include "controls/VListCtrlKeyIndex.h"

#include "abstractdata/RowForVListCtrl.h"
#include "platform/win/ThreadNames.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

// Sets smaller than this many rows per thread are hashed on the calling thread alone.
constexpr std::size_t kRowsPerThread = 32768;
constexpr std::size_t kMaxThreads = 8;
// Slots at most three quarters full.
constexpr std::size_t kLoadNumerator = 3;
constexpr std::size_t kLoadDenominator = 4;
constexpr std::size_t kMinSlots = 16;
// Slots fetched ahead while a set is entered, as their positions are random.
constexpr std::size_t kAhead = 8;

using HashFunction = CVListCtrlKeyIndex::HashFunction;

void HashRange(HashFunction hash, const std::vector<CRowForVListCtrl*>& rows, std::vector<std::uint64_t>& hashes,
               std::size_t first, std::size_t last)
{
    for (std::size_t i = first; i < last; ++i)
        if (rows[i])
            hashes[i] = hash(rows[i]->GetKeyText());
}

// The key texts of a large set take most of the time of entering it; they are made on
// worker threads while the calling thread waits, so the rows are read as the calling
// thread alone would read them. A part whose worker could not start or failed is made
// again on the calling thread, which thus sees any exception as before.
void HashKeys(HashFunction hash, const std::vector<CRowForVListCtrl*>& rows, std::vector<std::uint64_t>& hashes)
{
    const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    const std::size_t parts = std::min({cores, kMaxThreads, std::max<std::size_t>(1, rows.size() / kRowsPerThread)});
    const std::size_t step = (rows.size() + parts - 1) / std::max<std::size_t>(1, parts);
    std::vector<char> done(parts, 0);
    {
        std::vector<std::jthread> workers;
        workers.reserve(parts);
        for (std::size_t part = 1; part < parts; ++part) {
            const std::size_t first = part * step;
            const std::size_t last = std::min(rows.size(), first + step);
            try {
                workers.emplace_back([hash, &rows, &hashes, &done, part, first, last] {
                    kez::win::SetCurrentThreadName("VListCtrl keys");
                    try {
                        HashRange(hash, rows, hashes, first, last);
                        done[part] = 1;
                    } catch (...) {
                        // Made again on the calling thread.
                    }
                });
            } catch (const std::system_error&) {
                break;
            }
        }
        HashRange(hash, rows, hashes, 0, std::min(rows.size(), step));
        done[0] = 1;
    }
    for (std::size_t part = 1; part < parts; ++part)
        if (!done[part])
            HashRange(hash, rows, hashes, part * step, std::min(rows.size(), (part + 1) * step));
}

} // namespace

std::uint64_t CVListCtrlKeyIndex::HashOf(const std::wstring& key)
{
    return std::hash<std::wstring_view>{}(key);
}

void CVListCtrlKeyIndex::clear()
{
    std::vector<SSlot>().swap(m_vecSlots);
    m_nMask = 0;
    m_nCount = 0;
}

void CVListCtrlKeyIndex::Reserve(std::size_t count)
{
    std::size_t size = std::max(kMinSlots, m_vecSlots.size());
    while (count > size / kLoadDenominator * kLoadNumerator)
        size *= 2;
    if (size == m_vecSlots.size())
        return;
    std::vector<SSlot> previous(size);
    previous.swap(m_vecSlots);
    m_nMask = size - 1;
    for (const SSlot& slot : previous) {
        if (!slot.row)
            continue;
        std::size_t position = Home(slot.hash);
        while (m_vecSlots[position].row)
            position = (position + 1) & m_nMask;
        m_vecSlots[position] = slot;
    }
}

CRowForVListCtrl* CVListCtrlKeyIndex::Find(const std::wstring& key) const
{
    if (m_nCount == 0)
        return nullptr;
    const std::uint64_t hash = m_pHash(key);
    for (std::size_t position = Home(hash); m_vecSlots[position].row; position = (position + 1) & m_nMask) {
        const SSlot& slot = m_vecSlots[position];
        if (slot.hash == hash && slot.row->GetKeyText() == key)
            return slot.row;
    }
    return nullptr;
}

bool CVListCtrlKeyIndex::InsertHashed(CRowForVListCtrl* row, std::uint64_t hash, const std::wstring* key)
{
    std::wstring made;
    std::size_t position = Home(hash);
    for (; m_vecSlots[position].row; position = (position + 1) & m_nMask) {
        const SSlot& slot = m_vecSlots[position];
        if (slot.hash != hash)
            continue;
        if (!key) {
            made = row->GetKeyText();
            key = &made;
        }
        if (slot.row->GetKeyText() == *key)
            return false;
    }
    m_vecSlots[position] = {hash, row};
    ++m_nCount;
    return true;
}

bool CVListCtrlKeyIndex::Insert(CRowForVListCtrl* row)
{
    if (!row)
        return false;
    const std::wstring key = row->GetKeyText();
    Reserve(m_nCount + 1);
    return InsertHashed(row, m_pHash(key), &key);
}

std::vector<bool> CVListCtrlKeyIndex::InsertAll(const std::vector<CRowForVListCtrl*>& rows)
{
    std::vector<bool> entered(rows.size(), false);
    std::vector<std::uint64_t> hashes(rows.size(), 0);
    HashKeys(m_pHash, rows, hashes);
    Reserve(m_nCount + static_cast<std::size_t>(
                           std::count_if(rows.begin(), rows.end(), [](const CRowForVListCtrl* row) { return row; })));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + kAhead < rows.size())
            __builtin_prefetch(&m_vecSlots[Home(hashes[i + kAhead])]);
        if (rows[i])
            entered[i] = InsertHashed(rows[i], hashes[i], nullptr);
    }
    return entered;
}

void CVListCtrlKeyIndex::RemoveAt(std::size_t position)
{
    // Backward shift: each later entry of the run that may live at the hole moves into it.
    std::size_t hole = position;
    for (std::size_t next = (hole + 1) & m_nMask; m_vecSlots[next].row; next = (next + 1) & m_nMask) {
        const std::size_t home = Home(m_vecSlots[next].hash);
        // The entry at next stays when its home lies cyclically in (hole, next].
        const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (stays)
            continue;
        m_vecSlots[hole] = m_vecSlots[next];
        hole = next;
    }
    m_vecSlots[hole] = SSlot();
    --m_nCount;
}

bool CVListCtrlKeyIndex::Erase(const CRowForVListCtrl* row)
{
    if (!row || m_nCount == 0)
        return false;
    const std::uint64_t hash = m_pHash(row->GetKeyText());
    for (std::size_t position = Home(hash); m_vecSlots[position].row; position = (position + 1) & m_nMask) {
        if (m_vecSlots[position].row == row) {
            RemoveAt(position);
            return true;
        }
    }
    return false;
}
