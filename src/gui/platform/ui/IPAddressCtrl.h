#pragma once

#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QLineEdit>
#include <QPointer>

#include <array>

constexpr UINT IPN_FIRST = static_cast<UINT>(-860);
constexpr UINT IPN_FIELDCHANGED = IPN_FIRST - 0;

// IPN_FIELDCHANGED: the field the user left and its value, -1 for a blank field; the
// receiver may change iValue, and the field takes it (kept to the field's range).
struct NMIPADDRESS
{
    NMHDR hdr;
    int iField = 0;
    int iValue = 0;
};
using LPNMIPADDRESS = NMIPADDRESS*;

constexpr DWORD MAKEIPADDRESS(BYTE b1, BYTE b2, BYTE b3, BYTE b4)
{
    return (static_cast<DWORD>(b1) << 24) | (static_cast<DWORD>(b2) << 16) | (static_cast<DWORD>(b3) << 8) |
           static_cast<DWORD>(b4);
}
constexpr BYTE FIRST_IPADDRESS(DWORD x)
{
    return static_cast<BYTE>((x >> 24) & 0xFF);
}
constexpr BYTE SECOND_IPADDRESS(DWORD x)
{
    return static_cast<BYTE>((x >> 16) & 0xFF);
}
constexpr BYTE THIRD_IPADDRESS(DWORD x)
{
    return static_cast<BYTE>((x >> 8) & 0xFF);
}
constexpr BYTE FOURTH_IPADDRESS(DWORD x)
{
    return static_cast<BYTE>(x & 0xFF);
}

// Four fields of 0 to 255 (or a narrower range per field) separated by dots. Digits only;
// a third digit or a dot moves on to the next field. A value above the field's range is
// cut to its top, below it raised to its bottom, when the field is left. Each change of
// the text sends EN_CHANGE to the parent as WM_COMMAND; leaving a changed field sends
// IPN_FIELDCHANGED as WM_NOTIFY.
class CIPAddressCtrl : public CWnd
{
public:
    CIPAddressCtrl() = default;
    ~CIPAddressCtrl() override;

    using CWnd::Create;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The number of fields that are not blank; blank fields read as 0.
    int GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const;
    int GetAddress(DWORD& dwAddress) const;
    // Values outside a field's range are kept to it.
    void SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3);
    void SetAddress(DWORD dwAddress);
    void ClearAddress();
    BOOL IsBlank() const;
    // FALSE for a field outside 0..3 or a range whose bottom is above its top.
    BOOL SetFieldRange(int nField, BYTE nLower, BYTE nUpper);
    void SetFieldFocus(WORD nField);

    // For tests: the edit of a field.
    QLineEdit* Field(int nField) const;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    struct FieldState
    {
        QPointer<QLineEdit> edit;
        QPointer<QObject> filter;
        BYTE lower = 0;
        BYTE upper = 255;
        // The text when the field got the focus, to tell whether leaving it changed it.
        int valueOnEnter = -1;
    };

    // -1 for a blank field.
    int FieldValue(int nField) const;
    void SetField(int nField, int value);
    void LeaveField(int nField);
    void OnFieldEdited(int nField, const QString& text);
    void NotifyChange();

    std::array<FieldState, 4> m_fields;
    int m_setting = 0;
};
