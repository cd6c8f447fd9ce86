#pragma once

// The codes of the check-server utility's result rows and the texts made from them: the kinds
// of check and the fixabilities with their texts and colours, the error counters' line, the
// objects-list menu's repair entry and the details texts of the info box.

#include "base/abstractdata/ADPolicies.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "gui/platform/ui/ControlDefs.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kez::checkserver {

// The columns a check error row carries beside the file row's.
constexpr unsigned kColErrorText = 30;    // AD<std::wstring>
constexpr unsigned kColErrorCode = 31;    // AD<SDbErrorDetail>
constexpr unsigned kColFixable = 32;      // AD<int>
constexpr unsigned kColKindOfCheck = 33;  // AD<int>, 1 to 12
constexpr unsigned kColOtherObject = 34;  // AD<CUUID>
constexpr unsigned kColFixed = 35;        // AD<bool>
constexpr unsigned kColFixErrorCode = 36; // AD<SDbErrorDetail>
constexpr unsigned kColFixErrorText = 37; // AD<std::wstring>
// The Tavik rows' i-th value is in column kColTavikFirst + i.
constexpr unsigned kColTavikFirst = 38;

enum EFixable : int
{
    eFixAutomatically = 0,
    eFixManuallyOnly = 1,
    eFixCurrentlyNot = 2,
    eFixCorrupt = 3,
    eFixDeleteOnly = 4,
};

// The six error counters, in the order of the counts line.
enum ECounter : int
{
    eCounterFileIntegrity = 0,
    eCounterFolderLink,
    eCounterFileLink,
    eCounterReference,
    eCounterFolder,
    eCounterTavikTable,
    eCounterCount
};
using ErrorCounters = std::array<std::int32_t, eCounterCount>;

// "File integrity", "Folder link", ... ; "???" for a kind outside 1 to 12.
const wchar_t* KindOfCheckText(int kind);
// "Automatically", "Manually only", ... ; "Unknown" for any other value.
const wchar_t* FixableText(int fixable);
// The background of a "Fixable" cell.
COLORREF FixableColor(int fixable);
// The counter a kind of check counts in; -1 for none.
int CounterOfKind(int kind);
// "File integrity error(s) n : Folder link error(s) n : ... : Tavik table error(s) n".
std::wstring ErrorCountsText(const ErrorCounters& counters);

// A row's fixability from its kind and error code; feature7 tells whether the server under
// check has the check-server feature.
int FixabilityOf(int kind, const CVDBConstants::DBERROR::Detail& detail, bool feature7);

// The objects-list menu's first entry for toFix rows waiting for their first repair and
// toRefix rows whose repair failed; empty when both are 0.
std::wstring FixEntriesMenuText(long toFix, long toRefix);

// What the details of an objects-list row show; every text is its column's cell text.
struct SObjectDetails
{
    std::wstring name;
    std::wstring kindText;
    std::wstring errorText;
    std::wstring errorCode;
    int kind = 0;
    int fixable = 0;
    bool tried = false;
    bool fixed = false;
    std::wstring fixErrorCode;
    std::wstring fixErrorText;
};
std::wstring ObjectDetailsText(const SObjectDetails& details);

// One title of the Tavik list with its number of tab stops and, when the row has one, the
// text of its value.
struct STavikDetailsEntry
{
    std::wstring title;
    int tabStops = 1;
    bool hasValue = false;
    std::wstring value;
};
// The Tavik list's details: every value lined up at the largest number of tab stops, and a
// comma-separated value one item per line.
std::wstring TavikDetailsText(const std::vector<STavikDetailsEntry>& entries);
// The tab stops a title of that width in pixels takes with 64-pixel stops.
int TabStopsForWidth(int pixels);

} // namespace kez::checkserver

// The "Error type" column.
struct ADTexterDataTypeOfCheck
{
    std::wstring& GetText(std::wstring& out, const int& kind) const;
};

// The "Fixable" column.
struct ADTexterDataFixable
{
    std::wstring& GetText(std::wstring& out, const int& fixable) const;
};
