#pragma once

#include "base/platform/win/Registry.h"
#include "gui/platform/ui/GdiDefs.h"

#include <string>
#include <vector>

namespace kez::ui {

// One registry key of window state below the current user's tree, opened to read or
// created to write. Values of the wrong type or size read as missing, so a damaged
// key never yields a half-read value.
class StateSection
{
public:
    // bWrite creates the key when it is missing.
    StateSection(const std::wstring& path, bool bWrite);
    ~StateSection();
    StateSection(const StateSection&) = delete;
    StateSection& operator=(const StateSection&) = delete;

    bool IsOpen() const { return m_key != nullptr; }

    bool Write(LPCWSTR name, int value);
    bool Write(LPCWSTR name, const RECT& rect);
    bool WriteBinary(LPCWSTR name, const std::vector<BYTE>& data);

    bool Read(LPCWSTR name, int& value) const;
    bool Read(LPCWSTR name, DWORD& value) const;
    bool Read(LPCWSTR name, CRect& rect) const;
    // At most maxSize bytes; a larger value reads as missing.
    bool ReadBinary(LPCWSTR name, std::vector<BYTE>& data, DWORD maxSize) const;

private:
    HKEY m_key = nullptr;
};

} // namespace kez::ui
