#pragma once

#include "base/platform/win/Locale.h"

// A message handed to the log-message distributor. The stamp is all zero when none was
// asked for or taking it failed.
class CVLogMessageBase
{
public:
    explicit CVLogMessageBase(bool stampNow = false)
    {
        if (stampNow && _ftime64_s(&m_time) != 0)
            m_time = __timeb64{};
    }
    CVLogMessageBase(const CVLogMessageBase&) = default;
    CVLogMessageBase& operator=(const CVLogMessageBase&) = default;

    virtual CVLogMessageBase* Clone() const = 0;
    virtual ~CVLogMessageBase() = default;

    const __timeb64& GetTime() const { return m_time; }

protected:
    __timeb64 m_time{};
};
