#include "gui/controls/VFlexTreeCtrlEx.h"

#include "gui/controls/EditTyped.h"
#include "gui/controls/EditUUIDDropable.h"
#include "gui/controls/SpecialComboBox.h"
#include "gui/controls/SpecialEdit.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBoxCS.h"
#include "gui/platform/ui/ControlColors.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Static.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <memory>

namespace {

using CColorStatic = CColorCtrl<CFontCtrl<CStatic>>;
using CColorDateTime = CColorCtrl<CFontCtrl<CDateTimeCtrl>>;
using CColorEdit = CColorCtrl<CFontCtrl<CEdit>>;

// The control of a value kind, with its window class; null for other kinds.
std::unique_ptr<CWnd> MakeControl(UINT kind, LPCWSTR& className)
{
    className = L"Edit";
    switch (kind) {
    case FTN_KIND_COLOR_STATIC:
        className = L"Static";
        return std::make_unique<CColorStatic>();
    case FTN_KIND_COLOR_DATETIME:
        className = L"SysDateTimePick32";
        return std::make_unique<CColorDateTime>();
    case FTN_KIND_COLOR_EDIT:
        return std::make_unique<CColorEdit>();
    case FTN_KIND_SPECIAL_EDIT:
        return std::make_unique<CSpecialEdit>();
    case FTN_KIND_EDIT_STRING:
        return std::make_unique<CEditString>();
    case FTN_KIND_EDIT_SHORT:
        return std::make_unique<CEditShort>();
    case FTN_KIND_EDIT_LONG:
        return std::make_unique<CEditLong>();
    case FTN_KIND_EDIT_FLOAT:
        return std::make_unique<CEditFloat>();
    case FTN_KIND_EDIT_DOUBLE:
        return std::make_unique<CEditDouble>();
    case FTN_KIND_EDIT_UUID:
        return std::make_unique<CEditUUID>();
    case FTN_KIND_EDIT_UUID_DROPABLE:
        return std::make_unique<CEditUUIDDropable>();
    case FTN_KIND_COMBOBOX_CS:
        className = L"ComboBox";
        return std::make_unique<CComboBoxCS>();
    case FTN_KIND_SPECIAL_STRING_COMBOBOX:
        className = L"ComboBox";
        return std::make_unique<CSpecialStringComboBox>();
    case FTN_KIND_SPECIAL_LONG_COMBOBOX:
        className = L"ComboBox";
        return std::make_unique<CSpecialLongComboBox>();
    case FTN_KIND_SPECIAL_UUID_DROPABLE_COMBOBOX:
        className = L"ComboBox";
        return std::make_unique<CSpecialUUIDDropableComboBox>();
    default:
        return nullptr;
    }
}

} // namespace

CWnd* CVFlexTreeCtrlEx::CreateItemControl(CWnd* pItemWnd, const RECT& rect, UINT nID, const SFTNControlInfo& info)
{
    LPCWSTR className = nullptr;
    std::unique_ptr<CWnd> control = MakeControl(info.uiKind, className);
    if (!control)
        return CVFlexTreeCtrl::CreateItemControl(pItemWnd, rect, nID, info);
    DWORD style = info.dwStyle;
    if (info.uiKind == FTN_KIND_COLOR_STATIC) {
        style |= SS_NOTIFY;
        static_cast<CColorStatic*>(control.get())->SetBkColor(GetBkColor(), FALSE);
    }
    if (!control->CreateEx(info.dwExStyle, className, info.strText.c_str(), style, rect, pItemWnd, nID))
        return nullptr;
    return control.release();
}

CBrush* CVFlexTreeCtrlEx::OnItemCtlColor(UINT message, CDC* pDC, CWnd* pControl)
{
    // Controls with colours of their own answer for themselves, so a typed edit shows the
    // colour of an invalid value.
    const bool ownEditColors =
        message == kez::ui::ToMessage(kez::ui::ControlColorMessage::Edit) && dynamic_cast<CColorEdit*>(pControl);
    const bool ownStaticColors =
        message == kez::ui::ToMessage(kez::ui::ControlColorMessage::Static) && dynamic_cast<CColorStatic*>(pControl);
    if ((ownEditColors || ownStaticColors) && pControl->GetSafeHwnd())
        return reinterpret_cast<CBrush*>(pControl->SendMessage(message, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()),
                                                               reinterpret_cast<LPARAM>(pControl->GetSafeHwnd())));
    if (pDC)
        pDC->SetBkMode(TRANSPARENT);
    return CVFlexTreeCtrl::OnItemCtlColor(message, pDC, pControl);
}
