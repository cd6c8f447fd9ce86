#include "gui/actionlog/ActionLogWorkerImageCompressRowFiles.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterCompressionMode.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/imaging/ImageImporter.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServerBase.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/controls/ContainerType.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace {

constexpr const wchar_t* kImageCompressWorkerName = L"ImageCompressOfFiles";
constexpr const wchar_t* kNotCompressedInternal = L"Image was NOT compressed! (Reason: Critcal internal error!)";

std::wstring ModeText(unsigned short mode)
{
    return ADTexterCompressionMode::GetModeText(mode);
}

} // namespace

CActionLogWorkerImageCompressRowFiles::CActionLogWorkerImageCompressRowFiles(std::uint16_t serverId)
    : CActionLogWorkerBaseRowFilesWithModelessPreparation(kImageCompressWorkerName, serverId)
{
}

CActionLogWorkerBase* CActionLogWorkerImageCompressRowFiles::Clone() const
{
    return new CActionLogWorkerImageCompressRowFiles(*this);
}

SActionLogParams CActionLogWorkerImageCompressRowFiles::MakeParams(std::uint16_t serverId)
{
    return MakeServerWindowParams(L"Compressing images...", L"Compressing images... (on server '", L"&Compress", 347,
                                  serverId);
}

void CActionLogWorkerImageCompressRowFiles::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerBaseRowFilesWithModelessPreparation::DefineColumns(columns);
    SVListCtrlColumn column;
    column.m_iId = static_cast<std::int32_t>(kColCompressionMode);
    column.m_strName = L"Compression";
    column.m_uiWidth = 100;
    column.m_uiAlignment = SVListCtrlColumn::kAlignLeft;
    column.m_bRemovable = false;
    column.m_bSortable = true;
    column.m_ValueText = SVListCtrlColumnADInfo(ADTexter<unsigned short, ADTexterCompressionMode>(),
                                                KezAD::ADTexterNullGlobalDefault(), L"N/A");
    column.m_ValueOrder = SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), KezAD::ADLesserNullGlobalDefault());
    columns.emplace_back(column.m_iId, column);
}

const wchar_t* CActionLogWorkerImageCompressRowFiles::GetCompressErrorText(int result)
{
    switch (result) {
    case CImageImporter::eSeekError:
        return L"error during file-seek operation ";
    case CImageImporter::eReadError:
        return L"error during read ";
    case CImageImporter::eUnknownFileType:
        return L"error because of unknown file type ";
    case CImageImporter::eAllocError:
        return L"failed to allocate memory. ";
    case CImageImporter::eOpenError:
        return L"failed to open/truncate file ";
    case CImageImporter::eMipmapWriteError:
        return L"error in writing mipmap units. ";
    default:
        return L"";
    }
}

int CActionLogWorkerImageCompressRowFiles::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    if (const int begun = BeginPreparation(items, L"No images to compress!", kNotAvailable); begun != eAdded)
        return begun;
    CDlgActionLog* window = GetWindow();
    std::vector<CRowFiles*>& pending = GetPreparedItems();
    kez::actionlog::IPreparationDialogs& dialogs = kez::actionlog::GetPreparationDialogs();

    static constexpr SPreparationReading kReading{
        L"CActionLogWorkerImageCompressRowFiles::PrepareAddToActionLogSpecialized",
        L"Compressing images cannot be done!\n\nReason:\nThe Kez QZ server is not available anymore!",
        L"Compressing images cannot be done right now!\n\nReason:\nNo worker session could be acquired.\nWait until "
        L"another job is done and try again.",
        L"Retrieving images...",
        L"Images for ",
        /*clearOnFailure=*/true};
    std::wstring singleName;
    const std::size_t total = items.size();
    const int read = ReadPreparedItems(
        kReading, items, m_bHideRecursion, [&](CKezDbServerBase& session, CRow* row, std::size_t, const wchar_t*&) {
            const auto* file = dynamic_cast<const CRowFiles*>(row);
            std::unique_ptr<CRowFiles> item(file ? CreateEntryRow(file) : nullptr);
            if (!item)
                return static_cast<int>(eNotPrepared);
            // A folder or project has no folder-link count of its own; a count the list row
            // has already is taken over.
            if (IsContainerType(item->GetType())) {
                item->AddFolderLinks();
            } else {
                const auto* links = KezAD::ADCast<unsigned int>(file->FindValue(CRowFiles::eColFolderLinks));
                if (links && links->Get())
                    item->AddFolderLinks(*links->Get());
                else
                    item->FillColumns(&session, CRowFiles::eWantFolderLinks, /*onlyMissing=*/true, nullptr);
                item->AddFolderLinks(); // null when the server gave none
            }
            if (total == 1)
                singleName = item->GetName().GetText();
            pending.push_back(item.release());
            return static_cast<int>(eAdded);
        });
    if (read != eAdded)
        return read;
    return dialogs.CreateImageCompress(window, &CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished, singleName,
                                       &pending, m_bHideRecursion)
               ? eAdded
               : eNotPrepared;
}

