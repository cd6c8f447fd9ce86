/*
 * Writes the archives checked in the import tree into the import dialog's temporary folder, on a
 * worker thread. OnInitDialog starts the worker; Work runs DoExtract and then WorkEnded. DoExtract
 * alternates between a stretch of tree walk on the GUI thread, which ends at the next archive to
 * extract, and one WriteArchiveToDisk call on the worker. The callback of that call shows
 * progress, hands written files to the import dialog for analysis and carries the dialog's cancel
 * flag into the write. The position of the walk is kept between the stretches, so the tree's items
 * have to stay in place until the worker has ended.
 */
#include "gui/import/DlgCancelLongAction.h"

#include "base/platform/win/MessageBox.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/PathFunctions.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/import/DlgImport.h"
#include "gui/import/ImportHelpers.h"
#include "gui/platform/ui/UiThread.h"

#include <algorithm>
#include <optional>
#include <utility>

class CDlgExtractFilesFromArchive::CUserDataForCallbackForWriteArchiveToDisk : public Kez26Utilities::CCallbackUserData
{
public:
    // The three pointers are borrowed. The object sits on DoExtract's stack and is shared by the
    // writes of all archives of one run.
    CUserDataForCallbackForWriteArchiveToDisk(CStatic* status, CDlgImport* dlgImport, volatile std::uint8_t* cancel)
        : pStatus(status), pDlgImport(dlgImport), pCancel(cancel)
    {
    }
    CStatic* pStatus;
    CDlgImport* pDlgImport;
    volatile std::uint8_t* pCancel;
};

namespace {

// Indices of the tree's state images. 2 is fully checked and 0 means no check box, so a test for
// at most kUnchecked also passes over items without a box.
constexpr UINT kUnchecked = 1;
constexpr UINT kPartlyChecked = 3;

UINT CheckStateOf(const CTreeCtrl& tree, HTREEITEM item)
{
    // The state image index sits in bits 12 to 15 of the item state: 0x2000 gives 2, 0x3000 gives
    // 3.
    return tree.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12;
}

// The next item of a pre-order walk below top (TVI_ROOT: the whole tree); descend says
// whether the walk goes into current's children. Null at the end.
HTREEITEM NextInWalk(const CTreeCtrl& tree, HTREEITEM top, HTREEITEM current, bool descend)
{
    // A null current stands for a walk that has not begun, so it yields the first child of top.
    if (!current)
        return tree.GetChildItem(top);
    if (descend)
        if (HTREEITEM child = tree.GetChildItem(current))
            return child;
    // Climbs until an item has a next sibling. With B (child B1) and C below top, the step after
    // B1 finds no sibling, climbs to B and returns C. Stopping at top keeps the walk out of top's
    // own siblings; with TVI_ROOT the loop ends when the parent is null.
    for (HTREEITEM item = current; item && item != top; item = tree.GetParentItem(item))
        if (HTREEITEM next = tree.GetNextSiblingItem(item))
            return next;
    return nullptr;
}

// One archive of the walk: the whole archive, or the relative paths of its checked entries.
struct SArchiveToExtract
{
    std::wstring strPath;
    // Without a value the whole archive is written, and DoExtract then passes a null selection. An
    // empty set does not get that far, because nextArchive skips such an archive.
    std::optional<std::set<std::wstring>> selection;
};

// The checked entries below an archive item as relative object paths (scene/cars/red).
std::set<std::wstring> SelectionOfArchive(const CTreeCtrl& tree, HTREEITEM archive, const std::wstring& archivePath)
{
    // Entries carry the archive's path without its extension in front. An archive D:/in/cars.zip
    // gives the prefix D:/in/cars/, and its entry D:/in/cars/scene/red.vorn ends up as scene/red.
    std::wstring prefix = archivePath;
    const std::size_t dot = prefix.rfind(L'.');
    if (dot != std::wstring::npos)
        prefix.erase(dot);
    prefix += L'/';
    std::set<std::wstring> selection;
    bool descend = true;
    for (HTREEITEM item = NextInWalk(tree, archive, nullptr, descend); item;
         item = NextInWalk(tree, archive, item, descend)) {
        // Reset before any of the continues below, so that only a checked folder opens its
        // children and the subtree of an unchecked one is passed over whole.
        descend = false;
        const UINT check = CheckStateOf(tree, item);
        if (check <= kUnchecked)
            continue;
        const auto* data = reinterpret_cast<const STreeItemData*>(tree.GetItemData(item));
        if (!data) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Checked archive entry without data!", false);
            continue;
        }
        if (data->ucType == eImportFileTypeFolder) {
            descend = true;
            continue;
        }
        // Past the folders only a fully checked plain entry under the prefix is accepted. The
        // prefix test also covers paths shorter than the prefix, for which the substr below would
        // throw.
        if (data->ucType == eImportFileTypeArchive || check == kPartlyChecked ||
            data->strPath.compare(0, prefix.size(), prefix) != 0) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Invalid entry below an archive!", false);
            continue;
        }
        std::wstring relative = data->strPath.substr(prefix.size());
        // Cuts from the last .vorn to the end of the text, so whatever follows it goes as well. A
        // path without it stays as it is.
        const std::size_t vorn = relative.rfind(L".vorn");
        if (vorn != std::wstring::npos)
            relative.erase(vorn);
        selection.insert(relative);
    }
    return selection;
}

