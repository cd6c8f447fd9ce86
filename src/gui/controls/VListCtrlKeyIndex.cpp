#include "gui/controls/VListCtrlKeyIndex.h"

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/platform/win/ThreadNames.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

// A set is hashed in parts of this many rows; a set of one part on the calling thread alone.
constexpr std::size_t kRowsPerPart = 16384;
constexpr std::size_t kMaxThreads = 8;
// Slots at most three quarters full.
constexpr std::size_t kLoadNumerator = 3;
constexpr std::size_t kLoadDenominator = 4;
constexpr std::size_t kMinSlots = 16;
// Slots fetched ahead while a set is entered, as their positions are random.
constexpr std::size_t kAhead = 8;

// Runs work(part) once for each of parts parts, on the calling thread and on worker
// threads while it waits (so the rows are read as the calling thread alone would read
// them), each thread taking the next part not yet taken: a thread the system holds back
// delays the end by one part at most. A part whose work threw on a worker runs again on
// the calling thread, which thus sees any exception as before; work must allow that.
template <class Work> void RunInParts(std::size_t parts, const Work& work)
{
    std::atomic<std::size_t> next{0};
    std::vector<char> done(parts, 0);
    const auto take = [&] {
        for (std::size_t part = next++; part < parts; part = next++) {
            work(part);
            done[part] = 1;
        }
    };
    {
        const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
        const std::size_t threads = std::min({cores, kMaxThreads, parts});
        std::vector<std::jthread> workers;
        workers.reserve(threads);
        for (std::size_t n = 1; n < threads; ++n) {
            try {
                workers.emplace_back([&take] {
                    kez::win::SetCurrentThreadName("VListCtrl keys");
                    try {
                        take();
                    } catch (...) {
                        // Its part runs again on the calling thread.
                    }
                });
            } catch (const std::system_error&) {
                break;
            }
        }
        take();
    }
    for (std::size_t part = 0; part < parts; ++part)
        if (!done[part])
            work(part);
}

} // namespace

std::uint64_t CVListCtrlKeyIndex::HashOf(const std::wstring& key)
{
    return std::hash<std::wstring_view>{}(key);
}

void CVListCtrlKeyIndex::clear()
{
    std::vector<SSlot>().swap(m_vecSlots);
    m_nCount = 0;
}

void CVListCtrlKeyIndex::Reserve(std::size_t count)
{
    if (count <= m_vecSlots.size() / kLoadDenominator * kLoadNumerator)
        return;
    // Twice the slots at least, so that entries made one by one stay cheap; a large set
    // entered at once gets the room it needs and no more.
    const std::size_t needed = kLoadDenominator * ((count + kLoadNumerator - 1) / kLoadNumerator);
    const std::size_t size = std::max({kMinSlots, m_vecSlots.size() * 2, needed});
    std::vector<SSlot> previous(size);
    previous.swap(m_vecSlots);
    for (const SSlot& slot : previous) {
        if (!slot.row)
            continue;
        std::size_t position = Home(slot.hash);
        while (m_vecSlots[position].row)
            position = Next(position);
        m_vecSlots[position] = slot;
    }
}

CRowForVListCtrl* CVListCtrlKeyIndex::Find(const std::wstring& key) const
{
    if (m_nCount == 0)
        return nullptr;
    const std::uint64_t hash = m_pHash(key);
    for (std::size_t position = Home(hash); m_vecSlots[position].row; position = Next(position)) {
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
    for (; m_vecSlots[position].row; position = Next(position))
        if (SameKey(m_vecSlots[position], row, hash, key, made))
            return false;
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

bool CVListCtrlKeyIndex::SameKey(const SSlot& slot, CRowForVListCtrl* row, std::uint64_t hash, const std::wstring*& key,
                                 std::wstring& made) const
{
    if (slot.hash != hash)
        return false;
    if (!key) {
        made = row->GetKeyText();
        key = &made;
    }
    return slot.row->GetKeyText() == *key;
}

std::vector<std::uint8_t> CVListCtrlKeyIndex::InsertAll(const std::vector<CRowForVListCtrl*>& rows)
{
    // The key texts take most of the time.
    std::vector<std::uint64_t> hashes(rows.size(), 0);
    const std::size_t parts = (rows.size() + kRowsPerPart - 1) / kRowsPerPart;
    RunInParts(parts, [&](std::size_t part) {
        const std::size_t end = std::min(rows.size(), (part + 1) * kRowsPerPart);
        for (std::size_t i = part * kRowsPerPart; i < end; ++i)
            if (rows[i])
                hashes[i] = m_pHash(rows[i]->GetKeyText());
    });

    std::vector<std::uint8_t> entered(rows.size(), 0);
    Reserve(m_nCount + static_cast<std::size_t>(std::count_if(
                           rows.begin(), rows.end(), [](const CRowForVListCtrl* row) { return row != nullptr; })));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + kAhead < rows.size())
            __builtin_prefetch(&m_vecSlots[Home(hashes[i + kAhead])]);
        if (rows[i])
            entered[i] = InsertHashed(rows[i], hashes[i], nullptr) ? 1 : 0;
    }
    return entered;
}

void CVListCtrlKeyIndex::RemoveAt(std::size_t position)
{
    // Backward shift: each later entry of the run that may live at the hole moves into it.
    std::size_t hole = position;
    for (std::size_t next = Next(hole); m_vecSlots[next].row; next = Next(next)) {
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
    for (std::size_t position = Home(hash); m_vecSlots[position].row; position = Next(position)) {
        if (m_vecSlots[position].row == row) {
            RemoveAt(position);
            return true;
        }
    }
    return false;
}
