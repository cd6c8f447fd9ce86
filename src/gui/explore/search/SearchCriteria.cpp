/*
 * Translates between the search form's controls and the values a search filter holds. One group of
 * functions reads date, size and text criteria out of the controls, with 0 standing for an open
 * bound. A second group keeps paired controls consistent, so that the later date or larger size
 * cannot fall behind the other one. The last group appends types, keywords and references to a
 * filter, and each of these checks the estimated size against a common budget before it changes
 * anything.
 */
#include "gui/explore/search/SearchCriteria.h"

#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/explore/search/FilterPaneControls.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/SpinButtonCtrl.h"
#include "gui/platform/ui/Static.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cwctype>
#include <optional>
#include <string_view>

namespace kez::search {

namespace {

// Prefixes of the stored search text. The other two markers count only directly behind this one.
constexpr std::wstring_view kFreeTextMarker = L"$freetext$";
constexpr std::wstring_view kObjectsOnlyMarker = L"TreeViewOnly$";
constexpr std::wstring_view kAddOnsOnlyMarker = L"AddOnOnly$";

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::size_t kSizeFieldMaxChars = 256;

// Weights of one entry in EstimateFilterSize, in the same unit as kFilterBudget.
constexpr std::size_t kReferenceCost = 17;
constexpr std::size_t kKeywordCost = 3;
constexpr std::size_t kTypeCost = 2;
constexpr std::uint16_t kFirstRealTypeId = 8;

// The offset must not exceed the text's length, or compare throws. The parser keeps to this by
// advancing only past prefixes that matched.
bool StartsWith(const std::wstring& text, std::size_t offset, const std::wstring_view prefix)
{
    return text.compare(offset, prefix.size(), prefix) == 0;
}

// The item data of the combo's selection; 0 without one.
DWORD_PTR SelectedMode(const CComboBox& combo)
{
    const int selection = combo.GetCurSel();
    return selection == CB_ERR ? 0 : combo.GetItemData(selection);
}

// The local time of the date, with the clock parts that are kept; none when the
// platform cannot form it. dayOffset moves the date by whole days first.
std::optional<std::int64_t> LocalTimeOf(const SYSTEMTIME& date, bool keepHours, bool keepMinutes, bool keepSeconds,
                                        int dayOffset = 0)
{
    // An earlier year would make tm_year negative.
    if (date.wYear < 1900)
        return std::nullopt;
    std::tm local{};
    local.tm_year = date.wYear - 1900;
    local.tm_mon = date.wMonth - 1;
    // The day may run past the end of the month, since mktime normalizes it: 31 January with an
    // offset of 1 becomes 1 February.
    local.tm_mday = date.wDay + dayOffset;
    local.tm_hour = keepHours ? date.wHour : 0;
    local.tm_min = keepMinutes ? date.wMinute : 0;
    local.tm_sec = keepSeconds ? date.wSecond : 0;
    // Lets mktime work out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    const std::time_t time = std::mktime(&local);
    // Catches both the -1 of a failed conversion and real times before 1970, which the filter
    // bounds do not represent.
    if (time < 0)
        return std::nullopt;
    return static_cast<std::int64_t>(time);
}

// The upper bound of a day picked as the last one: the next local midnight without kept
// hours (a day is not always 86,400 seconds long), the picked time itself with them.
std::optional<std::int64_t> UntilOf(const SYSTEMTIME& date, bool keepHours, bool keepMinutes, bool keepSeconds)
{
    if (keepHours)
        return LocalTimeOf(date, true, keepMinutes, keepSeconds);
    // The minute and second flags have no effect here. A picked 10 March gives 11 March 00:00, so
    // the whole of 10 March lies below the bound.
    return LocalTimeOf(date, false, false, false, 1);
}

void ResetPickerRange(CDateTimeCtrl& picker)
{
    const std::optional<SYSTEMTIME> earliest = KezUtilities::LocalSystemTime(0);
    const std::optional<SYSTEMTIME> latest = KezUtilities::LocalSystemTime(kLatestPickerTime);
    // The picker keeps its present range unless both ends could be converted.
    if (earliest && latest)
        picker.SetRange(&*earliest, &*latest);
}

// Unused controls are hidden, or only disabled when the caller keeps them shown.
void SetInUse(CWnd& window, bool inUse, bool hideUnused)
{
    // With hideUnused, an unused window is hidden but keeps its enabled state; a used one is
    // enabled as well as shown.
    if (inUse)
        window.EnableWindow(TRUE);
    else if (!hideUnused)
        window.EnableWindow(FALSE);
    if (hideUnused)
        window.ShowWindow(inUse ? SW_SHOW : SW_HIDE);
}

// A size field's value in KB, kept within what the fields accept; none for an empty field.
std::optional<std::uint32_t> SizeFieldValue(const CEdit& field)
{
    std::wstring text;
    field.GetWindowText(text);
    if (text.size() > kSizeFieldMaxChars)
        text.resize(kSizeFieldMaxChars);
    // A field holding only blanks counts as empty, which callers can tell apart from an entered 0.
    const auto first = std::find_if_not(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(c); });
    if (first == text.end())
        return std::nullopt;
    // Parsing stops at the first character that is not part of the number, so "12abc" gives 12 and
    // "abc" gives 0. Too many digits saturate the result, and the clamp brings it down to
    // kMaxSizeKb; negative input becomes 0.
    const long long value = std::wcstoll(&*first, nullptr, 10);
    return static_cast<std::uint32_t>(std::clamp<long long>(value, 0, kMaxSizeKb));
}

std::uint32_t SizeFieldValueOrZero(const CEdit& field)
{
    return SizeFieldValue(field).value_or(0);
}

int SpinValue(std::uint32_t kb)
{
    return static_cast<int>(std::min(kb, kMaxSizeKb));
}

// A filter that lands exactly on kFilterBudget still fits.
bool FitsBudget(const CVDBSearchEx::FILTER& filter, std::size_t added)
{
    return EstimateFilterSize(filter) + added <= kFilterBudget;
}

} // namespace

