#pragma once

// The names the per-server applications caches keep, as alert rows refer to them. The
// caches implement this and install it at start-up; until then no application is known
// and alert rows get a reference to nothing.

#include "base/abstractdata/ADMT.h"
#include "base/platform/dbcommon/UUID.h"

#include <string>

namespace KezAD {

class ISysApplicationNames
{
public:
    virtual ~ISysApplicationNames() = default;

    // The cached name object of the application on that server; null when the server or
    // the application is unknown. It stays alive while the cache keeps the application's
    // row. May load the cache from the server on the calling thread.
    virtual const ADpMT<std::wstring>* GetpApplicationName(unsigned short serverId, const CUUID& application) = 0;
};

// Installs the process-wide look-up (null removes it); the caller keeps it alive until it
// is removed.
void SetSysApplicationNames(ISysApplicationNames* names);
ISysApplicationNames* GetSysApplicationNames();

} // namespace KezAD
