/*
 * Builds and runs the About box, whose controls are created in code rather than loaded from a
 * template resource. The constructor takes the version texts and holds them until OnInitDialog,
 * which creates the controls, ties them to the edges for resizing and then fills them. From then
 * on the controls are the source: copying reads the version texts back from them and not from the
 * stored struct. The credits are static text joined from a table, with a separator line ahead of
 * each section.
 */
#include "gui/controls/DlgAbout.h"

#include "base/utilities/StringUtilities.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"

#include <QPushButton>
#include <QWidget>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Ends in a line break, so the section's first line starts below the rule and not beside it.
constexpr wchar_t kSeparator[] = L"________________________________\n";

// One section of the credits. The text has to end in "\n", because GetCreditsText puts the next
// separator straight after it and adds no line break of its own.
struct SCredit
{
    const wchar_t* text;
};

// One section per component the program is linked against, then the program's own notice.
constexpr SCredit kCredits[] = {
    {L"Qt 6 (Core, Gui, Widgets)\n"
     L"Copyright (C) The Qt Company Ltd. and other contributors.\n"
     L"Used under the GNU Lesser General Public License version 3 (LGPL-3.0-only).\n"
     L"The library is linked dynamically and can be replaced by the user; its source is\n"
     L"available from the Qt Project.\n"},
    {L"ACE (ADAPTIVE Communication Environment)\n"
     L"Copyright (C) 1993-2019 Douglas C. Schmidt and his research group at Washington\n"
     L"University, University of California, Irvine, and Vanderbilt University.\n"
     L"ACE is open-source software under the DOC license: it may be used, modified and\n"
     L"redistributed, in source or binary form, in open-source and commercial software,\n"
     L"without charge. ACE is provided as is, without warranties of any kind.\n"},
    {L"SQLite\n"
     L"The author disclaims copyright to this source code. In place of a legal notice,\n"
     L"here is a blessing:\n"
     L"    May you do good and not evil.\n"
     L"    May you find forgiveness for yourself and forgive others.\n"
     L"    May you share freely, never taking more than you give.\n"},
    {L"OpenSSL (libcrypto)\n"
     L"Copyright (C) The OpenSSL Project Authors. All Rights Reserved.\n"
     L"Licensed under the Apache License, Version 2.0. You may obtain a copy of the\n"
     L"License at https://www.apache.org/licenses/LICENSE-2.0. Distributed on an \"AS IS\"\n"
     L"basis, without warranties or conditions of any kind.\n"},
    {L"zlib\n"
     L"Copyright (C) 1995-2013 Jean-loup Gailly and Mark Adler\n"
     L"This software is provided 'as-is', without any express or implied warranty. In no\n"
     L"event will the authors be held liable for any damages arising from the use of this\n"
     L"software. Permission is granted to anyone to use this software for any purpose,\n"
     L"including commercial applications, and to alter it and redistribute it freely,\n"
     L"subject to the following restrictions:\n"
     L"1. The origin of this software must not be misrepresented; you must not claim that\n"
     L"   you wrote the original software.\n"
     L"2. Altered source versions must be plainly marked as such, and must not be\n"
     L"   misrepresented as being the original software.\n"
     L"3. This notice may not be removed or altered from any source distribution.\n"},
    {L"pugixml\n"
     L"Copyright (C) 2006-2022 Arseny Kapoulkine\n"
     L"Permission is hereby granted, free of charge, to any person obtaining a copy of this\n"
     L"software and associated documentation files (the \"Software\"), to deal in the\n"
     L"Software without restriction, including without limitation the rights to use, copy,\n"
     L"modify, merge, publish, distribute, sublicense, and/or sell copies of the Software,\n"
     L"and to permit persons to whom the Software is furnished to do so, subject to the\n"
     L"following conditions: The above copyright notice and this permission notice shall be\n"
     L"included in all copies or substantial portions of the Software.\n"
     L"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED.\n"},
    {L"libuuid\n"
     L"Copyright (C) 1996, 1997, 1998, 1999, 2007 Theodore Ts'o.\n"
     L"Copyright (C) 1999 Andreas Dilger.\n"
     L"Redistribution and use in source and binary forms, with or without modification, are\n"
     L"permitted provided that the following conditions are met:\n"
     L"1. Redistributions of source code must retain the above copyright notice, this list\n"
     L"   of conditions and the following disclaimer.\n"
     L"2. Redistributions in binary form must reproduce the above copyright notice, this\n"
     L"   list of conditions and the following disclaimer in the documentation and/or other\n"
     L"   materials provided with the distribution.\n"
     L"3. The name of the author may not be used to endorse or promote products derived\n"
     L"   from this software without specific prior written permission.\n"
     L"THIS SOFTWARE IS PROVIDED \"AS IS\" AND ANY EXPRESS OR IMPLIED WARRANTIES ARE\n"
     L"DISCLAIMED.\n"},
    {L"QtKeychain\n"
     L"Copyright (C) 2011-2015 Frank Osterfeld and contributors.\n"
     L"Redistribution and use in source and binary forms, with or without modification, are\n"
     L"permitted provided that the following conditions are met:\n"
     L"1. Redistributions of source code must retain the above copyright notice, this list\n"
     L"   of conditions and the following disclaimer.\n"
     L"2. Redistributions in binary form must reproduce the above copyright notice, this\n"
     L"   list of conditions and the following disclaimer in the documentation and/or other\n"
     L"   materials provided with the distribution.\n"
     L"THIS SOFTWARE IS PROVIDED \"AS IS\" AND ANY EXPRESS OR IMPLIED WARRANTIES ARE\n"
     L"DISCLAIMED.\n"},
    {L"Kez QZ Manager\n"
     L"This program is protected by copyright law. Using, copying or distributing it, or any\n"
     L"part of it, is allowed only under the terms of its licence agreement.\n"},
};

