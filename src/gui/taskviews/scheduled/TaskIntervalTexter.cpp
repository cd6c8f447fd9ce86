/*
 * Splits an interval into count and unit and words it in English, for direct callers and, through
 * ADTexterDataTaskInterval, for list columns.
 */
#include "gui/taskviews/scheduled/TaskIntervalTexter.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/DBTask.h"

std::wstring kez::taskviews::FormatTaskInterval(std::int32_t interval)
{
    std::uint32_t count = 0;
    std::uint32_t unit = CDBTask::eIntervalUnitNone;
    CDBTask::SplitInterval(interval, count, unit, /*oneIsCount=*/true);
    // Units with a count set a word and go on to the singular or plural below. Calendar units and
    // modification events return their fixed text at once, ignoring the count, and a unit without
    // a case, such as eIntervalUnitNone, gives "Once".
    const wchar_t* word = nullptr;
    switch (unit) {
    case CDBTask::eIntervalUnitSeconds:
        word = L" second";
        break;
    case CDBTask::eIntervalUnitMinutes:
        word = L" minute";
        break;
    case CDBTask::eIntervalUnitHours:
        word = L" hour";
        break;
    case CDBTask::eIntervalUnitDays:
        word = L" day";
        break;
    case CDBTask::eIntervalUnitWeeks:
        word = L" week";
        break;
    case CDBTask::eIntervalUnitMonthly:
        return L"Monthly";
    case CDBTask::eIntervalUnitMonthlyUltimo:
        return L"Monthly ultimo";
    case CDBTask::eIntervalUnitQuarterly:
        return L"Quarterly";
    case CDBTask::eIntervalUnitQuarterlyUltimo:
        return L"Quarterly ultimo";
    case CDBTask::eIntervalUnitHalfYearly:
        return L"Half-yearly";
    case CDBTask::eIntervalUnitYearly:
        return L"Yearly";
    case CDBTask::eIntervalUnit100:
        return L"On modification events";
    default:
        return L"Once";
    }
    // A count of 1 with minutes gives "Each minute"; 2 with hours gives "Every 2 hours", the
    // plural being a plain "s" after the word.
    if (count <= 1)
        return std::wstring(L"Each") + word;
    std::wstring number;
    KezAD::ADTexterDataDefault().GetText(number, static_cast<int>(count));
    return L"Every " + number + word + L"s";
}

std::wstring& ADTexterDataTaskInterval::GetText(std::wstring& out, const long& interval) const
{
    out = kez::taskviews::FormatTaskInterval(static_cast<std::int32_t>(interval));
    return out;
}
