#pragma once

#include "base/platform/kezdbi/VDBSearchEx.h"
#include "base/platform/win/WinTypes.h"
#include "gui/platform/ui/ControlDefs.h"

#include <cstdint>
#include <string>

class CComboBox;
class CDateTimeCtrl;
class CEdit;
class CSpinButtonCtrl;
class CStatic;
class CWnd;
template <class T> class CColorCtrl;

// The search texts, date and size ranges and the filter entries of the explorer's search,
// shared by the search form and the windows that keep search criteria of their own.
namespace kez::search {

// The label colour of a criterion in use.
constexpr COLORREF kCriterionInUseColor = 0x0083E9;

// Where a free-text search looks: 0 everywhere, 1 objects only, 2 add-ons only.
constexpr std::uint32_t kWhereEverywhere = 0;
constexpr std::uint32_t kWhereObjectsOnly = 1;
constexpr std::uint32_t kWhereAddOnsOnly = 2;

// The size fields' largest value in KB, and the filter's size budget.
constexpr std::uint32_t kMaxSizeKb = 2097151;
constexpr std::size_t kFilterBudget = 51200;

// "$freetext$", the where marker and the text; "*" for an empty free text; the text alone
// for a name search.
void MakeFreeTextSearchString(std::wstring& result, const std::wstring& text, bool freeText, std::uint32_t where);
// Splits a stored search text into its text, the free-text flag and the where mode.
void ParseFreeTextSearchString(std::wstring& text, bool& freeText, std::uint32_t& where, const std::wstring& stored);

// The date range of a mode combo (item data 0 anytime, 1 from, 2 until, 3 between) and its
// two pickers, in seconds since 1970 (0: no bound). The keep flags must nest.
void GetDateFilterFromControls(const CComboBox& mode, const CDateTimeCtrl& first, const CDateTimeCtrl& second,
                               std::int64_t& from, std::int64_t& until, bool keepHours, bool keepMinutes,
                               bool keepSeconds);
// Enables, shows or hides a date row's controls for the mode; label (may be null) turns
// orange in use. The answer is the change of the row's height (minus rowHeight when the
// second row went away, plus rowHeight when it came).
int EnableDateFilterControls(std::uint32_t mode, CDateTimeCtrl& first, CWnd& andLabel, CDateTimeCtrl& second,
                             bool hideUnused, int rowHeight, bool ownerVisible, CColorCtrl<CStatic>* label);
// The target's earliest (latest) date becomes the source's date, when the source has one.
void SetDateTimeCtrlRangeMinimum(const CDateTimeCtrl& source, CDateTimeCtrl& target);
void SetDateTimeCtrlRangeMaximum(const CDateTimeCtrl& source, CDateTimeCtrl& target);

// The byte range of a size mode combo (item data 0 any, 1 at least, 2 at most, 3 between)
// and its two fields in KB (0: no bound). A null output is a failed check.
void GetSizeRangeFromControls(const CComboBox& mode, const CEdit& first, const CEdit& second, std::uint32_t* atLeast,
                              std::uint32_t* atMost);
// Keep the second value above the first, from the first (lower) or the second (upper) field.
void AdjustSizeSpinsFromLowerValue(const CEdit& first, const CEdit& second, CSpinButtonCtrl& firstSpin,
                                   CSpinButtonCtrl& secondSpin);
void AdjustSizeSpinsFromUpperValue(const CEdit& second, const CEdit& first, CSpinButtonCtrl& secondSpin,
                                   CSpinButtonCtrl& firstSpin);

// The filter's estimated size: 17 per reference, 3 per keyword, 2 per type id.
std::size_t EstimateFilterSize(const CVDBSearchEx::FILTER& filter);
// Each refuses (false, filter unchanged) an entry that would take the estimate past the
// budget. A type id below 8 is stored as 0; a keyword id below 1 is refused; a null UUID is
// accepted without an entry. Keywords and references: the last entry's connector first
// becomes the new one.
bool AddIncludedTypeToFilter(CVDBSearchEx::FILTER& filter, std::uint16_t type);
bool AddExcludedTypeToFilter(CVDBSearchEx::FILTER& filter, std::uint16_t type);
bool AddKeywordToFilter(CVDBSearchEx::FILTER& filter, std::uint32_t connector, std::int32_t keywordId);
bool AddReferenceToFilter(CVDBSearchEx::FILTER& filter, std::uint32_t connector, const CUUID& uuid);
// Null: an empty text.
void SetFilterSearchText(CVDBSearchEx::FILTER& filter, const char* text);

} // namespace kez::search
