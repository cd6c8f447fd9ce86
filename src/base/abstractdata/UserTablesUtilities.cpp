#include "base/abstractdata/UserTablesUtilities.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/abstractdata/UserTablesPropertiesDisplay.h"
#include "base/platform/dbcommon/DataTypes.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/utilities/TextConversion.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr const char* kScheduledTaskTable = "sys_Scheduler_Task";
constexpr const char* kScheduledTaskIdColumn = "TaskID";

bool IsSupportedType(std::uint32_t dataType)
{
    return dataType >= KezDbDB::eDataTypeShort && dataType <= KezDbDB::eDataTypeInt64 &&
           dataType != KezDbDB::eDataTypeText2;
}

// The storage choice if it belongs to the type, else the type's own class.
std::uint32_t EffectiveStorage(std::uint32_t dataType, std::uint32_t storage)
{
    switch (storage) {
    case eUserTableValueStorageNarrowString:
    case eUserTableValueStorageWideString:
        return dataType == KezDbDB::eDataTypeText ? storage : eUserTableValueStorageDefault;
    case eUserTableValueStorageUShort:
        return dataType == KezDbDB::eDataTypeShort ? storage : eUserTableValueStorageDefault;
    case eUserTableValueStorageULong:
        return dataType == KezDbDB::eDataTypeLong ? storage : eUserTableValueStorageDefault;
    case eUserTableValueStorageUInt64:
        return dataType == KezDbDB::eDataTypeInt64 ? storage : eUserTableValueStorageDefault;
    default:
        return eUserTableValueStorageDefault;
    }
}

template <class T>
KezAD::ADBase* StoreValue(CRow& row, std::uint32_t columnId, bool isNull, const T& value, bool* changed)
{
    AD<T> temporary;
    if (!isNull)
        temporary.Set(value);
    return row.SetOrAddValue(columnId, temporary, nullptr, true, changed);
}

// A copy of the source's value (or a null value) added when the row lacks the column.
template <class T> KezAD::ADBase* AddCopy(CRow& row, const KezAD::ADBase* source, std::uint32_t columnId)
{
    AD<T> copy;
    if (source != nullptr && !source->IsNull()) {
        const AD<T>* typed = KezAD::ADCast<T>(source);
        const T* value = typed ? typed->Get() : nullptr;
        if (value == nullptr)
            return nullptr;
        copy.Set(*value);
    }
    return row.SetOrAddValue(columnId, copy, nullptr, false);
}

template <class T> const T* ValueOf(const KezAD::ADBase* holder)
{
    const AD<T>* typed = KezAD::ADCast<T>(holder);
    return typed ? typed->Get() : nullptr;
}

template <class T> std::string IntegerLiteral(const KezAD::ADBase* holder)
{
    const T* value = ValueOf<T>(holder);
    return value ? std::to_string(*value) : std::string();
}

// Fixed point with 8 decimals, the same whatever the C locale's decimal point.
std::string RealLiteral(double value)
{
    if (!std::isfinite(value))
        return {};
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 8);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

bool IsDigits(const std::string& text, std::size_t begin, std::size_t end)
{
    if (begin >= end)
        return false;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

bool IsSignedInteger(const std::string& text, std::size_t begin, std::size_t end)
{
    if (begin < end && text[begin] == '-')
        ++begin;
    return IsDigits(text, begin, end);
}

bool IsQuotedText(const std::string& text)
{
    if (text.size() < 2 || text.front() != '\'' || text.back() != '\'')
        return false;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // A NUL would end the statement where the server reads it, inside the text.
        if (text[i] == '\0')
            return false;
        if (text[i] == '\'') {
            if (i + 2 >= text.size() || text[i + 1] != '\'')
                return false;
            ++i;
        }
    }
    return true;
}

bool IsUuidLiteral(const std::string& text)
{
    if (text.size() < 2 || text.front() != '{' || text.back() != '}')
        return false;
    const std::string inner = text.substr(1, text.size() - 2);
    for (const char c : inner) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hex && c != '-')
            return false;
    }
    CUUID parsed;
    return parsed.initFromString(inner);
}

std::string RqlGetStatement(const CUUID& uuid)
{
    return "RQL GET {" + uuid.ToString(CUUID::uuidFmt) + "}";
}

