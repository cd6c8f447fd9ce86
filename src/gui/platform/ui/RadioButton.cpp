/*
 * Puts a Qt radio button behind the platform's control: CreateWidget turns the creation styles
 * into two properties on the widget, and each click goes through OnClicked, which settles the
 * checks and then notifies the parent. Groups are not stored anywhere. AutoGroupOf works them out
 * at each click from the parent's child order, so only the marks on the sibling widgets are shared
 * between buttons.
 */
#include "gui/platform/ui/RadioButton.h"

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"

#include <QRadioButton>

#include <vector>

namespace {

// Marks on the widget that the group walk reads.
constexpr char kAutoProperty[] = "kezAutoRadio";
constexpr char kGroupStartProperty[] = "kezRadioGroupStart";

// The automatic radio buttons of the button's group, in creation order.
std::vector<QRadioButton*> AutoGroupOf(QRadioButton& button)
{
    std::vector<QRadioButton*> group;
    QWidget* parent = button.parentWidget();
    if (!parent)
        return {&button};
    bool found = false;
    for (QObject* child : parent->children()) {
        auto* radio = qobject_cast<QRadioButton*>(child);
        if (!radio)
            continue;
        // A group start closes the group collected so far. With A(start), B, C(start), D, a click
        // on B stops at C with {A, B}; a click on D drops {A, B} at C and ends with {C, D}.
        if (radio->property(kGroupStartProperty).toBool() && !group.empty()) {
            if (found)
                break;
            group.clear();
        }
        if (radio == &button)
            found = true;
        if (radio->property(kAutoProperty).toBool())
            group.push_back(radio);
    }
    return found ? group : std::vector<QRadioButton*>{&button};
}

} // namespace

CRadioButton::~CRadioButton()
{
    // The click handler captures this, and the widget may still exist when this object goes.
    if (m_radio)
        QObject::disconnect(m_radio, nullptr, nullptr, nullptr);
}

QWidget* CRadioButton::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* radio = new QRadioButton(parentWidget);
    m_radio = radio;
    const auto style = static_cast<DWORD>(cs.style);
    m_bAuto = (style & 0x000F) == BS_AUTORADIOBUTTON;
    // The platform's groups, not Qt's sibling exclusivity.
    radio->setAutoExclusive(false);
    radio->setProperty(kAutoProperty, m_bAuto);
    radio->setProperty(kGroupStartProperty, (style & WS_GROUP) != 0);
    if (cs.lpszName)
        radio->setText(QString::fromWCharArray(cs.lpszName));
    QObject::connect(radio, &QRadioButton::clicked, radio, [this] { OnClicked(); });
    return radio;
}

void CRadioButton::OnClicked()
{
    QRadioButton* radio = RadioButton();
    if (!radio)
        return;
    if (m_bAuto) {
        // Qt has toggled the button before it emits clicked, so a click on a checked one arrives
        // unchecked and must be checked again. setChecked does not emit clicked, so nothing here
        // comes back into this handler.
        radio->setChecked(true);
        for (QRadioButton* other : AutoGroupOf(*radio))
            if (other != radio)
                other->setChecked(false);
    } else {
        // A click alone never changes a button that is not automatic.
        radio->setChecked(!radio->isChecked());
    }
    kez::ui::NotifyParentClicked(*this);
}

QRadioButton* CRadioButton::RadioButton() const
{
    return GetWidget() ? m_radio.data() : nullptr;
}

int CRadioButton::GetCheck() const
{
    QRadioButton* radio = RadioButton();
    return radio && radio->isChecked() ? static_cast<int>(BST_CHECKED) : static_cast<int>(BST_UNCHECKED);
}

void CRadioButton::SetCheck(int nCheck)
{
    if (QRadioButton* radio = RadioButton())
        radio->setChecked(nCheck == static_cast<int>(BST_CHECKED));
}

void CRadioButton::SetWindowTextW(LPCWSTR lpszString)
{
    CWnd::SetWindowTextW(lpszString);
    if (QRadioButton* radio = RadioButton())
        radio->setText(QString::fromWCharArray(lpszString ? lpszString : L""));
}

void CRadioButton::GetWindowText(std::wstring& text) const
{
    if (QRadioButton* radio = RadioButton())
        text = radio->text().toStdWString();
    else
        CWnd::GetWindowText(text);
}