// The archive's folder below the temporary folder: its path relative to the source folder
// without extension; the archive's base name when it does not lie below the source folder.
std::wstring TargetOfArchive(const std::wstring& archivePath, const std::wstring& sourceFolder)
{
    // Both paths get forward slashes first, so that the comparison below does not depend on which
    // separator the caller used.
    std::wstring path = archivePath;
    std::replace(path.begin(), path.end(), L'\\', L'/');
    const std::size_t dot = path.rfind(L'.');
    if (dot != std::wstring::npos)
        path.erase(dot);
    std::wstring source = sourceFolder;
    std::replace(source.begin(), source.end(), L'\\', L'/');
    // With trailing slashes removed, D:/in/ and D:/in give the same result, and the separator is
    // expected exactly at source.size().
    while (!source.empty() && source.back() == L'/')
        source.pop_back();
    std::wstring target;
    // For the source D:/in, the path D:/in/sub/cars gives sub/cars. The test for the slash keeps
    // D:/input/cars from passing as a path below D:/in. Letter case counts.
    if (path.size() > source.size() + 1 && path.compare(0, source.size(), source) == 0 && path[source.size()] == L'/')
        target = path.substr(source.size() + 1);
    // The fallback takes what follows the last slash, so D:/other/cars gives cars. It also applies
    // when the relative path would not stay inside the folder it is joined to.
    if (target.empty() || !Kez26Utilities::IsConfinedRelativePath(target))
        target = path.substr(path.find_last_of(L'/') == std::wstring::npos ? 0 : path.find_last_of(L'/') + 1);
    return target;
}

} // namespace

CDlgExtractFilesFromArchive::CDlgExtractFilesFromArchive(CDlgImport* pParent, std::uint64_t actionCode,
                                                         SExtractFilesFromArchiveRequest request)
    : CDlgCancelLongAction(pParent, actionCode), m_request(std::move(request))
{
    // Only reported here. The window is created all the same, and DoExtract checks the tree again
    // and cancels.
    if (!m_request.pTree)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The extraction needs a tree!", false);
    CreateLongActionWindow();
}

CDlgExtractFilesFromArchive::~CDlgExtractFilesFromArchive()
{
    // The worker reads m_request, which is destroyed before the base class destructor runs, so it
    // has to be stopped in this destructor.
    StopWorker();
}

BOOL CDlgExtractFilesFromArchive::OnInitDialog()
{
    return StartLongAction(L"Extracting files from archive(s)", L"Extracting files from archive(s)... Please standby.",
                           500, &CDlgExtractFilesFromArchive::Work);
}

UINT CDlgExtractFilesFromArchive::Work(LPVOID pDlg)
{
    auto* dialog = static_cast<CDlgExtractFilesFromArchive*>(pDlg);
    dialog->DoExtract();
    // Runs after each return of DoExtract, the early ones included, because those leave only that
    // method.
    dialog->WorkEnded();
    return 0;
}

