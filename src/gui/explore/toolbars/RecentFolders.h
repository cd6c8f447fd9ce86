#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

// The folders a server's address list remembers across runs, below the program's registry
// root in "\settings\explorer\lru_folders\" + the server key: values named by their decimal
// index (0 the most recent), each an identifier in the client library's text form.
namespace kez::explore::RecentFolders {

// Folders kept per server while the console runs, and written when the server is detached.
inline constexpr std::size_t kMaxInMemory = 100;
inline constexpr std::size_t kMaxWritten = 10;

// "name@host" split at its first '@'; false when the name or the host part is empty.
bool SplitServerName(const std::wstring& fullName, std::wstring& name, std::wstring& host);
// One digit per character of the name: 0 for a lower-case letter, 1 for any other, so that
// names differing only in case get keys of their own.
std::wstring CaseSymbols(const std::wstring& name);
// name + "_" + its case symbols + "@" + host, as one key name: '%', '\', '/' and the dots of
// every run of two or more are written as "%25", "%5C", "%2F" and "%2E", so that no part of
// a name reaches another key. Empty when the name or the host is empty.
std::wstring ServerKey(const std::wstring& name, const std::wstring& host);
// The registry path of the server's key below the current user's root.
std::wstring KeyPath(const std::wstring& serverKey);

// The remembered identifiers, most recent first: every value whose name is a decimal index,
// in the order of the indexes (gaps are skipped, not an end), without empty, unreadable,
// null or repeated ones; at most kMaxInMemory.
std::vector<CUUID> Load(const std::wstring& serverKey);
// Replaces the key by the first kMaxWritten folders as values 0, 1, ...; false when the key
// could not be replaced or a value not written (the values before it stay).
bool Save(const std::wstring& serverKey, const std::deque<CUUID>& folders);

} // namespace kez::explore::RecentFolders
