#include "gui/serverdiff/files/ServerDiffFilesView.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowFiles.h"
#include "base/archives/KezArchives.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "gui/actionlog/ActionLogWorkerArchiveDeleteRowFiles.h"
#include "gui/actionlog/ActionLogWorkerArchiveExportRowFiles.h"
#include "gui/actionlog/ActionLogWorkerArchiveImportRowFiles.h"
#include "gui/actionlog/ActionLogWorkerCopyEtcRowFiles.h"
#include "gui/actionlog/ActionLogWorkerDeleteRowFiles.h"
#include "gui/actionlog/ActionLogWorkerRestoreRowFiles.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/LoadStringWithDefault.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"
#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"
#include "gui/serverdiff/files/ADKeywordIds.h"

#include <optional>
#include <string>

IMPLEMENT_DYNCREATE(CServerDiffFilesView, "CServerDiffFilesView", CServerDiffFoldersView)

BEGIN_MESSAGE_MAP(CServerDiffFilesView, CServerDiffFoldersView)
ON_COMMAND(CServerDiffTypeBaseView::kCmdCopy, &CServerDiffFilesView::OnCommandDDCLcDiff)
ON_COMMAND(CServerDiffTypeBaseView::kCmdVerifyRestore, &CServerDiffFilesView::VerifyRestore)
ON_COMMAND(CServerDiffTypeBaseView::kCmdDelete, &CServerDiffFilesView::OnCommandDeleteLcDiff)
ON_COMMAND(CServerDiffTypeBaseView::kCmdRemoveCorrupt, &CServerDiffFilesView::OnCommandKillLcDiff)
ON_COMMAND(CServerDiffTypeBaseView::kCmdProperties, &CServerDiffFilesView::OnCommandPropertiesLcDiff)
ON_NOTIFY(CServerDiffFilesView::kNotifyDeleteKey, CServerDiffTypeBaseView::kListId,
          &CServerDiffFilesView::OnDeleteFromLcDiff)
END_MESSAGE_MAP()

namespace {

using kez::serverdiff::IsServerSide;

constexpr int kAdministratorsGroup = 1;
constexpr const wchar_t* kMissingText = L"missing!";

// The shared menu of the difference lists, registered on first use.
void EnsureContextMenu()
{
    if (kez::ui::FindMenuTemplate(CServerDiffTypeBaseView::kContextMenuId))
        return;
    kez::ui::RegisterMenuTemplate(
        CServerDiffTypeBaseView::kContextMenuId,
        {kez::ui::MenuPopup(L"Popup ServerDiff BothLcDiffs",
                            {kez::ui::MenuItem(CServerDiffTypeBaseView::kCmdCopy, L"&DDC to..."),
                             kez::ui::MenuSeparator(),
                             kez::ui::MenuItem(CServerDiffTypeBaseView::kCmdVerifyRestore, L"&Verify/restore..."),
                             kez::ui::MenuItem(CServerDiffTypeBaseView::kCmdDelete, L"Delete...\tDel"),
                             kez::ui::MenuItem(CServerDiffTypeBaseView::kCmdRemoveCorrupt, L"&Remove corrupt..."),
                             kez::ui::MenuSeparator(),
                             kez::ui::MenuItem(CServerDiffTypeBaseView::kCmdProperties, L"&Properties...")})});
}

CKezDbServer* FindServer(std::uint16_t handle)
{
    if (handle == 0 || handle >= CRowFiles::kNoServer)
        return nullptr;
    CKezDbServers* servers = CKezDbServers::Instance();
    return servers ? servers->GetServer(handle) : nullptr;
}

std::optional<SFilePathParts> FindArchivePath(std::uint16_t handle)
{
    CKezArchives* archives = CKezArchives::GetInstance();
    if (!archives)
        return std::nullopt;
    const std::optional<SOpenArchiveEntry> entry = archives->FindArchive(handle);
    if (!entry)
        return std::nullopt;
    return entry->m_Archive;
}

std::vector<CRow*> RowPointers(const std::vector<std::unique_ptr<CRowFiles>>& files)
{
    std::vector<CRow*> rows;
    rows.reserve(files.size());
    for (const auto& file : files)
        rows.push_back(file.get());
    return rows;
}

ADTexterDataLocaleDateTime FileDateTexter(const wchar_t* zeroText)
{
    return {/*withSeconds=*/true,
            /*dateForm=*/false,
            /*timeFirst=*/false,         L" ", L"", zeroText,
            /*withMinutes=*/true,
            /*useUserDatePattern=*/true,
            /*useUserTimePattern=*/true};
}

void ShowArchiveGone()
{
    AfxMessageBox(L"Sorry,\nthe archive is not open anymore!", MB_OK);
}

} // namespace

