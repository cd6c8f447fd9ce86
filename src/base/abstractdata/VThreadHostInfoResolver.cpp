#include "base/abstractdata/VThreadHostInfoResolver.h"

#include "base/abstractdata/VHosts.h"
#include "base/platform/win/NameResolution.h"
#include "base/utilities/ProcessorFrequency.h"
#include "base/utilities/TextConversion.h"

#include <new>

namespace {

// The normal level of CVThreadBase::MapPriorityLevel.
constexpr int kNormalPriority = 3;

} // namespace

CVThreadHostInfoResolver::CVThreadHostInfoResolver(const std::wstring& address)
    : CVThread(nullptr, kNormalPriority, 0, "HostInfoResolver-" + kez::utils::WideToUtf8(address), false, true),
      m_strAddress(address)
{
}

bool CVThreadHostInfoResolver::StartFor(const std::wstring& address)
{
    auto* thread = new (std::nothrow) CVThreadHostInfoResolver(address);
    if (thread == nullptr)
        return false;
    int result = 0;
    if (thread->Start(&result))
        return true;
    // A thread that never ran cannot delete itself.
    delete thread;
    return false;
}

DWORD CVThreadHostInfoResolver::DoProcessing()
{
    const LONGLONG frequency = CProcessorFrequency::GetFrequency();
    LONGLONG before = 0;
    const bool measured = frequency > 1 && CProcessorFrequency::ReadCounter(before);

    std::string found;
    if (!kez::win::NameResolution::LookupAddress(kez::utils::WideToUtf8(m_strAddress), found))
        found.clear();

    unsigned long duration = 0;
    LONGLONG after = 0;
    if (measured && CProcessorFrequency::ReadCounter(after) && after >= before)
        duration = static_cast<unsigned long>(after - before);
    // A look-up faster than one tick still took time; 0 would read as "no counter".
    if (measured && duration == 0)
        duration = 1;
    if (duration == CVHosts::kDurationNotMeasured)
        duration = CVHosts::kDurationNotMeasured - 1;

    CVHosts::GetInstance();
    CVHosts::OnResolved(m_strAddress, kez::utils::Utf8ToWide(found), duration);
    return 0;
}
