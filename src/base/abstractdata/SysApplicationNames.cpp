#include "base/abstractdata/SysApplicationNames.h"

#include <atomic>

namespace KezAD {

namespace {

std::atomic<ISysApplicationNames*> g_names{nullptr};

} // namespace

void SetSysApplicationNames(ISysApplicationNames* names)
{
    g_names.store(names);
}

ISysApplicationNames* GetSysApplicationNames()
{
    return g_names.load();
}

} // namespace KezAD
