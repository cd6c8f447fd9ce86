#pragma once

// The row of one deploy agent in the agents list: an agent that answered the search, an
// agent configured by address that did not answer, or a copy of either. Besides its
// columns it keeps the agent's address and UDP settings for the thread that contacts a
// lost agent again.
//
// Columns 9 and 10 refer to the row's own port fields, so the row is copied only by its
// copy constructor or assignment (Clone included), which point the copy's columns at the
// copy's fields. Columns 6 and 7 refer to the host registry's values.

#include "base/abstractdata/ADDBVersion.h"
#include "base/abstractdata/ADMTString.h"
#include "base/abstractdata/ADMTUInt64.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/HAInfo.h"
#include "base/abstractdata/KezQZDeployAgentInfo.h"
#include "base/abstractdata/RowSpecialized.h"

#include <ace/INET_Addr.h>

#include <cstdint>
#include <string>

class CRowDeployAgent : public CRowSpecialized, public CColorable, public CCheckable
{
public:
    enum EColumn : unsigned int
    {
        eColName = 1,
        eColTCPPort = 2,
        eColTCPConnectionStatus = 3, // ETCPConnectionStatus
        eColPolling = 4,
        eColHostNetworkIP = 5,
        eColHostNetworkName = 6,         // ADp<ADMT<std::wstring>>
        eColHostNetworkNameDuration = 7, // ADp<ADMT<unsigned long>>, ticks
        eColPaused = 8,
        eColUDPPort = 9,       // ADp<unsigned short> to the UDP port field
        eColUDPPortFixed = 10, // ADp<unsigned short> to the fixed UDP port field
        eColUDPPortIsFixed = 11,
        eColVersion = 12,
        eColHAInfo = 13,
        eColUsesOriginalDDCBehavior = 14, // only for agents with kFeatureUsesOriginalDDCBehavior
    };

    enum ETCPConnectionStatus : unsigned char
    {
        eTCPNone = 0,
        eTCPInvalidHandshake = 1,
        eTCPFailed = 2,
        eTCPLost = 3,
        eTCPEstablished = 4,
        eTCPNoneContacting = 5,
        eTCPLostContacting = 6,
    };

    // The agents that report their deploy behaviour.
    static constexpr unsigned kFeatureUsesOriginalDDCBehavior = 9;

    // An agent's running-task record and advanced task information with the name of the
    // agent that sent them; defined with the protocol records (RowDeployAgentRecords.h of the
    // deploy-task windows).
    struct SRunningTaskEx;
    struct STaskAdvancedInfoEx;

    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({eColName}) {}
    };
    static const CKey& GetKey();

    // An agent that answered the search.
    CRowDeployAgent(const std::wstring& name, const CKezQZDeployAgentInfo& info);
    // A configured agent that did not answer; address is the configured address with the
    // configured UDP port, and the caller passes the configured address as name too.
    CRowDeployAgent(const ACE_INET_Addr& address, const std::wstring& configuredAddress, const std::wstring& name,
                    unsigned short udpPort, std::uint32_t udpReceiveTimeout);
    CRowDeployAgent(const CRowDeployAgent& other);
    CRowDeployAgent& operator=(const CRowDeployAgent& other);
    ~CRowDeployAgent() override;

    // A copy by the copy constructor: a plain row's columns 9 and 10 would still refer to
    // this row's fields.
    CRow* Clone() const override { return new CRowDeployAgent(*this); }
    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
    bool IsChecked() const override { return CCheckable::IsChecked(); }
    void SetCheck(const bool& checked) override { CCheckable::SetCheck(checked); }
    KEZ_ROW_FORWARD_COLORABLE

    const std::wstring& GetName() const { return GetColumn<std::wstring>(eColName); }
    AD<unsigned short>* GetTCPPort() const { return GetColumnHolder<unsigned short>(eColTCPPort); }
    unsigned char GetTCPConnectionStatus() const { return GetColumn<unsigned char>(eColTCPConnectionStatus); }
    bool IsPolling() const { return GetColumn<bool>(eColPolling); }
    const std::wstring& GetHostNetworkIP() const { return GetColumn<std::wstring>(eColHostNetworkIP); }
    bool IsPaused() const { return GetColumn<bool>(eColPaused); }
    AD<bool>* GetUsesOriginalDDCBehavior() const { return GetColumnHolder<bool>(eColUsesOriginalDDCBehavior); }

    const ACE_INET_Addr& GetAgentAddress() const { return m_addrAgent; }
    unsigned short GetUDPPort() const { return m_usUDPPort; }
    unsigned short GetFixedUDPPort() const { return m_usUDPPortFixed; }
    const std::wstring& GetConfiguredAddress() const { return m_strConfiguredAddress; }
    // Milliseconds; 0 means the deploy-agent options' default.
    std::uint32_t GetUDPReceiveTimeout() const { return m_uiUDPReceiveTimeout; }

    // Each answers whether the value changed (or the column was added). Assign-only
    // setters leave a row without the column as it is and answer false.
    // previousName (assign only) receives the old name, empty when it was null.
    bool SetName(const std::wstring& name, std::wstring* previousName = nullptr);
    bool SetTCPPort(unsigned short port);
    // previousStatus (assign only) receives the old code only when the code changed.
    bool SetTCPConnectionStatus(unsigned char status, std::uint32_t* previousStatus = nullptr);
    bool SetPolling(bool polling);
    bool SetHostNetworkIP(const std::wstring& ip);
    // A null value makes the column a null reference.
    bool SetHostNameReference(ADMT<std::wstring>* hostName);
    bool SetHostNameDurationReference(ADMT<unsigned long>* duration);
    bool SetPaused(bool paused);
    bool SetVersion(const DBVERSION& version);
    bool SetHAInfo(const CHAInfo& haInfo);
    bool SetUsesOriginalDDCBehavior(bool usesOriginalDDCBehavior);
    // Column 10 shows the fixed port while one is set (0 removes it); column 11 tells
    // whether one is set. False when the port is already the fixed one.
    bool SetFixedUDPPort(unsigned short port);
    // Column 14 goes for an agent that does not report its deploy behaviour.
    bool RemoveUsesOriginalDDCBehavior() { return RemoveValue(eColUsesOriginalDDCBehavior); }
    // Each answers whether the value changed; column 9 shows the actual port.
    bool SetAgentAddress(const ACE_INET_Addr& address);
    bool SetUDPPort(unsigned short port);
    void SetUDPReceiveTimeout(std::uint32_t timeoutMs) { m_uiUDPReceiveTimeout = timeoutMs; }

private:
    template <class T> bool SetOrAddAndTell(unsigned int columnId, const T& value)
    {
        bool changed = false;
        SetOrAddValue(columnId, AD<T>(value), nullptr, true, &changed);
        return changed;
    }
    template <class T> bool SetAndTell(unsigned int columnId, const T& value)
    {
        bool changed = false;
        return SetColumn(columnId, value, &changed) && changed;
    }
    template <class T> bool SetOrAddReference(unsigned int columnId, T* target)
    {
        bool changed = false;
        SetOrAddValue(columnId, ADp<T>(target), nullptr, true, &changed);
        return changed;
    }
    // Points columns 9 and 10, where present, at this row's fields.
    void RepointPortColumns();

    ACE_INET_Addr m_addrAgent;
    unsigned short m_usUDPPort = 0;
    unsigned short m_usUDPPortFixed = 0;
    std::wstring m_strConfiguredAddress;
    std::uint32_t m_uiUDPReceiveTimeout = 0;
};
