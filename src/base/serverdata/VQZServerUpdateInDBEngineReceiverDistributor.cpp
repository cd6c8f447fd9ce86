#include "base/serverdata/VQZServerUpdateInDBEngineReceiverDistributor.h"

#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/serverdata/ReceiverCalls.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

const CUUID g_uuidUnknownFolder("FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF");

namespace {

using SUpdateInDBEngine = CKezDbI::SUpdateInDBEngine;
using KezServerData::CallReceivers;

constexpr std::uint32_t kTableLock = 5;
constexpr std::uint32_t kTableUnLock = 6;
constexpr std::uint32_t kTableNew = 7;
constexpr std::uint32_t kTableUpdate = 8;
constexpr std::uint32_t kTableDelete = 9;
constexpr std::uint32_t kColumnNew = 10;
constexpr std::uint32_t kColumnUpdate = 11;
constexpr std::uint32_t kColumnDelete = 12;
constexpr std::uint32_t kRowNew = 13;
constexpr std::uint32_t kRowUpdate = 14;
constexpr std::uint32_t kRowDelete = 15;
constexpr std::uint32_t kFolderCreated = 100;
constexpr std::uint32_t kFolderRemoved = 101;
constexpr std::uint32_t kFolderMoved = 102;
constexpr std::uint32_t kFileCreated = 106;
constexpr std::uint32_t kFileRemoved = 107;
constexpr std::uint32_t kFileMoved = 108;

// The row type of a file.
constexpr unsigned short kTypeFileRow = 4;

constexpr const wchar_t* kTextPrefix = L"QZServerUpdateInDBEngineReceiverDistributor: ";

const DBVERSION& Version2310()
{
    static const DBVERSION version(2, 3, 1, 0, false);
    return version;
}

const DBVERSION& Version2410()
{
    static const DBVERSION version(2, 4, 1, 0, false);
    return version;
}

void GiveBack(CKezDbServerBase*& session, CVExecuteSessions* pool)
{
    if (pool != nullptr)
        pool->Release(&session);
}

bool IsFileFolderRowKind(std::uint32_t kind)
{
    return kind == 100 || (kind >= 103 && kind <= 106) || (kind >= 109 && kind <= 119) || kind == 124 || kind == 125 ||
           (kind >= 127 && kind <= 131);
}

// The identifier's text between the braces of an RQL statement.
std::string RqlUuidText(const CUUID& uuid)
{
    return uuid.ToString(15);
}

// Runs "RQL GET {...}" and fetches its result, then gives the session back. False when
// nothing can be delivered.
bool ReadBack(const std::string& statement, CKezDbServerBase*& session, CVExecuteSessions* pool, CVDBResult& result,
              CVDBResultInfo& info)
{
    {
        CVDBEngine engine(session);
        if (engine.ExecuteRQLStatement(statement.c_str()) == -1)
            return false;
        if (engine.Proceed()) {
            const std::uint16_t rowsPerCall = 10;
            if (engine.GetDBResult(result, rowsPerCall, 30000, nullptr) < 0 && session->GetLastError(4) < 0)
                return false;
        }
        info = engine.GetDBResultInfo();
    }
    GiveBack(session, pool);
    return true;
}

} // namespace

CVQZServerUpdateInDBEngineReceiverDistributor::CVQZServerUpdateInDBEngineReceiverDistributor(
    const std::uint16_t& serverId, const DBVERSION& serverVersion)
    : CVQZServerNotificationReceiverDistributorBaseSimple(serverId, serverVersion,
                                                          kThreadNamePrefix + std::to_string(serverId))
{
}

CVQZServerUpdateInDBEngineReceiverDistributor::~CVQZServerUpdateInDBEngineReceiverDistributor()
{
    StopWorker();
}

bool CVQZServerUpdateInDBEngineReceiverDistributor::HasActiveReceivers(const SUpdateInDBEngine& item)
{
    return item.kind > 4 && GetNumberOfActiveReceivers() != 0;
}

const char* CVQZServerUpdateInDBEngineReceiverDistributor::GetKindName(std::uint32_t kind)
{
    switch (kind) {
    case 5:
        return "TableLock";
    case 7:
        return "TableNew";
    case 8:
        return "TableUpdate";
    case 10:
        return "ColumnNew";
    case 11:
        return "ColumnUpdate";
    case 13:
        return "RowNew";
    case 14:
        return "RowUpdate";
    case 100:
        return "FolderCreated";
    case 103:
        return "FolderNameChanged";
    case 104:
        return "FolderPermissionChanged";
    case 106:
        return "FileCreated";
    case 107:
        return "FileRemoved";
    case 109:
        return "FileChanged";
    case 110:
        return "FileFolderLinkAdded";
    case 111:
        return "FileLinkNameChanged";
    case 112:
        return "FileOrigNameChanged";
    case 113:
        return "FileLocked";
    case 115:
        return "FileCheckedOut";
    case 117:
        return "FileKeywordChanged";
    case 118:
        return "FilePermissionChanged";
    case 119:
        return "FilePropertiesChanged";
    case 124:
        return "FileOwnerChanged";
    case 125:
        return "FolderOwnerChanged";
    case 127:
        return "FileExpirationDateChanged";
    case 128:
        return "FolderExpirationDateChanged";
    case 129:
        return "FolderCreationDateChanged";
    case 130:
        return "FileCreationDateChanged";
    case 131:
        return "FileModificationDateChanged";
    default:
        return "";
    }
}

