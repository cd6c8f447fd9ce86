#include "gui/serverdiff/tables/RQLTableDiff.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/utilities/KezDebug.h"
#include "gui/serverdiff/ServerDiffDefs.h"

#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <typeinfo>

namespace kez::serverdiff::tables {

namespace {

constexpr const wchar_t* kNullText = L"<NULL>";
constexpr const wchar_t* kAbsentText = L"N/A";
constexpr const wchar_t* kMissingText = L"missing";
constexpr COLORREF kInfoTextColor = 255;
constexpr std::int16_t kNoRow = 100;

void MarkDifferent(CRowColorable& row, std::uint32_t columnId)
{
    row.SetColor(CVListCtrlColor(kDifferenceColor, true), columnId, CVListCtrlColorInfo::kBackgroundColor);
}

template <class T> const T* ValueOf(const KezAD::ADBase& value)
{
    const AD<T>* typed = KezAD::ADCast<T>(&value);
    return typed != nullptr ? typed->Get() : nullptr;
}

std::wstring Count(std::uint64_t count)
{
    return std::to_wstring(count);
}

// The row identifier of a listed object: the UUID at the column after the result's.
const CUUID* RowIdentifier(const CRow& row, const CVDBResultInfo& info)
{
    const KezAD::ADBase* value = row.FindValue(static_cast<unsigned>(info.size() + 1));
    return value != nullptr && !value->IsNull() ? ValueOf<CUUID>(*value) : nullptr;
}

bool IsUserIdColumn(const CVDBColumnInfo& column)
{
    const char* table = column.GetNameTable();
    const char* name = column.GetName();
    return table != nullptr && name != nullptr && std::string(table) == "kez_UserSettings" &&
           std::string(name) == "UserID";
}

bool IsMissing(const CRow& row, std::uint32_t offset)
{
    return row.FindValue(offset + 1) == nullptr;
}

} // namespace

std::uint32_t FirstColumnId(bool left)
{
    return left ? 1 : 1 + kRightColumnOffset;
}

std::vector<SVListCtrlColumn> BuildColumnDefinitions(const CVDBResultInfo& info, bool left)
{
    std::vector<SVListCtrlColumn> columns;
    CUserTablesUtilities::FillColumnInfosFromRAZResultInfo(&columns, info, FirstColumnId(left),
                                                           KezAD::ADTexterNull(kNullText), kAbsentText);
    if (!columns.empty()) {
        SVListCtrlColumnADInfo& first = columns.front().m_ValueText;
        first.m_pNullTexter = std::make_unique<KezAD::ADTexterNull>(kMissingText);
        first.m_strMissingText = kMissingText;
    }
    SVListCtrlColumn uuid =
        SVListCtrlColumn::Plain(static_cast<std::int32_t>(info.size() + 1), L"UUID", 0, SVListCtrlColumn::kAlignRight,
                                true, KezAD::GetPlainTexter(), KezAD::GetPlainLesser());
    uuid.m_ValueText.m_strMissingText = kAbsentText;
    columns.push_back(std::move(uuid));
    return columns;
}

std::vector<SVListCtrlColumn> MoveColumnIds(const std::vector<SVListCtrlColumn>& columns, std::int32_t delta)
{
    std::vector<SVListCtrlColumn> moved = columns;
    for (std::size_t i = 0; i + 1 < moved.size(); ++i)
        moved[i].m_iId += delta;
    return moved;
}

std::vector<SVListCtrlColumn> BuildInfoColumns()
{
    std::vector<SVListCtrlColumn> columns;
    SVListCtrlColumn info =
        SVListCtrlColumn::Plain(1, L"Info", SVListCtrlColumn::kWidthFill, SVListCtrlColumn::kAlignLeft, true,
                                KezAD::GetPlainTexter(), KezAD::GetPlainLesser());
    info.m_ValueText.m_strMissingText = kAbsentText;
    columns.push_back(std::move(info));
    return columns;
}

CRowColorable* BuildInfoRow(const std::wstring& text)
{
    auto* row = new CRowColorable();
    row->InsertValue(1, new AD<std::wstring>(text));
    row->SetColor(CVListCtrlColor(kInfoTextColor, true), 0, CVListCtrlColorInfo::kTextColor);
    return row;
}

std::optional<bool> AreValuesEqual(const KezAD::ADBase& a, const KezAD::ADBase& b, std::uint32_t dataType)
{
    if (typeid(a) != typeid(b))
        return std::nullopt;
    switch (dataType) {
    case KezDbDB::eDataTypeFloat: {
        const auto* x = ValueOf<float>(a);
        const auto* y = ValueOf<float>(b);
        if (x == nullptr || y == nullptr)
            return std::nullopt;
        return !std::isnan(*x) && !std::isnan(*y) && *x == *y;
    }
    case KezDbDB::eDataTypeDouble: {
        const auto* x = ValueOf<double>(a);
        const auto* y = ValueOf<double>(b);
        if (x == nullptr || y == nullptr)
            return std::nullopt;
        return !std::isnan(*x) && !std::isnan(*y) && *x == *y;
    }
    case KezDbDB::eDataTypeShort:
    case KezDbDB::eDataTypeLong:
    case KezDbDB::eDataTypeText:
    case KezDbDB::eDataTypeUUID:
    case KezDbDB::eDataTypeTime:
    case KezDbDB::eDataTypeInt64:
        return a.IsEqual(b);
    default:
        return std::nullopt;
    }
}

CRowColorable* ComparePair(const std::vector<CVDBField>& fields, const CRow* stored, const CVDBResultInfo& info,
                           bool thisIsRight, bool showDifferences, const UserIdDiffers& userIdDiffers,
                           std::uint32_t uuidColumnId)
{
    auto row = std::make_unique<CRowColorable>();
    const std::uint32_t current = thisIsRight ? kRightColumnOffset : 0;
    const std::uint32_t other = thisIsRight ? 0 : kRightColumnOffset;
    bool differs = false;
    const std::size_t n = std::min(info.size(), fields.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto id = static_cast<std::uint32_t>(i + 1);
        const CVDBColumnInfo& column = info[i];
        const KezAD::ADBase* storedValue = stored != nullptr ? stored->FindValue(id) : nullptr;
        if (storedValue == nullptr) {
            CUserTablesUtilities::SetColumnInRowFromRAZField(row.get(), fields[i], column, current + id);
            continue;
        }
        const KezAD::ADBase* otherValue =
            CUserTablesUtilities::AddColumnInRowFromValue(row.get(), storedValue, column, other + id);
        if (otherValue == nullptr && !storedValue->IsNull())
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"ServerDiff\\ServerDiffRQLTypeBaseFrame", true);
        // The current field as a value of the column's class, in a scratch row.
        CRow scratch;
        const KezAD::ADBase* currentValue =
            fields[i].IsNull()
                ? nullptr
                : CUserTablesUtilities::SetColumnInRowFromRAZField(&scratch, fields[i], column, current + id);
        const bool storedNull = otherValue == nullptr || otherValue->IsNull();
        const bool currentNull = currentValue == nullptr || currentValue->IsNull();
        bool equal = true;
        if (storedNull != currentNull) {
            equal = false;
        } else if (!storedNull) {
            std::optional<bool> same;
            if (i == 0 && userIdDiffers && IsUserIdColumn(column)) {
                if (const std::optional<bool> names = userIdDiffers(*otherValue, *currentValue, thisIsRight))
                    same = !*names;
            }
            if (!same)
                same = AreValuesEqual(*otherValue, *currentValue, static_cast<std::uint32_t>(column.GetDataType()));
            if (!same)
                return nullptr; // a type that is not compared: no list row
            equal = *same;
        }
        if (equal) {
            if (otherValue != nullptr)
                row->SetOrAddValue(current + id, *otherValue);
            else
                CUserTablesUtilities::SetColumnInRowFromRAZField(row.get(), fields[i], column, current + id);
        } else {
            differs = true;
            MarkDifferent(*row, current + id);
            MarkDifferent(*row, other + id);
            CUserTablesUtilities::SetColumnInRowFromRAZField(row.get(), fields[i], column, current + id);
        }
    }
    if (differs != showDifferences)
        return nullptr;
    if (!fields.empty())
        row->SetOrAddValue(uuidColumnId, AD<CUUID>(fields.front().GetUUIDRow()));
    return row.release();
}

