#include "gui/actionlog/ActionLogWorkerArchiveImportRowFiles.h"

#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"
#include "base/abstractdata/RowFiles.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsArchivesImport.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/actionlog/VQZMDBArchiveActionLog.h"

#include <utility>

namespace {

constexpr const wchar_t* kImportWorkerName = L"ImportFromArchive";

std::pair<std::wstring, std::wstring> ImportLogNames(std::uint16_t serverId)
{
    return CActionLogWorkerBaseForOneSourceServer::GetLogNames(kImportWorkerName, serverId);
}

// The element of set equal to value, or null.
template <class T> const T* Find(const std::set<T>& set, const T* value)
{
    if (!value)
        return nullptr;
    const auto it = set.find(*value);
    return it != set.end() ? &*it : nullptr;
}

// Replaces the column with a reference to target.
template <class T> void SetReference(CRowFiles& item, unsigned columnId, const T* target)
{
    item.RemoveValue(columnId);
    item.AddReference<T>(columnId, target);
}

// The name of the object to restore: the one lying in folder when there is one, else its
// first.
CAFileNameBase* ChooseNameEntry(const CAFileHeader& header, const CUUID& folder)
{
    if (!folder.IsNull())
        for (std::size_t i = 0; CAFileName* name = header.GetPathNames().GetFileName(i); ++i)
            if (name->GetFolder() == folder)
                return name;
    return header.GetPathNameEntry(0);
}

// The checksum and reference count of a file row, which the import's analysis reads.
void CopyChecksumAndReferences(CRowFiles& item, const CRowFiles& file)
{
    const unsigned short type = item.GetType();
    if (type != 0 && type <= CRowFiles::kTypeProject)
        return;
    const AD<CCRC64>* checksum = file.GetColumnHolder<CCRC64>(CRowFiles::eColChecksum);
    if (checksum && checksum->Get())
        item.AddColumn<CCRC64>(CRowFiles::eColChecksum, *checksum->Get());
    const AD<unsigned int>* references = file.GetColumnHolder<unsigned int>(CRowFiles::eColReferences);
    if (references && references->Get())
        item.AddColumn<unsigned int>(CRowFiles::eColReferences, *references->Get());
}

} // namespace

const wchar_t* NVArchiveImportMode::CVMode::GetModeText(int mode)
{
    switch (mode) {
    case COptionsArchivesImport::g_nImportModeCopyToTargetFolderOnly:
    case COptionsArchivesImport::g_nImportModeRebuildOriginalStructure:
    case COptionsArchivesImport::g_nImportModeRebuildStructureUnderTargetFolder:
        return COptionsArchivesImport::GetImportModeText(mode);
    default:
        return COptionsArchivesImport::g_szUnknownMode;
    }
}

const wchar_t* NVArchiveOverwriteMode::CVMode::GetModeText(int mode)
{
    switch (mode) {
    case COptionsArchivesImport::g_nOverwriteModeOverwrite:
    case COptionsArchivesImport::g_nOverwriteModeDuplicate:
    case COptionsArchivesImport::g_nOverwriteModeSkip:
    case COptionsArchivesImport::g_nOverwriteModeInteractive:
        return COptionsArchivesImport::GetOverwriteModeText(mode);
    default:
        return COptionsArchivesImport::g_szUnknownMode;
    }
}

CActionLogWorkerArchiveImportRowFiles::CActionLogWorkerArchiveImportRowFiles(std::uint16_t serverId,
                                                                             const SFilePathParts& archivePath)
    : CActionLogWorkerArchiveRowFilesBaseForImportAndDelete(kImportWorkerName, ImportLogNames(serverId).first,
                                                            ImportLogNames(serverId).second, serverId, archivePath)
{
    m_Options.LoadDefaults(*CKezDbManagerOptions::Instance()->GetOptionsArchivesImport());
}

