#include "gui/actionlog/ActionLogWorkerArchiveExportRowFiles.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"
#include "base/abstractdata/RowFiles.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsArchivesExport.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServerBase.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/actionlog/VQZMDBArchiveActionLog.h"

#include <utility>

namespace {

constexpr const wchar_t* kExportWorkerName = L"ExportToArchive";

bool AllLinkNamesByDefault()
{
    return CKezDbManagerOptions::Instance()->GetOptionsArchivesExport()->CopyValue<bool>(
        COptionsArchivesExport::idDefaultAllLinknames);
}

std::pair<std::wstring, std::wstring> ExportLogNames(std::uint16_t serverId)
{
    return CActionLogWorkerBaseForOneSourceServer::GetLogNames(kExportWorkerName, serverId);
}

} // namespace

CActionLogWorkerArchiveExportRowFiles::CActionLogWorkerArchiveExportRowFiles(std::uint16_t serverId,
                                                                             const SFilePathParts& archivePath)
    : CActionLogWorkerArchiveRowFilesBase(kExportWorkerName, ExportLogNames(serverId).first,
                                          ExportLogNames(serverId).second, serverId, archivePath)
{
}

CActionLogWorkerArchiveExportRowFiles::CActionLogWorkerArchiveExportRowFiles(
    const CActionLogWorkerArchiveExportRowFiles& other)
    : CActionLogWorkerArchiveRowFilesBase(other), m_mapEntryPoints(other.m_mapEntryPoints),
      m_bAllLinkNames(other.m_bAllLinkNames)
{
}

CActionLogWorkerArchiveExportRowFiles::~CActionLogWorkerArchiveExportRowFiles() = default;

CActionLogWorkerBase* CActionLogWorkerArchiveExportRowFiles::Clone() const
{
    return new CActionLogWorkerArchiveExportRowFiles(*this);
}

SActionLogParams CActionLogWorkerArchiveExportRowFiles::MakeParams(std::uint16_t serverId,
                                                                   const SFilePathParts& archivePath)
{
    return MakeArchiveParams(
        L"Export to archive...",
        AppendServerName(L"Export to archive '" + archivePath.GetFileName() + L"'...", L"from", serverId), L"&Export",
        698);
}

CDlgActionLog* CActionLogWorkerArchiveExportRowFiles::OpenActionLog(std::uint16_t serverId,
                                                                    const std::vector<CRow*>& rows,
                                                                    const SFilePathParts& archivePath, CWnd* parent,
                                                                    int* result, bool reuse, HWND notifyWindow)
{
    int ignored = 0;
    int& code = result ? *result : ignored;
    code = eOpenDone;
    if (!CanOpenArchiveForWriting(archivePath.GetFullPath(), true)) {
        code = eOpenNotWritable;
        return nullptr;
    }
    if (serverId == 0 || serverId >= kNoServer) {
        code = eOpenNoServer;
        return nullptr;
    }
    CDlgActionLog* window =
        CDlgActionLog::Open(MakeParams(serverId, archivePath),
                            CActionLogWorkerArchiveExportRowFiles(serverId, archivePath), parent, reuse, notifyWindow);
    return AddRowsToOpenedWindow(
        window, L"Export to archive", rows, eOpenNoWindow, eOpenNoWorker, code,
        [](CActionLogWorkerBase* worker) { return dynamic_cast<CActionLogWorkerArchiveExportRowFiles*>(worker); });
}

CDlgActionLog* CActionLogWorkerArchiveExportRowFiles::OpenActionLogForSelection(
    std::uint16_t serverId, CVListCtrl* list, const SFilePathParts& archivePath, int firstItem, CWnd* parent,
    int* result, bool reuse, HWND notifyWindow)
{
    int ignored = 0;
    int& code = result ? *result : ignored;
    code = eOpenDone;
    if (!list || (firstItem < 0 && list->GetNextItem(-1, LVNI_SELECTED) < 0))
        return nullptr;
    if (!CanOpenArchiveForWriting(archivePath.GetFullPath(), true)) {
        code = eOpenNotWritable;
        return nullptr;
    }
    std::vector<CRow*> rows;
    if (!CollectSelectedRowsWaiting(list, firstItem, rows))
        return nullptr;
    return OpenActionLog(serverId, rows, archivePath, parent, result, reuse, notifyWindow);
}

void CActionLogWorkerArchiveExportRowFiles::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerArchiveRowFilesBase::DefineColumns(columns);
    const ADTexter<unsigned long, ADTexterDataFileSizeInKBOrMBFromSizeInBytes> sizeTexter;
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    AddValueColumns(columns,
                    {
                        {kColObjects, L"Objects", 55, true, KezAD::GetPlainTexter(), plainLesser},
                        {kColSize, L"Size", 70, true, sizeTexter, plainLesser},
                    },
                    /*removable=*/true);
}

int CActionLogWorkerArchiveExportRowFiles::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    if (const int refused = CheckPreparationStart(); refused != eAdded)
        return refused;
    if (!AppendReducedItems(items))
        return eNotPrepared;
    m_bAllLinkNames = AllLinkNamesByDefault();
    m_usDialogServerId = GetSourceServerId();
    const bool created = kez::actionlog::GetPreparationDialogs().CreatePrepareArchiveExport(
        GetWindow(), &CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished, &GetPreparedItems(),
        &m_usDialogServerId, &GetArchivePath(), &m_bAllLinkNames, &m_mapEntryPoints);
    return created ? eAdded : eNotPrepared;
}

bool CActionLogWorkerArchiveExportRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    const CRowFiles* file = GetFileToProcess(window, item);
    if (!file) {
        ok = false;
        return false;
    }
    CVQZMDBArchiveActionLog* archive = GetArchive();
    archive->DoNotAddLinkedFolders(!m_bAllLinkNames);
    bool added = false;
    if (m_bAllLinkNames) {
        added = archive->Add(file->GetUUID(), true);
    } else {
        const CUUID folder = file->HasColumn(CRowFiles::eColFolderUUID) ? file->GetFolderUUID() : CUUID();
        added = archive->Add(folder, file->GetUUID(), true);
    }
    if (added) {
        if (auto point = m_mapEntryPoints.find(file->GetUUID()); point != m_mapEntryPoints.end())
            point->second = true;
        window->SetInfo(kInfoAdded);
        return true;
    }
    ok = false;
    window->SetInfo(kInfoFailed);
    // The archive keeps the server's error of a refused add; the session's may be older.
    window->SetErrorCode(CKezDbServerBase::GetErrorCodeAsString(archive->GetLastErrorDetail()));
    return true;
}

void CActionLogWorkerArchiveExportRowFiles::ApplyEntryPoints()
{
    CVQZMDBArchiveActionLog* archive = GetArchive();
    if (!archive)
        return;
    for (auto it = m_mapEntryPoints.begin(); it != m_mapEntryPoints.end();) {
        if (it->second && archive->AddEntryPoint(&it->first))
            it = m_mapEntryPoints.erase(it);
        else
            ++it;
    }
}
