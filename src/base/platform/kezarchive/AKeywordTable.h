#pragma once

#include "base/platform/kezarchive/AKeyword.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The keywords of the archive (id -> name).
class CAKeywordTable
{
public:
    CAKeywordTable() = default;
    CAKeywordTable(const CAKeywordTable&) = delete;
    CAKeywordTable& operator=(const CAKeywordTable&) = delete;

    std::size_t size() const noexcept { return m_keywords.size(); }
    // Null when the archive has no keyword with that id.
    CAKeyword* GetKeyword(std::uint32_t id) const noexcept;
    // Every keyword in stored order.
    const std::vector<CAKeyword*>& UnsortedKeyword() const noexcept { return m_view; }

    CAKeyword* Add(const kez::kza::KeywordRecord& record, CVDBArchive* archive);
    void Clear() noexcept;

private:
    std::vector<std::unique_ptr<CAKeyword>> m_keywords;
    std::vector<CAKeyword*> m_view;
    std::map<std::uint32_t, CAKeyword*> m_byId;
};
