#include "gui/actionlog/ActionLogWorkerCopyEtcRowFiles.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"
#include "base/abstractdata/RowFiles.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsGeneralDDC.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/singles/ApplicationName.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/ContainerType.h"
#include "gui/controls/DlgCopyOrMove.h"
#include "gui/controls/MessageBoxNonBlocking.h"
#include "gui/controls/SharedControlsGlobals.h"
#include "gui/platform/ui/Menu.h"

#include <span>

using namespace kez::actionlog;
using ClipboardUtility::CClipboardKezFiles;
using kez::utils::Utf8ToWide;
using kez::utils::WideToUtf8;

const CUUID CActionLogWorkerCopyEtcRowFiles::kNoTargetFolder("11111111-1111-1111-1111111111111111");

namespace {

// The folder's path without its leading '/'.
std::wstring PathText(CKezDbServer& server, const CUUID& folder)
{
    std::wstring path = server.GetPathName(folder, false);
    if (!path.empty() && path.front() == L'/')
        path.erase(0, 1);
    return path;
}

// The files of the object name a folder they are listed in.
bool CarriesFolder(const CClipboardKezFiles& object)
{
    const CUUID& folder = object.GetFolderUUID();
    return !folder.IsNull() && folder != KezControls::GetAllOnesUUID();
}

bool RowCarriesFolder(const CRow* row)
{
    const auto* file = dynamic_cast<const CRowFiles*>(row);
    const AD<CUUID>* folder = file ? file->GetFolderUUIDValue() : nullptr;
    return folder && folder->Get() && !folder->Get()->IsNull();
}

// " to Move", " to Duplicate", " to Link" for a clipboard operation; null for none.
const wchar_t* OperationSuffix(DWORD operation)
{
    switch (operation) {
    case ClipboardUtility::kOperationMove:
        return L" to Move";
    case ClipboardUtility::kOperationDuplicate:
        return L" to Duplicate";
    case ClipboardUtility::kOperationLink:
        return L" to Link";
    default:
        return nullptr;
    }
}

template <class T> const T* ValueOf(const CRow& row, std::int32_t column)
{
    const AD<T>* value = KezAD::ADCast<T>(row.FindValue(static_cast<unsigned>(column)));
    return value ? value->Get() : nullptr;
}

// A server id column as the dialogs may write it: unsigned char, short or int.
std::uint16_t ServerIdOf(const CRow& row, std::int32_t column)
{
    if (const auto* id = ValueOf<unsigned char>(row, column))
        return *id;
    if (const auto* id = ValueOf<unsigned short>(row, column))
        return *id;
    if (const auto* id = ValueOf<unsigned int>(row, column))
        return static_cast<std::uint16_t>(*id);
    return 0;
}

bool FlagOf(const CRow& row, std::int32_t column, bool fallback)
{
    const bool* value = ValueOf<bool>(row, column);
    return value ? *value : fallback;
}

SServerCopyOptions OptionsFromPreferences(std::uint16_t targetServerId)
{
    SServerCopyOptions options;
    options.targetServerId = targetServerId;
    CKezDbManagerOptions* all = CKezDbManagerOptions::Instance();
    const COptionsGeneralDDC* ddc = all ? all->GetDDCOptions() : nullptr;
    if (!ddc)
        return options;
    options.structureMode = static_cast<std::uint32_t>(ddc->GetValue<int>(COptionsGeneralDDC::idDefaultCopyMode));
    options.overwrite = ddc->GetValue<bool>(COptionsGeneralDDC::idDefaultUseOverwrite);
    options.overwriteReferences = ddc->GetValue<bool>(COptionsGeneralDDC::idDefaultUseOverwriteReferences);
    options.useSourceOwner = ddc->GetValue<bool>(COptionsGeneralDDC::idDefaultUseSourceOwner);
    options.overwriteCreationDate = ddc->GetValue<bool>(COptionsGeneralDDC::idDefaultOverwriteCreationDate);
    options.overwriteModificationDate = ddc->GetValue<bool>(COptionsGeneralDDC::idDefaultOverwriteModificationDate);
    return options;
}

bool IsSpecial(const CKezDbServerBase& session)
{
    return session.GetSessionPriority() == CActionLogWorkerCopyEtcRowFiles::kSpecialPriority;
}

std::wstring LastError(const CKezDbServerBase& session)
{
    const std::string text = session.GetLastErrorStr();
    return text.empty() ? std::wstring(L"unknown") : Utf8ToWide(text);
}

std::wstring CountText(std::uint32_t done, std::uint32_t total)
{
    return total == 0 ? std::to_wstring(done) : std::to_wstring(done) + L" of " + std::to_wstring(total);
}

} // namespace

CActionLogWorkerCopyEtcRowFiles::CActionLogWorkerCopyEtcRowFiles(std::uint16_t sourceServerId,
                                                                 std::uint16_t targetServerId)
    : CActionLogWorkerBaseRowFiles(L"", L"", L"", sourceServerId), m_targetServerId(targetServerId),
      m_targetFolder(kNoTargetFolder), m_options(OptionsFromPreferences(targetServerId))
{
    const std::wstring name = IsSameServer() ? L"CopyEtcOfFiles" : L"DeployDirectCopyOfFiles";
    const auto names = GetServerLogNames(name, sourceServerId);
    SetLogNames(name, names ? names->first : std::wstring(), names ? names->second : std::wstring());
}

CActionLogWorkerCopyEtcRowFiles::CActionLogWorkerCopyEtcRowFiles(const CActionLogWorkerCopyEtcRowFiles& other)
    : CActionLogWorkerBaseRowFiles(other), m_targetServerId(other.m_targetServerId), m_mode(other.m_mode),
      m_targetFolder(other.m_targetFolder), m_options(other.m_options), m_objectsDone(other.m_objectsDone),
      m_objectsTotal(other.m_objectsTotal), m_bytesCopied(other.m_bytesCopied)
{
}

CActionLogWorkerCopyEtcRowFiles::~CActionLogWorkerCopyEtcRowFiles()
{
    ReleaseSpecialSessions();
    DeletePrepared();
}

void CActionLogWorkerCopyEtcRowFiles::DeletePrepared()
{
    for (CRowFiles* row : m_prepared)
        delete row;
    m_prepared.clear();
}

void CActionLogWorkerCopyEtcRowFiles::ClearModelessPreparation()
{
    DeletePrepared();
}

void CActionLogWorkerCopyEtcRowFiles::ClearCaches()
{
    m_copied.clear();
}

bool CActionLogWorkerCopyEtcRowFiles::IsPreparationModeless()
{
    return IsServerCopy() || (m_operationFlags & CDlgActionLog::eModeDuplicateWithReferences) != 0;
}

