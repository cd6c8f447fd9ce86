/*
 * Moves keyword rows through an archive and creates them from the keyword table of a server.
 * Serialize writes a count followed by pairs of column id and value, and its reading half rebuilds
 * the columns from them, so both halves must agree on ids, order and widths. GetKeywords runs the
 * enumeration with AcceptKeyword as its callback; the caller's parameter struct travels through
 * the untyped user pointer and carries both the filters and the results.
 */
#include "base/abstractdata/RowKeyword.h"

#include "base/abstractdata/ADHoldsValueType.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/platform/win/Archive.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

#include <limits>

namespace {

// Built with the other static key descriptions while the program starts.
[[maybe_unused]] const CUniqueKeyOfRow& g_rowKeywordKey = CRowKeywordPrimaryKey::GetKey();

// Whether the stream can carry this column: its id is one a reader knows and its
// holder is of that id's type. Anything else would be misread on the other side.
bool IsStreamable(unsigned int columnId, const KezAD::ADBase& holder)
{
    // The static casts in Serialize rely on this type check, so a new column needs a case here as
    // well as in both of its switches.
    switch (columnId) {
    case CRowKeyword::eColKeywordId:
        return KezAD::ADHoldsValueType<unsigned short>(holder);
    case CRowKeyword::eColKeyword:
        return KezAD::ADHoldsValueType<std::wstring>(holder);
    case CRowKeyword::eColObjectCount:
        return KezAD::ADHoldsValueType<unsigned long>(holder);
    default:
        return false;
    }
}

} // namespace

// One key description serves all keyword rows. It is built on the first call, which the
// namespace-level reference above triggers during start-up.
const CRowKeywordPrimaryKey::CKey& CRowKeywordPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

CRowKeywordPrimaryKey::CRowKeywordPrimaryKey(const unsigned short& keywordId)
{
    AddColumn(1, keywordId);
}

void CRowKeyword::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Null values are left out; so is what the stream cannot carry, reported.
        DWORD count = 0;
        // The count precedes the pairs in the stream, so the columns are walked twice. A row with
        // id, text and a null object count writes 2, and the reader gets a row without the third
        // column.
        for (std::size_t i = 0; i < GetColumnCount(); ++i) {
            const KezAD::ADBase* holder = GetValueAt(i);
            if (!holder || holder->IsNull())
                continue;
            if (IsStreamable(GetColumnIdAt(i), *holder))
                ++count;
            else
                KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        }
        ar << count;
        for (std::size_t i = 0; i < GetColumnCount(); ++i) {
            const unsigned int id = GetColumnIdAt(i);
            const KezAD::ADBase* holder = GetValueAt(i);
            // Must skip exactly what the counting loop skipped, or the reader would take too few
            // or too many pairs.
            if (!holder || holder->IsNull() || !IsStreamable(id, *holder))
                continue;
            ar << static_cast<DWORD>(id);
            switch (id) {
            case eColKeywordId:
                ar << static_cast<WORD>(*static_cast<const AD<unsigned short>*>(holder)->Get());
                break;
            case eColKeyword: {
                std::wstring text;
                ar << KezAD::GetText(holder, text);
                break;
            }
            case eColObjectCount: {
                // 32 bits on the wire; a count beyond that is written as the largest.
                const unsigned long value = *static_cast<const AD<unsigned long>*>(holder)->Get();
                constexpr unsigned long kMax = std::numeric_limits<DWORD>::max();
                // Where unsigned long has 64 bits, a bare cast would turn 4294967296 into 0;
                // clamping gives 4294967295.
                ar << static_cast<DWORD>(value > kMax ? kMax : value);
                break;
            }
            default:
                break;
            }
        }
        return;
    }

    // Drops the key column too, so the row has no keyword id until the stream supplies one.
    // Starting empty also matters because the adds below leave an existing column unchanged.
    RemoveAll();
    DWORD count = 0;
    ar >> count;
    for (DWORD i = 0; i < count; ++i) {
        DWORD id = 0;
        ar >> id;
        switch (id) {
        case eColKeywordId: {
            WORD value = 0;
            ar >> value;
            AddColumn(eColKeywordId, static_cast<unsigned short>(value));
            break;
        }
        case eColKeyword: {
            std::wstring text;
            ar >> text;
            InsertKeyword(text);
            break;
        }
        case eColObjectCount: {
            DWORD value = 0;
            ar >> value;
            InsertObjectCount(value);
            break;
        }
        default:
            // Nothing is read for it; only the stream's first such id is reported.
            if (ar.FirstReport())
                KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
            break;
        }
    }
}

namespace {

// Returns true on every path, so a null or filtered keyword is passed over without being signalled
// to the enumeration.
bool AcceptKeyword(const CVKeywordCBInfo* keyword, void* userData)
{
    auto& params = *static_cast<CRowKeyword::SGetKeywordsParams*>(userData);
    if (keyword == nullptr)
        return true;
    // Narrowed to the width of the key column, which is also the element type of both id sets.
    const auto id = static_cast<unsigned short>(keyword->GetId());
    // Recorded ahead of the filters; further down, unassigned and excluded keywords would be
    // missing from the set.
    if (params.seenIds != nullptr)
        params.seenIds->insert(id);
    if (params.onlyAssigned && keyword->GetObjectCount() == 0)
        return true;
    if (params.excludedIds != nullptr && params.excludedIds->count(id) != 0)
        return true;
    // The name is converted only after the cheaper tests on count and id have passed.
    const std::wstring text = kez::utils::FromUtf8(keyword->GetName());
    if (params.excludedNames != nullptr && params.excludedNames->count(text) != 0)
        return true;
    // A caller may leave rows null to collect just the seen ids.
    if (params.rows == nullptr)
        return true;
    auto* row = new CRowKeyword(id);
    row->InsertKeyword(text);
    row->InsertObjectCount(keyword->GetObjectCount());
    // The row is handed over as a raw pointer that the caller has to delete.
    params.rows->push_back(row);
    return true;
}

} // namespace

void CRowKeyword::GetKeywords(SGetKeywordsParams& params)
{
    // A filled container is only reported; the enumeration still runs and appends behind the
    // existing rows.
    if (params.expectEmpty && params.rows != nullptr && !params.rows->empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    // Returns ahead of the clearing below, so without a database seenIds keeps its earlier
    // content.
    if (params.db == nullptr)
        return;
    if (params.seenIds != nullptr)
        params.seenIds->clear();
    const CVDBKeywordTable table(params.db);
    const std::string filter = kez::utils::ToUtf8(params.filter);
    table.EnumKeyword(&AcceptKeyword, filter.c_str(), &params);
}
