#pragma once

#include "base/platform/dbcommon/VDBConstants.h"

#include <string>

// An engine error's code and text, for the failure messages of the tests.
inline std::string Describe(const CVDBConstants::DBERROR& error)
{
    return std::to_string(error.GetCode()) + " " + error.GetText();
}
