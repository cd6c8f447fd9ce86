#include "gui/platform/ui/IPAddressCtrl.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/UiThread.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <functional>

namespace {

constexpr int kFieldCount = 4;

class FieldFilter : public QObject
{
public:
    FieldFilter(QObject* parent, std::function<bool(QEvent*)> handler) : QObject(parent), m_handler(std::move(handler))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return m_handler(event) || QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QEvent*)> m_handler;
};

template <class F> void OnUiThread(F&& fn)
{
    if (kez::ui::IsUiThread())
        fn();
    else
        kez::ui::RunOnUiThread(fn);
}

} // namespace

CIPAddressCtrl::~CIPAddressCtrl()
{
    for (FieldState& field : m_fields) {
        // The widgets go later than this object; nothing of theirs may reach it then.
        delete field.filter.data();
        if (field.edit)
            QObject::disconnect(field.edit, nullptr, nullptr, nullptr);
    }
}

BOOL CIPAddressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, L"SysIPAddress32", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CIPAddressCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* box = new QWidget(parentWidget);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QRegularExpression digits(QStringLiteral("[0-9]{0,3}"));
    for (int i = 0; i < kFieldCount; ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), box));
        auto* edit = new QLineEdit(box);
        edit->setValidator(new QRegularExpressionValidator(digits, edit));
        edit->setAlignment(Qt::AlignCenter);
        edit->setFrame(false);
        layout->addWidget(edit, 1);
        m_fields[static_cast<std::size_t>(i)].edit = edit;
        QObject::connect(edit, &QLineEdit::textChanged, edit, [this] {
            if (m_setting == 0)
                NotifyChange();
        });
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [this, i](const QString& text) { OnFieldEdited(i, text); });
        auto* filter = new FieldFilter(edit, [this, i, edit](QEvent* event) {
            switch (event->type()) {
            case QEvent::FocusIn:
                m_fields[static_cast<std::size_t>(i)].valueOnEnter = FieldValue(i);
                return false;
            case QEvent::FocusOut:
                LeaveField(i);
                return false;
            case QEvent::KeyPress: {
                const auto* key = static_cast<QKeyEvent*>(event);
                if (key->text() == QStringLiteral(".")) {
                    if (!edit->text().isEmpty() && i + 1 < kFieldCount)
                        SetFieldFocus(static_cast<WORD>(i + 1));
                    return true;
                }
                if (key->key() == Qt::Key_Backspace && edit->cursorPosition() == 0 && i > 0) {
                    SetFieldFocus(static_cast<WORD>(i - 1));
                    return true;
                }
                return false;
            }
            default:
                return false;
            }
        });
        edit->installEventFilter(filter);
        m_fields[static_cast<std::size_t>(i)].filter = filter;
    }
    box->setFocusProxy(m_fields[0].edit);
    return box;
}

QLineEdit* CIPAddressCtrl::Field(int nField) const
{
    if (nField < 0 || nField >= kFieldCount)
        return nullptr;
    return m_fields[static_cast<std::size_t>(nField)].edit.data();
}

int CIPAddressCtrl::FieldValue(int nField) const
{
    QLineEdit* edit = Field(nField);
    if (!edit || edit->text().isEmpty())
        return -1;
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    return ok ? value : -1;
}

void CIPAddressCtrl::SetField(int nField, int value)
{
    QLineEdit* edit = Field(nField);
    if (!edit)
        return;
    const FieldState& field = m_fields[static_cast<std::size_t>(nField)];
    const QString text = value < 0 ? QString() : QString::number(std::clamp<int>(value, field.lower, field.upper));
    if (edit->text() != text)
        edit->setText(text);
}

void CIPAddressCtrl::OnFieldEdited(int nField, const QString& text)
{
    if (text.size() >= 3 && nField + 1 < kFieldCount)
        SetFieldFocus(static_cast<WORD>(nField + 1));
}

