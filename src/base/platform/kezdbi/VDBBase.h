#pragma once

#include "base/platform/dbcommon/VDBConstants.h"

#include <mutex>
#include <string>

class CKezDbI;

// What the library's engine, search and file objects share: the session they were made on and
// the last error of the object itself. A failure is kept here and also becomes the session's
// last error.
class CVDBBase : public CVDBConstants
{
public:
    explicit CVDBBase(const CKezDbI* session) noexcept : m_session(session) {}
    virtual ~CVDBBase() = default;
    CVDBBase(const CVDBBase&) = delete;
    CVDBBase& operator=(const CVDBBase&) = delete;

    const CKezDbI* Session() const noexcept { return m_session; }

    // Converts to a non-zero int when the last call of this object failed.
    DBERROR GetLastErrorLocal() const;
    // The leading code of that error.
    int GetLastError() const;
    // Its text followed by the codes, "text [a,b,c,d]"; the code alone ("%d") without a text;
    // empty without an error.
    std::string ErrorToString() const;

protected:
    // Returns false, so that a failing path reads "return Fail(...)".
    bool Fail(const DBERROR& error) const;
    void ClearLastErrorLocal() const;

private:
    const CKezDbI* const m_session;
    mutable std::mutex m_mutex;
    mutable DBERROR m_lastError;
};