CServerDiffFilesView::CServerDiffFilesView() = default;
CServerDiffFilesView::~CServerDiffFilesView() = default;

void CServerDiffFilesView::DefineColumns()
{
    CVListCtrl& list = GetList();
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
    const std::uint32_t offset = GetColumnOffset();

    const ADTexter<unsigned short, ADTexterDataTypeNameFromId> typeText;
    const ADLesser<unsigned short, ADLesserDataTypeNameFromId> typeOrder;
    const ADTexter<unsigned short, ADTexterDataUserNameFromId> userText;
    const ADLesser<unsigned short, ADLesserDataUserNameFromId> userOrder;
    const ADTexter<unsigned short, ADTexterDataAccess> accessText;
    const ADLesser<unsigned short, ADLesserDataAccess> accessOrder;
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateText(FileDateTexter(L"N/A"));
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> expirationText(FileDateTexter(L"none"));
    const ADTexter<std::vector<short>, ADTexterDataKeywordsFromVectorOfShorts> keywordsText;
    const ADLesser<std::vector<short>, ADLesserDataKeywordsFromVectorOfShorts> keywordsOrder(
        ADLesserDataKeywordsFromVectorOfShorts(true, 0));
    const KezAD::ADTexterBase& plainText = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainOrder = KezAD::GetPlainLesser();
    const KezAD::ADTexterNull missing(kMissingText);
    const KezAD::ADTexterNull empty(L"");
    const KezAD::ADTexterNullGlobalDefault globalNull;

    struct SColumn
    {
        std::uint32_t id;
        std::wstring header;
        std::uint32_t width;
        std::uint32_t alignment;
        bool mandatory;
        const KezAD::ADTexterBase& texter;
        const KezAD::ADTexterNullBase& nullText;
        const wchar_t* absentText;
        const KezAD::ADLesserBase& lesser;
    };
    constexpr std::uint32_t left = SVListCtrlColumn::kAlignLeft;
    constexpr std::uint32_t right = SVListCtrlColumn::kAlignRight;
    const SColumn columns[] = {
        {CRowFiles::eColName, L"Name", 162, left, true, plainText, missing, kMissingText, plainOrder},
        {CRowFiles::eColSizeAndType, L"Size", 75, right, false, plainText, globalNull, L"N/A", plainOrder},
        {CRowFiles::eColType, L"Type", 75, left, false, typeText, empty, L"", typeOrder},
        {CRowFiles::eColDateModified, L"Date modified", 115, left, false, dateText, empty, L"", plainOrder},
        {CRowFiles::eColModifiedBy, L"Modified by", 70, left, false, userText, empty, L"", userOrder},
        {CRowFiles::eColDateCreated, L"Date created", 115, left, false, dateText, empty, L"", plainOrder},
        {CRowFiles::eColOwner, L"Owner", 55, left, false, userText, empty, L"", userOrder},
        {CRowFiles::eColCheckedOutBy, L"Checked out by", 90, left, false, userText, empty, L"", userOrder},
        {CRowFiles::eColLockedBy, L"Locked by", 70, left, false, userText, empty, L"", userOrder},
        {CRowFiles::eColAccessRights, LoadStringWithDefault(159, L"Access rights (U/G/W)"), 80, left, false, accessText,
         empty, L"", accessOrder},
        {CRowFiles::eColExpirationDate, L"Date expiration", 115, left, false, expirationText, empty, L"", plainOrder},
        {CRowFiles::eColKeywords, LoadStringWithDefault(176, L"Keywords"), 90, left, false, keywordsText, empty, L"",
         keywordsOrder},
        {CRowFiles::eColKeywordCount, LoadStringWithDefault(175, L"No. of keywords"), 40, right, false, plainText,
         empty, L"", plainOrder},
        {CRowFiles::eColFolderLinks, LoadStringWithDefault(172, L"Folder links"), 40, right, false, plainText, empty,
         L"", plainOrder},
        {CRowFiles::eColFileLinks, LoadStringWithDefault(173, L"File links"), 40, right, false, plainText, empty, L"",
         plainOrder},
        {CRowFiles::eColReferences, LoadStringWithDefault(174, L"References"), 40, right, false, plainText, empty, L"",
         plainOrder},
        {CRowFiles::eColChecksum, L"Checksum", 140, left, true, plainText, empty, L"", plainOrder},
        {CRowFiles::eColOriginalFileChecksum, L"Original file checksum", 140, left, true, plainText, empty, L"",
         plainOrder},
        {kez::serverdiff::kKeyColumn, L"UUID", 70, left, true, plainText, empty, L"", plainOrder},
    };
    CVListCtrl::ColumnDefinitions definitions;
    for (const SColumn& column : columns) {
        const auto id =
            static_cast<std::int32_t>(column.id == kez::serverdiff::kKeyColumn ? column.id : column.id + offset);
        SVListCtrlColumn definition = SVListCtrlColumn::Plain(id, column.header, column.width, column.alignment,
                                                              !column.mandatory, column.texter, column.lesser);
        definition.m_ValueText = SVListCtrlColumnADInfo(column.texter, column.nullText, column.absentText);
        definitions.emplace_back(id, std::move(definition));
    }
    list.SetColumns(definitions);
    list.DisplayAllColumns();
    list.SetUniqueKeyMode(0);
    list.AddColumnSet(CVListCtrl::ColumnSet{static_cast<std::int32_t>(kez::serverdiff::kKeyColumn)});
    list.AddColumnSet(CVListCtrl::ColumnSet{static_cast<std::int32_t>(CRowFiles::eColChecksum)});
    list.SetNotifyDeleteKey(kNotifyDeleteKey);
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        list.SetImageList(app->GetCImageListOfTreeIcons(), LVSIL_SMALL);
}

