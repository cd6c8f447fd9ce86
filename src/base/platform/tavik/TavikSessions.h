#pragma once

// How the Tavik importer reaches a server: the destination connection text only names the
// server; the session source installed at start-up lends a session of the console on it.

#include <cstdint>
#include <memory>
#include <string>

class CKezDbI;

namespace kez::tavik {

// The parts of "Server=...;Port=...;User Id=...;Password=...;Database=...;" that name a
// server. The password part is skipped, never kept.
struct SServerConnectionValues
{
    std::wstring server;
    std::uint32_t port = 0;
    std::wstring user;
    std::wstring database;
};

// Keys are matched without regard to case, blanks around keys and values are dropped, a value
// may be put in braces ("{a;b}", "}}" for a brace inside); unknown keys are ignored. False
// when Server or Database is missing or empty, a port is no number below 65536, or the text is
// malformed (an unterminated brace, a part without "=").
bool ParseServerConnection(const std::wstring& text, SServerConnectionValues& values);

// A session lent for one operation; given back when the lease ends.
class ISessionLease
{
public:
    virtual ~ISessionLease() = default;
    virtual CKezDbI& Session() = 0;
};

class ISessionSource
{
public:
    virtual ~ISessionSource() = default;
    // A logged-in session on the server the values name (server and database compared without
    // regard to case, the user exactly), or null when none can be had. purpose names the
    // borrower in the pool's records.
    virtual std::unique_ptr<ISessionLease> Acquire(const SServerConnectionValues& values,
                                                   const std::wstring& purpose) = 0;
};

// Installs the source (not owned; null: none, so no server can be reached); returns the one
// replaced.
ISessionSource* SetSessionSource(ISessionSource* source);
// Null without a source or when it lends none.
std::unique_ptr<ISessionLease> AcquireSession(const SServerConnectionValues& values, const std::wstring& purpose);

// A lease on a session the caller keeps (tests, the deploy agent); the session must outlive it.
class CBorrowedSession : public ISessionLease
{
public:
    explicit CBorrowedSession(CKezDbI& session) : m_session(session) {}
    CKezDbI& Session() override { return m_session; }

private:
    CKezDbI& m_session;
};

} // namespace kez::tavik
