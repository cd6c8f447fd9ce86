#pragma once

#include <ace/INET_Addr.h>
#include <ace/SOCK_Dgram.h>

// WinTypes.h restores the wait limit that ACE defines as 0 on this platform.
#include "base/platform/win/WinTypes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

class CKezQZDeployAgentInfo;
struct SInitializeInfo;

// Receives the UDP answers of deploy agents: joins the datagrams of one answer line, cuts
// them into the lines closed by NUL and hands each to OnUDPAnswer. The base of the agent
// check and of the agent search.
class CVUDPTCPReceiver
{
public:
    // The most bytes one datagram is read with; the buffer holds one byte more.
    static constexpr std::size_t kDatagramBytes = 2048;
    // Longest answer line kept while it is being joined; a longer one is dropped whole.
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    // The error a receive reports when its time-out ended while part of an answer line was
    // pending: the answer came too late.
    static constexpr int kErrorAnswerTooLate = 2;

    CVUDPTCPReceiver() = default;
    CVUDPTCPReceiver(const CVUDPTCPReceiver&) = delete;
    CVUDPTCPReceiver& operator=(const CVUDPTCPReceiver&) = delete;

    // One complete answer line (without its NUL) from sender; broadcast and host are the
    // flag and the configured host text the receive was made with.
    virtual void OnUDPAnswer(const std::string& line, const ACE_INET_Addr& sender, const bool* broadcast,
                             const std::wstring* host) = 0;
    virtual ~CVUDPTCPReceiver();

    // Takes the result of one receive: length -1 for a failed receive (its error goes to
    // error), 0 for an empty datagram. Hands each line the bytes complete to OnUDPAnswer
    // and answers whether to receive again: false after a failed receive other than one
    // that would block, and after an empty datagram. A datagram that fills bufferSize
    // without a closing NUL is joined with the next.
    bool HandleReceived(ssize_t length, const char* buffer, std::size_t bufferSize, const ACE_INET_Addr& sender,
                        const bool* broadcast, const std::wstring* host, int* error = nullptr);

    // Fills info from an agent's answer record and the address it came from. For a unicast
    // answer (broadcast false) to a configured host other than the sender's address, the
    // agent's address is taken from the configured host.
    static void FillKezQZDeployAgentInfo(CKezQZDeployAgentInfo& info, const SInitializeInfo& answer,
                                         const ACE_INET_Addr& sender, const bool* broadcast, const std::wstring* host);

    std::size_t GetPendingBytes() const { return m_strPending.size(); }

protected:
    // Receives from socket until HandleReceived answers false, each receive waiting at most
    // timeoutMs; datagrams from another port than onlyFrom's (when given) are dropped. The
    // address is not compared: an agent listening on every address answers a datagram sent
    // to one of them from the address the route back gives (127.0.0.1 for 127.0.1.1).
    // stopRequested, when given, is asked after every receive and ends the loop. Leaves the
    // error of the last failed receive in error.
    void ReceiveAnswers(ACE_SOCK_Dgram& socket, DWORD timeoutMs, const ACE_INET_Addr* onlyFrom, bool broadcast,
                        const std::wstring& host, int& error, const std::function<bool()>& stopRequested = {});

private:
    std::string m_strPending;
    // Skipping the rest of a line that outgrew kMaxLineBytes.
    bool m_bDiscarding = false;
};

// The UDP search datagram's text, "2"; it is always sent with its closing NUL.
std::string BuildSearchDatagram();

// Sends text and its NUL to target, up to attempts times until one send succeeds;
// afterAttempt, when given, is asked after each attempt and answers false to give up.
bool SendDatagram(ACE_SOCK_Dgram& socket, const std::string& text, const ACE_INET_Addr& target, int attempts,
                  const std::function<bool()>& afterAttempt = {});
