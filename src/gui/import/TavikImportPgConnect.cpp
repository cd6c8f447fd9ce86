#include "gui/import/TavikImportPgConnect.h"

#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/DataExchange.h"

BEGIN_MESSAGE_MAP(CTavikImportPgConnect, CTavikImportPgBase)
END_MESSAGE_MAP()

CTavikImportPgConnect::CTavikImportPgConnect(UINT captionId)
    : CTavikImportPgBase(IDD, captionId),
      CKezDbServerListForCbServer(&m_cbServer, /*doCallOnPostAttachServer=*/false, /*doCallOnPreDetachServer=*/true,
                                  /*doCallOnBeforeChangingServer=*/false, /*supportAllServers=*/false)
{
}

CTavikImportPgConnect::~CTavikImportPgConnect() = default;

bool CTavikImportPgConnect::GetConnectionString(std::wstring& connection)
{
    connection.clear();
    return false;
}

bool CTavikImportPgConnect::OnVerifyResult(int)
{
    return true;
}

void CTavikImportPgConnect::SetImportHistory(const TalmoQZImporterWrapper::TextTable&) {}

void CTavikImportPgConnect::SaveSettings() {}

void CTavikImportPgConnect::SetImportRunning(bool running)
{
    m_bImportRunning = running;
}

void CTavikImportPgConnect::DetachAllServers()
{
    CKezDbServerList::DetachAllServers();
}

std::uint16_t CTavikImportPgConnect::GetSelectedServer()
{
    return 0;
}

void CTavikImportPgConnect::LoadSettings() {}
void CTavikImportPgConnect::OnConnectionStringClicked() {}
void CTavikImportPgConnect::OnImportSettingChanged() {}
void CTavikImportPgConnect::OnVerifyConnection() {}
void CTavikImportPgConnect::OnSelChangeServer() {}
void CTavikImportPgConnect::OnSourceSettingChanged() {}

void CTavikImportPgConnect::DoDataExchange(CDataExchange* pDX)
{
    CTavikImportPgBase::DoDataExchange(pDX);
}

BOOL CTavikImportPgConnect::OnInitDialog()
{
    return CTavikImportPgBase::OnInitDialog();
}

BOOL CTavikImportPgConnect::OnSetActive()
{
    return CTavikImportPgBase::OnSetActive();
}

LRESULT CTavikImportPgConnect::OnWizardNext()
{
    return -1;
}

bool CTavikImportPgConnect::CanAttachServer(std::uint16_t&)
{
    return false;
}

bool CTavikImportPgConnect::OnPreDetachServer(CKezDbServer*)
{
    return true;
}

void CTavikImportPgConnect::OnAfterChangingServer() {}
void CTavikImportPgConnect::OnClose() {}

LRESULT CTavikImportPgConnect::OnUpdateData(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CTavikImportPgConnect::OnMsgAttachServer(WPARAM wParam, LPARAM lParam)
{
    return CKezDbServerList::OnMsgAttachServer(wParam, lParam);
}

void CTavikImportPgConnect::OnUpdateSourceControl(CCmdUI*) {}
void CTavikImportPgConnect::OnUpdateServerCombo(CCmdUI*) {}
void CTavikImportPgConnect::OnUpdateModeControl(CCmdUI*) {}
void CTavikImportPgConnect::OnUpdateOnlyLibrary(CCmdUI*) {}
void CTavikImportPgConnect::OnUpdateVerify(CCmdUI*) {}
void CTavikImportPgConnect::CreateControls() {}
void CTavikImportPgConnect::AddAnchors() {}

bool CTavikImportPgConnect::StartSettingsCheck()
{
    return false;
}

void CTavikImportPgConnect::ForgetConfirmation() {}
void CTavikImportPgConnect::SetResultIcon(UINT iconId)
{
    m_uiResultIcon = iconId;
}
void CTavikImportPgConnect::MarkSheetChanged() {}

int CTavikImportPgConnect::Tell(const std::wstring&, UINT)
{
    return 0;
}

bool CTavikImportPgConnect::IsSourceComplete() const
{
    return false;
}