std::uint32_t CVQZServerUpdateInDBEngineReceiverDistributor::GetFillMask(std::uint32_t kind)
{
    switch (kind) {
    case 100:
    case 106:
    case 110:
        return 0x3FFFF;
    case 103:
    case 111:
    case 112:
        return 0x2;
    case 104:
    case 118:
        return 0x4;
    case 109:
        return 0x5C51;
    case 113:
        return 0x100;
    case 115:
        return 0x80;
    case 117:
        return 0x2200;
    case 119:
        return 0x50;
    case 124:
    case 125:
        return 0x8;
    case 127:
    case 128:
        return 0x8000;
    case 129:
    case 130:
        return 0x20;
    case 131:
        return 0x40;
    default:
        return 0;
    }
}

bool CVQZServerUpdateInDBEngineReceiverDistributor::GetProcessingText(const SUpdateInDBEngine& item, std::wstring& text)
{
    text.clear();
    const std::uint32_t kind = item.kind;
    const std::wstring name = kez::utils::NarrowToWide(GetKindName(kind));
    const wchar_t* work = nullptr;
    switch (kind) {
    case kTableLock:
        work = L": DBEngine::GetDBTableDesc for retrieving LockedBy";
        break;
    case kTableNew:
    case kTableUpdate:
        work = L": DBEngine::GetDBTableDesc + DBEngine::GetDBComment";
        break;
    case kColumnNew:
    case kColumnUpdate:
        work = L": DBEngine::GetDBColumnDesc + DBEngine::GetDBComment";
        break;
    case kRowNew:
    case kRowUpdate:
        work = L": DBEngine::ExecuteRQLStatement + DBEngine::GetDBResult";
        break;
    default:
        if (GetFillMask(kind) != 0 && !name.empty())
            work = L": CRowFiles::FillColumns";
        break;
    }
    if (work == nullptr)
        return false;
    text = std::wstring(kTextPrefix) + L"eUpdateNotification" + name + work;
    return true;
}