// Stands in for an empty text from SAboutVersions, so a missing version shows as "N/A" rather than
// as a gap beside its label.
constexpr wchar_t kNotAvailable[] = L"N/A";
// The labels reach to the version column: this platform's fonts are wider than the
// dialog units were laid out for.
constexpr int kLabelWidth = 140;

// Returns a reference and copies nothing: either the argument itself or the static below. With a
// temporary as argument the result is valid only until the end of the full expression; the callers
// here pass members of m_versions and use the result at once.
const std::wstring& OrNotAvailable(const std::wstring& text)
{
    // Static because the function returns a reference to it; a local string would be gone when the
    // caller reads it.
    static const std::wstring na = kNotAvailable;
    return text.empty() ? na : text;
}

} // namespace

// Connects the two push buttons to their handlers by control id. The ids here must be the ones
// CreateControls gives the buttons, otherwise a click reaches no handler.
BEGIN_MESSAGE_MAP(CDlgAbout, CResizableDialog)
ON_COMMAND(CDlgAbout::IDC_PB_COPY, &CDlgAbout::OnCopy)
ON_COMMAND(CDlgAbout::IDC_PB_OK, &CDlgAbout::OnOk)
END_MESSAGE_MAP()

CDlgAbout::CDlgAbout(CWnd* pParent, SAboutVersions versions)
    : CResizableDialog(IDD, pParent), m_versions(std::move(versions))
{
    // A first caption only; OnInitDialog replaces it with one built from the application name.
    m_strCaption = L"About Kez QZ Manager";
    // The dialog's size goes through the same unit conversion as the rectangles in CreateControls,
    // so the two stay in proportion. A control placed beyond 266 by 298 units would fall outside
    // the initial window.
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 266, 298);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

CDlgAbout::~CDlgAbout() = default;

void CDlgAbout::DoDataExchange(CDataExchange* pDX)
{
    // No control is bound here, since CreateControls creates each one directly on its member.
    CResizableDialog::DoDataExchange(pDX);
}

