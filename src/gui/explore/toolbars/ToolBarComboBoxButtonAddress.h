#pragma once

#include "gui/controls/VMFCToolBarComboBoxButtonKeyedCS.h"
#include "gui/explore/toolbars/ServerFileKey.h"

// The address combo of the servers-and-folders toolbar (33416): editable, 416 wide, its
// entries keyed by CServerFileKey and grouped by server id in ascending order ("2:" before
// "10:"), a server's root first.
class CVToolBarComboBoxButtonAddress : public CVMFCToolBarComboBoxButtonKeyedCS<CServerFileKey>
{
    DECLARE_SERIAL(CVToolBarComboBoxButtonAddress)

public:
    static constexpr int kWidth = 416;

    CVToolBarComboBoxButtonAddress();
    explicit CVToolBarComboBoxButtonAddress(UINT uiID);

    // Texts "id:rest" of two non-zero ids order by id, then by the rests in lower case;
    // any other pair by the case-sensitive combo's comparison of the whole texts.
    int Compare(LPCWSTR lpszItem1, LPCWSTR lpszItem2) override;
};
