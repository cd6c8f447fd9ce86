#pragma once

#include "base/servers/ExecuteSessionHistoryItem.h"

#include <deque>
#include <string>

// The borrows of one pooled session: the recent ones, then the kept ones, newest first.
struct SExecuteSessionHistory
{
    std::wstring appName;
    std::deque<SExecuteSessionHistoryItem> items;
};