void CServerDiffFilesView::ProcessClickLcDiff(NMITEMACTIVATE* /*notification*/) {}

void CServerDiffFilesView::OnBeforeDDC(UINT /*command*/, std::uint16_t /*source*/, std::uint16_t /*target*/) {}

void CServerDiffFilesView::ProcessDblclkLcDiff(NMITEMACTIVATE* notification)
{
    if (notification)
        DoDisplayProperties(false, notification->iItem);
}

void CServerDiffFilesView::ProcessRclickLcDiff(NMITEMACTIVATE* notification)
{
    if (!notification)
        return;
    CMenu menu;
    CMenu* popup = PrepareContextMenu(menu, notification->iItem);
    if (!popup)
        return;
    POINT point{};
    ::GetCursorPos(&point);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    menu.DestroyMenu();
}

std::optional<bool> CServerDiffFilesView::IsCorruptOnServer(std::uint16_t handle, const CRowFiles& file)
{
    CVAcquireWorkerSession session(L"CServerDiffFilesView::ProcessRclickLcDiff", handle, nullptr,
                                   L"Sorry,\noperation cannot be done!\n\nReason:\nThe Kez QZ server is not available "
                                   L"anymore!",
                                   L"Sorry,\noperation cannot be done!\n\nReason:\nNo worker session could be "
                                   L"acquired.\nPlease wait until another job is done and then try again.");
    CKezDbServerBase* server = session.GetSession();
    if (!server)
        return std::nullopt;
    struct SFound
    {
        bool found = false;
        std::uint64_t size = 0;
        CCRC64 checksum;
    } found;
    const std::vector<CUUID> uuids{file.GetUUID()};
    server->EnumTree(
        uuids,
        +[](const char*, const VDBFD* record, void* data) {
            auto* into = static_cast<SFound*>(data);
            if (record) {
                into->found = true;
                into->size = record->size;
                into->checksum = record->checksum;
            }
            return true;
        },
        &found, eRequestSize | eRequestChecksum | eRequestWithSize);
    session.Release();
    const CCRC64 checksum = file.HasChecksum() ? file.GetChecksum() : found.checksum;
    return found.found && (found.size == 0 || checksum.IsNull());
}

