#pragma once

#include "base/platform/kezdbi/VDBRow.h"

#include <vector>

// The rows of one fetched result, in the order the server delivered them.
class CVDBResult : public std::vector<CVDBRow>
{
};
