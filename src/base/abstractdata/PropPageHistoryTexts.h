#pragma once

// The texts the History page of the properties sheet makes of one history entry, without a
// window. The extra text comes from the server and is outside input.

#include "base/platform/dbcommon/VHistoryEntry.h"

#include <cstdint>
#include <string>

namespace kez::prophistory {

// "ExternalCopy", "Imported" or "Created" when those bits say so, otherwise the names of
// the set flags among State, Name, LinkName, Date, Rights, Reference and Data joined by ", ".
std::wstring ChangesText(std::uint32_t changes);

// "--" for a serial of two zeros, else its eight bytes, most significant first, as
// "0A.0B.0C.0D.01.02.03.04".
std::wstring SerialText(const CVHistoryBaseTypes::SERIAL& serial);

// What the extra text names: the module ("app="), the version ("ver=", the last one that
// parses) and the source ("archive=", "server=", "source=" and pieces of no known key).
struct SExtraColumns
{
    std::wstring module;
    std::wstring version;
    std::wstring source;
};
SExtraColumns ParseExtra(const std::string& extra);

} // namespace kez::prophistory
