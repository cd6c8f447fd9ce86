#pragma once

// A connection to one server that is at the same time a client-library session: it opens the
// server, logs in, keeps what further sessions of the same login need, turns the library's
// error records into text and names the server, the user and objects. The session pools lend
// these; the login's connection is the derived CKezDbServer.
//
// The connection's own fields are not locked: name, host and password are written only while
// opening and logging in, before the connection is handed to others.

#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/servers/ConnectionLostDistributor.h"

#include <cstdint>
#include <string>

class CRowLog;
class CKezDbServerBase;

// What a delete-file callback is told besides the library's question itself.
struct SDeleteFileCallbackPara
{
    CKezDbServerBase* connection = nullptr;
    const DELETEFILEINFO* info = nullptr;
    void* context = nullptr;
};

class CKezDbServerBase : public CVArchiveDB, public CConnectionLostDistributor
{
public:
    using DeleteFileCallback = eOnDeleteFile (*)(const SDeleteFileCallbackPara& para, const DELETEFILEINFO* info);

    // An application name or detail of exactly "NULL" is not given. With a name the server
    // is opened at once; when that fails the constructor throws the library's last error code
    // (an int).
    CKezDbServerBase(const std::wstring& name, const std::wstring& host, const std::uint16_t& port,
                     const eSessionPriority& priority, const std::wstring& appName, const eSessionAccess& access,
                     const eReceiveNotification& mask, const std::wstring& appDetail, const std::uint32_t& failSafeMs,
                     const bool& flag);
    ~CKezDbServerBase() override;

    // Port, name and host must be given (failed assertions otherwise). The host is kept
    // upper-cased; on failure name and host keep their previous values.
    bool OpenServerAny(const std::wstring& name, const std::wstring& host, std::uint16_t port);
    // A further session to the server of other, which is open, on other's connection: a
    // disconnect of other's connection ends it too.
    bool OpenServerLike(const CKezDbServerBase& other);
    // As OpenServerAny, at the server's serve of that host and port (CKezDbI::OpenServerAt).
    bool OpenServerAt(const std::wstring& name, const std::wstring& host, std::uint16_t port,
                      const std::string& serveHost, std::uint32_t servePort);

    // A valid session answers true at once and keeps its password. On success the password is
    // kept for the pools' further sessions; it is never shown or written anywhere.
    bool DoLogin(const std::wstring& userName, const std::wstring& password);
    bool DoLogin(std::uint16_t userId, const std::wstring& password);

    // The option "TransferBufferSize" times 51200 bytes; the library's default size is kept
    // without a call.
    bool SetTransferBufferSize();

    const std::wstring& GetServerName() const noexcept { return m_strName; }
    const std::wstring& GetHost() const noexcept { return m_strHost; }
    // For the pools only, to log their sessions in with the same credentials.
    const std::wstring& GetPassword() const noexcept { return m_strPassword; }
    // After the server accepted a new password for the logged-in user: later logins of the
    // pools use it. The old one is wiped.
    void SetLoginPassword(const std::wstring& password);

    // Error texts.
    static std::wstring GetErrorCodeAsString(const DBERROR& error);
    static std::wstring GetErrorString(const DBERROR& error, bool dash, bool omitZero);
    // "interface not initialized" for a null connection.
    static std::wstring GetErrorStringFromLastDBERROR(const CKezDbServerBase* connection, bool dash);
    static std::wstring GetErrorCodeAsStringFromLastDBERROR(const CKezDbServerBase* connection);
    static std::wstring GetErrorCodeText(const DBERROR& error, bool descriptive);

    // The data store's password: a secret, never logged or shown. Delivered only on success.
    bool GetDatabasePassword(std::string& password) const;
    // Holds the data store's password when there is one: hand it on, never log or show it.
    std::wstring GetConnectionString() const;