UINT CActionLogWorkerCopyEtcRowFiles::GetMessageIdCopyEtcDone()
{
    static const UINT id = ::RegisterWindowMessageW(L"KezDbManagerCActionLogWorkerCopyEtcRowFilesCopyEtcDone");
    return id;
}

CActionLogWorkerBase* CActionLogWorkerCopyEtcRowFiles::Clone() const
{
    if (GetSourceServerId() == 0 || GetSourceServerId() == kNoServer)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A copy worker without source server is cloned", true);
    return new CActionLogWorkerCopyEtcRowFiles(*this);
}

CDlgActionLog* CActionLogWorkerCopyEtcRowFiles::OpenActionLog(std::uint16_t sourceServerId,
                                                              const std::vector<CRow*>& rows,
                                                              std::uint16_t targetServerId, const CUUID& targetFolder,
                                                              std::uint32_t mode, CWnd* parent, bool reuse,
                                                              HWND notifyWindow, int* result)
{
    if (result)
        *result = 0;
    std::wstring displayName;
    if (CKezDbServer* server = CKezDbServers::Instance()->GetServer(sourceServerId))
        displayName = CKezDbServerBase::GetDisplayName(server);
    const bool deploy = targetServerId != sourceServerId;
    const bool allReferences = mode == eCopyEtcDuplicateAllReferences;
    // Both analyse their objects first and show each entry's progress.
    const bool analysed = deploy || allReferences;
    std::wstring caption = L"Duplicate, Link or Move...";
    std::wstring title = L"Duplicate, Link or Move... (on server '" + displayName + L"')";
    std::wstring action = L"&Proceed";
    if (deploy) {
        caption = L"Deploy Direct Copy...";
        title = L"Deploy Direct Copy... (from '" + displayName + L"')";
        action = L"&Deploy";
    } else if (allReferences) {
        caption = L"Duplicate with all references...";
        title = L"Duplicate... (on server '" + displayName + L"')";
    }
    SActionLogParams params(caption, title, action, 0, /*actionIsDefault=*/true, /*iconForWindow=*/false,
                            /*iconInDialog=*/true, /*writeLogFile=*/false, /*reuse=*/true, /*showReuseOptions=*/true,
                            !analysed, /*closeIfNoProblems=*/false, /*warnNotInserted=*/true,
                            /*showWarnNotInserted=*/true, /*createHidden=*/true, /*statusColumn=*/false,
                            /*noRemove=*/false, /*acceptDrops=*/true, analysed, /*startImmediately=*/false,
                            /*showWhenFilled=*/true, 0);
    params.m_bProgressColumn = analysed;
    params.m_bProgressInfoColumn = analysed;
    CDlgActionLog* window = nullptr;
    {
        const CActionLogWorkerCopyEtcRowFiles prototype(sourceServerId, targetServerId);
        window = CDlgActionLog::Open(params, prototype, parent, reuse, notifyWindow);
    }
    if (!window) {
        AfxMessageBox(deploy ? L"Failed to open the action log window for 'Deploy Direct Copy'!"
                             : L"Failed to open the action log window for 'Duplicate, Link or Move'!",
                      MB_OK | MB_ICONERROR);
        return nullptr;
    }
    int added = eNothingToAdd;
    auto* worker = dynamic_cast<CActionLogWorkerCopyEtcRowFiles*>(window->GetWorker());
    if (!worker) {
        window->SetActionMode(GetCopyEtcOperationFlag(mode));
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The window's worker is no copy worker", true);
    } else {
        worker->m_operationFlags = 0;
        worker->SetOperationFlags(GetCopyEtcOperationFlag(mode));
        worker->SetTargetFolder(targetFolder);
        worker->SetTargetServerId(targetServerId);
        // Duplicating with all references, and an open without mode, decide in the preparation.
        if (worker->IsSameServer() && mode != eCopyEtcDuplicateAllReferences && mode != eCopyEtcAsk) {
            worker->SetMode(mode);
            worker->SetPrepared(true);
        }
        added = worker->AddToActionLog(rows);
        if (result)
            *result = added;
    }
    // A window whose preparation dialog runs stays for the dialog's report.
    if (analysed && added == eAdded)
        return window;
    if (window->DestroyIfHiddenAndEmpty())
        return nullptr;
    if (!deploy)
        return window;
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The direct copy window stays without entries", true);
    return nullptr;
}

CDlgActionLog* CActionLogWorkerCopyEtcRowFiles::OpenActionLogForSelection(
    std::uint16_t sourceServerId, CVListCtrl* list, int start, std::uint16_t targetServerId, const CUUID& targetFolder,
    std::uint32_t mode, CWnd* parent, bool reuse, HWND notifyWindow, int* result)
{
    if (result)
        *result = 0;
    std::vector<CRow*> rows;
    if (!CollectSelectedRows(list, start, rows))
        return nullptr;
    return OpenActionLog(sourceServerId, rows, targetServerId, targetFolder, mode, parent, reuse, notifyWindow, result);
}

void CActionLogWorkerCopyEtcRowFiles::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerBaseRowFiles::DefineColumns(columns);
    struct SColumn
    {
        std::int32_t id;
        const wchar_t* title;
        std::uint32_t width;
        bool right;
    };
    static constexpr SColumn kSameServer[] = {{kColAction, L"Action", 70, false},
                                              {kColFrom, L"From", 130, false},
                                              {kColTo, L"To", 130, false},
                                              {kColSourceFolder, L"UUID of source folder", 230, false},
                                              {kColTargetFolder, L"UUID of target folder", 230, false}};
    static constexpr SColumn kOneTarget[] = {{kColObjects, L"Objects", 55, true},
                                             {kColSize, L"Size", 70, true},
                                             {kColFrom, L"From", 130, false},
                                             {kColTo, L"To", 130, false},
                                             {kColOverwrite, L"Overwrite", 55, true},
                                             {kColOverwriteReferences, L"Overwrite references", 70, true},
                                             {kColSourceOwner, L"Source owner?", 55, true},
                                             {kColOverwriteCreationDate, L"Source creation Date", 55, true},
                                             {kColOverwriteModificationDate, L"Source modifcation date", 55, true},
                                             {kColSourceFolder, L"UUID of source folder", 230, false},
                                             {kColTargetFolder, L"UUID of target folder", 230, false}};
    static constexpr SColumn kSeveralTargets[] = {
        {kColFrom, L"From", 130, false},
        {kColTo, L"To", 180, false},
        {kColOverwrite, L"Overwrite", 55, true},
        {kColOverwriteReferences, L"Overwrite references", 70, true},
        {kColSourceOwner, L"Source owner", 55, true},
        {kColOverwriteCreationDate, L"Source creation Date", 55, true},
        {kColOverwriteModificationDate, L"Source modifcation date", 55, true}};
    std::span<const SColumn> table = kSameServer;
    if (IsServerCopy())
        table =
            m_targetServerId == 0 ? std::span<const SColumn>(kSeveralTargets) : std::span<const SColumn>(kOneTarget);
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    const ADTexter<unsigned long, ADTexterDataFileSizeInKBOrMBFromSizeInBytes> sizeTexter;
    for (const SColumn& definition : table) {
        SVListCtrlColumn column;
        column.m_iId = definition.id;
        column.m_strName = definition.title;
        column.m_uiWidth = definition.width;
        column.m_uiAlignment = definition.right ? SVListCtrlColumn::kAlignRight : SVListCtrlColumn::kAlignLeft;
        const KezAD::ADTexterBase& texter =
            definition.id == kColSize ? static_cast<const KezAD::ADTexterBase&>(sizeTexter) : KezAD::GetPlainTexter();
        column.m_ValueText = SVListCtrlColumnADInfo(texter, nullTexter, L"N/A");
        column.m_ValueOrder = SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), nullLesser);
        columns.emplace_back(definition.id, column);
    }
}

