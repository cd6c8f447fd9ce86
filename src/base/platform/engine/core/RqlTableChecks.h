#pragma once

#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/core/Rights.h"
#include "base/platform/engine/exec/RqlRights.h"
#include "base/platform/engine/store/Catalogue.h"

#include <cstddef>

namespace kez::engine {

// The checks that RQL writes of the tables with calls of their own pass, so that a row written
// by INSERT, UPDATE, RQL REP, RQL SET or RQL DEL is one those calls could have written:
//   "sys_AddOn_Template"  Data is a template document that CVQZAddonXML reads (with its size
//                         cap), Name is not empty and no other template's, StageID a known
//                         stage, GroupID null or an existing group; a template that objects
//                         carry is not deleted (as RemoveAddonTemplate)
//   "sys_AddOn"           SystemID names an object the caller may write (holds included), Data
//                         is a checksum (0 or more); the row of an add-on with values keeps its
//                         object, and deleting it deletes its values too (as UpdateAddons)
//   "sys_Scheduler_Task"  TaskID and ApplicationID are not null and TaskID stays the row's,
//                         Name at most kMaxTextSize, Command at most kMaxTaskCommandSize bytes (what a
//                         command means is the runner's or the agent's business, which refuse a
//                         command they cannot read when they run it)
// Rows of other tables pass.
class RqlTableChecks
{
public:
    static constexpr std::size_t kMaxTaskCommandSize = std::size_t{4} * 1024 * 1024;
    static constexpr std::size_t kMaxTextSize = std::size_t{64} * 1024;

    RqlTableChecks(const EngineSql& sql, const Catalogue& catalogue, SessionId session,
                   const Rights::Caller& caller) noexcept
        : m_sql(sql), m_catalogue(catalogue), m_session(session), m_caller(caller)
    {
    }

    // Inside the statement's transaction, before the row is written. A refusal fills error
    // (errAccessDenied for rights, errRQLEngineError otherwise, detail 4 negative).
    bool Check(ITransaction& transaction, const IRqlRights::SRowWrite& write, CVDBConstants::DBERROR& error) const;

private:
    bool CheckTemplate(ITransaction& transaction, const IRqlRights::SRowWrite& write,
                       CVDBConstants::DBERROR& error) const;
    bool CheckAddon(ITransaction& transaction, const IRqlRights::SRowWrite& write, CVDBConstants::DBERROR& error) const;
    bool CheckTask(const IRqlRights::SRowWrite& write, CVDBConstants::DBERROR& error) const;

    const EngineSql& m_sql;
    const Catalogue& m_catalogue;
    const SessionId m_session;
    const Rights::Caller m_caller;
};

} // namespace kez::engine
