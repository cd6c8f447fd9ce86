#pragma once

#include "gui/platform/ui/View.h"
#include "gui/shell/frame/ExplorePanes.h"

class CVAssignedAddOnsFrame;
class CVAssignedAddOnsView;

// The view of the explore window's add-ons pane: it holds one assigned add-ons frame with its
// object list, which shows single objects only while the pane is visible.
class CVAssignedAddOnsPaneView : public CView, public kez::shell::IAssignedAddOnsPaneView
{
    DECLARE_DYNCREATE(CVAssignedAddOnsPaneView)

public:
    // Child, visible, clipping siblings and children.
    static constexpr DWORD kFrameStyle = 0x56000000;

    CVAssignedAddOnsPaneView() = default;
    ~CVAssignedAddOnsPaneView() override = default;

    // Null while the frame's window does not exist.
    CVAssignedAddOnsFrame* GetAddOnsFrame() const;
    CVAssignedAddOnsView* GetAddOnsView() const;

    // Turns the frame's show-at-once flag on or off; on, the pending object is shown.
    void OnPaneShown(bool shown) override;
    void ShowObject(const CRowFiles& row, const std::wstring& search, CWnd* caption) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);

    DECLARE_MESSAGE_MAP()

private:
    CVAssignedAddOnsFrame* m_pFrame = nullptr;
    // The frame deletes itself with its window; the handle tells whether it still lives.
    HWND m_hFrame = nullptr;
};
