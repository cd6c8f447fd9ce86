#include "gui/actionlog/ActionLogWorkerSetExpDate.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Messages.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/controls/ContainerType.h"

#include <algorithm>
#include <climits>

namespace {

constexpr const wchar_t* kSetExpDateWorkerName = L"SetExpDateToFiles";
constexpr const wchar_t* kNotSetInternal = L"Expiration date was NOT set! (Reason: Critcal internal error!)";

const bool s_setExpDateRegistered = [] {
    CActionLogWorkerSetExpDate::GetMessageIdSet();
    return true;
}();

// The row's time column, when it is there with a value.
const CTimeVQZA* TimeOf(const CRow& row, unsigned column)
{
    const AD<CTimeVQZA>* value = KezAD::ADCast<CTimeVQZA>(row.FindValue(column));
    return value ? value->Get() : nullptr;
}

std::wstring ServerGoneText(std::uint16_t serverId)
{
    CKezDbServers* servers = CKezDbServers::GetInstance();
    if (const std::wstring* name = servers ? servers->GetServerName(serverId) : nullptr; name && !name->empty())
        return L"The server '" + *name + L"' is not available anymore!";
    return L"The server with server handle '" + std::to_wstring(serverId) + L"' is not available anymore!";
}

std::wstring ItemOf(std::size_t item, std::size_t total)
{
    return KezUtilities::FormatNumber(static_cast<std::uint64_t>(item)) + L" of " +
           KezUtilities::FormatNumber(static_cast<std::uint64_t>(total));
}

} // namespace

CActionLogWorkerSetExpDate::CActionLogWorkerSetExpDate(std::uint16_t serverId)
    : CActionLogWorkerBaseRowFilesWithModelessPreparation(kSetExpDateWorkerName, serverId),
      m_pExpirationDate(std::make_unique<std::int64_t>(0))
{
}

CActionLogWorkerSetExpDate::CActionLogWorkerSetExpDate(const CActionLogWorkerSetExpDate& other)
    : CActionLogWorkerBaseRowFilesWithModelessPreparation(other),
      m_pExpirationDate(std::make_unique<std::int64_t>(*other.m_pExpirationDate)),
      m_bHideRecursion(other.m_bHideRecursion), m_vecNotifyWindows(other.m_vecNotifyWindows)
{
}

CActionLogWorkerSetExpDate::~CActionLogWorkerSetExpDate() = default;

CActionLogWorkerBase* CActionLogWorkerSetExpDate::Clone() const
{
    return new CActionLogWorkerSetExpDate(*this);
}

UINT CActionLogWorkerSetExpDate::GetMessageIdSet()
{
    static const UINT id = kez::win::RegisterWindowMessageOwned<CUUID>(kMessageSet, kez::win::EParamOwner::WParam);
    return id;
}

SActionLogParams CActionLogWorkerSetExpDate::MakeParams(std::uint16_t serverId)
{
    return MakeServerWindowParams(L"Setting expiration date...", L"Setting expiration date... (on server '",
                                  L"&Set exp. date", 0, serverId);
}

void CActionLogWorkerSetExpDate::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerBaseRowFilesWithModelessPreparation::DefineColumns(columns);
    // The user's short date and time without seconds (the user's time pattern would bring its
    // seconds along, so the time takes the locale's form); a date of 0 ("Never") reads "N/A".
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> texter(
        ADTexterDataLocaleDateTime(/*withSeconds=*/false, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"", L"N/A",
                                   /*withMinutes=*/true, /*useUserDatePattern=*/true, /*useUserTimePattern=*/false));
    const struct
    {
        unsigned id;
        const wchar_t* title;
        bool removable;
    } definitions[] = {
        {CRowFiles::eColExpirationDate, L"Current expiration date", true},
        {kColExpirationDateToSet, L"Expiration date to set", false},
    };
    for (const auto& definition : definitions) {
        SVListCtrlColumn column;
        column.m_iId = static_cast<std::int32_t>(definition.id);
        column.m_strName = definition.title;
        column.m_uiWidth = 130;
        column.m_uiAlignment = SVListCtrlColumn::kAlignLeft;
        column.m_bRemovable = definition.removable;
        column.m_ValueText = SVListCtrlColumnADInfo(texter, KezAD::ADTexterNullGlobalDefault(), L"N/A");
        column.m_ValueOrder = SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), KezAD::ADLesserNullGlobalDefault());
        columns.emplace_back(column.m_iId, column);
    }
}

