#pragma once

// A row of the server table "sys_Scheduler_Exception": an exception to the schedule of a task
// (column 1 names the task), with its own time window, interval, owner and note, and its own
// id in column 9.

#include "base/abstractdata/RowSysTaskBase.h"

class CVDBFieldBase;

class CRowSysTaskException : public CRowSysTaskBase
{
public:
    enum EColumn : unsigned int
    {
        eColExceptionID = 9,
    };

    explicit CRowSysTaskException(const CUUID& row = CUUID());
    CRowSysTaskException(const CRowSysTaskException&) = default;
    CRowSysTaskException& operator=(const CRowSysTaskException&) = default;
    ~CRowSysTaskException() override;

    CRow* CreateNew() const override { return new CRowSysTaskException(); }
    CRow* Clone() const override { return new CRowSysTaskException(*this); }
    const SUserTableDescription& GetTableDescription() const override { return GetDescription(); }
    static const SUserTableDescription& GetDescription();

    // Stored only when the row lacks column 9; the row's value for it afterwards.
    KezAD::ADBase* AddExceptionID(const CVDBFieldBase& field);

    AD<CUUID>* GetExceptionID() const { return GetColumnHolder<CUUID>(eColExceptionID); }
};
