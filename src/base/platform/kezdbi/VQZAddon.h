#pragma once

// The add-on model is shared with the engine and lives in dbcommon.
#include "base/platform/dbcommon/VQZAddon.h"