void CDlgExtractFilesFromArchive::DoExtract()
{
    // Null when the parent is missing or is some other kind of window. Without the import dialog
    // there is neither a temporary folder nor a receiver for the files.
    auto* dlgImport = dynamic_cast<CDlgImport*>(m_pParent);
    CVTreeCtrlEx* tree = m_request.pTree;
    if (!dlgImport || !tree) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The extraction needs the import dialog and its tree!", false);
        DoCancelStuff();
        return;
    }
    std::wstring tempFolder;
    // The folder is read on the next line, so this relies on RunOnUiThread coming back only after
    // the lambda has run. The same holds for the by-reference captures further down.
    kez::ui::RunOnUiThread([&] { tempFolder = dlgImport->GetTempPath(); });
    if (tempFolder.empty() || !kez::utils::IsDirectory(tempFolder)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The temporary folder does not exist!", false);
        DoCancelStuff();
        return;
    }
    CUserDataForCallbackForWriteArchiveToDisk userData(&m_stStatus, dlgImport, GetCancelFlag());
    volatile std::uint8_t* cancel = GetCancelFlag();
    // Position of the walk. Both variables live outside the lambda, so that the next call goes on
    // behind the archive found last.
    HTREEITEM current = nullptr;
    bool descend = true;
    // Each step of the walk runs on the GUI thread, up to the next archive to extract.
    auto nextArchive = [&]() -> std::optional<SArchiveToExtract> {
        std::optional<SArchiveToExtract> found;
        kez::ui::RunOnUiThread([&] {
            while (!found && *cancel != 1) {
                current = NextInWalk(*tree, TVI_ROOT, current, descend);
                descend = false;
                // The empty result ends the caller's loop. Calling nextArchive once more would
                // start again at the top, because a null current stands for the beginning.
                if (!current)
                    return;
                const UINT check = CheckStateOf(*tree, current);
                if (check <= kUnchecked)
                    continue;
                const auto* data = reinterpret_cast<const STreeItemData*>(tree->GetItemData(current));
                if (!data) {
                    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Checked tree item without data!", false);
                    continue;
                }
                if (data->ucType == eImportFileTypeFolder) {
                    descend = true;
                    continue;
                }
                // Checked plain files outside an archive are passed over, as there is nothing to
                // extract for them.
                if (data->ucType != eImportFileTypeArchive)
                    continue;
                // The path is copied, so the worker does not need the tree item's data once the
                // lambda has returned.
                SArchiveToExtract archive{data->strPath, std::nullopt};
                // A fully checked archive is written whole. A partly checked one, and any archive
                // on resume, is reduced to its checked entries; if there are none, the walk goes
                // on to the next item.
                if (check == kPartlyChecked || m_request.bResume) {
                    archive.selection = SelectionOfArchive(*tree, current, data->strPath);
                    if (archive.selection->empty())
                        continue;
                }
                found = std::move(archive);
            }
        });
        return found;
    };
    while (*cancel != 1) {
        std::optional<SArchiveToExtract> archive = nextArchive();
        if (!archive)
            break;
        m_stMain.SetWindowTextW(
            (L"Extracting '" + NameAfterLastSeparator(archive->strPath) + L"'... Please standby.").c_str());
        const std::wstring target = TargetOfArchive(archive->strPath, m_request.strSourceFolder);
        const std::wstring destination = Kez26Utilities::CombinePath(tempFolder, target);
        // 0 is success. On failure the continue below leads back to the loop's test of the cancel
        // flag, and this archive is not written.
        if (CreateDirectoryTree(tempFolder, target) != 0) {
            ::AfxMessageBox((L"The temporary path\n'" + destination +
                             L"'\ncould not be created!\nExtracting files will now be canceled automatically!")
                                .c_str(),
                            MB_OK | MB_TOPMOST);
            DoCancelStuff();
            continue;
        }
        // Made anew for each archive. With references followed, the callback can meet objects that
        // were not selected; ucReferenced marks them.
        Kez26Utilities::SArchiveWriteControl control;
        control.ucCancel = 0;
        control.ucKeepExistingFiles = 0;
        control.ucFollowReferences = 1;
        Kez26Utilities::WriteArchiveToDisk(archive->strPath, destination,
                                           &CDlgExtractFilesFromArchive::CallbackForWriteArchiveToDisk,
                                           archive->selection ? &*archive->selection : nullptr, &control, &userData);
    }
}

void CDlgExtractFilesFromArchive::CallbackForWriteArchiveToDisk(const Kez26Utilities::SArchiveObjectInfo& info,
                                                                Kez26Utilities::SArchiveWriteControl* control,
                                                                Kez26Utilities::CCallbackUserData* userData)
{
    auto* data = dynamic_cast<CUserDataForCallbackForWriteArchiveToDisk*>(userData);
    if (!data) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Wrong user data of the extraction!", false);
        return;
    }
    const std::wstring name = NameAfterLastSeparator(info.strRelativePath);
    // A kind of -1 marks an object that was not written. Other values are cast to EImportFileType
    // below, so the two numberings have to agree.
    if (info.iKind != -1) {
        data->pStatus->SetWindowTextW((L"Extracted: " + name).c_str());
        // Objects written only because a selected one refers to them are not analysed.
        if (info.ucReferenced == 0) {
            const FileInfo file{info.strFilePath, info.uiFileSize};
            const auto type = static_cast<EImportFileType>(info.iKind);
            CDlgImport* dlgImport = data->pDlgImport;
            kez::ui::RunOnUiThread([&] { dlgImport->AddFileToAnalyze(type, file); });
        }
    } else {
        data->pStatus->SetWindowTextW((L"Skipped: " + name).c_str());
    }
    // The write sees a cancel only through its control, so the request reaches it with the next
    // object it reports.
    if (control && *data->pCancel != 0)
        control->ucCancel = 1;
}
