/*
 * Names rows in place: a label edit is started on a list row, and the typed text is checked and
 * then renames an object or creates a project or folder on the server. A new project or folder
 * begins as a placeholder row with server index 0 and a null UUID, and nothing is added on the
 * server until its edit ends with Enter. The begin handler stores the row's server index, UUID and
 * first name, and the end handler uses them to find the row again. A refused name posts a message
 * that reopens the edit, and m_bReEditPending carries that state from one edit to the next.
 */
#include "gui/explore/list/ExploreView.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/TextValidators.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/explore/list/ExploreListChangesApply.h"
#include "gui/platform/ui/WinApp.h"

#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "gui/controls/ContainerType.h"

#include <QWidget>

#include <chrono>

namespace {

// Names tried for a new project or folder before the proposal gives up and lets the
// user pick one: a server that answers every name as taken must not hang the console.
constexpr int kMaxNameProposals = 10000;
// Passed as the type in name lookups where projects and folders must both count, since the two
// share one set of names within a container.
constexpr unsigned int kAnyContainer = 3;

constexpr const wchar_t* kEmptyName = L"The name must not be empty!";
constexpr const wchar_t* kInvalidName =
    L"This is not a valid name for the Database!\nA corrected version of the name you entered will be proposed "
    L"now!\n(All invalid characters will be replaced by '_'!)";

void ShowError(const std::wstring& text)
{
    // Without a main window the box is shown with no owner.
    CWnd* main = AfxGetMainWnd();
    ::MessageBoxW(main ? main->GetSafeHwnd() : nullptr, text.c_str(), L"Error", MB_OK | MB_ICONEXCLAMATION);
}

// "project" or "folder" for the type of the container the list shows.
std::wstring KindOfContainer(const CKezDbServer& server, const CUUID& folder)
{
    // Whatever is not a project is called a folder.
    return server.GetType(folder) == CRowFiles::kTypeProject ? L"project" : L"folder";
}

} // namespace

// ---- Starting an edit ----

std::wstring CVExploreView::ProposeNewName(bool project)
{
    const std::wstring base = project ? L"New_Project" : L"New_Folder";
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(m_uiCurrentServer);
    if (!server)
        return base;
    std::wstring name = base;
    // The first pass tests the bare name, so the suffix lags one behind n: with New_Folder and
    // New_Folder(1) taken, the third pass tests New_Folder(2) and returns it. Each pass costs one
    // server lookup.
    for (int n = 1; n <= kMaxNameProposals; ++n) {
        if (server->GetUuid(m_uuidCurrentFolder, kez::utils::WideToUtf8(name).c_str(), kAnyContainer).IsNull())
            return name;
        name = base + L"(" + std::to_wstring(n) + L")";
    }
    // The bare name is returned although it was found taken. That does no harm, because EndCreate
    // looks the name up again before adding anything.
    return base;
}

// Builds both the placeholder and the final row. The columns for creation date, owner and access
// rights are left to the callers, because the placeholder has no values for them while a created
// object has a date and an owner.
std::unique_ptr<CRowFilesForVListCtrlIIS> CVExploreView::CreateRowForFolderOrProject(std::uint16_t serverId,
                                                                                     bool project,
                                                                                     const std::wstring& name,
                                                                                     const CUUID& uuid)
{
    auto row = std::make_unique<CRowFilesForVListCtrlIIS>(
        serverId, uuid, name, project ? CRowFiles::kTypeProject : CRowFiles::kTypeFolder, 0, false);
    row->AddNullColumn<CTimeVQZA>(CRowFiles::eColDateModified);
    row->AddNullColumn<unsigned short>(CRowFiles::eColModifiedBy);
    row->AddNullColumn<unsigned short>(CRowFiles::eColCheckedOutBy);
    row->AddNullColumn<unsigned short>(CRowFiles::eColLockedBy);
    row->AddKeywordCount();
    row->AddNullColumn<unsigned int>(CRowFiles::eColKeywords);
    row->AddFolderLinks();
    row->AddFileLinks();
    row->AddReferences();
    row->AddChecksum();
    row->AddNullColumn<CTimeVQZA>(CRowFiles::eColExpirationDate);
    row->SetImage(project ? 2 : 1);
    row->SetImageSmall(project ? 18 : 6);
    return row;
}