void CIPAddressCtrl::LeaveField(int nField)
{
    FieldState& field = m_fields[static_cast<std::size_t>(nField)];
    int value = FieldValue(nField);
    if (value >= 0 && (value < field.lower || value > field.upper)) {
        value = std::clamp<int>(value, field.lower, field.upper);
        SetField(nField, value);
    }
    if (value == field.valueOnEnter)
        return;
    field.valueOnEnter = value;
    CWnd* parent = GetParent();
    if (!m_hWnd || !parent || !parent->GetSafeHwnd())
        return;
    NMIPADDRESS nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = IPN_FIELDCHANGED;
    nm.iField = nField;
    nm.iValue = value;
    ::SendMessageW(parent->GetSafeHwnd(), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    if (nm.iValue != value && Field(nField)) {
        SetField(nField, nm.iValue < 0 ? -1 : std::min(nm.iValue, 255));
        field.valueOnEnter = FieldValue(nField);
    }
}

void CIPAddressCtrl::NotifyChange()
{
    const CWnd* parent = GetParent();
    if (!m_hWnd || !parent || !parent->GetSafeHwnd())
        return;
    ::SendMessageW(parent->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), EN_CHANGE),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

int CIPAddressCtrl::GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const
{
    DWORD address = 0;
    const int count = GetAddress(address);
    nField0 = FIRST_IPADDRESS(address);
    nField1 = SECOND_IPADDRESS(address);
    nField2 = THIRD_IPADDRESS(address);
    nField3 = FOURTH_IPADDRESS(address);
    return count;
}

int CIPAddressCtrl::GetAddress(DWORD& dwAddress) const
{
    int count = 0;
    DWORD address = 0;
    OnUiThread([&] {
        for (int i = 0; i < kFieldCount; ++i) {
            const FieldState& field = m_fields[static_cast<std::size_t>(i)];
            const int value = FieldValue(i);
            if (value >= 0)
                ++count;
            const int kept = value < 0 ? 0 : std::clamp<int>(value, field.lower, field.upper);
            address = (address << 8) | static_cast<DWORD>(kept);
        }
    });
    dwAddress = address;
    return count;
}

void CIPAddressCtrl::SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3)
{
    SetAddress(MAKEIPADDRESS(nField0, nField1, nField2, nField3));
}

void CIPAddressCtrl::SetAddress(DWORD dwAddress)
{
    OnUiThread([&] {
        ++m_setting;
        for (int i = 0; i < kFieldCount; ++i) {
            SetField(i, static_cast<int>((dwAddress >> (8 * (kFieldCount - 1 - i))) & 0xFF));
            m_fields[static_cast<std::size_t>(i)].valueOnEnter = FieldValue(i);
        }
        --m_setting;
        NotifyChange();
    });
}

void CIPAddressCtrl::ClearAddress()
{
    OnUiThread([&] {
        ++m_setting;
        for (int i = 0; i < kFieldCount; ++i) {
            SetField(i, -1);
            m_fields[static_cast<std::size_t>(i)].valueOnEnter = -1;
        }
        --m_setting;
        NotifyChange();
    });
}

BOOL CIPAddressCtrl::IsBlank() const
{
    bool blank = true;
    OnUiThread([&] {
        for (int i = 0; i < kFieldCount; ++i)
            blank = blank && FieldValue(i) < 0;
    });
    return blank ? TRUE : FALSE;
}

BOOL CIPAddressCtrl::SetFieldRange(int nField, BYTE nLower, BYTE nUpper)
{
    if (nField < 0 || nField >= kFieldCount || nLower > nUpper)
        return FALSE;
    FieldState& field = m_fields[static_cast<std::size_t>(nField)];
    field.lower = nLower;
    field.upper = nUpper;
    return TRUE;
}

void CIPAddressCtrl::SetFieldFocus(WORD nField)
{
    OnUiThread([&] {
        // Beyond the last field the platform focuses the first.
        QLineEdit* edit = Field(nField < kFieldCount ? nField : 0);
        if (!edit)
            return;
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    });
}
