#include "base/servers/KezDbServerBase.h"

#include "base/abstractdata/RowLog.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/singles/ApplicationName.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/NameResolution.h"
#include "base/platform/win/Text.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/RegisteredServerLookup.h"
#include "base/servers/ServerConnectionShell.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/PathFunctions.h"
#include "base/utilities/TextConversion.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using kez::utils::FromUtf8;
using kez::utils::ToUtf8;

namespace {

constexpr const wchar_t* kInterfaceNotInitialized = L"interface not initialized";

bool IsNotGiven(const std::wstring& text)
{
    return text == L"NULL";
}

// The text as a file name, path separators replaced too; an empty text takes the default.
std::wstring FitForFileName(const std::wstring& text, const wchar_t* missing)
{
    std::wstring result = text;
    ReplaceInvalidFileNameChars(result, missing, false);
    return result;
}

// The leading codes from -32768 upwards, in order.
constexpr std::array<const char*, 115> kErrorSymbols = {
    "errUnknown",
    "errNotOpen",
    "errInvalidPosition",
    "errInvalidArgument",
    "errIllegalFileType",
    "errUnexpectedTokenRead",
    "errUnexpectedEOU",
    "errInvalidVersion",
    "errBufferToSmall",
    "errInvalidReturnBuffer",
    "errMoveNotPossible",
    "errNotInitialized",
    "errInvalidMode",
    "errRefAlreadyExists",
    "errRefDoesNotExist",
    "errAlreadyLoggedIn",
    "errAccessDenied",
    "errCantAddFile",
    "errCantAddGroup",
    "errCantAddKeyword",
    "errCantAddUser",
    "errCantCloseFile",
    "errCantDeleteFile",
    "errCantDeleteFolder",
    "errCantDeleteGroup",
    "errCantDeleteKeyword",
    "errCantDeleteUser",
    "errCantGetAccess",
    "errCantGetAttributeID",
    "errCantGetChecksum",
    "errCantGetCreation",
    "errCantGetFileUnitID",
    "errCantGetFragmentID",
    "errCantGetFreeMemoryFrequency",
    "errCantGetGroupID",
    "errCantGetGroupMemberCount",
    "errCantGetGroupName",
    "errCantGetGroupRights",
    "errCantGetGroupStatus",
    "errCantGetID",
    "errCantGetKeyword",
    "errCantGetKeywordID",
    "errCantGetKeywordIDs",
    "errCantGetModified",
    "errCantGetName",
    "errCantGetNextFileName",
    "errCantGetNextKeyword",
    "errCantGetObjectType",
    "errCantGetSessionCheckFrequency",
    "errCantGetSessionTimeout",
    "errCantGetTimeoutReminder",
    "errCantGetType",
    "errCantGetUserFullName",
    "errCantGetUserGroupID",
    "errCantGetUserID",
    "errCantGetUserNickName",
    "errCantGetUserPassWord",
    "errCantGetUserRights",
    "errCantGetUserStatus",
    "errCantLoadGroupCollection",
    "errCantLoadKeywordCollection",
    "errCantLoadUserCollection",
    "errCantLogin",
    "errCantLogoff",
    "errCantOpenCreate",
    "errCantOpenRead",
    "errCantOpenTruncate",
    "errCantOpenWrite",
    "errCantSaveGroupCollection",
    "errCantSaveKeywordCollection",
    "errCantSaveUserCollection",
    "errCantSendMessage",
    "errCantSetAccess",
    "errCantSetCheckedOutBy",
    "errCantSetChecksum",
    "errCantSetCreation",
    "errCantSetFreeMemoryFrequency",
    "errCantSetGroupID",
    "errCantSetGroupName",
    "errCantSetGroupRights",
    "errCantSetGroupStatus",
    "errCantSetID",
    "errCantSetKeyword",
    "errCantSetKeywordID",
    "errCantSetKeywordIDs",
    "errCantSetModified",
    "errCantSetName",
    "errCantSetOwner",
    "errCantSetSessionCheckFrequency",
    "errCantSetSessionTimeout",
    "errCantSetTimeoutReminder",
    "errCantSetType",
    "errCantSetUserFullName",
    "errCantSetUserGroupID",
    "errCantSetUserNickName",
    "errCantSetUserPassWord",
    "errCantSetUserRights",
    "errCantSetUserStatus",
    "errChecksumInvalid",
    "errDatabaseError",
    "errRQLEngineError",
    "errFileIDAlreadyOpen",
    "errFileIDNotFound",
    "errFileIDNotOpen",
    "errTimeOut",
    "errReconnectFailed",
    "errCorbaTRANSIENT",
    "errCorbaCOMM_FAILURE",
    "errCorbaTIMEOUT",
    "errRetryConnect",
    "errOperationTimedOut",
    "errDestinationIsSource",
    "errAbortedByUser",
    "errCommandsDisabled",
    "errInvalidCommand",
};
constexpr int kFirstErrorCode = -32768;

struct SDescription
{
    std::string_view symbol;
    const wchar_t* text;
};

// Descriptions that the rule of DescribeSymbol would not give.
constexpr SDescription kDescriptions[] = {
    {"errUnknown", L"unspecified error"},
    {"errNotOpen", L"file is not open or not opened correctly (read/write)"},
    {"errInvalidVersion", L"server/client version does not match"},
    {"errBufferToSmall", L"data to large for server <-> client transfer buffer (too much data requested)"},
    {"errNotInitialized", L"the current CKezDbI object is not initialized (this-pointer nullptr)"},
    {"errAlreadyLoggedIn", L"Attempt to login twice"},
    {"errCantGetUserGroupID", L"failed to get group-id"},
    {"errCantGetGroupID", L"failed to get group-id"},
    {"errRQLEngineError", L"RQL engine error"},
    {"errReconnectFailed", L"failed to reconnect to a backup-server."},
    {"errCorbaTRANSIENT", L"corba exception that indicates, connection to server is lost."},
    {"errCorbaCOMM_FAILURE", L"corba exception that indicates a communication failure."},
    {"errCorbaTIMEOUT", L"corba exception that indicates a time-out."},
    {"errRetryConnect", L"no error -> retry"},
    {"errAbortedByUser", L"operation aborted by user."},
    {"errInvalidCommand", L"this is not a valid internal command."},
    {"errCantCloseFile", L"error closing file"},
    {"errUnexpectedEOU", L"unexpected end of unit"},
    {"errTimeOut", L"time-out"},
    {"errCantLogoff", L"failed to log off"},
};

// "errCantSetOwner" -> "failed to set owner", "errInvalidPosition" -> "invalid position":
// the words of the symbol in lower case; runs of capitals stay one word ("ID", "RQL").
std::wstring DescribeSymbol(std::string_view symbol)
{
    for (const SDescription& d : kDescriptions) {
        if (d.symbol == symbol)
            return d.text;
    }
    std::string_view rest = symbol.substr(3);
    std::wstring text;
    if (rest.starts_with("Cant")) {
        text = L"failed to";
        rest.remove_prefix(4);
    }
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        const bool upper = c >= 'A' && c <= 'Z';
        const bool startsWord = upper && (i == 0 || !(rest[i - 1] >= 'A' && rest[i - 1] <= 'Z') ||
                                          (i + 1 < rest.size() && rest[i + 1] >= 'a' && rest[i + 1] <= 'z'));
        if (startsWord && !text.empty())
            text += L' ';
        const bool acronym = upper && ((i > 0 && rest[i - 1] >= 'A' && rest[i - 1] <= 'Z') ||
                                       (i + 1 < rest.size() && rest[i + 1] >= 'A' && rest[i + 1] <= 'Z'));
        text += static_cast<wchar_t>(upper && !acronym ? c - 'A' + 'a' : c);
    }
    return text;
}

} // namespace