bool CActionLogWorkerCopyEtcRowFiles::GetColumnIds(CVListCtrl::ColumnSet& ids)
{
    if (!ids.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The set of hidden columns is not empty", true);
    CActionLogWorkerBaseRowFiles::GetColumnIds(ids);
    ids.insert(kColSourceFolder);
    ids.insert(kColTargetFolder);
    return true;
}

bool CActionLogWorkerCopyEtcRowFiles::IsSameSource(const CActionLogWorkerBase* other) const
{
    const auto* worker = dynamic_cast<const CActionLogWorkerCopyEtcRowFiles*>(other);
    if (!worker) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The other worker is no copy worker", true);
        return false;
    }
    if (worker->GetSourceServerId() != GetSourceServerId())
        return false;
    if (worker->m_targetServerId == m_targetServerId)
        return IsSameServer() || m_prepared.empty();
    return IsServerCopy() && worker->IsServerCopy() && m_prepared.empty();
}

void CActionLogWorkerCopyEtcRowFiles::SetOperationFlags(std::uint32_t flags)
{
    m_operationFlags |= flags;
    if (CDlgActionLog* window = GetWindow())
        window->SetActionMode(m_operationFlags);
}

int CActionLogWorkerCopyEtcRowFiles::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t sourceId = GetSourceServerId();
    if (!window || sourceId == 0 || sourceId == kNoServer || m_targetFolder == kNoTargetFolder) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The copy worker has no window, server or target folder", true);
        return eNothingToAdd;
    }
    // The dialog of an earlier preparation may still work on them.
    if (!m_prepared.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A preparation is still under way!", true);
        return eNotPrepared;
    }
    if (m_operationFlags & CDlgActionLog::eModeDuplicateWithReferences) {
        m_mode = eCopyEtcDuplicateAllReferences;
    } else if (IsServerCopy()) {
        m_mode = eCopyEtcDuplicate;
    } else {
        bool containers = false;
        for (const CRow* row : items)
            if (const auto* file = dynamic_cast<const CRowFiles*>(row))
                containers = containers || (file->HasColumn(CRowFiles::eColType) && IsContainerType(file->GetType()));
        CDlgCopyOrMove dialog(containers, window);
        const auto answer = static_cast<std::uint32_t>(dialog.DoModal());
        if (answer < eCopyEtcLink || answer > eCopyEtcDuplicate)
            return eCancelled;
        m_mode = answer;
        SetPrepared(true);
        return eAdded;
    }
    if (items.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Nothing to prepare for the action log!", true);
    IPreparationDialogs& dialogs = GetPreparationDialogs();
    if (!dialogs.IsAvailable()) {
        AfxMessageBox(kNotAvailable, MB_OK | MB_ICONINFORMATION);
        return eNotPrepared;
    }
    const unsigned total = static_cast<unsigned>(std::min<std::size_t>(items.size(), UINT_MAX));
    ShowProgress(L"Preparing items for adding to the Options window...", total);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (IsProgressUpdateDue(static_cast<unsigned>(std::min<std::size_t>(i + 1, UINT_MAX)), 100, 1))
            SetProgressLine(L"Preparing item " + std::to_wstring(i + 1) + L" of " + std::to_wstring(items.size()));
        CRowFiles* row = CreateEntryRow(items[i]);
        if (!row) {
            HideProgress();
            DeletePrepared();
            return eNotPrepared;
        }
        if (const bool* acceptAll = ValueOf<bool>(*items[i], kColAcceptAll))
            row->AddColumn<bool>(kColAcceptAll, *acceptAll);
        const auto* file = static_cast<const CRowFiles*>(items[i]);
        if (file->GetFolderUUIDValue() && file->GetFolderUUIDValue()->Get())
            row->AddFolderUUID(file->GetFolderUUID());
        m_prepared.push_back(row);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::size_t>(i + 1, INT_MAX)));
    }
    HideProgress();
    const UINT* message = &CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished;
    m_dialogSourceId = sourceId;
    const std::uint16_t* source = &m_dialogSourceId;
    const bool created =
        m_targetServerId != 0
            ? dialogs.CreatePrepareServerCopy(window, message, &m_prepared, source, &m_options, &m_targetFolder)
            : dialogs.CreatePrepareMultiServerCopy(window, message, &m_prepared, source, &m_options);
    if (!created) {
        AfxMessageBox(kNotAvailable, MB_OK | MB_ICONINFORMATION);
        return eNotPrepared;
    }
    return eAdded;
}

