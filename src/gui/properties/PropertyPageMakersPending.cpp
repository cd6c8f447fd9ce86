// Pages whose window is not made yet: the sheet leaves them out.
#include "gui/properties/PropertyPageMakers.h"

namespace kez::properties {

CDlgPropertyPageBase* NewPropPageKeywords(CDlgPropertySheet*)
{
    return nullptr;
}

CDlgPropertyPageBase* NewPropPageRefsAndLinks(CDlgPropertySheet*)
{
    return nullptr;
}

CDlgPropertyPageBase* NewPropPageServerGeneral(CDlgPropertySheet*)
{
    return nullptr;
}

CDlgPropertyPageBase* NewPropPageServerChecksum(CDlgPropertySheet*)
{
    return nullptr;
}

} // namespace kez::properties
