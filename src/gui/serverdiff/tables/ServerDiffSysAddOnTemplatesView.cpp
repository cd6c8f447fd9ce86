#include "gui/serverdiff/tables/ServerDiffSysAddOnTemplatesView.h"

#include "base/abstractdata/RowSysAddOnTemplate.h"
#include "base/utilities/TextConversion.h"

IMPLEMENT_DYNCREATE(CServerDiffSysAddOnTemplatesView, "CServerDiffSysAddOnTemplatesView", CServerDiffRQLTypeBaseView)

std::string CServerDiffSysAddOnTemplatesView::GetTableName()
{
    return kez::utils::ToUtf8(CRowSysAddOnTemplate::GetDescription().m_strName);
}
