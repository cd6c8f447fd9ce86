#pragma once

// Button ids, header flags and messages of property sheets and wizards. The numbers are
// the platform's: pages post PSM_SETWIZBUTTONS with literal values and find the sheet's
// buttons by id.

#include "gui/platform/ui/WindowDefs.h"

constexpr int IDHELP = 9;
constexpr int ID_APPLY_NOW = 0x3021;
constexpr int ID_WIZBACK = 0x3023;
constexpr int ID_WIZNEXT = 0x3024;
constexpr int ID_WIZFINISH = 0x3025;

// Sheet header flags (PROPSHEETHEADERW::dwFlags).
constexpr DWORD PSH_PROPTITLE = 0x00000001;
constexpr DWORD PSH_WIZARD = 0x00000020;
constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
constexpr DWORD PSH_HASHELP = 0x00000200;
constexpr DWORD PSH_MODELESS = 0x00000400;
constexpr DWORD PSH_WIZARD97 = 0x01000000;

// Page flags (PROPSHEETPAGEW::dwFlags).
constexpr DWORD PSP_USEHICON = 0x00000002;
constexpr DWORD PSP_USETITLE = 0x00000008;
constexpr DWORD PSP_HASHELP = 0x00000020;
// The page hides the header of a wizard (kept with the page; the layer shows no header).
constexpr DWORD PSP_HIDEHEADER = 0x00000800;

constexpr UINT PSM_SETCURSEL = WM_USER + 101;
constexpr UINT PSM_CHANGED = WM_USER + 104;
constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;
constexpr UINT PSM_QUERYSIBLINGS = WM_USER + 108;
constexpr UINT PSM_UNCHANGED = WM_USER + 109;
constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;

// PSM_SETWIZBUTTONS's lParam.
constexpr DWORD PSWIZB_BACK = 0x00000001;
constexpr DWORD PSWIZB_NEXT = 0x00000002;
constexpr DWORD PSWIZB_FINISH = 0x00000004;
constexpr DWORD PSWIZB_DISABLEDFINISH = 0x00000008;
constexpr DWORD PSWIZB_CANCEL = 0x00000010;

// PSM_PRESSBUTTON's wParam.
constexpr int PSBTN_BACK = 0;
constexpr int PSBTN_NEXT = 1;
constexpr int PSBTN_FINISH = 2;
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;

struct PROPSHEETPAGEW
{
    DWORD dwSize = sizeof(PROPSHEETPAGEW);
    DWORD dwFlags = 0;
    // The page's icon in a navigating sheet; opaque here.
    void* hIcon = nullptr;
    LPCWSTR pszTitle = nullptr;
};

struct PROPSHEETHEADERW
{
    DWORD dwSize = sizeof(PROPSHEETHEADERW);
    DWORD dwFlags = 0;
    LPCWSTR pszCaption = nullptr;
    UINT nStartPage = 0;
};
