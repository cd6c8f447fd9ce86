#include "base/options/ArchiveDefaultTemplate.h"

#include <mutex>

namespace KezOptions {

namespace {

std::mutex& SourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<std::wstring()>& Source()
{
    static std::function<std::wstring()> source;
    return source;
}

} // namespace

void SetArchiveDefaultTemplateSource(std::function<std::wstring()> source)
{
    std::lock_guard<std::mutex> guard(SourceMutex());
    Source() = std::move(source);
}

std::wstring GetArchiveDefaultTemplate()
{
    std::function<std::wstring()> source;
    {
        std::lock_guard<std::mutex> guard(SourceMutex());
        source = Source();
    }
    return source ? source() : std::wstring(g_szArchiveDefaultTemplate24h);
}

} // namespace KezOptions
