#pragma once

#include "base/platform/dbcommon/DBVersion.h"

// The version of the archive library, as it writes it into new archives.
DBVERSION GetKezArchiveLibraryVersion();