int CActionLogWorkerCopyEtcRowFiles::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer || m_targetFolder == kNoTargetFolder) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The copy worker has no window, server or target", true);
        return eNothingToAdd;
    }
    if (m_mode < eCopyEtcLink || m_mode > eCopyEtcDuplicateAllReferences) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The copy worker has no mode", true);
        return eCancelled;
    }
    if (IsServerCopy() || m_mode == eCopyEtcDuplicateAllReferences) {
        if (!items.empty() && m_mode != eCopyEtcDuplicateAllReferences)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The copy takes its prepared rows only", true);
        return AddPreparedEntries();
    }
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
    if (!server) {
        AfxMessageBox(GetServerGoneText(serverId).c_str(), MB_OK | MB_ICONINFORMATION);
        return eServerGone;
    }
    SetOperationFlags(GetCopyEtcOperationFlag(m_mode));
    const std::wstring target = PathText(*server, m_targetFolder);
    const auto sourceText = [server](const CUUID& folder) { return PathText(*server, folder); };
    const unsigned n = static_cast<unsigned>(items.size());
    ShowProgress(L"Preparing items for adding to the Action Log...", n);
    std::vector<CRow*> entries;
    for (unsigned i = 0; i < n; ++i) {
        if (IsProgressUpdateDue(i + 1, 50, 1))
            SetProgressLine(L"Preparing item " + std::to_wstring(i + 1) + L" of " + std::to_wstring(n));
        const auto* file = dynamic_cast<const CRowFiles*>(items[i]);
        CRowFiles* entry = CreateEntryRow(items[i]);
        if (!file || !entry) {
            delete entry;
            for (CRow* made : entries)
                delete made;
            HideProgress();
            return eNotPrepared;
        }
        std::uint32_t mode = m_mode;
        if (IsContainerType(entry->GetType()))
            mode = eCopyEtcMove;
        CUUID source;
        if (file->GetFolderUUIDValue())
            source = file->GetFolderUUID();
        if (!source.IsNull())
            entry->AddFolderUUID(source);
        if (file->HasColumn(CRowFiles::eColFolderLinks) && file->GetFolderUUIDValue() == nullptr)
            entry->AddFolderLinks(file->GetFolderLinkCount());
        m_values.Intern(target, source, sourceText);
        // Entries own their texts: rows refused as duplicates move on to a window that may
        // outlive this worker.
        entry->AddColumn<CTextWithUShort>(
            kColAction, CTextWithUShort(static_cast<std::uint16_t>(mode), GetCopyEtcActionText(mode)));
        entry->AddColumn<CUUID>(kColTargetFolder, m_targetFolder);
        entry->AddColumn<std::wstring>(kColTo, *m_values.GetTargetText());
        entry->AddColumn<std::wstring>(kColFrom, *m_values.GetSourceText());
        entries.push_back(entry);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(i + 1));
    }
    HideProgress();
    window->AddEntries(std::move(entries));
    return eAdded;
}

int CActionLogWorkerCopyEtcRowFiles::AddPreparedEntries()
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    CKezDbServers* servers = CKezDbServers::Instance();
    CKezDbServer* server = servers->GetServer(serverId);
    if (!server) {
        AfxMessageBox(GetServerGoneText(serverId).c_str(), MB_OK | MB_ICONINFORMATION);
        return eServerGone;
    }
    if (m_prepared.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The copy has no prepared rows", true);
        return eNothingToAdd;
    }
    SetOperationFlags(GetCopyEtcOperationFlag(m_mode));
    const bool deploy = IsServerCopy();
    const bool severalTargets = deploy && m_targetServerId == 0;
    std::wstring target;
    if (!deploy) {
        target = PathText(*server, m_targetFolder);
    } else if (!severalTargets) {
        CKezDbServer* targetServer = servers->GetServer(m_targetServerId);
        if (!targetServer) {
            AfxMessageBox(GetServerGoneText(m_targetServerId).c_str(), MB_OK | MB_ICONINFORMATION);
            return eServerGone;
        }
        target = CKezDbServerBase::GetDisplayName(targetServer) + L":";
        if (m_options.structureMode == CVDBConstants::eServerCopyToTargetFolderOnly ||
            m_options.structureMode == CVDBConstants::eServerCopyRebuildStructureUnderTarget) {
            target += PathText(*targetServer, m_targetFolder);
            if (m_options.structureMode == CVDBConstants::eServerCopyRebuildStructureUnderTarget)
                target += L" (Build original structure below!)";
        } else {
            target += L" (Build original structure!)";
        }
    } else {
        // Every target server must still be there before any entry counts for one.
        for (const CRowFiles* row : m_prepared) {
            if (!row || IsContainerType(row->GetType()))
                continue;
            const std::uint16_t id = ServerIdOf(*row, kColTargetServer);
            if (id == 0)
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A prepared row names no target server", true);
            if (!servers->GetServer(id)) {
                AfxMessageBox(GetServerGoneText(id).c_str(), MB_OK | MB_ICONINFORMATION);
                return eServerGone;
            }
        }
    }
    const auto sourceText = [server](const CUUID& folder) { return PathText(*server, folder); };
    const std::size_t n = m_prepared.size();
    ShowProgress(L"Preparing items for adding to the Action Log...", static_cast<unsigned>(n));
    std::vector<CRow*> entries;
    std::vector<CRowFiles*> prepared;
    prepared.swap(m_prepared);
    // A row that cannot be made: nothing is added, every row is freed.
    const auto notPrepared = [&] {
        for (CRow* made : entries)
            delete made;
        for (CRowFiles* rest : prepared)
            delete rest;
        HideProgress();
        return eNotPrepared;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (IsProgressUpdateDue(static_cast<unsigned>(i + 1), 50, 1))
            SetProgressLine(L"Preparing item " + std::to_wstring(i + 1) + L" of " + std::to_wstring(n));
        CRowFiles* item = prepared[i];
        prepared[i] = nullptr;
        if (!item)
            return notPrepared();
        std::uint32_t mode = m_mode;
        if (IsContainerType(item->GetType())) {
            // The analysis put the container's content in the list.
            if (deploy) {
                delete item;
                continue;
            }
            mode = eCopyEtcMove;
        }
        CUUID source;
        if (item->GetFolderUUIDValue() && item->GetFolderUUIDValue()->Get())
            source = item->GetFolderUUID();
        CRowFiles* entry = item;
        if (!deploy) {
            entry = CreateEntryRow(item);
            if (entry && !source.IsNull())
                entry->AddFolderUUID(source);
            delete item;
            if (!entry)
                return notPrepared();
        }
        std::wstring entryTarget = target;
        if (severalTargets) {
            const std::uint16_t id = ServerIdOf(*entry, kColTargetServer);
            AddTargetServerItem(id);
            CKezDbServer* targetServer = servers->GetServer(id);
            entryTarget = (targetServer ? CKezDbServerBase::GetDisplayName(targetServer) : std::wstring()) + L":" +
                          L" (Build original structure!)";
        }
        m_values.Intern(entryTarget, source, sourceText);
        entry->AddColumn<CTextWithUShort>(kColAction, CTextWithUShort(static_cast<std::uint16_t>(mode),
                                                                      deploy ? L"Deploy" : GetCopyEtcActionText(mode)));
        if (deploy) {
            if (!severalTargets && !entry->HasColumn(kColTargetServer))
                entry->AddColumn<unsigned char>(kColTargetServer, static_cast<unsigned char>(m_targetServerId));
            entry->AddColumn<unsigned char>(kColCopyMode, static_cast<unsigned char>(m_options.structureMode));
            entry->AddColumn<bool>(kColOverwrite, m_options.overwrite);
            entry->AddColumn<bool>(kColOverwriteReferences, m_options.overwriteReferences);
            entry->AddColumn<bool>(kColSourceOwner, m_options.useSourceOwner);
            entry->AddColumn<bool>(kColOverwriteCreationDate, m_options.overwriteCreationDate);
            entry->AddColumn<bool>(kColOverwriteModificationDate, m_options.overwriteModificationDate);
        }
        entry->AddColumn<CUUID>(kColTargetFolder, m_targetFolder);
        entry->AddColumn<std::wstring>(kColTo, *m_values.GetTargetText());
        entry->AddColumn<std::wstring>(kColFrom, *m_values.GetSourceText());
        entries.push_back(entry);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::size_t>(i + 1, INT_MAX)));
    }
    HideProgress();
    window->AddEntries(std::move(entries));
    return eAdded;
}

