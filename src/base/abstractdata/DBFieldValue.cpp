#include "base/abstractdata/DBFieldValue.h"

#include "base/platform/dbcommon/DataTypes.h"
#include "base/utilities/TextConversion.h"

SDBFieldValue::SDBFieldValue(std::uint32_t column) : SUserTableColumnValue{0, column, {}} {}

SDBFieldValue::SDBFieldValue(std::uint32_t column, std::int16_t number)
    : SUserTableColumnValue{KezDbDB::eDataTypeShort, column, std::to_string(number)}
{
}

SDBFieldValue::SDBFieldValue(std::uint32_t column, std::int32_t number)
    : SUserTableColumnValue{KezDbDB::eDataTypeLong, column, std::to_string(number)}
{
}

SDBFieldValue::SDBFieldValue(std::uint32_t column, const std::string& utf8)
    : SUserTableColumnValue{KezDbDB::eDataTypeText, column, QuoteText(utf8)}
{
}

SDBFieldValue::SDBFieldValue(std::uint32_t column, const std::wstring& text)
    : SDBFieldValue(column, text.find(L'\0') == std::wstring::npos ? kez::utils::ToUtf8(text) : std::string(1, '\0'))
{
}

SDBFieldValue::SDBFieldValue(std::uint32_t column, const CUUID& uuid)
    : SUserTableColumnValue{KezDbDB::eDataTypeUUID, column, "{" + uuid.ToString(CUUID::uuidFmt) + "}"}
{
}

SDBFieldValue::SDBFieldValue(std::uint32_t column, std::int64_t value, std::uint32_t type)
    : SUserTableColumnValue{type, column, {}}
{
    if (type == KezDbDB::eDataTypeTime)
        m_strLiteral = "#" + std::to_string(value) + "#";
    else if (type == KezDbDB::eDataTypeInt64)
        m_strLiteral = std::to_string(value);
}

std::string SDBFieldValue::QuoteText(const std::string& utf8)
{
    if (utf8.find('\0') != std::string::npos)
        return {};
    std::string literal = "'";
    literal.reserve(utf8.size() + 2);
    for (const char c : utf8) {
        literal += c;
        if (c == '\'')
            literal += '\'';
    }
    return literal + "'";
}

SDBFieldCondition::SDBFieldCondition(const SDBFieldValue& value, std::uint32_t op, bool conjunction)
    : SUserTableCondition{value.m_uiDataType, value.m_uiColumnId, value.m_strLiteral, op, conjunction}
{
}
