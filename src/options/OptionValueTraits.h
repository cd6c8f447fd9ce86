#pragma once

// The option traits live with COption in abstractdata/Option.h, so every user of
// AD<COption<T>> sees the same ones; this header keeps the option sets' include.

#include "abstractdata/ADNumbers.h"
#include "abstractdata/ADUShort.h"
#include "abstractdata/ADUUID.h"
#include "abstractdata/Option.h"
