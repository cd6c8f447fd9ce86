#pragma once

// AD<unsigned short>: 16-bit ids (object types, users, server indexes). The grouped
// number as text, numeric order, decimal stream form assigned only when the read
// succeeds.

#include "base/abstractdata/AD.h"

template <> struct KezAD::ADValueTraits<unsigned short> : KezAD::ADValueTraitsArithmetic<unsigned short>
{
};
