/*
 * Asks for a name and a lock flag, then has the layout manager save a source layout's windows
 * under that name. OnInitDialog builds the controls and fills the list from the manager, and the
 * two combo box handlers keep the lock box in step with the name chosen or typed. Saving checks
 * the name, the number of layouts and the overwrite question in turn, and a refusal leaves the
 * dialog open. The manager is fetched again in each handler and may be null. The source must be
 * the current layout while it is saved, so another source is loaded first and the former layout is
 * loaded again afterwards.
 */
#include "gui/shell/layouts/DlgSaveLayoutAs.h"

#include "base/platform/win/MessageBox.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/shell/layouts/LayoutDialogIcons.h"
#include "gui/shell/layouts/LayoutManager.h"

#include <QPushButton>

BEGIN_MESSAGE_MAP(CVDlgSaveLayoutAs, CResizableDialog)
ON_CONTROL(CBN_SELCHANGE, CVDlgSaveLayoutAs::IDC_CB_LAYOUT_NAME, &CVDlgSaveLayoutAs::OnSelchangeCbLayoutName)
ON_CONTROL(CBN_EDITCHANGE, CVDlgSaveLayoutAs::IDC_CB_LAYOUT_NAME, &CVDlgSaveLayoutAs::OnEditchangeCbLayoutName)
ON_COMMAND(IDOK, &CVDlgSaveLayoutAs::OnBnClickedPbSave)
END_MESSAGE_MAP()

CVDlgSaveLayoutAs::CVDlgSaveLayoutAs(const std::wstring& layoutName, CWnd* pParent)
    : CResizableDialog(IDD, pParent), m_strLayoutName(layoutName)
{
    // Without a manager the name stays empty, and the title set in OnInitDialog then shows empty
    // quotes.
    if (m_strLayoutName.empty()) {
        if (kez::shell::CVLayoutManager* manager = kez::shell::GetLayoutManager())
            m_strLayoutName = manager->GetCurrentLayoutName();
    }
    // The size is in the same dialog units as the coordinates in CreateControls, so the two must
    // change together. Cancel ends at 163 + 50 = 213 across and 59 + 14 = 73 down, which leaves a
    // margin of 7 within 220 by 80.
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 220, 80);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

CVDlgSaveLayoutAs::~CVDlgSaveLayoutAs() = default;

void CVDlgSaveLayoutAs::CreateControls()
{
    kez::controls::CreateDialogStatic(m_stLayoutName, *this, IDC_ST_LAYOUT_NAME, L"Save it under the following name:",
                                      SS_LEFT, 7, 7, 206, 8);
    // The height of 100 is meant for the box together with its dropped list, as usual for a
    // drop-down combo box. That is why it reaches past the lock box at 40.
    m_cbLayoutName.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN,
                          ::DialogUnitsToPixels(7, 18, 206, 100), this, static_cast<UINT>(IDC_CB_LAYOUT_NAME));
    m_cbSaveLocked.Create(L"Button", L"Save it as locked", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                          ::DialogUnitsToPixels(7, 40, 206, 10), this, static_cast<UINT>(IDC_CB_SAVE_LOCKED));
    kez::controls::CreateDialogButton(m_pbSave, *this, IDOK, L"Save", 109, 59, 50, 14);
    kez::controls::CreateDialogButton(m_pbCancel, *this, IDCANCEL, L"Cancel", 163, 59, 50, 14);
    if (QPushButton* save = m_pbSave.Button())
        save->setDefault(true);
}

BOOL CVDlgSaveLayoutAs::OnInitDialog()
{
    CWaitCursor wait;
    CResizableDialog::OnInitDialog();
    ApplyMainWindowIcons(this);
    CreateControls();

    // Anchors are given by control id, so CreateControls has to run first. The name box is held on
    // both sides and takes up extra width, while the buttons keep their size and follow the lower
    // right corner.
    AddAnchor(IDC_ST_LAYOUT_NAME, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_CB_LAYOUT_NAME, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_CB_SAVE_LOCKED, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDOK, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT);

    kez::shell::CVLayoutManager* manager = kez::shell::GetLayoutManager();
    bool isCurrent = false;
    if (manager) {
        kez::shell::CVLayoutManager::LayoutSet layouts;
        // The clean layout is left out because OnBnClickedPbSave refuses its name anyway.
        manager->GetLayouts(layouts, /*includeDefault=*/true, /*includeClean=*/false, /*includeCurrent=*/true);
        for (const auto& layout : layouts)
            m_cbLayoutName.AddString(layout.name.c_str());
        isCurrent = manager->IsCurrentLayout(m_strLayoutName);
    }
    // The name starts empty even though the source is known, so a name has to be picked or typed.
    // The checked lock box matches what OnEditchangeCbLayoutName sets for an unknown name.
    m_cbLayoutName.SetWindowTextW(L"");
    m_cbSaveLocked.SetCheck(BST_CHECKED);
    const std::wstring title =
        isCurrent ? L"Save current layout '" + m_strLayoutName + L"' as" : L"Save layout '" + m_strLayoutName + L"' as";
    SetWindowTextW(title.c_str());
    if (QWidget* combo = m_cbLayoutName.GetWidget())
        combo->setFocus(Qt::OtherFocusReason);
    // FALSE tells the dialog code that the focus was already set here, so it is not moved to the
    // first control.
    return FALSE;
}

