#include "base/journal/JournalRow.h"

#include "base/abstractdata/ADpMTString.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/journal/JournalEntryTexts.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/serverdata/VQZServerDataAlerts.h"
#include "base/serverdata/VQZServerDataApplications.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

#include <cwchar>

// ---- AD<SServerInfo> ----

namespace {

// The collation key of a name in the user's locale.
std::wstring CollationKey(const std::wstring& text)
{
    const std::size_t length = std::wcsxfrm(nullptr, text.c_str(), 0);
    std::wstring key(length + 1, L'\0');
    std::wcsxfrm(key.data(), text.c_str(), key.size());
    key.resize(length);
    return key;
}

} // namespace

std::wstring& KezAD::ADValueTraits<SServerInfo>::GetText(std::wstring& out, const SServerInfo& value)
{
    out = value.m_pServerName ? *value.m_pServerName : std::wstring(L"N/A");
    return out;
}

bool KezAD::ADValueTraits<SServerInfo>::IsLess(const SServerInfo& a, const SServerInfo& b)
{
    if (a.m_usServerId != b.m_usServerId)
        return a.m_usServerId < b.m_usServerId;
    if (a.m_pServerName == nullptr || b.m_pServerName == nullptr)
        return a.m_pServerName == nullptr && b.m_pServerName != nullptr;
    return CollationKey(*a.m_pServerName) < CollationKey(*b.m_pServerName);
}

bool KezAD::ADValueTraits<SServerInfo>::IsEqual(const SServerInfo& a, const SServerInfo& b)
{
    if (a.m_usServerId != b.m_usServerId)
        return false;
    if (a.m_pServerName == nullptr || b.m_pServerName == nullptr)
        return a.m_pServerName == b.m_pServerName;
    return *a.m_pServerName == *b.m_pServerName;
}

std::wostream& KezAD::ADValueTraits<SServerInfo>::Write(std::wostream& os, const SServerInfo&)
{
    KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Streamout out from SServerInfo is NOT supported!", true);
    return os;
}

std::wistream& KezAD::ADValueTraits<SServerInfo>::Read(std::wistream& is, AD<SServerInfo>& holder)
{
    KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Streamin in to SServerInfo is NOT supported!", true);
    if (is.good())
        holder.Set(SServerInfo());
    return is;
}

// ---- CJournalRowNames ----

const ADpMT<std::wstring>* CJournalRowNames::GetApplicationName(unsigned short serverId, const CUUID& application)
{
    const auto key = std::make_pair(serverId, application);
    if (const auto found = m_mapApplications.find(key); found != m_mapApplications.end())
        return found->second;
    const ADpMT<std::wstring>* name =
        CVQZServersData::GetpApplicationName(serverId, CVRowSysApplicationPrimaryKey(application));
    m_mapApplications.emplace(key, name);
    return name;
}

const ADpMT<std::wstring>* CJournalRowNames::GetAlertSubject(unsigned short serverId, const CUUID& application,
                                                             short level)
{
    const auto key = std::make_tuple(serverId, application, level);
    if (const auto found = m_mapAlerts.find(key); found != m_mapAlerts.end())
        return found->second;
    const ADpMT<std::wstring>* subject =
        CVQZServersData::GetpAlertSubject(serverId, CVRowSysAlertPrimaryKey(application, level));
    m_mapAlerts.emplace(key, subject);
    return subject;
}

// ---- CJournalRow ----

namespace {

using WText = std::wstring;
using NameReference = ADp<ADpMT<std::wstring>>;

// The display text of a field's payload, or its stored text; empty for none.
WText TextOfField(const CVDBFieldBase& field, bool translate)
{
    const char* utf8 = field.IsNull() ? nullptr : field.GetString();
    WText text = utf8 ? kez::utils::FromUtf8(utf8) : WText();
    if (translate) {
        WText display;
        if (NVXMLStringTranslator::Translate(text, display))
            text = std::move(display);
    }
    return text;
}

// One row, one field, row state 0.
bool IsSingleValueResult(const CVDBResult& result)
{
    return result.size() == 1 && result.front().size() == 1 && result.front().GetEState() == CVDBRow::kStateValid;
}

} // namespace

