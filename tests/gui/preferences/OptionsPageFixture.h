/*
 * Base for tests of a single preferences page. It swaps the sheet's page table for one with just
 * that page, lets the derived test reset the options, and then opens the sheet. Its helpers press
 * and read the page's controls through their Qt widgets or window classes. On the way out the
 * sheet is closed before the earlier page table is put back.
 */
#pragma once

// A Preferences sheet holding one page, opened on it, with the page's controls driven as
// the user drives them.

#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/PropertySheet.h"
#include "gui/preferences/PropSheetOptions.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QWidget>

#include <span>
#include <string>

namespace kez::test {

// Page must be default-constructible and derive from CPropPageOptionsBase. Index is the number
// under which the sheet registers, shows and finds it.
template <class Page, int Index> class OptionsPageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table and the options must be in place before Open, since the sheet is displayed
        // from both.
        m_previous = CPropSheetOptions::SetPageTable(kTable);
        ResetOptions();
        Open();
    }
    void TearDown() override
    {
        Close();
        CPropSheetOptions::SetPageTable(m_previous);
    }

    // Puts the page's option set back to its built-in defaults before the sheet opens.
    virtual void ResetOptions() = 0;

    void Open()
    {
        // A failed ASSERT returns from Open only. In SetUp this keeps the test from running, but
        // after a Reopen the test body goes on.
        sheet = CPropSheetOptions::Display(nullptr, Index);
        ASSERT_NE(sheet, nullptr);
        page = dynamic_cast<Page*>(sheet->GetOptionsPage(Index));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetSafeHwnd(), nullptr);
    }
    void Close()
    {
        const unsigned id = IDW_MANAGED_PREFERENCES;
        // Asks the windows manager instead of using the sheet member, which may be null or point
        // to a sheet that the test has already closed.
        if (CWnd* open = CVWindowsManager::GetManagedWnd(&id))
            open->DestroyWindow();
        sheet = nullptr;
        page = nullptr;
    }
    // Shows the page afresh from the stored options. Control and row pointers taken before the
    // call are no longer valid.
    void Reopen()
    {
        Close();
        Open();
    }

    QWidget* Widget(UINT id) const
    {
        CWnd* control = page->GetDlgItem(static_cast<int>(id));
        return control ? control->GetWidget() : nullptr;
    }
    void Click(UINT id)
    {
        auto* button = qobject_cast<QAbstractButton*>(Widget(id));
        ASSERT_NE(button, nullptr) << id;
        // click() does nothing on a disabled button, so a test that relies on the press may want
        // to check Enabled first.
        button->click();
    }
    bool Checked(UINT id) const
    {
        auto* button = qobject_cast<QAbstractButton*>(Widget(id));
        return button && button->isChecked();
    }
    bool Enabled(UINT id) const { return page->GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE; }
    // The user picks the entry of the list.
    void Choose(UINT id, int index)
    {
        auto* combo = qobject_cast<QComboBox*>(Widget(id));
        ASSERT_NE(combo, nullptr) << id;
        // Qt signals a change only if the index differs, so choosing the current entry again
        // triggers nothing on the page.
        combo->setCurrentIndex(index);
    }
    int Selection(UINT id) const
    {
        auto* combo = dynamic_cast<CComboBox*>(page->GetDlgItem(static_cast<int>(id)));
        // -2 means that there is no such combo box, which keeps it apart from the -1 for no
        // selection.
        return combo ? combo->GetCurSel() : -2;
    }
    std::wstring SelectedText(UINT id) const
    {
        auto* combo = dynamic_cast<CComboBox*>(page->GetDlgItem(static_cast<int>(id)));
        std::wstring text;
        if (combo && combo->GetCurSel() >= 0)
            combo->GetLBText(combo->GetCurSel(), text);
        return text;
    }
    bool ApplyEnabled() const { return sheet->IsButtonEnabled(ID_APPLY_NOW) != FALSE; }
    void PressApply()
    {
        auto* apply = dynamic_cast<CButton*>(sheet->GetDlgItem(ID_APPLY_NOW));
        ASSERT_NE(apply, nullptr);
        apply->Button()->click();
    }

    MessageBoxResponder boxes;
    CPropSheetOptions* sheet = nullptr;
    Page* page = nullptr;

private:
    static CPropPageOptionsBase* Make() { return new Page; }
    // Static, because the sheet is given a view of the table, which must stay valid until TearDown
    // replaces it.
    static constexpr CPropSheetOptions::SPageEntry kTable[] = {{Index, &Make}};
    std::span<const CPropSheetOptions::SPageEntry> m_previous;
};

} // namespace kez::test
