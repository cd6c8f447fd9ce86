#include "gui/actionlog/ActionLogWorkerBaseRowFiles.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/ActionLogEntries.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/MessageBoxNonBlocking.h"
#include "gui/explore/drops/DropTargetLcFoldersAndFiles.h"
#include "gui/explore/drops/RightDragMenu.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Ole.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/shell/frame/MainFrame.h"

#include <climits>

namespace {

} // namespace

CActionLogWorkerBaseRowFiles::CActionLogWorkerBaseRowFiles(std::wstring workerName, std::wstring logSubFolder,
                                                           std::wstring fileNamePart, std::uint16_t serverId)
    : CActionLogWorkerBaseForOneSourceServer(std::move(workerName), std::move(logSubFolder), std::move(fileNamePart),
                                             serverId,
                                             static_cast<std::uint16_t>(ClipboardUtility::GetFormatKezFiles()))
{
}

CActionLogWorkerBaseRowFiles::CActionLogWorkerBaseRowFiles(const std::wstring& workerName, std::uint16_t serverId)
    : CActionLogWorkerBaseRowFiles(workerName, GetLogNames(workerName, serverId).first,
                                   GetLogNames(workerName, serverId).second, serverId)
{
}

void CActionLogWorkerBaseRowFiles::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    const ADLesser<CTextWithUShort, ADLesserDataCaseRegarding> nameLesser(ADLesserDataCaseRegarding(true));
    struct SColumn
    {
        std::int32_t id;
        const wchar_t* title;
        std::uint32_t width;
        const KezAD::ADLesserBase& lesser;
    };
    const SColumn definitions[] = {
        {CRowFiles::eColName, L"File", 200, nameLesser},
        {CRowFiles::eColUUID, L"UUID", 230, KezAD::GetPlainLesser()},
    };
    for (const SColumn& definition : definitions) {
        SVListCtrlColumn column;
        column.m_iId = definition.id;
        column.m_strName = definition.title;
        column.m_uiWidth = definition.width;
        column.m_ValueText = SVListCtrlColumnADInfo(KezAD::GetPlainTexter(), nullTexter, L"N/A");
        column.m_ValueOrder = SVListCtrlColumnNullInfo(definition.lesser, nullLesser);
        columns.emplace_back(definition.id, column);
    }
}

bool CActionLogWorkerBaseRowFiles::GetColumnIds(CVListCtrl::ColumnSet& ids)
{
    ids.insert(CRowFiles::eColUUID);
    return true;
}

CRowFiles* CActionLogWorkerBaseRowFiles::CreateEntryRow(const CRow* row)
{
    const auto* file = dynamic_cast<const CRowFiles*>(row);
    if (!file)
        return nullptr;
    const std::uint64_t size = file->HasColumn(CRowFiles::eColSizeAndType) ? file->GetSizeAndType().m_ui64Size : 0;
    const unsigned short type = file->HasColumn(CRowFiles::eColType) ? file->GetType() : CRowFiles::kTypeNone;
    const std::wstring name = file->HasColumn(CRowFiles::eColName) ? file->GetName().GetText() : std::wstring();
    return new CRowFiles(file->GetServerIndex(), file->GetUUID(), name, type, size, false);
}

int CActionLogWorkerBaseRowFiles::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    if (!window || GetSourceServerId() == 0 || GetSourceServerId() == kNoServer || items.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Nothing to prepare for the action log!", true);
    const unsigned total = static_cast<unsigned>(std::min<std::size_t>(items.size(), UINT_MAX));
    ShowProgress(L"Preparing items for adding to the Action Log...", total);
    std::vector<CRow*> entries;
    entries.reserve(items.size());
    bool stopped = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        UpdatePreparingItemLine(i + 1, items.size(), 100);
        CRowFiles* entry = items[i] ? CreateEntryRow(items[i]) : nullptr;
        if (!entry) {
            stopped = true;
            break;
        }
        entries.push_back(entry);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::size_t>(i + 1, INT_MAX)));
    }
    HideProgress();
    if (stopped || !window) {
        for (CRow* entry : entries)
            delete entry;
        return eNotPrepared;
    }
    window->AddEntries(std::move(entries));
    return eAdded;
}

bool CActionLogWorkerBaseRowFiles::CollectSelectedRowsWaiting(CVListCtrl* list, int startIndex,
                                                              std::vector<CRow*>& rows)
{
    CWaitCursor wait;
    return CollectSelectedRows(list, startIndex, rows);
}

bool CActionLogWorkerBaseRowFiles::CollectSelectedRows(CVListCtrl* list, int startIndex, std::vector<CRow*>& rows)
{
    if (!list)
        return false;
    int index = startIndex < 0 ? list->GetNextItem(-1, LVNI_SELECTED) : startIndex;
    if (index < 0)
        return false;
    if (static_cast<std::size_t>(index) >= list->GetRowCount()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The start index lies past the end of the list!", true);
        return false;
    }
    while (index >= 0) {
        if (static_cast<std::size_t>(index) >= list->GetRowCount())
            break;
        if (CRow* row = list->GetRowAt(static_cast<std::uint64_t>(index)))
            rows.push_back(row);
        index = list->GetNextItem(index, LVNI_SELECTED);
    }
    return !rows.empty();
}

