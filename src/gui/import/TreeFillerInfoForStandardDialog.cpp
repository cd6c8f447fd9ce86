#include "gui/import/TreeFillerInfoForStandardDialog.h"

void CTreeFillerInfoForStandardDialog::Notify(ETreeFillerInfo /*kind*/, const STreeItemData& /*record*/) {}

void CTreeFillerInfoForStandardDialog::SetProgressBar(CProgressCtrl* bar)
{
    m_pProgress = bar;
}