// The result of "RQL GET {uuid}" when it is one row of the scheduled-task table.
bool GetTaskRow(const CKezDbI& session, const CUUID& uuid, CVDBResult& result, CVDBResultInfo& info)
{
    CVDBEngine engine(&session);
    const std::string statement = RqlGetStatement(uuid);
    engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result, 10, CUserTablesUtilities::kStatementTimeoutMs);
    if (result.size() != 1)
        return false;
    info = engine.GetDBResultInfo();
    if (info.empty())
        return false;
    const char* table = info.front().GetNameTable();
    return table != nullptr && std::strcmp(table, kScheduledTaskTable) == 0;
}

} // namespace

// ---- Filling rows ----

KezAD::ADBase* CUserTablesUtilities::SetColumnInRowFromRAZField(CRow* row, const CVDBFieldBase& field,
                                                                const CVDBColumnInfo& columnInfo,
                                                                std::uint32_t columnId,
                                                                const SUserTableColumnDescription* description,
                                                                bool* changed)
{
    if (changed)
        *changed = false;
    if (row == nullptr)
        return nullptr;
    const std::uint32_t dataType = columnInfo.GetDataType();
    if (description != nullptr) {
        if (dataType != description->m_uiDataType)
            return nullptr;
        if (field.IsNull() && !description->m_bNullAllowed)
            return nullptr;
    }
    if (!IsSupportedType(dataType))
        return nullptr;
    const std::uint32_t storage =
        EffectiveStorage(dataType, description ? description->m_uiStorage : eUserTableValueStorageDefault);
    const bool isNull = field.IsNull();

    switch (dataType) {
    case KezDbDB::eDataTypeShort:
        if (storage == eUserTableValueStorageUShort)
            return StoreValue<unsigned short>(*row, columnId, isNull, static_cast<unsigned short>(field.GetShort()),
                                              changed);
        return StoreValue<short>(*row, columnId, isNull, field.GetShort(), changed);
    case KezDbDB::eDataTypeLong:
        if (storage == eUserTableValueStorageULong)
            return StoreValue<unsigned long>(*row, columnId, isNull,
                                             static_cast<unsigned long>(static_cast<std::uint32_t>(field.GetLong())),
                                             changed);
        return StoreValue<long>(*row, columnId, isNull, field.GetLong(), changed);
    case KezDbDB::eDataTypeFloat:
        return StoreValue<float>(*row, columnId, isNull, field.GetFloat(), changed);
    case KezDbDB::eDataTypeDouble:
        return StoreValue<double>(*row, columnId, isNull, field.GetDouble(), changed);
    case KezDbDB::eDataTypeText: {
        const char* text = field.GetString();
        if (storage == eUserTableValueStorageNarrowString)
            return StoreValue<std::string>(*row, columnId, isNull, text ? std::string(text) : std::string(), changed);
        return StoreValue<std::wstring>(*row, columnId, isNull, kez::utils::FromUtf8(text), changed);
    }
    case KezDbDB::eDataTypeUUID:
        return StoreValue<CUUID>(*row, columnId, isNull, CUUID(field.GetUUID()), changed);
    case KezDbDB::eDataTypeTime:
        return StoreValue<CTimeVQZA>(*row, columnId, isNull, CTimeVQZA(field.GetTime()), changed);
    case KezDbDB::eDataTypeInt64:
        if (storage == eUserTableValueStorageUInt64)
            return StoreValue<unsigned long>(*row, columnId, isNull, static_cast<unsigned long>(field.GetBigInt()),
                                             changed);
        return StoreValue<__int64>(*row, columnId, isNull, field.GetBigInt(), changed);
    default:
        return nullptr;
    }
}

void CUserTablesUtilities::SetColumnsInRowFromRAZFields(CRowUserTablesGeneric* row,
                                                        const std::vector<CVDBField>& fields,
                                                        const std::vector<CVDBColumnInfo>& columns)
{
    if (row == nullptr || fields.size() != columns.size() || fields.empty())
        return;
    const SUserTableDescription& table = row->GetTableDescription();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::optional<std::uint32_t> columnId = table.GetColumnId(columns[i].GetUUID());
        if (!columnId)
            continue;
        SetColumnInRowFromRAZField(row, fields[i], columns[i], *columnId, &table.GetColumn(*columnId));
    }
}

bool CUserTablesUtilities::SetOrAddColumnInRowFromRAZField(CRowUserTablesGeneric* row, const CVDBFieldBase& field,
                                                           const CVDBColumnInfo& columnInfo, std::uint32_t* columnId)
{
    if (row == nullptr)
        return false;
    const SUserTableDescription& table = row->GetTableDescription();
    const std::optional<std::uint32_t> id = table.GetColumnId(columnInfo.GetUUID());
    if (!id)
        return false;
    bool changed = false;
    SetColumnInRowFromRAZField(row, field, columnInfo, *id, &table.GetColumn(*id), &changed);
    if (!changed)
        return false;
    if (columnId)
        *columnId = *id;
    return true;
}

