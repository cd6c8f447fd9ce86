#include "base/platform/tavik/TavikDiffExecutor.h"

#include "base/platform/engineapi/TavikTables.h"

namespace KezQZTavikDiff {

CProgress::CProgress(std::string action, std::uint32_t steps, std::uint64_t maximum)
    : m_action(std::move(action)), m_steps(steps), m_maximum(maximum)
{
}

struct CTavikDiffExecutor::Impl
{
    ProgressCallback progress = nullptr;
    void* context = nullptr;
    std::string logFile;
    std::string error;
    EErrorState state = eErrorNone;

    int Fail(std::string text, EErrorState failure)
    {
        error = std::move(text);
        state = failure;
        return -1;
    }
};

CTavikDiffExecutor::CTavikDiffExecutor(ProgressCallback progress, const std::string& logFile, void* context)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->progress = progress;
    m_impl->context = context;
    m_impl->logFile = logFile;
}

CTavikDiffExecutor::~CTavikDiffExecutor() = default;

int CTavikDiffExecutor::PerformTavikDiff(CKezDbI*, CKezDbI*, DiffPair&, DiffPair&)
{
    return m_impl->Fail("not available", eErrorServer);
}

int CTavikDiffExecutor::GetTableDetails(const CUUID&, bool, CKezDbI*, CKezDbI*, CDBTableDetails&, CDBTableDetails&)
{
    return m_impl->Fail("not available", eErrorServer);
}

int CTavikDiffExecutor::DeployAllDifferences(CKezDbI*, CKezDbI*)
{
    return m_impl->Fail("not available", eErrorServer);
}

int CTavikDiffExecutor::DeployTable(const CUUID&, CKezDbI*, CKezDbI*)
{
    return m_impl->Fail("not available", eErrorServer);
}

int CTavikDiffExecutor::IsLocked(CKezDbI*, bool& locked)
{
    locked = false;
    return m_impl->Fail("not available", eErrorServer);
}

int CTavikDiffExecutor::LockDatabase(CKezDbI*, CKezDbI*)
{
    return m_impl->Fail("not available", eErrorServer);
}

int CTavikDiffExecutor::UnlockDatabase(CKezDbI*, CKezDbI*, bool)
{
    return m_impl->Fail("not available", eErrorServer);
}

std::pair<std::string, EErrorState> CTavikDiffExecutor::GetLastError() const
{
    return {m_impl->error, m_impl->state};
}

bool CTavikDiffExecutor::IsCancelable() const
{
    return false;
}

bool CTavikDiffExecutor::Cancel()
{
    return false;
}

const std::vector<std::pair<CUUID, std::string>>& ComparedTables()
{
    static const std::vector<std::pair<CUUID, std::string>> tables = {
        {CUUID(kez::tavik::ElementKind::kTableUuid), kez::tavik::ElementKind::kTable},
        {CUUID(kez::tavik::DataElement::kTableUuid), kez::tavik::DataElement::kTable},
        {CUUID(kez::tavik::ElementLink::kTableUuid), kez::tavik::ElementLink::kTable},
        {CUUID(kez::tavik::Sequence::kTableUuid), kez::tavik::Sequence::kTable},
    };
    return tables;
}

} // namespace KezQZTavikDiff
