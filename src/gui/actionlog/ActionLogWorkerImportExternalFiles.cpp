#include "gui/actionlog/ActionLogWorkerImportExternalFiles.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"
#include "base/abstractdata/ADTexterDataImage.h"
#include "base/abstractdata/ADTexterOrLesserDataFileManagerFileInfo.h"
#include "base/abstractdata/FileManager.h"
#include "base/abstractdata/RowExternalFileManaged.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"

#include <algorithm>
#include <climits>

namespace {

constexpr const wchar_t* kImportExternalWorkerName = L"ImportExternalFiles";
// The log folder's name of this worker, as it has always been spelt.
constexpr const wchar_t* kLogFolderName = L"ImportExternaFilesl";

unsigned long ImageQualityOption()
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    COptionsImportGeneral* general = options ? options->GetOptionsImportGeneral() : nullptr;
    if (!general)
        return 0;
    return static_cast<unsigned long>(general->CopyValue<int>(COptionsImportGeneral::idImageQuality));
}

template <class T> const T* ValueOf(const CRow& row, unsigned column)
{
    const AD<T>* holder = KezAD::ADCast<T>(row.FindValue(column));
    return holder ? holder->Get() : nullptr;
}

} // namespace

// ---- CVQZMImageImporter ----

bool CVQZMImageImporter::OnReplaceExisting(const char*, const CUUID&)
{
    return true;
}

bool CVQZMImageImporter::OnReduceDepth(const char*, int)
{
    return true;
}

bool CVQZMImageImporter::OnContinue(std::uint32_t, std::uint32_t)
{
    return true;
}

void CVQZMImageImporter::OnImported(const CUUID&, const char*) {}

// ---- CActionLogWorkerImportExternalFiles ----

CActionLogWorkerImportExternalFiles::CActionLogWorkerImportExternalFiles(std::uint16_t serverId)
    : CActionLogWorkerBaseExternalFilesWithModelessPreparation(
          kImportExternalWorkerName, GetLogNames(kLogFolderName, serverId).first,
          GetLogNames(kImportExternalWorkerName, serverId).second, serverId),
      m_uuidTargetFolder(GetNoTargetFolder()), m_ulQuality(ImageQualityOption())
{
}

CActionLogWorkerImportExternalFiles::CActionLogWorkerImportExternalFiles(
    const CActionLogWorkerImportExternalFiles& other) = default;

CActionLogWorkerImportExternalFiles::~CActionLogWorkerImportExternalFiles() = default;

CActionLogWorkerBase* CActionLogWorkerImportExternalFiles::Clone() const
{
    return new CActionLogWorkerImportExternalFiles(*this);
}

const CUUID& CActionLogWorkerImportExternalFiles::GetNoTargetFolder()
{
    static const CUUID placeholder("11111111-1111-1111-1111111111111111");
    return placeholder;
}

SActionLogParams CActionLogWorkerImportExternalFiles::MakeParams(std::uint16_t serverId)
{
    return MakeServerWindowParams(L"Import...", L"Import external files... (on server '", L"&Import", 700, serverId);
}

unsigned long CActionLogWorkerImportExternalFiles::GetImportFlags(unsigned long compression)
{
    return compression == 0 ? 0 : (compression | kCompressFlags);
}

