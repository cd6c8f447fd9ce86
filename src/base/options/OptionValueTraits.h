#pragma once

// The option traits live with COption in base/abstractdata/Option.h, so every user of
// AD<COption<T>> sees the same ones; this header keeps the option sets' include.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/Option.h"