CMenu* CServerDiffFilesView::PrepareContextMenu(CMenu& menu, int item)
{
    if (item < 0)
        return nullptr;
    const std::uint16_t source = GetOwnSide();
    const std::uint16_t target = GetOtherSide();
    if (source == 0 || target == 0)
        return nullptr;
    if (source <= kez::serverdiff::kArchivePlaceholder && !FindServer(source))
        return nullptr;
    EnsureContextMenu();
    if (!menu.LoadMenu(kContextMenuId))
        return nullptr;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return nullptr;
    SetCopyMenuText(popup);

    const std::uint32_t offset = GetColumnOffset();
    const bool allMissing = AreAllSelectedMissing(offset + CRowFiles::eColName);
    CServerDiffOptionsView* options = GetFrame() ? GetFrame()->GetOptionsView() : nullptr;
    const bool showDifferences = options ? options->GetShowDifferences() : true;
    const auto gray = [popup](UINT id) { popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED); };
    if (!showDifferences || allMissing) {
        gray(kCmdCopy);
        gray(kCmdVerifyRestore);
        gray(kCmdDelete);
    } else if (source > kez::serverdiff::kArchivePlaceholder) {
        gray(kCmdVerifyRestore);
    }

    bool hasFile = false;
    bool corrupt = false;
    if (!allMissing && GetList().GetSelectedCount() == 1) {
        const CRow* row = GetList().GetRowAt(static_cast<std::uint64_t>(item));
        bool isNull = true;
        hasFile = row && row->GetValue(offset + CRowFiles::eColName, &isNull) != nullptr && !isNull;
        CKezDbServer* server = IsServerSide(source) ? FindServer(source) : nullptr;
        if (server && server->GetUser().GetGroupID() == kAdministratorsGroup) {
            std::unique_ptr<CRowFiles> file(CreateRowFilesFromDiffRow(false, source, row, true));
            if (file && file->GetType() != CRowFiles::kTypeFolder && file->GetType() != CRowFiles::kTypeProject) {
                const std::optional<bool> isCorrupt = IsCorruptOnServer(source, *file);
                if (!isCorrupt) {
                    // The acquisition told the user why; no menu.
                    menu.DestroyMenu();
                    return nullptr;
                }
                corrupt = *isCorrupt;
            }
        }
    }
    if (!corrupt)
        popup->RemoveMenu(kCmdRemoveCorrupt, MF_BYCOMMAND);
    if (hasFile)
        popup->SetDefaultItem(kCmdProperties);
    else
        gray(kCmdProperties);
    return popup;
}

bool CServerDiffFilesView::CollectSelectedFiles(std::uint16_t handle, bool skipMissingItems,
                                                std::vector<std::unique_ptr<CRowFiles>>& files)
{
    files.clear();
    CVListCtrl& list = GetList();
    for (int item = list.GetNextItem(-1, LVNI_SELECTED); item >= 0; item = list.GetNextItem(item, LVNI_SELECTED)) {
        const CRow* row = list.GetRowAt(static_cast<std::uint64_t>(item));
        if (!row) {
            if (skipMissingItems)
                continue;
            files.clear();
            return false;
        }
        if (CRowFiles* file = CreateRowFilesFromDiffRow(false, handle, row, false))
            files.emplace_back(file);
    }
    return true;
}

void CServerDiffFilesView::OnCommandDDCLcDiff()
{
    CWaitCursor wait;
    std::uint16_t source = 0;
    std::uint16_t target = 0;
    if (!GetSelectedItemAndSides(true, nullptr, &source, nullptr, &target, nullptr))
        return;
    std::vector<std::unique_ptr<CRowFiles>> files;
    if (!CollectSelectedFiles(source, false, files) || files.empty())
        return;
    const std::vector<CRow*> rows = RowPointers(files);
    const bool sourceIsServer = IsServerSide(source);
    const bool targetIsServer = IsServerSide(target);
    if (sourceIsServer && targetIsServer) {
        CActionLogWorkerCopyEtcRowFiles::OpenActionLog(source, rows, target, CUUID(), 3, AfxGetMainWnd(), true,
                                                       nullptr);
    } else if (!sourceIsServer && targetIsServer) {
        const std::optional<SFilePathParts> archive = FindArchivePath(source);
        if (!archive) {
            ShowArchiveGone();
            return;
        }
        CActionLogWorkerArchiveImportRowFiles::OpenActionLog(target, rows, *archive, CUUID(), this, nullptr, true,
                                                             nullptr);
    } else if (sourceIsServer) {
        const std::optional<SFilePathParts> archive = FindArchivePath(target);
        if (!archive) {
            ShowArchiveGone();
            return;
        }
        CActionLogWorkerArchiveExportRowFiles::OpenActionLog(source, rows, *archive, AfxGetMainWnd(), nullptr, true,
                                                             nullptr);
    } else {
        AfxMessageBox(L"Direct copying from one archive to another is currently not supported.", MB_OK);
    }
}