void CActionLogWorkerImportExternalFiles::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerBaseExternalFilesWithModelessPreparation::DefineColumns(columns);
    const KezAD::ADTexterNull nullTexter(L"N/A");
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    const ADTexter<unsigned long, ADTexterDataFileSizeInKBOrMBFromSizeInBytes> sizeTexter;
    const ADTexter<unsigned long, ADTexterDataImageCompressionLevel> compressionTexter;
    const ADTexter<unsigned long, ADTexterDataImageQuality> qualityTexter;
    struct SColumn
    {
        unsigned id;
        const wchar_t* title;
        std::uint32_t width;
        std::uint32_t alignment;
        const KezAD::ADTexterBase& texter;
    };
    const SColumn definitions[] = {
        {CRowExternalFileManaged::eColSize, L"Size", 70, SVListCtrlColumn::kAlignRight, sizeTexter},
        {kColTargetFolder, L"Target folder", 200, SVListCtrlColumn::kAlignLeft, KezAD::GetPlainTexter()},
        {kColCompression, L"Compression", 80, SVListCtrlColumn::kAlignLeft, compressionTexter},
        {kColQuality, L"Quality", 80, SVListCtrlColumn::kAlignLeft, qualityTexter},
        {kColOverwrite, L"Overwrite existing", 120, SVListCtrlColumn::kAlignLeft, KezAD::GetPlainTexter()},
        {kColBilevelMatte, L"Bilevel-matte as RGBA", 120, SVListCtrlColumn::kAlignLeft, KezAD::GetPlainTexter()},
    };
    for (const SColumn& definition : definitions) {
        SVListCtrlColumn column;
        column.m_iId = static_cast<std::int32_t>(definition.id);
        column.m_strName = definition.title;
        column.m_uiWidth = definition.width;
        column.m_uiAlignment = definition.alignment;
        column.m_bRemovable = true;
        column.m_ValueText = SVListCtrlColumnADInfo(definition.texter, nullTexter, L"N/A");
        column.m_ValueOrder = SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), nullLesser);
        columns.emplace_back(column.m_iId, column);
    }
}

int CActionLogWorkerImportExternalFiles::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    if (m_uuidTargetFolder == GetNoTargetFolder()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No target folder to import into!", true);
        return eNotPrepared;
    }
    return CActionLogWorkerBaseExternalFilesWithModelessPreparation::PrepareAddToActionLogSpecialized(items);
}

bool CActionLogWorkerImportExternalFiles::CreateModelessPreparationDialog(
    CDlgActionLog* window, const UINT* finishedMessage,
    CActionLogWorkerBaseExternalFilesWithModelessPreparation* worker, std::uint16_t serverId)
{
    auto* self = dynamic_cast<CActionLogWorkerImportExternalFiles*>(worker);
    if (!self) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The worker imports no external files!", true);
        return false;
    }
    // Without a dialog (the default makes none) the user is told and the preparation ends.
    if (!kez::actionlog::GetPreparationDialogs().CreateImportExternalFiles(window, finishedMessage, self, serverId)) {
        AfxMessageBox(kNotAvailable, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

void CActionLogWorkerImportExternalFiles::ResetPreparation()
{
    ClearModelessPreparation();
}

int CActionLogWorkerImportExternalFiles::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer || m_uuidTargetFolder == GetNoTargetFolder() ||
        !items.empty() || m_vecPreparedEntries.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"The prepared entries cannot be handed over!", true);
        return eNotPrepared;
    }
    CKezDbServer* server = FindServer(serverId);
    if (!server || !IsServerConnected(serverId)) {
        AfxMessageBox(GetServerGoneText(serverId).c_str(), MB_OK | MB_ICONINFORMATION);
        return eServerGone;
    }
    auto folder = m_mapTargetFolders.find(m_uuidTargetFolder);
    if (folder == m_mapTargetFolders.end()) {
        std::wstring path = server->GetPathName(m_uuidTargetFolder, false);
        if (!path.empty() && path.front() == L'/')
            path.erase(0, 1);
        folder = m_mapTargetFolders.emplace(m_uuidTargetFolder, std::move(path)).first;
    }
    const std::wstring* folderText = &folder->second;
    const std::size_t total = m_vecPreparedEntries.size();
    ShowProgress(L"Preparing items for adding to the Action Log...",
                 static_cast<unsigned>(std::min<std::size_t>(total, UINT_MAX)));
    for (std::size_t i = 0; i < total; ++i) {
        const std::uint64_t n = i + 1;
        UpdatePreparingItemLine(n, total, 100);
        CRowExternalFileManaged* entry = m_vecPreparedEntries[i];
        if (!entry) {
            HideProgress();
            ResetPreparation();
            return eNotPrepared;
        }
        if (!entry->HasColumn(kColTargetFolder))
            entry->AddReference<std::wstring>(kColTargetFolder, folderText);
        entry->SetOrAddColumn<unsigned long>(kColCompression, m_ulCompression);
        entry->SetOrAddColumn<unsigned long>(kColQuality, m_ulQuality);
        entry->SetOrAddColumn<bool>(kColOverwrite, m_bOverwriteExisting);
        entry->SetOrAddColumn<bool>(kColBilevelMatte, m_bBilevelMatteAsRGBA);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::uint64_t>(n, INT_MAX)));
    }
    HideProgress();
    std::vector<CRow*> entries(m_vecPreparedEntries.begin(), m_vecPreparedEntries.end());
    EndPreparationHandedOver();
    window->AddEntries(std::move(entries));
    return eAdded;
}

