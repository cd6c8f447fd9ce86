#include "gui/actionlog/ActionLogWorkerArchiveRowFilesBaseForImportAndDelete.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/explore/drops/DropTargetLcFoldersAndFiles.h"
#include "gui/explore/drops/RightDragMenu.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Ole.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <memory>

bool CActionLogWorkerArchiveRowFilesBaseForImportAndDelete::IsOwnArchiveSource(const std::wstring& source) const
{
    return source == GetArchivePath().GetFullPath();
}

bool CActionLogWorkerArchiveRowFilesBaseForImportAndDelete::ArchiveExists() const
{
    return GetArchivePath().Exists(nullptr);
}

void CActionLogWorkerArchiveRowFilesBaseForImportAndDelete::ShowArchiveGone() const
{
    AfxMessageBox((L"Sorry,\nthe archive '" + GetArchivePath().GetFullPath() + L"' does not exist anymore!").c_str(),
                  MB_OK | MB_ICONINFORMATION);
}

const CRowFiles* CActionLogWorkerArchiveRowFilesBaseForImportAndDelete::FocusedRow(CDlgActionLog& window)
{
    const int index = window.GetList().GetNextItem(-1, LVNI_FOCUSED);
    const CDlgActionLog::CRowForActionLog* entry =
        index >= 0 ? window.GetEntryAt(static_cast<std::size_t>(index)) : nullptr;
    return entry ? dynamic_cast<const CRowFiles*>(entry->GetItem()) : nullptr;
}

void CActionLogWorkerArchiveRowFilesBaseForImportAndDelete::FillContextMenu(CMenu* menu, CDlgActionLog* window,
                                                                            void* clipboardObject)
{
    if (!menu || !window)
        return;
    if (menu->GetMenuItemCount() > 0)
        menu->AppendMenu(MF_SEPARATOR);
    const bool exists = ArchiveExists();
    if (window->GetParams().m_bReuse && window->GetParams().m_bAcceptDrops && CanAddItems()) {
        COleDataObject clipboard;
        ClipboardUtility::CClipboardKezFiles read;
        const auto* header = static_cast<const ClipboardUtility::CClipboardKezFiles*>(clipboardObject);
        if (!header && clipboard.AttachClipboard() &&
            ClipboardUtility::ReadKezObjectHeaderFromClipboard(clipboard, read, true))
            header = &read;
        if (header && header->GetCount() > 0) {
            std::wstring name;
            bool named = false;
            if (header->GetCount() == 1) {
                ClipboardUtility::CClipboardKezFiles whole;
                if (clipboard.IsAttached() || clipboard.AttachClipboard())
                    if (ClipboardUtility::ReadKezObjectFromClipboard(clipboard, whole, true) &&
                        !whole.GetRows().empty())
                        if (const auto* first = dynamic_cast<const CRowFiles*>(whole.GetRows().front())) {
                            name = first->GetName().GetText();
                            named = true;
                        }
            }
            if (header->GetCount() != 1 || named) {
                std::wstring text = GetAddItemsText(header->GetCount(), named ? &name : nullptr);
                bool enabled = false;
                if (!IsOwnArchiveSource(header->GetSourceText()))
                    text += L" (Not the same archive!)";
                else if (!exists)
                    text += L" (Archive doesn't exist anymore!)";
                else
                    enabled = true;
                text += L"\tCtrl+V";
                menu->AppendMenu(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), kCommandPaste, text.c_str());
                menu->AppendMenu(MF_SEPARATOR);
            }
        }
    }
    std::wstring text = L"Properties...";
    bool enabled = false;
    if (const CRowFiles* row = FocusedRow(*window)) {
        text = L"Properties of '" + row->GetName().GetText() + L"' ...";
        enabled = true;
    }
    if (!exists) {
        text += L" (Archive does not exist anymore!)";
        enabled = false;
    }
    menu->AppendMenu(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), kCommandProperties, text.c_str());
    if (enabled)
        menu->SetDefaultItem(kCommandProperties);
}

void CActionLogWorkerArchiveRowFilesBaseForImportAndDelete::ExecuteContextMenuCommand(const unsigned* commandId,
                                                                                      CDlgActionLog* window)
{
    if (!commandId || *commandId != kCommandProperties) {
        CActionLogWorkerArchiveRowFilesBase::ExecuteContextMenuCommand(commandId, window);
        return;
    }
    const CRowFiles* row = window ? FocusedRow(*window) : nullptr;
    if (!row)
        return;
    if (!ArchiveExists()) {
        AfxMessageBox(L"Sorry,\nthe properties for this file cannot be shown.\nReason: The archive does not exist "
                      L"anymore.",
                      MB_OK);
        return;
    }
    const std::wstring title =
        L"Properties for '" + row->GetName().GetText() + L"' in archive '" + GetArchivePath().GetFullPath() + L"'";
    kez::shell::GetArchiveFileProperties().DisplayRow(GetArchivePath(), *row, title, window);
}

