/*
 * Turns dropped or pasted files into rows for the action log window and supplies the columns that
 * show them. A left-button drop or a paste goes straight to AddToActionLog; a right-button drop
 * parks clones in the pending rows, and the command posted from its menu settles what becomes of
 * them. Entries made by CreatePreparedItem hold raw pointers into trees kept in m_mapFileTrees, so
 * a tree must outlive its entries. SealFileTrees moves the trees aside after a hand-over instead
 * of destroying them.
 */
#include "gui/actionlog/ActionLogWorkerBaseExternalFiles.h"

#include "base/abstractdata/ADTexterOrLesserDataFileManagerFileInfo.h"
#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowExternalFileManaged.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/explore/drops/RightDragMenu.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Ole.h"

namespace {

// A vector of derived pointers does not convert to a vector of base pointers, so a new vector is
// built. Only the pointers are copied: both vectors name the same rows, and ownership does not
// change.
std::vector<CRow*> AsRows(const std::vector<CRowExternalFile*>& files)
{
    return {files.begin(), files.end()};
}

} // namespace

CActionLogWorkerBaseExternalFiles::CActionLogWorkerBaseExternalFiles(std::wstring workerName, std::wstring logSubFolder,
                                                                     std::wstring fileNamePart, std::uint16_t serverId)
    : CActionLogWorkerBaseForOneSourceServer(std::move(workerName), std::move(logSubFolder), std::move(fileNamePart),
                                             serverId, static_cast<std::uint16_t>(CF_HDROP))
{
}

// The entries are the derived worker's to copy: a copy sharing them would free them twice.
CActionLogWorkerBaseExternalFiles::CActionLogWorkerBaseExternalFiles(const CActionLogWorkerBaseExternalFiles& other)
    : CActionLogWorkerBaseForOneSourceServer(other), m_mapFileTrees(other.m_mapFileTrees),
      m_vecSealedFileTrees(other.m_vecSealedFileTrees), m_strRoot(other.m_strRoot)
{
}

// The prepared entries are raw pointers and are not deleted here; a derived worker has to destroy
// its own in its destructor, which runs first, while the trees still exist.
CActionLogWorkerBaseExternalFiles::~CActionLogWorkerBaseExternalFiles() = default;

CRowExternalFileManaged* CActionLogWorkerBaseExternalFiles::CreatePreparedItem(const std::wstring& fullPath,
                                                                               const std::uint64_t* size)
{
    // The root keeps its trailing slash: "/a/b/c.txt" has its last slash at index 4, so the root
    // is "/a/b/". A bare "c.txt" has no slash and gives null.
    const std::size_t slash = fullPath.rfind(L'/');
    if (slash == std::wstring::npos)
        return nullptr;
    const std::wstring root = fullPath.substr(0, slash + 1);
    // operator[] inserts an empty pointer for a new folder, which the next check fills. Holding a
    // reference means the new tree lands in the map itself, and later files of the same folder
    // share it.
    std::shared_ptr<CFileManager>& tree = m_mapFileTrees[root];
    if (!tree)
        tree = std::make_shared<CFileManager>(root, L'/');
    const CFileManagerFile* file = tree->AddFile(fullPath).first;
    if (!file)
        return nullptr;
    // The entry gets the bare tree pointer, not a share of it, so it stays valid only while this
    // worker keeps the tree in the map or among the sealed ones.
    auto* entry = new CRowExternalFileManaged(CFileManagerFileInfo{tree.get(), file}, size);
    m_vecPreparedEntries.push_back(entry);
    return entry;
}

void CActionLogWorkerBaseExternalFiles::SealFileTrees()
{
    // Moving the shared pointers leaves the trees at their addresses, so entries already handed
    // over still point to them. The map then holds only empty pointers and is cleared; the next
    // file in "/a/b/" gets a second, separate tree for that folder.
    for (auto& [root, tree] : m_mapFileTrees)
        m_vecSealedFileTrees.push_back(std::move(tree));
    m_mapFileTrees.clear();
}

