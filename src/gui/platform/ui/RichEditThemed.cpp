#include "gui/platform/ui/RichEditThemed.h"

#include "gui/platform/ui/RichEditCtrl.h"

#include <QFrame>

bool CRichEditThemed::Attach(CRichEditCtrl& edit)
{
    auto* frame = qobject_cast<QFrame*>(edit.GetWidget());
    if (!edit.GetSafeHwnd() || !frame)
        return false;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    return true;
}
