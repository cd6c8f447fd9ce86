/*
 * Exchanges a command for an answer over a TCP stream, which is the object itself through its ACE
 * base class. SendAndReceive runs the whole path: connect if needed, send, receive, then check the
 * id of the answer, noting the stage at which it stopped. When the transfer itself fails, the
 * lower steps store the error and close the stream, so the next command begins on a new
 * connection. The port has to be set before the first connect. The log function is one setting for
 * all objects.
 */
#include "base/utilities/SocketACEed.h"

#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

#include <ace/INET_Addr.h>
#include <ace/SOCK_Connector.h>
#include <ace/Time_Value.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <sys/socket.h>

namespace {

// Atomic because this one pointer serves all objects, which may live on different threads.
std::atomic<CSocketACEed::FailureLog> g_failureLog{nullptr};

ACE_Time_Value Milliseconds(unsigned int timeoutMs)
{
    ACE_Time_Value value;
    value.msec(static_cast<long>(timeoutMs));
    return value;
}

// The 64 spare characters hold the three numbers, at most 11 characters each, and the terminator.
// Patterns may use fewer than three numbers; swprintf ignores the rest. If formatting fails, the
// result is an empty line.
std::wstring Format(const wchar_t* pattern, const std::string& command, int a, int b = 0, int c = 0)
{
    const std::wstring text = kez::utils::FromUtf8(command);
    std::wstring line(text.size() + std::wcslen(pattern) + 64, L'\0');
    const int written = std::swprintf(line.data(), line.size(), pattern, text.c_str(), a, b, c);
    line.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return line;
}

} // namespace

CSocketACEed::CSocketACEed(CImportThread* owner) : m_pOwner(owner) {}

// The ACE base class does not close its handle on destruction, so it has to happen here.
CSocketACEed::~CSocketACEed()
{
    Close();
}

void CSocketACEed::SetPort(const std::uint16_t& port)
{
    if (m_usPort != 0 || port == 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return;
    }
    m_usPort = port;
}

bool CSocketACEed::IsConnected() const
{
    return get_handle() != ACE_INVALID_HANDLE;
}

void CSocketACEed::NoteFailure(int error)
{
    m_iErrno = error;
    m_uiFailureKind = error == ETIME ? kFailureTimedOut : kFailureOther;
}

// Any open connection is dropped first, so this also serves as a reconnect.
bool CSocketACEed::Connect(unsigned int timeoutMs)
{
    if (m_usPort == 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return false;
    }
    Close();
    m_iErrno = 0;

    ACE_INET_Addr address;
    // Cleared so that a value left by an earlier call cannot be stored as the cause of this
    // failure.
    errno = 0;
    if (address.set(m_usPort, "127.0.0.1") != 0) {
        m_iErrno = errno;
        m_uiFailureKind = kFailureAddress;
        return false;
    }
    ACE_SOCK_Connector connector;
    const ACE_Time_Value timeout = Milliseconds(timeoutMs);
    errno = 0;
    if (connector.connect(*this, address, &timeout, ACE_Addr::sap_any, 0) == -1) {
        // The error is stored before Close(), which may change errno.
        NoteFailure(errno);
        Close();
        return false;
    }
    return true;
}

bool CSocketACEed::Send(const std::string& command, unsigned int timeoutMs)
{
    if (timeoutMs == 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return false;
    }
    // After an earlier failure closed the stream, this reconnects without the caller's help.
    if (!IsConnected() && !Connect(kDefaultConnectTimeoutMs))
        return false;

    m_iErrno = 0;
    const ACE_Time_Value timeout = Milliseconds(timeoutMs);
    std::size_t transferred = 0;
    errno = 0;
    // The NUL that ends the message is the string's own terminator. No SIGPIPE on a closed peer.
    const ssize_t sent = send_n(command.c_str(), command.size() + 1, MSG_NOSIGNAL, &timeout, &transferred);
    // A partial transfer counts as a failure too: the peer would otherwise wait for the rest and
    // take the next command as part of this one.
    if (sent < 0 || transferred != command.size() + 1) {
        NoteFailure(errno);
        Close();
        return false;
    }
    return true;
}

