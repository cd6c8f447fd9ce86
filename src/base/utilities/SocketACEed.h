#pragma once

// A blocking TCP client for the text protocols of programs on this computer (the renderer,
// the import engines). A message is the bytes of an 8-bit text followed by one NUL byte; an
// answer is read in chunks of at most 2,048 bytes until a chunk ends with NUL. The command
// text starts with a decimal command id, and the answer must start with the same id.
//
// The peer is always addressed on the loopback address: the texts sent can carry a
// password, which must not leave the computer. An answer is capped (kMaxAnswerBytes); a
// longer one fails like a broken receive.
//
// An object belongs to one thread; nothing is locked. Failures are reported through the
// result and the three diagnostic fields, never thrown; breaches of the callers' contract
// are internal errors of the error report.

#include <ace/SOCK_Stream.h>

#include <cstddef>
#include <cstdint>
#include <string>

class CImportThread;

class CSocketACEed : public ACE_SOCK_Stream
{
public:
    // m_uiFailureKind
    static constexpr std::uint32_t kFailureAddress = 1;
    static constexpr std::uint32_t kFailureTimedOut = 2;
    static constexpr std::uint32_t kFailureOther = 3;
    // m_uiFailureStage
    static constexpr std::uint32_t kStageNone = 0;
    static constexpr std::uint32_t kStageConnect = 1;
    static constexpr std::uint32_t kStageSend = 2;
    static constexpr std::uint32_t kStageAnswerRejected = 3;
    static constexpr std::uint32_t kStageReceive = 4;

    static constexpr std::size_t kBufferSize = 2048;
    static constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;
    // Send connects by itself with this time-out when not connected.
    static constexpr unsigned int kDefaultConnectTimeoutMs = 60000;

    // The owner, when given, receives the failure log lines (SetFailureLog); it is not owned.
    explicit CSocketACEed(CImportThread* owner = nullptr);
    ~CSocketACEed();
    CSocketACEed(const CSocketACEed&) = delete;
    CSocketACEed& operator=(const CSocketACEed&) = delete;

    // Once, before the first connect; the port must still be 0 and the new one above 0.
    void SetPort(const std::uint16_t& port);
    std::uint16_t GetPort() const { return m_usPort; }

    bool Connect(unsigned int timeoutMs);
    bool Send(const std::string& command, unsigned int timeoutMs);
    bool Receive(std::string* answer, unsigned int timeoutMs);
    // The command text already starts with its id (1..7).
    bool SendAndReceive(unsigned int expectedId, const std::string& command, std::string* answer,
                        unsigned int receiveTimeoutMs, unsigned int sendTimeoutMs, unsigned int connectTimeoutMs);
    void Close();

    bool IsConnected() const;
    std::uint32_t GetFailureKind() const { return m_uiFailureKind; }
    std::uint32_t GetFailureStage() const { return m_uiFailureStage; }
    int GetErrno() const { return m_iErrno; }

    // The decimal id at the start of an answer: the text before its first blank by atoi's
    // rules (a non-numeric start gives 0).
    static int ParseAnswerId(const std::string& answer);

    // Where an owner's failure lines go (the owner's load balancer's debug log); without one
    // installed, or without an owner, nothing is logged.
    using FailureLog = void (*)(CImportThread* owner, const std::wstring& line, const char* file, int lineNumber);
    static void SetFailureLog(FailureLog log);

private:
    void Log(const std::wstring& line, const char* file, int lineNumber) const;
    void NoteFailure(int error);

    CImportThread* m_pOwner = nullptr;
    std::uint16_t m_usPort = 0;
    std::uint32_t m_uiFailureKind = 0;
    std::uint32_t m_uiFailureStage = 0;
    int m_iErrno = 0;
    char m_szBuffer[kBufferSize] = {};
};
