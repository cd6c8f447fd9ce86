#pragma once

// One Tavik data table of one server, read with one SELECT into a compact form for comparing:
// per entry its row UUID and a canonical encoding of its fields in one shared buffer, sorted
// by row UUID. Two entries hold the same content exactly when their encodings are equal.

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"
#include "base/platform/kezdbi/VDBField.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CKezDbI;

namespace KezQZTavikDiff::detail {

// How a compared table is read: its SELECT and the columns the overview needs (-1: none).
struct STableDesc
{
    CUUID id;
    const char* name;
    const char* select;
    int kindColumn;
    int nameColumn;
    int modifiedColumn;
};

// The compared tables in deploy order; null for an unknown id.
const std::vector<STableDesc>& TableDescs();
const STableDesc* FindTableDesc(const CUUID& id);

// Row UUIDs are kept as their bytes in text order, which orders them as CUUID does.
using RowKey = std::array<std::uint8_t, 16>;

struct SEntry
{
    RowKey row{};
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::int32_t kind = 0;
    std::int64_t modified = 0;
    bool differs = false;
};

struct STableRead
{
    std::vector<CVDBColumnInfo> columns;
    std::string data;
    std::vector<SEntry> entries; // by row UUID
    // The kind names of the kind table (id, name), in row order.
    std::vector<std::pair<std::int32_t, std::string>> kindNames;

    std::string_view Encoding(const SEntry& entry) const { return {data.data() + entry.offset, entry.size}; }
};

// Appends the canonical encoding of one field (null, integer, real, text, UUID, time).
void AppendField(std::string& out, const CVDBField& field);
// Folds one entry into a checksum: row UUID, encoding length, encoding.
void AddToChecksum(CCRC64& checksum, const RowKey& row, std::string_view encoding);

// Called every so many rows with the rows read and the rows of the result; answers false to
// stop the read (a cancel).
using ReadHook = std::function<bool(std::uint64_t read, std::uint64_t total)>;

enum class EReadResult
{
    done,
    failed,
    canceled,
};

// Reads the table on session; on failure error holds the client library's text (UTF-8).
EReadResult ReadTable(CKezDbI& session, const STableDesc& table, STableRead& out, const ReadHook& hook,
                      std::string& error);

// Reads the table's rows with their fields (for the details); one SELECT.
EReadResult ReadRows(CKezDbI& session, const STableDesc& table, std::vector<CVDBColumnInfo>& columns,
                     std::vector<std::pair<CUUID, std::vector<CVDBField>>>& rows, const ReadHook& hook,
                     std::string& error);

} // namespace KezQZTavikDiff::detail
