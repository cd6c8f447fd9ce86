#pragma once

#include "gui/platform/ui/WindowDefs.h"

#include <memory>
#include <string>

class CRowFiles;
class CWnd;

namespace kez::properties {

// The small frame of the Add-Ons page that hosts the assigned add-ons view of the add-ons
// windows. Until those are installed the frame says that the assignments of server objects
// cannot be shown yet, and shows ready texts as plain read-only text.
class IAssignedAddOnsFrame
{
public:
    virtual ~IAssignedAddOnsFrame() = default;

    // Before Create: the frame only shows ready texts (the archive-file page).
    virtual void SetTextOnly(bool textOnly) { (void)textOnly; }

    // Creates the frame's window as a visible child of the parent at the rectangle, with
    // the window name "AssignedAddOns-Control".
    virtual bool Create(CWnd& parent, UINT id, const RECT& rect) = 0;
    // The frame's window; null before Create.
    virtual CWnd* GetWindow() = 0;
    // Shows the add-ons assigned to the row's object on its server; the text is kept.
    virtual void ShowAddOnsOfObject(const CRowFiles& row, const std::wstring& text) = 0;
    // Shows a ready text of add-ons, read only, with the caret at its start and the search
    // text highlighted (an empty one highlights nothing).
    virtual void ShowText(const std::wstring& text, const std::wstring& search) = 0;
};

using AssignedAddOnsFrameFactory = std::unique_ptr<IAssignedAddOnsFrame> (*)();
std::unique_ptr<IAssignedAddOnsFrame> CreateAssignedAddOnsFrame();
// Installs a factory (null: the frame that says it cannot show them); answers the one replaced.
AssignedAddOnsFrameFactory SetAssignedAddOnsFrameFactory(AssignedAddOnsFrameFactory factory);

} // namespace kez::properties
