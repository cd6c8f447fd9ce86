#pragma once

#include "base/platform/kezdbi/VKeyword.h"
#include "base/platform/kezdbi/VKeywordCBInfo.h"

#include <cstdint>
#include <vector>

class CKezDbI;

// The keywords of the server of a session. Patterns are the LIKE patterns of the engine ('*'
// any run, '?' one character, bracket sets; null or "*" for all). Writes need a logged-in
// session. Failures leave their reason in the session's last error.
class CVDBKeywordTable
{
public:
    // Answers whether the enumeration goes on.
    using EnumCallback = bool (*)(const CVKeywordCBInfo* keyword, void* userData);

    explicit CVDBKeywordTable(const CKezDbI* session) : m_session(session) {}

    // In id order; empty on failure.
    std::vector<CVKeyword> GetList(const char* pattern) const;
    // Invalid when there is none.
    CVKeyword Get(std::int16_t id, int flags = 0) const;
    CVKeyword Get(const char* name) const;
    // The number of objects that carry the keyword now; false when it could not be read.
    bool GetObjectCount(std::int16_t id, std::uint32_t& count) const;
    // Calls back on the calling thread, in id order, until the callback answers false; the
    // number of keywords handed over, or -1 on failure.
    int EnumKeyword(EnumCallback callback, const char* pattern, void* userData) const;

    // The new keyword's id, or 0.
    std::int16_t Add(const char* name, int flags = 0);
    bool Set(std::int16_t id, const char* name);
    bool Delete(std::int16_t id);

private:
    const CKezDbI* m_session;
};
