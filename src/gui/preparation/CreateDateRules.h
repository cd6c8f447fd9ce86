#pragma once

// How the date dialog works out the date of one object: a fixed date, or the time of an entry
// picked from the object's history by the settings' selection, entry kind and pattern.

#include "gui/actionlog/CreateDateSettings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CRowFiles;
class CVHistoryEntry;

namespace kez::preparation {

// Change-flag bits that tell the kind of a history entry, and the data bit.
inline constexpr std::uint32_t kHistoryKindMask = 0x70000000;
inline constexpr std::uint32_t kHistoryKindCreate = 0x10000000;
inline constexpr std::uint32_t kHistoryKindImport = 0x40000000;
inline constexpr std::uint32_t kHistoryKindExternalCopy = 0x70000000;
inline constexpr std::uint32_t kHistoryDataChange = 0x200;

// The pattern stored for the edit's text: "*" in front unless it starts with one; "*" for none.
std::wstring MakeExtraInfoPattern(const std::wstring& text);

// Whether an entry counts for entryKind and, unless patternUtf8 is empty, whether its extra
// information matches the pattern. An unknown entry kind counts no entry.
bool HistoryEntryQualifies(const CVHistoryEntry& entry, std::int32_t entryKind, const std::string& patternUtf8);

// The index in history (oldest first) of the entry the settings pick; none when nothing fits.
std::optional<std::size_t> SelectHistoryEntry(const std::vector<CVHistoryEntry>& history,
                                              const SCreateDateSettings& settings);

// The time of the picked entry; 0 when none is picked or its time is 0.
std::int64_t DateFromHistory(const std::vector<CVHistoryEntry>& history, const SCreateDateSettings& settings);

// Stores the date of a row in its creation-date column (date kind 0) or its modification-date
// column (date kind 1): the fixed date, or the history's through the row's server connection.
// False when the row's server is not connected or the object or its history cannot be read;
// true otherwise, also when the history gives no date (the row then keeps none).
bool StoreDateOfRow(CRowFiles& row, const SCreateDateSettings& settings);

} // namespace kez::preparation
