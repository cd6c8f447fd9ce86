#include "base/platform/dbcommon/TimeVQZA.h"

#include <ctime>

CTimeVQZA CTimeVQZA::Now() noexcept
{
    return CTimeVQZA(static_cast<std::int64_t>(std::time(nullptr)));
}
