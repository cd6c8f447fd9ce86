#pragma once

#include "base/deploy/connection/ThreadDeployAgentTCPCommunication.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/VThreadManagerHomo.h"

#include <ace/INET_Addr.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

// Every TCP connection of the console to its deploy agents: at most one per agent address,
// shared by the windows that listen to the agent. The first registration connects, the last
// unregistration stops the connection. Commands pass only on a connection whose handshake
// the agent accepted. Locks are taken in the order address lock, thread-set lock, a
// connection's listener lock.
class CDeployAgentTCPCommunicationManager : public CVThreadManagerHomo<CThreadDeployAgentTCPCommunication>
{
public:
    static constexpr DWORD kConnectTimeoutMs = 1000;
    // What every caller gives Send.
    static constexpr DWORD kSendTimeoutMs = 500;

    CDeployAgentTCPCommunicationManager();
    ~CDeployAgentTCPCommunicationManager() override;

    // Makes the window a listener of the agent's connection, connecting when there is none
    // (or only one that has ended). True when the window listens to a live connection.
    // A window joining a connection whose handshake was accepted at once receives the
    // handshake answer 101 with the value 0.
    bool Register(const ACE_INET_Addr& address, const std::wstring& agent, const HWND& hwnd, const std::set<int>& codes,
                  std::uint64_t userData);
    // True when the window listened to a live connection; stops it when no listener is left.
    bool UnRegister(const ACE_INET_Addr& address, const HWND& hwnd);
    bool SetAnswersInterestedIn(const ACE_INET_Addr& address, const HWND& hwnd, const std::set<int>& codes);
    // Sends one command line and its NUL; true only on a live, validated connection when every
    // byte went out within the time-out.
    bool Send(const ACE_INET_Addr& address, const std::string& text, DWORD dwTimeoutMs);
    bool IsRegistered(const ACE_INET_Addr& address, const HWND& hwnd);

    // The number of agent addresses with an entry, live or ended.
    std::size_t GetAddressCount();

private:
    // The address's connection; the caller holds the thread-set lock. Null when its thread
    // has ended.
    CThreadDeployAgentTCPCommunication* FindConnection(const ACE_INET_Addr& address, DWORD dwThreadId);
    // The entry's thread id; false without entry. Takes the address lock for the look-up.
    bool LookUp(const ACE_INET_Addr& address, DWORD& dwThreadId);

    std::map<ACE_INET_Addr, DWORD> m_mapAddresses;
    CVLightLock m_lockAddresses;
};
