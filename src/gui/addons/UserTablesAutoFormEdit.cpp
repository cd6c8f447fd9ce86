/*
 * Edits one column value in a resizable dialog and can show Base64 text decoded. Three pieces of
 * state work together: m_pValue is the stored value, m_strValue the text last read from the box,
 * and m_bDecoded tells which form the box shows. Each change of the box is turned back into the
 * stored form and compared with m_pValue to enable OK. OK saves that same form, so a value shown
 * decoded is still saved as Base64.
 */
#include "gui/addons/UserTablesAutoFormEdit.h"

#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VBase64.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/MessageMap.h"

#include <QPushButton>

#include <cstdint>

namespace {

std::wstring WithLineFeeds(std::wstring text)
{
    // Erasing the carriage return leaves the position on the line feed, and the search goes on
    // from there. A carriage return without a line feed after it stays.
    for (std::size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at))
        text.erase(at, 1);
    return text;
}

std::string Encode(const std::string& bytes)
{
    std::string text;
    CVBase64::Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()),
                     text);
    return text;
}

std::wstring EncodeWide(const std::wstring& text)
{
    // Goes through UTF-8 because Base64 works on bytes: Hi becomes SGk=.
    return kez::utils::Utf8ToWide(Encode(kez::utils::WideToUtf8(text)));
}

std::wstring DecodeWide(const std::wstring& text)
{
    std::string bytes;
    CVBase64::Decode(kez::utils::WideToUtf8(text), bytes);
    return kez::utils::Utf8ToWide(bytes);
}

} // namespace

BEGIN_MESSAGE_MAP(CUserTablesAutoFormEdit, CResizableDialog)
ON_COMMAND(CUserTablesAutoFormEdit::IDC_PB_BASE64, &CUserTablesAutoFormEdit::OnToggleBase64)
ON_CONTROL(EN_CHANGE, CUserTablesAutoFormEdit::IDC_RE_VALUE, &CUserTablesAutoFormEdit::OnChangeValue)
END_MESSAGE_MAP()

const std::wstring& CUserTablesAutoFormEdit::GetDecodeText()
{
    static const std::wstring text = L"Decode Base64";
    return text;
}

const std::wstring& CUserTablesAutoFormEdit::GetEncodeText()
{
    static const std::wstring text = L"Encode Base64";
    return text;
}

CUserTablesAutoFormEdit::CUserTablesAutoFormEdit(std::wstring columnName, std::wstring& value, bool editable,
                                                 CWnd* parent)
    : CResizableDialog(IDD, parent), m_strColumnName(std::move(columnName)), m_bEditable(editable), m_pValue(value),
      m_strValue(value)
{
    m_strCaption = L"Dialog";
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VISIBLE;
    // The size is in dialog units and matches the layout in CreateControls, where the box spans 7
    // + 280 + 7 = 294 with its margins.
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 294, 178);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

CUserTablesAutoFormEdit::~CUserTablesAutoFormEdit() = default;

void CUserTablesAutoFormEdit::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
}

bool CUserTablesAutoFormEdit::IsDecodableBase64(const std::wstring& text)
{
    if (text.empty())
        return false;
    const std::string utf8 = kez::utils::WideToUtf8(text);
    if (!CVBase64::IsBase64Encoded(utf8))
        return false;
    std::string bytes;
    CVBase64::Decode(utf8, bytes);
    // Decoding must lose nothing: text that does not encode back to exactly itself, for example
    // for want of padding, is refused even if it decodes.
    if (Encode(bytes) != utf8)
        return false;
    // Bytes that are no UTF-8 text come back changed from the wide form.
    return Encode(kez::utils::WideToUtf8(kez::utils::Utf8ToWide(bytes))) == utf8;
}