CActionLogWorkerArchiveImportRowFiles::CActionLogWorkerArchiveImportRowFiles(
    const CActionLogWorkerArchiveImportRowFiles& other)
    : CActionLogWorkerArchiveRowFilesBaseForImportAndDelete(other), m_TargetFolder(other.m_TargetFolder),
      m_Options(other.m_Options), m_iArchiveMode(other.m_iArchiveMode), m_setTargetUUIDs(other.m_setTargetUUIDs),
      m_setTargetPaths(other.m_setTargetPaths),
      m_pCurrentTargetUUID(Find(m_setTargetUUIDs, other.m_pCurrentTargetUUID)),
      m_pCurrentTargetPath(Find(m_setTargetPaths, other.m_pCurrentTargetPath))
{
}

CActionLogWorkerArchiveImportRowFiles::~CActionLogWorkerArchiveImportRowFiles() = default;

CActionLogWorkerBase* CActionLogWorkerArchiveImportRowFiles::Clone() const
{
    return new CActionLogWorkerArchiveImportRowFiles(*this);
}

SActionLogParams CActionLogWorkerArchiveImportRowFiles::MakeParams(std::uint16_t serverId,
                                                                   const SFilePathParts& archivePath)
{
    return MakeArchiveParams(
        L"Import from archive...",
        AppendServerName(L"Import from archive '" + archivePath.GetFileName() + L"'...", L"to", serverId), L"&Import",
        699);
}

CDlgActionLog* CActionLogWorkerArchiveImportRowFiles::OpenActionLog(std::uint16_t serverId,
                                                                    const std::vector<CRow*>& rows,
                                                                    const SFilePathParts& archivePath,
                                                                    const CUUID& targetFolder, CWnd* parent,
                                                                    int* result, bool reuse, HWND notifyWindow)
{
    int ignored = 0;
    int& code = result ? *result : ignored;
    code = eOpenDone;
    if (serverId == 0 || serverId >= kNoServer) {
        code = eOpenNoServer;
        return nullptr;
    }
    CDlgActionLog* window =
        CDlgActionLog::Open(MakeParams(serverId, archivePath),
                            CActionLogWorkerArchiveImportRowFiles(serverId, archivePath), parent, reuse, notifyWindow);
    return AddRowsToOpenedWindow(window, L"Import from archive", rows, eOpenDone, eOpenNoWorker, code,
                                 [&](CActionLogWorkerBase* worker) {
                                     auto* importer = dynamic_cast<CActionLogWorkerArchiveImportRowFiles*>(worker);
                                     if (importer)
                                         importer->SetTargetFolder(targetFolder);
                                     return importer;
                                 });
}

void CActionLogWorkerArchiveImportRowFiles::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerArchiveRowFilesBaseForImportAndDelete::DefineColumns(columns);
    const ADTexter<unsigned long, ADTexterDataFileSizeInKBOrMBFromSizeInBytes> sizeTexter;
    const ADTexter<int, NVArchiveImportMode::CVMode> importTexter;
    const ADLesser<int, NVArchiveImportMode::CVMode> importLesser;
    const ADTexter<int, NVArchiveOverwriteMode::CVMode> overwriteTexter;
    const ADLesser<int, NVArchiveOverwriteMode::CVMode> overwriteLesser;
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();
    AddValueColumns(columns,
                    {
                        {kColObjects, L"Objects", 55, true, plainTexter, plainLesser},
                        {kColSize, L"Size", 70, true, sizeTexter, plainLesser},
                        {kColTo, L"To", 130, false, plainTexter, plainLesser},
                        {kColTargetUUID, L"Target UUID", 80, false, plainTexter, plainLesser},
                        {kColImportMode, L"Import mode", 80, false, importTexter, importLesser},
                        {kColOverwriteMode, L"Overwrite mode", 80, false, overwriteTexter, overwriteLesser},
                        {kColKeepOldNames, L"Overwrite name", 80, false, plainTexter, plainLesser},
                        {kColForceLinkNameCreation, L"Force link name creation", 80, false, plainTexter, plainLesser},
                        {kColKeepCreateDate, L"Overwrite creation date", 80, false, plainTexter, plainLesser},
                        {kColKeepModifyDate, L"Overwrite modification date", 80, false, plainTexter, plainLesser},
                        {kColKeepFileOwner, L"Overwrite owner", 80, false, plainTexter, plainLesser},
                        {kColKeepAccessRights, L"Overwrite access rights", 80, false, plainTexter, plainLesser},
                        {kColImportAddOns, L"Import add-ons", 80, false, plainTexter, plainLesser},
                        {kColImportKeywords, L"Import keywords", 80, false, plainTexter, plainLesser},
                    },
                    /*removable=*/false);
}