bool CActionLogWorkerSetExpDate::BeginProcessing()
{
    if (!CActionLogWorkerBaseRowFilesWithModelessPreparation::BeginProcessing())
        return false;
    CDlgActionLog* window = GetWindow();
    m_vecNotifyWindows = window ? window->GetNotifyWindows() : std::vector<HWND>();
    return true;
}

void CActionLogWorkerSetExpDate::ClearModelessPreparation()
{
    CActionLogWorkerBaseRowFilesWithModelessPreparation::ClearModelessPreparation();
    *m_pExpirationDate = 0;
}

int CActionLogWorkerSetExpDate::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    if (const int begun = BeginPreparation(items, L"No rows to set the expiration date of!", kNotAvailable);
        begun != eAdded)
        return begun;
    CDlgActionLog* window = GetWindow();
    std::vector<CRowFiles*>& prepared = GetPreparedItems();
    kez::actionlog::IPreparationDialogs& dialogs = kez::actionlog::GetPreparationDialogs();

    static constexpr SPreparationReading kReading{
        L"CActionLogWorkerSetExpDate::PrepareAddToActionLogSpecialized",
        L"Expiration date cannot be set!\n\nReason:\nThe Kez QZ server is not available anymore!",
        L"Expiration date cannot be set right now!\n\nReason:\nNo worker session could be acquired.\nPlease wait "
        L"until another job is done and then try again.",
        L"Retrieving current expiration date...",
        L"Expiration date for item ",
        /*clearOnFailure=*/false};
    std::wstring singleName;
    const std::size_t total = items.size();
    const int read = ReadPreparedItems(
        kReading, items, m_bHideRecursion,
        [&](CKezDbServerBase& session, CRow* row, std::size_t, const wchar_t*& message) -> int {
            const auto* file = dynamic_cast<const CRowFiles*>(row);
            std::unique_ptr<CRowFiles> item(file ? CreateEntryRow(file) : nullptr);
            if (!item)
                return eNotPrepared;
            // What the list row knows already is taken over; only what it lacks is read.
            if (const CTimeVQZA* current = TimeOf(*file, CRowFiles::eColExpirationDate))
                item->AddExpirationDate(*current);
            // A folder or project has no folder-link count of its own.
            const AD<unsigned int>* links = KezAD::ADCast<unsigned int>(file->FindValue(CRowFiles::eColFolderLinks));
            if (IsContainerType(item->GetType()))
                item->AddFolderLinks();
            else if (links && links->Get())
                item->AddFolderLinks(*links->Get());
            item->FillColumns(&session, CRowFiles::eWantFolderLinks | CRowFiles::eWantExpirationDate,
                              /*onlyMissing=*/true, nullptr);
            if (!TimeOf(*item, CRowFiles::eColExpirationDate)) {
                message = L"Sorry,\nsetting expiration date cannot be done!\n\nReason:\nA serious error "
                          L"occurred.\nMaybe the Kez QZ server is down.";
                return eNothingToAdd;
            }
            if (total == 1)
                singleName = item->GetName().GetText();
            prepared.push_back(item.release());
            return eAdded;
        });
    if (read != eAdded)
        return read;
    return dialogs.CreateExpirationDate(window, &CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished, singleName,
                                        m_pExpirationDate.get(), &prepared, m_bHideRecursion)
               ? eAdded
               : eNotPrepared;
}