CRowColorable* BuildOneSidedRow(const CRow& stored, bool storedIsRight, const CUUID& key, std::uint32_t uuidColumnId)
{
    auto* row = new CRowColorable();
    const std::uint32_t offset = storedIsRight ? kRightColumnOffset : 0;
    for (const auto& [id, value] : stored) {
        if (value != nullptr)
            row->InsertValue(id + offset, value->Clone());
    }
    MarkDifferent(*row, storedIsRight ? 1 : 1 + kRightColumnOffset);
    row->SetOrAddValue(uuidColumnId, AD<CUUID>(key));
    return row;
}

CRQLRowMatcher::~CRQLRowMatcher()
{
    Clear();
}

CRowColorable* CRQLRowMatcher::Process(const std::vector<CVDBField>& fields, bool isRight, const CVDBResultInfo& info,
                                       const SOptions& options, bool lock, bool& failed)
{
    failed = false;
    if (fields.empty())
        return nullptr;
    const CUUID key = fields.front().GetUUIDRow();
    std::optional<CVLightLockGuard> guard;
    if (lock)
        guard.emplace(m_lock);
    const auto found = m_map.find(key);
    if (found != m_map.end()) {
        CRow* mine = isRight ? found->second.second : found->second.first;
        CRow* other = isRight ? found->second.first : found->second.second;
        if (mine != nullptr || other == nullptr)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"ServerDiff\\ServerDiffRQLTypeBaseFrame", true);
        CRowColorable* listed = nullptr;
        if (!options.showOnlyMissing)
            listed = ComparePair(fields, other, info, isRight, options.showDifferences, options.userIdDiffers,
                                 options.uuidColumnId);
        delete found->second.first;
        delete found->second.second;
        m_map.erase(found);
        return listed;
    }
    auto* stored = new (std::nothrow) CRow();
    if (stored == nullptr) {
        failed = true;
        return nullptr;
    }
    CUserTablesUtilities::SetColumnsInRowFromRAZFieldsByIndex(stored, fields, info, 1);
    m_map.emplace(key, isRight ? std::pair<CRow*, CRow*>{nullptr, stored} : std::pair<CRow*, CRow*>{stored, nullptr});
    return nullptr;
}

