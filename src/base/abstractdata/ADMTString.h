#pragma once

// AD<ADMT<std::wstring>>: a column whose value is a locked text kept elsewhere, held
// through ADp<ADMT<std::wstring>> (the host names of the host registry). Text, order and
// equality are those of the referenced holder, which takes its own lock; a column
// without a reference is a null AD<ADMT<std::wstring>>. Nothing is streamed.

#include "base/abstractdata/ADMT.h"

#include <string>

template <> struct KezAD::ADValueTraits<ADMT<std::wstring>> : KezAD::ADValueTraitsHolder<ADMT<std::wstring>>
{
};
