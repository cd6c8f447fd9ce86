#pragma once

// The themed border of a rich edit: the control is drawn with the style's own frame of an
// input field. Attaching changes the look only.

class CRichEditCtrl;

class CRichEditThemed
{
public:
    // False for a control without a window.
    static bool Attach(CRichEditCtrl& edit);
};
