/*
 * Describes the table sys_Scheduler_Exception and adds a ninth column to the shared ones.
 * SetValueFromField and the statement builders of CRowUserTablesGeneric, when given this
 * description, take the names, type codes and null flags from here.
 */
#include "base/abstractdata/RowSysTaskException.h"

#include "base/abstractdata/UserTableFieldValues.h"

CRowSysTaskException::CRowSysTaskException(const CUUID& row) : CRowSysTaskBase(row) {}

CRowSysTaskException::~CRowSysTaskException() = default;

const SUserTableDescription& CRowSysTaskException::GetDescription()
{
    // Built once, on the first call, and then shared; the reference stays valid until the
    // program's statics are destroyed.
    static const SUserTableDescription s_description = [] {
        SUserTableDescription description(CUUID("86491935-5CC2-4B4E-AF207D141B1C4B41"), L"sys_Scheduler_Exception");
        // The flag after the type code allows null: BuildWhereClause refuses IS NULL on
        // ExceptionID but takes it on Note. OwnerID names a storage of its own, matching the
        // unsigned short that AddOwnerID stores.
        description.SetColumns({
            {eColTaskID, {CUUID("955B8BF3-72F6-4E71-86029F2BB4965908"), L"TaskID", 6, false, 0}},
            {eColStartDateTime, {CUUID("C624C012-4A6E-4DB1-A4DE6785A72B18B1"), L"StartDateTime", 7, true, 0}},
            {eColEndDateTime, {CUUID("6C9B096F-B92D-4FB3-A59BF81536142BB3"), L"EndDateTime", 7, true, 0}},
            {eColInterval, {CUUID("15D897DF-D6D7-477F-B7A828C64DCC1E3F"), L"Interval", 2, false, 0}},
            {eColCreationDate, {CUUID("D7602D5E-B1BB-442B-9EC169B23E992F90"), L"CreationDate", 7, false, 0}},
            {eColModificationDate, {CUUID("EE96BD4F-B6FF-4755-9629C3A770F11185"), L"ModificationDate", 7, true, 0}},
            {eColOwnerID,
             {CUUID("37F74BA9-0278-45D5-8E2E116DEA50A8E2"), L"OwnerID", 1, false, eUserTableValueStorageUShort}},
            {eColNote, {CUUID("9131FA65-7366-41FA-94D1019222CAADDC"), L"Note", 5, true, 0}},
            {eColExceptionID, {CUUID("78180C36-7A55-4B81-9BD392BDA0B976EA"), L"ExceptionID", 6, false, 0}},
        });
        return description;
    }();
    return s_description;
}

KezAD::ADBase* CRowSysTaskException::AddExceptionID(const CVDBFieldBase& field)
{
    return AddFromField(eColExceptionID, KezAD::UserTableFieldValues::Uuid(field));
}