    // Name look-ups, widened from the library's answers.
    std::wstring GetName(const GUID& folder, const GUID& uuid) const;
    std::wstring GetName(const GUID& uuid) const;
    std::wstring GetUserName() const;
    std::wstring GetUserFullName() const;
    std::wstring GetUserGroupName() const;
    // Made fit for a file name; the "unknown ..." texts stand for an empty answer.
    std::wstring GetServerNameForFileName() const;
    std::wstring GetUserNameForFileName() const;
    std::wstring GetUserFullNameForFileName() const;
    std::wstring GetUserGroupNameForFileName() const;

    // uuid may be updated by the library.
    bool SetName(const GUID& folder, CUUID& uuid, const std::wstring& name);
    bool SetName(CUUID& uuid, const std::wstring& name);

    // The library's delete, with every question it asks meanwhile (OnDeleteFile) going to the
    // callback; the library's answer.
    int DeleteFileWithCallback(const GUID& uuid, const GUID& folder, eDeleteRefFlags flags, DeleteFileCallback callback,
                               void* context);
    int DeleteFileWithCallback(const std::wstring& path, eDeleteRefFlags flags, DeleteFileCallback callback,
                               void* context);

    // "name@HOST", the host resolved: every place that names a server uses it.
    static std::wstring GetDisplayName(const CKezDbServerBase* connection);
    static void BuildServerDisplayName(const std::wstring& name, const std::wstring& host, std::wstring& text,
                                       bool resolve);
    // With the login option "IP2Hostname" an address is reverse-resolved to the first label of
    // its name: true for an address, false for a host name (out gets it upper-cased).
    static bool ResolveHostAddress(const std::wstring& host, std::wstring* out);

    // Log rows carry the connection's display name, session and versions; the main window
    // owns them. Levels of CRowLog.
    static constexpr unsigned int kLogUpdate = 1;
    static constexpr unsigned int kLogInfo = 2;
    static constexpr unsigned int kLogError = 8;
    bool SendLogRow(const std::wstring& text, unsigned int level) const;

    // The library's answer to OnDeleteFile when nobody else answers.
    static constexpr eOnDeleteFile kLibraryDeleteFileAnswer = eOnDeleteFileDefault;
    // OnCheckServer's answers: go on as before, or the session now talks to another server.
    static constexpr int kCheckServerSame = 0;
    static constexpr int kCheckServerChanged = 2;

protected:
    // Distributes to the connection-lost receivers of the registered server of this
    // connection's display name, which may be another object (a pool session's server).
    void OnConnectionLost() override;

    // An Error row, "{<connection>} " and the formatted text; nothing for an empty text.
    void OnError(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    // An Info row naming the server now used; the row's hand-over answers.
    bool OnFailover(int mode) override;
    // The installed delete-file callback answers while DeleteFileWithCallback runs.
    eOnDeleteFile OnDeleteFile(const DELETEFILEINFO* info) override;
    // The console keeps no record of the library's events and trace steps.
    void OnEvent() override {}
    void OnTraceMessage(const char* format, ...) override __attribute__((format(printf, 2, 3))) {}
    // kCheckServerChanged when a deploy replication session is told other names than its own:
    // the registered server of this display name hears of it, once in its life.
    int OnCheckServer(const char* serverName, const char* namingServiceName) override;

    // The library's IsDeployReplicationServer; a seam for a library that has deploy partners.
    virtual bool IsDeployReplicationSession() const { return IsDeployReplicationServer(); }
    // Whether the library's current server and naming-service names are the given ones (null
    // texts count as empty).
    bool HasCurrentNames(const char* serverName, const char* namingServiceName) const;

    // A row as every row of this connection is made; the caller hands it on.
    CRowLog* MakeLogRow(const std::wstring& text, unsigned int level) const;

private:
    bool StoreLogin(bool loggedIn, const std::wstring& password);

    // Installed only around one delete; the library asks during that call.
    DeleteFileCallback m_pDeleteFileCallback = nullptr;
    void* m_pDeleteFileContext = nullptr;

    std::wstring m_strName;
    std::wstring m_strHost;
    std::wstring m_strPassword;
};
