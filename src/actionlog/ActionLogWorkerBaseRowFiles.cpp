/*
 * Supplies the file-row part of an action log worker for one source server: the list's columns,
 * the log's own copies of file rows, and pasting through the clipboard or the context menu. Pasted
 * files pass IsOwnFilesObject, then AddToActionLog, which ends in PrepareAddToActionLog, where the
 * copies are made and handed to the window. The source server ties these together: only files of
 * that server are accepted, and it must still be connected when items are added.
 */
#include "actionlog/ActionLogWorkerBaseRowFiles.h"
#include "abstractdata/ADPolicies.h"
#include "abstractdata/RowFiles.h"
#include "actionlog/DlgActionLog.h"
#include "controls/ClipboardObjects.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Ole.h"
#include "platform/win/MessageBox.h"
#include "servers/KezDbServers.h"
#include "utilities/KezDebug.h"

#include <climits>

// Passing the clipboard format on is what lets the base class's CanPaste accept a paste that is
// not a drag.
CActionLogWorkerBaseRowFiles::CActionLogWorkerBaseRowFiles(std::wstring workerName, std::wstring logSubFolder,
                                                           std::wstring fileNamePart, std::uint16_t serverId)
    : CActionLogWorkerBaseForOneSourceServer(std::move(workerName), std::move(logSubFolder), std::move(fileNamePart),
                                             serverId,
                                             static_cast<std::uint16_t>(ClipboardUtility::GetFormatKezFiles()))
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
    // One entry makes one list column. The table holds the lessers by reference, so nameLesser has
    // to be declared before it and live as long.
    const SColumn definitions[] = {
        {CRowFiles::eColName, L"File", 200, nameLesser},
        {CRowFiles::eColUUID, L"UUID", 230, KezAD::GetPlainLesser()},
    };
    for (const SColumn& definition : definitions) {
        SVListCtrlColumn column;
        column.m_iId = definition.id;
        column.m_strName = definition.title;
        column.m_uiWidth = definition.width;
        // A null value is shown as "N/A" and sorted by its own lesser.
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

// Builds a new row that the caller must delete or pass on; null when the row is not a file row.
// Optional columns get defaults: without eColSizeAndType the size is 0, without eColName the name
// is empty. Server index and UUID are read unchecked, so the source row must have them.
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
    // The count is capped at UINT_MAX, as the progress window takes an unsigned total.
    const unsigned total = static_cast<unsigned>(std::min<std::size_t>(items.size(), UINT_MAX));
    ShowProgress(L"Preparing items for adding to the Action Log...", total);
    std::vector<CRow*> entries;
    entries.reserve(items.size());
    bool stopped = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (IsProgressShown() && IsProgressUpdateDue(static_cast<unsigned>(i + 1), 100, 1))
            SetProgressLine(L"Preparing item " + std::to_wstring(i + 1) + L" of " + std::to_wstring(items.size()));
        CRowFiles* entry = items[i] ? CreateEntryRow(items[i]) : nullptr;
        // All or nothing: if the third of five items is null or no file row, the two entries
        // already made are deleted below and eNotPrepared is returned.
        if (!entry) {
            stopped = true;
            break;
        }
        entries.push_back(entry);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::size_t>(i + 1, INT_MAX)));
    }
    // Hiding is enough here, since AddToActionLog closes the window after this method returns.
    HideProgress();
    if (stopped || !window) {
        for (CRow* entry : entries)
            delete entry;
        return eNotPrepared;
    }
    // The log receives the copies; the rows in items stay with the caller.
    window->AddEntries(std::move(entries));
    return eAdded;
}

bool CActionLogWorkerBaseRowFiles::CollectSelectedRows(CVListCtrl* list, int startIndex, std::vector<CRow*>& rows)
{
    if (!list)
        return false;
    // A negative start means the first selected row. With rows 2, 5 and 9 selected, -1 collects
    // all three and 5 collects 5 and 9. A start of 0 or more is taken even if that row is not
    // selected.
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
        // The search begins after index, so a row is not found twice, and -1 at the end stops the
        // loop.
        index = list->GetNextItem(index, LVNI_SELECTED);
    }
    return !rows.empty();
}

bool CActionLogWorkerBaseRowFiles::IsOwnFilesObject(const ClipboardUtility::CClipboardKezFiles& object) const
{
    // One file without a UUID rejects the whole object, because entries are created from the UUID.
    if (object.IsArchive() || object.GetCountWithoutUUID() != 0)
        return false;
    CKezDbServers* servers = CKezDbServers::GetInstance();
    // The object names its server by text, so the name is first turned into an id and then
    // compared.
    return servers && servers->GetServerIdByName(object.GetSourceText()) == GetSourceServerId();
}

