#pragma once

// Every entry of the archive by UUID: folders and projects by their own entry, files by their
// first path name.

#include "base/platform/kezarchive/AFileNameBase.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

class CAContentTree
{
public:
    CAContentTree() = default;

    // Null when the archive holds no such entry.
    CAFileNameBase* GetEntry(const GUID& uuid) const noexcept;
    // The entries a folder lists (null: the archive's top), in stored order.
    const std::vector<CAFileNameBase*>& GetChildren(const GUID& folder) const noexcept;
    std::size_t size() const noexcept { return m_byUuid.size(); }

    // Registers entry under its UUID (the first one registered for a UUID stays).
    void Add(CAFileNameBase* entry);
    // Lists entry among the children of folder (null: the top).
    void AddChild(const CUUID& folder, CAFileNameBase* entry);
    void Clear() noexcept;

private:
    std::unordered_map<CUUID, CAFileNameBase*> m_byUuid;
    std::unordered_map<CUUID, std::vector<CAFileNameBase*>> m_children;
};
