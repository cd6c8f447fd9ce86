#pragma once

// The server combo box of a dialog: a sorted combo box control whose entries carry server ids.

#include "gui/controls/CbServerBase.h"
#include "gui/platform/ui/ComboBox.h"

class CCbServer : public CComboBox, public CCbServerI
{
public:
    CCbServer();
    ~CCbServer() override;

    std::uint16_t GetServerOfItem(int index) override;
    int GetCount() override;
    int SetCurSel(int index) override;
    int GetCurSel() override;
    bool EnableCombo(bool enable) override;
    int AddString(const std::wstring& text) override;
    int InsertAllServers() override;
    int DeleteString(int index) override;
    void GetLBText(int index, std::wstring& text) override;
    int SetServerOfItem(int index, std::uint16_t serverId) override;
    int GetComboType() override { return 1; }

    // The last entry that carries the id; -1 for 0 or none.
    int SelectServerItem(std::uint16_t serverId);
};