KezAD::ADBase* CUserTablesUtilities::SetColumnInRowFromRAZFieldByIndex(CRow* row, const std::vector<CVDBField>& fields,
                                                                       const std::vector<CVDBColumnInfo>& columns,
                                                                       std::size_t index, std::uint32_t firstColumnId)
{
    if (row == nullptr || fields.size() != columns.size() || index >= fields.size())
        return nullptr;
    return SetColumnInRowFromRAZField(row, fields[index], columns[index],
                                      firstColumnId + static_cast<std::uint32_t>(index));
}

void CUserTablesUtilities::SetColumnsInRowFromRAZFieldsByIndex(CRow* row, const std::vector<CVDBField>& fields,
                                                               const std::vector<CVDBColumnInfo>& columns,
                                                               std::uint32_t firstColumnId)
{
    if (row == nullptr || fields.size() != columns.size() || fields.empty())
        return;
    for (std::size_t i = 0; i < fields.size(); ++i)
        SetColumnInRowFromRAZField(row, fields[i], columns[i], firstColumnId + static_cast<std::uint32_t>(i));
}

KezAD::ADBase* CUserTablesUtilities::AddColumnInRowFromValue(CRow* row, const KezAD::ADBase* value,
                                                             const CVDBColumnInfo& columnInfo, std::uint32_t columnId)
{
    if (row == nullptr)
        return nullptr;
    switch (columnInfo.GetDataType()) {
    case KezDbDB::eDataTypeShort:
        return AddCopy<short>(*row, value, columnId);
    case KezDbDB::eDataTypeLong:
        return AddCopy<long>(*row, value, columnId);
    case KezDbDB::eDataTypeFloat:
        return AddCopy<float>(*row, value, columnId);
    case KezDbDB::eDataTypeDouble:
        return AddCopy<double>(*row, value, columnId);
    case KezDbDB::eDataTypeText:
        return AddCopy<std::wstring>(*row, value, columnId);
    case KezDbDB::eDataTypeUUID:
        return AddCopy<CUUID>(*row, value, columnId);
    case KezDbDB::eDataTypeTime:
        return AddCopy<CTimeVQZA>(*row, value, columnId);
    case KezDbDB::eDataTypeInt64:
        return AddCopy<__int64>(*row, value, columnId);
    default:
        return nullptr;
    }
}

// ---- List columns ----

void CUserTablesUtilities::FillColumnInfoFromRAZColumnInfo(const CVDBColumnInfo& columnInfo, std::uint32_t columnId,
                                                           bool isJoin, SVListCtrlColumn& column,
                                                           const KezAD::ADTexterNullBase& nullTexter,
                                                           const std::wstring& nullText)
{
    std::wstring title = kez::utils::FromUtf8(columnInfo.GetName());
    if (isJoin)
        title = kez::utils::FromUtf8(columnInfo.GetNameTable()) + L"." + title;

    const std::uint32_t dataType = columnInfo.GetDataType();
    const bool left =
        dataType == KezDbDB::eDataTypeText || dataType == KezDbDB::eDataTypeUUID || dataType == KezDbDB::eDataTypeTime;

    static const ADLesser<std::wstring, ADLesserDataCaseRegarding> s_textLesser(ADLesserDataCaseRegarding(true));
    static const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> s_timeTexter(
        ADTexterDataLocaleDateTime(/*withSeconds=*/true, /*dateForm=*/true, /*timeFirst=*/false, L" ", L"", L"N/A",
                                   /*withMinutes=*/true, /*useUserDatePattern=*/false, /*useUserTimePattern=*/false));

    const KezAD::ADTexterBase& texter = dataType == KezDbDB::eDataTypeTime ? s_timeTexter : KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& lesser = dataType == KezDbDB::eDataTypeText ? s_textLesser : KezAD::GetPlainLesser();

    const SVListCtrlColumn defaults;
    column =
        SVListCtrlColumn(static_cast<std::int32_t>(columnId), title, 200,
                         left ? SVListCtrlColumn::kAlignLeft : SVListCtrlColumn::kAlignRight, /*removable=*/true,
                         SVListCtrlColumnADInfo(texter, nullTexter, nullText),
                         SVListCtrlColumnNullInfo(lesser, KezAD::GetGlobalDefaultNullLesser()), /*ownTextColor=*/false,
                         defaults.m_uiTextColor, /*ownBackgroundColor=*/false, defaults.m_uiBackgroundColor,
                         /*shadeAsSortColumn=*/true, /*shadeAlternateRows=*/true, /*sortable=*/true);
}

