#include "base/abstractdata/RowDeployTaskRunning.h"

const CRowDeployTaskRunningPrimaryKey::CKey& CRowDeployTaskRunningPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

namespace {

// Built while the program starts, before any thread reads it.
[[maybe_unused]] const CUniqueKeyOfRow& g_deployTaskRunningKey = CRowDeployTaskRunningPrimaryKey::GetKey();

template <class T> void SetOrAddReferenceTo(CRow& row, unsigned int columnId, T& target)
{
    row.SetOrAddHolder(columnId, ADp<T>(&target));
}

} // namespace

CRowDeployTaskRunningPrimaryKey::CRowDeployTaskRunningPrimaryKey(const std::wstring& agentName, unsigned int threadId)
{
    AddColumn(eColAgentName, agentName);
    AddColumn(eColThreadId, threadId);
}

CRowDeployTaskRunningPrimaryKey::~CRowDeployTaskRunningPrimaryKey() = default;

CRowDeployTaskRunning::CRowDeployTaskRunning(const std::wstring& agentName, unsigned int threadId,
                                             const std::wstring& name, const CUUID& taskUUID,
                                             const std::wstring& sourceServer, unsigned int total, unsigned int actual,
                                             const CTimeVQZA& started, bool recovered, short pausedCode,
                                             const std::wstring& owner, int typeCode, int stateCode,
                                             unsigned long sizeOfUpdateQueue, unsigned long sizeOfVerifiedQueue,
                                             const CUUID& currentUUID, const std::wstring& currentObject,
                                             const std::wstring& currentTargetServer, short progress)
    : CRowDeployTaskRunningPrimaryKey(agentName, threadId), m_currentPosition{currentUUID, currentObject,
                                                                              currentTargetServer, progress}
{
    AddColumn(eColName, name);
    AddColumn(eColTaskUUID, taskUUID);
    AddColumn(eColSourceServer, sourceServer);
    SetOrAddTotal(total);
    SetOrAddActual(actual);
    AddColumn(eColStarted, started);
    AddColumn(eColRecovered, recovered);
    AddColumn(eColPaused, pausedCode);
    AddColumn(eColOwner, owner);
    AddColumn(eColType, typeCode);
    SetOrAddState(stateCode);
    SetOrAddSizeOfUpdateQueue(sizeOfUpdateQueue);
    SetOrAddSizeOfVerifiedQueue(sizeOfVerifiedQueue);
    ReferToCurrentPosition();
}

CRowDeployTaskRunning::CRowDeployTaskRunning(const CRowDeployTaskRunning& other)
    : CRowDeployTaskRunningPrimaryKey(other), CColorable(other), m_currentPosition(other.m_currentPosition)
{
    ReferToCurrentPosition();
}

CRowDeployTaskRunning& CRowDeployTaskRunning::operator=(const CRowDeployTaskRunning& other)
{
    if (this == &other)
        return *this;
    CRowDeployTaskRunningPrimaryKey::operator=(other);
    CColorable::operator=(other);
    m_currentPosition = other.m_currentPosition;
    ReferToCurrentPosition();
    return *this;
}

CRowDeployTaskRunning::~CRowDeployTaskRunning() = default;

CRow* CRowDeployTaskRunning::CreateNew() const
{
    return new CRowDeployTaskRunning(std::wstring(), 0, std::wstring(), CUUID(), std::wstring(), 0, 0, CTimeVQZA(0),
                                     false, 0, std::wstring(), 0, 0, 0, 0, CUUID(), std::wstring(), std::wstring(), 0);
}

void CRowDeployTaskRunning::ReferToCurrentPosition()
{
    SetOrAddReferenceTo(*this, eColCurrentUUID, m_currentPosition.m_uuidCurrentObject);
    SetOrAddReferenceTo(*this, eColCurrentObject, m_currentPosition.m_strCurrentObject);
    SetOrAddReferenceTo(*this, eColCurrentTargetServer, m_currentPosition.m_strCurrentTargetServer);
    SetOrAddReferenceTo(*this, eColCurrentProgress, m_currentPosition.m_sProgress);
}

bool CRowDeployTaskRunning::SetCurrentUUID(const CUUID& uuid)
{
    if (m_currentPosition.m_uuidCurrentObject == uuid)
        return false;
    m_currentPosition.m_uuidCurrentObject = uuid;
    return true;
}

bool CRowDeployTaskRunning::SetCurrentObject(const std::wstring& object)
{
    if (m_currentPosition.m_strCurrentObject == object)
        return false;
    m_currentPosition.m_strCurrentObject = object;
    return true;
}

bool CRowDeployTaskRunning::SetCurrentTargetServer(const std::wstring& server)
{
    if (m_currentPosition.m_strCurrentTargetServer == server)
        return false;
    m_currentPosition.m_strCurrentTargetServer = server;
    return true;
}
