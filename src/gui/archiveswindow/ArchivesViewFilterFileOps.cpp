// Creating, renaming, deleting, moving and copying archive files from the archive tree, and
// the tree as a source of copy, cut and drag.

#include "gui/archiveswindow/ArchivesViewFilter.h"

#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowFiles.h"
#include "base/archives/FolderWriteAccess.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VQZMArchive.h"
#include "base/archives/VThreadFileOperation.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsArchivesExport.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/ShellFileOperation.h"
#include "base/platform/win/Text.h"
#include "base/servers/KezDbServers.h"
#include "gui/actionlog/ActionLogWorkerArchiveDeleteRowFiles.h"
#include "gui/archiveswindow/ArchiveFileNames.h"
#include "gui/archiveswindow/ArchivesDropTargets.h"
#include "gui/archiveswindow/ArchivesNewArchive.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/LabelEdit.h"
#include "gui/controls/VArchiveTemplateUti.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/WaitCursor.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <utility>

namespace {

using NVArchivesViewFilterTreeItems::CItemDataArchive;
using NVArchivesViewFilterTreeItems::CItemDataFolder;
using NVArchivesViewFilterTreeItems::eKindArchive;
using NVArchivesViewFilterTreeItems::eKindFolder;
using NVArchivesViewFilterTreeItems::kEmptyArchiveSize;
namespace Names = NVArchiveFileNames;

// The longest file name a new archive's placeholder holds.
constexpr std::size_t kMaxFileName = 259;
// Paths the shell's delete takes.
constexpr std::size_t kMaxDeletePath = 260;

NVArchivesNewArchive::TemplateEvaluator& TemplateEvaluatorSlot()
{
    static NVArchivesNewArchive::TemplateEvaluator evaluator;
    return evaluator;
}

NVArchivesNewArchive::EmptyArchiveFrameOpener& FrameOpenerSlot()
{
    static NVArchivesNewArchive::EmptyArchiveFrameOpener opener;
    return opener;
}

std::wstring InUseText(const std::wstring& fileName, const wchar_t* action)
{
    return L"The archive '" + fileName + L"'\nis currently accessed internally.\nTherefore it cannot be " + action +
           L" right now.";
}

// A job works on the archive now: a window asked for it and its job thread runs. An
// archive that was only shown once is not in use.
bool IsInUse(const SFilePathParts& archive)
{
    CVArchivesInterface* archives = CVArchivesInterface::Instance();
    return archives != nullptr && archives->IsArchiveBusy(archive);
}

// Deletes one file through the shell; true when it is gone and nothing was aborted.
bool ShellDelete(HWND owner, const std::wstring& path, FILEOP_FLAGS flags)
{
    if (path.empty() || path.size() > kMaxDeletePath)
        return false;
    std::wstring list = path;
    list += L'\0';
    list += L'\0';
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = owner;
    operation.wFunc = FO_DELETE;
    operation.pFrom = list.c_str();
    operation.fFlags = flags;
    return SHFileOperationW(&operation) == 0 && operation.fAnyOperationsAborted == FALSE;
}

// A new, empty archive at target: written beside it under a temporary name and renamed into
// place, so that a failure leaves a file that is there untouched. replace allows an
// existing target to be replaced.
bool CreateEmptyArchive(const SFilePathParts& target, bool replace)
{
    const COptionsArchivesExport* options = CKezDbManagerOptions::Instance()->GetOptionsArchivesExport();
    const std::uint32_t mode = options->GetValue<bool>(COptionsArchivesExport::idDefaultExtHdr)
                                   ? static_cast<std::uint32_t>(CVDBArchive::eModeExtendedHeader)
                                   : 0u;
    const std::wstring finalPath = target.GetFullPath();
    std::wstring temporary;
    for (int n = 0; n < 100 && temporary.empty(); ++n) {
        const std::wstring candidate = target.m_Folder + L"/." + target.m_Name + L".new-" +
                                       std::to_wstring(static_cast<long long>(std::time(nullptr))) + L"-" +
                                       std::to_wstring(n) + L"." + target.m_Extension;
        if (!Names::FileExists(candidate))
            temporary = candidate;
    }
    if (temporary.empty() || finalPath.empty())
        return false;
    bool created = false;
    {
        CVDBArchive archive;
        created = archive.Create(kez::win::WideToUtf8(temporary).c_str(), mode) && archive.Close();
    }
    const std::string from = kez::win::WideToUtf8(temporary);
    // The library's lock file of the temporary name serves nobody once it is gone.
    const std::string lock = from + ".lock";
    if (!created || !Names::FileExists(temporary)) {
        ::unlink(from.c_str());
        ::unlink(lock.c_str());
        return false;
    }
    const int error = replace ? (::rename(from.c_str(), kez::win::WideToUtf8(finalPath).c_str()) == 0 ? 0 : errno)
                              : Names::RenameNoReplace(temporary, finalPath);
    if (error != 0)
        ::unlink(from.c_str());
    ::unlink(lock.c_str());
    return error == 0;
}

// The template in the context of the only logged-in server (none when several are), for no
// folder, now.
std::wstring EvaluateTemplate(const std::wstring& nameTemplate)
{
    const std::map<std::uint16_t, CKezDbServer*> servers = CKezDbServers::GetConnectedServers();
    CKezDbServer* server = servers.size() == 1 ? servers.begin()->second : nullptr;
    std::wstring result;
    CVArchiveTemplateUti::GetInstance()->Evaluate(nameTemplate, result, SArchiveTemplateContext(server, CUUID(), 0));
    return result;
}

} // namespace