void CUserTablesUtilities::FillColumnInfosFromRAZResultInfo(std::vector<SVListCtrlColumn>* columns,
                                                            const CVDBResultInfo& resultInfo,
                                                            std::uint32_t firstColumnId,
                                                            const KezAD::ADTexterNullBase& nullTexter,
                                                            const std::wstring& nullText)
{
    if (columns == nullptr)
        return;
    const bool isJoin = resultInfo.GetIsJoin();
    std::uint32_t columnId = firstColumnId;
    for (const CVDBColumnInfo& info : resultInfo) {
        SVListCtrlColumn column;
        FillColumnInfoFromRAZColumnInfo(info, columnId++, isJoin, column, nullTexter, nullText);
        columns->push_back(std::move(column));
    }
}

// ---- Literals ----

std::string CUserTablesUtilities::ValueToRQLLiteral(const KezAD::ADBase* value, std::uint32_t dataType)
{
    if (value == nullptr || value->IsNull())
        return "NULL";
    switch (dataType) {
    case KezDbDB::eDataTypeShort:
        return IntegerLiteral<short>(value);
    case KezDbDB::eDataTypeLong:
        return IntegerLiteral<long>(value);
    case KezDbDB::eDataTypeInt64:
        return IntegerLiteral<__int64>(value);
    case KezDbDB::eDataTypeFloat: {
        const float* number = ValueOf<float>(value);
        return number ? RealLiteral(static_cast<double>(*number)) : std::string();
    }
    case KezDbDB::eDataTypeDouble: {
        const double* number = ValueOf<double>(value);
        return number ? RealLiteral(*number) : std::string();
    }
    case KezDbDB::eDataTypeText: {
        std::wstring wide;
        value->GetText(wide);
        // The statement ends at a NUL: the text after it would be lost.
        if (wide.find(L'\0') != std::wstring::npos)
            return {};
        std::string text = kez::utils::ToUtf8(wide);
        EscapeSingleQuotes(text);
        return "'" + text + "'";
    }
    case KezDbDB::eDataTypeUUID: {
        const CUUID* uuid = ValueOf<CUUID>(value);
        return uuid ? "{" + uuid->ToString(CUUID::uuidFmt) + "}" : std::string();
    }
    case KezDbDB::eDataTypeTime: {
        const CTimeVQZA* time = ValueOf<CTimeVQZA>(value);
        return time ? TimeToRQLLiteral(*time) : std::string();
    }
    default:
        return {};
    }
}

std::string CUserTablesUtilities::TimeToRQLLiteral(const CTimeVQZA& time)
{
    const std::int64_t seconds = time.GetTime();
    // The sign goes before the padding: the server reads "#" [ "-" ] digits "#".
    const std::uint64_t magnitude = seconds < 0 ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(seconds)
                                                : static_cast<std::uint64_t>(seconds);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 10)
        digits.insert(0, 10 - digits.size(), '0');
    return std::string("#") + (seconds < 0 ? "-" : "") + digits + "#";
}

std::size_t CUserTablesUtilities::EscapeSingleQuotes(std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2)) {
        text.insert(at, 1, '\'');
        ++count;
    }
    return count;
}

std::string CUserTablesUtilities::GetBracketedColumnNames(const std::vector<CVDBColumnInfo>& columns)
{
    std::string names;
    for (const CVDBColumnInfo& column : columns) {
        const char* name = column.GetName();
        if (name == nullptr || *name == '\0' || std::strchr(name, ']') != nullptr)
            return {};
        if (!names.empty())
            names += ", ";
        names += "[";
        names += name;
        names += "]";
    }
    return names;
}

std::string CUserTablesUtilities::RowValuesToRQLLiterals(const CRow* row, const std::vector<CVDBColumnInfo>& columns,
                                                         std::uint32_t firstColumnId)
{
    if (row == nullptr || columns.size() > row->GetColumnCount())
        return {};
    std::string literals;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const KezAD::ADBase* value = row->FindValue(firstColumnId + static_cast<std::uint32_t>(i));
        if (value == nullptr)
            return {};
        const std::string literal = ValueToRQLLiteral(value, columns[i].GetDataType());
        if (literal.empty())
            return {};
        if (i > 0)
            literals += ", ";
        literals += literal;
    }
    return literals;
}

