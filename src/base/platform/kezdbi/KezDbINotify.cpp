#include "base/platform/kezdbi/KezDbI.h"

bool CKezDbI::SetNotifyDelayed(bool delayed)
{
    m_notifyHold.SetHeld(delayed);
    return true;
}

bool CKezDbI::IsNotifyDelayed() const
{
    return m_notifyHold.IsHeld();
}
