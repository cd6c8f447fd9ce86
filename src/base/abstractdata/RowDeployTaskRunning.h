#pragma once

// The row of one deploy task running on a deploy agent. The key part names the task by
// its agent and the task's thread id there; the list finds a row with a key-only row.
//
// The task's current position (object, target server, progress) changes with every
// report of the agent, so the row keeps it in a record of its own that columns 16 to 19
// refer to: an update writes one field and the list redraws one cell. Copies (the copy
// constructor, assignment and Clone) refer to their own record.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowSpecialized.h"

#include <string>

class CRowDeployTaskRunningPrimaryKey : public CRowSpecialized
{
public:
    enum EColumn : unsigned int
    {
        eColAgentName = 1,
        eColThreadId = 2,
    };

    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({eColAgentName, eColThreadId}) {}
    };
    static const CKey& GetKey();

    CRowDeployTaskRunningPrimaryKey(const std::wstring& agentName, unsigned int threadId);
    CRowDeployTaskRunningPrimaryKey(const CRowDeployTaskRunningPrimaryKey&) = default;
    CRowDeployTaskRunningPrimaryKey& operator=(const CRowDeployTaskRunningPrimaryKey&) = default;
    ~CRowDeployTaskRunningPrimaryKey() override;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }

    const std::wstring& GetAgentName() const { return GetColumn<std::wstring>(eColAgentName); }
    unsigned int GetThreadId() const { return GetColumn<unsigned int>(eColThreadId); }
};

class CRowDeployTaskRunning : public CRowDeployTaskRunningPrimaryKey, public CColorable
{
public:
    enum EColumn : unsigned int
    {
        eColName = 3,
        eColTaskUUID = 4,
        eColSourceServer = 5,
        eColTotal = 6,
        eColActual = 7,
        eColStarted = 8,
        eColRecovered = 9,
        eColPaused = 10, // 0 not paused; the other codes tell who paused it
        eColOwner = 11,
        eColType = 12,
        eColState = 13,
        eColSizeOfUpdateQueue = 14,
        eColSizeOfVerifiedQueue = 15,
        // References to the current-position record.
        eColCurrentUUID = 16,
        eColCurrentObject = 17,
        eColCurrentTargetServer = 18,
        eColCurrentProgress = 19, // percent of the current object
    };

    struct SCurrentPosition
    {
        CUUID m_uuidCurrentObject;
        std::wstring m_strCurrentObject;
        std::wstring m_strCurrentTargetServer;
        short m_sProgress = 0;
    };

    CRowDeployTaskRunning(const std::wstring& agentName, unsigned int threadId, const std::wstring& name,
                          const CUUID& taskUUID, const std::wstring& sourceServer, unsigned int total,
                          unsigned int actual, const CTimeVQZA& started, bool recovered, short pausedCode,
                          const std::wstring& owner, int typeCode, int stateCode, unsigned long sizeOfUpdateQueue,
                          unsigned long sizeOfVerifiedQueue, const CUUID& currentUUID,
                          const std::wstring& currentObject, const std::wstring& currentTargetServer, short progress);
    CRowDeployTaskRunning(const CRowDeployTaskRunning& other);
    CRowDeployTaskRunning& operator=(const CRowDeployTaskRunning& other);
    ~CRowDeployTaskRunning() override;

    CRow* CreateNew() const override;
    CRow* Clone() const override { return new CRowDeployTaskRunning(*this); }
    KEZ_ROW_FORWARD_COLORABLE

    // Each value, or the default (empty, 0, null UUID, unset time) without the column.
    const std::wstring& GetName() const { return GetColumn<std::wstring>(eColName); }
    const CUUID& GetTaskUUID() const { return GetColumn<CUUID>(eColTaskUUID); }
    const std::wstring& GetSourceServer() const { return GetColumn<std::wstring>(eColSourceServer); }
    unsigned int GetTotal() const { return GetColumn<unsigned int>(eColTotal); }
    unsigned int GetActual() const { return GetColumn<unsigned int>(eColActual); }
    const CTimeVQZA& GetStarted() const { return GetColumn<CTimeVQZA>(eColStarted); }
    int GetPaused() const { return GetColumn<short>(eColPaused); }
    const std::wstring& GetOwner() const { return GetColumn<std::wstring>(eColOwner); }
    int GetType() const { return GetColumn<int>(eColType); }
    int GetState() const { return GetColumn<int>(eColState); }

    // Each answers whether the value changed or the column was added.
    bool SetOrAddTotal(unsigned int total) { return SetOrAddAndTell(eColTotal, total); }
    bool SetOrAddActual(unsigned int actual) { return SetOrAddAndTell(eColActual, actual); }
    bool SetOrAddState(int stateCode) { return SetOrAddAndTell(eColState, stateCode); }
    bool SetOrAddSizeOfUpdateQueue(unsigned long size) { return SetOrAddAndTell(eColSizeOfUpdateQueue, size); }
    bool SetOrAddSizeOfVerifiedQueue(unsigned long size) { return SetOrAddAndTell(eColSizeOfVerifiedQueue, size); }
    // Answers whether column 10 exists, changed or not; a row without it stays so.
    bool SetPaused(short pausedCode) { return SetColumn(eColPaused, pausedCode); }
    bool SetCurrentUUID(const CUUID& uuid);
    bool SetCurrentObject(const std::wstring& object);
    bool SetCurrentTargetServer(const std::wstring& server);

    // The list compares and writes the progress itself.
    SCurrentPosition& GetCurrentPosition() { return m_currentPosition; }
    const SCurrentPosition& GetCurrentPosition() const { return m_currentPosition; }

private:
    template <class T> bool SetOrAddAndTell(unsigned int columnId, const T& value)
    {
        bool changed = false;
        SetOrAddValue(columnId, AD<T>(value), nullptr, true, &changed);
        return changed;
    }
    // Points columns 16 to 19 at this row's record, adding the missing ones.
    void ReferToCurrentPosition();

    SCurrentPosition m_currentPosition;
};