bool CActionLogWorkerBaseRowFiles::CanAcceptData(bool fromDrag, COleDataObject*)
{
    // Drops onto the log are not taken yet.
    if (fromDrag)
        return false;
    COleDataObject clipboard;
    if (!clipboard.AttachClipboard())
        return false;
    ClipboardUtility::CClipboardKezFiles header;
    // The header is enough for this decision; the rows are read later, in AddItemsFromData.
    return ClipboardUtility::ReadKezObjectHeaderFromClipboard(clipboard, header, true) && IsOwnFilesObject(header);
}

void CActionLogWorkerBaseRowFiles::AddItemsFromData(bool usePendingRows, COleDataObject* data)
{
    if (!IsServerConnected(GetSourceServerId())) {
        AfxMessageBox(GetServerGoneText(GetSourceServerId()).c_str(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Sources are tried in this order: pending rows if asked for and present, then the given data
    // object if attached, then the clipboard.
    if (usePendingRows && !GetPendingRows().empty()) {
        // Copies the pointers, not the rows. ClearPendingItems may delete the rows afterwards
        // because the log holds its own copies.
        const std::vector<CRow*> rows = GetPendingRows();
        AddToActionLog(rows);
        ClearPendingItems();
        return;
    }
    COleDataObject clipboard;
    COleDataObject* source = data;
    if (!source || !source->IsAttached()) {
        if (!clipboard.AttachClipboard())
            return;
        source = &clipboard;
    }
    ClipboardUtility::CClipboardKezFiles object;
    // The ownership test is repeated on the object just read, since the clipboard can have changed
    // since CanPaste looked at it.
    if (ClipboardUtility::ReadFromClipboard(*source, object, usePendingRows) && IsOwnFilesObject(object) &&
        !object.GetRows().empty())
        AddToActionLog(object.GetRows());
    if (usePendingRows)
        ClearPendingItems();
}

void CActionLogWorkerBaseRowFiles::FillContextMenu(CMenu* menu, CDlgActionLog* window, void*)
{
    if (!menu || !window)
        return;
    // Separates these entries from ones already there; an empty menu gets no leading line.
    if (menu->GetMenuItemCount() > 0)
        menu->AppendMenu(MF_SEPARATOR);
    const bool available = IsServerConnected(GetSourceServerId());
    if (window->GetParams().m_bReuse && window->GetParams().m_bAcceptDrops && CanAddItems()) {
        COleDataObject clipboard;
        ClipboardUtility::CClipboardKezFiles header;
        // An archive or an empty object gives no entry at all, while files of another server give
        // a greyed one that states the reason.
        if (clipboard.AttachClipboard() &&
            ClipboardUtility::ReadKezObjectHeaderFromClipboard(clipboard, header, true) && !header.IsArchive() &&
            header.GetCount() > 0) {
            std::wstring text;
            ClipboardUtility::CClipboardKezFiles whole;
            // The rows are read only for a single item, to show its name: "Add 'a.txt'", but "Add
            // 3 items" for three. If that read fails, the counted text is used.
            if (header.GetCount() == 1 && ClipboardUtility::ReadFromClipboard(clipboard, whole, true) &&
                whole.GetRows().size() == 1 && dynamic_cast<const CRowFiles*>(whole.GetRows().front()))
                text = L"Add '" + static_cast<const CRowFiles*>(whole.GetRows().front())->GetName().GetText() + L"'";
            else
                text = L"Add " + std::to_wstring(header.GetCount()) + L" items";
            bool enabled = true;
            // A lost connection is reported before a wrong server, so the text carries one reason
            // at most.
            if (!available) {
                text += L" (Server not available anymore!)";
                enabled = false;
            } else if (!IsOwnFilesObject(header)) {
                text += L" (Not the same server!)";
                enabled = false;
            }
            // In a Windows menu the text after the tab is shown as the shortcut; it does not
            // itself bind the key.
            text += L"\tCtrl+V";
            menu->AppendMenu(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), kCommandPaste, text.c_str());
            menu->AppendMenu(MF_SEPARATOR);
        }
    }
    // The property sheets are not there yet: the entry stays disabled and says so.
    menu->AppendMenu(MF_STRING | MF_GRAYED, kCommandProperties, L"Properties... (not available yet)");
}

void CActionLogWorkerBaseRowFiles::ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window)
{
    // Handled here so that the id does not reach the base class; other ids, and null, are passed
    // on.
    if (commandId && *commandId == kCommandProperties)
        return;
    CActionLogWorkerBaseForOneSourceServer::ExecuteContextMenuCommand(commandId, window);
}
