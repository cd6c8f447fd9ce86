/*
 * Keeps the installed factory in one atomic pointer, which is swapped and read without a lock.
 */
#include "gui/monitor/checkserver/threads/TavikImporter.h"

#include <atomic>

namespace TalmoQZImporterWrapper {

namespace {

std::atomic<IImporterFactory*> g_factory{nullptr};

} // namespace

IImporterFactory* SetImporterFactory(IImporterFactory* factory)
{
    return g_factory.exchange(factory);
}

std::unique_ptr<IImporter> CreateImporter(const IImporter::SCallbacks& callbacks, void* context)
{
    // Loaded once, so the null test and the call use the same factory.
    IImporterFactory* factory = g_factory.load();
    return factory != nullptr ? factory->Create(callbacks, context) : nullptr;
}

} // namespace TalmoQZImporterWrapper