// Joins the sections in table order, so the program's own notice comes last. A new component needs
// only a new table entry. The text keeps bare "\n" line ends; SetVersions converts them for the
// edit control.
std::wstring CDlgAbout::GetCreditsText()
{
    std::wstring text;
    for (const SCredit& credit : kCredits) {
        text += kSeparator;
        text += credit.text;
    }
    return text;
}

// Creates the child windows from rectangles in dialog units. It has to run before anything that
// looks up a control by id or sets its text. In the version rows a label starts at 48 and is 140
// wide, so it ends at 188; the value starts at 194 and ends at 254, inside the frame's right edge
// at 260.
void CDlgAbout::CreateControls()
{
    using kez::controls::CreateDialogStatic;
    using kez::controls::kUnnamedControlId;
    CreateDialogStatic(m_stIcon, *this, IDC_ST_ICON, L"", SS_ICON, 6, 6, 20, 20);
    // A read-only rich edit holds the product title; its font is set in OnInitDialog and its text
    // in SetVersions.
    m_reTitle.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | ES_READONLY, ::DialogUnitsToPixels(48, 6, 218, 22), this,
                     static_cast<UINT>(IDC_RE_TITLE));
    CreateDialogStatic(m_stRights, *this, IDC_ST_RIGHTS, L"", SS_LEFT, 48, 28, 212, 8);
    CreateDialogStatic(m_stLine, *this, IDC_ST_LINE, L"", SS_ETCHEDHORZ, 6, 42, 254, 1);
    CreateDialogStatic(m_gbVersions, *this, IDC_GB_VERSIONS, L"", SS_ETCHEDFRAME, 6, 48, 254, 100);
    // The frame is a plain static without a caption, so a separate label acts as its title. It
    // lies at y 45 with height 8 and thus covers the frame's top edge at y 48. The licence frame
    // below is built the same way, with its title at 147 and its edge at 150.
    CreateDialogStatic(m_gbVersionsTitle, *this, kUnnamedControlId, L"Versions:", SS_LEFT, 10, 45, 40, 8);
    CreateDialogStatic(m_stProgram, *this, IDC_ST_PROGRAM, L"Kez QZ Manager:", SS_LEFT, 48, 60, kLabelWidth, 8);
    // The "x.x.x.x" texts of the value column are placeholders that SetVersions overwrites, either
    // with a version or with "N/A".
    CreateDialogStatic(m_stProgramVersion, *this, IDC_ST_PROGRAM_VERSION, L"M x.x.x.x", SS_RIGHT, 194, 60, 60, 8);
    CreateDialogStatic(m_stImport, *this, IDC_ST_IMPORT, L"Kez 2.x Import:", SS_LEFT, 48, 74, kLabelWidth, 8);
    CreateDialogStatic(m_stImportVersion, *this, IDC_ST_IMPORT_VERSION, L"I x.x.x.x", SS_RIGHT, 194, 74, 60, 8);
    CreateDialogStatic(m_stLinked, *this, IDC_ST_LINKED, L"Linked against:", SS_LEFT, 12, 90, kLabelWidth, 8);
    CreateDialogStatic(m_stKezDbI, *this, IDC_ST_KEZDBI, L"libkez_kezdbi:", SS_LEFT, 48, 104, kLabelWidth, 8);
    CreateDialogStatic(m_stKezDbIVersion, *this, IDC_ST_KEZDBI_VERSION, L"D x.x.x.x", SS_RIGHT, 194, 104, 60, 8);
    CreateDialogStatic(m_stKezArchive, *this, IDC_ST_KEZARCHIVE, L"libkez_kezarchive:", SS_LEFT, 48, 118, kLabelWidth,
                       8);
    CreateDialogStatic(m_stKezArchiveVersion, *this, IDC_ST_KEZARCHIVE_VERSION, L"A x.x.x.x", SS_RIGHT, 194, 118, 60,
                       8);
    CreateDialogStatic(m_stKezDbImport, *this, IDC_ST_KEZDBIMPORT, L"libkez_imaging:", SS_LEFT, 48, 132, kLabelWidth,
                       8);
    CreateDialogStatic(m_stKezDbImportVersion, *this, IDC_ST_KEZDBIMPORT_VERSION, L"I x.x.x.x", SS_RIGHT, 194, 132, 60,
                       8);
    CreateDialogStatic(m_gbLicense, *this, IDC_GB_LICENSE, L"", SS_ETCHEDFRAME, 6, 150, 254, 124);
    CreateDialogStatic(m_gbLicenseTitle, *this, kUnnamedControlId, L"3rd party license:", SS_LEFT, 10, 147, kLabelWidth,
                       8);
    // Horizontal scrolling is on, so long licence lines keep their own line breaks instead of
    // being wrapped at the edge. The control is read-only, but its text can still be selected.
    m_edLicense.Create(L"Edit", L"",
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                           ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                       ::DialogUnitsToPixels(12, 164, 242, 100), this, static_cast<UINT>(IDC_ED_LICENSE));
    kez::controls::CreateDialogButton(m_pbCopy, *this, IDC_PB_COPY, L"Copy to clipboard", 46, 278, 72, 14);
    kez::controls::CreateDialogButton(m_pbOk, *this, IDC_PB_OK, L"OK", 206, 278, 54, 14);
    SetDefID(IDC_PB_OK);
}

