#pragma once

#include "platform/ui/ComboBox.h"

// The first item whose text equals lpszText, case counting; -1 when none does, for a
// null combo or text, and with bStopAtEmpty at the first empty item.
int ComboBoxFindStringExactCS(const CComboBox* pComboBox, LPCWSTR lpszText, bool bStopAtEmpty);
