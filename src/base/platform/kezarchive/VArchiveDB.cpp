#include "base/platform/kezarchive/VArchiveDB.h"

CVArchiveDB::CVArchiveDB(const CKezDbI& session, CVDBArchive* archive, const char* name, const DBVERSION* serverVersion,
                         const DBVERSION* clientVersion)
    : CKezDbI(session), m_pArchive(archive), m_strName(name != nullptr ? name : "")
{
    if (serverVersion != nullptr)
        m_serverVersion = *serverVersion;
    if (clientVersion != nullptr)
        m_clientVersion = *clientVersion;
}

CVArchiveDB::~CVArchiveDB() = default;

void CVArchiveDB::OnLogout()
{
    m_originalRoot = CUUID();
}
