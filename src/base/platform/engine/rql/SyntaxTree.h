#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The syntax tree of one RQL statement. Every node owns its children by value; nothing refers back
// into the statement text, so a tree outlives the text it was parsed from. Offsets are byte
// offsets into that text, kept so that the executor can point at an unknown table or column.
//
// Names keep their spelling: the catalogue resolves them case-sensitively. Whether a name stood in
// brackets is not kept; "[Name]" and "Name" mean the same column.
namespace kez::engine::rql {

struct Literal
{
    enum class Kind
    {
        Null,
        Integer, // integer holds the value
        Decimal, // decimal holds the value, text the digits as written ("2.50000000")
        Text,    // text holds the UTF-8 bytes with doubled quotes undone
        Uuid,    // uuid holds the value
        Time,    // integer holds the signed seconds since 1970
    };

    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double decimal = 0.0;
    std::string text;
    CUUID uuid;
    std::size_t offset = 0;
};

// A column, bare ("Name"), bracketed ("[Name]") or qualified ("[sys_Journal].[Date]").
struct ColumnRef
{
    std::string table; // empty unless qualified
    std::string column;
    std::size_t offset = 0;
};

struct TableRef
{
    std::string name;
    std::size_t offset = 0;
};

enum class CompareOp
{
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
};

struct Predicate
{
    enum class Kind
    {
        Compare,    // column op (value | otherColumn)
        Like,       // column LIKE pattern
        RqlLike,    // column RQLLIKE pattern
        NotRqlLike, // column NOT RQLLIKE pattern
        IsNull,
        IsNotNull,
    };

    Kind kind = Kind::Compare;
    CompareOp op = CompareOp::Equal; // Compare only
    ColumnRef column;
    // Compare: exactly one of value and otherColumn; the LIKE kinds: value, a Text literal whose
    // text is a pattern that LikePattern::Compile accepts; IS [NOT] NULL: neither.
    std::optional<Literal> value;
    std::optional<ColumnRef> otherColumn;
};

// Predicates joined by AND.
struct Conjunction
{
    std::vector<Predicate> predicates;
};

// Conjunctions joined by OR: AND binds tighter, and there are no parentheses.
struct Condition
{
    std::vector<Conjunction> conjunctions;
};

struct Assignment
{
    ColumnRef column;
    Literal value;
};

struct SelectStatement
{
    bool allColumns = false; // "SELECT *"; columns is then empty
    std::vector<ColumnRef> columns;
    std::vector<TableRef> tables; // several tables make a join
    std::optional<Condition> where;
};

// "INSERT cols INTO [table] VALUES (...)": as many values as columns.
struct InsertStatement
{
    std::vector<ColumnRef> columns;
    TableRef table;
    std::vector<Literal> values;
};

// Without a condition, UPDATE and DELETE affect every row.
struct UpdateStatement
{
    TableRef table;
    std::vector<Assignment> assignments;
    std::optional<Condition> where;
};

struct DeleteStatement
{
    TableRef table;
    std::optional<Condition> where;
};

// "RQL GET {row}": the whole row, in whatever table it lives.
struct RqlGetRow
{
    CUUID row;
};

// "RQL GET {column}.{row}": one field.
struct RqlGetField
{
    CUUID column;
    CUUID row;
};

// "RQL SET {column}.{row} = literal".
struct RqlSet
{
    CUUID column;
    CUUID row;
    Literal value;
};

// "RQL DEL {column}.{row}": the column names the table.
struct RqlDel
{
    CUUID column;
    CUUID row;
};

// "RQL REP #time#, 'text', {row} $ INSERT ...": copies a row keeping its row UUID.
struct RqlRep
{
    std::int64_t time = 0;
    std::string text;
    CUUID row;
    InsertStatement insert;
};

// "RQL STOP MY DELETE NOTIFICATIONS".
struct RqlStopDeleteNotifications
{
};

// "RQL RUN ALL MY NOTIFICATIONS".
struct RqlRunAllNotifications
{
};

// "RQL GET TVK CHECKSUM".
struct RqlGetTvkChecksum
{
};

using Statement =
    std::variant<SelectStatement, InsertStatement, UpdateStatement, DeleteStatement, RqlGetRow, RqlGetField, RqlSet,
                 RqlDel, RqlRep, RqlStopDeleteNotifications, RqlRunAllNotifications, RqlGetTvkChecksum>;

// A one-line debug form of a tree, in prefix notation, for tests and logs. Names stand in
// brackets, texts in single quotes with quotes doubled, UUIDs in braces in the 8-4-4-16 form,
// times between '#', decimals as written. For example
//   SELECT [a],b FROM [t] WHERE a = 1 AND b IS NULL OR c LIKE 'x*'
// gives
//   (select ([a] [b]) (from [t]) (where (or (and (= [a] 1) (is-null [b])) (like [c] 'x*'))))
// A single predicate or conjunction is written without its "or"/"and" wrapper.
std::string ToText(const Statement& statement);
std::string ToText(const Literal& literal);
std::string ToText(const Condition& condition);

} // namespace kez::engine::rql
