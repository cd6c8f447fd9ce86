/*
 * Puts a newly built DBERROR from code, detail and text into the caller's error.
 */
#include "base/platform/engineapi/EngineError.h"

#include <utility>

namespace kez::engine {

bool EngineError::Fail(DBERROR& error, int code, std::string text, const Detail& detail)
{
    error = DBERROR(code, detail, std::move(text));
    return false;
}

} // namespace kez::engine
