/*
 * Stores and reads back integers, rectangles and byte blocks under one HKEY_CURRENT_USER key. The
 * constructor opens the handle that the other methods share and the destructor closes it; when
 * opening failed the handle stays null and reads and writes answer false. Rectangles travel
 * through the binary pair as 16 bytes, and the readers change the caller's variable only after
 * type and size have been checked.
 */
#include "gui/platform/ui/PaneState.h"

#include "base/platform/win/Registry.h"

#include <cstring>

namespace kez::ui {

StateSection::StateSection(const std::wstring& path, bool bWrite)
{
    // An empty subkey would open the root of the user's tree itself.
    if (path.empty())
        return;
    HKEY key = nullptr;
    LSTATUS status = bWrite ? ::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                                nullptr, &key, nullptr)
                            : ::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    if (status == ERROR_SUCCESS)
        m_key = key;
}

StateSection::~StateSection()
{
    if (m_key)
        ::RegCloseKey(m_key);
}

bool StateSection::Write(LPCWSTR name, int value)
{
    // Negative numbers keep their bit pattern: -1 is stored as 0xFFFFFFFF and the int Read casts
    // it back.
    const DWORD data = static_cast<DWORD>(value);
    return m_key && ::RegSetValueExW(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
                        ERROR_SUCCESS;
}

bool StateSection::Write(LPCWSTR name, const RECT& rect)
{
    // Four little-endian 32-bit values: left, top, right, bottom.
    std::vector<BYTE> data(16);
    const LONG values[4] = {rect.left, rect.top, rect.right, rect.bottom};
    for (int i = 0; i < 4; ++i) {
        const auto v = static_cast<DWORD>(values[i]);
        // Low byte first: a left of 258 (0x102) gives 02 01 00 00.
        for (int b = 0; b < 4; ++b)
            data[static_cast<size_t>(i * 4 + b)] = static_cast<BYTE>((v >> (8 * b)) & 0xFF);
    }
    return WriteBinary(name, data);
}

bool StateSection::WriteBinary(LPCWSTR name, const std::vector<BYTE>& data)
{
    return m_key &&
           ::RegSetValueExW(m_key, name, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

bool StateSection::Read(LPCWSTR name, DWORD& value) const
{
    if (!m_key)
        return false;
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof data;
    if (::RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size) != ERROR_SUCCESS)
        return false;
    // A longer value already failed the query for lack of room; a shorter one succeeds, so its
    // size is tested here.
    if (type != REG_DWORD || size != sizeof data)
        return false;
    value = data;
    return true;
}

bool StateSection::Read(LPCWSTR name, int& value) const
{
    DWORD data = 0;
    if (!Read(name, data))
        return false;
    value = static_cast<int>(data);
    return true;
}

bool StateSection::Read(LPCWSTR name, CRect& rect) const
{
    std::vector<BYTE> data;
    // The limit refuses longer blocks, the size test shorter ones.
    if (!ReadBinary(name, data, 16) || data.size() != 16)
        return false;
    LONG values[4] = {};
    for (int i = 0; i < 4; ++i) {
        DWORD v = 0;
        for (int b = 0; b < 4; ++b)
            v |= static_cast<DWORD>(data[static_cast<size_t>(i * 4 + b)]) << (8 * b);
        values[i] = static_cast<LONG>(v);
    }
    rect = CRect(values[0], values[1], values[2], values[3]);
    return true;
}

bool StateSection::ReadBinary(LPCWSTR name, std::vector<BYTE>& data, DWORD maxSize) const
{
    if (!m_key)
        return false;
    DWORD type = 0;
    DWORD size = 0;
    // With no buffer the call only reports type and size, so an oversized value is refused before
    // anything is allocated.
    if (::RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY)
        return false;
    if (size > maxSize)
        return false;
    std::vector<BYTE> buffer(size);
    DWORD got = size;
    // The value can change between the two calls: a grown one fails the query, a shrunk one gives
    // got below size.
    if (::RegQueryValueExW(m_key, name, nullptr, &type, buffer.data(), &got) != ERROR_SUCCESS || got != size)
        return false;
    data = std::move(buffer);
    return true;
}

} // namespace kez::ui
