#pragma once

// AD<ADpMT<std::wstring>>: a column that owns a locked reference to a name kept by a
// server-data cache (type, user and group names). Text, order and equality are those
// of the referenced strings; the column has no stream form, so rows streamed as text
// leave such references out.

#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ADPolicies.h"

#include <string>

template <> struct KezAD::ADValueTraits<ADpMT<std::wstring>> : KezAD::ADValueTraitsHolder<ADpMT<std::wstring>>
{
    // A holder without its reference holder reaches here with the shared default:
    // reported, and shown as the empty text of that default.
    static std::wstring& GetText(std::wstring& out, const ADpMT<std::wstring>& value);
};