std::wstring CActionLogWorkerCopyEtcRowFiles::GetCurrentTargetText() const
{
    if (const std::wstring* text = m_values.GetTargetText())
        return *text;
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(GetSourceServerId());
    if (!server || m_targetFolder == kNoTargetFolder)
        return std::wstring();
    return PathText(*server, m_targetFolder);
}

void CActionLogWorkerCopyEtcRowFiles::FillContextMenu(CMenu* menu, CDlgActionLog* window, void* clipboardObject)
{
    CActionLogWorkerBaseRowFiles::FillContextMenu(menu, window, clipboardObject);
    if (!menu || !window || menu->GetMenuState(kCommandPaste, MF_BYCOMMAND) == 0xFFFFFFFF)
        return;
    COleDataObject clipboard;
    CClipboardKezFiles header;
    if (!clipboard.AttachClipboard() || !ClipboardUtility::ReadKezObjectHeaderFromClipboard(clipboard, header, true))
        return;
    const DWORD operation = header.GetOperationCode();
    if (operation == ClipboardUtility::kOperationNone) {
        // A drag left these files there: they are no paste, so the entry and its separator go.
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            if (menu->GetMenuItemID(i) != kCommandPaste)
                continue;
            menu->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
            if (i < menu->GetMenuItemCount() && menu->GetMenuItemID(i) == 0)
                menu->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
            break;
        }
        return;
    }
    const wchar_t* suffix = OperationSuffix(operation);
    if (!suffix) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The files on the clipboard carry an unknown operation", true);
        return;
    }
    std::wstring text;
    menu->GetMenuString(kCommandPaste, text, MF_BYCOMMAND);
    // Before the reason, or without one before the shortcut.
    std::size_t at = text.rfind(L'\t');
    if (at == std::wstring::npos)
        at = text.size();
    for (const wchar_t* reason : {L" (Not the same server!)", L" (Server not available anymore!)"})
        if (const std::size_t found = text.rfind(reason, at); found != std::wstring::npos)
            at = found;
    text.insert(at, std::wstring(suffix) + L" to '" + GetCurrentTargetText() + L"'");
    const UINT state = menu->GetMenuState(kCommandPaste, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED);
    menu->ModifyMenu(kCommandPaste, MF_BYCOMMAND | MF_STRING | state, kCommandPaste, text.c_str());
}

void CActionLogWorkerCopyEtcRowFiles::ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window)
{
    if (!commandId)
        return;
    m_mode = eCopyEtcLink;
    unsigned command = *commandId;
    if (command == kCommandAddToDuplicate) {
        m_mode = eCopyEtcDuplicate;
        command = kCommandAddPending;
    } else if (command == kCommandAddToMove) {
        m_mode = eCopyEtcMove;
        command = kCommandAddPending;
    }
    CActionLogWorkerBaseRowFiles::ExecuteContextMenuCommand(&command, window);
}

bool CActionLogWorkerCopyEtcRowFiles::CanAcceptData(bool fromDrag, COleDataObject* data)
{
    if (m_targetServerId == 0)
        return false;
    if (fromDrag) {
        if (!CActionLogWorkerBaseRowFiles::CanAcceptData(true, data))
            return false;
        CClipboardKezFiles header;
        if (!data || !ClipboardUtility::ReadKezObjectHeaderFromDataObject(*data, header, true))
            return false;
        // Files of another server than the target always; the target's own only from a folder.
        CKezDbServers* servers = CKezDbServers::GetInstance();
        const std::uint16_t dragged = servers ? servers->GetServerIdByName(header.GetSourceText()) : 0;
        return dragged != m_targetServerId || CarriesFolder(header);
    }
    COleDataObject clipboard;
    CClipboardKezFiles header;
    // Files without operation are a drag's, not a paste.
    if (!clipboard.AttachClipboard() || !ClipboardUtility::ReadKezObjectHeaderFromClipboard(clipboard, header, true) ||
        header.IsArchive() || header.GetOperationCode() == ClipboardUtility::kOperationNone ||
        !IsOwnFilesObject(header))
        return false;
    return !IsSameServer() || CarriesFolder(header);
}

int CActionLogWorkerCopyEtcRowFiles::AddItemsWithOperation(DWORD operation, const std::vector<CRow*>& rows)
{
    if (IsSameServer()) {
        switch (operation) {
        case ClipboardUtility::kOperationNone:
            break;
        case ClipboardUtility::kOperationMove:
            m_mode = eCopyEtcMove;
            SetPrepared(true);
            break;
        case ClipboardUtility::kOperationDuplicate:
            m_mode = eCopyEtcDuplicate;
            SetPrepared(true);
            break;
        case ClipboardUtility::kOperationLink:
            m_mode = eCopyEtcLink;
            SetPrepared(true);
            break;
        default:
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The files carry an unknown operation", true);
            break;
        }
    }
    return AddToActionLog(rows);
}

void CActionLogWorkerCopyEtcRowFiles::AddItemsFromData(bool usePendingRows, COleDataObject* data)
{
    if (!IsServerConnected(GetSourceServerId())) {
        AfxMessageBox(GetServerGoneText(GetSourceServerId()).c_str(), MB_OK | MB_ICONINFORMATION);
        if (usePendingRows)
            ClearPendingItems();
        return;
    }
    COleDataObject clipboard;
    COleDataObject* source = data;
    if (!source || !source->IsAttached()) {
        if (!usePendingRows || GetPendingRows().empty()) {
            if (!clipboard.AttachClipboard()) {
                if (usePendingRows)
                    ClearPendingItems();
                return;
            }
        }
        source = &clipboard;
    }
    CClipboardKezFiles object;
    if (!usePendingRows) {
        if (ClipboardUtility::ReadFromClipboard(*source, object, false) && !object.IsArchive() &&
            IsOwnFilesObject(object) && !object.GetRows().empty())
            AddItemsWithOperation(object.GetOperationCode(), object.GetRows());
        return;
    }
    std::vector<CRow*> rows = GetPendingRows();
    if (rows.empty() && ClipboardUtility::ReadFromClipboard(*source, object, true) && !object.IsArchive() &&
        IsOwnFilesObject(object))
        rows = object.GetRows();
    if (!rows.empty()) {
        // The drop menu chose the mode; a copy to another server is analysed all the same.
        if (IsSameServer()) {
            if (m_mode == eCopyEtcAsk)
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The drop menu left the mode open", true);
            SetPrepared(true);
        }
        AddToActionLog(rows);
    }
    ClearPendingItems();
}

