/*
 * Puts a Qt check box behind the platform's button interface. The style bits and the caption are
 * applied once, when the widget is made; after that the state and text are read from and written
 * to the check box itself, so no second copy of the state is kept here. Without a widget the state
 * calls fall back to unchecked or do nothing.
 */
#include "gui/platform/ui/CheckButton.h"

#include "gui/platform/ui/Button.h"

#include <QCheckBox>

CCheckButton::~CCheckButton()
{
    // The click connection captures this object but lives as long as the check box, so it is cut
    // in case the box is deleted later.
    if (m_check)
        QObject::disconnect(m_check, nullptr, nullptr, nullptr);
}

QWidget* CCheckButton::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* check = new QCheckBox(parentWidget);
    m_check = check;
    if (cs.lpszName)
        check->setText(QString::fromWCharArray(cs.lpszName));
    if ((static_cast<DWORD>(cs.style) & BS_PUSHLIKE) != 0)
        check->setStyleSheet(QStringLiteral("QCheckBox { border: 1px solid palette(mid); border-radius: 2px; "
                                            "padding: 0px; } "
                                            "QCheckBox::indicator { width: 0px; height: 0px; }"));
    // Qt lays the box out mirrored: the box at the right edge, the text before it.
    if ((static_cast<DWORD>(cs.style) & BS_LEFTTEXT) != 0)
        check->setLayoutDirection(Qt::RightToLeft);
    // clicked comes from the user's action and not from setCheckState, which keeps SetCheck silent
    // towards the parent.
    QObject::connect(check, &QCheckBox::clicked, check, [this] { kez::ui::NotifyParentClicked(*this); });
    return check;
}

QCheckBox* CCheckButton::CheckBox() const
{
    return GetWidget() ? m_check.data() : nullptr;
}

int CCheckButton::GetCheck() const
{
    QCheckBox* check = CheckBox();
    if (!check)
        return static_cast<int>(BST_UNCHECKED);
    switch (check->checkState()) {
    case Qt::Checked:
        return static_cast<int>(BST_CHECKED);
    case Qt::PartiallyChecked:
        return static_cast<int>(BST_INDETERMINATE);
    default:
        return static_cast<int>(BST_UNCHECKED);
    }
}

void CCheckButton::SetCheck(int nCheck)
{
    QCheckBox* check = CheckBox();
    if (!check)
        return;
    // Handled apart because the partial state belongs to a three-state box. Values other than
    // BST_INDETERMINATE and BST_CHECKED end as unchecked.
    if (nCheck == static_cast<int>(BST_INDETERMINATE)) {
        check->setTristate(true);
        check->setCheckState(Qt::PartiallyChecked);
        return;
    }
    check->setCheckState(nCheck == static_cast<int>(BST_CHECKED) ? Qt::Checked : Qt::Unchecked);
}

void CCheckButton::SetThreeState(bool bThreeState)
{
    if (QCheckBox* check = CheckBox())
        check->setTristate(bThreeState);
}

bool CCheckButton::IsThreeState() const
{
    QCheckBox* check = CheckBox();
    return check && check->isTristate();
}

void CCheckButton::SetWindowTextW(LPCWSTR lpszString)
{
    CWnd::SetWindowTextW(lpszString);
    if (QCheckBox* check = CheckBox())
        check->setText(QString::fromWCharArray(lpszString ? lpszString : L""));
}

// Reads the check box while there is one; otherwise the base class answers.
void CCheckButton::GetWindowText(std::wstring& text) const
{
    if (QCheckBox* check = CheckBox())
        text = check->text().toStdWString();
    else
        CWnd::GetWindowText(text);
}
