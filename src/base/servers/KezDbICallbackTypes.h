#pragma once

// The records of the client library's callbacks that the embedded engine does not make yet
// (a change of server, a deploy reconnection, questions while deleting). The connections
// already answer them, so a library that makes them finds the console ready.

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>

// Why the library moved a session to another server. The console only passes the value on.
enum ESrvChng : std::uint32_t
{
    eSrvChngNone = 0,
    eSrvChngDeployReconnect = 1,
    eSrvChngFailover = 2,
};

// What the library asks about one object while it deletes.
struct DELETEFILEINFO
{
    CUUID object;
    CUUID folder;
    // UTF-8, as the library gives it.
    std::string path;
    int flags = 0;
};

// The answer to one such question.
enum eOnDeleteFile : int
{
    // The library decides as it would without asking.
    eOnDeleteFileDefault = 0,
    eOnDeleteFileDelete = 1,
    eOnDeleteFileSkip = 2,
    eOnDeleteFileCancel = 3,
};
