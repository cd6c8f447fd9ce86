#pragma once

#include "base/platform/win/WinTypes.h"

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kez::win {

// Which parameter of a registered message, if any, is a heap object that the receiver
// owns and deletes.
enum class EParamOwner
{
    None,
    WParam,
    LParam,
};

// Deletes an owned parameter, given as the pointer the sender put into it.
using MessageParamDeleter = void (*)(void* object);

struct MessageOwnership
{
    // False while only RegisterWindowMessageW named the text: nothing is deleted then.
    bool declared = false;
    EParamOwner owner = EParamOwner::None;
    MessageParamDeleter deleter = nullptr;

    friend bool operator==(const MessageOwnership&, const MessageOwnership&) = default;
};

// Message texts to ids, and the parameter ownership each id declares. Thread-safe.
class MessageRegistry
{
public:
    // The platform's range of registered ids.
    static constexpr UINT kFirstId = 0xC000;
    static constexpr UINT kLastId = 0xFFFF;

    struct Result
    {
        // 0 on failure.
        UINT id = 0;
        // ERROR_SUCCESS, ERROR_INVALID_PARAMETER (empty text, an owner without deleter or
        // a deleter without owner), ERROR_NOT_ENOUGH_MEMORY (every id taken) or
        // ERROR_ALREADY_EXISTS (the text declared another ownership before).
        DWORD error = ERROR_SUCCESS;
        // What the text declared before, for the report of a conflict.
        MessageOwnership existing;
    };

    // The process's registry; never destroyed, so statics may register late.
    static MessageRegistry& Instance();

    explicit MessageRegistry(UINT firstId = kFirstId, UINT lastId = kLastId);

    // The id of the text, registering it on first use; ownership stays as declared.
    Result Register(std::wstring_view text);
    // As Register, and declares the ownership; a text declared before must declare the
    // same owner and deleter again.
    Result RegisterOwned(std::wstring_view text, EParamOwner owner, MessageParamDeleter deleter);

    // Undeclared for an id that is not registered.
    MessageOwnership Ownership(UINT id) const;
    // Empty for an id that is not registered.
    std::wstring Text(UINT id) const;

private:
    struct Entry
    {
        std::wstring text;
        MessageOwnership ownership;
    };

    // Finds or adds the text; the caller holds m_mutex. Null when every id is taken.
    Entry* FindOrAddLocked(std::wstring_view text, UINT& id);

    const UINT m_firstId;
    const UINT m_lastId;
    mutable std::mutex m_mutex;
    std::unordered_map<std::wstring, UINT> m_ids;
    // By id - m_firstId.
    std::vector<Entry> m_entries;
};

} // namespace kez::win
