#pragma once

// AD<CTimeVQZA>: a point in time as seconds since 1970 (UTC). A new default is the
// current time; the shared default (what a missing or null time column reads as) is
// the time the program started. Shown as the local date in the user's short date
// format and the local time without seconds; 0 shows "N/A". Streamed as the signed
// number of seconds.

#include "base/abstractdata/AD.h"
#include "base/platform/dbcommon/TimeVQZA.h"

#include <istream>
#include <ostream>
#include <string>

namespace KezAD {

// Taken once when the program starts.
CTimeVQZA GetProgramStartTime();

} // namespace KezAD

template <> struct KezAD::ADValueTraits<CTimeVQZA> : KezAD::ADValueTraitsBase<CTimeVQZA>
{
    static CTimeVQZA MakeDefault();
    static CTimeVQZA MakeSharedDefault() { return KezAD::GetProgramStartTime(); }
    static std::wstring& GetText(std::wstring& out, const CTimeVQZA& v);
    static bool IsLess(const CTimeVQZA& a, const CTimeVQZA& b) { return a.GetTime() < b.GetTime(); }
    static bool IsEqual(const CTimeVQZA& a, const CTimeVQZA& b) { return a.GetTime() == b.GetTime(); }
    static std::wostream& Write(std::wostream& os, const CTimeVQZA& v) { return os << v.GetTime(); }
    static std::wistream& Read(std::wistream& is, AD<CTimeVQZA>& holder);
};
