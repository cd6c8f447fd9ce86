/*
 * Reads a Tavik table over a session and turns its rows into a form that can be compared byte by
 * byte. A table description supplies the SELECT and the column positions, Select runs it and hands
 * valid rows to a callback, and the two readers differ in what they keep: packed encodings with an
 * index, or the field values themselves. A completed read is sorted by row UUID, so the results of
 * two servers can be walked side by side and checksummed in the same order.
 */
#include "base/platform/tavik/TavikDiffTable.h"

#include "base/platform/engineapi/TavikTables.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBRow.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace KezQZTavikDiff::detail {

namespace {

constexpr std::int16_t kNoRowDetail = 100;
// Rows between two calls of a read hook.
constexpr std::uint64_t kHookEvery = 2048;

// The tag keeps values of different kinds apart: null is 'n' alone, an empty text is 's' and four
// zero bytes, the integer 0 is 'i' and eight zero bytes.
enum EFieldTag : char
{
    eTagNull = 'n',
    eTagInteger = 'i',
    eTagReal = 'r',
    eTagText = 's',
    eTagUuid = 'u',
    eTagTime = 't',
};

// Low byte first whatever the host's byte order: 258 becomes 02 01 and six zero bytes.
void AppendUInt64(std::string& out, std::uint64_t value)
{
    char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    out.append(bytes, 8);
}

void AppendUInt32(std::string& out, std::uint32_t value)
{
    char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    out.append(bytes, 4);
}

struct SReadContext
{
    const ReadHook* hook;
    std::uint64_t total = 0;
    // Counts the rows onRow accepted; skipped invalid rows are not included, so it can end below
    // total.
    std::uint64_t read = 0;
    bool canceled = false;
    bool tooLarge = false;
};

// Records the refusal in the context, because a false from the row callback alone would not tell
// Select whether a cancel or the size limit ended the read.
bool CallHook(SReadContext& context)
{
    if (*context.hook && !(*context.hook)(context.read, context.total)) {
        context.canceled = true;
        return false;
    }
    return true;
}

// Runs the table's SELECT; onRow answers false to stop.
template <class OnRow>
EReadResult Select(CKezDbI& session, const STableDesc& table, std::vector<CVDBColumnInfo>& columns,
                   const ReadHook& hook, std::string& error, OnRow onRow)
{
    struct SContext : SReadContext
    {
        OnRow* onRow;
        CVDBEngine* engine;
        std::vector<CVDBColumnInfo>* columns;
        bool described = false;
    };
    CVDBEngine engine(&session);
    SContext context;
    context.hook = &hook;
    context.onRow = &onRow;
    context.engine = &engine;
    context.columns = &columns;
    const auto rowCallback = [](const CVDBRow* row, void* data) {
        auto& context = *static_cast<SContext*>(data);
        // Columns and row total are taken on the first call, before the row is examined, so a call
        // with a null row still fills them. The hook gets its first report here, with 0 rows read.
        if (!context.described) {
            const CVDBResultInfo info = context.engine->GetDBResultInfo();
            context.columns->assign(info.begin(), info.end());
            context.total = info.GetNoOfDBRows();
            context.described = true;
            if (!CallHook(context))
                return false;
        }
        if (row == nullptr || row->GetEState() != CVDBRow::kStateValid)
            return true;
        if (!(*context.onRow)(*row, context))
            return false;
        ++context.read;
        return context.read % kHookEvery != 0 || CallHook(context);
    };
    const auto cancelCallback = [](void* data) { return static_cast<SContext*>(data)->canceled; };
    // Filled only once the row callback runs, so columns of an earlier read must not linger.
    columns.clear();
    const int result = engine.ExecuteRQLStatementAndEnumDBRow(table.select, rowCallback, &context, 10, 30000,
                                                              cancelCallback, &context);
    // The flags are tested before the result code, so a stop requested here is reported as such
    // whatever the engine returns for it.
    if (context.canceled)
        return EReadResult::canceled;
    if (context.tooLarge) {
        error = std::string(table.name) + " is too large to compare";
        return EReadResult::failed;
    }
    // A negative result with the no-row detail counts as an empty table and ends in done.
    if (result < 0 && engine.GetLastErrorLocal()[4] != kNoRowDetail) {
        error = engine.ErrorToString();
        if (error.empty())
            error = session.GetLastErrorStr();
        return EReadResult::failed;
    }
    // Reports the rows since the last multiple of kHookEvery: 5000 rows give calls at 0, 2048,
    // 4096 and finally 5000. A refusal at this point still cancels, although the rows are all
    // read.
    if (hook && context.total > 0 && !hook(context.read, context.total))
        return EReadResult::canceled;
    return EReadResult::done;
}

} // namespace