void CVExploreView::NewFolderOrProject(bool project)
{
    // Index 0 marks placeholder rows, so it cannot stand for a connected server here.
    if (m_uiCurrentServer == 0 || !IsAnythingLoaded() || !m_LcFoldersAndFiles.GetSafeHwnd())
        return;
    if (project && m_bFolderIsPlainFolder) {
        AfxMessageBox(L"It is not allowed to create a project within a folder.", MB_OK);
        return;
    }
    // Server index 0 is what OnEndlabeleditLcFoldersAndFiles later tests to choose between
    // creating and renaming.
    std::unique_ptr<CRowFilesForVListCtrlIIS> row =
        CreateRowForFolderOrProject(0, project, ProposeNewName(project), CUUID());
    row->AddNullColumn<CTimeVQZA>(CRowFiles::eColDateCreated);
    row->AddNullColumn<unsigned short>(CRowFiles::eColOwner);
    row->AddNullColumn<unsigned short>(CRowFiles::eColAccessRights);
    if (!m_LcFoldersAndFiles.AddRow(row.get(), /*updateCount=*/true, /*allowScroll=*/false, /*invalidateAll=*/false))
        return;
    // The list has taken the row over. On the failure path above, the unique_ptr still owns it and
    // frees it.
    row.release();
    // The new row is expected at the last index, so the list must not be sorted between AddRow and
    // this call.
    StartLabelEdit(static_cast<int>(m_LcFoldersAndFiles.GetRowCount()) - 1);
}

bool CVExploreView::EditLabelOfSelection()
{
    if (!m_LcFoldersAndFiles.GetSafeHwnd() || m_LcFoldersAndFiles.GetSelectedCount() != 1)
        return false;
    return StartLabelEdit(m_LcFoldersAndFiles.GetNextItem(-1, LVNI_SELECTED));
}

bool CVExploreView::StartLabelEdit(int item)
{
    // GetNextItem gives -1 when it finds no row, and that value ends here.
    if (item < 0)
        return false;
    // A Win32 list view expects to have the focus before a label edit is opened, so the focus is
    // set first.
    if (QWidget* widget = m_LcFoldersAndFiles.GetWidget())
        widget->setFocus(Qt::OtherFocusReason);
    return m_LcFoldersAndFiles.EditLabel(item) != nullptr;
}

// Handles the message posted by ReopenLabelEdit, with the row index in wParam. A nonzero lParam is
// reported, but the edit is still attempted.
LRESULT CVExploreView::OnEditLabel(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    // Rows may have moved or gone since the edit was asked for again.
    const int item = m_bReEditPending ? FindLabelEditItem(static_cast<int>(wParam)) : static_cast<int>(wParam);
    // When no edit opens, no end notification will follow to clear the flag. Left set, it would
    // make the next edit of some other row keep the old m_strPreviousName.
    if (item < 0 || !StartLabelEdit(item))
        m_bReEditPending = false;
    return 0;
}

// Finds the row by server index and UUID, since indexes shift. If the edit began on row 7 and a
// row above it was removed, hint 7 no longer matches and the scan returns 6. A placeholder is
// found the same way, by index 0 and its null UUID. The result is -1 when the row is gone.
int CVExploreView::FindLabelEditItem(int hint) const
{
    const auto matches = [this](const CRowForVListCtrl* row) {
        // The cast yields null for a null row or one of another type, and such rows simply do not
        // match.
        const auto* file = dynamic_cast<const CRowFiles*>(row);
        return file && file->GetServerIndex() == m_uiLabelEditServer && file->GetUUID() == m_uuidLabelEdit;
    };
    const CVListCtrl& list = m_LcFoldersAndFiles;
    if (hint >= 0 && static_cast<std::size_t>(hint) < list.GetRowCount() &&
        matches(list.GetRowAt(static_cast<std::uint64_t>(hint))))
        return hint;
    const auto& rows = list.GetRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (matches(rows[i]))
            return static_cast<int>(i);
    return -1;
}