std::vector<CActionLogWorkerCopyEtcRowFiles::SDropMenuEntry>
CActionLogWorkerCopyEtcRowFiles::GetDropMenuEntries(const std::vector<CRow*>& rows, std::uint16_t dragServerId)
{
    std::vector<SDropMenuEntry> entries;
    if (rows.empty())
        return entries;
    std::wstring label;
    if (rows.size() == 1) {
        const auto* file = dynamic_cast<const CRowFiles*>(rows.front());
        label = L"Add '" + (file ? file->GetName().GetText() : std::wstring()) + L"'";
    } else {
        label = L"Add " + std::to_wstring(rows.size()) + L" items";
    }
    std::wstring suffix =
        L" to '" + (m_targetServerId == 0 ? std::wstring(L"multi servers") : GetCurrentTargetText()) + L"' here";
    bool enabled = true;
    if (dragServerId == kNoServer || !IsServerConnected(dragServerId)) {
        suffix += L" (Server not available anymore!)";
        enabled = false;
    } else if (dragServerId != GetSourceServerId()) {
        suffix += L" (Not the same server!)";
        enabled = false;
    }
    if (IsSameServer()) {
        entries.push_back({kCommandAddPending, label + L" to Link" + suffix, enabled});
        if (RowCarriesFolder(rows.front())) {
            entries.push_back({kCommandAddToDuplicate, label + L" to Duplicate" + suffix, enabled});
            entries.push_back({kCommandAddToMove, label + L" to Move" + suffix, enabled});
        }
    } else {
        entries.push_back({kCommandAddToDuplicate, label + L" to Duplicate" + suffix, enabled});
    }
    entries.push_back({0, std::wstring(), true});
    entries.push_back({kCommandCancelPending, L"Cancel", true});
    return entries;
}

DROPEFFECT CActionLogWorkerCopyEtcRowFiles::OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT, DROPEFFECT,
                                                   CPoint point)
{
    CDlgActionLog* log = GetWindow();
    CClipboardKezFiles object;
    if (!log || !window || !data || window->GetParent() != log ||
        !ClipboardUtility::ReadKezObjectFromDataObject(*data, object, true) || object.IsArchive() ||
        object.GetRows().empty()) {
        ResetDragCache(data);
        return DROPEFFECT_NONE;
    }
    const std::uint16_t sourceId = GetSourceServerId();
    if (!GetDropTarget().GetDropState().m_bRightButtonDrag) {
        // Files of another server are never added, whatever let the drag in.
        if (!IsServerConnected(sourceId))
            AfxMessageBoxNonBlocking(GetServerGoneText(sourceId), MB_ICONINFORMATION, GetApplicationName());
        else if (IsOwnFilesObject(object))
            AddItemsWithOperation(object.GetOperationCode(), object.GetRows());
        ResetDragCache(data);
        return DROPEFFECT_NONE;
    }
    std::uint16_t dragServerId = kNoServer;
    if (CKezDbServers* servers = CKezDbServers::GetInstance()) {
        const std::uint16_t id = servers->GetServerIdByName(object.GetSourceText());
        if (id != 0 && IsServerConnected(id))
            dragServerId = id;
    }
    // The dropped rows of this server wait as pending items for the menu's choice.
    std::vector<CRow*>& pending = GetPendingRows();
    for (CRow* row : pending)
        delete row;
    pending.clear();
    if (IsOwnFilesObject(object))
        for (const CRow* row : object.GetRows())
            if (CRow* copy = row ? row->Clone() : nullptr)
                pending.push_back(copy);
    CMenu menu;
    if (menu.CreatePopupMenu()) {
        for (const SDropMenuEntry& entry : GetDropMenuEntries(object.GetRows(), dragServerId)) {
            if (entry.command == 0)
                menu.AppendMenu(MF_SEPARATOR);
            else
                menu.AppendMenu(MF_STRING | (entry.enabled ? 0u : MF_GRAYED), entry.command, entry.text.c_str());
        }
        menu.SetDefaultItem(kCommandAddPending);
        CPoint screen = point;
        window->ClientToScreen(&screen);
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, log);
    }
    ResetDragCache(data);
    return DROPEFFECT_NONE;
}

SCopyEtcItem CActionLogWorkerCopyEtcRowFiles::MakeCopyEtcItem(const CRowFiles& row) const
{
    SCopyEtcItem copy;
    copy.uuid = row.GetUUID();
    if (row.HasColumn(CRowFiles::eColName))
        copy.name = WideToUtf8(row.GetName().GetText());
    if (row.HasColumn(CRowFiles::eColType))
        copy.type = row.GetType();
    if (row.GetFolderUUIDValue())
        copy.sourceFolder = row.GetFolderUUID();
    if (row.HasColumn(CRowFiles::eColFolderLinks))
        copy.folderLinkCount = row.GetFolderLinkCount();
    if (row.HasColumn(kColTargetFolder))
        copy.targetFolder = row.GetColumn<CUUID>(kColTargetFolder);
    const std::uint32_t mode = row.HasColumn(kColAction) ? row.GetColumn<CTextWithUShort>(kColAction).GetUShort() : 0;
    // A file row that names no source folder (a search result, for one): a move of a row
    // that counts no links and a duplicate take the folders that list the file.
    const bool container = copy.type == CRowFiles::kTypeFolder || copy.type == CRowFiles::kTypeProject;
    const bool wanted = (mode == eCopyEtcMove && copy.folderLinkCount == 0) || mode == eCopyEtcDuplicate ||
                        mode == eCopyEtcDuplicateAllReferences;
    if (copy.sourceFolder.IsNull() && !container && wanted) {
        std::vector<CRowFiles> links;
        CRowFiles::GetFolderLinks(GetSourceServerId(), copy.uuid, links, CRowFiles::SFolderLinksOptions());
        for (const CRowFiles& link : links)
            copy.folderLinks.push_back(link.GetUUID());
    }
    return copy;
}

bool CActionLogWorkerCopyEtcRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    auto* row = dynamic_cast<CRowFiles*>(item);
    if (!row)
        return false;
    if (IsServerCopy()) {
        if (!CKezDbServers::Instance()->GetServer(GetSourceServerId())) {
            ok = false;
            window->SetInfo(L"Server not available anymore!!");
            return false;
        }
        if (!row->HasColumn(kColAction) || !row->HasColumn(kColTargetFolder))
            return false;
        const std::uint32_t mode = row->GetColumn<CTextWithUShort>(kColAction).GetUShort();
        if (mode != eCopyEtcDuplicate && mode != eCopyEtcDuplicateAllReferences)
            return true;
        const SItemOutcome outcome = DeployItem(window, *row);
        if (!outcome.ok)
            ok = false;
        if (!outcome.info.empty())
            window->SetInfo(outcome.info);
        if (!outcome.errorCode.empty())
            window->SetErrorCode(outcome.errorCode);
        if (outcome.done)
            window->PostToNotifyWindows(GetMessageIdCopyEtcDone(), 0, 0);
        return true;
    }
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        ok = false;
        window->SetInfo(L"Critcal internal error concerning the worker session!!");
        return false;
    }
    if (!row->HasColumn(kColAction) || !row->HasColumn(kColTargetFolder))
        return false;
    const SCopyEtcItem copy = MakeCopyEtcItem(*row);
    SItemOutcome outcome;
    switch (row->GetColumn<CTextWithUShort>(kColAction).GetUShort()) {
    case eCopyEtcLink:
        outcome = LinkItem(*session, copy);
        break;
    case eCopyEtcMove:
        outcome = MoveItem(*session, copy);
        break;
    case eCopyEtcDuplicate:
    case eCopyEtcDuplicateAllReferences:
        outcome = DuplicateItem(
            *session, copy, row->GetColumn<CTextWithUShort>(kColAction).GetUShort() == eCopyEtcDuplicateAllReferences,
            m_duplicates);
        break;
    default:
        return true;
    }
    if (!outcome.ok)
        ok = false;
    if (!outcome.info.empty())
        window->SetInfo(outcome.info);
    if (!outcome.errorCode.empty())
        window->SetErrorCode(outcome.errorCode);
    if (outcome.done)
        window->PostToNotifyWindows(GetMessageIdCopyEtcDone(), 0, 0);
    return true;
}

// ---- The copy to other servers ----

SItemOutcome CActionLogWorkerCopyEtcRowFiles::DeployItem(CDlgActionLog* window, CRowFiles& row)
{
    SItemOutcome outcome;
    // The null folder is the target server's root, where a copy to several servers, which
    // rebuilds the original structure, starts.
    const CUUID* targetFolder = ValueOf<CUUID>(row, kColTargetFolder);
    if (!targetFolder)
        return outcome;
    std::uint16_t targetId = ServerIdOf(row, kColTargetServer);
    if (targetId == 0)
        targetId = m_targetServerId;
    if (targetId == 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The entry names no target server", true);
        outcome.ok = false;
        return outcome;
    }
    CKezDbServers* servers = CKezDbServers::Instance();
    const std::uint16_t sourceId = GetSourceServerId();
    CKezDbServer* target = servers->GetServer(targetId);
    CKezDbServer* source = servers->GetServer(sourceId);
    if (!target || !source) {
        outcome.ok = false;
        outcome.info = source ? L"Target Server not available anymore!" : L"Server not available anymore!!";
        return outcome;
    }
    m_objectsDone = 0;
    m_objectsTotal = 0;
    m_bytesCopied = 0;
    if (const unsigned* objects = ValueOf<unsigned>(row, kColObjects))
        m_objectsTotal = *objects;
    window->SetProgress(CountText(0, m_objectsTotal));

    const SCopyKey key{targetId, static_cast<std::uint32_t>(ServerIdOf(row, kColCopyMode)), *targetFolder};
    const bool overwrite = FlagOf(row, kColOverwrite, false);
    const bool overwriteReferences = FlagOf(row, kColOverwriteReferences, false);
    const bool useSourceOwner = FlagOf(row, kColSourceOwner, false);
    const bool overwriteCreationDate = FlagOf(row, kColOverwriteCreationDate, false);
    const bool overwriteModificationDate = FlagOf(row, kColOverwriteModificationDate, false);

    CKezDbServerBase* sourceSession = nullptr;
    CKezDbServerBase* targetSession = nullptr;
    if (!GetDeployDirectCopySessions(&sourceSession, &targetSession, source, target, sourceId, targetId, window)) {
        outcome.ok = false;
        return outcome;
    }
    if (!sourceSession || !targetSession) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The copy has no sessions", true);
        outcome.ok = false;
        return outcome;
    }
    const std::string name = row.HasColumn(CRowFiles::eColName) ? WideToUtf8(row.GetName().GetText()) : std::string();
    std::string targetPath = targetFolder->IsNull() ? std::string() : targetSession->GetPathName(*targetFolder);
    if (targetPath.empty() || targetPath.back() != '/')
        targetPath += '/';
    targetPath += name;
    std::set<std::int32_t>* owners = useSourceOwner ? &m_owners[targetId] : nullptr;
    std::map<std::int32_t, CVDBFile::SServerCopyUser>* users = useSourceOwner ? &m_users : nullptr;
    std::map<CUUID, CUUID>& copied = m_copied[key];
    CVDBConstants::SC_QZAddons& addons = m_addons[key];
    const std::uint16_t type = row.HasColumn(CRowFiles::eColType) ? row.GetType() : CRowFiles::kTypeNone;
    const std::uint64_t size =
        IsContainerType(type) || !row.HasColumn(CRowFiles::eColSizeAndType) ? 0 : row.GetSizeAndType().m_ui64Size;
    CVDBFile::ServerCopyCallback acceptAll = nullptr;
    if (FlagOf(row, kColAcceptAll, false))
        acceptAll = [](const CVDBFile::SServerCopyInfo&, void*) { return true; };

    CVDBFile copy(targetSession);
    const CUUID result = copy.ServerCopy(
        sourceSession, row.GetUUID(), targetPath, static_cast<CVDBConstants::EServerCopyMode>(key.copyMode), type, size,
        CCRC64(0, 0), -1, -1, overwrite, overwriteReferences, useSourceOwner, true, true, true, &OnServerCopyProgress,
        static_cast<CActionLogWorkerBase*>(this), &copied, false, owners, users, nullptr, nullptr, &addons, true,
        CUUID(), nullptr, CUUID(), CUUID(), CUUID(), overwriteCreationDate, overwriteModificationDate, false, acceptAll,
        nullptr);
    if (result.IsNull()) {
        outcome.ok = false;
        outcome.info = L"Deploy Direct Copy NOT successful! (Reason: " + LastError(*targetSession) + L")";
        outcome.errorCode = CKezDbServerBase::GetErrorCodeAsStringFromLastDBERROR(targetSession);
        return outcome;
    }
    const CCRC64 sourceSum = CVDBFile(sourceSession).GetCheckSum(row.GetUUID());
    if (sourceSum != CCRC64(1, 1) && CVDBFile(targetSession).GetCheckSum(result) != sourceSum) {
        outcome.ok = false;
        outcome.info = L"Deploy Direct Copy NOT successful! (Reason: Checksum differs)";
        outcome.errorCode = L"Checksum mismatch";
        return outcome;
    }
    RemoveTargetServerItem(targetId);
    if (addons.status == 1) {
        outcome.info = L"Deploy Direct Copy successful!";
        outcome.done = true;
        return outcome;
    }
    std::wstring reason = Utf8ToWide(addons.secondError.GetText());
    if (reason.empty())
        reason = L"Create/assign addon";
    outcome.ok = false;
    outcome.info = L"Deploy Direct Copy NOT successful! (Reason: " + reason + L")";
    outcome.errorCode = L"Addon failed";
    return outcome;
}