bool CActionLogWorkerBaseRowFiles::IsOwnFilesObject(const ClipboardUtility::CClipboardKezFiles& object) const
{
    if (object.IsArchive() || object.GetCountWithoutUUID() != 0)
        return false;
    CKezDbServers* servers = CKezDbServers::GetInstance();
    return servers && servers->GetServerIdByName(object.GetSourceText()) == GetSourceServerId();
}

std::wstring CActionLogWorkerBaseRowFiles::GetAddItemsText(std::uint64_t count, const std::wstring* name)
{
    if (count == 1 && name)
        return L"Add '" + *name + L"'";
    return L"Add " + KezUtilities::FormatNumber(count) + L" items";
}

bool CActionLogWorkerBaseRowFiles::CanAcceptData(bool fromDrag, COleDataObject* data)
{
    if (fromDrag) {
        // Decoded once per drag: every later drag event answers from the cache.
        if (!m_DragCache.LoadHeader(data) || m_DragCache.GetHeaderFlag(data) || !m_DragCache.ResolveSourceServer(data))
            return false;
        m_DragCache.GetObjectMix(data);
        return m_DragCache.GetSourceServerId() == GetSourceServerId() && m_DragCache.GetCountWithoutUUID() == 0;
    }
    COleDataObject clipboard;
    if (!clipboard.AttachClipboard())
        return false;
    ClipboardUtility::CClipboardKezFiles header;
    return ClipboardUtility::ReadKezObjectHeaderFromClipboard(clipboard, header, true) && IsOwnFilesObject(header);
}

void CActionLogWorkerBaseRowFiles::AddItemsFromData(bool usePendingRows, COleDataObject* data)
{
    if (!IsServerConnected(GetSourceServerId())) {
        AfxMessageBox(GetServerGoneText(GetSourceServerId()).c_str(), MB_OK | MB_ICONINFORMATION);
        // The drop menu's choice ends the drop either way.
        if (usePendingRows)
            ClearPendingItems();
        return;
    }
    if (usePendingRows && !GetPendingRows().empty()) {
        const std::vector<CRow*> rows = GetPendingRows();
        AddToActionLog(rows);
        ClearPendingItems();
        return;
    }
    COleDataObject clipboard;
    COleDataObject* source = data;
    if (!source || !source->IsAttached()) {
        if (clipboard.AttachClipboard())
            source = &clipboard;
        else
            source = nullptr;
    }
    // The header's counts come from whoever put the object there; the rows must bear them out.
    ClipboardUtility::CClipboardKezFiles object;
    if (source && ClipboardUtility::ReadFromClipboard(*source, object, usePendingRows) && IsOwnFilesObject(object) &&
        kez::explore::AreServerObjects(object.GetRows()))
        AddToActionLog(object.GetRows());
    if (usePendingRows)
        ClearPendingItems();
}

void CActionLogWorkerBaseRowFiles::FillContextMenu(CMenu* menu, CDlgActionLog* window, void*)
{
    if (!menu || !window)
        return;
    if (menu->GetMenuItemCount() > 0)
        menu->AppendMenu(MF_SEPARATOR);
    const bool available = IsServerConnected(GetSourceServerId());
    if (window->GetParams().m_bReuse && window->GetParams().m_bAcceptDrops && CanAddItems()) {
        COleDataObject clipboard;
        ClipboardUtility::CClipboardKezFiles header;
        if (clipboard.AttachClipboard() &&
            ClipboardUtility::ReadKezObjectHeaderFromClipboard(clipboard, header, true) && !header.IsArchive() &&
            header.GetCount() > 0) {
            ClipboardUtility::CClipboardKezFiles whole;
            const CRowFiles* first = nullptr;
            if (header.GetCount() == 1 && ClipboardUtility::ReadFromClipboard(clipboard, whole, true) &&
                whole.GetRows().size() == 1)
                first = dynamic_cast<const CRowFiles*>(whole.GetRows().front());
            const std::wstring name = first ? first->GetName().GetText() : std::wstring();
            std::wstring text = GetAddItemsText(header.GetCount(), first ? &name : nullptr);
            bool enabled = true;
            if (!available) {
                text += L" (Server not available anymore!)";
                enabled = false;
            } else if (!IsOwnFilesObject(header)) {
                text += L" (Not the same server!)";
                enabled = false;
            }
            text += L"\tCtrl+V";
            menu->AppendMenu(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), kCommandPaste, text.c_str());
            menu->AppendMenu(MF_SEPARATOR);
        }
    }
    const CDlgActionLog::CRowForActionLog* focused = FocusedEntry(*window);
    const auto* row = focused ? dynamic_cast<const CRowFiles*>(focused->GetItem()) : nullptr;
    std::wstring text = row ? L"Properties of '" + NameOf(*row) + L"' ..." : std::wstring(L"Properties...");
    bool enabled = focused != nullptr;
    if (!available) {
        text += L" (Server not available anymore!)";
        enabled = false;
    }
    menu->AppendMenu(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), kCommandProperties, text.c_str());
    if (enabled)
        menu->SetDefaultItem(kCommandProperties);
}

