// What comes back to the archive tree: archive job results, finished file operations, a
// created archive and changed folders; the password command and the selection services.

#include "gui/archiveswindow/ArchiveFileNames.h"
#include "gui/archiveswindow/ArchivesFilterJobUserData.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"

#include "base/abstractdata/ArchiveProperties.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/VJobMessageArchiveGetContentStarted.h"
#include "base/abstractdata/VJobMessageArchiveGotContent.h"
#include "base/abstractdata/VJobMessageArchiveGotFileTypeMap.h"
#include "base/abstractdata/VJobMessageArchiveGotHeader.h"
#include "base/abstractdata/VJobMessageArchiveGotHierarchy.h"
#include "base/abstractdata/VJobMessageArchiveLoadAllFinished.h"
#include "base/abstractdata/VJobMessageArchiveOnNotify.h"
#include "base/abstractdata/VJobMessageArchivePwdSet.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VDirectoryWatcher.h"
#include "base/archives/VJobArchiveGetHierarchy.h"
#include "base/archives/VJobArchiveSetPwd.h"
#include "base/archives/VQZMArchive.h"
#include "base/archives/VThreadFileOperation.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/kezdbi/VPWD.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/FileSearcher.h"
#include "base/utilities/TextConversion.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesToolBarObjectTypesAndViewType.h"
#include "gui/archiveswindow/ArchivesView.h"
#include "gui/login/DlgPassword.h"
#include "gui/login/SecretText.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/WaitCursor.h"

#include <filesystem>
#include <memory>

using namespace NVArchivesViewFilterTreeItems;

namespace {

// Results of a whole load.
constexpr std::uint32_t kLoadOk = 0;
constexpr std::uint32_t kLoadFailed = 1;
constexpr std::uint32_t kLoadStopped = 2;
constexpr std::uint32_t kLoadDenied = 3;
constexpr std::uint32_t kLoadNotFound = 4;

constexpr std::uint32_t kJobSetPassword = 21;
constexpr std::uint32_t kMessageFinished = 0;
constexpr std::uint32_t kMessageLoadingStarted = 4;
constexpr std::uint32_t kMessageContentFinished = 10;

bool IsContentJob(std::uint32_t kind)
{
    return kind >= 7 && kind <= 9;
}

} // namespace

// ---- Progress texts ----

std::wstring CVArchivesViewFilter::BuildProgressText(const std::wstring& text)
{
    static std::wstring s_last;
    static int s_repeats = 0;
    if (text != s_last) {
        s_last = text;
        s_repeats = 0;
        return text;
    }
    ++s_repeats;
    std::wstring shown = text + std::wstring(static_cast<std::size_t>(std::max(0, s_repeats - 1)), L'.');
    if (s_repeats >= 4)
        s_repeats = 0;
    return shown;
}

// ---- Archive job messages ----

LRESULT CVArchivesViewFilter::OnArchiveJobMessage(WPARAM wParam, LPARAM /*lParam*/)
{
    HandleArchiveMessage(reinterpret_cast<CVJobMessage*>(wParam));
    return 0;
}

