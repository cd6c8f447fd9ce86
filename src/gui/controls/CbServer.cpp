/*
 * Carries out the calls of CCbServerI on a dialog's combo box control, so that CCbServerBase can
 * fill and select it without knowing the control. Server ids travel as item data, and 0 stands for
 * no server. Adding a text takes more than one call, because the control's own sorting would not
 * keep "All servers" on top.
 */
#include "gui/controls/CbServer.h"

#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/ComboBoxDefs.h"

CCbServer::CCbServer() = default;

CCbServer::~CCbServer() = default;

std::uint16_t CCbServer::GetServerOfItem(int index)
{
    if (index < 0)
        return 0;
    const DWORD_PTR data = CComboBox::GetItemData(index);
    // An error or data beyond 16 bits is no server id.
    if (data == static_cast<DWORD_PTR>(CB_ERR) || data > 0xFFFF)
        return 0;
    return static_cast<std::uint16_t>(data);
}

int CCbServer::GetCount()
{
    return CComboBox::GetCount();
}

int CCbServer::SetCurSel(int index)
{
    return CComboBox::SetCurSel(index);
}

int CCbServer::GetCurSel()
{
    return CComboBox::GetCurSel();
}

bool CCbServer::EnableCombo(bool enable)
{
    // EnableWindow answers whether the box was disabled before, so the result is the former state,
    // not success.
    return EnableWindow(enable ? TRUE : FALSE) != FALSE;
}

int CCbServer::AddString(const std::wstring& text)
{
    const std::wstring& allServers = CCbServerBase::GetAllServersText();
    std::wstring first;
    // "All servers" stands above at least two servers, so a box of two entries or fewer is sorted
    // without looking at its first text.
    if (CComboBox::GetCount() > 2)
        CComboBox::GetLBText(0, first);
    if (CComboBox::GetCount() <= 2 || first != allServers)
        return CComboBox::AddString(text.c_str());
    // Keep "All servers" on top of the sorted entries.
    const int selected = CComboBox::GetCurSel();
    // With "All servers", Alpha and Gamma in the box, Beta sorts to 1 while the top entry is out,
    // and is at 2 once that is back.
    CComboBox::DeleteString(0);
    const int index = CComboBox::AddString(text.c_str());
    if (InsertAllServers() != 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    // The reinserted entry has lost its item data and, if it was selected, its selection.
    CComboBox::SetItemData(0, CCbServerBase::kAllServers);
    if (selected == 0)
        CComboBox::SetCurSel(0);
    return index < 0 ? index : index + 1;
}

int CCbServer::InsertAllServers()
{
    return CComboBox::InsertString(0, CCbServerBase::GetAllServersText().c_str());
}

int CCbServer::DeleteString(int index)
{
    if (index < 0)
        return 0;
    return CComboBox::DeleteString(static_cast<UINT>(index));
}

void CCbServer::GetLBText(int index, std::wstring& text)
{
    if (index >= 0)
        CComboBox::GetLBText(index, text);
}

int CCbServer::SetServerOfItem(int index, std::uint16_t serverId)
{
    if (index < 0)
        return 0;
    return CComboBox::SetItemData(index, serverId);
}

int CCbServer::SelectServerItem(std::uint16_t serverId)
{
    // Entries without an id read as 0, so 0 must not be searched for.
    if (serverId == 0)
        return -1;
    for (int i = CComboBox::GetCount() - 1; i >= 0; --i) {
        if (GetServerOfItem(i) == serverId) {
            CComboBox::SetCurSel(i);
            return i;
        }
    }
    return -1;
}
