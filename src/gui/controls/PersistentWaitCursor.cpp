#include "gui/controls/PersistentWaitCursor.h"

#include <mutex>

namespace {

std::mutex g_countLock;
int g_count = 0;

} // namespace

// The base shows the wait cursor before the count goes up, and takes it away only after
// the count went down.
CPersistentWaitCursor::CPersistentWaitCursor()
{
    std::lock_guard lock(g_countLock);
    ++g_count;
}

CPersistentWaitCursor::~CPersistentWaitCursor()
{
    std::lock_guard lock(g_countLock);
    --g_count;
}

bool CPersistentWaitCursor::IsAnyActive()
{
    std::lock_guard lock(g_countLock);
    return g_count > 0;
}

int CPersistentWaitCursor::GetActiveCount()
{
    std::lock_guard lock(g_countLock);
    return g_count;
}