void CVArchivesViewFilter::HandleArchiveMessage(CVJobMessage* raw)
{
    CVArchivesFrame* frame = GetMasterFrame();
    CVArchivesView* content = frame ? frame->GetContentView() : nullptr;
    if (!raw) {
        m_uuidPendingObject.Clear();
        if (content)
            content->EndFill();
        return;
    }
    auto* message = dynamic_cast<CVJobMessageArchiveGeneral*>(raw);
    auto* rows = dynamic_cast<CVJobMessageArchiveRowFiles*>(raw);
    // Rows not handed on and the message go at the end, whatever happens.
    struct SFinish
    {
        CVJobMessage* message;
        CVJobMessageArchiveRowFiles* rows;
        ~SFinish()
        {
            if (rows)
                rows->ClearRows();
            delete message;
        }
    } finish{raw, rows};
    if (!message)
        return;
    const std::uint32_t kind = message->m_uiJobType;
    const std::uint32_t type = message->m_uiMessageType;
    auto* userData = dynamic_cast<CVJobArchiveGetContentUserData*>(message->m_pUserData);

    if (type == CVJobMessageArchivePwdSet::kMessageType) {
        const auto* result = static_cast<CVJobMessageArchivePwdSet*>(message);
        if (result->m_iResult != 0) {
            std::wstring text = L"Failed to apply password to archive '" + result->m_ArchiveFileName + L"'";
            if (result->m_iResult == 2)
                text += L"\r\nCause: Archive not found.";
            else if (result->m_iResult == 13)
                text += L"\r\nCause: Archive may be open by someone else.";
            else if (result->m_iResult == 24)
                text += L"\r\nCause: No more file descriptors available.";
            AfxMessageBox(text.c_str());
        }
    }
    if (m_bClosing || !frame || !frame->IsActive() || !content)
        return;

    const bool current = message->m_Archive == m_currentArchive;
    // A load that stops short of the whole content posts no load result: the progress it
    // showed ends with its job.
    if (type == kMessageFinished && !m_strProgressArchive.empty() &&
        m_strProgressArchive == message->m_Archive.GetFullPath()) {
        content->EndProgressText();
        m_strProgressArchive.clear();
    }
    if (type == kMessageLoadingStarted || type == CVJobMessageArchiveLoadAllFinished::kMessageType) {
        if (HTREEITEM item = FindArchiveItem(message->m_Archive)) {
            if (type == kMessageLoadingStarted) {
                SetArchiveState(item, true, false, false, true);
            } else {
                const std::uint32_t result = static_cast<CVJobMessageArchiveLoadAllFinished*>(message)->m_uiResult;
                if (result == kLoadOk) {
                    SetArchiveState(item, false, false, false, false);
                    SetArchiveImage(item, true, true);
                } else if (result == kLoadFailed) {
                    SetArchiveState(item, false, true, false, true);
                } else if (result == kLoadDenied || result == kLoadNotFound) {
                    SetArchiveState(item, false, false, true, true);
                } else if (result == kLoadStopped) {
                    SetArchiveState(item, false, false, false, true);
                }
                if ((result == kLoadFailed || result == kLoadDenied || result == kLoadNotFound) && current) {
                    content->ShowArchiveError(message->m_Archive, result != kLoadFailed);
                    content->SetShownTreeItem(nullptr);
                    MessageBeep(MB_ICONEXCLAMATION);
                    return;
                }
            }
        }
    }

    if (IsContentJob(kind) && !userData)
        return;
    if ((kind == 8 || kind == 9) &&
        (type == CVJobMessageArchiveGotContent::kMessageType || type == kMessageContentFinished)) {
        HTREEITEM item = userData->m_hItem;
        CItemDataBase* data = GetItemData(item);
        if (!data || !m_tree.NodeOf(item) || data->m_uiKind < eKindContentView)
            return;
        auto* listed = static_cast<CItemDataBase2*>(data);
        if (type == kMessageContentFinished) {
            listed->m_bChildrenRead = true;
            if (m_tree.GetChildItem(item)) {
                if (userData->m_bChildrenOnly)
                    m_tree.Expand(item, TVE_EXPAND);
            } else {
                SetItemChildrenButton(item, false);
            }
        } else if (!listed->m_bChildrenRead) {
            for (const CRowFiles* row : rows->m_vecRows) {
                if (!row || (row->GetType() != CRowFiles::kTypeFolder && row->GetType() != CRowFiles::kTypeProject))
                    continue;
                const auto* imageable = dynamic_cast<const CImageable*>(row);
                if (!InsertArchiveFolderItem(item, *row, imageable && imageable->GetImage() > 2))
                    break;
            }
        }
    }

    if (IsContentJob(kind) && userData->m_bChildrenOnly)
        return;
    if (kind != CVJobMessageArchiveGotHierarchy::kJobType && !current) {
        m_uuidPendingObject.Clear();
        return;
    }
    if (IsContentJob(kind) &&
        (type == CVJobMessageArchiveGetContentStarted::kMessageType ||
         type == CVJobMessageArchiveGotContent::kMessageType || type == kMessageContentFinished) &&
        userData->m_hItem != m_hCurrentViewItem) {
        if (type == CVJobMessageArchiveGetContentStarted::kMessageType)
            if (HTREEITEM item = FindArchiveItem(message->m_Archive))
                SetArchiveImage(item, true, true);
        m_uuidPendingObject.Clear();
        content->EndFill();
        return;
    }
    if (kind == CVJobMessageArchiveGotHierarchy::kJobType) {
        if (type == CVJobMessageArchiveGotHierarchy::kMessageType)
            ShowHierarchy(*static_cast<CVJobMessageArchiveGotHierarchy*>(message), m_strPendingSelection);
        return;
    }

    HTREEITEM archiveItem = FindArchiveItem(message->m_Archive);
    switch (type) {
    case CVJobMessageArchiveGotHeader::kMessageType: {
        const auto* header = static_cast<CVJobMessageArchiveGotHeader*>(message);
        auto* data = archiveItem ? static_cast<CItemDataArchive*>(GetItemData(archiveItem)) : nullptr;
        if (data)
            data->m_pProperties = std::make_unique<SArchiveProperties>(header->m_Properties);
        if (!ShowArchiveDetails(m_currentArchiveFile, header->m_Properties))
            m_hCurrentArchiveItem = nullptr;
        if (archiveItem) {
            int image = 0;
            int selected = 0;
            m_tree.GetItemImage(archiveItem, image, selected);
            SetArchiveImage(archiveItem, IsLoadedImage(image), false);
        }
        if (m_bMenuPending) {
            m_bMenuPending = false;
            ShowContextMenu();
        }
        break;
    }
    case kMessageLoadingStarted:
        content->SetStatusText(L"Loading...");
        m_strProgressArchive = message->m_Archive.GetFullPath();
        break;
    case CVJobMessageArchiveOnNotify::kMessageType: {
        const auto* notify = static_cast<CVJobMessageArchiveOnNotify*>(message);
        std::wstring text;
        CVQZMArchive::GetNotifyFlagsText(notify->m_uiFlags, text);
        const std::wstring name = kez::utils::Utf8ToWide(notify->m_strEntryName);
        if (name != L"N/A")
            text += L" - Object: " + name;
        content->SetStatusText(BuildProgressText(text));
        m_strProgressArchive = message->m_Archive.GetFullPath();
        break;
    }
    case CVJobMessageArchiveLoadAllFinished::kMessageType:
        content->SetStatusText(L"");
        m_strProgressArchive.clear();
        break;
    case CVJobMessageArchiveGotFileTypeMap::kMessageType: {
        // The combo follows a new location only: the same archive's types are shown already.
        CVArchivesToolBarObjectTypesAndViewType* toolBar = frame->GetObjectTypeToolBar();
        if (toolBar && toolBar->SetShownLocation(message->m_Archive)) {
            toolBar->SetObjectTypes(static_cast<CVJobMessageArchiveGotFileTypeMap*>(message)->m_mapFileTypes);
            toolBar->FillObjectTypes();
        }
        break;
    }
    case CVJobMessageArchiveGetContentStarted::kMessageType:
        if (archiveItem)
            SetArchiveImage(archiveItem, true, true);
        content->BeginFill(m_hCurrentViewItem,
                           static_cast<CVJobMessageArchiveGetContentStarted*>(message)->m_uiExpectedCount,
                           &m_uuidPendingObject);
        break;
    case CVJobMessageArchiveGotContent::kMessageType: {
        std::size_t handed = 0;
        for (; handed < rows->m_vecRows.size(); ++handed) {
            CRowFiles* row = rows->m_vecRows[handed];
            rows->m_vecRows[handed] = nullptr;
            // The list owns the row from here on, also when it refuses it.
            if (!content->AddRow(row)) {
                ++handed;
                break;
            }
        }
        rows->m_vecRows.erase(rows->m_vecRows.begin(), rows->m_vecRows.begin() + static_cast<std::ptrdiff_t>(handed));
        if (archiveItem)
            SetArchiveImage(archiveItem, true, false);
        break;
    }
    case kMessageContentFinished:
        m_hCurrentViewItem = nullptr;
        m_uuidPendingObject.Clear();
        content->EndFill();
        break;
    case kMessageFinished:
        if (IsContentJob(kind) && userData && userData->m_hItem == m_hCurrentViewItem)
            m_hCurrentViewItem = nullptr;
        break;
    default:
        break;
    }
}

