#pragma once

#include "gui/controls/VFlexTreeCtrl.h"

// Kinds of hosted value controls beyond the plain ones.
enum EFTNControlKindEx : UINT
{
    FTN_KIND_COLOR_STATIC = 7,
    FTN_KIND_COLOR_DATETIME = 8,
    FTN_KIND_COLOR_EDIT = 9,
    FTN_KIND_SPECIAL_EDIT = 10,
    FTN_KIND_EDIT_STRING = 11,
    FTN_KIND_EDIT_SHORT = 12,
    FTN_KIND_EDIT_LONG = 13,
    FTN_KIND_EDIT_FLOAT = 14,
    FTN_KIND_EDIT_DOUBLE = 15,
    FTN_KIND_EDIT_UUID = 16,
    FTN_KIND_EDIT_UUID_DROPABLE = 17,
    FTN_KIND_COMBOBOX_CS = 18,
    FTN_KIND_SPECIAL_STRING_COMBOBOX = 19,
    FTN_KIND_SPECIAL_LONG_COMBOBOX = 20,
    FTN_KIND_SPECIAL_UUID_DROPABLE_COMBOBOX = 21,
};

// A flex tree whose rows also host the typed value controls: coloured statics, edits and
// date pickers, the typed edits, the case-sensitive combo box and the special combo boxes. Controls with colours
// of their own answer their colour requests themselves; every other hosted control is
// drawn on the tree's background.
class CVFlexTreeCtrlEx : public CVFlexTreeCtrl
{
public:
    CVFlexTreeCtrlEx() = default;

    CBrush* OnItemCtlColor(UINT message, CDC* pDC, CWnd* pControl) override;

protected:
    CWnd* CreateItemControl(CWnd* pItemWnd, const RECT& rect, UINT nID, const SFTNControlInfo& info) override;
};