CKezDbServerBase::CKezDbServerBase(const std::wstring& name, const std::wstring& host, const std::uint16_t& port,
                                   const eSessionPriority& priority, const std::wstring& appName,
                                   const eSessionAccess& access, const eReceiveNotification& mask,
                                   const std::wstring& appDetail, const std::uint32_t& failSafeMs, const bool& flag)
    : CVArchiveDB(CKezDbI(nullptr, nullptr, 0, priority, access, mask, flag, failSafeMs))
{
    const std::string application = ToUtf8(IsNotGiven(appName) ? GetApplicationName() : appName);
    const std::string detail = IsNotGiven(appDetail) ? std::string() : ToUtf8(appDetail);
    IServerConnectionShell* shell = KezServers::GetServerConnectionShell();
    SetAppInfo(application.c_str(), shell != nullptr ? shell->GetApplicationVersion() : DBVERSION(),
               IsNotGiven(appDetail) ? nullptr : detail.c_str());
    if (!name.empty() && !OpenServerAny(name, host, port))
        throw GetLastError();
}

CKezDbServerBase::~CKezDbServerBase()
{
    // OnConnectionLost reads the name and host: no callback may run while they go.
    EndCallbacks();
    std::fill(m_strPassword.begin(), m_strPassword.end(), L'\0');
    m_strPassword.clear();
    m_strHost.clear();
    m_strName.clear();
}

