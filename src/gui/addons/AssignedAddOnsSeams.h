#pragma once

// The assigned add-ons view where the explorer and the properties sheets need it: the explore
// window's add-ons pane, the Add-Ons page of the object properties (one object, shown at once)
// and the archive-file page (a ready text, Text display type only).

#include "gui/explore/ExploreAssignedAddOns.h"
#include "gui/properties/AssignedAddOnsFrameSeam.h"

#include <memory>

class CVAssignedAddOnsFrame;
class CVAssignedAddOnsView;

namespace kez::addons {

class CAssignedAddOnsExplorePane : public kez::explore::IAssignedAddOnsView
{
public:
    void ShowAddOnsOfRow(CVExploreFrame* frame, const CRowFiles& row, const std::wstring& text) override;
    void RemoveObject(CVExploreFrame* frame, unsigned short serverId, const CUUID& uuid) override;
    void ClearServer(CVExploreFrame* frame, unsigned short serverId) override;
    const CRuntimeClass* GetPaneViewClass() override;

    // The view in the frame's add-ons pane; null without pane, frame or view.
    static CVAssignedAddOnsView* GetPaneView(CVExploreFrame* frame);
};

// The frame of a properties page: no object list; shows its object at once.
class CAssignedAddOnsPageFrame : public kez::properties::IAssignedAddOnsFrame
{
public:
    static constexpr const wchar_t* kWindowName = L"AssignedAddOns-Control";

    ~CAssignedAddOnsPageFrame() override;

    void SetTextOnly(bool textOnly) override { m_bTextOnly = textOnly; }
    bool Create(CWnd& parent, UINT id, const RECT& rect) override;
    CWnd* GetWindow() override;
    void ShowAddOnsOfObject(const CRowFiles& row, const std::wstring& text) override;
    void ShowText(const std::wstring& text, const std::wstring& search) override;

    CVAssignedAddOnsView* GetView();

private:
    CVAssignedAddOnsFrame* GetFrame();

    bool m_bTextOnly = false;
    CVAssignedAddOnsFrame* m_pFrame = nullptr;
    // The frame deletes itself with its window, which goes with the page's.
    HWND m_hFrame = nullptr;
};

std::unique_ptr<kez::properties::IAssignedAddOnsFrame> CreateAssignedAddOnsPageFrame();

// Installs both; Remove puts the defaults back.
void InstallAssignedAddOnsSeams();
void RemoveAssignedAddOnsSeams();

} // namespace kez::addons