int CVDlgSaveLayoutAs::Ask(const std::wstring& text, UINT type) const
{
    return AfxMessageBox(text.c_str(), type);
}

void CVDlgSaveLayoutAs::OnSelchangeCbLayoutName()
{
    kez::shell::CVLayoutManager* manager = kez::shell::GetLayoutManager();
    const int selected = m_cbLayoutName.GetCurSel();
    if (!manager || selected == CB_ERR)
        return;
    // The name is read from the list entry, since the edit field may still hold the former text
    // while the selection change is being reported.
    std::wstring name;
    m_cbLayoutName.GetLBText(selected, name);
    m_cbSaveLocked.SetCheck(manager->IsLayoutLocked(name) ? BST_CHECKED : BST_UNCHECKED);
}

void CVDlgSaveLayoutAs::OnEditchangeCbLayoutName()
{
    kez::shell::CVLayoutManager* manager = kez::shell::GetLayoutManager();
    std::wstring name;
    m_cbLayoutName.GetWindowText(name);
    kez::shell::CVLayoutManager::SLayout entry;
    // An empty or unknown name, or a missing manager, gives a checked box. A known name shows its
    // own flag, so typing "Foo" over an unlocked layout "Foo" clears the box, and one more letter
    // checks it again.
    const bool known = manager && !name.empty() && manager->FindLayout(name, &entry);
    m_cbSaveLocked.SetCheck(!known || entry.locked ? BST_CHECKED : BST_UNCHECKED);
}

void CVDlgSaveLayoutAs::OnBnClickedPbSave()
{
    using kez::shell::CVLayoutManager;
    std::wstring name;
    m_cbLayoutName.GetWindowText(name);
    if (name.empty()) {
        Ask(L"Sorry,\nbut you did not yet give the layout a name.\n\nPlease enter a name for it first.", MB_ICONHAND);
        return;
    }
    if (!CVLayoutManager::IsValidNameForSave(name, false)) {
        Ask(L"Sorry,\nbut the name you've choosen for your layout\nis a reserved name that the " +
                GetApplicationName() + L" uses internally.\n\nPlease choose another name.",
            MB_ICONHAND);
        return;
    }
    // A name must be usable as the layout's own registry key.
    std::wstring why;
    if (!CVLayoutManager::IsSafeLayoutName(name, &why)) {
        Ask(why, MB_ICONHAND);
        return;
    }
    CVLayoutManager* manager = kez::shell::GetLayoutManager();
    if (!manager)
        return;
    // The limit matters for a new name alone, because overwriting an existing layout does not add
    // one. With a maximum of 20 and 20 layouts present, a new name is refused but an existing one
    // can still be saved.
    if (!manager->FindLayout(name)) {
        if (manager->GetLayoutCount() >= manager->GetMaxLayouts()) {
            Ask(L"Sorry,\nbut the '" + GetApplicationName() + L"' cannot handle more than " +
                    std::to_wstring(manager->GetMaxLayouts()) +
                    L" layouts!\nPlease remove one or more of the existing layouts first.",
                MB_OK);
            return;
        }
    } else if (!(manager->IsCurrentLayout(name) && manager->IsLayoutLocked(name))) {
        // "No" is the default button, and any answer but "Yes" returns to the open dialog with
        // nothing written.
        if (Ask(L"A layout with this name does already exist!\nDo you really want to overwrite it?",
                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
    }
    const bool locked = m_cbSaveLocked.GetCheck() == BST_CHECKED;
    bool saved = false;
    // SaveLayoutAs makes the new name current. That stays so when the source was the current
    // layout, while the other branch goes back to the layout in force before.
    if (manager->IsCurrentLayout(m_strLayoutName)) {
        saved = manager->SaveLayoutAs(name, locked, false);
    } else {
        // The source's windows are saved under the name, then the current layout comes back.
        const std::wstring current = manager->GetCurrentLayoutName();
        if (manager->LoadLayout(m_strLayoutName))
            saved = manager->SaveLayoutAs(name, locked, false);
        manager->LoadLayout(current);
    }
    // A failed load or save also closes the dialog, and the caller learns of it through IDCANCEL.
    EndDialog(saved ? IDOK : IDCANCEL);
}
