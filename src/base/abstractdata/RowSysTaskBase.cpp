/*
 * Fills the columns that the scheduler's rows share from database fields. Each Add method turns
 * its field into a typed value and hands it to AddFromField, which stores it under the column id
 * and returns the row's own object.
 */
#include "base/abstractdata/RowSysTaskBase.h"

#include "base/abstractdata/UserTableFieldValues.h"
#include "base/platform/kezdbi/VDBFieldBase.h"

namespace FV = KezAD::UserTableFieldValues;

CRowSysTaskBase::CRowSysTaskBase(const CUUID& row) : CRowUserTablesGeneric(row) {}

CRowSysTaskBase::~CRowSysTaskBase() = default;

KezAD::ADBase* CRowSysTaskBase::AddFromField(unsigned int columnId, const KezAD::ADBase& value)
{
    AddHolder(columnId, value);
    // Looked up again rather than taken from value: a column that was already present keeps its
    // old value, and the callers pass temporaries.
    return FindValue(columnId);
}

AD<CTimeVQZA> CRowSysTaskBase::TimeFromField(const CVDBFieldBase& field)
{
    return field.IsNull() ? AD<CTimeVQZA>() : AD<CTimeVQZA>(CTimeVQZA(field.GetTime()));
}

KezAD::ADBase* CRowSysTaskBase::AddTaskID(const CVDBFieldBase& field)
{
    return AddFromField(eColTaskID, FV::Uuid(field));
}

KezAD::ADBase* CRowSysTaskBase::AddStartDateTime(const CVDBFieldBase& field)
{
    return AddFromField(eColStartDateTime, TimeFromField(field));
}

KezAD::ADBase* CRowSysTaskBase::AddEndDateTime(const CVDBFieldBase& field)
{
    return AddFromField(eColEndDateTime, TimeFromField(field));
}

KezAD::ADBase* CRowSysTaskBase::AddInterval(const CVDBFieldBase& field)
{
    // The holder must be an AD of long, the type GetInterval asks for; with another type that
    // getter would return null.
    const AD<long> value = field.IsNull() ? AD<long>() : AD<long>(static_cast<long>(field.GetLong()));
    return AddFromField(eColInterval, value);
}

KezAD::ADBase* CRowSysTaskBase::AddCreationDate(const CVDBFieldBase& field)
{
    return AddFromField(eColCreationDate, TimeFromField(field));
}

KezAD::ADBase* CRowSysTaskBase::AddModificationDate(const CVDBFieldBase& field)
{
    return AddFromField(eColModificationDate, TimeFromField(field));
}

KezAD::ADBase* CRowSysTaskBase::AddOwnerID(const CVDBFieldBase& field)
{
    // The cast wraps modulo 65536, so a stored short of -1 becomes the owner id 65535.
    const AD<unsigned short> value =
        field.IsNull() ? AD<unsigned short>() : AD<unsigned short>(static_cast<unsigned short>(field.GetShort()));
    return AddFromField(eColOwnerID, value);
}

KezAD::ADBase* CRowSysTaskBase::AddNote(const CVDBFieldBase& field)
{
    return AddFromField(eColNote, FV::Text(field));
}