bool CUserTablesUtilities::IsSingleFieldResult(const CVDBResultInfo& resultInfo, const CVDBResult& result)
{
    return resultInfo.GetNoOfDBRows() == 1 && resultInfo.size() == 1 && result.size() == 1 &&
           result.front().size() == 1 && result.front().GetEState() == CVDBRow::kStateValid;
}

bool CUserTablesUtilities::IsRQLLiteralOfType(const std::string& literal, std::uint32_t dataType)
{
    switch (dataType) {
    case KezDbDB::eDataTypeShort:
    case KezDbDB::eDataTypeLong:
    case KezDbDB::eDataTypeInt64:
        return IsSignedInteger(literal, 0, literal.size());
    case KezDbDB::eDataTypeFloat:
    case KezDbDB::eDataTypeDouble: {
        const std::size_t point = literal.find('.');
        if (point == std::string::npos)
            return IsSignedInteger(literal, 0, literal.size());
        return IsSignedInteger(literal, 0, point) && IsDigits(literal, point + 1, literal.size());
    }
    case KezDbDB::eDataTypeText:
    case KezDbDB::eDataTypeText2:
        return IsQuotedText(literal);
    case KezDbDB::eDataTypeUUID:
        return IsUuidLiteral(literal);
    case KezDbDB::eDataTypeTime:
        return literal.size() >= 3 && literal.front() == '#' && literal.back() == '#' &&
               IsSignedInteger(literal, 1, literal.size() - 1);
    default:
        return false;
    }
}

// ---- Look-ups ----

bool CUserTablesUtilities::ExecuteWrite(const CKezDbI& session, const std::string& statement,
                                        CVDBConstants::DBERROR& error)
{
    // Detail 4 of a fetch that found no row.
    constexpr int kNoRow = 100;
    CVDBEngine engine(&session);
    bool failed = engine.ExecuteRQLStatement(statement.c_str()) == -1;
    if (!failed && engine.Proceed()) {
        CVDBResult result;
        if (engine.GetDBResult(result, 10, kStatementTimeoutMs, nullptr, nullptr, false, false) < 0) {
            const int detail = session.GetLastError(4);
            failed = detail < 0 || detail == kNoRow;
        }
    }
    if (failed)
        error = session.GetLastErrorDetail();
    return !failed;
}

bool CUserTablesUtilities::ExistsObjectOrTask(const CKezDbI* server, const CUUID& uuid)
{
    if (server == nullptr || uuid.IsNull())
        return false;
    if (server->GetTypeEx(uuid) != 0)
        return true;
    CVDBResult result;
    CVDBResultInfo info;
    return GetTaskRow(*server, uuid, result, info);
}

bool CUserTablesUtilities::DisplayPropertiesOfUUID(const CKezDbServerBase* server, const CUUID& uuid, CWnd* parent)
{
    const KezAD::IUserTablesServerView* view = KezAD::GetUserTablesServerView();
    KezAD::IUserTablesPropertiesDisplay* display = KezAD::GetUserTablesPropertiesDisplay();
    if (server == nullptr || uuid.IsNull() || view == nullptr || display == nullptr)
        return false;
    const CKezDbI* session = view->GetSession(*server);
    if (session == nullptr)
        return false;
    const unsigned short serverId = KezAD::GetServerIdByName(view->GetDisplayName(*server));

    const std::wstring name = view->GetName(*server, uuid);
    if (!name.empty()) {
        const std::uint16_t type = session->GetTypeEx(uuid);
        if (type == 0)
            return false;
        display->ShowProperties(parent, serverId, uuid, type, session->GetFileSize(uuid), name);
        return true;
    }

    if (serverId == 0)
        return false;
    CVDBResult result;
    CVDBResultInfo info;
    if (!GetTaskRow(*session, uuid, result, info))
        return false;
    std::optional<std::size_t> taskColumn;
    for (std::size_t i = 0; i < info.size(); ++i) {
        const char* columnName = info[i].GetName();
        if (columnName != nullptr && std::strcmp(columnName, kScheduledTaskIdColumn) == 0) {
            taskColumn = i;
            break;
        }
    }
    const CVDBRow& row = result.front();
    if (!taskColumn || row.size() != info.size())
        return false;
    const CVDBField& field = row[*taskColumn];
    if (field.IsNull())
        return false;
    const CUUID task(field.GetUUID());
    if (task.IsNull())
        return false;
    display->DisplayDeployTask(parent, *server, task);
    return true;
}

const char* CUserTablesUtilities::GetScheduledTaskTableName()
{
    return kScheduledTaskTable;
}

const char* CUserTablesUtilities::GetScheduledTaskIdColumnName()
{
    return kScheduledTaskIdColumn;
}
