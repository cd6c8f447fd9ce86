#pragma once

// What the table kinds do with rows, without windows: the column definitions of a side's
// result, the comparison of a pair of rows, the rows of one side only, and the copy and delete
// of one listed object with RQL REP, RQL SET and RQL DEL. Every value in a statement is a
// literal of CUserTablesUtilities::ValueToRQLLiteral; a value without one sends nothing.

#include "base/abstractdata/VListCtrlColumn.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/utilities/LightLock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CRow;
class CRowColorable;
class CVDBEngine;

namespace KezAD {
class ADBase;
}

namespace kez::serverdiff::tables {

// Column ids of a side start here: 1 left, 201 right.
std::uint32_t FirstColumnId(bool left);

// A side's columns: one per result column from firstId on ("<NULL>" for a null value, "N/A" for
// an absent one, "missing" for both in the first column), then the hidden "UUID" column (id n +
// 1 on both sides, width 0).
std::vector<SVListCtrlColumn> BuildColumnDefinitions(const CVDBResultInfo& info, bool left);
// The other side's columns for a side without rows: every id but the last moved by delta.
std::vector<SVListCtrlColumn> MoveColumnIds(const std::vector<SVListCtrlColumn>& columns, std::int32_t delta);
// The single "Info" column of the information row.
std::vector<SVListCtrlColumn> BuildInfoColumns();
// The information row: its text in column 1, red text for the whole row.
CRowColorable* BuildInfoRow(const std::wstring& text);

// The comparison of two present values of a column's data type; nullopt for a type that is
// not compared (8, or outside 1 to 9), or a value of another class than the type's.
std::optional<bool> AreValuesEqual(const KezAD::ADBase& a, const KezAD::ADBase& b, std::uint32_t dataType);

// How the first column "UserID" of "kez_UserSettings" compares between servers that are no
// pair: whether the stored id (of the other side's server) and the current one (of this side's,
// the right one when currentIsRight) name different users; nullopt to compare the ids.
using UserIdDiffers =
    std::function<std::optional<bool>(const KezAD::ADBase& stored, const KezAD::ADBase& current, bool currentIsRight)>;

// The list row of a pair: this side's fields against the other side's stored row (ids from 1),
// the columns described by info (the left side's result). thisIsRight: the fields are the right
// side's. Differing cells of both sides get the difference colour. Null when the row is not
// listed: with showDifferences a row without differences, without it a row with one, and a row
// with a value of a type that is not compared.
CRowColorable* ComparePair(const std::vector<CVDBField>& fields, const CRow* stored, const CVDBResultInfo& info,
                           bool thisIsRight, bool showDifferences, const UserIdDiffers& userIdDiffers,
                           std::uint32_t uuidColumnId);

// The list row of an object found on one side only: the stored values at that side's ids, the
// difference colour on the other side's first cell, the key at uuidColumnId.
CRowColorable* BuildOneSidedRow(const CRow& stored, bool storedIsRight, const CUUID& key, std::uint32_t uuidColumnId);

// The rows of both sides that wait for their partner, by row UUID. Each side's rows come in
// on that side's thread; a pair is compared as soon as its second row arrives and its stored
// row freed at once. Owns the stored rows.
class CRQLRowMatcher
{
public:
    struct SOptions
    {
        bool showDifferences = true;
        bool showOnlyMissing = false;
        UserIdDiffers userIdDiffers;
        std::uint32_t uuidColumnId = 0;
    };

    CRQLRowMatcher() = default;
    ~CRQLRowMatcher();
    CRQLRowMatcher(const CRQLRowMatcher&) = delete;
    CRQLRowMatcher& operator=(const CRQLRowMatcher&) = delete;

    // One row of one side. info describes its columns (this side's result; both sides read the
    // same table, so it describes the partner's row as well). With lock
    // false the caller knows it is the only thread left. The list row of a completed pair, or
    // null; failed is set when the row could not be stored (the enumeration stops).
    CRowColorable* Process(const std::vector<CVDBField>& fields, bool isRight, const CVDBResultInfo& info,
                           const SOptions& options, bool lock, bool& failed);
    // The rows of one side only, in key order, as list rows (with showDifferences; none without
    // it); empties the map. stop (may be null) is asked before each entry; progress (may be
    // null) after each.
    std::vector<CRowColorable*> TakeUnmatched(const SOptions& options, const std::function<bool()>& stop,
                                              const std::function<void(std::size_t done, std::size_t count)>& progress);
    void Clear();
    std::size_t Size();

private:
    std::map<CUUID, std::pair<CRow*, CRow*>> m_map;
    CVLightLock m_lock;
};

// ---- Statements ----

std::string BuildRepStatement(const CUUID& row, const std::string& columns, const std::string& values,
                              const std::string& table);
std::string BuildSetStatement(const CUUID& column, const CUUID& row, const std::string& literal);
std::string BuildDeleteStatement(const CUUID& firstColumn, const CUUID& row);

// ---- Copy and delete of one listed object ----

enum class ECopyOutcome
{
    missing,    // not on the source side
    copied,     // inserted on the target
    notCopied,  // the insert failed or could not be built
    updated,    // every differing column set (or none differed)
    notUpdated, // a column could not be set, or the row was not prepared
    stop,       // the row lacks its identifier or a value: the command stops
};

enum class EDeleteOutcome
{
    missing,
    deleted,
    notDeleted,
    stop,
};

// Whether a command succeeded: with a pending answer, the fetch, whose failure counts only when
// the session's detail 4 is negative or 100; without one, a result other than -1.
bool ExecuteAndJudge(CVDBEngine& engine, const std::string& statement);

// Copies the listed object at the source offset (0 or 200) to the target side through target.
// prepare (may be null) sees the copy first; false counts the object as not updated. sent
// (may be null) receives every statement sent.
ECopyOutcome CopyListedRow(CVDBEngine& target, const CRow& listRow, const CVDBResultInfo& info,
                           std::uint32_t sourceOffset, std::uint32_t targetOffset, const std::string& table,
                           const std::function<bool(CRow&)>& prepare, std::vector<std::string>* sent = nullptr);
// Deletes the listed object of the side at offset through engine.
EDeleteOutcome DeleteListedRow(CVDBEngine& engine, const CRow& listRow, const CVDBResultInfo& info,
                               std::uint32_t offset, std::vector<std::string>* sent = nullptr);

// ---- Texts ----

struct SCopyCounts
{
    std::uint64_t copied = 0;
    std::uint64_t notCopied = 0;
    std::uint64_t updated = 0;
    std::uint64_t notUpdated = 0;
    std::uint64_t missing = 0;
};

struct SDeleteCounts
{
    std::uint64_t deleted = 0;
    std::uint64_t notDeleted = 0;
    std::uint64_t missing = 0;
};

std::wstring CopyQuestion(std::uint64_t count, const std::wstring& targetName);
std::wstring CopySummary(const SCopyCounts& counts, const std::wstring& targetName);
std::wstring DeleteQuestion(std::uint64_t count, const std::wstring& serverName);
std::wstring DeleteSummary(const SDeleteCounts& counts, const std::wstring& serverName);

} // namespace kez::serverdiff::tables
