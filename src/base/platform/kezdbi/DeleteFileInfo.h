#pragma once

// The question CKezDbI::DeleteFileW asks its session (OnDeleteFile) before it deletes, and the
// answers.

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>

// What the library asks about one object while it deletes.
struct DELETEFILEINFO
{
    CUUID object;
    // The folder the object is taken out of; null when the object itself goes.
    CUUID folder;
    // UTF-8, as the delete named the object; empty for a delete by UUID.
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
