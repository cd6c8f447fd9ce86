/*
 * Extracts a given set of entries from several archives into a temporary folder, on a worker
 * thread. The request brings a map from archive path to entries, so no tree is read here and no
 * file is handed on for analysis. OnInitDialog starts the worker, Work runs DoExtract and then
 * WorkEnded, and the callback shows each object's name and passes a cancel into the running write.
 */
#include "gui/import/DlgCancelLongAction.h"

#include "base/utilities/KezDebug.h"
#include "base/utilities/PathFunctions.h"
#include "gui/import/ImportHelpers.h"

#include <algorithm>

class CDlgExtractFilesToImportFromArchive::CUserDataForCallbackForWriteArchiveToDisk
    : public Kez26Utilities::CCallbackUserData
{
public:
    // Both pointers are borrowed; the object lives on DoExtract's stack for the whole loop.
    CUserDataForCallbackForWriteArchiveToDisk(CStatic* status, volatile std::uint8_t* cancel)
        : pStatus(status), pCancel(cancel)
    {
    }
    CStatic* pStatus;
    volatile std::uint8_t* pCancel;
};

namespace {

// The archive's folder below the temporary folder: its path without extension and without
// the source folder; empty when the path does not lie below the source folder or would leave
// the temporary folder.
std::wstring TargetOfArchive(const std::wstring& archivePath, std::size_t sourceFolderLength)
{
    std::wstring path = archivePath;
    const std::size_t dot = path.rfind(L'.');
    if (dot != std::wstring::npos)
        path.erase(dot);
    // Something must be left behind the folder and its separator. With the folder D:/in (length 5)
    // the path D:/in/cars has 10 characters and gives cars; D:/in/ itself gives an empty result.
    // Only the length of the source folder is used, its text is not compared.
    if (path.size() <= sourceFolderLength + 1)
        return {};
    std::wstring target = path.substr(sourceFolderLength + 1);
    std::replace(target.begin(), target.end(), L'\\', L'/');
    return Kez26Utilities::IsConfinedRelativePath(target) ? target : std::wstring();
}

} // namespace

CDlgExtractFilesToImportFromArchive::CDlgExtractFilesToImportFromArchive(
    CWnd* pParent, std::uint64_t actionCode, const SExtractFilesToImportFromArchiveRequest& request)
    : CDlgCancelLongAction(pParent, actionCode), m_request(request)
{
    // Only reported here; DoExtract tests both pointers again and cancels.
    if (!m_request.pArchives || !m_request.pTempFolder)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The extraction needs its archives and folder!", false);
    CreateLongActionWindow();
}

CDlgExtractFilesToImportFromArchive::~CDlgExtractFilesToImportFromArchive()
{
    // Stopped here because the worker reads m_request, which no longer exists when the base class
    // destructor runs.
    StopWorker();
}

BOOL CDlgExtractFilesToImportFromArchive::OnInitDialog()
{
    return StartLongAction(L"Extracting files from archive(s)", L"Extracting files from archive(s)... Please standby.",
                           500, &CDlgExtractFilesToImportFromArchive::Work);
}

UINT CDlgExtractFilesToImportFromArchive::Work(LPVOID pDlg)
{
    auto* dialog = static_cast<CDlgExtractFilesToImportFromArchive*>(pDlg);
    dialog->DoExtract();
    dialog->WorkEnded();
    return 0;
}

void CDlgExtractFilesToImportFromArchive::DoExtract()
{
    if (!m_request.pArchives || !m_request.pTempFolder) {
        DoCancelStuff();
        return;
    }
    // The folder and the map belong to the caller and are used by reference, so they must outlive
    // the worker and stay unchanged while it runs.
    const std::wstring& tempFolder = *m_request.pTempFolder;
    CUserDataForCallbackForWriteArchiveToDisk userData(&m_stStatus, GetCancelFlag());
    for (const auto& [archivePath, entries] : *m_request.pArchives) {
        // Covers a cancel between two archives; within one archive the callback passes it on.
        if (*GetCancelFlag() != 0)
            break;
        const std::wstring target = TargetOfArchive(archivePath, m_request.nSourceFolderLength);
        std::wstring destination;
        // Without its folder the archive goes to the extraction's own default folder.
        if (!target.empty() && !tempFolder.empty() && CreateDirectoryTree(tempFolder, target) == 0)
            destination = Kez26Utilities::CombinePath(tempFolder, target);
        Kez26Utilities::SArchiveWriteControl control;
        control.ucCancel = 0;
        // Files that already exist are to be kept and references are not followed, the reverse of
        // both settings in the extraction from the tree.
        control.ucKeepExistingFiles = 1;
        control.ucFollowReferences = 0;
        Kez26Utilities::WriteArchiveToDisk(archivePath, destination,
                                           &CDlgExtractFilesToImportFromArchive::CallbackForWriteArchiveToDisk,
                                           &entries, &control, &userData);
    }
}

void CDlgExtractFilesToImportFromArchive::CallbackForWriteArchiveToDisk(const Kez26Utilities::SArchiveObjectInfo& info,
                                                                        Kez26Utilities::SArchiveWriteControl* control,
                                                                        Kez26Utilities::CCallbackUserData* userData)
{
    auto* data = dynamic_cast<CUserDataForCallbackForWriteArchiveToDisk*>(userData);
    if (!data) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Wrong user data of the extraction!", false);
        return;
    }
    // With references not followed, a referenced object is unexpected. It is reported, but its
    // name is still shown and a cancel still passed on.
    if (info.ucReferenced != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Referenced object in the extraction on resume!", false);
    const std::wstring name = NameAfterLastSeparator(info.strRelativePath);
    data->pStatus->SetWindowTextW(((info.iKind == -1 ? L"Skipped: " : L"Extracted: ") + name).c_str());
    if (control && *data->pCancel != 0)
        control->ucCancel = 1;
}
