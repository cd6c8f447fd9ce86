#pragma once

// The server combo box of a toolbar: a combo button whose items carry server ids. The items
// are kept by the button, so they outlive the combo window, which the toolbar makes and
// destroys as it lays itself out; "All servers" sorts before every server.

#include "gui/controls/CbServerBase.h"
#include "gui/controls/FMFCToolBarComboBoxButton.h"

class CCbServerInToolBar : public CFMFCToolBarComboBoxButton, public CCbServerI
{
    DECLARE_SERIAL(CCbServerInToolBar)

public:
    CCbServerInToolBar() = default;
    CCbServerInToolBar(UINT uiID, int iImage, DWORD dwStyle = CBS_DROPDOWNLIST, int iWidth = 0)
        : CFMFCToolBarComboBoxButton(uiID, iImage, dwStyle, iWidth)
    {
    }
    ~CCbServerInToolBar() override;

    // -1 gives 0; another negative index, and an item without a server, are invalid cases.
    std::uint16_t GetServerOfItem(int index) override;
    int GetCount() override;
    // Selects with notification; -1 (after repainting the combo window) when it fails.
    int SetCurSel(int index) override;
    int GetCurSel() override;
    // The combo and edit windows.
    bool EnableCombo(bool enable) override;
    // At the place Compare gives; the selection stays on its item.
    int AddString(const std::wstring& text) override;
    int InsertAllServers() override;
    // The remaining count, -1 when the item could not be deleted. Deleting the last item
    // tells the owner CBN_SELENDOK; deleting the selected one clears the selection.
    int DeleteString(int index) override;
    void GetLBText(int index, std::wstring& text) override;
    // Kept by the button and given to the combo window when there is one; -1 for an index
    // out of range.
    int SetServerOfItem(int index, std::uint16_t serverId) override;
    int GetComboType() override { return 2; }

    // "All servers" first; other texts by the user's collation without regard to case.
    int Compare(LPCWSTR lpszItem1, LPCWSTR lpszItem2) override;
};