bool CActionLogWorkerArchiveImportRowFiles::GetColumnIds(CVListCtrl::ColumnSet& ids)
{
    CActionLogWorkerArchiveRowFilesBaseForImportAndDelete::GetColumnIds(ids);
    ids.insert(kColTargetUUID);
    return true;
}

int CActionLogWorkerArchiveImportRowFiles::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    if (const int refused = CheckPreparationStart(); refused != eAdded)
        return refused;
    if (items.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Nothing to prepare for the action log!", true);
    if (!AppendReducedItems(items, &CopyChecksumAndReferences))
        return eNotPrepared;
    CDlgActionLog* window = GetWindow();
    const bool editable = window->GetEntryCount() == 0 && m_iArchiveMode == kModeNotComputed;
    m_usDialogServerId = GetSourceServerId();
    const bool created = kez::actionlog::GetPreparationDialogs().CreatePrepareArchiveImport(
        window, &CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished, &GetPreparedItems(), &m_usDialogServerId,
        &GetArchivePath(), &m_Options, &m_TargetFolder, editable);
    return created ? eAdded : eNotPrepared;
}

void CActionLogWorkerArchiveImportRowFiles::ResolveTargetServer()
{
    std::wstring path;
    if (IsServerConnected(GetSourceServerId()))
        if (const CKezDbServer* server = FindServer(GetSourceServerId()))
            path = server->GetPathName(m_TargetFolder, false);
    m_pCurrentTargetUUID = &*m_setTargetUUIDs.insert(m_TargetFolder).first;
    m_pCurrentTargetPath = &*m_setTargetPaths.insert(std::move(path)).first;
}

void CActionLogWorkerArchiveImportRowFiles::FillItemOptionColumns(CRowFiles& item)
{
    if (m_pCurrentTargetUUID)
        SetReference(item, kColTargetUUID, m_pCurrentTargetUUID);
    if (m_pCurrentTargetPath)
        SetReference(item, kColTo, m_pCurrentTargetPath);
    SetReference(item, kColImportMode, &m_Options.m_nImportMode);
    SetReference(item, kColOverwriteMode, &m_Options.m_nOverwriteMode);
    const bool* flags[] = {&m_Options.m_bKeepOldNames,          &m_Options.m_bOverwriteByName,
                           &m_Options.m_bForceLinkNameCreation, &m_Options.m_bTryContinueAfterError,
                           &m_Options.m_bKeepCreateDate,        &m_Options.m_bKeepModifyDate,
                           &m_Options.m_bKeepFileOwner,         &m_Options.m_bKeepAccessRights,
                           &m_Options.m_bImportAddOns,          &m_Options.m_bImportKeywords};
    unsigned columnId = kColKeepOldNames;
    for (const bool* flag : flags)
        SetReference(item, columnId++, flag);
}

void CActionLogWorkerArchiveImportRowFiles::PrepareArchive()
{
    CVQZMDBArchiveActionLog* archive = GetArchive();
    if (!archive || !archive->IsOpen())
        return;
    if (m_iArchiveMode == kModeNotComputed)
        m_iArchiveMode = static_cast<std::int32_t>(m_Options.GetModeBits());
    archive->SetMode(static_cast<std::uint32_t>(m_iArchiveMode));
    archive->PrepareImport(true);
}

void CActionLogWorkerArchiveImportRowFiles::StoreArchiveMode()
{
    if (CVQZMDBArchiveActionLog* archive = GetArchive(); archive && archive->IsOpen())
        m_iArchiveMode = static_cast<std::int32_t>(archive->GetMode());
}

bool CActionLogWorkerArchiveImportRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    const CRowFiles* file = GetFileToProcess(window, item);
    if (!file) {
        ok = false;
        return false;
    }
    CVQZMDBArchiveActionLog* archive = GetArchive();
    const auto fail = [&](const wchar_t* info, const std::wstring& errorCode) {
        ok = false;
        window->SetInfo(info);
        window->SetErrorCode(errorCode);
        return true;
    };
    const CAFileHeader* header = archive->GetFileTable()[file->GetUUID()];
    if (!header)
        return fail(kInfoFailed, kErrorNotInArchive);
    const CUUID folder = file->HasColumn(CRowFiles::eColFolderUUID) ? file->GetFolderUUID() : CUUID();
    CAFileNameBase* entry = ChooseNameEntry(*header, folder);
    if (!entry)
        return fail(kInfoFailed, kErrorNoNameEntry);

    std::string targetPath;
    if (const AD<std::wstring>* to = KezAD::ADCast<std::wstring>(file->FindValue(kColTo)); to && to->Get())
        targetPath = kez::utils::WideToNarrow(*to->Get());

    CVArchiveDB* db = archive->EditableDB();
    if (!db)
        return fail(kInfoFailed, kErrorUnexpected);
    // A stored root the server lacks must not leave the objects wherever the session's root
    // happened to be.
    const auto rootRefused = [&](const std::string& root) {
        return fail(kInfoFailed, CKezDbServerBase::GetErrorCodeAsString(db->GetLastErrorDetail()) + L" " +
                                     kez::utils::FromUtf8(db->GetLastErrorStr()) + L": nothing was restored into '" +
                                     kez::utils::FromUtf8(root) + L"'");
    };
    const std::string storedRoot = archive->GetRoot();
    const std::string root = storedRoot.empty() ? kDefaultRoot : storedRoot;
    // Without a target folder the entry lands below the root.
    if (!db->SetRoot(root.c_str()) && targetPath.empty())
        return rootRefused(root);
    archive->SetSpecialFolder(CVDBArchive::eSpecialFolderLostAndFound, archive->DB()->GetRoot());
    if (m_Options.m_nImportMode == COptionsArchivesImport::g_nImportModeRebuildOriginalStructure) {
        // The archive's own paths.
        if (!db->SetRoot(archive->GetRoot().c_str()))
            return rootRefused(archive->GetRoot());
        targetPath.clear();
    }

    const int restored = archive->Restore(entry, targetPath.empty() ? nullptr : targetPath.c_str());
    const SRestoreOutcome outcome = DescribeRestore(restored, archive->GetLastErrorDetail(), archive->GetLastErrorStr(),
                                                    !entry->GetValidatedUuid().IsNull());
    ok = ok && outcome.ok;
    window->SetInfo(outcome.info);
    if (!outcome.errorCode.empty())
        window->SetErrorCode(outcome.errorCode);
    return true;
}

CActionLogWorkerArchiveImportRowFiles::SRestoreOutcome
CActionLogWorkerArchiveImportRowFiles::DescribeRestore(int restored, const CVDBConstants::DBERROR& error,
                                                       const std::string& errorText, bool validated)
{
    if (restored >= 1) {
        std::wstring count;
        if (restored > 1)
            ADTexter<int, KezAD::ADTexterDataDefault>().GetData().GetText(count, restored);
        return {true, kInfoImported, restored > 1 ? count + kFilesImported : std::wstring()};
    }
    switch (restored) {
    case -2:
        return {false, kInfoFailed, kErrorAborted};
    case -1: {
        std::wstring text = CKezDbServerBase::GetErrorCodeAsString(error);
        if (!text.empty())
            text += L" ";
        text += kez::utils::FromUtf8(errorText);
        return {false, validated && error[0] == kFolderLinkError ? kInfoFolderLinks : kInfoFailed, std::move(text)};
    }
    case 0:
        return {false, kInfoFailed, kErrorNothingImported};
    default:
        return {false, kInfoFailed, kErrorUnexpected};
    }
}
