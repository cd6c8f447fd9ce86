#pragma once

// Copies the Tavik data tables (kinds, elements, links, sequences) of one server to another,
// through the client library, as the deploy agent's Tavik data sync does: the target's rows
// become the source's, row by row ("RQL REP"; rows the source lacks are deleted), so every
// entry of the target is either its old or its new self at any moment. Not run while an
// import runs on either server or a live session holds a lock of the target's tables.

#include <cstdint>
#include <string>

class CKezDbI;

namespace kez::tavik {

struct SSyncResult
{
    std::int64_t written = 0; // rows written because they were new or differed
    std::int64_t deleted = 0;
    std::int64_t unchanged = 0;
};

// False with a text in error when a server could not be read or written, or is busy.
bool SyncTavikData(CKezDbI& source, CKezDbI& target, SSyncResult& result, std::wstring& error);

} // namespace kez::tavik