std::vector<CRowColorable*>
CRQLRowMatcher::TakeUnmatched(const SOptions& options, const std::function<bool()>& stop,
                              const std::function<void(std::size_t done, std::size_t count)>& progress)
{
    std::vector<CRowColorable*> rows;
    CVLightLockGuard guard(m_lock);
    const std::size_t count = m_map.size();
    std::size_t done = 0;
    for (auto& [key, pair] : m_map) {
        if ((stop && stop()) || (pair.first == nullptr) == (pair.second == nullptr))
            break;
        const bool right = pair.second != nullptr;
        if (options.showDifferences)
            rows.push_back(BuildOneSidedRow(right ? *pair.second : *pair.first, right, key, options.uuidColumnId));
        delete pair.first;
        delete pair.second;
        pair = {nullptr, nullptr};
        ++done;
        if (progress)
            progress(done, count);
    }
    for (auto& [key, pair] : m_map) {
        delete pair.first;
        delete pair.second;
    }
    m_map.clear();
    return rows;
}

void CRQLRowMatcher::Clear()
{
    CVLightLockGuard guard(m_lock);
    for (auto& [key, pair] : m_map) {
        delete pair.first;
        delete pair.second;
    }
    m_map.clear();
}

std::size_t CRQLRowMatcher::Size()
{
    CVLightLockGuard guard(m_lock);
    return m_map.size();
}

std::string BuildRepStatement(const CUUID& row, const std::string& columns, const std::string& values,
                              const std::string& table)
{
    return "RQL REP #0#, '', {" + row.ToString(CUUID::uuidFmt) + "} $ INSERT " + columns + " INTO [" + table +
           "] VALUES (" + values + ")";
}

