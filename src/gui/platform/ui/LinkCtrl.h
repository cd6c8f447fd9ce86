#pragma once

#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QLabel>
#include <QPointer>

#include <string>
#include <vector>

constexpr int MAX_LINKID_TEXT = 48;
constexpr int L_MAX_URL_LENGTH = 2084;

constexpr UINT NM_RETURN = NM_FIRST - 4;

constexpr UINT LIF_ITEMINDEX = 0x00000001;
constexpr UINT LIF_STATE = 0x00000002;
constexpr UINT LIF_ITEMID = 0x00000004;
constexpr UINT LIF_URL = 0x00000008;

constexpr UINT LIS_FOCUSED = 0x00000001;
constexpr UINT LIS_ENABLED = 0x00000002;
constexpr UINT LIS_VISITED = 0x00000004;

struct LITEM
{
    UINT mask = 0;
    int iLink = 0;
    UINT state = 0;
    UINT stateMask = 0;
    WCHAR szID[MAX_LINKID_TEXT] = {};
    WCHAR szUrl[L_MAX_URL_LENGTH] = {};
};
using PLITEM = LITEM*;

// NM_CLICK and NM_RETURN of a link control: the link's index, id and url.
struct NMLINK
{
    NMHDR hdr;
    LITEM item;
};
using PNMLINK = NMLINK*;

namespace kez::ui {

// One run of a link control's markup: plain text, or a link with its id and url.
struct LinkMarkupPart
{
    std::wstring text;
    bool isLink = false;
    std::wstring id;
    std::wstring url;

    bool operator==(const LinkMarkupPart& other) const = default;
};

// Splits markup into runs. A link is <a>text</a> with optional href and id attributes in
// single or double quotes; tag and attribute names ignore case. Anything that does not
// read as a whole tag stays as it stands in the text, so no markup is ever lost.
std::vector<LinkMarkupPart> ParseLinkMarkup(const std::wstring& markup);

} // namespace kez::ui

// A text with links. The window text is the markup; a click on a link, or Enter on the
// focused one, sends NM_CLICK or NM_RETURN with an NMLINK to the parent as WM_NOTIFY. The
// url is only reported, never opened.
class CLinkCtrl : public CWnd
{
public:
    CLinkCtrl() = default;
    ~CLinkCtrl() override;

    using CWnd::Create;
    virtual BOOL Create(LPCWSTR lpszLinkMarkup, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return Create(L"", dwStyle, rect, pParentWnd, nID);
    }

    void SetWindowTextW(LPCWSTR lpszString) override;
    void GetWindowText(std::wstring& text) const override;

    int GetItemCount() const { return static_cast<int>(m_links.size()); }
    // FALSE for an index out of range; what does not fit the record is cut.
    BOOL GetItem(PLITEM pItem) const;
    // Sets the id, url or state the mask names.
    BOOL SetItem(PLITEM pItem);
    BOOL GetItemID(int iLink, std::wstring& id) const;
    BOOL GetItemUrl(int iLink, std::wstring& url) const;

    // For the layer and tests: the label, and the click of link i as the user makes it.
    QLabel* Label() const { return m_label.data(); }
    void ActivateLink(int iLink, bool byKeyboard);

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    void SetMarkup(const std::wstring& markup);
    void Render();

    struct Link
    {
        std::wstring id;
        std::wstring url;
        UINT state = LIS_ENABLED;
    };

    QPointer<QLabel> m_label;
    std::wstring m_markup;
    std::vector<kez::ui::LinkMarkupPart> m_parts;
    std::vector<Link> m_links;
};
