#pragma once

#include "base/platform/dbcommon/DataTypes.h"
#include "base/platform/engineapi/StoreValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kez::engine {

// What differs between the SQL of two backends, so that the engine builds one statement
// text for either from the catalogue and its plans. Every function here takes names from
// the catalogue, never values: values are bound parameters (see IRelationalStore).
//
// RQL patterns (LIKE and RQLLIKE) have one definition for every backend and for the engine's
// own matching: the pattern language of rql::LikePattern. A backend translates them into its
// own form so the database does the matching and gives the same answers on well-formed UTF-8.
class Dialect
{
public:
    virtual ~Dialect() = default;

    virtual std::string_view Name() const = 0;

    // name as a quoted identifier; any character of it stays part of the name.
    virtual std::string QuoteIdentifier(std::string_view name) const = 0;
    // The placeholder of parameter index (from 1) in statement text.
    virtual std::string Placeholder(int index) const = 0;

    // The column type of a catalogue data type; empty for a type the backend cannot hold.
    virtual std::string ColumnType(KezDbDB::EDataType type) const = 0;
    // Appended to every CREATE TABLE (may be empty).
    virtual std::string_view TableOptions() const = 0;
    // Appended instead to a CREATE TABLE of small rows whose primary key is all they are found
    // by: the backend may keep such rows in key order with no row id and no separate key index.
    virtual std::string_view KeyedTableOptions() const { return TableOptions(); }
    // A literal for a DEFAULT clause: null, integers, times, reals and texts; nothing for others.
    virtual std::optional<std::string> DefaultLiteral(const StoreValue& value) const = 0;
    // A query of one parameter, a table name, that gives a row exactly when that table exists.
    virtual std::string TableExistsQuery() const = 0;
    // The same for an index name.
    virtual std::string IndexExistsQuery() const = 0;
    // A query of two parameters, a table name and a column name, that gives a row exactly when
    // that table has that column.
    virtual std::string ColumnExistsQuery() const = 0;

    // The backend's form of an RQL pattern, to be bound as the parameter of PatternMatch;
    // nothing for a pattern that does not compile (an unclosed '[', a trailing backslash).
    virtual std::optional<std::string> TranslatePattern(std::string_view rqlPattern) const = 0;
    // The condition "expression matches the pattern bound at placeholder" (or does not).
    virtual std::string PatternMatch(std::string_view expression, std::string_view placeholder, bool negated) const = 0;

    // The head ("INSERT" and what the backend needs beside it) of an insert of many rows whose
    // failure fails the whole transaction: the rows it wrote before a failed row need not be
    // taken back by the statement itself, which spares the backend keeping their old pages.
    virtual std::string_view BatchInsert() const = 0;

    // "RQL REP": one statement that inserts a row or, when a row with the same key exists,
    // replaces the values of the other given columns (columns not given keep theirs).
    // Parameters: the key first, then the columns in the order given.
    // Both backends take INSERT ... ON CONFLICT (key) DO UPDATE SET c = EXCLUDED.c.
    virtual std::string Upsert(std::string_view table, std::string_view keyColumn,
                               const std::vector<std::string>& columns) const;

    // The inner join ("a <OrderedJoin> b ON ...") that keeps the table on its left the outer loop
    // of the plan, for a statement whose order that table's index gives.
    virtual std::string_view OrderedJoin() const = 0;

    // An aggregate of the texts of expression joined by ",", in the order of orderBy.
    virtual std::string GroupConcat(std::string_view expression, std::string_view orderBy) const = 0;
    // A query whose rows are the faults the backend finds in its own database ("ok" alone when
    // it finds none); nothing for a backend that checks its pages itself.
    virtual std::optional<std::string> IntegrityCheckQuery() const = 0;
    // A query whose one row and column is the bytes the server's tables and indexes take;
    // nothing for a backend whose database is a file that the engine measures itself.
    virtual std::optional<std::string> StoreSizeQuery() const = 0;
    // Whether a commit writes each page it changed whole (SQLite's write-ahead log): a batch of
    // random keys then writes a page of the index for each key. A backend that logs its changes
    // row by row answers false.
    virtual bool CommitsWholePages() const { return false; }
};

} // namespace kez::engine