void CVExploreView::ReopenLabelEdit(int item)
{
    // Set before posting, so that the begin handler of the reopened edit keeps the first name. The
    // message is posted, not sent, so the current end notification can finish before a new edit
    // control is opened.
    m_bReEditPending = true;
    PostMessage(CLabelEdit::m_stcuiMessageIdEditLabel, static_cast<WPARAM>(item), 0);
}

void CVExploreView::OnBeginlabeleditLcFoldersAndFiles(NMHDR* pNMHDR, LRESULT* pResult)
{
    // Every edit may begin; the name is checked when it ends.
    if (pResult)
        *pResult = FALSE;
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(pNMHDR);
    const int item = info ? info->item.iItem : -1;
    if (item < 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    const auto* row = dynamic_cast<const CRowFiles*>(m_LcFoldersAndFiles.GetRowAt(static_cast<std::uint64_t>(item)));
    if (row) {
        m_uiLabelEditServer = row->GetServerIndex();
        m_uuidLabelEdit = row->GetUUID();
        // The first name survives retries. If A is changed to B and B is refused, the second edit
        // starts from a row showing B, yet Escape must bring back A.
        if (!m_bReEditPending)
            m_strPreviousName = row->GetName().GetText();
    } else {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    }
    // The subclassed control is what tells Enter from other endings. If attaching fails, the end
    // handler finds no attached window and drops the typed text.
    CEdit* edit = m_LcFoldersAndFiles.GetEditControl();
    if (!edit || m_LabelEdit.GetSubclassedWindow() || !m_LabelEdit.SubclassEdit(edit))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
}

// ---- Ending an edit ----

void CVExploreView::OnEndlabeleditLcFoldersAndFiles(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The row's name is set here, never by the list.
    if (pResult)
        *pResult = FALSE;
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(pNMHDR);
    const int edited = info ? info->item.iItem : -1;
    // Both facts are read before UnsubclassWindow, because afterwards GetSubclassedWindow can no
    // longer tell whether the edit was attached.
    const bool attached = m_LabelEdit.GetSubclassedWindow() != nullptr;
    const bool enter = attached && m_LabelEdit.EndedWithEnter();
    m_LabelEdit.UnsubclassWindow();
    m_bEnterEndedEdit = enter;
    if (edited < 0 || !attached) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        m_bReEditPending = false;
        return;
    }
    // A reload or a server's change may have moved the row or taken it away while it was
    // edited: the name goes to the row the edit began on, or nowhere.
    const int item = FindLabelEditItem(edited);
    if (item < 0) {
        m_bReEditPending = false;
        return;
    }
    auto* row = dynamic_cast<CRowFilesForVListCtrlIIS*>(m_LcFoldersAndFiles.GetRowAt(static_cast<std::uint64_t>(item)));
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        m_bReEditPending = false;
        return;
    }
    const bool placeholder = row->GetServerIndex() == 0;
    if (!enter || !info->item.pszText) {
        // Escape, or the focus went elsewhere: what was typed is dropped.
        m_bReEditPending = false;
        if (placeholder) {
            DeletePlaceholder(item);
        } else {
            // After a refused attempt the row may still show the refused or corrected text, so the
            // first name has to be put back explicitly.
            row->SetName(m_strPreviousName);
            RedrawRow(item);
        }
        return;
    }
    const std::wstring text(info->item.pszText);
    // True means the name was refused and the edit should reopen. EndCreate may delete the row, so
    // row must not be used after this call.
    const bool reEdit = placeholder ? EndCreate(*row, item, text) : EndRename(*row, item, text);
    if (reEdit)
        ReopenLabelEdit(item);
    else
        m_bReEditPending = false;
}