namespace NVArchivesNewArchive {

void SetTemplateEvaluator(TemplateEvaluator evaluator)
{
    TemplateEvaluatorSlot() = std::move(evaluator);
}

const TemplateEvaluator& GetTemplateEvaluator()
{
    return TemplateEvaluatorSlot();
}

void SetEmptyArchiveFrameOpener(EmptyArchiveFrameOpener opener)
{
    FrameOpenerSlot() = std::move(opener);
}

const EmptyArchiveFrameOpener& GetEmptyArchiveFrameOpener()
{
    return FrameOpenerSlot();
}

} // namespace NVArchivesNewArchive

// ---- Moving and copying ----

bool CVArchivesViewFilter::StartFileOperation(const SFilePathParts& source, const SFilePathParts& target, bool copy)
{
    CWaitCursor wait;
    if (!SFilePathParts::IsValid(&source, false) || !SFilePathParts::IsValid(&target, false))
        return false;
    if (!copy && IsInUse(source)) {
        ShowMessage(InUseText(source.GetFileName(), L"moved"), MB_OK);
        return false;
    }
    auto* thread =
        new CVThreadFileOperation(GetSafeHwnd(), source, target, copy, false, GetSafeHwnd(), false, nullptr, false);
    m_setFileOperations.insert(thread);
    int started = 0;
    if (!thread->Start(&started)) {
        m_setFileOperations.erase(thread);
        delete thread;
        return false;
    }
    return true;
}

int CVArchivesViewFilter::GetFileOperationCount(int* kind) const
{
    bool copies = false;
    bool moves = false;
    for (const CVThreadFileOperation* thread : m_setFileOperations)
        (thread->IsCopy() ? copies : moves) = true;
    if (kind != nullptr)
        *kind = (copies ? 1 : 0) | (moves ? 2 : 0);
    return static_cast<int>(m_setFileOperations.size());
}

// ---- Deleting ----

