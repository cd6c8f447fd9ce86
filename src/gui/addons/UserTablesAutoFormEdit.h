#pragma once

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/RichEditCtrl.h"

#include <string>

// Shows one text value of a named column in a large box and lets the user edit it. A value
// that is clean Base64 of UTF-8 text can be switched between its stored form and the decoded
// text; an edit of the decoded text is encoded again on OK. Line breaks of the value are single
// line feeds. The caller's text changes only on OK, which is enabled while the value differs
// from the one given.
class CUserTablesAutoFormEdit : public CResizableDialog
{
public:
    static constexpr UINT IDD = 478;
    static constexpr int IDC_RE_VALUE = 1916;
    static constexpr int IDC_PB_BASE64 = 1917;

    // The two texts of the Base64 button.
    static const std::wstring& GetDecodeText();
    static const std::wstring& GetEncodeText();

    // value stays the caller's and must outlive the dialog.
    CUserTablesAutoFormEdit(std::wstring columnName, std::wstring& value, bool editable, CWnd* parent);
    ~CUserTablesAutoFormEdit() override;

    BOOL OnInitDialog() override;

    // Whether the text is Base64 that decodes to UTF-8 text and comes back unchanged from
    // decoding and encoding again, through the wide text too.
    static bool IsDecodableBase64(const std::wstring& text);
    bool IsDecoded() const { return m_bDecoded; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnToggleBase64();
    void OnChangeValue();

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    // The box's text with every CR LF as LF.
    std::wstring ReadBox() const;

    std::wstring m_strColumnName;
    bool m_bEditable;
    std::wstring& m_pValue;
    std::wstring m_strValue;
    CRichEditCtrl m_reValue;
    CButton m_pbOK;
    CButton m_pbCancel;
    CButton m_pbBase64;
    bool m_bDecoded = false;
};