// Builds the text ParseFreeTextSearchString takes apart: free text "pump" limited to objects
// becomes "$freetext$TreeViewOnly$pump". Without freeText, where is ignored and the text is stored
// bare. The result must be a different string from text, because it is cleared before text is
// read.
void MakeFreeTextSearchString(std::wstring& result, const std::wstring& text, bool freeText, std::uint32_t where)
{
    result.clear();
    if (freeText) {
        result = kFreeTextMarker;
        if (where == kWhereObjectsOnly)
            result += kObjectsOnlyMarker;
        else if (where == kWhereAddOnsOnly)
            result += kAddOnsOnlyMarker;
    }
    // An empty free-text search is stored as "*", and parsing gives back that "*" rather than an
    // empty text.
    if (!text.empty())
        result += text;
    else if (freeText)
        result += L"*";
}

// Reads "$freetext$AddOnOnly$abc" as free text "abc" limited to add-ons. A text without the
// leading free-text marker is returned whole, even if it begins with one of the other markers.
void ParseFreeTextSearchString(std::wstring& text, bool& freeText, std::uint32_t& where, const std::wstring& stored)
{
    freeText = false;
    where = kWhereEverywhere;
    std::size_t offset = 0;
    if (StartsWith(stored, offset, kFreeTextMarker)) {
        freeText = true;
        offset += kFreeTextMarker.size();
        if (StartsWith(stored, offset, kObjectsOnlyMarker)) {
            where = kWhereObjectsOnly;
            offset += kObjectsOnlyMarker.size();
        } else if (StartsWith(stored, offset, kAddOnsOnlyMarker)) {
            where = kWhereAddOnsOnly;
            offset += kAddOnsOnlyMarker.size();
        }
    }
    text = stored.substr(offset);
}

void GetDateFilterFromControls(const CComboBox& mode, const CDateTimeCtrl& first, const CDateTimeCtrl& second,
                               std::int64_t& from, std::int64_t& until, bool keepHours, bool keepMinutes,
                               bool keepSeconds)
{
    // Finer clock parts make sense only with the coarser ones kept. A violation is reported, and
    // the function then carries on.
    if ((keepMinutes && !keepHours) || (keepSeconds && !keepMinutes))
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    from = 0;
    until = 0;
    SYSTEMTIME date{};
    switch (SelectedMode(mode)) {
    case 0:
        break;
    // A valid date that cannot be converted gives 1 instead of 0, because 0 would mean no lower
    // bound.
    case 1:
        if (first.GetTime(&date) == GDT_VALID)
            from = LocalTimeOf(date, keepHours, keepMinutes, keepSeconds).value_or(1);
        break;
    case 2:
        if (first.GetTime(&date) == GDT_VALID)
            until = UntilOf(date, keepHours, keepMinutes, keepSeconds).value_or(keepHours ? 1 : kSecondsPerDay);
        break;
    // The range depends on the second date: without a valid one, the lower bound is dropped too
    // and the result is the same as for mode 0.
    case 3:
        if (first.GetTime(&date) == GDT_VALID)
            from = LocalTimeOf(date, keepHours, keepMinutes, keepSeconds).value_or(1);
        if (second.GetTime(&date) == GDT_VALID)
            until = UntilOf(date, keepHours, keepMinutes, keepSeconds).value_or(keepHours ? 0 : kSecondsPerDay);
        else
            from = 0;
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        break;
    }
}

