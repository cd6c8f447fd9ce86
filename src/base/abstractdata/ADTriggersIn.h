#pragma once

// AD<STriggersIn>: the schedule of a task. Shown as the countdown to its next run and that
// run's local date and time, "3d, 00h, 02m, 05s (5/18/2024 10:00:00)", or the text of a
// special state ("Expired!", "Unpredictable!", ...); ordered by the seconds to the next run
// read as an unsigned number, so the special states sort after every countdown. A new
// default is a realtime trigger without start. No stream form.

#include "base/abstractdata/AD.h"
#include "base/platform/dbcommon/STriggersIn.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace KezAD {

// The countdown of a number of seconds: zero padded, seconds always ("1d, 00h, 02m, 05s").
std::wstring FormatTriggerCountdown(std::int64_t seconds);

} // namespace KezAD

template <> struct KezAD::ADValueTraits<STriggersIn> : KezAD::ADValueTraitsBase<STriggersIn>
{
    static STriggersIn MakeDefault();
    static std::wstring& GetText(std::wstring& out, const STriggersIn& v);
    static bool IsLess(const STriggersIn& a, const STriggersIn& b);
    static bool IsEqual(const STriggersIn& a, const STriggersIn& b) { return a == b; }
};