bool CActionLogWorkerCopyEtcRowFiles::GetDeployDirectCopySessions(CKezDbServerBase** sourceSession,
                                                                  CKezDbServerBase** targetSession,
                                                                  CKezDbServerBase* source, CKezDbServerBase* target,
                                                                  std::uint16_t sourceId, std::uint16_t targetId,
                                                                  CDlgActionLog* window)
{
    if (!sourceSession || !targetSession || *sourceSession || *targetSession || !source || !target || sourceId == 0 ||
        targetId == 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The copy's sessions cannot be chosen", true);
        return false;
    }
    *sourceSession = source;
    *targetSession = target;
    if (m_specialState == 0)
        return true;
    if (!m_handledTargets.contains(targetId)) {
        const bool sourceSpecial = IsSpecial(*source);
        if (sourceSpecial) {
            m_specialState = 1;
        } else if (m_specialState == 0xFF) {
            // Servers before version 2 have no special sessions.
            if (source->GetServerVersion().GetMajor() < 2) {
                m_specialState = 0;
                return true;
            }
            m_specialState = 1;
        }
        const bool targetSpecial = IsSpecial(*target);
        if ((!targetSpecial && target->GetServerVersion().GetMajor() < 2) || (targetSpecial && sourceSpecial)) {
            m_handledTargets.insert(targetId);
            return true;
        }
        if (target->IsDeployPartner(source)) {
            const std::wstring appName = GetApplicationName() + L" ddc";
            // A special session of high priority on one side; false after its failure text.
            const auto openSpecial = [&](CKezDbServerBase* server, std::uint16_t id, bool last, const wchar_t* side) {
                std::uint32_t result = 0;
                CKezDbServerBase* session =
                    CVExecuteSessions::CreateNewSession(server, appName, true, &result, nullptr, true, last);
                if (session) {
                    m_specialSessions[id].reset(session);
                    return true;
                }
                const std::wstring special = std::wstring(L"special ") + side + L" session";
                switch (result) {
                case CVExecuteSessions::eResultOutOfMemory:
                    window->SetInfo(L"Out of memory: New " + special + L" could not be created!");
                    break;
                case CVExecuteSessions::eResultOpenFailed:
                    window->SetInfo(L"Failed to connect to new " + special + L"!");
                    break;
                case CVExecuteSessions::eResultLoginFailed:
                    window->SetInfo(L"Could not login to new " + special + L"!");
                    break;
                default:
                    window->SetInfo(L"Unknown error: Connection to new " + special + L" could not be established!");
                    break;
                }
                return false;
            };
            if (!targetSpecial && !openSpecial(target, targetId, false, L"target"))
                return false;
            if (!sourceSpecial && !openSpecial(source, sourceId, true, L"source"))
                return false;
        }
    }
    m_handledTargets.insert(targetId);
    if (auto found = m_specialSessions.find(sourceId); found != m_specialSessions.end())
        *sourceSession = found->second.get();
    if (auto found = m_specialSessions.find(targetId); found != m_specialSessions.end())
        *targetSession = found->second.get();
    return true;
}

bool CActionLogWorkerCopyEtcRowFiles::OnServerCopyProgress(const CVDBFile::SServerCopyInfo& object, void* data)
{
    auto* worker =
        data ? dynamic_cast<CActionLogWorkerCopyEtcRowFiles*>(static_cast<CActionLogWorkerBase*>(data)) : nullptr;
    CDlgActionLog* window = worker ? worker->GetWindow() : nullptr;
    if (!window) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The copy's progress reaches no copy window", true);
        return true;
    }
    worker->m_bytesCopied += object.size;
    std::wstring typeName;
    const unsigned short typeId = object.type == 255 ? 0 : object.type;
    ADTexterDataTypeNameFromId(worker->GetSourceServerId()).GetText(typeName, typeId);
    window->SetProgressInfo(Utf8ToWide(object.name) + L" (" + typeName + L");  " +
                            KezUtilities::FormatByteSize(static_cast<std::int64_t>(worker->m_bytesCopied)));
    ++worker->m_objectsDone;
    window->SetProgress(CountText(worker->m_objectsDone, worker->m_objectsTotal));
    return true;
}

void CActionLogWorkerCopyEtcRowFiles::ReleaseSpecialSessions()
{
    for (auto& [id, session] : m_specialSessions)
        if (session)
            session->Logout();
    m_specialSessions.clear();
    m_handledTargets.clear();
    m_values.Clear();
}

void CActionLogWorkerCopyEtcRowFiles::AddTargetServerItem(std::uint16_t serverId)
{
    std::lock_guard lock(m_targetsLock);
    ++m_entriesPerTarget[serverId];
}

void CActionLogWorkerCopyEtcRowFiles::RemoveTargetServerItem(std::uint16_t serverId)
{
    std::lock_guard lock(m_targetsLock);
    auto found = m_entriesPerTarget.find(serverId);
    if (found != m_entriesPerTarget.end() && --found->second == 0)
        m_entriesPerTarget.erase(found);
}

bool CActionLogWorkerCopyEtcRowFiles::HasTargetServer(std::uint16_t serverId) const
{
    std::lock_guard lock(m_targetsLock);
    return m_entriesPerTarget.contains(serverId);
}

bool CActionLogWorkerCopyEtcRowFiles::IsDeployDirectCopyRunning(std::uint16_t serverId)
{
    std::vector<CDlgActionLog*> windows;
    CDlgActionLog::FindByWorkerType("CActionLogWorkerCopyEtcRowFiles", windows);
    for (CDlgActionLog* window : windows) {
        // A run disables the cancel button until its end.
        if (window->GetCancelButton().IsWindowEnabled())
            continue;
        const auto* worker = dynamic_cast<const CActionLogWorkerCopyEtcRowFiles*>(window->GetWorker());
        if (!worker || worker->IsSameServer())
            continue;
        // The single target server is written to as well.
        if (worker->GetSourceServerId() == serverId || worker->m_targetServerId == serverId ||
            worker->HasTargetServer(serverId))
            return true;
    }
    return false;
}
