#pragma once

#include "base/platform/engine/exec/RowNotification.h"
#include "base/platform/engine/store/StoreError.h"
#include "base/platform/engine/store/Transaction.h"

#include <vector>

namespace kez::engine {

// Where the executor hands the row changes of a write statement, in the order they were made:
// per INSERT one kRowNew; per changed row of an UPDATE one kRowUpdate for each column whose value
// changed, in the order of the SET list; per deleted row one kRowDelete. A statement that changes
// nothing hands over nothing.
class IRowNotificationHook
{
public:
    virtual ~IRowNotificationHook() = default;

    // Called inside the statement's write transaction just before its commit, so that a log of
    // notifications kept in the same database is written with the change or not at all. A false
    // answer (with error filled) rolls the whole statement back.
    virtual bool OnCommitting(ITransaction& transaction, const std::vector<RowNotification>& notifications,
                              StoreError& error)
    {
        return true;
    }

    // Called after the commit succeeded, never after a rollback, on the thread of the statement.
    virtual void OnCommitted(const std::vector<RowNotification>& notifications) = 0;
};

} // namespace kez::engine