bool CVArchivesViewFilter::DeleteItem(HTREEITEM item, bool permanent)
{
    CWaitCursor wait;
    const CItemDataBase* data = GetItemData(item);
    if (data == nullptr)
        return false;
    if (data->m_uiKind == eKindFolder) {
        SFilePathParts archive;
        if (!GetArchivePathOf(item, &archive))
            return false;
        const auto* folder = static_cast<const CItemDataFolder*>(data);
        if (folder->m_pRow)
            CActionLogWorkerArchiveDeleteRowFiles::OpenActionLog({folder->m_pRow.get()}, archive, this, nullptr, false,
                                                                 GetSafeHwnd(), true);
        return true;
    }
    if (data->m_uiKind != eKindArchive)
        return false;
    const HTREEITEM folderItem = GetRootItemOf(item);
    if (folderItem == nullptr)
        return false;
    const auto* archiveData = static_cast<const CItemDataArchive*>(data);
    const SFilePathParts archive(m_tree.GetItemText(folderItem), archiveData->m_strName, true);
    if (!CheckArchiveExists(item, archive, folderItem, true))
        return false;
    if (IsInUse(archive)) {
        ShowMessage(InUseText(archive.GetFileName(), L"deleted"), MB_OK);
        return false;
    }
    const FILEOP_FLAGS undo = permanent ? 0 : FOF_ALLOWUNDO;
    const bool watched = IsWatchedFolderItem(folderItem);
    const bool deleted = ShellDelete(GetSafeHwnd(), archive.GetFullPath(), FOF_WANTNUKEWARNING | undo);
    if (deleted) {
        const std::wstring companion = archive.m_Folder + L"/" + Names::CompanionFileName(archive.GetFileName());
        if (Names::FileExists(companion))
            ShellDelete(GetSafeHwnd(), companion,
                        FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI | undo);
        if (!watched)
            RemoveArchiveFromView(archive, true, folderItem);
    }
    m_tree.SetFocus();
    return deleted;
}

// ---- Renaming and naming a new archive ----

bool CVArchivesViewFilter::BeginRenameArchive(HTREEITEM item)
{
    CWaitCursor wait;
    const auto* data = dynamic_cast<const CItemDataArchive*>(GetItemData(item));
    const HTREEITEM folderItem = data == nullptr ? nullptr : GetRootItemOf(item);
    if (folderItem == nullptr || data->m_bPendingName)
        return false;
    const SFilePathParts archive(m_tree.GetItemText(folderItem), data->m_strName, true);
    if (!CheckArchiveExists(item, archive, folderItem, true))
        return false;
    if (IsInUse(archive)) {
        ShowMessage(InUseText(archive.GetFileName(), L"renamed"), MB_OK);
        return false;
    }
    return m_tree.EditLabel(item) != FALSE;
}

bool CVArchivesViewFilter::EndLabelEdit(NMTVDISPINFOW* info, LRESULT* result)
{
    if (result != nullptr)
        *result = 0;
    if (info == nullptr)
        return false;
    const auto* data = dynamic_cast<const CItemDataArchive*>(GetItemData(info->item.hItem));
    if (data == nullptr)
        return false;
    if (data->m_bPendingName)
        EndNewArchiveEdit(info->item.hItem, info->item.pszText);
    else
        EndRenameEdit(info->item.hItem, info->item.pszText);
    return true;
}

void CVArchivesViewFilter::RestartLabelEdit(HTREEITEM item)
{
    PostMessage(CLabelEdit::m_stcuiMessageIdEditLabel, reinterpret_cast<WPARAM>(item), 0);
}

void CVArchivesViewFilter::DeleteArchiveItemOnly(HTREEITEM item)
{
    const HTREEITEM folderItem = GetRootItemOf(item);
    const auto map = m_mapArchives.find(folderItem);
    if (map != m_mapArchives.end()) {
        for (auto it = map->second.begin(); it != map->second.end(); ++it) {
            if (it->second == item) {
                map->second.erase(it);
                break;
            }
        }
    }
    m_tree.DeleteItem(item);
}