bool CActionLogWorkerArchiveRowFilesBaseForImportAndDelete::CanAcceptData(bool fromDrag, COleDataObject* data)
{
    if (fromDrag) {
        NVDragAndDropOptimize::CVCacheClipboardKezFiles& cache = GetDragCache();
        return cache.LoadHeader(data) && IsOwnArchiveSource(cache.GetObject().GetSourceText());
    }
    COleDataObject clipboard;
    if (!clipboard.AttachClipboard())
        return false;
    ClipboardUtility::CClipboardKezFiles header;
    return ClipboardUtility::ReadKezObjectHeaderFromClipboard(clipboard, header, true) && header.GetCount() != 0 &&
           IsOwnArchiveSource(header.GetSourceText());
}

void CActionLogWorkerArchiveRowFilesBaseForImportAndDelete::AddItemsFromData(bool usePendingRows, COleDataObject* data)
{
    if (!ArchiveExists()) {
        ShowArchiveGone();
        if (usePendingRows)
            ClearPendingItems();
        return;
    }
    COleDataObject clipboard;
    COleDataObject* source = data;
    if (!source || !source->IsAttached())
        source = clipboard.AttachClipboard() ? &clipboard : nullptr;
    if (usePendingRows) {
        if (!GetPendingRows().empty()) {
            const std::vector<CRow*> rows = GetPendingRows();
            AddToActionLog(rows);
        } else {
            ClipboardUtility::CClipboardKezFiles object;
            if (source && ClipboardUtility::ReadFromClipboard(*source, object, true) &&
                IsOwnArchiveSource(object.GetSourceText()))
                AddToActionLog(object.GetRows());
        }
        ClearPendingItems();
        return;
    }
    ClipboardUtility::CClipboardKezFiles object;
    if (source && ClipboardUtility::ReadFromClipboard(*source, object, false) &&
        IsOwnArchiveSource(object.GetSourceText()) && !object.GetRows().empty())
        AddToActionLog(object.GetRows());
}

void CActionLogWorkerArchiveRowFilesBaseForImportAndDelete::DropWithRightButton(CDlgActionLog& window,
                                                                                COleDataObject* data)
{
    NVDragAndDropOptimize::CVCacheClipboardKezFiles& cache = GetDragCache();
    const std::vector<CRow*>& rows = cache.LoadAll(data);
    if (rows.empty())
        return;
    std::wstring name;
    if (rows.size() == 1) {
        const auto* first = dynamic_cast<const CRowFiles*>(rows.front());
        if (!first)
            return;
        name = first->GetName().GetText();
    }
    std::wstring text = GetAddItemsText(rows.size(), rows.size() == 1 ? &name : nullptr) + L" here";
    bool enabled = false;
    if (!IsOwnArchiveSource(cache.GetObject().GetSourceText()))
        text += L" (Not the same archive!)";
    else if (!ArchiveExists())
        text += L" (Archive doesn't exist anymore!)";
    else
        enabled = true;
    CMenuRightDrag menu;
    if (!menu.Create({{kCommandAddPending, text}, {0, std::wstring()}, {kCommandCancelPending, L"Cancel"}}))
        return;
    if (!enabled)
        menu.GrayItem(kCommandAddPending);
    menu.SetDefaultItem(kCommandAddPending);
    std::vector<CRow*> copies;
    for (const CRow* row : rows)
        if (CRow* copy = row ? row->Clone() : nullptr)
            copies.push_back(copy);
    CActionLogWorkerBaseForOneSourceServer::ClearPendingItems();
    GetPendingRows() = std::move(copies);
    UINT chosen =
        menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, kez::explore::GetDropCursorPosition(), &window);
    if (chosen != kCommandAddPending || menu.IsItemGrayed(chosen))
        chosen = kCommandCancelPending;
    window.PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
}

DROPEFFECT CActionLogWorkerArchiveRowFilesBaseForImportAndDelete::OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT,
                                                                         DROPEFFECT, CPoint)
{
    NVDragAndDropOptimize::CVCacheClipboardKezFiles& cache = GetDragCache();
    CDlgActionLog* log = GetWindow();
    if (log && window && data && window->GetParent() == log && cache.LoadHeader(data)) {
        if (GetDropTarget().GetDropState().m_bRightButtonDrag) {
            DropWithRightButton(*log, data);
        } else {
            const std::vector<CRow*>& rows = cache.LoadContents(data);
            if (!rows.empty()) {
                if (ArchiveExists())
                    AddToActionLog(cache.LoadAll(data));
                else
                    ShowArchiveGone();
            }
        }
    }
    cache.Reset();
    return DROPEFFECT_NONE;
}
