#pragma once

// AD<ADMT<unsigned long>>: a column whose value is a locked unsigned 64-bit counter kept
// elsewhere, held through ADp<ADMT<unsigned long>> (the resolution durations of the host
// registry; unsigned long is the unsigned 64-bit type here). Text (the grouped number),
// order and equality are those of the referenced holder; nothing is streamed.

#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ADNumbers.h"

template <> struct KezAD::ADValueTraits<ADMT<unsigned long>> : KezAD::ADValueTraitsHolder<ADMT<unsigned long>>
{
};