const SUserTableDescription& CJournalRow::GetDescription()
{
    static const SUserTableDescription s_description = [] {
        SUserTableDescription description(CUUID("1499A210-8D61-439F-8F58892F7A8B4127"), L"sys_Journal");
        description.SetColumns({
            {eColDate, {CUUID("78FD30E5-1F91-4DB0-B3E332F96474AE57"), L"Date", 7, false, 0}},
            {eColApplicationID, {CUUID("72D2C691-A665-4EFF-884C7193B360880A"), L"ApplicationID", 6, false, 0}},
            {eColAlertLevel, {CUUID("E85D0BF3-7DF3-4AA6-88D7225BB2014B8C"), L"AlertLevel", 1, false, 0}},
            {eColSystemID, {CUUID("C80936C1-BC24-47F6-9098099512330CB3"), L"SystemID", 6, true, 0}},
            {eColData, {CUUID("46EA1166-07D6-466A-8CB69CCFC2F60388"), L"Data", 5, false, 0}},
        });
        return description;
    }();
    return s_description;
}

CJournalRow::CJournalRow(const CUUID& row) : CRowUserTablesGeneric(row)
{
    KEZ_FUNCTION_TRACE(L"CJournalRow::CJournalRow");
    SetServerInfo(SServerInfo());
}

CJournalRow::CJournalRow(const unsigned short& serverId, const std::wstring* serverName,
                         const std::vector<CVDBField>& fields, const CVDBResultInfo& resultInfo, bool translate,
                         const bool& keyFromFields, CJournalRowNames* names)
    : CRowUserTablesGeneric(keyFromFields && !fields.empty() ? fields.front().GetUUIDRow() : CUUID())
{
    KEZ_FUNCTION_TRACE(L"CJournalRow::CJournalRow");
    CUserTablesUtilities::SetColumnsInRowFromRAZFields(this, fields, resultInfo);
    if (translate)
        TranslateData();
    SetServerInfo(SServerInfo{serverId, serverName});
    AddApplicationName(names);
    AddAlertSubject(names);
}

CJournalRow::CJournalRow(const unsigned short& serverId, const std::wstring* serverName, const SVSysJournalData& data)
    : CRowUserTablesGeneric(CUUID())
{
    KEZ_FUNCTION_TRACE(L"CJournalRow::CJournalRow");
    SetServerInfo(SServerInfo{serverId, serverName});
    AddColumn(eColDate, CTimeVQZA(static_cast<std::int64_t>(data.Date.sec())));
    AddApplicationID(data.ApplicationID);
    AddApplicationName();
    AddAlertLevel(static_cast<short>(data.AlertLevel));
    if (data.SystemID.IsNull())
        AddNullColumn<CUUID>(eColSystemID);
    else
        AddColumn(eColSystemID, data.SystemID);
    AddColumn(eColData, kez::utils::NarrowToWide(data.Data));
    AddAlertSubject();
}

CJournalRow::~CJournalRow() = default;

KezAD::ADBase* CJournalRow::AddApplicationID(const CUUID& applicationId)
{
    AddColumn(eColApplicationID, applicationId);
    return FindValue(eColApplicationID);
}

KezAD::ADBase* CJournalRow::AddAlertLevel(const short& alertLevel)
{
    AddColumn(eColAlertLevel, alertLevel);
    return FindValue(eColAlertLevel);
}

KezAD::ADBase* CJournalRow::AddApplicationName(CJournalRowNames* names)
{
    const AD<CUUID>* application = KezAD::ADCast<CUUID>(FindValue(eColApplicationID));
    if (application == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"You must call 'AddApplicationID' before 'AddApplicationName'!",
                         true);
        return nullptr;
    }
    if (!HasColumn(eColApplicationName)) {
        const CUUID id = application->Get() ? *application->Get() : CUUID();
        const unsigned short serverId = GetServerIdOfColumn();
        AddHolder(eColApplicationName, NameReference(names ? names->GetApplicationName(serverId, id)
                                                           : CVQZServersData::GetpApplicationName(
                                                                 serverId, CVRowSysApplicationPrimaryKey(id))));
    }
    return FindValue(eColApplicationName);
}

KezAD::ADBase* CJournalRow::AddAlertSubject(CJournalRowNames* names)
{
    const AD<CUUID>* application = KezAD::ADCast<CUUID>(FindValue(eColApplicationID));
    if (application == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"You must call 'AddApplicationID' before 'AddAlertSubject'!",
                         true);
        return nullptr;
    }
    const AD<short>* level = KezAD::ADCast<short>(FindValue(eColAlertLevel));
    if (level == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"You must call 'AddAlertLevel' before 'AddAlertSubject'!", true);
        return nullptr;
    }
    if (!HasColumn(eColAlertSubject)) {
        const CUUID id = application->Get() ? *application->Get() : CUUID();
        const short alertLevel = level->Get() ? *level->Get() : short{0};
        const unsigned short serverId = GetServerIdOfColumn();
        AddHolder(eColAlertSubject, NameReference(names ? names->GetAlertSubject(serverId, id, alertLevel)
                                                        : CVQZServersData::GetpAlertSubject(
                                                              serverId, CVRowSysAlertPrimaryKey(id, alertLevel))));
    }
    return FindValue(eColAlertSubject);
}

