#pragma once

// The criteria of a journal read as the journal filter pane yields them, and the form in
// which single entries (imported files, the live feed) are matched against them. No window
// is needed here.

#include "base/platform/dbcommon/UUID.h"
#include "gui/journalwin/filter/AlertKey.h"

#include <cstdint>
#include <string>
#include <vector>

struct VSysJournalData;

// The pane's values at one moment, taken on the UI thread.
struct SJournalFilterValues
{
    // Empty while the alerts criterion is not in use.
    std::vector<SAlertKey> m_vecAlertKeys;
    // The "UUID:" edit as it stands; empty: no criterion.
    std::wstring m_strSystemId;
    // Seconds since 1970; 0 is no bound.
    std::int64_t m_i64From = 0;
    std::int64_t m_i64Until = 0;
    // Texts as typed; empty: no criterion.
    std::wstring m_strLike;
    std::wstring m_strUnlike;
    // The chosen application's UUID text; empty (or "any") for any application.
    std::wstring m_strApplicationId;
};

// The values prepared for matching single entries: texts in UTF-8, like and unlike
// lower-cased byte by byte, and a flag per criterion in use.
struct JournalFilterCriteria
{
    explicit JournalFilterCriteria(const SJournalFilterValues& values);

    std::string m_strApplication;
    std::string m_strSystemId;
    std::int64_t m_i64From = 0;
    std::int64_t m_i64Until = 0;
    std::string m_strLike;
    std::string m_strUnlike;
    std::vector<SAlertKey> m_vecAlertKeys;

    bool m_bApplicationSet = false;
    bool m_bSystemIdSet = false;
    bool m_bFromSet = false;
    bool m_bUntilSet = false;
    bool m_bLikeSet = false;
    bool m_bUnlikeSet = false;
    bool m_bKeysPresent = false;
    // Any of the seven above.
    bool m_bActive = false;

    // The parsed application and system id texts; valid only with the flags below.
    CUUID m_uuidApplication;
    CUUID m_uuidSystemId;
    bool m_bApplicationParsed = false;
    bool m_bSystemIdParsed = false;
};

namespace kez::journalwin {

// The text that names no application.
inline constexpr const wchar_t* kAnyApplication = L"any";

// True when the entry fails the criteria, at the first failing test: application, system
// id, from, until, like (the lower-cased Data must contain it), unlike (must not), and the
// alert keys (one must have both the entry's level and application). Like and unlike are
// plain substrings here, not patterns. An application or system id text that is a UUID is
// compared by value, so that any of its text forms and letter cases matches; any other text
// is compared with the entry's UUID text as it stands.
bool IsFilteredOut(const VSysJournalData& record, const JournalFilterCriteria& criteria);

// Empty when the values can be searched with; otherwise the message that tells the user
// what to correct: a system id that is not a UUID, an until date before the from date, or a
// like or unlike text holding a NUL character.
std::wstring CheckJournalFilterValues(const SJournalFilterValues& values);

} // namespace kez::journalwin