// ---- Passwords ----

bool CVArchivesViewFilter::AskPasswords(bool askCurrent, std::wstring& current, std::wstring& entered)
{
    if (askCurrent) {
        CDlgPassword ask(this, std::wstring(), L"Enter the current password of the archive", FALSE, 3);
        // The archive's job checks it; the dialog only takes the text.
        ask.SetEnteredPasswordCheck([&current](const std::wstring& text) {
            current = text;
            return true;
        });
        if (ask.DoModal() != IDOK) {
            kez::login::WipeText(current);
            return false;
        }
    }
    CDlgPassword dialog(this, std::wstring(), false, L"Enter the password to protecte the archives content", TRUE, 3);
    if (dialog.DoModal() != IDOK)
        return false;
    entered = dialog.TakeNewPassword();
    return true;
}

void CVArchivesViewFilter::ApplyPassword(HTREEITEM item)
{
    SFilePathParts archive;
    if (!GetArchivePathOf(item, &archive, nullptr))
        return;
    CVArchivesFrame* frame = GetMasterFrame();
    CVArchivesView* content = frame ? frame->GetContentView() : nullptr;
    // The header keeps no password to read back: whenever the archive needs one, the
    // current password is asked and the password job approves it.
    const SArchiveProperties* properties = GetArchivePropertiesOf(item);
    const bool needsPassword = properties && properties->m_bNeedsPassword;
    std::wstring current;
    std::wstring entered;
    kez::login::CWipeOnScopeExit wipeCurrent(current);
    kez::login::CWipeOnScopeExit wipeEntered(entered);
    if (!AskPasswords(needsPassword, current, entered))
        return;
    const CVJobArchiveSetPwd job(archive, kJobSetPassword, GetSafeHwnd(), nullptr, entered, current);
    if (CVArchivesInterface* archives = CVArchivesInterface::GetInstance())
        archives->AddJob(&job);
    if (content) {
        std::string utf8 = kez::utils::WideToUtf8(entered);
        kez::login::CWipeOnScopeExit wipeUtf8(utf8);
        content->SetArchivePassword(archive.GetFullPath(), CVPWD(utf8));
    }
}