// A name typed into an archive item: an empty or invalid one restarts the edit (an invalid one
// with a corrected proposal), and an item whose folder item is gone is dropped. True, with the
// folder, when the name can be used.
bool CVArchivesViewFilter::CheckEditedArchiveName(HTREEITEM item, const std::wstring& name, std::wstring& folder)
{
    switch (Names::CheckArchiveName(name)) {
    case Names::EArchiveNameCheck::eEmpty:
        m_tree.SetItemText(item, L"");
        ShowMessage(L"The archive name must not be empty.", MB_OK | MB_ICONEXCLAMATION);
        RestartLabelEdit(item);
        return false;
    case Names::EArchiveNameCheck::eInvalid:
        m_tree.SetItemText(item, name.c_str());
        ShowMessage(L"This is not a valid name for the operating system!\nA corrected version of the name you entered "
                    L"will be proposed now!\n(All invalid characters will be replaced by similar looking valid "
                    L"characters!)",
                    MB_OK | MB_ICONEXCLAMATION);
        m_tree.SetItemText(item, Names::CorrectArchiveName(name).c_str());
        RestartLabelEdit(item);
        return false;
    case Names::EArchiveNameCheck::eValid:
        break;
    }
    const HTREEITEM folderItem = GetRootItemOf(item);
    folder = folderItem == nullptr ? std::wstring() : m_tree.GetItemText(folderItem);
    if (folder.empty()) {
        ShowMessage(L"A severe error occurred.\nIt seems the destination folder does not exist anymore.",
                    MB_OK | MB_ICONEXCLAMATION);
        DeleteArchiveItemOnly(item);
        return false;
    }
    return true;
}

