#pragma once

#include "base/platform/engine/rql/Lexer.h"
#include "base/platform/engine/rql/SyntaxTree.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kez::engine::rql {

// The leading error code a statement that does not parse is reported with: the client library's
// errRQLEngineError ("RQL engine error"); the library has no code of its own for a syntax error.
constexpr int kSyntaxErrorCode = -32668;

// Longest statement accepted, in bytes. The settings transfer sends a whole exported settings file
// as one Base64 text and template rows carry XML documents, so the cap is generous; it only keeps
// a runaway input from being copied around and tokenised.
constexpr std::size_t kMaxStatementLength = 16u * 1024u * 1024u;

struct ParseError
{
    std::size_t offset = 0; // byte offset into the statement
    int line = 1;           // 1-based
    int column = 1;         // 1-based, counted in characters (UTF-8 sequences), not bytes
    std::string message;    // short, in English, without the position

    // "line 1, column 8: expected FROM".
    std::string ToText() const;
};

struct ParseResult
{
    std::optional<Statement> statement; // set exactly when the statement parsed
    ParseError error;                   // meaningful only when statement is empty

    explicit operator bool() const noexcept { return statement.has_value(); }
};

// Turns one RQL statement (UTF-8) into its syntax tree; nothing is executed and no name is
// resolved. The grammar, keywords in any letter case, whitespace and comments between any tokens:
//
//   statement   = select | insert | update | delete | "RQL" rqlcommand
//   select      = SELECT ( "*" | collist ) FROM table { "," table } [ WHERE condition ]
//   insert      = INSERT collist INTO table VALUES "(" literal { "," literal } ")"
//   update      = UPDATE table SET colref "=" literal { "," colref "=" literal } [ WHERE condition ]
//   delete      = DELETE FROM table [ WHERE condition ]
//   collist     = colref { "," colref }
//   colref      = name | "[" name "]" | "[" name "]" "." "[" name "]"
//   table       = "[" name "]"
//   condition   = conjunction { OR conjunction }        (AND binds tighter; no parentheses)
//   conjunction = predicate { AND predicate }
//   predicate   = colref ( "=" | "<>" | "<" | ">" | "<=" | ">=" ) ( literal | colref )
//               | colref LIKE text | colref [ NOT ] RQLLIKE text | colref IS [ NOT ] NULL
//   literal     = integer | decimal | text | uuid | time | NULL
//   rqlcommand  = GET uuid [ "." uuid ] | SET uuid "." uuid "=" literal | DEL uuid "." uuid
//               | REP time "," text "," uuid "$" insert
//               | STOP MY DELETE NOTIFICATIONS | RUN ALL MY NOTIFICATIONS | GET TVK CHECKSUM
//
// A bare name may not be one of the keywords of standard statements (SELECT, FROM, WHERE, INSERT,
// INTO, VALUES, UPDATE, SET, DELETE, AND, OR, NOT, LIKE, RQLLIKE, IS, NULL); bracketed it may.
// An INSERT needs as many values as columns; a LIKE or RQLLIKE pattern must compile (LikePattern).
//
// The grammar has no nesting (the only statement inside another is the INSERT of REP), so the
// parser is iterative and its trees have a fixed depth: no input can drive it into deep recursion.
// Its work grows linearly with the statement, which is capped at kMaxStatementLength.
class Parser
{
public:
    static ParseResult Parse(std::string_view statement);

private:
    explicit Parser(std::string_view statement);

    bool Run(Statement& out);
    bool ParseSelect(SelectStatement& out);
    bool ParseInsert(InsertStatement& out);
    bool ParseUpdate(UpdateStatement& out);
    bool ParseDelete(DeleteStatement& out);
    bool ParseRqlCommand(Statement& out);
    bool ParseOptionalWhere(std::optional<Condition>& out);
    bool ParseCondition(Condition& out);
    bool ParsePredicate(Predicate& out);
    bool ParseColumnList(std::vector<ColumnRef>& out);
    bool ParseColumnRef(ColumnRef& out);
    bool ParseTable(TableRef& out);
    bool ParseLiteral(Literal& out);
    bool ParsePattern(Literal& out);
    bool ParseUuidPair(CUUID& column, CUUID& row);

    bool IsWord(std::string_view keyword) const noexcept;
    bool AcceptWord(std::string_view keyword);
    bool ExpectWord(std::string_view keyword);
    bool Accept(TokenKind kind);
    bool Expect(TokenKind kind, const char* message);
    bool IsLiteralStart() const noexcept;
    void Advance();
    bool Fail(const char* message);
    bool Fail(std::size_t offset, std::string message);

    std::string_view m_source;
    Lexer m_lexer;
    Token m_token;
    ParseError m_error;
    bool m_failed = false;
};

} // namespace kez::engine::rql