std::string BuildSetStatement(const CUUID& column, const CUUID& row, const std::string& literal)
{
    return "RQL SET {" + column.ToString(CUUID::uuidFmt) + "}.{" + row.ToString(CUUID::uuidFmt) + "} = " + literal;
}

std::string BuildDeleteStatement(const CUUID& firstColumn, const CUUID& row)
{
    return "RQL DEL {" + firstColumn.ToString(CUUID::uuidFmt) + "}.{" + row.ToString(CUUID::uuidFmt) + "}";
}

bool ExecuteAndJudge(CVDBEngine& engine, const std::string& statement)
{
    const int result = engine.ExecuteRQLStatement(statement.c_str(), nullptr);
    if (!engine.Proceed())
        return result != -1;
    CVDBResult answer;
    if (engine.GetDBResult(answer, 10, 30000, nullptr, nullptr, false, false) >= 0)
        return true;
    const CKezDbI* session = engine.Session();
    const int detail = session != nullptr ? session->GetLastError(4) : -1;
    return !(detail < 0 || detail == kNoRow);
}

ECopyOutcome CopyListedRow(CVDBEngine& target, const CRow& listRow, const CVDBResultInfo& info,
                           std::uint32_t sourceOffset, std::uint32_t targetOffset, const std::string& table,
                           const std::function<bool(CRow&)>& prepare, std::vector<std::string>* sent)
{
    std::unique_ptr<CRow> copy(listRow.Clone());
    if (!copy)
        return ECopyOutcome::stop;
    if (IsMissing(*copy, sourceOffset))
        return ECopyOutcome::missing;
    const CUUID* identifier = RowIdentifier(*copy, info);
    if (identifier == nullptr)
        return ECopyOutcome::stop;
    const CUUID row = *identifier;
    if (prepare && !prepare(*copy))
        return ECopyOutcome::notUpdated;
    const auto send = [&](const std::string& statement) {
        if (sent != nullptr)
            sent->push_back(statement);
        return ExecuteAndJudge(target, statement);
    };

    if (IsMissing(*copy, targetOffset)) {
        const std::string values = CUserTablesUtilities::RowValuesToRQLLiterals(copy.get(), info, sourceOffset + 1);
        const std::string columns = CUserTablesUtilities::GetBracketedColumnNames(info);
        if (values.empty() || columns.empty() || table.empty() || table.find(']') != std::string::npos)
            return ECopyOutcome::notCopied;
        return send(BuildRepStatement(row, columns, values, table)) ? ECopyOutcome::copied : ECopyOutcome::notCopied;
    }

    bool failed = false;
    for (std::size_t j = 0; j < info.size(); ++j) {
        const auto id = static_cast<std::uint32_t>(j + 1);
        const KezAD::ADBase* source = copy->FindValue(sourceOffset + id);
        const KezAD::ADBase* existing = copy->FindValue(targetOffset + id);
        if (source == nullptr || existing == nullptr)
            return ECopyOutcome::stop;
        if (KezAD::IsEqual(source, existing))
            continue;
        const std::string literal =
            CUserTablesUtilities::ValueToRQLLiteral(source, static_cast<std::uint32_t>(info[j].GetDataType()));
        if (literal.empty() || !send(BuildSetStatement(info[j].GetUUID(), row, literal)))
            failed = true;
    }
    return failed ? ECopyOutcome::notUpdated : ECopyOutcome::updated;
}

EDeleteOutcome DeleteListedRow(CVDBEngine& engine, const CRow& listRow, const CVDBResultInfo& info,
                               std::uint32_t offset, std::vector<std::string>* sent)
{
    if (IsMissing(listRow, offset))
        return EDeleteOutcome::missing;
    const CUUID* row = RowIdentifier(listRow, info);
    if (row == nullptr || info.empty())
        return EDeleteOutcome::stop;
    const std::string statement = BuildDeleteStatement(info.front().GetUUID(), *row);
    if (sent != nullptr)
        sent->push_back(statement);
    return ExecuteAndJudge(engine, statement) ? EDeleteOutcome::deleted : EDeleteOutcome::notDeleted;
}