// ---- Selection services ----

void CVArchivesViewFilter::SelectInArchive(const std::wstring& archivePath, const CUUID& object, const CUUID& folder)
{
    if (object.IsNull() && folder.IsNull())
        return;
    SFilePathParts archive;
    archive.SetFullPath(archivePath, true, nullptr);
    m_uuidPendingObject = object;
    std::vector<CUUID> folders;
    if (!folder.IsNull())
        folders.push_back(folder);
    std::vector<CUUID> files;
    if (!object.IsNull())
        files.push_back(object);
    const CVJobArchiveGetHierarchy job(archive, GetSafeHwnd(), nullptr, folders, files,
                                       CVJobArchiveGetRowsBase::eColAll);
    if (CVArchivesInterface* archives = CVArchivesInterface::GetInstance())
        archives->AddJob(&job);
}

bool CVArchivesViewFilter::SelectFolderByUUID(HTREEITEM parent, const CUUID& folder)
{
    // Depth first below the parent; the walk ends at the first item that is not a folder.
    std::vector<HTREEITEM> pending;
    for (HTREEITEM child = m_tree.GetChildItem(parent); child; child = m_tree.GetNextSiblingItem(child))
        pending.push_back(child);
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        HTREEITEM item = pending.back();
        pending.pop_back();
        CItemDataBase* data = GetItemData(item);
        if (!data || data->m_uiKind != eKindFolder)
            return false;
        const CRowFiles* row = static_cast<CItemDataFolder*>(data)->m_pRow.get();
        if (row && row->GetUUID() == folder) {
            m_tree.SelectItem(item);
            return true;
        }
        std::vector<HTREEITEM> children;
        for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child))
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return false;
}

// ---- Folder changes ----

LRESULT CVArchivesViewFilter::OnFolderChanged(WPARAM wParam, LPARAM /*lParam*/)
{
    std::unique_ptr<std::wstring> payload(reinterpret_cast<std::wstring*>(wParam));
    if (!payload || !m_pWatcher)
        return 0;
    OnFoundArchiveChanged(*payload);
    return 0;
}