void CActionLogWorkerBaseExternalFiles::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    using Data = ADTexterOrLesserDataFileManagerFileInfo;
    struct SColumn
    {
        std::int32_t id;
        const wchar_t* title;
        std::uint32_t width;
        std::uint32_t kind;
    };
    static constexpr SColumn kColumns[] = {
        {CRowExternalFileManaged::eColFileView1, L"Path", 200, Data::eFolder},
        {CRowExternalFileManaged::eColFileView2, L"Name", 100, Data::eName},
        {CRowExternalFileManaged::eColFileView3, L"Type", 40, Data::eExtension},
    };
    // One kind drives both the text and the sort order of a column, so sorting follows what is
    // shown. The id is stored in the column and also used as its key, and the two must agree.
    for (const SColumn& definition : kColumns) {
        SVListCtrlColumn column;
        column.m_iId = definition.id;
        column.m_strName = definition.title;
        column.m_uiWidth = definition.width;
        column.m_uiAlignment = SVListCtrlColumn::kAlignLeft;
        column.m_ValueText = SVListCtrlColumnADInfo(ADTexter<CFileManagerFileInfo, Data>(Data(definition.kind)),
                                                    KezAD::ADTexterNull(L"N/A"), L"N/A");
        column.m_ValueOrder = SVListCtrlColumnNullInfo(ADLesser<CFileManagerFileInfo, Data>(Data(definition.kind)),
                                                       KezAD::ADLesserNullGlobalDefault());
        columns.emplace_back(definition.id, column);
    }
}

std::wstring CActionLogWorkerBaseExternalFiles::GetDropMenuText(const std::vector<CRowExternalFile*>& files)
{
    // Any count but one gives the number, so three files read "Add 3 items here". A single file is
    // named by its full path, as in "Add '/a/b.txt' here".
    if (files.size() != 1)
        return L"Add " + std::to_wstring(files.size()) + L" items here";
    if (!files.front()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A dropped file is no external file!", true);
        return L"Add 1 items here";
    }
    return L"Add '" + files.front()->GetFullPath() + L"' here";
}

void CActionLogWorkerBaseExternalFiles::AddItemsFromData(bool usePendingRows, COleDataObject*)
{
    // The server may have gone between the drop and the menu command. The pending clones are
    // cleared as well, or they would linger after a command that can no longer use them.
    if (!IsServerConnected(GetSourceServerId())) {
        AfxMessageBox(L"Sorry, the server is not available anymore!", MB_OK | MB_ICONINFORMATION);
        if (usePendingRows)
            ClearPendingItems();
        return;
    }
    if (usePendingRows) {
        if (GetPendingRows().empty()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No pending rows to add!", true);
            return;
        }
        // This copies the list, not the rows, so the loop over it is unaffected if the pending
        // list changes during the adding. The rows must live until AddToActionLog returns, hence
        // the clearing afterwards.
        const std::vector<CRow*> rows = GetPendingRows();
        AddToActionLog(rows);
        ClearPendingItems();
        return;
    }
    // The data object passed in is ignored; without pending rows the files come from the
    // clipboard, attached afresh here.
    COleDataObject clipboard;
    if (!clipboard.AttachClipboard())
        return;
    ClipboardUtility::CClipboardExternalFiles object;
    if (ClipboardUtility::ReadFromClipboard(clipboard, object, true))
        AddToActionLog(AsRows(object.GetRows()));
}

// Each path returns DROPEFFECT_NONE, even after files were added. A source told of a move would be
// entitled to delete its originals.
DROPEFFECT CActionLogWorkerBaseExternalFiles::OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT, DROPEFFECT, CPoint)
{
    CDlgActionLog* log = GetWindow();
    // A null window fails the cast, so GetParent is not reached for it. Only a list that is a
    // direct child of this worker's window takes drops.
    if (!log || !data || !dynamic_cast<CVListCtrl*>(window) || window->GetParent() != log)
        return DROPEFFECT_NONE;
    ClipboardUtility::CClipboardExternalFiles object;
    if (!ClipboardUtility::ReadFromDataObject(*data, object, true))
        return DROPEFFECT_NONE;
    if (!GetDropTarget().GetDropState().m_bRightButtonDrag) {
        AddToActionLog(AsRows(object.GetRows()));
        return DROPEFFECT_NONE;
    }
    // Rows left from an earlier right-button drop would otherwise be added together with the new
    // ones.
    ClearPendingItems();
    // The command is handled after this function has returned and the local object is gone, so the
    // pending rows need clones of their own.
    for (const CRowExternalFile* file : object.GetRows())
        GetPendingRows().push_back(file->Clone());
    CMenuRightDrag menu;
    if (!menu.Create({{kCommandAddPending, GetDropMenuText(object.GetRows())},
                      {0, std::wstring()},
                      {kCommandCancelPending, L"Cancel"}})) {
        ClearPendingItems();
        return DROPEFFECT_NONE;
    }
    menu.SetDefaultItem(kCommandAddPending);
    UINT chosen =
        menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, kez::explore::GetDropCursorPosition(), log);
    // A menu closed without a choice cancels like "Cancel" does.
    if (chosen != kCommandAddPending)
        chosen = kCommandCancelPending;
    // Posting queues the command, so the adding runs after the drop has returned to its source
    // rather than inside the drag-and-drop call.
    log->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return DROPEFFECT_NONE;
}