std::wstring CopyQuestion(std::uint64_t count, const std::wstring& targetName)
{
    std::wstring text = L"You selected " + Count(count) + (count == 1 ? L" object" : L" objects") + L" to DDC";
    if (!targetName.empty())
        text += L" to '" + targetName + L"'";
    text += L".\n\nAre you sure you want to do so?";
    if (count > 20)
        text += L"\n\nNote:\nDepending on the amount of objects you want to DDC and on the quality of the "
                L"connections to the Kez Quozens this can take some time.\nPlease stay patient.\n\nYou will get a "
                L"message when DDC has finished.";
    return text;
}

std::wstring CopySummary(const SCopyCounts& counts, const std::wstring& targetName)
{
    std::wstring text =
        L"DDC" + (targetName.empty() ? std::wstring() : L" to '" + targetName + L"'") + L" finished.\n\nDetails:";
    if (counts.copied != 0)
        text += L"\n" + Count(counts.copied) + L" object" + (counts.copied == 1 ? L" was" : L"s were") +
                L" copied successfully.";
    if (counts.notCopied != 0)
        text += L"\n" + Count(counts.notCopied) + (counts.notCopied == 1 ? L" object" : L" objects") +
                L" could not be copied.";
    if (counts.updated != 0)
        text += L"\n" + Count(counts.updated) + L" object" + (counts.updated == 1 ? L" was" : L"s were") +
                L" updated successfully - No differences anymore.";
    if (counts.notUpdated != 0)
        text += L"\n" + Count(counts.notUpdated) + (counts.notUpdated == 1 ? L" object" : L" objects") +
                L" could not be updated completely - There is still at least one difference.";
    if (counts.copied == 0 && counts.notCopied == 0 && counts.updated == 0 && counts.notUpdated == 0)
        text += L"\nNo objects were copied.";
    if (counts.missing != 0)
        text += L"\n\nNote:\nYour selection contained " + Count(counts.missing) + L" missing object" +
                (counts.missing == 1 ? L".\nIt was" : L"s.\nThey were") + L" not processed.";
    text += L"\n\nHint:\nCompare the Kez Quozens again to see the updated results.";
    return text;
}

std::wstring DeleteQuestion(std::uint64_t count, const std::wstring& serverName)
{
    std::wstring text = L"You selected " + Count(count) + L" object" + (count > 1 ? L"s" : L"") + L" to delete";
    if (!serverName.empty())
        text += L" from '" + serverName + L"'";
    text += L".\n\nAre you sure you want to do so?";
    if (count > 20)
        text += L".\n\nNote:\nDepending on the amount of objects you want to delete\nand on the quality of the "
                L"connection to the Kez Quozen\nthis can take some time.\nPlease stay patient.\nYou will get a "
                L"message when deleting has finished.";
    return text;
}

std::wstring DeleteSummary(const SDeleteCounts& counts, const std::wstring& serverName)
{
    std::wstring text =
        L"Delete" + (serverName.empty() ? std::wstring() : L" from '" + serverName + L"'") + L" finished.\n\nDetails:";
    if (counts.deleted != 0)
        text += L"\n" + Count(counts.deleted) + L" object" + (counts.deleted == 1 ? L" was" : L"s were") +
                L" deleted successfully.";
    if (counts.notDeleted != 0)
        text += L"\n" + Count(counts.notDeleted) + L" object" + (counts.notDeleted == 1 ? L"" : L"s") +
                L" could not be deleted.";
    if (counts.deleted == 0 && counts.notDeleted == 0)
        text += L"\nNo objects were deleted.";
    if (counts.missing != 0)
        text += L"\n\nNote:\nYour selection contained " + Count(counts.missing) + L" missing object" +
                (counts.missing == 1 ? L"" : L"s") + L".\n" + (counts.missing == 1 ? L"It was" : L"They were") +
                L" not processed.";
    text += L"\n\nHint:\nCompare the Kez Quozens again to see the updated results.";
    return text;
}

} // namespace kez::serverdiff::tables