void CVArchivesViewFilter::EndRenameEdit(HTREEITEM item, const wchar_t* text)
{
    auto* data = dynamic_cast<CItemDataArchive*>(GetItemData(item));
    if (data == nullptr)
        return;
    const auto restore = [&] {
        m_tree.SetItemText(item, BuildArchiveItemText(*data, m_settings.m_ucDisplayAppendix).c_str());
    };
    SFilePathParts oldParts;
    oldParts.SetFileName(data->m_strName, true, nullptr);
    if (text == nullptr || oldParts.m_Name == text) {
        restore();
        return;
    }
    const std::wstring name = text;
    std::wstring folder;
    if (!CheckEditedArchiveName(item, name, folder))
        return;
    const HTREEITEM folderItem = GetRootItemOf(item);
    const SFilePathParts oldPath(folder, data->m_strName, true);
    SFilePathParts newPath = oldPath;
    newPath.m_Name = name;
    if (!SFilePathParts::IsValid(&newPath, false) || !SFilePathParts::IsValid(&oldPath, false)) {
        DeleteArchiveItemOnly(item);
        return;
    }
    if (Names::FileExists(newPath.GetFullPath())) {
        m_tree.SetItemText(item, name.c_str());
        ShowMessage(L"An archive with this name does already exist in\n'" + folder +
                        L"'.\n\nTry again with a different name.",
                    MB_OK | MB_ICONEXCLAMATION);
        RestartLabelEdit(item);
        return;
    }
    if (IsInUse(oldPath)) {
        restore();
        ShowMessage(InUseText(oldPath.GetFileName(), L"renamed"), MB_OK);
        return;
    }
    m_strPendingSelection = newPath.GetFullPath();
    if (Names::RenameNoReplace(oldPath.GetFullPath(), newPath.GetFullPath()) != 0) {
        m_strPendingSelection.clear();
        restore();
        ShowMessage(L"An error occurred.\nThe archive could not be renamed.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::wstring oldCompanion = folder + L"/" + Names::CompanionFileName(oldPath.GetFileName());
    if (Names::FileExists(oldCompanion))
        Names::RenameNoReplace(oldCompanion, folder + L"/" + Names::CompanionFileName(newPath.GetFileName()));
    if (!IsWatchedFolderItem(folderItem)) {
        RemoveArchiveFromView(oldPath, true, folderItem);
        AddArchive(newPath, true);
        m_strPendingSelection.clear();
    } else {
        // Until the watcher reports the new name.
        restore();
    }
}

void CVArchivesViewFilter::EndNewArchiveEdit(HTREEITEM item, const wchar_t* text)
{
    auto* data = dynamic_cast<CItemDataArchive*>(GetItemData(item));
    if (data == nullptr)
        return;
    if (text == nullptr) {
        DeleteArchiveItemOnly(item);
        return;
    }
    const std::wstring name = text;
    std::wstring folder;
    if (!CheckEditedArchiveName(item, name, folder))
        return;
    const HTREEITEM folderItem = GetRootItemOf(item);
    SFilePathParts path;
    path.m_Folder = folder;
    path.m_Name = name;
    path.m_Extension = g_strArchiveExtension;
    const bool valid = SFilePathParts::IsValid(&path, false);
    bool replace = false;
    if (valid && Names::FileExists(path.GetFullPath())) {
        m_tree.SetItemText(item, name.c_str());
        if (!Names::FileIsWritable(path.GetFullPath())) {
            ShowMessage(L"An archive with this name does already exist in\n'" + folder +
                            L"'\nand it is read only.\n\nTry again with a different name.",
                        MB_OK | MB_ICONEXCLAMATION);
            RestartLabelEdit(item);
            return;
        }
        if (ShowMessage(L"'" + path.GetFileName() + L"' already exists in\n'" + folder +
                            L"'\n\nDo you want to replace it?",
                        MB_YESNO | MB_DEFBUTTON2) != IDYES) {
            RestartLabelEdit(item);
            return;
        }
        if (IsInUse(path)) {
            ShowMessage(InUseText(path.GetFileName(), L"replaced"), MB_OK);
            RestartLabelEdit(item);
            return;
        }
        replace = true;
    }
    if (!valid) {
        DeleteArchiveItemOnly(item);
        return;
    }
    const bool watched = IsWatchedFolderItem(folderItem);
    if (watched) {
        m_tree.SetItemText(item, name.c_str());
        auto& archives = m_mapArchives[folderItem];
        const auto registered = archives.emplace(name, item);
        if (!registered.second && registered.first->second != item) {
            DeleteArchiveItemOnly(item);
            ShowMessage(L"An severe error occurred.\nThe archive could not be prepared for creation.",
                        MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        data->m_strName = path.GetFileName();
    }
    if (!CreateEmptyArchive(path, replace)) {
        if (watched) {
            RemoveArchiveItem(item, true, path);
            if (m_hSelectionBeforeNewArchive != nullptr && m_tree.NodeOf(m_hSelectionBeforeNewArchive))
                m_tree.SelectItem(m_hSelectionBeforeNewArchive);
        } else {
            DeleteArchiveItemOnly(item);
        }
        m_hSelectionBeforeNewArchive = nullptr;
        ShowMessage(L"An error occurred.\nThe new archive could not be created.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_hSelectionBeforeNewArchive = nullptr;
    if (watched) {
        SetItemChildrenButton(item, true);
        return;
    }
    DeleteArchiveItemOnly(item);
    m_strPendingSelection = path.GetFullPath();
    AddArchive(path, true);
    m_strPendingSelection.clear();
}

bool CVArchivesViewFilter::NewArchive(HTREEITEM item)
{
    const HTREEITEM folderItem = item == nullptr ? nullptr : GetRootItemOf(item);
    const COptionsArchivesExport* options = CKezDbManagerOptions::Instance()->GetOptionsArchivesExport();
    const std::wstring defaultName =
        options->GetOptionString(COptionsArchivesExport::idDefaultTemplateNameForNewArchive);
    if (options->m_setTemplates.size() == 1 && !defaultName.empty() && folderItem != nullptr &&
        !ShowsMissingImage(folderItem)) {
        const std::wstring folder = m_tree.GetItemText(folderItem);
        if (!CanWriteToFolder(folder, false))
            return NewArchive(nullptr);
        const auto& evaluate = NVArchivesNewArchive::GetTemplateEvaluator();
        const std::wstring& nameTemplate = *options->m_setTemplates.begin();
        const std::wstring proposal =
            Names::CorrectArchiveName(evaluate ? evaluate(nameTemplate) : EvaluateTemplate(nameTemplate));
        if (!proposal.empty())
            return InsertNewArchivePlaceholder(item, proposal) != nullptr;
    }
    const auto& open = NVArchivesNewArchive::GetEmptyArchiveFrameOpener();
    if (!open)
        return false;
    HTREEITEM named = item != nullptr ? item : m_tree.GetSelectedItem();
    const HTREEITEM root = named == nullptr ? nullptr : GetRootItemOf(named);
    POINT cursor{};
    GetCursorPos(&cursor);
    const RECT place{cursor.x - 100, cursor.y - 100, cursor.x - 100 + 400, cursor.y - 100 + 176};
    open(root == nullptr ? std::wstring() : m_tree.GetItemText(root), place);
    return false;
}

HTREEITEM CVArchivesViewFilter::InsertNewArchivePlaceholder(HTREEITEM item, const std::wstring& proposal)
{
    const HTREEITEM folderItem = item == nullptr ? nullptr : GetRootItemOf(item);
    if (folderItem == nullptr || proposal.empty())
        return nullptr;
    const std::wstring folder = m_tree.GetItemText(folderItem);
    const bool watched = IsWatchedFolderItem(folderItem);
    // Room for the extension and a counter.
    const std::size_t room = kMaxFileName - 1 - g_strArchiveExtension.size() - 8;
    const std::wstring base = proposal.substr(0, room);
    const std::wstring name = Names::MakeUniqueName(base, [&](const std::wstring& candidate) {
        const SFilePathParts path(folder, candidate + L"." + g_strArchiveExtension, true);
        return Names::FileExists(path.GetFullPath()) || (!watched && FindArchiveItem(folderItem, candidate) != nullptr);
    });
    if (name.empty())
        return nullptr;
    CFileFound found;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    found.m_i64TimeCreate = found.m_i64TimeAccess = found.m_i64TimeWrite = now;
    found.m_i64Size = kEmptyArchiveSize;
    found.m_strName = name + L"." + g_strArchiveExtension;
    m_hSelectionBeforeNewArchive = m_tree.GetSelectedItem();
    const HTREEITEM placeholder = InsertOrUpdateArchiveItem(folderItem, found, std::wstring(), watched, false);
    if (placeholder == nullptr)
        return nullptr;
    m_tree.Expand(folderItem, TVE_EXPAND);
    m_tree.EditLabel(placeholder);
    return placeholder;
}

// ---- Copy, cut, drag and paste ----

bool CVArchivesViewFilter::CopyOrDragItem(HTREEITEM item, int clipboardMode, bool drag)
{
    const CItemDataBase* data = GetItemData(item);
    if (data == nullptr)
        return false;
    const DWORD operation = drag ? ClipboardUtility::kOperationNone : static_cast<DWORD>(clipboardMode);
    if (data->m_uiKind == eKindFolder) {
        SFilePathParts archive;
        const auto* folder = static_cast<const CItemDataFolder*>(data);
        if (!folder->m_pRow || !GetArchivePathOf(item, &archive))
            return false;
        return ClipboardUtility::CopyOrDragRowFiles(true, m_tree, item, *folder->m_pRow, archive.GetFullPath(),
                                                    operation, drag);
    }
    if (data->m_uiKind != eKindArchive)
        return false;
    const HTREEITEM folderItem = GetRootItemOf(item);
    if (folderItem == nullptr)
        return false;
    const SFilePathParts archive(m_tree.GetItemText(folderItem), static_cast<const CItemDataArchive*>(data)->m_strName,
                                 true);
    if (!CheckArchiveExists(item, archive, folderItem, true))
        return false;
    const CRowExternalFile row(archive.m_Folder, archive.m_Name, archive.m_Extension);
    return ClipboardUtility::CopyOrDragRowArchive(row, operation, drag, drag ? m_tree.CreateDragImage(item) : nullptr);
}

bool CVArchivesViewFilter::PasteIntoArchive(HTREEITEM item)
{
    SFilePathParts archive;
    return GetArchivePathOf(item, &archive) && kez::archiveswindow::ExportClipboardIntoArchive(archive);
}
