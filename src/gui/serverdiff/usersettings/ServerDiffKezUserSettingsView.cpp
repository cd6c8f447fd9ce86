#include "gui/serverdiff/usersettings/ServerDiffKezUserSettingsView.h"

#include "base/abstractdata/RowKezUserSettings.h"
#include "base/utilities/TextConversion.h"
#include "gui/serverdiff/ServerDiffDefs.h"

IMPLEMENT_DYNCREATE(CServerDiffKezUserSettingsView, "CServerDiffKezUserSettingsView", CServerDiffRQLTypeBaseView)

CServerDiffKezUserSettingsView::CServerDiffKezUserSettingsView() : m_mapping(m_consoleServers) {}

CServerDiffKezUserSettingsView::~CServerDiffKezUserSettingsView() = default;

void CServerDiffKezUserSettingsView::SetServers(kez::serverdiff::IUserSettingsServers* servers)
{
    m_mapping.SetServers(servers != nullptr ? *servers : m_consoleServers);
}

void CServerDiffKezUserSettingsView::OnInitialUpdate()
{
    m_mapping.ResetMissingNameAnswer();
    CServerDiffRQLTypeBaseView::OnInitialUpdate();
}

void CServerDiffKezUserSettingsView::OnBeforeDDC(UINT, std::uint16_t, std::uint16_t)
{
    m_mapping.Reset();
}

std::string CServerDiffKezUserSettingsView::GetTableName()
{
    return kez::utils::ToUtf8(CRowKezUserSettings::GetDescription().m_strName);
}

bool CServerDiffKezUserSettingsView::PrepareRowForCopy(CRow& copy, std::uint16_t source, std::uint16_t target)
{
    m_mapping.SetOwner(GetSafeHwnd());
    return m_mapping.PrepareRow(copy, GetColumnOffset() + CRowKezUserSettings::eColUserID, source, target);
}