void CUserTablesAutoFormEdit::CreateControls()
{
    m_reValue.Create(L"RichEdit20W", L"",
                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_BORDER | ES_MULTILINE | ES_WANTRETURN |
                         ES_NOHIDESEL,
                     ::DialogUnitsToPixels(7, 7, 280, 143), this, static_cast<UINT>(IDC_RE_VALUE));
    kez::controls::CreateDialogButton(m_pbBase64, *this, IDC_PB_BASE64, GetDecodeText(), 7, 157, 70, 14);
    kez::controls::CreateDialogButton(m_pbOK, *this, IDOK, L"OK", 183, 157, 50, 14);
    kez::controls::CreateDialogButton(m_pbCancel, *this, IDCANCEL, L"Cancel", 237, 157, 50, 14);
    // Enter belongs to the box, so no button is the default.
    for (CButton* button : {&m_pbOK, &m_pbCancel, &m_pbBase64})
        if (QPushButton* push = button->Button()) {
            push->setDefault(false);
            push->setAutoDefault(false);
        }
    SetDefID(0);
}

BOOL CUserTablesAutoFormEdit::OnInitDialog()
{
    KEZ_FUNCTION_TRACE(L"CUserTablesAutoFormEdit::OnInitDialog");
    CResizableDialog::OnInitDialog();
    // The controls are made in code, so this must come before the anchors, texts and states below
    // that use them.
    CreateControls();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    const std::wstring caption =
        m_bEditable ? L"Edit value of '" + m_strColumnName + L"'" : L"Value of '" + m_strColumnName + L"' (read only!)";
    SetWindowTextW(caption.c_str());

    AddAnchor(IDC_RE_VALUE, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDOK, BOTTOM_RIGHT, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_BASE64, BOTTOM_LEFT, BOTTOM_LEFT);

    // OK waits for OnChangeValue to find a difference from the stored value.
    m_pbOK.EnableWindow(FALSE);
    m_pbBase64.SetWindowTextW(GetDecodeText().c_str());
    m_pbBase64.EnableWindow(IsDecodableBase64(m_strValue) ? TRUE : FALSE);
    if (!m_bEditable)
        m_reValue.SetReadOnly(TRUE);
    // A rich edit control sends no change notices until its event mask asks for them; without this
    // OnChangeValue would not run and OK would stay disabled.
    m_reValue.SetEventMask(ENM_CHANGE);
    m_reValue.SetWindowText(WithLineFeeds(m_strValue).c_str());
    return TRUE;
}

std::wstring CUserTablesAutoFormEdit::ReadBox() const
{
    // The handlers read the box through here, so comparing and saving both see each CR LF pair as
    // a single line feed.
    std::wstring text;
    m_reValue.GetWindowText(text);
    return WithLineFeeds(std::move(text));
}

void CUserTablesAutoFormEdit::OnToggleBase64()
{
    m_strValue = ReadBox();
    // The box's change notice compares the stored form, so the flag flips first.
    if (!m_bDecoded) {
        // With SGk= stored, setting the box to Hi runs OnChangeValue, which encodes it back to
        // SGk= and leaves OK disabled; with the flag still false it would compare Hi itself and
        // enable OK.
        m_bDecoded = true;
        m_reValue.SetWindowText(DecodeWide(m_strValue).c_str());
        m_pbBase64.SetWindowTextW(GetEncodeText().c_str());
    } else {
        m_bDecoded = false;
        m_reValue.SetWindowText(EncodeWide(m_strValue).c_str());
        m_pbBase64.SetWindowTextW(GetDecodeText().c_str());
    }
}

void CUserTablesAutoFormEdit::OnChangeValue()
{
    m_strValue = ReadBox();
    const std::wstring stored = m_bDecoded ? EncodeWide(m_strValue) : m_strValue;
    m_pbOK.EnableWindow(stored != m_pValue ? TRUE : FALSE);
}

void CUserTablesAutoFormEdit::OnOK()
{
    // The box is read and m_pValue set before the base class closes the dialog, so the new value
    // is in place when the dialog ends.
    const std::wstring text = ReadBox();
    m_pValue = m_bDecoded ? EncodeWide(text) : text;
    CResizableDialog::OnOK();
}
