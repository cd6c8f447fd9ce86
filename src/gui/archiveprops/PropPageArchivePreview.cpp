/*
 * Estimates on which servers the archive would fit. Once the sheet has the header, Set takes the
 * data size from it, collects the server ids, asks each server for its free space and adds one row
 * per server. The queries run one after another inside Set, so a slow server delays the whole
 * page.
 */
#include "gui/archiveprops/PropPageArchivePreview.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADUShort.h"
#include "base/archives/ArchivePropertiesTexts.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/LightLock.h"
#include "gui/archiveprops/PropSheetArchive.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/ListViewDefs.h"

#include <set>

CRowImportPvw::CRowImportPvw(std::uint16_t serverId, const std::wstring& name, std::uint64_t freeBytes,
                             bool importPossible)
{
    // The id is kept in the row but DefineColumns gives it no column, so the user doesn't see it.
    AddColumn<unsigned short>(eColServerId, serverId);
    AddColumn<std::wstring>(eColServerName, name);
    AddColumn<std::uint64_t>(eColAvailable, freeBytes);
    AddColumn<bool>(eColImportPossible, importPossible);
}

CVPropPageArchivePreview::CVPropPageArchivePreview(CVPropSheetArchive* pSheet)
    : CVPropPageArchiveBase(pSheet, IDD, L"Import preview", kIcon)
{
}

CVPropPageArchivePreview::~CVPropPageArchivePreview() = default;

void CVPropPageArchivePreview::CreateControls()
{
    CreatePathRow();
    CreateLabel(m_stSize, L"Archive size:", IDC_ST_SIZE, 7, 32, 46);
    CreateField(m_edSize, IDC_ED_SIZE, 56, 30, 150, /*fixed=*/true);
    // With LVS_OWNERDATA the Windows control stores no item texts itself; they are requested when
    // needed for display.
    CreateAt(m_lcServers, *this, L"SysListView32", L"",
             WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, IDC_LC_SERVERS, 7, 48,
             kPageWidth - 14, kPageHeight - 55);
    AddAnchor(&m_lcServers, TOP_LEFT, BOTTOM_RIGHT);
}

void CVPropPageArchivePreview::DefineColumns()
{
    m_lcServers.SetExtendedStyle(m_lcServers.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    const ADLesser<std::wstring, ADLesserDataCaseRegarding> noCase{ADLesserDataCaseRegarding(true)};
    const ADTexter<std::uint64_t, ADTexterDataDiskSpaceInMBOrGBFromSizeInBytes> size;
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainOrder = KezAD::GetPlainLesser();
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(CRowImportPvw::eColServerName,
                         SVListCtrlColumn::Plain(CRowImportPvw::eColServerName, L"Server", 150,
                                                 SVListCtrlColumn::kAlignLeft, false, plain, noCase));
    columns.emplace_back(CRowImportPvw::eColAvailable,
                         SVListCtrlColumn::Plain(CRowImportPvw::eColAvailable, L"Available size", 120,
                                                 SVListCtrlColumn::kAlignLeft, false, size, plainOrder));
    columns.emplace_back(CRowImportPvw::eColImportPossible,
                         SVListCtrlColumn::Plain(CRowImportPvw::eColImportPossible, L"Import possible", 150,
                                                 SVListCtrlColumn::kAlignLeft, false, plain, plainOrder));
    m_lcServers.SetColumns(columns);
    m_lcServers.DisplayAllColumns();
    m_lcServers.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
}

BOOL CVPropPageArchivePreview::OnInitDialog()
{
    CreateControls();
    CVPropPageArchiveBase::OnInitDialog();
    // The columns need the list window from CreateControls, and they are in place before Set adds
    // the first rows.
    DefineColumns();
    Set();
    return TRUE;
}

void CVPropPageArchivePreview::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageArchiveBase::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ED_ARCHIVE, m_strPath);
    DDX_Text(pDX, IDC_ED_SIZE, m_strSize);
}

std::uint64_t CVPropPageArchivePreview::FreeBytesOf(const CVDBAdmin::MONITORING_DATA_EX& data)
{
    // Shifting by 20 turns megabytes into bytes. The cast comes first so that the shift works on
    // 64 bits: 5000 MB gives 5,242,880,000, which 32 bits can't hold.
    return data.DiskFreeMB > 0 ? static_cast<std::uint64_t>(data.DiskFreeMB) << 20 : 0;
}

// Failures of the session or of the query, including exceptions, end as 0, so one unreachable
// server doesn't keep the others from being listed. Such a row reads as import not possible, even
// for an archive without data, because 0 > 0 is false.
std::uint64_t CVPropPageArchivePreview::QueryFreeBytes(std::uint16_t serverId)
{
    try {
        CVAcquireExecuteSession borrow(serverId, L"Archive import preview: CVPropPageArchivePreview::Set", nullptr);
        CKezDbI* session = borrow.GetSession();
        if (!session)
            return 0;
        CVDBAdmin::MONITORING_DATA_EX data{};
        return CVDBAdmin(session).GetMonitoringDataEx(&data) ? FreeBytesOf(data) : 0;
    } catch (...) {
        return 0;
    }
}

bool CVPropPageArchivePreview::Set()
{
    if (!CanSet() || !Sheet().HasFlag(CVPropSheetArchive::kGotHeader))
        return false;
    const SArchiveProperties& p = Sheet().GetProperties();
    m_strPath = p.m_FileName;
    m_strSize = KezArchiveTexts::SizeText(p.m_ui64TotalDataSize);
    // Set runs from OnInitDialog and again for a header message, so old rows go first to avoid
    // listing a server twice.
    m_lcServers.DeleteAllRows();
    std::set<std::uint16_t> ids;
    {
        // The lock covers just the copying of the ids. The queries below can take long and run
        // after it is released, so they don't hold up other users of the server table.
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServers::GetTable().GetServerIndexes(ids, 0);
    }
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    for (const std::uint16_t id : ids) {
        const std::uint64_t freeBytes = QueryFreeBytes(id);
        // A server without a known name still gets its row, with an empty name.
        const std::wstring* name = servers ? servers->GetServerName(id) : nullptr;
        m_lcServers.AddRow(new CRowImportPvw(id, name ? *name : std::wstring(), freeBytes,
                                             IsImportPossible(freeBytes, p.m_ui64TotalDataSize)));
    }
    UpdateData(FALSE);
    return true;
}
