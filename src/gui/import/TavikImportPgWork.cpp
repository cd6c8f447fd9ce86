#include "gui/import/TavikImportPgWork.h"

#include "base/import2x/ImportRows.h"
#include "gui/import/RowTables.h"
#include "gui/import/TavikImportSheet.h"
#include "gui/import/VTavikImportThread.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/MessageMap.h"

#include <ctime>

namespace {

CTavikImportPgWork::Clock& ClockHook()
{
    static CTavikImportPgWork::Clock s_clock;
    return s_clock;
}

UINT s_msgUpdateData = 0;

} // namespace

BEGIN_MESSAGE_MAP(CTavikImportPgWork, CTavikImportPgBase)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_COMMAND(IDC_PB_OPEN_LOG_DIRECTORY, &CTavikImportPgWork::OnOpenLogDirectory)
ON_REGISTERED_MESSAGE(s_msgUpdateData, &CTavikImportPgWork::OnUpdateData)
END_MESSAGE_MAP()

CTavikImportPgWork::CTavikImportPgWork() : CTavikImportPgBase(IDD)
{
    s_msgUpdateData = GetTavikImporterMsgUpdateData();
}

CTavikImportPgWork::~CTavikImportPgWork() = default;

void CTavikImportPgWork::SetClock(Clock clock)
{
    ClockHook() = std::move(clock);
}

std::int64_t CTavikImportPgWork::Now()
{
    if (ClockHook())
        return ClockHook()();
    return static_cast<std::int64_t>(std::time(nullptr));
}

void CTavikImportPgWork::AddLogRow(const std::wstring&, int) {}
void CTavikImportPgWork::OnProgress(int, const TalmoQZImporterWrapper::IImporter::SProgressData&) {}
void CTavikImportPgWork::OnStatus(int) {}
void CTavikImportPgWork::OnTargetInfo(const TalmoQZImporterWrapper::TableList&) {}
void CTavikImportPgWork::OnTotalCount(std::int64_t total)
{
    m_iTotalCount = total;
}
void CTavikImportPgWork::OnImportDone() {}
void CTavikImportPgWork::StopImport() {}
void CTavikImportPgWork::OnDetachServer(std::uint16_t) {}
void CTavikImportPgWork::SetDestination(std::uint16_t) {}
void CTavikImportPgWork::ClearAborted()
{
    m_bAborted = false;
    m_bFailed = false;
}
bool CTavikImportPgWork::GetStatusInfo(int, std::wstring&, std::wstring&, bool&)
{
    return false;
}
BOOL CTavikImportPgWork::OnInitDialog()
{
    return CTavikImportPgBase::OnInitDialog();
}
void CTavikImportPgWork::DoDataExchange(CDataExchange* pDX)
{
    CTavikImportPgBase::DoDataExchange(pDX);
}
BOOL CTavikImportPgWork::OnSetActive()
{
    return CTavikImportPgBase::OnSetActive();
}
BOOL CTavikImportPgWork::OnWizardFinish()
{
    return FALSE;
}
void CTavikImportPgWork::OnCancel() {}
BOOL CTavikImportPgWork::OnQueryCancel()
{
    return TRUE;
}
void CTavikImportPgWork::PostNcDestroy()
{
    CTavikImportPgBase::PostNcDestroy();
}
void CTavikImportPgWork::OnSize(UINT nType, int cx, int cy)
{
    CTavikImportPgBase::OnSize(nType, cx, cy);
}
void CTavikImportPgWork::OnClose() {}
void CTavikImportPgWork::OnOpenLogDirectory() {}
LRESULT CTavikImportPgWork::OnUpdateData(WPARAM, LPARAM)
{
    return 0;
}
void CTavikImportPgWork::CreateControls() {}
void CTavikImportPgWork::DefineColumns() {}
void CTavikImportPgWork::CreateStateImages() {}
void CTavikImportPgWork::doImport() {}
void CTavikImportPgWork::SetCurrentRowState(std::uint16_t, const SStep*) {}
void CTavikImportPgWork::StartRollbackDisplay() {}
void CTavikImportPgWork::SetBarColor(COLORREF color)
{
    m_crBar = color;
}
void CTavikImportPgWork::SetTimeLabelStart(std::int64_t) {}
void CTavikImportPgWork::SetTimeLabelEstimate(std::int64_t, std::int64_t) {}
void CTavikImportPgWork::SetTimeLabelEnd(std::int64_t) {}
void CTavikImportPgWork::RebuildTableList(CVListCtrl&, const TalmoQZImporterWrapper::TableList&) {}
void CTavikImportPgWork::RemoveAllListRows() {}
void CTavikImportPgWork::CloseWizard() {}
void CTavikImportPgWork::RedrawRow(CVListCtrl&, const CRowTables*) {}
CRowTables* CTavikImportPgWork::FindTableRow(const CVListCtrl&, const std::wstring&)
{
    return nullptr;
}
void CTavikImportPgWork::SizeTableColumns(CVListCtrl&) {}
void CTavikImportPgWork::SizeLogColumns(CVListCtrl&) {}
