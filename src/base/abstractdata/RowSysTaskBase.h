#pragma once

// The eight columns that the scheduler's tables "sys_Scheduler_Task" and
// "sys_Scheduler_Exception" share under the same ids (their column UUIDs differ from table
// to table). Only the derived rows, with their own table descriptions, are created.

#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/RowUserTablesGeneric.h"

#include <string>

class CVDBFieldBase;

class CRowSysTaskBase : public CRowUserTablesGeneric
{
public:
    enum EColumn : unsigned int
    {
        eColTaskID = 1,
        eColStartDateTime = 2, // null when none
        eColEndDateTime = 3,   // null when none
        eColInterval = 4,      // positive: seconds; negative: the scheduler's calendar codes
        eColCreationDate = 5,
        eColModificationDate = 6,
        eColOwnerID = 7,
        eColNote = 8, // null when none
    };

    explicit CRowSysTaskBase(const CUUID& row);
    CRowSysTaskBase(const CRowSysTaskBase&) = default;
    CRowSysTaskBase& operator=(const CRowSysTaskBase&) = default;
    ~CRowSysTaskBase() override;

    // Add from a field: stored only when the row lacks the column (a present column keeps its
    // value). A null field stores a null value, a text field without text the empty text.
    // The row's value for the column afterwards.
    KezAD::ADBase* AddTaskID(const CVDBFieldBase& field);
    KezAD::ADBase* AddStartDateTime(const CVDBFieldBase& field);
    KezAD::ADBase* AddEndDateTime(const CVDBFieldBase& field);
    KezAD::ADBase* AddInterval(const CVDBFieldBase& field);
    KezAD::ADBase* AddCreationDate(const CVDBFieldBase& field);
    KezAD::ADBase* AddModificationDate(const CVDBFieldBase& field);
    KezAD::ADBase* AddOwnerID(const CVDBFieldBase& field);
    KezAD::ADBase* AddNote(const CVDBFieldBase& field);

    // The column's value object, or null when the column is missing or of another type.
    AD<CUUID>* GetTaskID() const { return GetColumnHolder<CUUID>(eColTaskID); }
    AD<CTimeVQZA>* GetStartDateTime() const { return GetColumnHolder<CTimeVQZA>(eColStartDateTime); }
    AD<CTimeVQZA>* GetEndDateTime() const { return GetColumnHolder<CTimeVQZA>(eColEndDateTime); }
    AD<long>* GetInterval() const { return GetColumnHolder<long>(eColInterval); }
    AD<unsigned short>* GetOwnerID() const { return GetColumnHolder<unsigned short>(eColOwnerID); }
    AD<std::wstring>* GetNote() const { return GetColumnHolder<std::wstring>(eColNote); }

    // The owner id, 0 when the column is missing or null.
    unsigned short GetOwnerIDValue() const { return GetColumn<unsigned short>(eColOwnerID); }

protected:
    // The Add rule for a value built from a field.
    KezAD::ADBase* AddFromField(unsigned int columnId, const KezAD::ADBase& value);

    static AD<CTimeVQZA> TimeFromField(const CVDBFieldBase& field);
};