// Applies a date mode to the row's controls and answers a height change built from rowHeight:
// negative when the second date's row goes away, positive for two dates.
int EnableDateFilterControls(std::uint32_t mode, CDateTimeCtrl& first, CWnd& andLabel, CDateTimeCtrl& second,
                             bool hideUnused, int rowHeight, bool ownerVisible, CColorCtrl<CStatic>* label)
{
    // Must be read before the switch, because SetInUse can hide the second picker and the returned
    // height depends on its earlier state.
    const bool secondWasVisible = second.IsWindowVisible() != FALSE;
    switch (mode) {
    case 0:
        ResetPickerRange(first);
        first.EnableWindow(FALSE);
        SetInUse(andLabel, false, hideUnused);
        SetInUse(second, false, hideUnused);
        if (label)
            label->SetDefaultColors();
        return secondWasVisible || !ownerVisible ? -rowHeight : 0;
    case 1:
    case 2:
        // A single date gets the full range back, so no limit derived from another picker stays in
        // force.
        ResetPickerRange(first);
        first.EnableWindow(TRUE);
        SetInUse(andLabel, false, hideUnused);
        SetInUse(second, false, hideUnused);
        if (label)
            label->SetTextColor(kCriterionInUseColor);
        return secondWasVisible ? -rowHeight : 0;
    case 3:
        first.EnableWindow(TRUE);
        SetInUse(andLabel, true, hideUnused);
        SetInUse(second, true, hideUnused);
        if (label)
            label->SetTextColor(kCriterionInUseColor);
        // The second picker now starts at the first one's time, so an earlier end cannot be
        // picked.
        SetDateTimeCtrlRangeMinimum(first, second);
        return rowHeight;
    default:
        return 0;
    }
}

// Moves only the lower end of the target's range. The target's own maximum is read back and set
// again, with kLatestPickerTime as the fallback when it has none. If the source holds no valid
// time, the target is left alone.
void SetDateTimeCtrlRangeMinimum(const CDateTimeCtrl& source, CDateTimeCtrl& target)
{
    SYSTEMTIME earliest{};
    if (source.GetTime(&earliest) != GDT_VALID)
        return;
    SYSTEMTIME current{};
    SYSTEMTIME latest{};
    if (target.GetRange(nullptr, &current) & GDTR_MAX)
        latest = current;
    else if (const std::optional<SYSTEMTIME> fallback = KezUtilities::LocalSystemTime(kLatestPickerTime))
        latest = *fallback;
    else
        return;
    target.SetRange(&earliest, &latest);
}

// Counterpart of SetDateTimeCtrlRangeMinimum: the upper end follows the source, and the target's
// own minimum is kept, or 1970 if it has none.
void SetDateTimeCtrlRangeMaximum(const CDateTimeCtrl& source, CDateTimeCtrl& target)
{
    SYSTEMTIME latest{};
    if (source.GetTime(&latest) != GDT_VALID)
        return;
    SYSTEMTIME current{};
    SYSTEMTIME earliest{};
    if (target.GetRange(&current, nullptr) & GDTR_MIN)
        earliest = current;
    else if (const std::optional<SYSTEMTIME> fallback = KezUtilities::LocalSystemTime(0))
        earliest = *fallback;
    else
        return;
    target.SetRange(&earliest, &latest);
}

// Converts the KB fields to bytes. A null output is reported, but the other one is still filled.
// Modes other than 1 to 3, and a combo without a selection, give 0 for both.
void GetSizeRangeFromControls(const CComboBox& mode, const CEdit& first, const CEdit& second, std::uint32_t* atLeast,
                              std::uint32_t* atMost)
{
    if (!atLeast || !atMost)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
    std::uint32_t lower = 0;
    std::uint32_t upper = 0;
    switch (SelectedMode(mode)) {
    case 1:
        // The product is formed in 32 bits, so it is exact only up to 4194303 KB; kMaxSizeKb has
        // to stay within that.
        lower = SizeFieldValueOrZero(first) * 1024;
        break;
    case 2:
        upper = SizeFieldValueOrZero(first) * 1024;
        break;
    case 3:
        // An empty second field leaves both bounds at 0, while an empty first field counts as 0.
        // Entries of 2 and 5 give 2048 and 5120.
        if (const std::optional<std::uint32_t> secondValue = SizeFieldValue(second)) {
            lower = SizeFieldValueOrZero(first) * 1024;
            upper = *secondValue * 1024;
        }
        break;
    default:
        break;
    }
    if (atLeast)
        *atLeast = lower;
    if (atMost)
        *atMost = upper;
}

