#pragma once

// The rules of the journal window's live feed that need no window: how many queued entries
// one idle pass moves into the list, the colours of an entry by its alert level and the
// marking of the newest entries.

#include "gui/platform/ui/ControlDefs.h"

#include <cstddef>

namespace kez::journalwin {

// The newest entries of the feed carry this whole-row background, at most kHighlightedRows.
inline constexpr COLORREF kNewRowBackground = 0x0CC079;
inline constexpr std::size_t kHighlightedRows = 5;

// Level and Subject backgrounds by alert level.
inline constexpr COLORREF kLevelZeroBackground = 0xBFFFFF;
inline constexpr COLORREF kLevelWarningBackground = 0x00AFFF;
inline constexpr COLORREF kLevelErrorBackground = 0x9999FF;

// The rows one idle pass takes, from the idle count (passes since idling last restarted) and
// the rows pending: small while the window has just become idle and little is queued, larger
// the longer entries stream in or the more are waiting. Never more than pending.
std::size_t GetFeedBatchSize(long idleCount, std::size_t pending);

// The Level and Subject background of an alert level; false when the level has none.
bool GetLevelBackground(short level, COLORREF& color);

} // namespace kez::journalwin
