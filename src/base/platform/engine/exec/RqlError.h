#pragma once

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/engineapi/EngineError.h"

#include <cstdint>
#include <string>

namespace kez::engine {

// How the RQL executor fills the error record of a statement that did not do its work.
//
// The leading code is one the client library knows: errRQLEngineError for a statement that is
// wrong in itself, errAccessDenied for a refusal of the rights check, errDatabaseError when the
// store failed. Detail 4 tells callers what happened. 100 is "no row": an UPDATE, DELETE or
// single-row command that found nothing, which some callers answer with an INSERT. Every real
// failure has a negative detail 4, because callers count a write as done when its fetch fails
// with a detail 4 that is zero or positive and other than 100. Details 1 to 3 stay 0.
class RqlError
{
public:
    using DBERROR = CVDBConstants::DBERROR;

    static constexpr int errAccessDenied = EngineError::errAccessDenied;
    static constexpr int errDatabaseError = EngineError::errDatabaseError;
    static constexpr int errRQLEngineError = EngineError::errRQLEngineError;

    static constexpr std::int16_t kNoRow = 100;

    // Detail 4 of a failure.
    enum EReason : std::int16_t
    {
        syntax = -1,
        unknownTable = -2,
        unknownColumn = -3,
        typeMismatch = -4,    // a literal or column of another type than the column's, or out of its range
        nullNotAllowed = -5,  // NULL, or no value at all, for a column that needs one
        invalid = -6,         // well-formed but not executable: a column given twice, an ambiguous name
        notSupported = -7,    // a statement form this engine does not run
        accessDenied = -8,    // the rights check refused it
        duplicateRow = -9,    // an INSERT of a row UUID (a task id) that exists already
        databaseFailure = -10 // the store failed: busy, I/O, a damaged database
    };

    // Fills error and returns false, so a failing path reads "return RqlError::Fail(...)".
    static bool Fail(DBERROR& error, int code, EReason reason, std::string text);
    static void SetNoRow(DBERROR& error);
    static bool IsNoRow(const DBERROR& error) noexcept;
};

} // namespace kez::engine
