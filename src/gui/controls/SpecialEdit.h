#pragma once

#include "gui/controls/InputValidator.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/ToolTipCtrl.h"

#include <memory>
#include <string>

// An edit that accepts only the characters its validator allows. A refused character
// beeps and is explained in a balloon tip at the caret; a paste holding a refused
// character is dropped as a whole. Without a validator every character passes. Backspace,
// tab, line feed and carriage return always pass; Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Y and
// Ctrl+Z are the clipboard and undo commands. GUI thread only.
class CSpecialEdit : public CColorCtrl<CFontCtrl<CEdit>>, public CValidatableControl
{
public:
    static constexpr COLORREF kInvalidTextColor = RGB(255, 0, 0);
    static constexpr const wchar_t* kBalloonTitle = L"Validation error:";
    static constexpr int kBalloonMaxWidth = 300;
    static constexpr int kBalloonShowMs = 3000;

    CSpecialEdit() = default;
    explicit CSpecialEdit(const IInputValidator& validator);
    ~CSpecialEdit() override;

    // Keeps a copy of the validator in place of the current one.
    void SetValidator(const IInputValidator& validator);
    const IInputValidator* GetValidator() const { return m_validator.get(); }
    // Whether the character passes the validator (the four control characters always do).
    bool IsCharAccepted(WCHAR ch) const;

    bool HasBalloon() const { return m_balloon != nullptr; }
    bool IsBalloonShown() const { return m_balloonShown; }
    const std::wstring& GetBalloonText() const { return m_balloonText; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Called with the whole clipboard text (empty when it held no usable text) when a
    // paste is refused; beeps.
    virtual void OnInvalidPaste(const std::wstring& clipboardText);
    // Called with a refused character; beeps and shows the balloon at the caret.
    virtual void OnInvalidChar(const WCHAR& ch);
    // When the window is made or taken over, after the colour and font kit's own step.
    virtual void AttachToWindow() {}
    void PreSubclassWindow() override;
    void PostNcDestroy() override;

    // Installs the typed rules: a text limit (0 sets none) and a validator of the
    // characters (an empty list installs none).
    void InstallRules(int textLimit, const std::wstring& validChars);
    // Marks the text red while invalid, in the default colour once valid; answers valid.
    bool MarkValidity(bool valid, bool bMark);
    std::wstring GetText() const;

    void CreateBalloon();
    void ShowBalloon(const std::wstring& text);
    void HideBalloon();

private:
    LRESULT OnChar(WPARAM wParam, LPARAM lParam);
    LRESULT OnPaste(WPARAM wParam, LPARAM lParam);

    std::unique_ptr<IInputValidator> m_validator;
    std::unique_ptr<CToolTipCtrl> m_balloon;
    bool m_balloonShown = false;
    std::wstring m_balloonText;
};
