#include "base/abstractdata/VListCtrlColorInfo.h"

void CVListCtrlColorInfo::SetColor(const CVListCtrlColor& color, int kind)
{
    SetOrAddColumn<CRow>(static_cast<unsigned int>(kind), color);
}

const CRow* CVListCtrlColorInfo::GetColor(int kind) const
{
    const AD<CRow>* holder = GetColumnHolder<CRow>(static_cast<unsigned int>(kind));
    return holder ? holder->Get() : nullptr;
}
