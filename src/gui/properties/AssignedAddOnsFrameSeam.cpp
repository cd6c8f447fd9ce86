#include "gui/properties/AssignedAddOnsFrameSeam.h"

#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Static.h"

namespace kez::properties {

namespace {

// The frame while no add-ons windows are installed.
class CNoAssignedAddOnsFrame : public IAssignedAddOnsFrame
{
public:
    bool Create(CWnd& parent, UINT id, const RECT& rect) override
    {
        return m_window.Create(
                   L"Static", L"The assigned add-ons cannot be shown: the add-ons windows are not available.",
                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | SS_CENTER, rect, &parent, id) != FALSE;
    }
    CWnd* GetWindow() override { return m_window.GetSafeHwnd() ? &m_window : nullptr; }
    void ShowAddOnsOfObject(const CRowFiles&, const std::wstring&) override {}

private:
    CStatic m_window;
};

std::unique_ptr<IAssignedAddOnsFrame> CreateNone()
{
    return std::make_unique<CNoAssignedAddOnsFrame>();
}

AssignedAddOnsFrameFactory& Factory()
{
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
    Factory() = factory ? factory : &CreateNone;
    return previous;
}

} // namespace kez::properties
