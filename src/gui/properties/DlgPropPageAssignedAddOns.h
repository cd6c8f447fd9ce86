#pragma once

#include "gui/properties/AssignedAddOnsFrameSeam.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <memory>

// The "Add-&Ons" page of one file, folder or project: the header and, filling the rest of
// the page, the add-ons assigned to the object in the frame of the add-ons windows.
class CDlgPropPageAssignedAddOns : public CDlgPropertyPageBase
{
public:
    enum : UINT
    {
        IDD = 665,
        IDC_ST_PLACEHOLDER = 2840,
        IDC_FRAME = 2841,
    };
    static constexpr UINT kTreeIcon = 676;

    explicit CDlgPropPageAssignedAddOns(CDlgPropertySheet* pSheet);
    ~CDlgPropPageAssignedAddOns() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    kez::properties::IAssignedAddOnsFrame* GetFrame() const { return m_pFrame.get(); }
    SPropPageHeader& GetHeader() { return m_header; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    SPropPageHeader m_header;
    CStatic m_stPlaceholder;
    std::unique_ptr<kez::properties::IAssignedAddOnsFrame> m_pFrame;
    bool m_bFirstActivation = true;
};

namespace kez::properties {

// The size of an Add-Ons page.
inline constexpr int kAddOnsPageWidthDlu = 300;
inline constexpr int kAddOnsPageHeightDlu = 200;
// The header and, filling the page below it, the placeholder (id) of the frame's rectangle.
void CreateAddOnsPageControls(CWnd& page, SPropPageHeader& header, CStatic& placeholder, UINT id);
// Moves the frame onto the placeholder, which is disabled and hidden.
void PlaceAddOnsFrame(CWnd& page, CStatic& placeholder, CWnd& frame);

} // namespace kez::properties
