#pragma once

#include <string>

namespace kez::shell {

inline constexpr wchar_t kCleanLayoutName[] = L"System-Clean";

// The named window layouts as the application object uses them. Filled by the named
// layouts; until it is installed the current layout is "System-Default", nothing is
// locked and no other layout exists.
class ILayoutManagerAccess
{
public:
    virtual ~ILayoutManagerAccess() = default;
    virtual std::wstring GetCurrentLayoutName() const = 0;
    // The named layout's lock; the current one for an empty name.
    virtual bool IsLayoutLocked(const std::wstring& name) const = 0;
    virtual bool SetCurrentLayout(const std::wstring& name, bool allowClean) = 0;
    virtual bool ExistsLayout(const std::wstring& name) const = 0;
    // Captures the windows as they are under the name.
    virtual bool SaveLayoutAs(const std::wstring& name, bool locked, bool allowClean) = 0;
};

// Not owned; it must outlive every use. Null installs the default. Returns the one it
// replaced.
ILayoutManagerAccess* SetLayoutManagerAccess(ILayoutManagerAccess* access);
ILayoutManagerAccess& GetLayoutManagerAccess();
bool IsLayoutManagerAccessInstalled();

} // namespace kez::shell
