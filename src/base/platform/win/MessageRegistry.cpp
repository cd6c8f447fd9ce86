#include "base/platform/win/MessageRegistry.h"

namespace kez::win {

MessageRegistry& MessageRegistry::Instance()
{
    static MessageRegistry* registry = new MessageRegistry;
    return *registry;
}

MessageRegistry::MessageRegistry(UINT firstId, UINT lastId) : m_firstId(firstId), m_lastId(lastId) {}

MessageRegistry::Entry* MessageRegistry::FindOrAddLocked(std::wstring_view text, UINT& id)
{
    std::wstring key(text);
    if (auto it = m_ids.find(key); it != m_ids.end()) {
        id = it->second;
        return &m_entries[id - m_firstId];
    }
    if (m_entries.size() > m_lastId - m_firstId)
        return nullptr;
    id = m_firstId + static_cast<UINT>(m_entries.size());
    m_entries.push_back({key, {}});
    m_ids.emplace(std::move(key), id);
    return &m_entries.back();
}

MessageRegistry::Result MessageRegistry::Register(std::wstring_view text)
{
    Result result;
    if (text.empty()) {
        result.error = ERROR_INVALID_PARAMETER;
        return result;
    }
    std::lock_guard lock(m_mutex);
    UINT id = 0;
    Entry* entry = FindOrAddLocked(text, id);
    if (!entry) {
        result.error = ERROR_NOT_ENOUGH_MEMORY;
        return result;
    }
    result.id = id;
    result.existing = entry->ownership;
    return result;
}

MessageRegistry::Result MessageRegistry::RegisterOwned(std::wstring_view text, EParamOwner owner,
                                                       MessageParamDeleter deleter)
{
    Result result;
    if (text.empty() || (owner == EParamOwner::None) != (deleter == nullptr)) {
        result.error = ERROR_INVALID_PARAMETER;
        return result;
    }
    const MessageOwnership wanted{true, owner, deleter};
    std::lock_guard lock(m_mutex);
    UINT id = 0;
    Entry* entry = FindOrAddLocked(text, id);
    if (!entry) {
        result.error = ERROR_NOT_ENOUGH_MEMORY;
        return result;
    }
    result.existing = entry->ownership;
    if (entry->ownership.declared && entry->ownership != wanted) {
        result.error = ERROR_ALREADY_EXISTS;
        return result;
    }
    entry->ownership = wanted;
    result.id = id;
    return result;
}

MessageOwnership MessageRegistry::Ownership(UINT id) const
{
    std::lock_guard lock(m_mutex);
    if (id < m_firstId || id - m_firstId >= m_entries.size())
        return {};
    return m_entries[id - m_firstId].ownership;
}

std::wstring MessageRegistry::Text(UINT id) const
{
    std::lock_guard lock(m_mutex);
    if (id < m_firstId || id - m_firstId >= m_entries.size())
        return {};
    return m_entries[id - m_firstId].text;
}

} // namespace kez::win
