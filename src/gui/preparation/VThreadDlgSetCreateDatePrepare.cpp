/*
 * Runs the base walk for the date dialog and picks the enumeration mask from the date kind set
 * there.
 */
#include "gui/preparation/VThreadDlgSetCreateDatePrepare.h"

#include "base/platform/win/Messages.h"
#include "gui/preparation/DlgCreateDatePrep.h"

const UINT CVThreadDlgSetCreateDatePrepare::m_iMsg =
    ::RegisterWindowMessageW(L"CVThreadDlgSetCreateDatePrepare::m_iMsg");

CVThreadDlgSetCreateDatePrepare::CVThreadDlgSetCreateDatePrepare(CDlgCreateDatePrep* dialog)
    : CVThreadDlgPreparationBase(dialog, "DlgSetCreateModifyDatePrepare-"), m_pDateDialog(dialog)
{
}

CVThreadDlgSetCreateDatePrepare::~CVThreadDlgSetCreateDatePrepare()
{
    // Ends the thread before m_pDateDialog and the GetEnumRequest override go away.
    StopAndWait();
}

std::uint32_t CVThreadDlgSetCreateDatePrepare::GetEnumRequest() const
{
    const SCreateDateSettings* settings = m_pDateDialog ? m_pDateDialog->GetSettings() : nullptr;
    // Only eDateKindModified gives 0x406; another kind, no settings or a null dialog gives 0x206.
    return settings && settings->dateKind == SCreateDateSettings::eDateKindModified ? kEnumRequestModified
                                                                                    : kEnumRequestCreated;
}
