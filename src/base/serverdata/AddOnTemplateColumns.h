#pragma once

// Reading the columns of the add-on template rows: a column counts only when the row holds it
// with a value of the column's type; its value may still be null.

#include "base/abstractdata/Row.h"
#include "base/platform/dbcommon/UUID.h"

#include <string>

namespace KezServerData {

// The column's holder when it has type T, else null.
template <class T> const AD<T>* TypedColumn(const CRow& row, unsigned int column)
{
    const KezAD::ADBase* holder = row.FindValue(column);
    return holder && holder->GetValueTypeId() == KezAD::ADValueTypeId<T>() ? static_cast<const AD<T>*>(holder)
                                                                           : nullptr;
}
// The value of a present, non-null column, else fallback.
template <class T> T ColumnValueOr(const CRow& row, unsigned int column, const T& fallback)
{
    const AD<T>* holder = TypedColumn<T>(row, column);
    const T* value = holder ? holder->Get() : nullptr;
    return value ? *value : fallback;
}

// The UUID's text as the templates' texts use it ("{...}" without braces).
std::wstring UuidText(const CUUID& uuid);

} // namespace KezServerData
