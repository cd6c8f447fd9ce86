#include "base/servers/VAcquireExecuteSessionBase.h"

#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/KezDebug.h"

namespace {

void ShowInformation(const std::wstring& text)
{
    if (!text.empty())
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
}

} // namespace

CVAcquireExecuteSessionBase::~CVAcquireExecuteSessionBase()
{
    if (m_pSession != nullptr && m_pPool != nullptr)
        m_pPool->Release(&m_pSession);
}

void CVAcquireExecuteSessionBase::Release()
{
    if (m_pSession != nullptr && m_pPool != nullptr)
        m_pPool->Release(&m_pSession);
    m_pSession = nullptr;
}

bool CVAcquireExecuteSessionBase::Acquire(const std::wstring& module, std::uint16_t serverId,
                                          IVExecuteSessionThread* holder, const std::wstring& serverGoneText,
                                          const std::wstring& noSessionText, bool clearState, CKezDbServer** server)
{
    KEZ_FUNCTION_TRACE(L"CVAcquireExecuteSessionBase::Acquire");
    m_error = CVDBConstants::DBERROR();
    if (m_pSession != nullptr)
        return false;
    CKezDbServer* found = FindServer(serverId);
    if (server != nullptr)
        *server = found;
    if (found == nullptr) {
        ShowInformation(serverGoneText);
        m_nState = eStateServerGone;
        return false;
    }
    std::uint32_t result = 0;
    CVDBConstants::DBERROR error;
    if (m_pPool != nullptr)
        m_pSession = m_pPool->Acquire(module, serverId, clearState, found, holder, &result, &error, true,
                                      CVExecuteSessions::kNoTryLimit);
    if (m_pSession != nullptr)
        return true;
    ShowInformation(noSessionText);
    switch (result) {
    case CVExecuteSessions::eResultNoFreeSession:
        m_nState = eStateNoFreeSession;
        break;
    case CVExecuteSessions::eResultOutOfMemory:
        m_nState = eStateOutOfMemory;
        break;
    case CVExecuteSessions::eResultOpenFailed:
        m_nState = eStateConnectFailed;
        m_error = error;
        break;
    case CVExecuteSessions::eResultLoginFailed:
        m_nState = eStateLoginFailed;
        m_error = error;
        break;
    default:
        m_nState = eStateUnknown;
        break;
    }
    return false;
}

bool CVAcquireExecuteSessionBase::AcquireSilently(std::uint16_t serverId, const std::wstring& module,
                                                  IVExecuteSessionThread* holder, bool clearState,
                                                  CKezDbServer** server)
{
    return Acquire(module, serverId, holder, std::wstring(), std::wstring(), clearState, server);
}
