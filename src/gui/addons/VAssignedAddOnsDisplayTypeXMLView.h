#pragma once

#include "gui/addons/VAssignedAddOnsDisplayTypeSearchableView.h"

#include <string>

class CVAssignedAddOnsDisplayTypeXMLView;

class CVAssignedAddOnsDisplayTypeXMLFrame
    : public CVAssignedAddOnsDisplayTypeBaseFrame<CVAssignedAddOnsDisplayTypeXMLView>
{
public:
    explicit CVAssignedAddOnsDisplayTypeXMLFrame(CVAssignedAddOnsView* host)
        : CVAssignedAddOnsDisplayTypeBaseFrame<CVAssignedAddOnsDisplayTypeXMLView>(host)
    {
    }
};

// The XML display type (form 664): the XML text of one object's add-ons, as the host read
// it, read only, under a find bar. UI thread only.
class CVAssignedAddOnsDisplayTypeXMLView
    : public CVAssignedAddOnsDisplayTypeSearchableView<CVAssignedAddOnsDisplayTypeXMLFrame>
{
    DECLARE_DYNCREATE(CVAssignedAddOnsDisplayTypeXMLView)

public:
    static constexpr UINT kTemplateId = 664;
    enum : UINT
    {
        IDC_RE_XML = 2906,
        IDC_ST_SEPARATOR = 3373,
    };

    CVAssignedAddOnsDisplayTypeXMLView();
    ~CVAssignedAddOnsDisplayTypeXMLView() override;

    // Shows the XML text of the object; nothing for the object already shown. The null object
    // empties the view.
    void Display(const CUUID& objectId, const std::wstring& xml, const std::wstring& search);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;

    DECLARE_MESSAGE_MAP()
};