// Call this after the first value changed: the first value wins and the second gives way. With 10
// and 5 entered, the second spin gets the range from 11 and position 11, and the first gets 0 to
// 10 and position 10.
void AdjustSizeSpinsFromLowerValue(const CEdit& first, const CEdit& second, CSpinButtonCtrl& firstSpin,
                                   CSpinButtonCtrl& secondSpin)
{
    // Without a second field in use, the two spins do not limit each other.
    if (!second.IsWindowEnabled() || !second.IsWindowVisible()) {
        firstSpin.SetRange32(0, SpinValue(kMaxSizeKb));
        secondSpin.SetRange32(1, SpinValue(kMaxSizeKb));
        return;
    }
    // The second value must stay above the first and within the fields' largest value.
    const std::uint32_t lower = std::min(SizeFieldValueOrZero(first), kMaxSizeKb - 1);
    std::uint32_t upper = SizeFieldValueOrZero(second);
    // The range is set before the position, since a spin control confines a position to its
    // current range.
    secondSpin.SetRange32(SpinValue(lower + 1), SpinValue(kMaxSizeKb));
    if (upper <= lower) {
        upper = lower + 1;
        secondSpin.SetPos32(SpinValue(upper));
    }
    firstSpin.SetRange32(0, SpinValue(upper - 1));
    firstSpin.SetPos32(SpinValue(lower));
}

// Call this after the second value changed: now the second wins. With 10 and 5 entered, the first
// spin gets the range 0 to 4 and position 4, and the second starts at 5. Note that the second
// field and spin come first in the parameters.
void AdjustSizeSpinsFromUpperValue(const CEdit& second, const CEdit& first, CSpinButtonCtrl& secondSpin,
                                   CSpinButtonCtrl& firstSpin)
{
    const std::uint32_t upper = SizeFieldValueOrZero(second);
    std::uint32_t lower = SizeFieldValueOrZero(first);
    // Avoids unsigned wraparound when the second value is 0.
    const std::uint32_t belowUpper = upper > 0 ? upper - 1 : 0;
    firstSpin.SetRange32(0, SpinValue(belowUpper));
    if (upper <= lower) {
        lower = belowUpper;
        firstSpin.SetPos32(SpinValue(lower));
    }
    // For an upper value of 0 the minimum becomes 0 instead of 1, so that the position set next
    // lies within the range.
    secondSpin.SetRange32(SpinValue(std::min(lower + 1, upper)), SpinValue(kMaxSizeKb));
    secondSpin.SetPos32(SpinValue(upper));
}

// Two references, three keywords and four types come to 34 + 9 + 8 = 51. The search text is not
// counted.
std::size_t EstimateFilterSize(const CVDBSearchEx::FILTER& filter)
{
    return filter.references.size() * kReferenceCost + filter.keywords.size() * kKeywordCost +
           (filter.includedTypes.size() + filter.excludedTypes.size()) * kTypeCost;
}

bool AddIncludedTypeToFilter(CVDBSearchEx::FILTER& filter, std::uint16_t type)
{
    if (!FitsBudget(filter, kTypeCost))
        return false;
    // Type ids below 8 are all stored as 0, so 5 becomes 0 while 8 stays 8. Excluded types are
    // stored unchanged.
    filter.includedTypes.push_back(type < kFirstRealTypeId ? 0 : type);
    return true;
}

bool AddExcludedTypeToFilter(CVDBSearchEx::FILTER& filter, std::uint16_t type)
{
    if (!FitsBudget(filter, kTypeCost))
        return false;
    filter.excludedTypes.push_back(type);
    return true;
}

// Answers false for an id below 1 as well as for a full filter, so the result alone does not tell
// the two apart.
bool AddKeywordToFilter(CVDBSearchEx::FILTER& filter, std::uint32_t connector, std::int32_t keywordId)
{
    if (keywordId < 1 || !FitsBudget(filter, kKeywordCost))
        return false;
    // A connector joins an entry to the one after it, so the new connector is written to the
    // previous entry. Its copy in the new entry holds until another keyword follows.
    if (!filter.keywords.empty())
        filter.keywords.back().connector = connector;
    filter.keywords.push_back({connector, keywordId});
    return true;
}

bool AddReferenceToFilter(CVDBSearchEx::FILTER& filter, std::uint32_t connector, const CUUID& uuid)
{
    // A null id counts as success with nothing added, even when the budget is used up.
    if (uuid.IsNull())
        return true;
    if (!FitsBudget(filter, kReferenceCost))
        return false;
    if (!filter.references.empty())
        filter.references.back().connector = connector;
    filter.references.push_back({connector, uuid});
    return true;
}

void SetFilterSearchText(CVDBSearchEx::FILTER& filter, const char* text)
{
    // Null is turned into an empty text, as a string cannot be assigned from a null pointer.
    filter.searchText = text ? text : "";
}

} // namespace kez::search