// The order matters: the controls must exist before the icon, the font, the anchors and the texts
// can be applied to them.
BOOL CDlgAbout::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    CKezDbManagerApp* app = GetKezDbManagerApp();
    if (app != nullptr)
        app->ApplyMainFrameIcons(this);
    CreateControls();
    // Without an application object the icon field stays empty, and the rest of the dialog is set
    // up as usual.
    if (app != nullptr)
        m_stIcon.SetIcon(app->GetMainFrameIcon(TRUE));
    m_reTitle.SetFontName(L"Tahoma", FALSE);
    // 19 points at the dialog's resolution.
    const int dpi = GetWidget() ? GetWidget()->logicalDpiY() : 96;
    // Converts points to pixels, with 36 added to round to the nearest pixel. At 96 dpi this is
    // (1824 + 36) / 72 = 25, at 120 dpi (2280 + 36) / 72 = 32.
    m_reTitle.SetFontHeight((19 * dpi + 36) / 72, FALSE);

    // From here on each control is tied to the window's corners. One anchor keeps its size and
    // moves it with that corner; two anchors make it stretch between them.
    AddAnchor(IDC_ST_ICON, TOP_LEFT);
    AddAnchor(IDC_RE_TITLE, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ST_RIGHTS, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ST_LINE, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_GB_VERSIONS, TOP_LEFT, TOP_RIGHT);
    // The frame titles are anchored by window handle because both have the id -1, which could not
    // tell them apart.
    AddAnchor(m_gbVersionsTitle.GetSafeHwnd(), TOP_LEFT);
    for (int id : {IDC_ST_PROGRAM, IDC_ST_IMPORT, IDC_ST_KEZDBI, IDC_ST_KEZARCHIVE, IDC_ST_KEZDBIMPORT})
        AddAnchor(static_cast<UINT>(id), TOP_LEFT);
    // The values are right-aligned and anchored on both sides, so they follow the right edge of
    // the window while their labels stay on the left.
    for (int id : {IDC_ST_PROGRAM_VERSION, IDC_ST_IMPORT_VERSION, IDC_ST_KEZDBI_VERSION, IDC_ST_KEZARCHIVE_VERSION,
                   IDC_ST_KEZDBIMPORT_VERSION})
        AddAnchor(static_cast<UINT>(id), TOP_LEFT, TOP_RIGHT);
    // The licence frame and the edit control inside it take up the added height as well as the
    // added width. What lies above them keeps its height, and the buttons move with the bottom
    // edge.
    AddAnchor(IDC_GB_LICENSE, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(m_gbLicenseTitle.GetSafeHwnd(), TOP_LEFT);
    AddAnchor(IDC_ED_LICENSE, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_COPY, BOTTOM_LEFT);
    AddAnchor(IDC_PB_OK, BOTTOM_LEFT);

    SetWindowText((L"About " + GetApplicationName(false)).c_str());
    SetVersions();
    // Button() can yield null, so default state and focus are set only when the Qt button is
    // there.
    if (QPushButton* ok = m_pbOk.Button()) {
        ok->setDefault(true);
        ok->setFocus(Qt::OtherFocusReason);
    }
    return TRUE;
}

