#pragma once

// One lock-and-release of a pooled session, as the session-history list shows it. The
// session name and the action refer to texts of pools that the list's owner keeps, so the
// many rows of one session share one copy of each text: the rows must not outlive those
// pools. The row has no unique key.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/RowSpecialized.h"

#include <cstdint>
#include <string>

class CRowSessionHistory : public CRowSpecialized, public CColorable
{
public:
    enum EColumn : unsigned int
    {
        eColSessionId = 1,
        eColSessionName = 2, // reference into the owner's pool of session names
        eColLocked = 3,      // performance-counter ticks
        eColReleased = 4,    // ticks; 0 when not released
        eColDurationMs = 5,
        eColDurationUs = 6,
        eColAction = 7, // reference into the owner's pool of action texts
        eColThreadId = 8,
        eColForced = 9,
    };

    // The durations come from the performance-counter frequency; a frequency given here
    // (above 0) takes its place.
    CRowSessionHistory(const long& sessionId, const std::wstring& sessionName, const std::uint64_t& locked,
                       const std::uint64_t& released, const std::wstring& action, const unsigned int& threadId,
                       const bool& forced, std::int64_t frequency = 0);
    CRowSessionHistory(const CRowSessionHistory&) = default;
    CRowSessionHistory& operator=(const CRowSessionHistory&) = default;
    ~CRowSessionHistory() override;

    CRow* CreateNew() const override;
    CRow* Clone() const override { return new CRowSessionHistory(*this); }
    KEZ_ROW_FORWARD_COLORABLE

    long GetSessionId() const { return GetColumn<long>(eColSessionId); }
    // The pooled texts; null without them.
    const std::wstring* GetSessionName() const;
    const std::wstring* GetAction() const;
    double GetDurationMs() const { return GetColumn<double>(eColDurationMs); }
    std::uint64_t GetDurationUs() const { return GetColumn<std::uint64_t>(eColDurationUs); }
};
