#pragma once

#include "gui/archiveprops/PropPageArchiveFileBase.h"
#include "gui/properties/AssignedAddOnsFrameSeam.h"

#include <memory>
#include <string>

// The "Add-&Ons" page of one object inside an archive: the add-ons assigned to it when it
// was written, as text in the frame of the add-ons windows. A frame that cannot be made
// keeps the sheet from showing.
class CVPropPageArchiveFileAssignedAddOns : public CVPropPageArchiveFileBase
{
public:
    enum : UINT
    {
        IDD = 665,
        kTreeIcon = 676,
        IDC_ST_PLACEHOLDER = 2840,
        IDC_FRAME = 2841,
    };

    explicit CVPropPageArchiveFileAssignedAddOns(kez::archiveprops::IArchiveFileSheet& sheet);
    ~CVPropPageArchiveFileAssignedAddOns() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnFileProperties() override;
    // Shows the text of the record's add-ons; false before the record or without windows.
    bool RefreshAddOns();

    // One "Add-On: name" block per top-level "a" element with its entries ("n" attributes)
    // and their values ("v" elements), line feeds only; empty for XML that does not parse.
    static std::wstring BuildAddOnsText(const std::wstring& xml);
    // What the frame shows for an object without add-ons.
    static constexpr const wchar_t* kNoAddOnsText = L"No add-ons are assigned to this object.";

    kez::properties::IAssignedAddOnsFrame* GetFrame() const { return m_pFrame.get(); }

    SPropPageHeader m_header;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void SetUpLayout(CWnd& frame);

    CStatic m_stPlaceholder;
    std::unique_ptr<kez::properties::IAssignedAddOnsFrame> m_pFrame;
    bool m_bFirstActivation = true;
};
