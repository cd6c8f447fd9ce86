/*
 * Supplies the library version as a constant: 1.0.0, build 0, not debug.
 */
#include "base/platform/kezarchive/KezArchiveVersion.h"

DBVERSION GetKezArchiveLibraryVersion()
{
    return DBVERSION(1, 0, 0, 0, false);
}