int CActionLogWorkerImageCompressRowFiles::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No action log window or no server!", true);
        return eNotPrepared;
    }
    std::vector<CRowFiles*>& pending = GetPreparedItems();
    if (!items.empty()) {
        if (!pending.empty()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Rows given while images are prepared!", true);
            return eNotPrepared;
        }
        // The given rows stay the caller's; a row that is no file row leaves an empty place.
        for (const CRow* row : items)
            pending.push_back(row ? CreatePreparedItem(row) : nullptr);
    }
    if (!IsServerConnected(serverId)) {
        ClearModelessPreparation();
        AfxMessageBox(GetServerGoneText(serverId).c_str(), MB_OK | MB_ICONINFORMATION);
        return eServerGone;
    }
    const std::size_t total = pending.size();
    ShowProgress(L"Preparing items for adding to the Action Log...",
                 static_cast<unsigned>(std::min<std::size_t>(total, UINT_MAX)));
    for (std::size_t i = 0; i < total; ++i) {
        const std::uint64_t n = i + 1;
        UpdatePreparingItemLine(n, total, 100);
        if (!pending[i]) {
            HideProgress();
            ClearModelessPreparation();
            return eNotPrepared;
        }
        if (!pending[i]->FindValue(kColCompressionMode))
            pending[i]->SetOrAddColumn<unsigned short>(kColCompressionMode, m_usCompressionMode);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::uint64_t>(n, INT_MAX)));
    }
    HideProgress();
    std::vector<CRow*> entries(pending.begin(), pending.end());
    // The window owns them now.
    pending.clear();
    window->AddEntries(std::move(entries));
    return eAdded;
}

bool CActionLogWorkerImageCompressRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        ok = false;
        window->SetInfo(L"Critcal internal error concerning the worker session!");
        return false;
    }
    const auto* file = dynamic_cast<const CRowFiles*>(item);
    if (!file) {
        ok = false;
        window->SetInfo(kNotCompressedInternal);
        return true;
    }
    if (const KezAD::ADBase* value = file->FindValue(kColFolderLinkCounter)) {
        const AD<int>* counter = KezAD::ADCast<int>(value);
        if (!counter) {
            ok = false;
            window->SetInfo(kNotCompressedInternal);
            return true;
        }
        if (counter->Get() && *counter->Get() >= 2) {
            ok = false;
            window->SetInfo(L"Image was NOT compressed! (Reason: External folder link found!)");
            return true;
        }
    }
    const AD<unsigned short>* modeValue = KezAD::ADCast<unsigned short>(file->FindValue(kColCompressionMode));
    if (!modeValue || !modeValue->Get()) {
        ok = false;
        window->SetInfo(L"Compression NOT successful! (compression mode could not be retrieved!)");
        return true;
    }
    const unsigned long mode = *modeValue->Get();
    const CUUID uuid = file->GetUUID();

    CVDBFile image(session);
    image.Open(uuid, CVDBFile::eOpenRead, -1, nullptr, 0);
    CImageImporter importer(session, mode | kImporterCompressFlag, 0);
    const int result = importer.Compress(image, mode);
    // Closing what did not open would only replace the reason it did not.
    if (image.IsOpen())
        image.Close(nullptr, false);

    if (result == CImageImporter::eCompressed || result == CImageImporter::eAlreadyCompressed) {
        ok = true;
        const std::wstring now = ModeText(importer.IsCompressedImage(uuid, nullptr));
        window->SetInfo(result == CImageImporter::eCompressed
                            ? L"Compressed successfully! (" + now + L")"
                            : L"Skipped: Image is already compressed! (" + now + L")");
        return true;
    }
    ok = false;
    std::wstring detail = GetCompressErrorText(result);
    window->SetInfo(L"Failed to compress image!" + detail);
    if (const CVDBConstants::DBERROR& error = image.GetLastErrorDetail(); static_cast<int>(error) != 0)
        detail += CKezDbServerBase::GetErrorCodeAsString(error);
    window->SetErrorCode(detail);
    return false;
}

CDlgActionLog* CActionLogWorkerImageCompressRowFiles::OpenActionLog(std::uint16_t serverId,
                                                                    const std::vector<CRow*>& rows, CWnd* parent,
                                                                    bool reuse, HWND notifyWindow, bool hideRecursion)
{
    return OpenForRows<CActionLogWorkerImageCompressRowFiles>(
        serverId, rows, parent, reuse, notifyWindow, L"Failed to open the action log window for compressing images!",
        [&](CActionLogWorkerImageCompressRowFiles& worker) { worker.SetHideRecursion(hideRecursion); });
}

CDlgActionLog* CActionLogWorkerImageCompressRowFiles::OpenActionLogForSelection(std::uint16_t serverId,
                                                                                CVListCtrl* list, int startItem,
                                                                                CWnd* parent, bool reuse,
                                                                                HWND notifyWindow, bool hideRecursion)
{
    std::vector<CRow*> rows;
    if (!CollectSelectedRowsWaiting(list, startItem, rows))
        return nullptr;
    return OpenActionLog(serverId, rows, parent, reuse, notifyWindow, hideRecursion);
}
