#pragma once

// The load balancer's failed checks and its own debug-log lines.

#include "base/utilities/KezDebug.h"

// A broken check of the balancer's data or of what its callers hand over: shown, then the
// program ends. The reporter may return first, so every caller returns after it.
#define KEZ_IMPORT_CHECK_FAILED(kind) KEZ_REPORT_ERROR((kind), L"", false)

// A line of Debug.log naming this source line.
#define KEZ_IMPORT_DEBUG(balancer, text) (balancer)->DoDebug((text), __FILE__, __LINE__)
