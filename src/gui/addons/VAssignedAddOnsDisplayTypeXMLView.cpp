/*
 * Shows the XML text its caller supplies for one object in the rich edit of the searchable base,
 * neither parsing nor reformatting it.
 */
#include "gui/addons/VAssignedAddOnsDisplayTypeXMLView.h"

IMPLEMENT_DYNCREATE(CVAssignedAddOnsDisplayTypeXMLView, "CVAssignedAddOnsDisplayTypeXMLView", CView)

BEGIN_MESSAGE_MAP(CVAssignedAddOnsDisplayTypeXMLView, CResizableFormView)
ON_WM_CREATE()
END_MESSAGE_MAP()

CVAssignedAddOnsDisplayTypeXMLView::CVAssignedAddOnsDisplayTypeXMLView()
    : CVAssignedAddOnsDisplayTypeSearchableView(kTemplateId, IDC_RE_XML, IDC_ST_SEPARATOR)
{
}

CVAssignedAddOnsDisplayTypeXMLView::~CVAssignedAddOnsDisplayTypeXMLView() = default;

int CVAssignedAddOnsDisplayTypeXMLView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A result of -1 makes the creation of the window fail.
    return CreateSearchAndText(*lpCreateStruct) ? 0 : -1;
}

void CVAssignedAddOnsDisplayTypeXMLView::OnInitialUpdate()
{
    CVAssignedAddOnsDisplayTypeSearchableView::OnInitialUpdate();
    AnchorSearchAndText();
}

void CVAssignedAddOnsDisplayTypeXMLView::Display(const CUUID& objectId, const std::wstring& xml,
                                                 const std::wstring& search)
{
    // The id alone decides: different XML for the same object is ignored until Init has been
    // called.
    if (objectId == m_uuidShownObject)
        return;
    ClearText();
    // Stored for the null object too, so the object shown before can be displayed again.
    m_uuidShownObject = objectId;
    if (!objectId.IsNull())
        ShowTextAndSearch(xml, search);
}
