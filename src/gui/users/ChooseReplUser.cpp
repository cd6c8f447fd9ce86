/*
 * Runs a modal dialog that picks a new owner from the rows handed in through AddUser. The opener
 * adds the rows and sets m_strUserName and m_bSeveralUsers before DoModal, because OnInitDialog
 * reads them once. OnInitDialog creates the controls, fills the list, completes the texts and only
 * then stretches the layout to their final wording. OnOK or OnCancel leaves the outcome in
 * m_nChosenUserId.
 */
#include "gui/users/ChooseReplUser.h"

#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/Resources.h"
#include "gui/users/UserRowIds.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QWidget>

#include <climits>

namespace {

// Compared with the user id kept as item data, so the preselection does not depend on the name
// shown.
constexpr DWORD_PTR kAdministratorId = 1;

// Replaces every occurrence; false when there was none.
bool ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
    bool replaced = false;
    // The search resumes behind the inserted text. A name that itself contains the placeholder is
    // thus not replaced again, which would never end.
    for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
        replaced = true;
    }
    return replaced;
}

// How much taller the wrapped static must be for all its lines in the face it is shown in.
int MissingHeight(CStatic& text)
{
    QWidget* widget = text.GetWidget();
    if (!widget)
        return 0;
    std::wstring value;
    text.GetWindowText(value);
    const QRect area = widget->contentsRect();
    // The width is fixed and the height practically unlimited, so the text wraps as in the control
    // and all its lines are measured. The result is negative when there is room to spare.
    const QRect lines =
        QFontMetrics(widget->font())
            .boundingRect(QRect(0, 0, area.width(), INT_MAX / 2), Qt::TextWordWrap, QString::fromStdWString(value));
    return lines.height() - area.height();
}

} // namespace

CChooseReplUser::CChooseReplUser(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_strCaption = L"Choose user...";
    // The size is given in dialog units and converted, so it follows the dialog font.
    const RECT size = ::DialogUnitsToPixels(0, 0, 243, 162);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
}

CChooseReplUser::~CChooseReplUser() = default;

void CChooseReplUser::AddUser(CRowDbUser* user)
{
    // Null is dropped here, so the loops over the candidates can dereference each pointer.
    if (user != nullptr)
        m_vecCandidates.push_back(user);
}

void CChooseReplUser::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Moves the check state both ways: into the box when the dialog starts, back into the member
    // on OK.
    DDX_Check(pDX, IDC_CHK_USE_FOR_ALL, m_bUseForAll);
}

void CChooseReplUser::CreateControls()
{
    using kez::controls::CreateDialogStatic;
    CreateDialogStatic(m_stIcon, *this, IDC_ST_ICON, L"", SS_ICON | SS_CENTERIMAGE, 7, 7, 21, 20);
    CreateDialogStatic(m_stOwns, *this, IDC_ST_OWNS,
                       L"The user '*user*' still owns objects (projects/folders/files) on server '*server*'.\nBefore "
                       L"you can delete '*user*', you must change the ownership of those objects to another user!",
                       SS_LEFT, 34, 7, 202, 34);
    CreateDialogStatic(m_stSelect, *this, IDC_ST_SELECT,
                       L"Select the user, who will gain ownership of all objects, belonging to user '*user*'.", SS_LEFT,
                       34, 44, 202, 18);
    auto label = std::make_unique<CStatic>();
    CreateDialogStatic(*label, *this, kez::controls::kUnnamedControlId, L"User:", SS_LEFT, 34, 67, 28, 8);
    m_labels.push_back(std::move(label));
    // The list is sorted, so an item's position says nothing about the order of the candidates;
    // the user id travels as item data.
    m_cbUsers.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                     ::DialogUnitsToPixels(66, 65, 170, 100), this, static_cast<UINT>(IDC_CB_USERS));
    CreateDialogStatic(m_stNote, *this, kez::controls::kUnnamedControlId,
                       L"Note: An action-log window will open to perform this owner change.", SS_LEFT, 34, 84, 202, 10);
    CreateDialogStatic(m_stImportant, *this, IDC_ST_IMPORTANT,
                       L"IMPORTANT: You need to execute and close the set-owner action-log before you can proceed "
                       L"with deleting the user '*user*'!",
                       SS_LEFT, 34, 98, 202, 26);
    m_chkUseForAll.Create(L"Button", L"Use this user for all", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                          ::DialogUnitsToPixels(34, 127, 202, 10), this, static_cast<UINT>(IDC_CHK_USE_FOR_ALL));
    kez::controls::CreateDialogButton(m_btnOK, *this, IDOK, L"OK", 132, 141, 50, 14);
    kez::controls::CreateDialogButton(m_btnCancel, *this, IDCANCEL, L"Cancel", 186, 141, 50, 14);
    if (QPushButton* ok = m_btnOK.Button())
        ok->setDefault(true);
}

