#include "base/platform/engine/exec/RqlError.h"

#include <utility>

namespace kez::engine {

bool RqlError::Fail(DBERROR& error, int code, EReason reason, std::string text)
{
    error = DBERROR(code, DBERROR::Detail(0, 0, 0, reason), std::move(text));
    return false;
}

void RqlError::SetNoRow(DBERROR& error)
{
    error = DBERROR(errRQLEngineError, DBERROR::Detail(0, 0, 0, kNoRow), "no row");
}

bool RqlError::IsNoRow(const DBERROR& error) noexcept
{
    return error.GetCode() == errRQLEngineError && error[4] == kNoRow;
}

} // namespace kez::engine