void CActionLogWorkerBaseRowFiles::ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window)
{
    if (!commandId || *commandId != kCommandProperties) {
        CActionLogWorkerBaseForOneSourceServer::ExecuteContextMenuCommand(commandId, window);
        return;
    }
    if (window)
        ShowPropertiesOfFocusedEntry(*window);
}

void CActionLogWorkerBaseRowFiles::ShowPropertiesOfFocusedEntry(CDlgActionLog& window)
{
    const CDlgActionLog::CRowForActionLog* entry = FocusedEntry(window);
    if (!entry)
        return;
    const auto* row = dynamic_cast<const CRowFiles*>(entry->GetItem());
    if (!row || row->GetServerIndex() == 0) {
        AfxMessageBox(
            L"Sorry,\nthe properties for this object cannot be shown.\nReason: Server could not be evaluated.", MB_OK);
        return;
    }
    // The sheet keeps copies of its rows; the entry stays the window's.
    CRowFiles properties(*row);
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowPropertiesOfRow(&window, &properties);
}

void CActionLogWorkerBaseRowFiles::ResetDragCache(COleDataObject*)
{
    m_DragCache.Reset();
}

void CActionLogWorkerBaseRowFiles::ClearPendingItems()
{
    const bool hadRows = !GetPendingRows().empty();
    CActionLogWorkerBaseForOneSourceServer::ClearPendingItems();
    // A right-button drag left its files on the clipboard.
    if (!hadRows)
        ClipboardUtility::EmptyClipboardOfDraggedFiles();
}

DROPEFFECT CActionLogWorkerBaseRowFiles::OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT, DROPEFFECT, CPoint)
{
    CDlgActionLog* log = GetWindow();
    if (log && window && data && window->GetParent() == log && m_DragCache.LoadHeader(data) &&
        !m_DragCache.GetHeaderFlag(data) && m_DragCache.GetCount(data) != 0) {
        if (GetDropTarget().GetDropState().m_bRightButtonDrag) {
            DropWithRightButton(*log, data);
        } else if (!IsServerConnected(GetSourceServerId())) {
            AfxMessageBoxNonBlocking(GetServerGoneText(GetSourceServerId()), MB_ICONINFORMATION, GetApplicationName());
        } else if (CanPaste(true, data)) {
            // The header comes from the drag source; the rows must bear it out.
            const std::vector<CRow*>& rows = m_DragCache.LoadAll(data);
            if (kez::explore::AreServerObjects(rows))
                AddToActionLog(rows);
        }
    }
    m_DragCache.Reset();
    return DROPEFFECT_NONE;
}

bool CActionLogWorkerBaseRowFiles::GetDropMenuEntry(COleDataObject* data, std::wstring& text, bool& enabled)
{
    const std::uint64_t count = m_DragCache.GetCount(data);
    std::wstring name;
    if (count == 1) {
        const std::vector<CRow*>& rows = m_DragCache.LoadContents(data);
        const auto* first = rows.empty() ? nullptr : dynamic_cast<const CRowFiles*>(rows.front());
        if (!first)
            return false;
        name = first->GetName().GetText();
    }
    text = GetAddItemsText(count, count == 1 ? &name : nullptr) + L" here";
    enabled = false;
    if (!m_DragCache.HasServer(data))
        text += L" (Server not available anymore!)";
    else if (m_DragCache.GetSourceServerId() != GetSourceServerId())
        text += L" (Not the same server!)";
    else
        enabled = true;
    return true;
}

void CActionLogWorkerBaseRowFiles::DropWithRightButton(CDlgActionLog& window, COleDataObject* data)
{
    std::wstring text;
    bool enabled = false;
    if (!GetDropMenuEntry(data, text, enabled))
        return;
    CMenuRightDrag menu;
    if (!menu.Create({{kCommandAddPending, text}, {0, std::wstring()}, {kCommandCancelPending, L"Cancel"}}))
        return;
    if (!enabled)
        menu.GrayItem(kCommandAddPending);
    menu.SetDefaultItem(kCommandAddPending);
    // The dragged files render on the clipboard, so no rows are kept for the menu: the
    // earlier drop's rows go without touching the clipboard.
    CActionLogWorkerBaseForOneSourceServer::ClearPendingItems();
    UINT chosen =
        menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, kez::explore::GetDropCursorPosition(), &window);
    // A menu closed without a choice cancels like "Cancel" does.
    if (chosen != kCommandAddPending || menu.IsItemGrayed(chosen))
        chosen = kCommandCancelPending;
    window.PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
}
