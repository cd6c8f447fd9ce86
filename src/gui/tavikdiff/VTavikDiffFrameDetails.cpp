// How the window shows a table's entries: the differences tab of a details result.

#include "base/abstractdata/AD.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/tavikdiff/VTavikDiffDifferencesFrame.h"
#include "gui/tavikdiff/VTavikDiffDifferencesView.h"
#include "gui/tavikdiff/VTavikDiffFrame.h"
#include "gui/tavikdiff/VTavikDiffThread.h"

#include <memory>
#include <new>

namespace {

constexpr const wchar_t* kNullText = L"<NULL>";
constexpr const wchar_t* kMissingText = L"missing";
// Field i of a row belongs to column id 1 + i, so the first field goes to column 1. Setup and
// filling must both count from here. No column has id 0; a missing row passes 0 when it is
// coloured.
constexpr std::uint32_t kFirstColumnId = 1;

CVListCtrl* SideList(CVTavikDiffDifferencesFrame& frame, bool left)
{
    CVTavikDiffDifferencesView* view = frame.GetView(left);
    return view != nullptr ? &view->GetList() : nullptr;
}

} // namespace

void CVTavikDiffFrame::ShowTableDetails(const STavikDiffResult& result)
{
    const std::vector<CVDBColumnInfo>& leftColumns = result.leftDetails.columns;
    const std::vector<CVDBColumnInfo>& rightColumns = result.rightDetails.columns;
    // A result without columns on either side leaves the tabs as they are. One side may be empty,
    // and the other then supplies the columns for both lists.
    if (leftColumns.empty() && rightColumns.empty())
        return;
    CVTavikDiffView* view = GetDiffView();
    if (view == nullptr)
        return;
    const bool differencesOnly = result.action == CVTavikDiffThread::eActionDifferences;
    CVTavikDiffDifferencesFrame* frame =
        view->GetOrCreateDifferencesFrame(result.tableId, differencesOnly, result.tableName);
    if (frame == nullptr)
        return;
    // Both lists get the same column set, so that they line up. The columns must be set before the
    // rows are filled, because the rows address their cells by the ids assigned there.
    const std::vector<CVDBColumnInfo>& columns = leftColumns.empty() ? rightColumns : leftColumns;
    SetupDifferenceColumns(*frame, columns, true);
    SetupDifferenceColumns(*frame, columns, false);
    FillDifferenceRows(*frame, result.leftDetails, true);
    FillDifferenceRows(*frame, result.rightDetails, false);
}

void CVTavikDiffFrame::SetupDifferenceColumns(CVTavikDiffDifferencesFrame& frame,
                                              const std::vector<CVDBColumnInfo>& columns, bool left)
{
    CVListCtrl* list = SideList(frame, left);
    if (list == nullptr)
        return;
    CVDBResultInfo info;
    info.assign(columns.begin(), columns.end());
    // A row one server lacks has no values: its cells show the missing text, "missing" in
    // the first column and "<NULL>" in the others, like a null value.
    std::vector<SVListCtrlColumn> definitions;
    CUserTablesUtilities::FillColumnInfosFromRAZResultInfo(&definitions, info, kFirstColumnId,
                                                           KezAD::ADTexterNull(kNullText), kNullText);
    // The first column gets its own texts after the general ones were applied to the whole set.
    // Without columns there is no front element to touch.
    if (!definitions.empty()) {
        SVListCtrlColumnADInfo& first = definitions.front().m_ValueText;
        first.m_pNullTexter = std::make_unique<KezAD::ADTexterNull>(kMissingText);
        first.m_strMissingText = kMissingText;
    }
    CVListCtrl::ColumnDefinitions ordered;
    ordered.reserve(definitions.size());
    for (SVListCtrlColumn& definition : definitions)
        ordered.emplace_back(definition.m_iId, std::move(definition));
    // The definitions are stored first, then the displayed columns are dropped and rebuilt from
    // them. A frame that is reused for a second result thus doesn't keep columns of the first one.
    list->SetColumns(ordered);
    list->RemoveAllColumns();
    for (const auto& [id, definition] : list->GetColumnDefinitions())
        list->DisplayColumn(id, false);
}

void CVTavikDiffFrame::FillDifferenceRows(CVTavikDiffDifferencesFrame& frame,
                                          const KezQZTavikDiff::CDBTableDetails& details, bool left)
{
    CVListCtrl* list = SideList(frame, left);
    if (list == nullptr)
        return;
    // The rows are replaced, not merged, since the frame may be a reused tab. Redrawing is off
    // while rows are added and comes back on at the end, so each path out of the loop must reach
    // the lines after it.
    list->DeleteAllRows(false, false);
    list->SetRedraw(FALSE);
    const std::vector<CVDBColumnInfo>& columns = details.columns;
    for (const auto& [rowId, entry] : details.rows) {
        auto* row = new (std::nothrow) CRowColorable();
        if (row == nullptr)
            break;
        // A missing row keeps its place in the list but gets no cell values, so the columns'
        // missing texts show. Its colour is set for id 0 instead of a single column.
        if (entry.state == KezQZTavikDiff::eRowMissing) {
            row->SetColor(CVListCtrlColor(kez::tavikdiff::kColorMissingRow, true), 0,
                          CVListCtrlColorInfo::kBackgroundColor);
        } else {
            // Looked up once per row. The end iterator is dereferenced in the loop below only if
            // differs is true, which needs both the state and a found entry.
            const auto differing = details.differingColumns.find(rowId);
            const bool differs =
                entry.state == KezQZTavikDiff::eRowDiffers && differing != details.differingColumns.end();
            // Stops at the shorter of the two: with five columns and three fields, the ids 1 to 3
            // are filled and 4 and 5 stay without a value.
            for (std::size_t i = 0; i < columns.size() && i < entry.fields.size(); ++i) {
                const auto columnId = static_cast<std::uint32_t>(kFirstColumnId + i);
                CUserTablesUtilities::SetColumnInRowFromRAZField(row, entry.fields[i], columns[i], columnId);
                if (differs && differing->second.count(columns[i].GetUUID()) != 0)
                    row->SetColor(CVListCtrlColor(kez::tavikdiff::kColorDiffers, true), columnId,
                                  CVListCtrlColorInfo::kBackgroundColor);
            }
        }
        // The list takes the row when AddRow succeeds. A refused row still belongs to this method
        // and has to be deleted here.
        if (!list->AddRow(row, false))
            delete row;
    }
    // The count is set once after the rows are in, not once per row.
    list->SetItemCountEx(static_cast<int>(list->GetRowCount()), LVSICF_NOINVALIDATEALL);
    list->AutoSizeColumns(-1, false);
    list->SetRedraw(TRUE);
}