bool CActionLogWorkerImportExternalFiles::GetImportSettings(const CRowExternalFileManaged& entry,
                                                            SImportSettings& settings)
{
    const auto* target = ValueOf<std::wstring>(entry, kColTargetFolder);
    if (!target)
        return false;
    settings = SImportSettings();
    settings.destination = kez::utils::ToUtf8(*target);
    if (!settings.destination.empty() && settings.destination.front() != '/')
        settings.destination.insert(0, 1, '/');
    const auto* compression = ValueOf<unsigned long>(entry, kColCompression);
    settings.flags = GetImportFlags(compression ? *compression : 0);
    const auto* quality = ValueOf<unsigned long>(entry, kColQuality);
    settings.quality = quality ? *quality : 0;
    const bool* overwrite = ValueOf<bool>(entry, kColOverwrite);
    settings.overwrite = overwrite ? *overwrite : false;
    const bool* bilevel = ValueOf<bool>(entry, kColBilevelMatte);
    settings.bilevelMatteAsRGBA = bilevel ? *bilevel : true;
    const CFileManagerFileInfo file = entry.GetFileInfo();
    std::wstring path;
    if (file.m_pFileManager && file.m_pFile)
        file.m_pFileManager->GetFullPath(file.m_pFile, path, true);
    settings.path = kez::utils::ToUtf8(path);
    return true;
}

bool CActionLogWorkerImportExternalFiles::Import(CVQZMImageImporter& importer, const SImportSettings& settings)
{
    return importer.Import(settings.path.c_str(), settings.overwrite, nullptr, CUUID(), nullptr);
}

bool CActionLogWorkerImportExternalFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        ok = false;
        window->SetInfo(L"Critcal internal error concerning the worker session!!");
        return false;
    }
    const auto* entry = dynamic_cast<const CRowExternalFileManaged*>(item);
    SImportSettings settings;
    if (!entry || !GetImportSettings(*entry, settings)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The entry has no target folder!", true);
        ok = false;
        window->SetInfo(L"FAILED to import!");
        window->SetErrorCode(L"Sorry, no error code available!");
        return true;
    }
    try {
        CVQZMImageImporter importer(session, settings.flags, settings.quality);
        importer.SetDestinationFolder(settings.destination.c_str());
        importer.SetBilevelMattAsRGBA(settings.bilevelMatteAsRGBA);
        if (Import(importer, settings)) {
            window->SetInfo(L"Successfully imported!");
        } else {
            ok = false;
            window->SetInfo(L"FAILED to import!");
            const char* error = importer.GetLastError();
            window->SetErrorCode(error ? kez::utils::FromUtf8(error)
                                       : std::wstring(L"Sorry, no error code available!"));
        }
    } catch (...) {
        ok = false;
        window->SetInfo(L"FAILED to import!");
        window->SetErrorCode(L"A serious error occurred. Maybe the image is too large.");
    }
    return true;
}

CDlgActionLog* CActionLogWorkerImportExternalFiles::OpenActionLog(std::uint16_t serverId, const CUUID& targetFolder,
                                                                  const std::vector<CRow*>& files, CWnd* parent,
                                                                  bool reuse)
{
    CDlgActionLog* window = nullptr;
    CActionLogWorkerImportExternalFiles* worker =
        OpenWindowFor(MakeParams(serverId), CActionLogWorkerImportExternalFiles(serverId), parent, reuse, nullptr,
                      kOpenFailedText, window);
    if (!worker)
        return nullptr;
    worker->SetTargetFolder(targetFolder);
    if (worker->AddToActionLog(files) == eAdded)
        return window;
    // A reused window keeps its entries and stays.
    window->DestroyIfHiddenAndEmpty();
    return nullptr;
}
