#include "gui/actionlog/ActionLogWorkerCreateDate.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/controls/ContainerType.h"
#include "gui/controls/VListCtrl.h"

#include <algorithm>
#include <climits>
#include <mutex>

namespace {

constexpr const wchar_t* kCreateDateWorkerName = L"SetCreationDate";

// The date a row carries in a column: 0 when absent or null.
std::int64_t DateOf(const CRowFiles& row, unsigned column)
{
    const AD<CTimeVQZA>* date = KezAD::ADCast<CTimeVQZA>(row.FindValue(column));
    const CTimeVQZA* value = date ? date->Get() : nullptr;
    return value ? value->GetTime() : 0;
}

} // namespace

std::wstring& ADTexterCreateDateSet::GetText(std::wstring& out, const CTimeVQZA& time) const
{
    if (time.GetTime() == 0) {
        out = L"from history";
        return out;
    }
    static const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateTime(ADTexterDataLocaleDateTime(
        /*withSeconds=*/true, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"", L"N/A", /*withMinutes=*/true,
        /*useUserDatePattern=*/true, /*useUserTimePattern=*/true));
    return dateTime.GetData().GetText(out, time);
}

CActionLogWorkerCreateDate::CActionLogWorkerCreateDate(std::uint16_t serverId)
    : CActionLogWorkerBaseRowFilesWithModelessPreparation(kCreateDateWorkerName, serverId)
{
}

CActionLogWorkerBase* CActionLogWorkerCreateDate::Clone() const
{
    return new CActionLogWorkerCreateDate(*this);
}

SActionLogParams CActionLogWorkerCreateDate::MakeParams(std::uint16_t serverId)
{
    return MakeServerWindowParams(kCaption, std::wstring(kCaption) + L" '", L"&Set", kIconId, serverId);
}

void CActionLogWorkerCreateDate::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerBaseRowFilesWithModelessPreparation::DefineColumns(columns);
    const ADTexter<CTimeVQZA, ADTexterCreateDateSet> texter;
    for (const auto& [id, name] : {std::pair{CRowFiles::eColDateCreated, L"Set create date"},
                                   std::pair{CRowFiles::eColDateModified, L"Set modify date"}}) {
        SVListCtrlColumn column;
        column.m_iId = static_cast<std::int32_t>(id);
        column.m_strName = name;
        column.m_uiWidth = 100;
        column.m_uiAlignment = SVListCtrlColumn::kAlignLeft;
        column.m_ValueText = SVListCtrlColumnADInfo(texter, KezAD::ADTexterNullGlobalDefault(), L"N/A");
        column.m_ValueOrder = SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), KezAD::ADLesserNullGlobalDefault());
        columns.emplace_back(column.m_iId, column);
    }
}

bool CActionLogWorkerCreateDate::CreateModelessPreparationDialog(CDlgActionLog* window, UINT,
                                                                 CActionLogWorkerBaseRowFilesWithModelessPreparation*,
                                                                 std::uint16_t)
{
    return kez::actionlog::GetPreparationDialogs().CreateCreateDate(
        window, &CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished, &m_Settings, &GetPreparedItems(),
        m_bHideRecursion);
}

int CActionLogWorkerCreateDate::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    static constexpr SPreparationReading kReading{
        L"CActionLogWorkerCreateDate::PrepareAddToActionLogSpecialized",
        L"Setting creation date cannot be done!\n\nReason:\nThe Kez QZ server is not available anymore!",
        L"Setting creation date cannot be done right now!\n\nReason:\nNo worker session could be acquired.\nWait "
        L"until another job is done and try again.",
        L"Retrieving files...",
        L"Files for ",
        /*clearOnFailure=*/true};
    return PrepareReducedRows(kReading, items, m_bHideRecursion);
}

int CActionLogWorkerCreateDate::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    return AddReducedRows(items, &GetServerGoneText);
}

bool CActionLogWorkerCreateDate::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    ok = false;
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        window->SetInfo(L"Critcal internal error concerning the worker session!");
        return false;
    }
    auto* row = dynamic_cast<CRowFiles*>(item);
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"An entry that is no file row!", true);
        return true;
    }
    const std::int64_t created = DateOf(*row, CRowFiles::eColDateCreated);
    const std::int64_t modified = DateOf(*row, CRowFiles::eColDateModified);
    const CUUID uuid = row->GetUUID();
    const unsigned short type = row->HasColumn(CRowFiles::eColType) ? row->GetType() : CRowFiles::kTypeNone;

    if (IsContainerType(type) && created == 0 && modified == 0) {
        const std::int64_t currentCreated = session->GetDate(uuid, CVDBConstants::eFileDateCreated);
        const std::int64_t currentModified = session->GetDate(uuid, CVDBConstants::eFileDateModified);
        {
            // The list paints these cells through the entry's references.
            std::lock_guard lock(window->GetList().GetRowLock());
            if (currentCreated != 0)
                row->SetOrAddDateCreated(CTimeVQZA(currentCreated));
            if (currentModified != 0)
                row->SetOrAddDateModified(CTimeVQZA(currentModified));
            if (CDlgActionLog::CRowForActionLog* entry = window->GetCurrentEntry(); entry && entry->GetItem() == row)
                entry->AddItemReferences({CRowFiles::eColDateCreated, CRowFiles::eColDateModified});
        }
        window->SetInfo(L"Not a file - skipped!");
        return true;
    }

    CVDBFile file(session);
    if (created != 0) {
        if (!file.SetDateCreated(uuid, created)) {
            window->SetInfo(L"Failed to set file creation date!");
            return false;
        }
        window->SetInfo(L"Creation date set successfully!");
    }
    if (modified == 0) {
        // "Processing..." goes; an entry without a date has nothing to tell.
        if (created == 0)
            window->SetInfo(std::wstring());
        ok = true;
        return true;
    }
    if (!file.SetDateModified(uuid, modified)) {
        window->SetInfo(L"Failed to set file modification date!");
        return false;
    }
    window->SetInfo(L"Modification date set successfully!");
    ok = true;
    return true;
}

CDlgActionLog* CActionLogWorkerCreateDate::OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows,
                                                         CWnd* parent, bool reuse, HWND notifyWindow,
                                                         bool hideRecursion)
{
    return OpenForRows<CActionLogWorkerCreateDate>(
        serverId, rows, parent, reuse, notifyWindow,
        L"Failed to open the action log window for setting creation/modification date!",
        [&](CActionLogWorkerCreateDate& worker) { worker.SetHideRecursion(hideRecursion); });
}

CDlgActionLog* CActionLogWorkerCreateDate::OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list,
                                                                     int startItem, CWnd* parent, bool reuse,
                                                                     HWND notifyWindow, bool hideRecursion)
{
    std::vector<CRow*> rows;
    if (!CollectSelectedRowsWaiting(list, startItem, rows))
        return nullptr;
    return OpenActionLog(serverId, rows, parent, reuse, notifyWindow, hideRecursion);
}
