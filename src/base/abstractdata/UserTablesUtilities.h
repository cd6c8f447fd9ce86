#pragma once

// Static operations between the client library's query results and rows and statement texts:
// filling row columns from result fields, list column definitions for result columns, RQL
// literals and the two look-ups of an object or scheduled task by UUID.
//
// Value classes by data type (storage 0 unless the column's description chooses another):
//   1 AD<short> (3: AD<unsigned short>)    2 AD<long> (4: AD<unsigned long>)
//   3 AD<float>   4 AD<double>              5 AD<std::wstring> (1: AD<std::string>, UTF-8)
//   6 AD<CUUID>   7 AD<CTimeVQZA>           9 AD<__int64> (5: AD<unsigned long>)
// long is 64 bits here, so types 2 and 9 share a value class; a type-2 column still holds
// only what a 32-bit field gives, and its unsigned form the same 32 bits.
//
// Every literal and statement text is UTF-8. A builder that cannot make a proper literal
// answers an empty text, and its caller sends no statement.

#include "base/abstractdata/AD.h"
#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/abstractdata/UserTableColumnDescription.h"
#include "base/abstractdata/VListCtrlColumn.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VDBConstants.h"

#include <cstdint>
#include <string>
#include <vector>

class CKezDbI;
class CKezDbServerBase;
class CRow;
class CVDBColumnInfo;
class CVDBField;
class CVDBFieldBase;
class CVDBResult;
class CVDBResultInfo;
class CWnd;

class CUserTablesUtilities
{
public:
    // Statement engines of the look-ups wait this long for the server.
    static constexpr std::uint32_t kStatementTimeoutMs = 30000;

    // ---- Filling rows ----

    // Sets or adds one column from a field typed by its column info and, when given, checked
    // against the column's description (same type, NULL only where allowed, storage choice).
    // The row's value for the column, or null (row unchanged) when the value cannot be taken.
    static KezAD::ADBase* SetColumnInRowFromRAZField(CRow* row, const CVDBFieldBase& field,
                                                     const CVDBColumnInfo& columnInfo, std::uint32_t columnId,
                                                     const SUserTableColumnDescription* description = nullptr,
                                                     bool* changed = nullptr);
    // Every field whose column UUID the row's description knows; nothing when the vectors are
    // empty or differ in length.
    static void SetColumnsInRowFromRAZFields(CRowUserTablesGeneric* row, const std::vector<CVDBField>& fields,
                                             const std::vector<CVDBColumnInfo>& columns);
    // A single changed value found by its column UUID; true when it was added or changed.
    static bool SetOrAddColumnInRowFromRAZField(CRowUserTablesGeneric* row, const CVDBFieldBase& field,
                                                const CVDBColumnInfo& columnInfo, std::uint32_t* columnId = nullptr);
    // Rows without a description: column id = first id + position.
    static KezAD::ADBase* SetColumnInRowFromRAZFieldByIndex(CRow* row, const std::vector<CVDBField>& fields,
                                                            const std::vector<CVDBColumnInfo>& columns,
                                                            std::size_t index, std::uint32_t firstColumnId);
    static void SetColumnsInRowFromRAZFieldsByIndex(CRow* row, const std::vector<CVDBField>& fields,
                                                    const std::vector<CVDBColumnInfo>& columns,
                                                    std::uint32_t firstColumnId);
    // Copies a value (null: a null value) of the column info's type into the row when the row
    // lacks the column; an existing column is kept. The row's value for the column, or null.
    static KezAD::ADBase* AddColumnInRowFromValue(CRow* row, const KezAD::ADBase* value,
                                                  const CVDBColumnInfo& columnInfo, std::uint32_t columnId);

    // ---- List columns ----

    static void FillColumnInfoFromRAZColumnInfo(const CVDBColumnInfo& columnInfo, std::uint32_t columnId, bool isJoin,
                                                SVListCtrlColumn& column, const KezAD::ADTexterNullBase& nullTexter,
                                                const std::wstring& nullText);
    static void FillColumnInfosFromRAZResultInfo(std::vector<SVListCtrlColumn>* columns,
                                                 const CVDBResultInfo& resultInfo, std::uint32_t firstColumnId,
                                                 const KezAD::ADTexterNullBase& nullTexter,
                                                 const std::wstring& nullText);

    // ---- Literals and statement fragments ----

    // "NULL" for no value; empty for an unsupported type or a value of another class.
    static std::string ValueToRQLLiteral(const KezAD::ADBase* value, std::uint32_t dataType);
    // "#" + the seconds, at least 10 digits + "#".
    static std::string TimeToRQLLiteral(const CTimeVQZA& time);
    // Doubles every "'" in place; the number doubled.
    static std::size_t EscapeSingleQuotes(std::string& text);
    // "[a], [b]"; empty for no columns and when a name is missing or holds "]", which would end
    // the bracket early and let the rest of the name become statement text.
    static std::string GetBracketedColumnNames(const std::vector<CVDBColumnInfo>& columns);
    // The literals of the row's values for first id + position, joined by ", "; empty when a
    // value is missing or cannot be rendered, or the row has fewer values than columns.
    static std::string RowValuesToRQLLiterals(const CRow* row, const std::vector<CVDBColumnInfo>& columns,
                                              std::uint32_t firstColumnId);
    // Exactly one valid row of exactly one field, as the result info also says.
    static bool IsSingleFieldResult(const CVDBResultInfo& resultInfo, const CVDBResult& result);
    // Whether literal is one literal of the data type in the form ValueToRQLLiteral writes
    // (integers and times also unpadded or signed, floats also without a fraction).
    static bool IsRQLLiteralOfType(const std::string& literal, std::uint32_t dataType);

    // ---- Statements ----

    // Runs a write statement on the session; a pending "no row" or a failed fetch counts as a
    // failure, and the session's error then goes to error.
    static bool ExecuteWrite(const CKezDbI& session, const std::string& statement, CVDBConstants::DBERROR& error);

    // ---- Look-ups by UUID ----

    // An object of the file pool, or a row of the scheduled-task table.
    static bool ExistsObjectOrTask(const CKezDbI* server, const CUUID& uuid);
    // Opens the properties of an object of the file pool or of a scheduled task through the
    // installed server view and display (UserTablesPropertiesDisplay.h); false when neither is
    // installed or the UUID names nothing that can be shown.
    static bool DisplayPropertiesOfUUID(const CKezDbServerBase* server, const CUUID& uuid, CWnd* parent);

    // The scheduled-task table and the name of its task UUID column, as the look-ups compare.
    static const char* GetScheduledTaskTableName();
    static const char* GetScheduledTaskIdColumnName();
};
