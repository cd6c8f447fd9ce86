#pragma once

// What the settings profile transfer needs of the application shell: the layout manager,
// which writes the layout in force into the registry before an export, and the main frame's
// exit command. The shell installs its implementation at start-up; without one there is no
// layout manager yet and nothing can be exported.

#include <string>

class IManagerProfileShell
{
public:
    virtual ~IManagerProfileShell() = default;

    // False until the layout manager exists.
    virtual bool HasLayoutManager() const = 0;
    virtual std::wstring GetCurrentLayoutName() const = 0;
    virtual bool IsCurrentLayoutLocked() const = 0;
    virtual bool SetCurrentLayout(const std::wstring& name, bool locked) = 0;
    // Runs the main frame's exit command.
    virtual void ExitApplication() = 0;
};

namespace KezServers {

// Not owned; returns the one it replaces.
IManagerProfileShell* SetManagerProfileShell(IManagerProfileShell* shell);
IManagerProfileShell* GetManagerProfileShell();

} // namespace KezServers
