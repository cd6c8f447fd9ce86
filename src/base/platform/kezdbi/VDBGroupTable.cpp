#include "base/platform/kezdbi/VDBGroupTable.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/EngineCall.h"
#include "base/platform/kezdbi/EngineRecords.h"

using kez::engine::EngineError;
using kez::engine::GroupRecord;
using kez::engine::IServerEngine;
using kez::engine::NameRules;
using kez::engine::SessionId;
using DBERROR = CVDBConstants::DBERROR;

std::vector<CVDBGroup> CVDBGroupTable::GetList() const
{
    std::vector<GroupRecord> records;
    std::vector<CVDBGroup> groups;
    if (CEngineCall::Run(m_session,
                         [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetGroups(s, records, err); })) {
        for (const GroupRecord& record : records)
            groups.push_back(CEngineRecords::ToGroup(record));
    }
    return groups;
}

CVDBGroup CVDBGroupTable::Get(unsigned id, int flags) const
{
    GroupRecord record;
    if (!CEngineCall::Run(m_session,
                          [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetGroup(s, id, record, err); }))
        return {};
    return CEngineRecords::ToGroup(record);
}

unsigned CVDBGroupTable::Add(const CVDBGroup& group)
{
    unsigned id = 0;
    const GroupRecord record = CEngineRecords::FromGroup(group);
    if (!CEngineCall::CheckName(m_session, record.name, NameRules::EKind::group, EngineError::errCantAddGroup) ||
        !CEngineCall::Run(m_session,
                          [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.AddGroup(s, record, id, err); }))
        return 0;
    return id;
}

unsigned CVDBGroupTable::Add(unsigned id, const char* name, std::uint32_t rights, bool active)
{
    return Add(CVDBGroup(name, id, rights, active));
}

bool CVDBGroupTable::Update(const CVDBGroup& group)
{
    const GroupRecord record = CEngineRecords::FromGroup(group);
    return CEngineCall::CheckName(m_session, record.name, NameRules::EKind::group, EngineError::errCantSetGroupName) &&
           CEngineCall::Run(m_session,
                            [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.UpdateGroup(s, record, err); });
}

bool CVDBGroupTable::Delete(unsigned id)
{
    return CEngineCall::Run(m_session,
                            [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.DeleteGroup(s, id, err); });
}