void CServerDiffFilesView::OnCommandDeleteLcDiff()
{
    CWaitCursor wait;
    std::uint16_t source = 0;
    if (!GetSelectedItemAndSides(false, nullptr, &source))
        return;
    std::vector<std::unique_ptr<CRowFiles>> files;
    if (!CollectSelectedFiles(source, false, files) || files.empty())
        return;
    const std::vector<CRow*> rows = RowPointers(files);
    if (IsServerSide(source)) {
        CActionLogWorkerDeleteRowFiles::OpenActionLog(source, rows, this, true, GetSafeHwnd(), 0);
        return;
    }
    if (const std::optional<SFilePathParts> archive = FindArchivePath(source))
        CActionLogWorkerArchiveDeleteRowFiles::OpenActionLog(rows, *archive, this, nullptr, true, GetSafeHwnd(), false);
}

void CServerDiffFilesView::OnDeleteFromLcDiff(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    OnCommandDeleteLcDiff();
    if (pResult)
        *pResult = 0;
}

void CServerDiffFilesView::VerifyRestore()
{
    std::uint16_t source = 0;
    if (!GetSelectedItemAndSides(false, nullptr, &source))
        return;
    CKezDbServer* server = FindServer(source);
    if (!server) {
        AfxMessageBox(L"You are not anymore logged into the server...!", MB_OK);
        return;
    }
    if (server->GetUser().GetGroupID() != kAdministratorsGroup) {
        AfxMessageBox(L"You have to log on as an Administrator to be able to use 'Restore'!", MB_OK);
        return;
    }
    std::vector<std::unique_ptr<CRowFiles>> files;
    CollectSelectedFiles(source, true, files);
    if (files.empty())
        return;
    CActionLogWorkerRestoreRowFiles::OpenActionLog(source, RowPointers(files), this, true, nullptr);
}

void CServerDiffFilesView::OnCommandKillLcDiff()
{
    RemoveCorruptFile(GetList().GetNextItem(-1, LVNI_SELECTED));
}

void CServerDiffFilesView::RemoveCorruptFile(int item)
{
    if (item < 0 || GetList().GetSelectedCount() != 1)
        return;
    std::uint16_t source = 0;
    CKezDbServerBase* server = nullptr;
    if (!GetSelectedItemAndSides(false, nullptr, &source, &server))
        return;
    if (!IsServerSide(source) || !server)
        return;
    const CRow* row = GetList().GetRowAt(static_cast<std::uint64_t>(item));
    if (!row)
        return;
    const AD<CUUID>* uuidValue = row->GetColumnHolder<CUUID>(kez::serverdiff::kKeyColumn);
    if (!uuidValue || !uuidValue->Get() || uuidValue->Get()->IsNull()) {
        AfxMessageBox(L"Sorry,\nthis corrupt file cannot be removed, because it's UUID could not be retrieved "
                      L"correctly.",
                      MB_OK);
        return;
    }
    const CUUID uuid = *uuidValue->Get();
    if (AfxMessageBox(L"Are you really sure you want to remove this corrupt file from the database?",
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    bool removed = false;
    {
        CWaitCursor wait;
        removed = server->DeleteFileWithCallback(uuid, CUUID(), CKezDbI::eDeleteRefNone, nullptr, nullptr) != 0 ||
                  server->KillFile(uuid) == 0;
    }
    if (removed)
        AfxMessageBox(L"The corrupt file has been successfully removed from the database!", MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox(L"Sorry,\nthe corrupt file could not be removed from the database!", MB_OK | MB_ICONEXCLAMATION);
}

void CServerDiffFilesView::OnCommandPropertiesLcDiff()
{
    DoDisplayProperties(false, GetList().GetNextItem(-1, LVNI_SELECTED));
}
