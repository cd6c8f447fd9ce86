#pragma once

#include <cstdint>
#include <iosfwd>

// Size and object type of a file row's object (type 1 folder, 2 project, else a file
// type of the server). Folders and projects carry no size worth showing and sort before
// files.
struct SSizeAndType
{
    std::uint64_t m_ui64Size = 0;
    std::uint16_t m_usTypeId = 0;

    static constexpr std::uint16_t kTypeFolder = 1;
    static constexpr std::uint16_t kTypeProject = 2;

    bool IsContainer() const { return m_usTypeId == kTypeFolder || m_usTypeId == kTypeProject; }

    bool operator==(const SSizeAndType& other) const = default;
    // Containers first (equivalent among themselves), then files by size.
    bool operator<(const SSizeAndType& other) const;

    // "size typeId"; reading changes nothing unless both numbers are read.
    std::wostream& Write(std::wostream& out) const;
    std::wistream& Read(std::wistream& in);
};
