#pragma once

#include "platform/dbcommon/DBVersion.h"

// The version of the archive library, as it writes it into new archives.
DBVERSION GetKezArchiveLibraryVersion();
