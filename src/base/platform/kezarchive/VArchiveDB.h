#pragma once

// The database side of the archive library: a client-library session on which archive work
// reads and writes server objects. Every server connection of the console is one, so an
// export or import can run on a connection the user already logged in with.
//
// The adapter knows the archive it serves (none for a plain connection), a name for its log
// texts and the versions the archive was written with (server and client); a connection has
// none of these. The original root is the folder the work treated as the top level: the
// whole export sets it to the folder it exports from, so the archive records it.

#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/KezDbI.h"

#include <optional>
#include <string>

class CVDBArchive;

class CVArchiveDB : public CKezDbI
{
public:
    // Takes the settings and application information of session, which must not be open:
    // only a session that is not open can be copied, and the copy is never open itself.
    // archive is not owned; null, no name and no versions make the adapter of a plain
    // connection.
    explicit CVArchiveDB(const CKezDbI& session, CVDBArchive* archive = nullptr, const char* name = nullptr,
                         const DBVERSION* serverVersion = nullptr, const DBVERSION* clientVersion = nullptr);
    CVArchiveDB(const CVArchiveDB&) = delete;
    CVArchiveDB& operator=(const CVArchiveDB&) = delete;
    ~CVArchiveDB() override;

    CVDBArchive* GetArchive() const noexcept { return m_pArchive; }
    bool HasArchive() const noexcept { return m_pArchive != nullptr; }
    // Empty when none was given.
    const std::string& GetArchiveName() const noexcept { return m_strName; }
    // The versions the archive records; none for a plain connection.
    const std::optional<DBVERSION>& GetArchiveServerVersion() const noexcept { return m_serverVersion; }
    const std::optional<DBVERSION>& GetArchiveClientVersion() const noexcept { return m_clientVersion; }

    // Written by the work that sets the session's root; null until then.
    CUUID& GetOriginalRoot() noexcept { return m_originalRoot; }
    const CUUID& GetOriginalRoot() const noexcept { return m_originalRoot; }

    // Called after the session logged out. What the adapter learnt while logged in belongs to
    // that login: the original root is forgotten, the archive and versions stay.
    virtual void OnLogout();

private:
    CVDBArchive* m_pArchive;
    std::string m_strName;
    std::optional<DBVERSION> m_serverVersion;
    std::optional<DBVERSION> m_clientVersion;
    CUUID m_originalRoot;
};
