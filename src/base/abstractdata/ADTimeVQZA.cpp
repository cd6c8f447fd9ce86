/*
 * Provides the default times of a time value, its display text and its reading from a stream.
 * MakeDefault reads the clock on each call, while the program start time is kept in one static and
 * stays the same.
 */
#include "base/abstractdata/ADTimeVQZA.h"

#include "base/platform/win/Locale.h"
#include "base/utilities/FormatUtilities.h"

#include <cstdint>

namespace {

const CTimeVQZA& ProgramStartTime()
{
    // A function-local static is set on the first call, so another static initialiser that asks
    // for the start time early still gets a valid one.
    static const CTimeVQZA s_start(_time64(nullptr));
    return s_start;
}

// Forces the start time to be taken during static initialisation, not on first use.
[[maybe_unused]] const CTimeVQZA& g_programStartTime = ProgramStartTime();

} // namespace

CTimeVQZA KezAD::GetProgramStartTime()
{
    return ProgramStartTime();
}

CTimeVQZA KezAD::ADValueTraits<CTimeVQZA>::MakeDefault()
{
    return CTimeVQZA(_time64(nullptr));
}

std::wstring& KezAD::ADValueTraits<CTimeVQZA>::GetText(std::wstring& out, const CTimeVQZA& v)
{
    const __int64 time = v.GetTime();
    return KezUtilities::FormatDateTime(out, time, nullptr, nullptr, /*withSeconds=*/false, /*shortDate=*/true,
                                        /*timeFirst=*/false, L" ", L"", L"N/A", /*withMinutes=*/true);
}

std::wistream& KezAD::ADValueTraits<CTimeVQZA>::Read(std::wistream& is, AD<CTimeVQZA>& holder)
{
    std::int64_t seconds = 0;
    is >> seconds;
    // After a failed read the holder keeps its old value.
    if (!is.fail())
        holder.Set(CTimeVQZA(seconds));
    return is;
}
