#include "base/platform/kezdbi/VDBUserTable.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/EngineCall.h"
#include "base/platform/kezdbi/EngineRecords.h"
#include "base/platform/kezdbi/KezDbI.h"

#include <openssl/crypto.h>

using kez::engine::EngineError;
using kez::engine::IServerEngine;
using kez::engine::SessionId;
using kez::engine::UserRecord;

namespace {
using DBERROR = CVDBConstants::DBERROR;
} // namespace

std::vector<CVDBUser> CVDBUserTable::GetList(bool flag) const
{
    std::vector<UserRecord> records;
    std::vector<CVDBUser> users;
    if (CEngineCall::Run(m_session,
                         [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetUsers(s, records, err); })) {
        for (const UserRecord& record : records)
            users.push_back(CEngineRecords::ToUser(record));
    }
    return users;
}

CVDBUser CVDBUserTable::Get(int id, int flags) const
{
    UserRecord record;
    if (!CEngineCall::Run(m_session,
                          [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetUser(s, id, record, err); }))
        return {};
    return CEngineRecords::ToUser(record);
}

int CVDBUserTable::GetUserID(const char* name) const
{
    UserRecord record;
    const std::string text = name ? name : "";
    if (!CEngineCall::Run(
            m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.FindUser(s, text, record, err); }))
        return 0;
    return record.id;
}

namespace {

bool CheckNames(const CKezDbI* session, const UserRecord& user, int nameCode, int fullNameCode)
{
    using kez::engine::NameRules;
    return CEngineCall::CheckName(session, user.name, NameRules::EKind::user, nameCode) &&
           CEngineCall::CheckName(session, user.fullName, NameRules::EKind::fullName, fullNameCode);
}

} // namespace

int CVDBUserTable::Add(const CVDBUser& user, const char* password)
{
    int id = 0;
    const std::string plain = password ? password : "";
    const UserRecord record = CEngineRecords::FromUser(user);
    if (!CheckNames(m_session, record, EngineError::errCantAddUser, EngineError::errCantAddUser))
        return 0;
    if (!CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.AddUser(s, record, plain, id, err);
        }))
        return 0;
    return id;
}

int CVDBUserTable::Add(const char* name, const char* password, std::uint32_t rights, std::uint32_t groupId,
                       const char* fullName, bool active, std::uint32_t userId)
{
    if (userId > 0xFFFF) {
        if (m_session != nullptr)
            m_session->SetLastError(DBERROR(kez::engine::EngineError::errCantAddUser, {}, "a user id has 16 bits"));
        return 0;
    }
    return Add(CVDBUser(static_cast<int>(userId), name, rights, static_cast<int>(groupId), fullName, active), password);
}

bool CVDBUserTable::Update(const CVDBUser& user, const char* password)
{
    const std::string plain = password ? password : "";
    const UserRecord record = CEngineRecords::FromUser(user);
    if (!CheckNames(m_session, record, EngineError::errCantSetUserNickName, EngineError::errCantSetUserFullName))
        return false;
    return CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) {
        return e.UpdateUser(s, record, password ? &plain : nullptr, err);
    });
}

bool CVDBUserTable::Delete(int id)
{
    return CEngineCall::Run(m_session,
                            [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.DeleteUser(s, id, err); });
}

int CVDBUserTable::SetNewPassword(int id, const char* newPassword, const char* currentPassword)
{
    std::string fresh = newPassword ? newPassword : "";
    std::string current = currentPassword ? currentPassword : "";
    const bool changed = CEngineCall::Run(m_session, [&](IServerEngine& e, SessionId s, DBERROR& err) {
        return e.SetUserPassword(s, id, fresh, current, err);
    });
    OPENSSL_cleanse(fresh.data(), fresh.size());
    OPENSSL_cleanse(current.data(), current.size());
    if (changed)
        return 0;
    if (m_session && m_session->GetLastErrorDetail().GetDetail() == EngineError::PasswordChangeWrongCurrent())
        return kWrongCurrentPassword;
    return EngineError::errCantSetUserPassWord;
}
