#include "base/platform/win/ThreadNames.h"

#include "base/platform/win/Kernel.h"

#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <pthread.h>

namespace kez::win {

namespace {

// A fixed table that a signal handler can read without locks: each slot is written only
// by its own thread, under a sequence counter that is odd while a write is under way.
constexpr std::size_t kSlots = 1024;
constexpr std::size_t kWords = (kMaxThreadFullNameBytes + 1 + 7) / 8;

struct NameSlot
{
    std::atomic<DWORD> threadId{0};
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<std::uint32_t> length{0};
    std::array<std::atomic<std::uint64_t>, kWords> words{};
};

constinit std::array<NameSlot, kSlots> g_slots{};

std::size_t CutAtCharacter(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// Frees the calling thread's slot when the thread ends.
struct SlotOwner
{
    NameSlot* slot = nullptr;
    ~SlotOwner()
    {
        if (slot != nullptr) {
            slot->sequence.store(slot->sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            slot->length.store(0, std::memory_order_release);
            slot->sequence.store(slot->sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
            slot->threadId.store(0, std::memory_order_release);
        }
    }
};

thread_local SlotOwner t_slotOwner;

NameSlot* ClaimSlot(DWORD self)
{
    for (NameSlot& slot : g_slots) {
        DWORD expected = 0;
        if (slot.threadId.compare_exchange_strong(expected, self, std::memory_order_acq_rel))
            return &slot;
    }
    return nullptr;
}

void Store(NameSlot& slot, std::string_view name)
{
    std::array<std::uint64_t, kWords> packed{};
    std::memcpy(packed.data(), name.data(), name.size());
    // Release stores after the odd count: a reader that sees any new word also sees the
    // count changed and retries.
    slot.sequence.store(slot.sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    slot.length.store(static_cast<std::uint32_t>(name.size()), std::memory_order_release);
    for (std::size_t i = 0; i < kWords; ++i)
        slot.words[i].store(packed[i], std::memory_order_release);
    slot.sequence.store(slot.sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// Reads a consistent copy of the slot's name into out (kWords words) and its length.
bool Load(const NameSlot& slot, DWORD threadId, std::uint64_t* out, std::size_t& length)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::uint32_t before = slot.sequence.load(std::memory_order_acquire);
        if (before % 2 != 0)
            continue;
        length = slot.length.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < kWords; ++i)
            out[i] = slot.words[i].load(std::memory_order_acquire);
        if (slot.sequence.load(std::memory_order_relaxed) == before &&
            slot.threadId.load(std::memory_order_acquire) == threadId)
            return length <= kMaxThreadFullNameBytes;
    }
    return false;
}

const NameSlot* FindSlot(DWORD threadId)
{
    if (threadId == 0)
        return nullptr;
    for (const NameSlot& slot : g_slots)
        if (slot.threadId.load(std::memory_order_acquire) == threadId)
            return &slot;
    return nullptr;
}

} // namespace

bool SetCurrentThreadName(std::string_view name)
{
    const std::string_view full = name.substr(0, CutAtCharacter(name, kMaxThreadFullNameBytes));
    if (t_slotOwner.slot == nullptr)
        t_slotOwner.slot = ClaimSlot(::GetCurrentThreadId());
    // With the table full the system's short name is all that is kept.
    if (t_slotOwner.slot != nullptr)
        Store(*t_slotOwner.slot, full);

    const std::string shortName(full.substr(0, CutAtCharacter(full, kMaxSystemThreadNameBytes)));
    return ::pthread_setname_np(::pthread_self(), shortName.c_str()) == 0;
}

std::string GetThreadFullName(DWORD threadId)
{
    if (const NameSlot* slot = FindSlot(threadId)) {
        std::array<std::uint64_t, kWords> words{};
        std::size_t length = 0;
        if (Load(*slot, threadId, words.data(), length))
            return std::string(reinterpret_cast<const char*>(words.data()), length);
    }
    if (threadId == 0)
        return {};
    std::ifstream comm("/proc/self/task/" + std::to_string(threadId) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

bool CopyThreadFullName(DWORD threadId, char* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0)
        return false;
    buffer[0] = '\0';
    const NameSlot* slot = FindSlot(threadId);
    if (slot == nullptr)
        return false;
    std::uint64_t words[kWords] = {};
    std::size_t length = 0;
    if (!Load(*slot, threadId, words, length))
        return false;
    const std::size_t copied = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, words, copied);
    buffer[copied] = '\0';
    return true;
}

} // namespace kez::win