// Runs the local checks first and asks the server last. Returns true when the user should try
// another name, and false when the edit is over, whether renamed, unchanged or failed.
bool CVExploreView::EndRename(CRowFilesForVListCtrlIIS& row, int item, const std::wstring& text)
{
    if (text == m_strPreviousName) {
        // Back to the first name after a refused one: the row shows it again.
        if (m_bReEditPending) {
            row.SetName(text);
            RedrawRow(item);
        }
        return false;
    }
    if (text.empty()) {
        row.SetName(text);
        RedrawRow(item);
        ShowError(kEmptyName);
        return true;
    }
    std::wstring corrected;
    if (!kez::utils::IsValidDbName(text, CVDBConstants::eValidateName, &corrected)) {
        // The refused text stays visible behind the message box. The corrected name replaces it
        // once the box closes and becomes the starting text of the reopened edit.
        row.SetName(text);
        RedrawRow(item);
        ShowError(kInvalidName);
        row.SetName(corrected);
        RedrawRow(item);
        return true;
    }
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(m_uiCurrentServer);
    if (!server) {
        row.SetName(m_strPreviousName);
        RedrawRow(item);
        ShowError(L"The server is not available anymore!\nRenaming is not possible therefore.");
        return false;
    }
    const std::string name = kez::utils::WideToUtf8(text);
    CUUID uuid = row.GetUUID();
    const bool container = IsContainerType(row.GetType());
    // A name taken by the object itself (a change of letter case) is no conflict.
    const CUUID holder = server->GetUuid(m_uuidCurrentFolder, name.c_str(), container ? kAnyContainer : row.GetType());
    const bool taken = !holder.IsNull() && holder != uuid;
    const std::wstring what = container ? (row.GetType() == CRowFiles::kTypeProject ? L"project" : L"folder") : L"file";
    if (taken) {
        row.SetName(text);
        RedrawRow(item);
        if (container)
            ShowError(L"The " + what + L" could not be renamed!\nA folder/project '" + text +
                      L"' already exists in the current " + KindOfContainer(*server, m_uuidCurrentFolder) +
                      L"!\n\nPlease try with another name.");
        else
            ShowError(L"The file could not be renamed!\nA file with the name '" + text +
                      L"' already exists in the actual folder/project!\n\nPlease try with another name.");
        return true;
    }
    const bool renamed = container ? server->SetName(uuid, text) : server->SetName(m_uuidCurrentFolder, uuid, text);
    // A failure here ends the edit instead of reopening it, and the row returns to its first name.
    if (!renamed) {
        // The server's own reason, whatever the kind of object.
        const std::wstring error = CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false);
        row.SetName(m_strPreviousName);
        RedrawRow(item);
        ShowError(L"The " + what + L" could not be renamed!\n\nError:\n" + error);
        return false;
    }
    row.SetName(text);
    RedrawRow(item);
    // Comes last because it may sort the list, after which item could point to a different row.
    MarkRenamedRow(row);
    return false;
}