// Puts the stored texts into the controls, with "N/A" for each empty one. BuildCopyText later
// reads the version fields, so a copied list shows "N/A" in the same places.
void CDlgAbout::SetVersions()
{
    m_reTitle.SetWindowText((GetApplicationName(false) + L" " + OrNotAvailable(m_versions.programLong)).c_str());
    m_stRights.SetWindowText(OrNotAvailable(m_versions.rightsNotice).c_str());
    m_stProgram.SetWindowText(GetApplicationName(true).c_str());
    m_stProgramVersion.SetWindowText(OrNotAvailable(m_versions.program).c_str());
    m_stImportVersion.SetWindowText(OrNotAvailable(m_versions.importEngine).c_str());
    m_stKezDbIVersion.SetWindowText(OrNotAvailable(m_versions.kezDbI).c_str());
    m_stKezArchiveVersion.SetWindowText(OrNotAvailable(m_versions.kezArchive).c_str());
    m_stKezDbImportVersion.SetWindowText(OrNotAvailable(m_versions.kezDbImport).c_str());
    std::wstring credits = GetCreditsText();
    // Windows edit controls break lines at "\r\n". The credits contain no "\r" of their own, so
    // the replacement cannot double one.
    kez::utils::ReplaceAll(credits, std::wstring(L"\n"), std::wstring(L"\r\n"));
    m_edLicense.SetWindowText(credits.c_str());
}

// Reads a control's current text by id. A control that does not exist gives an empty string, for
// instance before OnInitDialog has run.
std::wstring CDlgAbout::TextOf(int nID) const
{
    std::wstring text;
    if (const CWnd* control = GetDlgItem(nID))
        control->GetWindowText(text);
    return text;
}

// The labels after the first line are padded with blanks to 19 characters, so the versions line up
// in a fixed-width font: "libkez_kezdbi:" has 14 characters and gets 5 blanks,
// "libkez_kezarchive:" has 18 and gets 1. A changed label needs its padding adjusted. The imaging
// library comes before the archive library here, the reverse of their order in the dialog, and the
// text ends without a line break.
std::wstring CDlgAbout::BuildCopyText() const
{
    return GetApplicationName(true) + L": " + TextOf(IDC_ST_PROGRAM_VERSION) + L"\r\n\r\nKez 2.x Import:    " +
           TextOf(IDC_ST_IMPORT_VERSION) + L"\r\n\r\nLinked against:\r\nlibkez_kezdbi:     " +
           TextOf(IDC_ST_KEZDBI_VERSION) + L"\r\nlibkez_imaging:    " + TextOf(IDC_ST_KEZDBIMPORT_VERSION) +
           L"\r\nlibkez_kezarchive: " + TextOf(IDC_ST_KEZARCHIVE_VERSION);
}

// Leaves the dialog open, so the list can be copied again.
void CDlgAbout::OnCopy()
{
    ClipboardUtility::CopyTextToClipboard(BuildCopyText(), GetSafeHwnd());
}

// Ends the modal loop, with IDOK as the result of DoModal.
void CDlgAbout::OnOk()
{
    EndDialog(IDOK);
}