void CVArchivesViewFilter::OnFoundArchiveChanged(const std::wstring& folder)
{
    HTREEITEM folderItem = FindFolderItem(folder);
    bool watched = false;
    if (folderItem) {
        watched = GetItemOverlay(folderItem) == kOverlayWatched;
    } else if (CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance()) {
        watched = options->GetOptionsArchivesGeneral()->m_setWatchedFolders.count(folder) != 0;
    }
    // A folder that went as a whole waits as a missing folder (timer 1) when the options
    // keep missing watched folders, since the watcher cannot see it come back.
    std::error_code error;
    if (folderItem && !std::filesystem::is_directory(folder, error)) {
        RemoveFolder(folderItem, watched, true);
        return;
    }
    ArchiveItemList gone;
    if (CollectArchiveItems(folder, gone, true) > 0)
        RemoveArchiveItems(gone, FindFolderItem(folder), watched, false);
    if (watched) {
        AddFolder(folder, false, false, true);
        m_strPendingSelection.clear();
        return;
    }
    std::set<SFilePathParts, SFilePathPartsOrder> displayed;
    GetDisplayedArchivesIn(folder, displayed);
    for (const SFilePathParts& archive : displayed) {
        CFileFound found;
        if (NVArchiveFileNames::FindFile(archive, found))
            AddFoundArchive(folder, found, false, false, nullptr, true);
    }
}

// ---- File operations and new archives ----

LRESULT CVArchivesViewFilter::OnFileOperationFinished(WPARAM wParam, LPARAM /*lParam*/)
{
    std::unique_ptr<CVThreadFileOperation::CVFinishedMessage> message(
        reinterpret_cast<CVThreadFileOperation::CVFinishedMessage*>(wParam));
    if (!message)
        return 0;
    if (CVThreadFileOperation* thread = message->m_pThread) {
        m_setFileOperations.erase(thread);
        if (HANDLE handle = thread->GetThreadHandle(); !handle || WaitForSingleObject(handle, 5000) != WAIT_TIMEOUT)
            delete thread;
        message->m_pThread = nullptr;
    }
    if (message->m_bAborted || message->m_bFailed || message->m_vecOrder.empty())
        return 0;
    const SFilePathParts& destination = message->m_vecOrder.front();
    const auto found = message->m_mapOperations.find(destination);
    if (found == message->m_mapOperations.end())
        return 0;
    const SFilePathParts& source = found->second.first;
    const SFilePathParts& target =
        SFilePathParts::IsValid(&found->second.second, false) ? found->second.second : destination;

    // The companion file goes the same way.
    const std::wstring companion = source.GetFullPath() + L".info";
    std::error_code error;
    if (!source.GetFullPath().empty() && std::filesystem::is_regular_file(companion, error)) {
        CWaitCursor wait;
        CVThreadFileOperation companionOperation(nullptr, companion, target.GetFullPath() + L".info", message->m_bCopy,
                                                 true, GetSafeHwnd(), false, nullptr, false);
        if (companionOperation.Start(nullptr))
            WaitForSingleObject(companionOperation.GetThreadHandle(), 10000);
    }

    if (!message->m_bCopy) {
        HTREEITEM sourceFolder = FindFolderItem(source.m_Folder);
        if (sourceFolder && GetItemOverlay(sourceFolder) != kOverlayWatched)
            if (HTREEITEM item = FindArchiveItem(source))
                RemoveArchiveItem(item, false, source);
    }
    HTREEITEM targetFolder = FindFolderItem(target.m_Folder);
    if (targetFolder && GetItemOverlay(targetFolder) != kOverlayWatched)
        AddArchive(target, true);
    return 0;
}

LRESULT CVArchivesViewFilter::OnNewArchiveCreated(WPARAM wParam, LPARAM /*lParam*/)
{
    std::unique_ptr<SFilePathParts> archive(reinterpret_cast<SFilePathParts*>(wParam));
    m_hWndNewArchive = nullptr;
    if (!archive)
        return 0;
    m_strPendingSelection = archive->GetFullPath();
    if (!AddArchive(*archive, true)) {
        HTREEITEM folderItem = nullptr;
        if (IsInWatchedFolder(archive->m_Folder, nullptr, &folderItem))
            if (HTREEITEM item = FindArchiveItem(folderItem, archive->m_Name)) {
                m_tree.SelectItem(item);
                m_strPendingSelection.clear();
            }
    }
    SetFocus();
    return 0;
}