bool CKezDbServerBase::OpenServerAny(const std::wstring& name, const std::wstring& host, std::uint16_t port)
{
    KEZ_FUNCTION_TRACE(L"CKezDbServerBase::OpenServerAny");
    if (port == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    if (name.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    if (host.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    const std::wstring upperHost = kez::win::UpperCase(host);
    if (!CKezDbI::OpenServerAny(ToUtf8(name).c_str(), ToUtf8(upperHost).c_str(), port))
        return false;
    m_strName = name;
    m_strHost = upperHost;
    return true;
}

bool CKezDbServerBase::OpenServerLike(const CKezDbServerBase& other)
{
    if (!openServer(&other, true))
        return false;
    m_strName = other.m_strName;
    m_strHost = other.m_strHost;
    return true;
}

bool CKezDbServerBase::OpenServerAt(const std::wstring& name, const std::wstring& host, std::uint16_t port,
                                    const std::string& serveHost, std::uint32_t servePort)
{
    const std::wstring upperHost = kez::win::UpperCase(host);
    if (!CKezDbI::OpenServerAt(ToUtf8(name).c_str(), ToUtf8(upperHost).c_str(), port, serveHost.c_str(), servePort))
        return false;
    m_strName = name;
    m_strHost = upperHost;
    return true;
}

bool CKezDbServerBase::DoLogin(const std::wstring& userName, const std::wstring& password)
{
    if (IsValid())
        return true;
    const std::string user = ToUtf8(userName);
    std::string secret = ToUtf8(password);
    SetTransferBufferSize();
    const bool loggedIn = Login(user.c_str(), secret.c_str(), false);
    std::fill(secret.begin(), secret.end(), '\0');
    return StoreLogin(loggedIn, password);
}

bool CKezDbServerBase::DoLogin(std::uint16_t userId, const std::wstring& password)
{
    if (IsValid())
        return true;
    std::string secret = ToUtf8(password);
    SetTransferBufferSize();
    const bool loggedIn = Login(static_cast<int>(userId), secret.c_str(), false);
    std::fill(secret.begin(), secret.end(), '\0');
    return StoreLogin(loggedIn, password);
}

bool CKezDbServerBase::StoreLogin(bool loggedIn, const std::wstring& password)
{
    if (!loggedIn)
        return false;
    m_strPassword = password;
    return true;
}

void CKezDbServerBase::SetLoginPassword(const std::wstring& password)
{
    std::fill(m_strPassword.begin(), m_strPassword.end(), L'\0');
    m_strPassword.clear();
    m_strPassword = password;
}

bool CKezDbServerBase::SetTransferBufferSize()
{
    const unsigned int multiplier =
        CKezDbManagerOptions::GetInstance()->GetOptionsGeneralTimeouts()->CopyValue<unsigned int>(
            COptionsGeneralTimeouts::idTransferBufferSize);
    const std::uint32_t size = multiplier * COptionsGeneralTimeouts::g_nTransferBufferBlockSize;
    if (size == COptionsGeneralTimeouts::g_nTransferBufferBlockSize)
        return true;
    SendLogRow(L"set db-transfer-buffer-size to " + KezUtilities::FormatByteSize(size), kLogInfo);
    return SetBufferSize(size, false);
}

std::wstring CKezDbServerBase::GetErrorCodeAsString(const DBERROR& error)
{
    wchar_t buffer[64];
    std::swprintf(buffer, std::size(buffer), L"[%d,%d,%d,%d]", error[1], error[2], error[3], error[4]);
    return buffer;
}

std::wstring CKezDbServerBase::GetErrorString(const DBERROR& error, bool dash, bool omitZero)
{
    const std::wstring message = FromUtf8(error.GetText());
    if (!message.empty() && omitZero && error.GetDetail().IsZero())
        return message;
    return message + (dash ? L" - " : L"\n\n") + L"Error code = " + GetErrorCodeAsString(error);
}

std::wstring CKezDbServerBase::GetErrorStringFromLastDBERROR(const CKezDbServerBase* connection, bool dash)
{
    if (connection == nullptr)
        return kInterfaceNotInitialized;
    return GetErrorString(connection->GetLastErrorDetail(), dash, false);
}

std::wstring CKezDbServerBase::GetErrorCodeAsStringFromLastDBERROR(const CKezDbServerBase* connection)
{
    if (connection == nullptr)
        return kInterfaceNotInitialized;
    return GetErrorCodeAsString(connection->GetLastErrorDetail());
}

std::wstring CKezDbServerBase::GetErrorCodeText(const DBERROR& error, bool descriptive)
{
    const int code = error.GetCode();
    if (code == 0)
        return descriptive ? L"successful" : L"errSuccess";
    const long long index = static_cast<long long>(code) - kFirstErrorCode;
    if (index < 0 || index >= static_cast<long long>(kErrorSymbols.size()))
        return std::to_wstring(code);
    const char* symbol = kErrorSymbols[static_cast<std::size_t>(index)];
    return descriptive ? DescribeSymbol(symbol) : FromUtf8(symbol);
}

bool CKezDbServerBase::GetDatabasePassword(std::string& password) const
{
    CVDBAdmin admin(this);
    char* answer = nullptr;
    if (!admin.GetSpecialInfo(eSpecialInfoDataStorePassword, SpecialInfoParameter(GetUser().GetID()), &answer))
        return false;
    password = answer != nullptr ? answer : "";
    CVDBAdmin::FreeSpecialInfo(answer);
    return true;
}

std::wstring CKezDbServerBase::GetConnectionString() const
{
    std::wstring passwordPart;
    std::string password;
    if (GetDatabasePassword(password)) {
        passwordPart = L"Password=" + FromUtf8(password) + L";";
        std::fill(password.begin(), password.end(), '\0');
    }
    const std::uint32_t port =
        IsRedirectedToDeployPartner() ? GetDeployPartnerInfo().namingServicePort : GetActualPortNumber();
    return L"Server=" + m_strHost + L";Port=" + std::to_wstring(port) + L";User Id=" + GetUserName() + L";" +
           passwordPart + L"Database=" + m_strName + L";";
}

std::wstring CKezDbServerBase::GetName(const GUID& folder, const GUID& uuid) const
{
    return FromUtf8(CKezDbI::GetName(folder, uuid));
}

std::wstring CKezDbServerBase::GetName(const GUID& uuid) const
{
    return FromUtf8(CKezDbI::GetName(uuid));
}

std::wstring CKezDbServerBase::GetUserName() const
{
    return FromUtf8(GetUser().GetName());
}

std::wstring CKezDbServerBase::GetUserFullName() const
{
    return FromUtf8(GetUser().GetFullName());
}

std::wstring CKezDbServerBase::GetUserGroupName() const
{
    return FromUtf8(GetUser().GetGroupName());
}

std::wstring CKezDbServerBase::GetServerNameForFileName() const
{
    return FitForFileName(GetDisplayName(this), L"unknown server");
}

std::wstring CKezDbServerBase::GetUserNameForFileName() const
{
    return FitForFileName(GetUserName(), L"unknown user");
}

std::wstring CKezDbServerBase::GetUserFullNameForFileName() const
{
    return FitForFileName(GetUserFullName(), L"unknown user");
}

std::wstring CKezDbServerBase::GetUserGroupNameForFileName() const
{
    return FitForFileName(GetUserGroupName(), L"unknown group");
}

bool CKezDbServerBase::SetName(const GUID& folder, CUUID& uuid, const std::wstring& name)
{
    return CKezDbI::SetName(folder, uuid, ToUtf8(name).c_str());
}

bool CKezDbServerBase::SetName(CUUID& uuid, const std::wstring& name)
{
    return CKezDbI::SetName(uuid, ToUtf8(name).c_str());
}

std::wstring CKezDbServerBase::GetDisplayName(const CKezDbServerBase* connection)
{
    std::wstring text;
    if (connection != nullptr)
        BuildServerDisplayName(connection->m_strName, connection->m_strHost, text, true);
    else
        BuildServerDisplayName(std::wstring(), std::wstring(), text, true);
    return text;
}

void CKezDbServerBase::BuildServerDisplayName(const std::wstring& name, const std::wstring& host, std::wstring& text,
                                              bool resolve)
{
    std::wstring shownHost = host;
    if (resolve)
        ResolveHostAddress(host, &shownHost);
    text = name + L"@" + shownHost;
}

bool CKezDbServerBase::ResolveHostAddress(const std::wstring& host, std::wstring* out)
{
    const bool ip2Hostname = CKezDbManagerOptions::GetInstance()->GetOptionsGeneralLogin()->CopyValue<bool>(
        COptionsGeneralLogin::idIP2Hostname);
    const std::string narrow = ToUtf8(host);
    if (!ip2Hostname || !kez::win::NameResolution::IsNumericAddress(narrow)) {
        if (out != nullptr)
            *out = kez::win::UpperCase(host);
        return false;
    }
    if (out == nullptr)
        return true;
    std::string found;
    if (!kez::win::NameResolution::LookupAddress(narrow, found))
        return true;
    *out = kez::win::UpperCase(FromUtf8(found.substr(0, found.find('.'))));
    return true;
}

CRowLog* CKezDbServerBase::MakeLogRow(const std::wstring& text, unsigned int level) const
{
    auto* row = new CRowLog(text, CTimeVQZA::Now(), GetCurrentThreadId(), level, GetDisplayName(this),
                            static_cast<unsigned int>(GetSessionID()), FromUtf8(GetAppName()));
    row->SetServerVersion(GetServerVersion(false));
    row->SetClientVersion(GetClientVersion(false, false));
    return row;
}

bool CKezDbServerBase::SendLogRow(const std::wstring& text, unsigned int level) const
{
    return KezServers::SendLogRowToMainFrame(MakeLogRow(text, level));
}

void CKezDbServerBase::OnConnectionLost()
{
    CKezDbServer* registered = KezServers::GetRegisteredServerByName(GetDisplayName(this));
    if (registered == nullptr)
        return;
    SConnectionLostPara para;
    para.connection = this;
    static_cast<CConnectionLostDistributor*>(registered)->Distribute(para);
}

int CKezDbServerBase::DeleteFileWithCallback(const GUID& uuid, const GUID& folder, eDeleteRefFlags flags,
                                             DeleteFileCallback callback, void* context)
{
    m_pDeleteFileCallback = callback;
    m_pDeleteFileContext = context;
    const int result = DeleteFileW(uuid, folder, flags);
    m_pDeleteFileCallback = nullptr;
    m_pDeleteFileContext = nullptr;
    return result;
}

int CKezDbServerBase::DeleteFileWithCallback(const std::wstring& path, eDeleteRefFlags flags,
                                             DeleteFileCallback callback, void* context)
{
    m_pDeleteFileCallback = callback;
    m_pDeleteFileContext = context;
    const int result = DeleteFileW(ToUtf8(path).c_str(), flags);
    m_pDeleteFileCallback = nullptr;
    m_pDeleteFileContext = nullptr;
    return result;
}

eOnDeleteFile CKezDbServerBase::OnDeleteFile(const DELETEFILEINFO* info)
{
    if (m_pDeleteFileCallback != nullptr && info != nullptr)
        return m_pDeleteFileCallback({this, info, m_pDeleteFileContext}, info);
    return kLibraryDeleteFileAnswer;
}

namespace {

// printf rules; false when formatting fails.
bool FormatV(std::string& out, const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return false;
    out.assign(static_cast<std::size_t>(length) + 1, '\0');
    if (std::vsnprintf(out.data(), out.size(), format, args) != length)
        return false;
    out.resize(static_cast<std::size_t>(length));
    return true;
}

// The library's error texts begin with their number in square brackets ("[405] ...").
int LeadingNumber(const char* format)
{
    if (format[0] == '\0')
        return 0;
    return static_cast<int>(std::strtol(format + 1, nullptr, 10));
}

// The library names in these the server it could not reach, as the first argument.
bool NamesServerInFirstArgument(int number)
{
    return number == 405 || number == 501;
}

} // namespace

bool CKezDbServerBase::OnFailover(int mode)
{
    const char* modeText = mode == 1 ? "same" : mode == 0 ? "failover" : "sync.";
    char text[256];
    std::snprintf(text, sizeof text, "[300] failover to %s.%s:%u (=%s server)", GetActualServerName().c_str(),
                  GetActualNameServerName().c_str(), static_cast<unsigned>(GetActualPortNumber()), modeText);
    return SendLogRow(FromUtf8(text), kLogInfo);
}

void CKezDbServerBase::OnError(const char* format, ...)
{
    if (format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    va_list firstArgument;
    va_copy(firstArgument, args);
    std::string text;
    const bool formatted = FormatV(text, format, args);
    va_end(args);
    if (!formatted || text.empty()) {
        va_end(firstArgument);
        return;
    }
    const std::string event = "{" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "} " + text;
    CRowLog* row = MakeLogRow(FromUtf8(event), kLogError);
    if (row->GetServer() == L"@") {
        // A connection that never opened has no name of its own: take the library's.
        std::wstring server = L"N/A";
        if (NamesServerInFirstArgument(LeadingNumber(format))) {
            // A null text would print as "(null)": formatting it counts as failed.
            const char* named = va_arg(firstArgument, const char*);
            if (named != nullptr)
                server = FromUtf8(named);
        }
        row->SetServer(server);
    }
    va_end(firstArgument);
    KezServers::SendLogRowToMainFrame(row);
}

bool CKezDbServerBase::HasCurrentNames(const char* serverName, const char* namingServiceName) const
{
    const std::string_view server = serverName != nullptr ? serverName : "";
    const std::string_view namingService = namingServiceName != nullptr ? namingServiceName : "";
    return server == GetActualServerName() && namingService == GetActualNameServerName();
}

int CKezDbServerBase::OnCheckServer(const char* serverName, const char* namingServiceName)
{
    if (!IsDeployReplicationSession())
        return kCheckServerSame;
    if (HasCurrentNames(serverName, namingServiceName))
        return kCheckServerSame;
    CKezDbServer* registered = KezServers::GetRegisteredServerByName(GetDisplayName(this));
    if (registered == nullptr)
        return kCheckServerSame;
    registered->ReportDetectedServerChange();
    return kCheckServerChanged;
}
