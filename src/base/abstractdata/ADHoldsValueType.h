#pragma once

#include "base/abstractdata/AD.h"

namespace KezAD {

// Whether holder's value type is T.
template <class T> bool ADHoldsValueType(const ADBase& holder)
{
    return holder.GetValueTypeId() == ADValueTypeId<T>();
}

} // namespace KezAD