// Returns true to keep the placeholder for another try. Each path that returns false has removed
// the placeholder first.
bool CVExploreView::EndCreate(CRowFilesForVListCtrlIIS& row, int item, const std::wstring& text)
{
    // Read at the start because the row is destroyed with the placeholder, while the type is still
    // needed for the counters at the end.
    const bool project = row.GetType() == CRowFiles::kTypeProject;
    if (text.empty()) {
        row.SetName(text);
        RedrawRow(item);
        ShowAppMessageBox(kEmptyName, L"Error", MB_OK | MB_ICONEXCLAMATION, 0);
        return true;
    }
    std::wstring corrected;
    if (!kez::utils::IsValidDbName(text, CVDBConstants::eValidateName, &corrected)) {
        row.SetName(text);
        RedrawRow(item);
        ShowError(kInvalidName);
        row.SetName(corrected);
        RedrawRow(item);
        return true;
    }
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(m_uiCurrentServer);
    if (!server) {
        ShowError(L"The server is not available anymore!\nCreating a new project/folder is not possible therefore.");
        DeletePlaceholder(item);
        return false;
    }
    const std::string name = kez::utils::WideToUtf8(text);
    // Another user may have taken the name since it was proposed. Unlike in a rename, any holder
    // is a conflict, because the placeholder has no object of its own.
    if (!server->GetUuid(m_uuidCurrentFolder, name.c_str(), kAnyContainer).IsNull()) {
        row.SetName(text);
        RedrawRow(item);
        ShowError(std::wstring(L"The ") + (project ? L"project" : L"folder") +
                  L" could not be created!\nA folder/project '" + text + L"' already exists in the current " +
                  KindOfContainer(*server, m_uuidCurrentFolder) + L"!\n\nPlease try with another name.");
        return true;
    }
    const CUUID created = project ? server->AddProject(m_uuidCurrentFolder, name.c_str(), false, nullptr, nullptr, 0)
                                  : server->AddFolder(m_uuidCurrentFolder, name.c_str(), false, nullptr, nullptr);
    if (created.IsNull()) {
        ShowError(L"The folder/project could not be created!\n\nError:\n" +
                  CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false));
        DeletePlaceholder(item);
        return false;
    }
    // The object already exists on the server at this point, so only the row is dropped.
    if (!IsShowingProjectsAndFolders()) {
        DeletePlaceholder(item);
        AfxMessageBox(L"The new folder/project has been created.\nBut you cannot see it here because you've chosen to "
                      L"not show folders and projects in this view.",
                      MB_OK);
        return false;
    }
    // The server's notification of the new object then finds this row and only fills it.
    std::unique_ptr<CRowFilesForVListCtrlIIS> made =
        CreateRowForFolderOrProject(m_uiCurrentServer, project, text, created);
    // The time comes from the local clock, in whole seconds, and is not read back from the server.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    made->AddDateCreated(CTimeVQZA(now.count()));
    made->AddOwnedBy(static_cast<unsigned short>(server->GetUser().GetID()), false);
    made->AddNullColumn<unsigned short>(CRowFiles::eColAccessRights);
    made->SetOrAddFolderUUID(m_uuidCurrentFolder);
    // Removed before the new row is added and sorted, while item still refers to the placeholder.
    m_LcFoldersAndFiles.DeleteRowAt(static_cast<std::uint64_t>(item), true, false);
    // Kept because made gives up its pointer below, and the row must be found again after sorting.
    CRowFilesForVListCtrlIIS* shown = made.get();
    m_LcFoldersAndFiles.DeselectAllRows();
    if (!m_LcFoldersAndFiles.AddRow(made.get(), /*updateCount=*/true, /*allowScroll=*/false, /*invalidateAll=*/false,
                                    /*selectNewRow=*/true, /*deselectOthers=*/true))
        return false;
    made.release();
    m_LcFoldersAndFiles.Sort(false);
    // Sorting may have moved the row away from the end, so its index is looked up by pointer
    // before scrolling to it.
    std::uint64_t index = 0;
    if (m_LcFoldersAndFiles.FindRowIndexByPointer(shown, index))
        m_LcFoldersAndFiles.EnsureVisible(static_cast<int>(index), FALSE);
    if (project)
        ++m_ui64Projects;
    else
        ++m_ui64Folders;
    UpdateStatusText();
    return false;
}

// ---- Rows ----

void CVExploreView::DeletePlaceholder(int item)
{
    m_LcFoldersAndFiles.DeleteRowAt(static_cast<std::uint64_t>(item), true, false);
    // Keeps the neighbourhood in view: after row 12 is deleted, row 11 is shown. Row 0 has no row
    // above it.
    if (item > 0)
        m_LcFoldersAndFiles.EnsureVisible(item - 1, FALSE);
}

void CVExploreView::RedrawRow(int item)
{
    m_LcFoldersAndFiles.RedrawItems(item, item);
    // RedrawItems only marks the row for painting. UpdateWindow paints it at once, so the new text
    // is visible before a message box opens.
    m_LcFoldersAndFiles.UpdateWindow();
}

void CVExploreView::MarkRenamedRow(CRowFilesForVListCtrlIIS& row)
{
    row.SetColor(CVListCtrlColor(kez::explore::kChangedCellBackground, true), CRowFiles::eColName,
                 CVListCtrlColorInfo::kBackgroundColor);
    // A new name can change the row's place when the list is sorted by name. If no sort takes
    // place, repainting the one cell is enough to show the colour.
    if (m_LcFoldersAndFiles.IsSortColumn(CRowFiles::eColName) && m_LcFoldersAndFiles.Sort(false))
        return;
    m_LcFoldersAndFiles.RedrawRowCell(&row, CRowFiles::eColName, false);
}