KezAD::ADBase* CJournalRow::SetServerInfo(const SServerInfo& server)
{
    AddColumn(eColServer, server);
    return FindValue(eColServer);
}

KezAD::ADBase* CJournalRow::SetDataFromField(const CVDBFieldBase& field, bool translate)
{
    WText text = TextOfField(field, translate);
    if (text.empty())
        AddNullColumn<WText>(eColData);
    else
        AddColumn(eColData, std::move(text));
    return FindValue(eColData);
}

bool CJournalRow::TranslateData()
{
    AD<WText>* data = GetColumnHolder<WText>(eColData);
    if (data == nullptr || data->Get() == nullptr)
        return false;
    WText display;
    if (!NVXMLStringTranslator::Translate(*data->Get(), display))
        return false;
    data->Set(display);
    return true;
}

bool CJournalRow::GetAsVSysJournalData(SVSysJournalData& data, CKezDbI* session)
{
    if (const AD<CTimeVQZA>* date = GetColumnHolder<CTimeVQZA>(eColDate); date && date->Get()) {
        // All 64 bits of the seconds: a 32-bit count would turn dates from 2038 on negative.
        data.Date = ACE_Time_Value(static_cast<time_t>(date->Get()->GetTime()), 0);
    }
    if (const AD<CUUID>* application = GetColumnHolder<CUUID>(eColApplicationID); application && application->Get())
        data.ApplicationID = *application->Get();
    if (const AD<short>* level = GetColumnHolder<short>(eColAlertLevel); level && level->Get())
        data.AlertLevel = *level->Get();
    if (const AD<CUUID>* system = GetColumnHolder<CUUID>(eColSystemID); system && system->Get())
        data.SystemID = *system->Get();
    const bool read = session == nullptr || HasColumn(eColData) || ReadDataFromDbAndAddOrSetIt(this, *session, true);
    if (const AD<WText>* text = GetColumnHolder<WText>(eColData); text && text->Get())
        data.Data = kez::utils::ToUtf8(*text->Get());
    return read;
}

bool CJournalRow::ReadDataFromDbAndAddOrSetIt(CJournalRow* row, CKezDbI& session, bool onlyWhenMissing)
{
    // A session that is no longer valid is re-established first; one that cannot be serves
    // nothing.
    if (!session.IsValid() &&
        !session.ReestablishConnection(nullptr, nullptr, CKezDbI::kDefaultNamingServicePort, false))
        return false;
    if (row == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    const CUUID rowId = row->GetRowUUID();
    if (rowId.IsNull())
        return false;
    const bool hadData = row->HasColumn(eColData);
    if (hadData && onlyWhenMissing)
        return true;

    const std::string statement = "RQL GET {" +
                                  GetDescription().GetColumn(eColData).m_uuidColumn.ToString(CUUID::uuidFmt) + "}.{" +
                                  rowId.ToString(CUUID::uuidFmt) + "}";
    CVDBEngine engine(&session);
    CVDBResult result;
    const std::uint16_t rowsPerCall = 10;
    if (engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result, rowsPerCall,
                                                 CUserTablesUtilities::kStatementTimeoutMs, nullptr, nullptr, false,
                                                 false) != 1)
        return false;
    if (!IsSingleValueResult(result))
        return false;
    const CVDBField& field = result.front().front();
    if (!hadData) {
        row->SetDataFromField(field, true);
    } else {
        const char* utf8 = field.IsNull() ? nullptr : field.GetString();
        row->SetValue(eColData, utf8 ? AD<WText>(kez::utils::FromUtf8(utf8)) : AD<WText>());
    }
    return true;
}

const std::wstring* CJournalRow::GetData() const
{
    const AD<WText>* data = GetColumnHolder<WText>(eColData);
    return data ? data->Get() : nullptr;
}

unsigned short CJournalRow::GetServerIdOfColumn() const
{
    const AD<SServerInfo>* server = GetColumnHolder<SServerInfo>(eColServer);
    const SServerInfo* info = server ? server->Get() : nullptr;
    return info ? info->m_usServerId : 0;
}

unsigned short CJournalRow::GetServerId() const
{
    const AD<SServerInfo>* server = GetColumnHolder<SServerInfo>(eColServer);
    const SServerInfo* info = server ? server->Get() : nullptr;
    return info && info->m_pServerName ? info->m_usServerId : 0;
}
