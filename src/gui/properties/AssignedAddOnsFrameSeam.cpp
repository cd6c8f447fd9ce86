/*
 * Decouples the Add-Ons page from the windows that show the assignments. A replaceable factory
 * function makes the frame, and the built-in one makes a read-only edit control with a fixed
 * notice.
 */
#include "gui/properties/AssignedAddOnsFrameSeam.h"

#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Edit.h"

namespace kez::properties {

namespace {

// The frame while no add-ons windows are installed.
class CNoAssignedAddOnsFrame : public IAssignedAddOnsFrame
{
public:
    bool Create(CWnd& parent, UINT id, const RECT& rect) override
    {
        return m_window.Create(L"Edit", L"The assigned add-ons cannot be shown: the add-ons windows are not available.",
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | ES_MULTILINE |
                                   ES_READONLY,
                               rect, &parent, id) != FALSE;
    }
    // Tests the handle, not the member, so callers get null until Create has succeeded.
    CWnd* GetWindow() override { return m_window.GetSafeHwnd() ? &m_window : nullptr; }
    void ShowAddOnsOfObject(const CRowFiles&, const std::wstring&) override {}
    void ShowText(const std::wstring& text, const std::wstring&) override
    {
        if (!m_window.GetSafeHwnd())
            return;
        m_window.SetWindowTextW(text.c_str());
        m_window.SetSel(0, 0);
    }

private:
    CEdit m_window;
};

std::unique_ptr<IAssignedAddOnsFrame> CreateNone()
{
    return std::make_unique<CNoAssignedAddOnsFrame>();
}

AssignedAddOnsFrameFactory& Factory()
{
    // Initialised on first use, so a factory can be installed even during static initialisation of
    // another source file.
    static AssignedAddOnsFrameFactory factory = &CreateNone;
    return factory;
}

} // namespace

std::unique_ptr<IAssignedAddOnsFrame> CreateAssignedAddOnsFrame()
{
    return Factory()();
}

AssignedAddOnsFrameFactory SetAssignedAddOnsFrameFactory(AssignedAddOnsFrameFactory factory)
{
    const AssignedAddOnsFrameFactory previous = Factory();
    // Null restores the built-in frame, so the stored pointer is never null and can be called
    // unchecked.
    Factory() = factory ? factory : &CreateNone;
    return previous;
}

} // namespace kez::properties
