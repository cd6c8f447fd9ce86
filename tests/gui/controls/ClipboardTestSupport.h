/*
 * Builds expected byte streams by chained appends and supplies fixture rows and a server directory
 * held in memory. The append methods of Bytes return the same object, so a whole stream reads as
 * one expression, and the wider integers are split into narrower ones, low part first, which makes
 * the result little-endian on any host. The directory registers itself globally while it lives, so
 * the code under test reaches it through KezAD without being handed a pointer.
 */
#pragma once

// Byte builders for the clipboard stream layout and small row and object fixtures.

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kez::controls::test {

struct Bytes
{
    std::vector<std::uint8_t> v;

    Bytes& u8(std::uint8_t x)
    {
        v.push_back(x);
        return *this;
    }
    Bytes& u16(std::uint16_t x) { return u8(x & 0xFF).u8(x >> 8); }
    Bytes& u32(std::uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
    Bytes& u64(std::uint64_t x) { return u32(x & 0xFFFFFFFFu).u32(x >> 32); }
    // The length takes 1, 3 or 7 bytes: 254 gives FE, 300 gives FF 2C 01, and 65534 gives FF FF FF
    // FE FF 00 00. The 16-bit form stops below 0xFFFE because that value would write FF FE FF, the
    // same bytes that wtext uses to mark wide text.
    Bytes& length(std::size_t n)
    {
        if (n < 0xFF)
            return u8(static_cast<std::uint8_t>(n));
        u8(0xFF);
        if (n < 0xFFFE)
            return u16(static_cast<std::uint16_t>(n));
        return u16(0xFFFF).u32(static_cast<std::uint32_t>(n));
    }
    // Wide text: FF FE FF, the length in UTF-16 units, UTF-16LE (ASCII texts here).
    Bytes& wtext(const std::string& ascii)
    {
        u8(0xFF).u16(0xFFFE);
        length(ascii.size());
        // Going through uint8_t keeps a negative char from being sign-extended into the high byte.
        for (char c : ascii)
            u16(static_cast<std::uint8_t>(c));
        return *this;
    }
    Bytes& ntext(const std::string& text)
    {
        length(text.size());
        for (char c : text)
            u8(static_cast<std::uint8_t>(c));
        return *this;
    }
    Bytes& raw(const std::vector<std::uint8_t>& bytes)
    {
        v.insert(v.end(), bytes.begin(), bytes.end());
        return *this;
    }
};

inline CUUID MakeUuid(std::uint32_t n)
{
    return CUUID(n, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8});
}

inline CRowFiles MakeFileRow(std::uint32_t id, unsigned short type, unsigned short server = 0)
{
    // Id 0 gives a row with an all-zero GUID; id 3 gives "object3" and 300.
    return CRowFiles(server, id ? MakeUuid(id).GetGUID() : GUID{}, L"object" + std::to_wstring(id), type, 100 * id,
                     false);
}

// Connected servers by display name, installed for a test's lifetime.
class FakeServerDirectory : public KezAD::IServerDirectory
{
public:
    explicit FakeServerDirectory(std::map<unsigned short, std::wstring> servers) : m_servers(std::move(servers))
    {
        KezAD::SetServerDirectory(this);
    }
    // The registration is cleared, not put back to an earlier one, so two directories must not
    // overlap in lifetime.
    ~FakeServerDirectory() override { KezAD::SetServerDirectory(nullptr); }

    std::wstring GetDisplayName(unsigned short serverIndex) const override
    {
        ++m_nameLookups;
        const auto it = m_servers.find(serverIndex);
        return it != m_servers.end() ? it->second : std::wstring();
    }
    unsigned short GetServerIdByName(const std::wstring& displayName) const override
    {
        ++m_idLookups;
        // The map is walked in ascending id order, so the lowest id wins when two servers share a
        // name.
        for (const auto& [id, name] : m_servers)
            if (name == displayName)
                return id;
        // 0 stands for an unknown name, so a fixture server meant to be found should not use id 0.
        return 0;
    }

    // Calls of GetDisplayName and of GetServerIdByName so far.
    int NameLookups() const { return m_nameLookups; }
    int IdLookups() const { return m_idLookups; }

private:
    std::map<unsigned short, std::wstring> m_servers;
    // Mutable because the counted lookups are const overrides.
    mutable int m_nameLookups = 0;
    mutable int m_idLookups = 0;
};

} // namespace kez::controls::test
