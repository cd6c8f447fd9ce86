#pragma once

#include "gui/controls/VPropSheetBase.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Static.h"

#include <string>

class CVPropSheetArchive;

// What the pages of an archive's property sheet share: the "Archive:" row with the archive's
// path and the separator under it, caption labels in the accent colour, read-only fields,
// and the sheet they draw their data from. Controls are laid out in dialog units on a page of
// 263 x 255.
class CVPropPageArchiveBase : public CVPropPageBaseSpecial<CVPropSheetArchive>
{
public:
    static constexpr int kPageWidth = 263;
    static constexpr int kPageHeight = 255;
    static constexpr COLORREF kLabelColor = RGB(233, 131, 0);

    enum : UINT
    {
        IDC_ST_ARCHIVE = 1000,
        IDC_ED_ARCHIVE = 1001,
        IDC_ST_SEPARATOR = 1002,
    };

    CVPropPageArchiveBase(CVPropSheetArchive* pSheet, UINT nIDTemplate, const wchar_t* caption, UINT nIDIcon);
    ~CVPropPageArchiveBase() override;

    CVPropSheetArchive& Sheet() const { return *GetTypedSheet(); }
    // The page and its sheet both have windows, so Set may fill the controls.
    bool CanSet() const;

protected:
    using CLabel = CColorCtrl<CFontCtrl<CStatic>>;

    // The "Archive:" row and the separator below it, anchored; the next row starts at y 28.
    void CreatePathRow();
    // A caption label anchored at its place, coloured once the page has its window.
    bool CreateLabel(CLabel& label, const wchar_t* text, UINT nID, int x, int y, int cx);
    // A read-only single-line field; stretched with the page's width unless fixed.
    bool CreateField(CEdit& field, UINT nID, int x, int y, int cx, bool fixed = false);
    bool CreateSeparator(CStatic& line, UINT nID, int y);
    static bool CreateAt(CWnd& control, CWnd& page, LPCWSTR className, LPCWSTR text, DWORD style, UINT nID, int x,
                         int y, int cx, int cy);

    CLabel m_stArchive;
    CEdit m_edArchive;
    CStatic m_stSeparator;
    std::wstring m_strPath;
};
