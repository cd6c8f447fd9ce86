/*
 * Gives the base view the UTF-8 name of the VR studio setups table, taken from the row class's
 * description.
 */
#include "gui/serverdiff/tables/ServerDiffKezVRStudioSetupsView.h"

#include "base/abstractdata/RowKezVRStudioSetup.h"
#include "base/utilities/TextConversion.h"

IMPLEMENT_DYNCREATE(CServerDiffKezVRStudioSetupsView, "CServerDiffKezVRStudioSetupsView", CServerDiffRQLTypeBaseView)

std::string CServerDiffKezVRStudioSetupsView::GetTableName()
{
    return kez::utils::ToUtf8(CRowKezVRStudioSetup::GetDescription().m_strName);
}