int CActionLogWorkerSetExpDate::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No action log window or no server!", true);
        return eNotPrepared;
    }
    // The entries are the prepared rows; rows given here have none of their values.
    if (!items.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Rows given to a prepared worker!", true);
    std::vector<CRowFiles*>& prepared = GetPreparedItems();
    if (!IsServerConnected(serverId)) {
        const std::wstring text = ServerGoneText(serverId);
        ClearModelessPreparation();
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
        return eServerGone;
    }
    const std::size_t total = prepared.size();
    ShowProgress(L"Preparing items for adding to the Action Log...",
                 static_cast<unsigned>(std::min<std::size_t>(total, UINT_MAX)));
    for (std::size_t i = 0; i < total; ++i) {
        const unsigned number = static_cast<unsigned>(std::min<std::size_t>(i + 1, UINT_MAX));
        if (IsProgressShown() && IsProgressUpdateDue(number, 50, 1))
            SetProgressLine(L"Preparing item " + ItemOf(i + 1, total));
        if (!prepared[i]) {
            HideProgress();
            ClearModelessPreparation();
            return eNotPrepared;
        }
        if (!prepared[i]->HasColumn(kColExpirationDateToSet))
            prepared[i]->AddColumn<CTimeVQZA>(kColExpirationDateToSet, CTimeVQZA(*m_pExpirationDate));
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::size_t>(i + 1, INT_MAX)));
    }
    HideProgress();
    std::vector<CRow*> entries(prepared.begin(), prepared.end());
    // The window owns them now.
    prepared.clear();
    *m_pExpirationDate = 0;
    window->AddEntries(std::move(entries));
    return eAdded;
}

bool CActionLogWorkerSetExpDate::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    bool goOn = true;
    const CRowFiles* file = CheckPreparedEntry(window, item, ok, goOn, kNotSetInternal,
                                               L"Expiration date was NOT set! (Reason: External folder link found!)");
    if (!file)
        return goOn;
    CKezDbServerBase* session = GetWorkerSession();
    const CTimeVQZA* toSet = TimeOf(*file, kColExpirationDateToSet);
    if (!toSet) {
        ok = false;
        window->SetInfo(L"Expiration date NOT set successfully! (new expiration date could not be retrieved!)");
        return true;
    }
    const CTimeVQZA* current = TimeOf(*file, CRowFiles::eColExpirationDate);
    if (!current) {
        ok = false;
        window->SetInfo(kNotSetInternal);
        return true;
    }
    if (KezAD::IsEqual(file->FindValue(CRowFiles::eColExpirationDate), file->FindValue(kColExpirationDateToSet))) {
        window->SetInfo(L"Expiration date set successfully! (the expiration date were already as desired!)");
        return true;
    }
    const CUUID uuid = file->GetUUID();
    const std::int64_t date = toSet->GetTime();
    if (!session->SetDate(uuid, date, CVDBConstants::eFileDateExpiration)) {
        ok = false;
        window->SetInfo(L"Expiration date could not be set! (Reason: " +
                        kez::utils::FromUtf8(session->GetLastErrorStr()) + L")");
        window->SetErrorCode(CKezDbServerBase::GetErrorCodeAsString(session->GetLastErrorDetail()));
        return true;
    }
    window->SetInfo(L"Expiration date set successfully!");
    for (HWND target : m_vecNotifyWindows) {
        auto* copy = new CUUID(uuid);
        if (!::PostMessageW(target, GetMessageIdSet(), reinterpret_cast<WPARAM>(copy), static_cast<LPARAM>(date)))
            delete copy;
    }
    return true;
}

CDlgActionLog* CActionLogWorkerSetExpDate::OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows,
                                                         CWnd* parent, bool reuse, HWND notifyWindow,
                                                         bool hideRecursion)
{
    return OpenForRows<CActionLogWorkerSetExpDate>(
        serverId, rows, parent, reuse, notifyWindow,
        L"Failed to open the action log window for setting the expiration date!",
        [&](CActionLogWorkerSetExpDate& worker) { worker.SetHideRecursion(hideRecursion); });
}

CDlgActionLog* CActionLogWorkerSetExpDate::OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list,
                                                                     int startItem, CWnd* parent, bool reuse,
                                                                     HWND notifyWindow, bool hideRecursion)
{
    std::vector<CRow*> rows;
    if (!CollectSelectedRows(list, startItem, rows))
        return nullptr;
    return OpenActionLog(serverId, rows, parent, reuse, notifyWindow, hideRecursion);
}
