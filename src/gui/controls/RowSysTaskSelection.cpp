#include "base/abstractdata/RowSysTask.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/ListViewDefs.h"

#include <cstdint>

bool CRowSysTask::FillVectorOfpRowSysTaskSelected(CVListCtrl& list, std::vector<CRowSysTask*>& tasks)
{
    tasks.clear();
    int item = list.GetNextItem(-1, LVNI_SELECTED);
    if (item < 0)
        return false;
    for (; item >= 0; item = list.GetNextItem(item, LVNI_SELECTED)) {
        auto* task = dynamic_cast<CRowSysTask*>(list.GetRowAt(static_cast<std::uint64_t>(item)));
        if (!task)
            return false;
        tasks.push_back(task);
    }
    return true;
}
