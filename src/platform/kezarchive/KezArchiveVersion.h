#pragma once

#include "platform/kezdbi/DBVersion.h"

// The version of the archive library, as it writes it into new archives.
DBVERSION GetKezArchiveLibraryVersion();
