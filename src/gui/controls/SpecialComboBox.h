#pragma once

#include "gui/controls/InputValidator.h"
#include "gui/controls/SpecialEdit.h"
#include "gui/platform/ui/ComboBoxCS.h"

#include <memory>

// The first item whose text equals lpszText, case counting; -1 when none does, for a
// null combo or text, and with bStopAtEmpty at the first empty item.
int ComboBoxFindStringExactCS(const CComboBox* pComboBox, LPCWSTR lpszText, bool bStopAtEmpty);

// A combo whose edit part is a typed edit, so a value typed into it follows the edit's
// character rules, balloon tips and whole-value checks. The inner edit is made once, by
// CreateEdit, when the window is made or an operation first needs it; it is the edit
// part's window and lives until the combo's window is gone. A window without an inner
// edit is not made.
class CSpecialComboBox : public CComboBoxCS, public CValidatableControl
{
public:
    CSpecialComboBox() = default;
    ~CSpecialComboBox() override;

    // Makes the inner edit once; whether it exists.
    bool EnsureEdit();
    CSpecialEdit* GetInnerEdit() const { return m_pEdit.get(); }

    // The inner edit's colours (0xFF000000 = the default), repainted when it is a window.
    void SetEditBkColor(COLORREF crBk);
    void SetEditTextColor(COLORREF crText);

    // Answered by the inner edit while it is a window; valid otherwise.
    bool Validate(bool bMark, bool bEmptyIsValid) override;
    bool IsValid(bool bEmptyIsValid) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // A new typed edit for the edit part; null when none can be made.
    virtual void CreateEdit(CSpecialEdit*& pEdit) = 0;
    CEdit* GetEditPartObject() override;

    LRESULT OnCreateSpecial(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CSpecialEdit> m_pEdit;
    bool m_bEditCreationTried = false;
};

// With a text edit.
class CSpecialStringComboBox : public CSpecialComboBox
{
protected:
    void CreateEdit(CSpecialEdit*& pEdit) override;
};

// With a signed 32-bit number edit.
class CSpecialLongComboBox : public CSpecialComboBox
{
protected:
    void CreateEdit(CSpecialEdit*& pEdit) override;
};

// With a UUID edit onto which a file can be dropped.
class CSpecialUUIDDropableComboBox : public CSpecialComboBox
{
protected:
    void CreateEdit(CSpecialEdit*& pEdit) override;
};