bool CSocketACEed::Receive(std::string* answer, unsigned int timeoutMs)
{
    if (!IsConnected()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", false);
        return false;
    }
    if (answer == nullptr || timeoutMs == 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return false;
    }
    answer->clear();
    m_iErrno = 0;

    const ACE_Time_Value timeout = Milliseconds(timeoutMs);
    // The time-out applies to each chunk, not to the whole answer. For the five bytes "1 ok" plus
    // NUL, size is 5 and text is 4, so "1 ok" is appended and the NUL in the last place ends the
    // loop.
    for (;;) {
        errno = 0;
        const ssize_t got = recv(m_szBuffer, sizeof m_szBuffer, &timeout);
        // Zero bytes mean that the peer closed the connection before the final NUL; the partial
        // answer is discarded.
        if (got <= 0) {
            NoteFailure(errno);
            Close();
            answer->clear();
            return false;
        }
        const auto size = static_cast<std::size_t>(got);
        const void* nul = std::memchr(m_szBuffer, '\0', size);
        const std::size_t text = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - m_szBuffer) : size;
        // Tested before appending, so the answer never grows past the cap; exactly kMaxAnswerBytes
        // is still accepted.
        if (answer->size() + text > kMaxAnswerBytes) {
            NoteFailure(EMSGSIZE);
            Close();
            answer->clear();
            return false;
        }
        answer->append(m_szBuffer, text);
        if (m_szBuffer[size - 1] == '\0')
            return true;
    }
}

// "3 done" gives 3. Without a blank, find returns npos and the whole answer is parsed.
int CSocketACEed::ParseAnswerId(const std::string& answer)
{
    const std::string head = answer.substr(0, answer.find(' '));
    return std::atoi(head.c_str());
}

bool CSocketACEed::SendAndReceive(unsigned int expectedId, const std::string& command, std::string* answer,
                                  unsigned int receiveTimeoutMs, unsigned int sendTimeoutMs,
                                  unsigned int connectTimeoutMs)
{
    // With ids from 1 up, the 0 that ParseAnswerId gives for a non-numeric start can never pass as
    // the expected id.
    if (answer == nullptr || expectedId < 1 || expectedId > 7) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
        return false;
    }
    m_uiFailureStage = kStageNone;
    const int port = m_usPort;

    if (!IsConnected() && !Connect(connectTimeoutMs)) {
        m_uiFailureStage = kStageConnect;
        Log(Format(L"CSocketACEed::Connect for '%ls' with port '%d' returned false with Errno '%d'", command, port,
                   m_iErrno),
            __FILE__, __LINE__);
        return false;
    }
    if (!Send(command, sendTimeoutMs)) {
        Close();
        m_uiFailureStage = kStageSend;
        Log(Format(L"CSocketACEed::Send for '%ls' with port '%d' returned false with Errno '%d'", command, port,
                   m_iErrno),
            __FILE__, __LINE__);
        return false;
    }
    if (!Receive(answer, receiveTimeoutMs)) {
        // Receive leaves the stream open when it rejects its arguments. Closing here keeps a late
        // answer to this command from being read as the answer to the next one.
        Close();
        m_uiFailureStage = kStageReceive;
        // A time-out is not logged; callers recognise it by the stage and kind.
        if (m_uiFailureKind != kFailureTimedOut)
            Log(Format(L"CSocketACEed::Receive for '%ls' with port '%d' returned false with Errno '%d'", command, port,
                       m_iErrno),
                __FILE__, __LINE__);
        return false;
    }
    if (answer->empty()) {
        m_uiFailureStage = kStageAnswerRejected;
        Log(Format(L"CSocketACEed::Receive for '%ls' with port '%d' returned true with an empty string!", command,
                   port),
            __FILE__, __LINE__);
        return false;
    }
    const int received = ParseAnswerId(*answer);
    // A wrong id, like an empty answer, leaves the connection open.
    if (received != static_cast<int>(expectedId)) {
        m_uiFailureStage = kStageAnswerRejected;
        Log(Format(L"CSocketACEed::Receive for '%ls' with port '%d' returned true with an string the did NOT contain "
                   L"the expected CommandType! (expected: '%d' - received: '%d')",
                   command, port, static_cast<int>(expectedId), received),
            __FILE__, __LINE__);
        return false;
    }
    return true;
}

void CSocketACEed::Close()
{
    if (IsConnected())
        close();
}

void CSocketACEed::SetFailureLog(FailureLog log)
{
    g_failureLog.store(log);
}

void CSocketACEed::Log(const std::wstring& line, const char* file, int lineNumber) const
{
    // Loaded once, so the pointer tested is the pointer called even if SetFailureLog runs in
    // between.
    const FailureLog log = g_failureLog.load();
    if (m_pOwner != nullptr && log != nullptr)
        log(m_pOwner, line, file, lineNumber);
}
