#pragma once

#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"

// A combo box whose edit part turns Return into the parent's command kCommandId, posted
// as a click of that button. Return never reaches the dialog's default button from the
// edit part; while the parent's control kCommandId exists and is disabled nothing is
// posted, so the keyboard cannot run a command its button refuses.
class CComboBoxRet : public CComboBox
{
public:
    static constexpr UINT kCommandId = 113;

    CComboBoxRet();
    ~CComboBoxRet() override;

protected:
    CEdit* GetEditPartObject() override;

private:
    class CReturnEdit : public CEdit
    {
    public:
        explicit CReturnEdit(CComboBoxRet& owner) : m_owner(owner) {}
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    private:
        CComboBoxRet& m_owner;
    };

    // Posts kCommandId to the parent unless its button is disabled.
    void PostReturnCommand() const;

    CReturnEdit m_edit;
};
