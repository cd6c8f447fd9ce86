#pragma once

// Copies the Tavik data tables (kinds, elements, links, sequences) of one server to another,
// through the client library, as the deploy agent's Tavik data sync does: the target's rows
// become the source's, row by row under the source's row UUIDs ("RQL REP"; rows the source
// lacks are deleted after the writes), so every entry of the target is either its old or its
// new self at any moment. Not run while an import runs on either server or a live session
// holds a lock of the target's tables.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CKezDbI;

namespace kez::tavik {

class CServerTables;

struct SSyncResult
{
    std::int64_t written = 0; // rows written because they were new or differed
    std::int64_t deleted = 0;
    std::int64_t unchanged = 0;
};

// False with a text in error when a server could not be read or written, or is busy.
bool SyncTavikData(CKezDbI& source, CKezDbI& target, SSyncResult& result, std::wstring& error);

// Called before each write or delete with the changes done and the changes to make; answers
// false to stop the copy there (what was written stays).
using CopyHook = std::function<bool(std::int64_t done, std::int64_t total)>;

// Copies one data table (a name of DataTableNames()) without any busy check; adds its counts
// to result. False with a text in error on failure, an unknown table or a stop by the hook.
bool CopyTavikTable(CServerTables& from, CServerTables& to, std::string_view table, SSyncResult& result,
                    std::wstring& error, const CopyHook& hook = {});

} // namespace kez::tavik
