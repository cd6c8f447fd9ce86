#pragma once

// The extended header: typed, named text items the archive carries beside its fixed header.
// A password is never one of them: a protected archive keeps only what unlocks its key.

#include "base/platform/kezarchive/AHeaderBase.h"

#include <cstdint>
#include <string>
#include <vector>

class CAHeaderExt
{
public:
    class item : public CAHeaderBase
    {
    public:
        item() = default;
        explicit item(const kez::kza::ExtHeaderItemRecord& record);
        int GetARObjectType() const noexcept override { return eExtHeaderItem; }

        std::uint32_t type = 0;
        std::string name;
        std::string text;

        // "name=text".
        std::string ToString() const;
        kez::kza::ExtHeaderItemRecord ToRecord() const;
    };

    CAHeaderExt() = default;
    explicit CAHeaderExt(const std::vector<kez::kza::ExtHeaderItemRecord>& records, CVDBArchive* archive = nullptr);

    const std::vector<item>& GetEntries() const noexcept { return m_items; }
    std::vector<item>& GetEntries() noexcept { return m_items; }
    // The first item of that type; null when none.
    const item* Find(std::uint32_t type) const noexcept;
    // A copy whose items are cut from the archive.
    CAHeaderExt Detached() const;

private:
    std::vector<item> m_items;
};
