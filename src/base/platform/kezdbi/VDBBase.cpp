#include "base/platform/kezdbi/VDBBase.h"

#include "base/platform/kezdbi/KezDbI.h"

CVDBConstants::DBERROR CVDBBase::GetLastErrorLocal() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

int CVDBBase::GetLastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError.GetCode();
}

std::string CVDBBase::ErrorToString() const
{
    const DBERROR error = GetLastErrorLocal();
    if (!error.IsError())
        return {};
    if (error.GetText().empty())
        return std::to_string(error.GetCode());
    return error.GetText() + " [" + std::to_string(error[1]) + "," + std::to_string(error[2]) + "," +
           std::to_string(error[3]) + "," + std::to_string(error[4]) + "]";
}

bool CVDBBase::Fail(const DBERROR& error) const
{
    {
        std::lock_guard lock(m_mutex);
        m_lastError = error;
    }
    if (m_session != nullptr)
        m_session->SetLastError(error);
    return false;
}

void CVDBBase::ClearLastErrorLocal() const
{
    std::lock_guard lock(m_mutex);
    m_lastError = DBERROR();
}
