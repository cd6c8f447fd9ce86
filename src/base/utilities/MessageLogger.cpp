#include "base/utilities/MessageLogger.h"

#include "base/utilities/LightLock.h"

namespace {

// One lock for the class; a function-local static so that it is built before the
// first use from any other static object.
CVLightLock& ClassLock()
{
    static CVLightLock lock;
    return lock;
}

} // namespace

CVMessageLogger::~CVMessageLogger()
{
    delete m_pDistributor.exchange(nullptr);
}

bool CVMessageLogger::SetDistributor(const CVLogMessageDistributor& distributor)
{
    if (m_pDistributor.load())
        return false;
    CVLightLockGuard guard(ClassLock());
    if (m_pDistributor.load())
        return false;
    CVLogMessageDistributor* clone = distributor.Clone();
    m_pDistributor.store(clone);
    return clone != nullptr;
}

bool CVMessageLogger::Distribute(const CVLogMessageBase& message)
{
    // The distributor is set once and lives until the logger is destroyed at exit; a
    // delivery may wait for the receiving window, so it runs without the lock.
    CVLogMessageDistributor* distributor = m_pDistributor.load();
    if (!distributor)
        return false;
    CVLogMessageBase* copy = message.Clone();
    return copy && distributor->Distribute(copy);
}
