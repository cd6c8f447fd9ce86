#include "base/platform/tavik/TavikImporter.h"

namespace TalmoQZImporterWrapper {

SImporterSettingsNative::~SImporterSettingsNative()
{
    strDestinationConnection.assign(strDestinationConnection.size(), L'\0');
    strSourceConnection.assign(strSourceConnection.size(), L'\0');
}

struct IImporter::Impl
{
    SCallbacks callbacks;
    void* context = nullptr;
};

IImporter::IImporter(const SCallbacks& callbacks, void* context) : m_impl(std::make_unique<Impl>())
{
    m_impl->callbacks = callbacks;
    m_impl->context = context;
}

IImporter::~IImporter() = default;

EImportTestError IImporter::Init(const SImporterSettingsNative&, bool)
{
    return eUnknownImportError;
}

bool IImporter::UpdateSettings(const SImporterSettingsNative& settings, bool force)
{
    return Init(settings, force) == eImportReady;
}

TableList IImporter::SourceTablesInformation()
{
    return {};
}

TableList IImporter::TargetTablesInformation()
{
    return {};
}

TextTable IImporter::GetImporterHistory()
{
    return {};
}

int IImporter::Import()
{
    return -1;
}

void IImporter::Cancel() {}

void IImporter::GetTavikDataElementBaseCounts(SVTavikDataElementBaseCounts&) {}

std::int64_t IImporter::GetTavikDataElementCountBeforeTime(std::int64_t, EVDataElementKind)
{
    return -1;
}

bool IImporter::ExecuteDataElementDeletionTask(std::int32_t, EVDataElementKind, bool)
{
    return false;
}

TextTable IImporter::CheckTavikDataIntegrity()
{
    return {};
}

bool IImporter::StartIntegrityCleanup()
{
    return false;
}

} // namespace TalmoQZImporterWrapper
