#include "base/platform/engine/rql/Parser.h"

#include "base/platform/engine/rql/LikePattern.h"

#include <array>
#include <utility>

namespace kez::engine::rql {
namespace {

// Words that would make a statement ambiguous as bare column names.
constexpr std::array<std::string_view, 16> kReservedWords = {
    "SELECT", "FROM", "WHERE", "INSERT", "INTO", "VALUES",  "UPDATE", "SET",
    "DELETE", "AND",  "OR",    "NOT",    "LIKE", "RQLLIKE", "IS",     "NULL",
};

bool IsReserved(std::string_view word) noexcept
{
    for (std::string_view reserved : kReservedWords)
        if (IsKeyword(word, reserved))
            return true;
    return false;
}

bool CompareOpOf(TokenKind kind, CompareOp& op) noexcept
{
    switch (kind) {
    case TokenKind::Equal:
        op = CompareOp::Equal;
        return true;
    case TokenKind::NotEqual:
        op = CompareOp::NotEqual;
        return true;
    case TokenKind::Less:
        op = CompareOp::Less;
        return true;
    case TokenKind::Greater:
        op = CompareOp::Greater;
        return true;
    case TokenKind::LessEqual:
        op = CompareOp::LessEqual;
        return true;
    case TokenKind::GreaterEqual:
        op = CompareOp::GreaterEqual;
        return true;
    default:
        return false;
    }
}

// The offset in the statement of byte index of the text literal that starts at literalOffset:
// each doubled quote before it takes two bytes of the statement.
std::size_t OffsetInTextLiteral(std::string_view source, std::size_t literalOffset, std::size_t index) noexcept
{
    std::size_t pos = literalOffset + 1;
    for (std::size_t i = 0; i < index && pos < source.size(); ++i)
        pos += source[pos] == '\'' ? 2 : 1;
    return pos;
}

} // namespace

std::string ParseError::ToText() const
{
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

ParseResult Parser::Parse(std::string_view statement)
{
    ParseResult result;
    if (statement.size() > kMaxStatementLength) {
        result.error.offset = kMaxStatementLength;
        result.error.message = "statement too long";
    } else {
        Parser parser(statement);
        Statement tree;
        if (parser.Run(tree)) {
            result.statement = std::move(tree);
            return result;
        }
        result.error = std::move(parser.m_error);
    }

    for (std::size_t i = 0; i < result.error.offset && i < statement.size(); ++i) {
        const auto byte = static_cast<unsigned char>(statement[i]);
        if (byte == '\n') {
            ++result.error.line;
            result.error.column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++result.error.column;
        }
    }
    return result;
}

Parser::Parser(std::string_view statement) : m_source(statement), m_lexer(statement) {}

void Parser::Advance()
{
    m_token = m_lexer.Next();
    if (m_token.kind == TokenKind::Error)
        Fail(m_token.offset, m_token.text);
}

bool Parser::Fail(const char* message)
{
    return Fail(m_token.offset, message);
}

bool Parser::Fail(std::size_t offset, std::string message)
{
    // The first fault is the one to report; later ones follow from it.
    if (!m_failed) {
        m_failed = true;
        m_error.offset = offset;
        m_error.message = std::move(message);
    }
    return false;
}

bool Parser::IsWord(std::string_view keyword) const noexcept
{
    return m_token.kind == TokenKind::Word && IsKeyword(m_token.text, keyword);
}

bool Parser::AcceptWord(std::string_view keyword)
{
    if (!IsWord(keyword))
        return false;
    Advance();
    return true;
}

bool Parser::ExpectWord(std::string_view keyword)
{
    if (AcceptWord(keyword))
        return true;
    return Fail(m_token.offset, "expected " + std::string(keyword));
}

bool Parser::Accept(TokenKind kind)
{
    if (m_token.kind != kind)
        return false;
    Advance();
    return true;
}

bool Parser::Expect(TokenKind kind, const char* message)
{
    if (m_token.kind != kind)
        return Fail(message);
    Advance();
    return true;
}

bool Parser::Run(Statement& out)
{
    Advance();
    if (m_token.kind == TokenKind::End)
        return Fail("empty statement");

    bool ok = false;
    if (IsWord("SELECT")) {
        SelectStatement select;
        ok = ParseSelect(select);
        out = std::move(select);
    } else if (IsWord("INSERT")) {
        InsertStatement insert;
        ok = ParseInsert(insert);
        out = std::move(insert);
    } else if (IsWord("UPDATE")) {
        UpdateStatement update;
        ok = ParseUpdate(update);
        out = std::move(update);
    } else if (IsWord("DELETE")) {
        DeleteStatement del;
        ok = ParseDelete(del);
        out = std::move(del);
    } else if (IsWord("RQL")) {
        ok = ParseRqlCommand(out);
    } else {
        return Fail("unknown statement");
    }
    if (!ok || m_failed)
        return false;
    if (m_token.kind != TokenKind::End)
        return Fail("unexpected text after the statement");
    return true;
}

bool Parser::ParseSelect(SelectStatement& out)
{
    Advance();
    if (m_token.kind == TokenKind::Star) {
        out.allColumns = true;
        Advance();
    } else if (!ParseColumnList(out.columns)) {
        return false;
    }
    if (!ExpectWord("FROM"))
        return false;
    do {
        TableRef table;
        if (!ParseTable(table))
            return false;
        out.tables.push_back(std::move(table));
    } while (Accept(TokenKind::Comma));
    return ParseOptionalWhere(out.where);
}

bool Parser::ParseInsert(InsertStatement& out)
{
    Advance();
    if (!ParseColumnList(out.columns) || !ExpectWord("INTO") || !ParseTable(out.table) || !ExpectWord("VALUES"))
        return false;
    const std::size_t open = m_token.offset;
    if (!Expect(TokenKind::LeftParen, "expected '('"))
        return false;
    do {
        Literal value;
        if (!ParseLiteral(value))
            return false;
        out.values.push_back(std::move(value));
    } while (Accept(TokenKind::Comma));
    if (!Expect(TokenKind::RightParen, "expected ',' or ')'"))
        return false;
    if (out.values.size() != out.columns.size())
        return Fail(open, "the number of values differs from the number of columns");
    return true;
}

bool Parser::ParseUpdate(UpdateStatement& out)
{
    Advance();
    if (!ParseTable(out.table) || !ExpectWord("SET"))
        return false;
    do {
        Assignment assignment;
        if (!ParseColumnRef(assignment.column) || !Expect(TokenKind::Equal, "expected '='") ||
            !ParseLiteral(assignment.value))
            return false;
        out.assignments.push_back(std::move(assignment));
    } while (Accept(TokenKind::Comma));
    return ParseOptionalWhere(out.where);
}

bool Parser::ParseDelete(DeleteStatement& out)
{
    Advance();
    return ExpectWord("FROM") && ParseTable(out.table) && ParseOptionalWhere(out.where);
}

bool Parser::ParseUuidPair(CUUID& column, CUUID& row)
{
    if (m_token.kind != TokenKind::Uuid)
        return Fail("expected a UUID");
    column = m_token.uuid;
    Advance();
    if (!Expect(TokenKind::Dot, "expected '.'"))
        return false;
    if (m_token.kind != TokenKind::Uuid)
        return Fail("expected a UUID");
    row = m_token.uuid;
    Advance();
    return true;
}

bool Parser::ParseRqlCommand(Statement& out)
{
    Advance();
    if (AcceptWord("GET")) {
        if (AcceptWord("TVK")) {
            if (!ExpectWord("CHECKSUM"))
                return false;
            out = RqlGetTvkChecksum{};
            return true;
        }
        if (m_token.kind != TokenKind::Uuid)
            return Fail("expected a UUID or TVK");
        const CUUID first = m_token.uuid;
        Advance();
        if (m_token.kind != TokenKind::Dot) {
            out = RqlGetRow{first};
            return true;
        }
        Advance();
        if (m_token.kind != TokenKind::Uuid)
            return Fail("expected a UUID");
        out = RqlGetField{first, m_token.uuid};
        Advance();
        return true;
    }
    if (AcceptWord("SET")) {
        RqlSet set;
        if (!ParseUuidPair(set.column, set.row) || !Expect(TokenKind::Equal, "expected '='") ||
            !ParseLiteral(set.value))
            return false;
        out = std::move(set);
        return true;
    }
    if (AcceptWord("DEL")) {
        RqlDel del;
        if (!ParseUuidPair(del.column, del.row))
            return false;
        out = del;
        return true;
    }
    if (AcceptWord("REP")) {
        RqlRep rep;
        if (m_token.kind != TokenKind::Time)
            return Fail("expected a time");
        rep.time = m_token.integer;
        Advance();
        if (!Expect(TokenKind::Comma, "expected ','"))
            return false;
        if (m_token.kind != TokenKind::Text)
            return Fail("expected a text");
        rep.text = std::move(m_token.text);
        Advance();
        if (!Expect(TokenKind::Comma, "expected ','"))
            return false;
        if (m_token.kind != TokenKind::Uuid)
            return Fail("expected a UUID");
        rep.row = m_token.uuid;
        Advance();
        if (!Expect(TokenKind::Dollar, "expected '$'"))
            return false;
        if (!IsWord("INSERT"))
            return Fail("expected INSERT");
        if (!ParseInsert(rep.insert))
            return false;
        out = std::move(rep);
        return true;
    }
    if (AcceptWord("STOP")) {
        if (!ExpectWord("MY") || !ExpectWord("DELETE") || !ExpectWord("NOTIFICATIONS"))
            return false;
        out = RqlStopDeleteNotifications{};
        return true;
    }
    if (AcceptWord("RUN")) {
        if (!ExpectWord("ALL") || !ExpectWord("MY") || !ExpectWord("NOTIFICATIONS"))
            return false;
        out = RqlRunAllNotifications{};
        return true;
    }
    return Fail("unknown RQL command");
}

bool Parser::ParseOptionalWhere(std::optional<Condition>& out)
{
    if (!AcceptWord("WHERE"))
        return !m_failed;
    out.emplace();
    return ParseCondition(*out);
}

bool Parser::ParseCondition(Condition& out)
{
    do {
        Conjunction conjunction;
        do {
            Predicate predicate;
            if (!ParsePredicate(predicate))
                return false;
            conjunction.predicates.push_back(std::move(predicate));
        } while (AcceptWord("AND"));
        out.conjunctions.push_back(std::move(conjunction));
    } while (AcceptWord("OR"));
    return !m_failed;
}

bool Parser::ParsePredicate(Predicate& out)
{
    if (!ParseColumnRef(out.column))
        return false;
    if (CompareOpOf(m_token.kind, out.op)) {
        out.kind = Predicate::Kind::Compare;
        Advance();
        if (IsLiteralStart()) {
            out.value.emplace();
            return ParseLiteral(*out.value);
        }
        if (m_token.kind == TokenKind::Word || m_token.kind == TokenKind::Name) {
            out.otherColumn.emplace();
            return ParseColumnRef(*out.otherColumn);
        }
        return Fail("expected a value or a column");
    }
    if (AcceptWord("LIKE")) {
        out.kind = Predicate::Kind::Like;
        out.value.emplace();
        return ParsePattern(*out.value);
    }
    if (AcceptWord("RQLLIKE")) {
        out.kind = Predicate::Kind::RqlLike;
        out.value.emplace();
        return ParsePattern(*out.value);
    }
    if (AcceptWord("NOT")) {
        if (!ExpectWord("RQLLIKE"))
            return false;
        out.kind = Predicate::Kind::NotRqlLike;
        out.value.emplace();
        return ParsePattern(*out.value);
    }
    if (AcceptWord("IS")) {
        out.kind = AcceptWord("NOT") ? Predicate::Kind::IsNotNull : Predicate::Kind::IsNull;
        return ExpectWord("NULL");
    }
    return Fail("expected a comparison");
}

bool Parser::ParseColumnList(std::vector<ColumnRef>& out)
{
    do {
        ColumnRef column;
        if (!ParseColumnRef(column))
            return false;
        out.push_back(std::move(column));
    } while (Accept(TokenKind::Comma));
    return !m_failed;
}

bool Parser::ParseColumnRef(ColumnRef& out)
{
    out.offset = m_token.offset;
    if (m_token.kind == TokenKind::Word) {
        if (IsReserved(m_token.text))
            return Fail("expected a column");
        out.column = std::move(m_token.text);
        Advance();
        return !m_failed;
    }
    if (m_token.kind != TokenKind::Name)
        return Fail("expected a column");
    std::string first = std::move(m_token.text);
    Advance();
    if (m_token.kind != TokenKind::Dot) {
        out.column = std::move(first);
        return !m_failed;
    }
    Advance();
    if (m_token.kind != TokenKind::Name)
        return Fail("expected a column name in brackets");
    out.table = std::move(first);
    out.column = std::move(m_token.text);
    Advance();
    return !m_failed;
}

bool Parser::ParseTable(TableRef& out)
{
    if (m_token.kind != TokenKind::Name)
        return Fail("expected a table name in brackets");
    out.offset = m_token.offset;
    out.name = std::move(m_token.text);
    Advance();
    return !m_failed;
}

bool Parser::IsLiteralStart() const noexcept
{
    switch (m_token.kind) {
    case TokenKind::Integer:
    case TokenKind::Decimal:
    case TokenKind::Text:
    case TokenKind::Uuid:
    case TokenKind::Time:
        return true;
    default:
        return IsWord("NULL");
    }
}

bool Parser::ParseLiteral(Literal& out)
{
    if (!IsLiteralStart())
        return Fail("expected a value");
    out.offset = m_token.offset;
    switch (m_token.kind) {
    case TokenKind::Integer:
        out.kind = Literal::Kind::Integer;
        out.integer = m_token.integer;
        break;
    case TokenKind::Decimal:
        out.kind = Literal::Kind::Decimal;
        out.decimal = m_token.decimal;
        out.text = std::move(m_token.text);
        break;
    case TokenKind::Text:
        out.kind = Literal::Kind::Text;
        out.text = std::move(m_token.text);
        break;
    case TokenKind::Uuid:
        out.kind = Literal::Kind::Uuid;
        out.uuid = m_token.uuid;
        break;
    case TokenKind::Time:
        out.kind = Literal::Kind::Time;
        out.integer = m_token.integer;
        break;
    default:
        out.kind = Literal::Kind::Null;
        break;
    }
    Advance();
    return !m_failed;
}

bool Parser::ParsePattern(Literal& out)
{
    if (m_token.kind != TokenKind::Text)
        return Fail("expected a text pattern");
    LikePattern::Error error;
    if (!LikePattern::Compile(m_token.text, &error))
        return Fail(OffsetInTextLiteral(m_source, m_token.offset, error.offset), "malformed pattern: " + error.message);
    return ParseLiteral(out);
}

} // namespace kez::engine::rql
