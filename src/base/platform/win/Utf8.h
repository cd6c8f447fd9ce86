#pragma once

// The UTF-8 functions are part of the text rules of Text.h.
#include "base/platform/win/Text.h"