bool CVQZServerUpdateInDBEngineReceiverDistributor::ProcessNotification(const SUpdateInDBEngine& item,
                                                                        ReceiverMap& receivers,
                                                                        CKezDbServerBase*& session,
                                                                        CVExecuteSessions* pool)
{
    using R = IVUpdateInDBEngineReceiver;
    const std::uint16_t& id = GetServerId();
    const std::uint32_t kind = item.kind;
    if (kind < 5 || kind > 200)
        return false;

    switch (kind) {
    case kTableLock: {
        if (session == nullptr)
            return false;
        CVDBTableDesc table;
        {
            CVDBEngine engine(session);
            if (!engine.GetDBTableDesc(item.first, table))
                return false;
        }
        const std::uint16_t lockedBy = static_cast<std::uint16_t>(table.GetLockedBy());
        CallReceivers<R>(receivers, [&](R& r) { r.OnTableUnLock(id, item, lockedBy); });
        return true;
    }
    case kTableUnLock: {
        const std::uint16_t none = 0;
        CallReceivers<R>(receivers, [&](R& r) { r.OnTableUnLock(id, item, none); });
        return true;
    }
    case kTableNew:
    case kTableUpdate: {
        if (session == nullptr)
            return false;
        CVDBTableDesc table;
        std::string narrow;
        {
            CVDBEngine engine(session);
            if (!engine.GetDBTableDesc(item.first, table))
                return false;
            engine.GetDBComment(item.first, narrow);
        }
        GiveBack(session, pool);
        const std::wstring comment = kez::utils::NarrowToWide(narrow);
        if (kind == kTableNew)
            CallReceivers<R>(receivers, [&](R& r) { r.OnTableNew(id, table, comment); });
        else
            CallReceivers<R>(receivers, [&](R& r) { r.OnTableUpdate(id, table, comment); });
        return true;
    }
    case kTableDelete:
        CallReceivers<R>(receivers, [&](R& r) { r.OnTableDelete(id, item); });
        return true;
    case kColumnNew:
    case kColumnUpdate: {
        if (session == nullptr)
            return false;
        CVDBColumnDesc column;
        std::string narrow;
        {
            CVDBEngine engine(session);
            if (!engine.GetDBColumnDesc(item.second, column))
                return false;
            engine.GetDBComment(item.second, narrow);
        }
        GiveBack(session, pool);
        const std::wstring comment = kez::utils::NarrowToWide(narrow);
        if (kind == kColumnNew)
            CallReceivers<R>(receivers, [&](R& r) { r.OnColumnNew(id, item, column, comment); });
        else
            CallReceivers<R>(receivers, [&](R& r) { r.OnColumnUpdate(id, item, column, comment); });
        return true;
    }
    case kColumnDelete:
        CallReceivers<R>(receivers, [&](R& r) { r.OnColumnDelete(id, item.first, item.second); });
        return true;
    case kRowNew: {
        if (session == nullptr)
            return false;
        CVDBResult result;
        CVDBResultInfo info;
        if (!ReadBack("RQL GET {" + RqlUuidText(item.third) + "}", session, pool, result, info) || result.empty())
            return false;
        if (result.size() > 1)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        const CVDBRow& row = result.front();
        if (row.GetEState() != 0)
            return false;
        CallReceivers<R>(receivers, [&](R& r) { r.OnRowNew(id, item, row, info); });
        return true;
    }
    case kRowUpdate: {
        if (session == nullptr)
            return false;
        CVDBResult result;
        CVDBResultInfo info;
        const std::string statement = "RQL GET {" + RqlUuidText(item.second) + "}.{" + RqlUuidText(item.third) + "}";
        if (!ReadBack(statement, session, pool, result, info) || result.empty())
            return false;
        const CVDBRow& row = result.front();
        if (result.size() > 1 || row.size() > 1 || info.size() > 1)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        // A row without a field or a description without a column has nothing to deliver.
        if (row.empty() || info.empty()) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            return false;
        }
        if (row.GetEState() != 0)
            return false;
        const CVDBField& field = row.front();
        const CVDBColumnInfo& column = info.front();
        KezServerData::CallReceiversVisibleFirst<R>(receivers, [&](R& r) { r.OnRowUpdate(id, item, field, column); });
        return true;
    }
    case kRowDelete:
        CallReceivers<R>(receivers, [&](R& r) { r.OnRowDelete(id, item); });
        return true;
    case 101:
    case 102:
    case 107:
    case 108:
    case 120:
        CallReceivers<R>(receivers, [&](R& r) { r.OnFileFolderRemoved(id, item); });
        return true;
    case 121:
    case 122:
    case 123:
    case 126:
    case 200:
        return true;
    default:
        break;
    }
    if (!IsFileFolderRowKind(kind))
        return false;

    const bool created = kind == kFolderCreated || kind == kFileCreated || kind == 110 || kind == 111;
    const CUUID& object = created ? item.second : item.first;
    const bool folder =
        kind == 100 || kind == 103 || kind == 104 || kind == 105 || kind == 125 || kind == 128 || kind == 129;
    CRowFiles row(id, object, std::wstring(), folder ? CRowFiles::kTypeFolder : kTypeFileRow, 0, false);
    if (created)
        row.AddFolderUUID(item.first);
    if (kind != 105 && kind != 114 && kind != 116) {
        if (session == nullptr)
            return false;
        const bool filled = row.FillColumns(session, GetFillMask(kind), false, nullptr);
        GiveBack(session, pool);
        if (!filled)
            return false;
    }
    if (kind == kFolderCreated || kind == kFileCreated || kind == 110)
        CallReceivers<R>(receivers, [&](R& r) { r.OnFileFolderNew(id, item, row); });
    else
        CallReceivers<R>(receivers, [&](R& r) { r.OnFileFolderChanged(id, item, row); });
    return true;
}

void CVQZServerUpdateInDBEngineReceiverDistributor::OnActivityChanged(IVUpdateDistributor* set, bool active)
{
    if (set == nullptr)
        return;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    CKezDbServer* server = servers ? servers->GetServer(GetServerId()) : nullptr;
    if (server == nullptr)
        return;
    server->Activate(static_cast<CKezDbIUpdateInDBEngineReceiver*>(this), active);
}

void CVQZServerUpdateInDBEngineReceiverDistributor::OnNotification(const SUpdateInDBEngine& para)
{
    SUpdateInDBEngine item = para;
    if (item.kind == kFolderRemoved && GetServerVersion() < Version2310())
        item.first = g_uuidUnknownFolder;
    if ((item.kind == 103 || item.kind == 104 || item.kind == 105 || item.kind == 125) &&
        GetServerVersion() < Version2410())
        item.second = g_uuidUnknownFolder;
    AddNotification(item);
    if (item.kind == kFolderMoved || item.kind == kFileMoved) {
        SUpdateInDBEngine removal = item;
        removal.kind = item.kind == kFolderMoved ? kFolderRemoved : kFileRemoved;
        removal.second = item.third;
        removal.third.Clear();
        AddNotification(removal);
        SUpdateInDBEngine creation = item;
        creation.kind = item.kind == kFolderMoved ? kFolderCreated : kFileCreated;
        creation.first = item.second;
        creation.second = item.third;
        creation.third.Clear();
        AddNotification(creation);
    }
}