const std::vector<STableDesc>& TableDescs()
{
    using namespace kez::tavik;
    // The three numbers are positions in the SELECT list of the kind, name and modified columns,
    // -1 for none, and must move with the list: in tvk_DataElement, KindID is 1 and Modified 5.
    static const std::vector<STableDesc> tables = {
        {CUUID(ElementKind::kTableUuid), ElementKind::kTable,
         "SELECT [KindID],[Name],[Description] FROM [tvk_ElementKind]", 0, 1, -1},
        {CUUID(DataElement::kTableUuid), DataElement::kTable,
         "SELECT [ElementID],[KindID],[Name],[IsLibrary],[Created],[Modified],[Content] FROM [tvk_DataElement]", 1, -1,
         5},
        {CUUID(ElementLink::kTableUuid), ElementLink::kTable,
         "SELECT [ParentID],[ChildID],[Position] FROM [tvk_ElementLink]", -1, -1, -1},
        {CUUID(Sequence::kTableUuid), Sequence::kTable, "SELECT [Name],[Value] FROM [tvk_Sequence]", -1, -1, -1},
    };
    return tables;
}

// Points into the static list, so the result stays valid after the call; null for an id not in it.
const STableDesc* FindTableDesc(const CUUID& id)
{
    for (const STableDesc& table : TableDescs())
        if (table.id == id)
            return &table;
    return nullptr;
}

// Fields are joined without separators, which works because the tag fixes the length or, for text,
// a four-byte size follows it: "ab" is 's' 02 00 00 00 'a' 'b'. The integer types share one tag,
// so 5 encodes alike whether the column is Short or Int64.
void AppendField(std::string& out, const CVDBField& field)
{
    if (field.IsNull()) {
        out.push_back(eTagNull);
        return;
    }
    switch (field.GetType()) {
    case KezDbDB::eDataTypeShort:
    case KezDbDB::eDataTypeLong:
    case KezDbDB::eDataTypeInt64:
        out.push_back(eTagInteger);
        AppendUInt64(out, static_cast<std::uint64_t>(field.GetBigInt()));
        return;
    case KezDbDB::eDataTypeTime:
        out.push_back(eTagTime);
        AppendUInt64(out, static_cast<std::uint64_t>(field.GetTime()));
        return;
    case KezDbDB::eDataTypeFloat:
    case KezDbDB::eDataTypeDouble:
        out.push_back(eTagReal);
        // Compares bit patterns, not numeric values: 0.0 and -0.0 count as different.
        AppendUInt64(out, std::bit_cast<std::uint64_t>(field.GetDouble()));
        return;
    case KezDbDB::eDataTypeText:
    case KezDbDB::eDataTypeText2: {
        const char* text = field.GetString();
        const std::size_t size = text == nullptr ? 0 : std::strlen(text);
        out.push_back(eTagText);
        AppendUInt32(out, static_cast<std::uint32_t>(size));
        out.append(text == nullptr ? "" : text, size);
        return;
    }
    case KezDbDB::eDataTypeUUID: {
        out.push_back(eTagUuid);
        const auto bytes = CUUID(field.GetUUID()).ToBytes();
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return;
    }
    case KezDbDB::eDataTypeNull:
        break;
    }
    out.push_back(eTagNull);
}

