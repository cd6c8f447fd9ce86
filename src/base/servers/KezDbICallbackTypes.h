#pragma once

// The records of the client library's callbacks that the engine does not make yet (questions
// while deleting). The connections already answer them, so a library that makes them finds the
// console ready.

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>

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