void CChooseReplUser::FitTextsToTheirLines()
{
    // Listed from top to bottom. Each pass reads the geometry anew and so builds on the shifts
    // made before it.
    for (CStatic* text : {&m_stOwns, &m_stSelect, &m_stNote, &m_stImportant}) {
        QWidget* widget = text->GetWidget();
        const int grow = MissingHeight(*text);
        if (!widget || grow <= 0)
            continue;
        // What lies below the text moves down, and the dialog grows, by the lines it adds.
        const int bottom = widget->geometry().bottom();
        for (CWnd* control : GetChildren()) {
            const QWidget* other = control->GetWidget();
            // QRect's bottom is the last row inside the text, so a control that starts directly
            // below it moves too. The icon beside the first text starts no lower than that text
            // and stays.
            if (other && other != widget && !other->isWindow() && other->geometry().top() > bottom)
                control->SetWindowPos(nullptr, other->x(), other->y() + grow, 0, 0,
                                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        text->SetWindowPos(nullptr, 0, 0, widget->width(), widget->height() + grow,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CRect rect;
        GetWindowRect(&rect);
        // Grows by the same amount as the text, so the buttons pushed down remain inside the
        // dialog.
        SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height() + grow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CChooseReplUser::FillPlaceholders(CStatic& text, const std::wstring& server)
{
    std::wstring content;
    text.GetWindowText(content);
    const bool user = ReplaceAll(content, L"*user*", m_strUserName);
    const bool host = ReplaceAll(content, L"*server*", server);
    // Texts without a placeholder are not set again.
    if (user || host)
        text.SetWindowTextW(content.c_str());
}

BOOL CChooseReplUser::OnInitDialog()
{
    // The base class runs the data exchange, which needs the check box to exist already.
    CreateControls();
    CDialog::OnInitDialog();
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);

    for (const CRowDbUser* candidate : m_vecCandidates) {
        const int index = m_cbUsers.AddString(candidate->GetColumn<std::wstring>(CRowDbUser::eColName).c_str());
        // AddString answers the sorted position, which is valid until the next insertion, so the
        // id is attached at once. A negative index means the name was not added.
        if (index >= 0)
            m_cbUsers.SetItemData(index, kez::users::GetUserID(*candidate));
    }
    if (!m_strUserName.empty()) {
        // Stays in the text when there is no candidate or the first candidate's server is not
        // found.
        std::wstring server = L"server";
        if (!m_vecCandidates.empty()) {
            const std::uint16_t serverId = kez::users::GetServerID(*m_vecCandidates.front());
            if (CKezDbServer* connection = CKezDbServers::Instance()->GetServer(serverId))
                server = CKezDbServerBase::GetDisplayName(connection);
        }
        FillPlaceholders(m_stSelect, server);
        FillPlaceholders(m_stOwns, server);
        FillPlaceholders(m_stImportant, server);
    }
    if (!m_bSeveralUsers) {
        // Both the member and the box are reset, because OK reads the hidden box back into the
        // member.
        m_bUseForAll = 0;
        m_chkUseForAll.SetCheck(BST_UNCHECKED);
        m_chkUseForAll.ShowWindow(SW_HIDE);
    }
    // Has to follow the placeholders: a long user or server name can add lines.
    FitTextsToTheirLines();
    m_stIcon.SetIcon(LoadStandardIcon(IDI_WARNING));
    // Without a candidate of id 1 nothing is selected, and OK then yields kNoChoice.
    m_cbUsers.SetCurSel(-1);
    for (int i = 0; i < m_cbUsers.GetCount(); ++i) {
        if (m_cbUsers.GetItemData(i) == kAdministratorId) {
            m_cbUsers.SetCurSel(i);
            break;
        }
    }
    return TRUE;
}

void CChooseReplUser::OnOK()
{
    // Read while the combo box still exists, before the base class ends the dialog.
    const int selected = m_cbUsers.GetCurSel();
    m_nChosenUserId = selected >= 0 ? static_cast<int>(m_cbUsers.GetItemData(selected)) : kNoChoice;
    CDialog::OnOK();
}

void CChooseReplUser::OnCancel()
{
    // Set explicitly, since the member's initial value would read as OK without a choice.
    m_nChosenUserId = kCancelled;
    CDialog::OnCancel();
}
