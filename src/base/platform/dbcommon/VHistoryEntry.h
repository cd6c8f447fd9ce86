#pragma once

#include "base/platform/win/WinTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

// Types shared by the history entries of a file.
class CVHistoryBaseTypes
{
public:
    // The serial of an entry: [0] its number in the object's history (1 for the first entry
    // stored; 0 for the creation entry reported for an object made in bulk or before
    // histories were kept), [1] the id of the session that made the change (0 when unknown).
    // Entries kept from another server or an archive keep their serials.
    class SERIAL
    {
    public:
        SERIAL() = default;
        SERIAL(std::uint32_t first, std::uint32_t second) noexcept : m_values{first, second} {}
        std::uint32_t operator[](std::size_t index) const noexcept { return m_values[index & 1]; }
        std::uint32_t& operator[](std::size_t index) noexcept { return m_values[index & 1]; }
        bool operator==(const SERIAL& other) const = default;

    private:
        std::array<std::uint32_t, 2> m_values{0, 0};
    };

    // Change flags of an entry (GetChanges); several may be set at once.
    enum EChange : std::uint32_t
    {
        eChangeState = 0x1, // lock, check-out, defect or restored
        eChangeName = 0x2,
        eChangeLinkName = 0x4,
        eChangeDate = 0x8,
        eChangeRights = 0x10, // access rights or owner
        eChangeReference = 0x100,
        eChangeData = 0x200,
        eChangeFileLink = 0x800, // a folder link added or removed
        eChangeKeyword = 0x1000,
        eChangeCreated = 0x10000000,
        eChangeCopied = 0x20000000,
        eChangeImported = 0x40000000,
        eChangeExternalCopy = 0x70000000, // all three: made from another server or an archive
    };

    // Holds no data; lets the entries' comparisons be defaulted.
    bool operator==(const CVHistoryBaseTypes&) const = default;
};

// One entry of a file's history; T is the type of its time (seconds since 1970), the entry's
// first member.
template <typename T> class CVHistoryEntryBase : public CVHistoryBaseTypes
{
public:
    CVHistoryEntryBase() = default;
    CVHistoryEntryBase(T time, const SERIAL& serial, std::uint32_t userId, std::uint32_t changes) noexcept
        : m_time(time), m_serial(serial), m_userId(userId), m_changes(changes)
    {
    }

    T GetTime() const noexcept { return m_time; }
    const SERIAL& GetSN() const noexcept { return m_serial; }
    std::uint32_t GetUserId() const noexcept { return m_userId; }
    std::uint32_t GetChanges() const noexcept { return m_changes; }

    bool operator==(const CVHistoryEntryBase& other) const = default;

protected:
    T m_time{};
    SERIAL m_serial;
    std::uint32_t m_userId = 0;
    std::uint32_t m_changes = 0;
};

// A history entry with its extra text: pieces "key=value" separated by ";" (keys "app=",
// "archive=", "server=", "source=", "ver="), 8-bit UTF-8.
class CVHistoryEntry : public CVHistoryEntryBase<__int64>
{
public:
    CVHistoryEntry() = default;
    CVHistoryEntry(__int64 time, const SERIAL& serial, std::uint32_t userId, std::uint32_t changes,
                   std::string extra = {})
        : CVHistoryEntryBase<__int64>(time, serial, userId, changes), m_extra(std::move(extra))
    {
    }

    bool HasExtraInfo() const noexcept { return !m_extra.empty(); }
    const char* GetExtraInfo() const noexcept { return m_extra.c_str(); }

    bool operator==(const CVHistoryEntry& other) const = default;

private:
    std::string m_extra;
};
