#pragma once

#include "gui/platform/ui/ComboBox.h"

#include <cstdint>

// The item data of the combo box's selection; 0 without one.
inline std::uint32_t SelectedData(const CComboBox& combo)
{
    const int selection = combo.GetCurSel();
    return selection == CB_ERR ? 0 : static_cast<std::uint32_t>(combo.GetItemData(selection));
}
