#include "gui/serverdiff/tables/ServerDiffSysAddOnsView.h"

#include "base/abstractdata/RowSysAddOn.h"
#include "base/utilities/TextConversion.h"

IMPLEMENT_DYNCREATE(CServerDiffSysAddOnsView, "CServerDiffSysAddOnsView", CServerDiffRQLTypeBaseView)

std::string CServerDiffSysAddOnsView::GetTableName()
{
    return kez::utils::ToUtf8(CRowSysAddOn::GetDescription().m_strName);
}