// The size between key and encoding marks where the entry ends. The result depends on the order of
// calls, so both sides must add their rows in key order.
void AddToChecksum(CCRC64& checksum, const RowKey& row, std::string_view encoding)
{
    checksum.calc(row.data(), row.size());
    std::uint8_t size[4];
    for (int i = 0; i < 4; ++i)
        size[i] = static_cast<std::uint8_t>(encoding.size() >> (8 * i));
    checksum.calc(size, sizeof size);
    checksum.calc(encoding.data(), encoding.size());
}

EReadResult ReadTable(CKezDbI& session, const STableDesc& table, STableRead& out, const ReadHook& hook,
                      std::string& error)
{
    out.data.clear();
    out.entries.clear();
    out.kindNames.clear();
    bool reserved = false;
    const EReadResult result =
        Select(session, table, out.columns, hook, error, [&](const CVDBRow& row, SReadContext& context) {
            SEntry entry;
            // The row UUID is not in the SELECT list; it is obtained through the row's first
            // field.
            entry.row = (row.empty() ? CUUID() : row[0].GetUUIDRow()).ToBytes();
            const std::size_t offset = out.data.size();
            for (const CVDBField& field : row)
                AppendField(out.data, field);
            if (!reserved) {
                // Room for rows like the first one, and some more.
                out.entries.reserve(context.total);
                // The buffer holds just the first row here: 100 bytes and 1000 rows reserve 150000
                // bytes.
                out.data.reserve(out.data.size() * context.total * 3 / 2);
                reserved = true;
            }
            // Entries store 32-bit offsets and sizes, so this test has to come before the casts
            // below.
            if (out.data.size() > std::numeric_limits<std::uint32_t>::max()) {
                context.tooLarge = true;
                return false;
            }
            entry.offset = static_cast<std::uint32_t>(offset);
            entry.size = static_cast<std::uint32_t>(out.data.size() - offset);
            const auto column = [&](int index) -> const CVDBField* {
                return index >= 0 && static_cast<std::size_t>(index) < row.size() ? &row[index] : nullptr;
            };
            if (const CVDBField* kind = column(table.kindColumn))
                entry.kind = kind->GetLong();
            if (const CVDBField* modified = column(table.modifiedColumn))
                entry.modified = modified->GetTime();
            // Uses entry.kind, so the kind column must have been read already.
            if (const CVDBField* name = column(table.nameColumn)) {
                const char* text = name->GetString();
                out.kindNames.emplace_back(entry.kind, text == nullptr ? std::string() : std::string(text));
            }
            out.entries.push_back(entry);
            return true;
        });
    if (result != EReadResult::done)
        return result;
    const auto byRow = [](const SEntry& a, const SEntry& b) { return a.row < b.row; };
    // The SELECT has no ORDER BY, so the order is checked and the sort skipped when the rows
    // already arrive by key.
    if (!std::is_sorted(out.entries.begin(), out.entries.end(), byRow))
        std::sort(out.entries.begin(), out.entries.end(), byRow);
    return EReadResult::done;
}

EReadResult ReadRows(CKezDbI& session, const STableDesc& table, std::vector<CVDBColumnInfo>& columns,
                     std::vector<std::pair<CUUID, std::vector<CVDBField>>>& rows, const ReadHook& hook,
                     std::string& error)
{
    rows.clear();
    const EReadResult result = Select(session, table, columns, hook, error, [&](const CVDBRow& row, SReadContext&) {
        rows.emplace_back(row.empty() ? CUUID() : row[0].GetUUIDRow(), std::vector<CVDBField>(row.begin(), row.end()));
        return true;
    });
    // After a cancel or failure, rows keeps what was read so far, unsorted.
    if (result == EReadResult::done)
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return result;
}

} // namespace KezQZTavikDiff::detail
