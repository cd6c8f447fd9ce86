#pragma once

// AD<ADpMT<unsigned long>>: a column that owns a locked reference to an unsigned 64-bit
// counter kept elsewhere (a resolution duration of the host registry); another thread
// may change the counter at any time and readers see its current value. Copies refer to
// the same counter through a reference of their own. Shown as the counter's grouped
// number (0 for a reference to no counter), ordered and compared by the counters, a
// reference to no counter first. Nothing is streamed.

#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ADNumbers.h"

#include <string>

template <> struct KezAD::ADValueTraits<ADpMT<unsigned long>> : KezAD::ADValueTraitsHolder<ADpMT<unsigned long>>
{
    // A column without its reference reaches here with the shared default: reported.
    static std::wstring& GetText(std::wstring& out, const ADpMT<unsigned long>& value);
};
