/*
 * Shows markup as a rich-text label and reports an activated link to the parent window as
 * WM_NOTIFY. Setting the markup parses it into runs, builds one record per link with a fresh
 * state, and renders HTML whose hrefs carry only the link's index. When the label reports such an
 * href, the index leads back to the record, which supplies the id, url and state that are sent.
 * The position of a link among the links is therefore the key shared by the parsed runs, the HTML
 * and the item calls, and the runs and records have to be replaced together.
 */
#include "gui/platform/ui/LinkCtrl.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/UiThread.h"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <cwctype>

namespace {

// Links are reported by index; the label's own hrefs never carry the markup's url.
constexpr char kLinkScheme[] = "kezlink:";

// Only the text is folded to lower case, so the prefix has to be given in lower case. A text that
// ends before the prefix does is no match.
bool StartsWithNoCase(const std::wstring& text, std::size_t at, const wchar_t* prefix)
{
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (at + i >= text.size() || static_cast<wchar_t>(std::towlower(text[at + i])) != prefix[i])
            return false;
    }
    return true;
}

void SkipSpaces(const std::wstring& text, std::size_t& at)
{
    while (at < text.size() && std::iswspace(text[at]))
        ++at;
}

// Reads the attributes and the closing '>' of an opening tag whose "<a" is already read.
bool ReadOpeningTag(const std::wstring& text, std::size_t& at, std::wstring& id, std::wstring& url)
{
    // The tag name must end right after the "a". Without this check "<abbr>" would be read as a
    // link tag with an attribute "bbr".
    if (at < text.size() && !std::iswspace(text[at]) && text[at] != L'>')
        return false;
    // Each round reads one name="value" pair or ends the tag. On failure id and url may already
    // hold values from earlier pairs, so the caller has to drop them along with the link.
    for (;;) {
        SkipSpaces(text, at);
        if (at >= text.size())
            return false;
        if (text[at] == L'>') {
            ++at;
            return true;
        }
        const std::size_t nameStart = at;
        while (at < text.size() && std::iswalpha(text[at]))
            ++at;
        std::wstring name = text.substr(nameStart, at - nameStart);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        SkipSpaces(text, at);
        // The name is empty when the next character is no letter, as with the "/" of "<a/>". That,
        // or a name without "=", rejects the whole tag.
        if (name.empty() || at >= text.size() || text[at] != L'=')
            return false;
        ++at;
        SkipSpaces(text, at);
        if (at >= text.size() || (text[at] != L'"' && text[at] != L'\''))
            return false;
        const wchar_t quote = text[at++];
        // The value runs to the next quote of the same kind, so it may hold the other quote or a
        // ">": href="a>b" gives a>b.
        const std::size_t close = text.find(quote, at);
        if (close == std::wstring::npos)
            return false;
        std::wstring value = text.substr(at, close - at);
        at = close + 1;
        // A repeated attribute overwrites the earlier value. An unknown name fails the tag, which
        // then shows as plain text.
        if (name == L"href")
            url = std::move(value);
        else if (name == L"id")
            id = std::move(value);
        else
            return false;
    }
}

// Joins text to a preceding text run, so a stray "<" that the parser handles by itself does not
// split the sentence around it into several parts.
void AppendText(std::vector<kez::ui::LinkMarkupPart>& parts, const std::wstring& text)
{
    if (text.empty())
        return;
    if (!parts.empty() && !parts.back().isLink)
        parts.back().text += text;
    else
        parts.push_back({text, false, {}, {}});
}

// Copies into a fixed record, always terminated.
template <std::size_t N> void CopyCut(WCHAR (&target)[N], const std::wstring& source)
{
    // One place is kept for the terminator: an id of 60 characters is cut to 47 in the 48 of szID.
    const std::size_t count = std::min(source.size(), N - 1);
    std::copy_n(source.begin(), count, target);
    target[count] = L'\0';
}

// A label that tells the control whether a link was taken with the keyboard.
class LinkLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // True only while the base class handles Return or Enter. QLabel emits linkActivated from
    // within that call, so the slot can read the flag there, and a mouse click finds it false.
    bool byKeyboard = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        byKeyboard = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        QLabel::keyPressEvent(event);
        byKeyboard = false;
    }
};

} // namespace

namespace kez::ui {

// Looks at each "<" in turn and takes it either as the start of a whole link or as one character
// of text. For a<b <A HREF="x">go</A> the first "<" fails, so "a", "<" and "b " join into one text
// run "a<b ", and then a link "go" with url "x" follows.
std::vector<LinkMarkupPart> ParseLinkMarkup(const std::wstring& markup)
{
    std::vector<LinkMarkupPart> parts;
    std::size_t at = 0;
    while (at < markup.size()) {
        const std::size_t open = markup.find(L'<', at);
        if (open == std::wstring::npos) {
            AppendText(parts, markup.substr(at));
            break;
        }
        AppendText(parts, markup.substr(at, open - at));
        // Skips the two characters of "<a". The position may lie past the end of the text, but it
        // is used only once "<a" has matched there.
        std::size_t cursor = open + 2;
        LinkMarkupPart link;
        link.isLink = true;
        std::size_t close = std::wstring::npos;
        if (StartsWithNoCase(markup, open, L"<a") && ReadOpeningTag(markup, cursor, link.id, link.url)) {
            // The link ends at the first "</a>" in any case. Other tags on the way stay in the
            // link's text, so <a>x<b>y</a> gives "x<b>y".
            for (std::size_t search = cursor; (search = markup.find(L'<', search)) != std::wstring::npos; ++search) {
                if (StartsWithNoCase(markup, search, L"</a>")) {
                    close = search;
                    break;
                }
            }
        }
        // Only the "<" is taken as text and the scan resumes right behind it, so a whole link
        // further on in the failed stretch is still found.
        if (close == std::wstring::npos) {
            AppendText(parts, L"<");
            at = open + 1;
            continue;
        }
        link.text = markup.substr(cursor, close - cursor);
        parts.push_back(std::move(link));
        // Four characters are the length of "</a>".
        at = close + 4;
    }
    return parts;
}

} // namespace kez::ui

CLinkCtrl::~CLinkCtrl()
{
    // The connected lambda holds this object's pointer while its context is the label, so the
    // connection would otherwise last as long as the label does.
    if (m_label)
        QObject::disconnect(m_label, nullptr, nullptr, nullptr);
}

BOOL CLinkCtrl::Create(LPCWSTR lpszLinkMarkup, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, L"SysLink", lpszLinkMarkup, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CLinkCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* label = new LinkLabel(parentWidget);
    m_label = label;
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this on, QLabel would open the href itself instead of emitting linkActivated.
    label->setOpenExternalLinks(false);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QObject::connect(label, &QLabel::linkActivated, label, [this, label](const QString& href) {
        if (!href.startsWith(QLatin1String(kLinkScheme)))
            return;
        bool ok = false;
        // sizeof counts the terminator, hence the 1 taken off: the prefix is 8 characters long,
        // and "kezlink:2" leaves "2".
        const int index = href.mid(static_cast<int>(sizeof(kLinkScheme) - 1)).toInt(&ok);
        if (ok)
            ActivateLink(index, label->byKeyboard);
    });
    // m_label has to be set by now, because Render does nothing without it.
    SetMarkup(cs.lpszName ? cs.lpszName : L"");
    return label;
}

// Starts all links afresh: visited marks and whatever SetItem changed are gone afterwards, even if
// the markup is the same.
void CLinkCtrl::SetMarkup(const std::wstring& markup)
{
    m_markup = markup;
    m_parts = kez::ui::ParseLinkMarkup(markup);
    m_links.clear();
    for (const auto& part : m_parts) {
        if (part.isLink)
            m_links.push_back({part.id, part.url, LIS_ENABLED});
    }
    Render();
}

void CLinkCtrl::Render()
{
    if (!m_label)
        return;
    QString html;
    int index = 0;
    for (const auto& part : m_parts) {
        const QString text = QString::fromStdWString(part.text).toHtmlEscaped();
        if (part.isLink) {
            // The text goes in with the last arg call, so a "%1" typed in a link's text is not
            // taken for a placeholder. The index counts links only, which makes it match m_links.
            html += QStringLiteral("<a href=\"%1%2\">%3</a>").arg(QLatin1String(kLinkScheme)).arg(index).arg(text);
            ++index;
        } else {
            html += text;
        }
    }
    m_label->setText(html);
}

void CLinkCtrl::SetWindowTextW(LPCWSTR lpszString)
{
    // The lambda refers to this call's own parameter, so the work has to be finished before
    // RunOnUiThread returns.
    if (!kez::ui::IsUiThread()) {
        kez::ui::RunOnUiThread([&] { SetWindowTextW(lpszString); });
        return;
    }
    SetMarkup(lpszString ? lpszString : L"");
}

void CLinkCtrl::GetWindowText(std::wstring& text) const
{
    text = m_markup;
}

BOOL CLinkCtrl::GetItem(PLITEM pItem) const
{
    if (!pItem || pItem->iLink < 0 || pItem->iLink >= GetItemCount())
        return FALSE;
    const Link& link = m_links[static_cast<std::size_t>(pItem->iLink)];
    if (pItem->mask & LIF_ITEMID)
        CopyCut(pItem->szID, link.id);
    if (pItem->mask & LIF_URL)
        CopyCut(pItem->szUrl, link.url);
    // Only the bits named in stateMask are reported; a zero stateMask gives a zero state.
    if (pItem->mask & LIF_STATE)
        pItem->state = link.state & pItem->stateMask;
    return TRUE;
}

// No new rendering is needed, since the HTML holds neither id, url nor state. m_markup and m_parts
// keep what was parsed, so GetWindowText does not show the change.
BOOL CLinkCtrl::SetItem(PLITEM pItem)
{
    if (!pItem || pItem->iLink < 0 || pItem->iLink >= GetItemCount())
        return FALSE;
    Link& link = m_links[static_cast<std::size_t>(pItem->iLink)];
    // The search for the terminator stops at the array's end, so a record filled to its last
    // character is read without running past it.
    if (pItem->mask & LIF_ITEMID)
        link.id.assign(pItem->szID, std::find(std::begin(pItem->szID), std::end(pItem->szID), L'\0'));
    if (pItem->mask & LIF_URL)
        link.url.assign(pItem->szUrl, std::find(std::begin(pItem->szUrl), std::end(pItem->szUrl), L'\0'));
    // Bits outside stateMask stay. With stateMask LIS_ENABLED and state 0 the link is disabled but
    // keeps LIS_VISITED, and ActivateLink then ignores it.
    if (pItem->mask & LIF_STATE)
        link.state = (link.state & ~pItem->stateMask) | (pItem->state & pItem->stateMask);
    return TRUE;
}

BOOL CLinkCtrl::GetItemID(int iLink, std::wstring& id) const
{
    if (iLink < 0 || iLink >= GetItemCount())
        return FALSE;
    id = m_links[static_cast<std::size_t>(iLink)].id;
    return TRUE;
}

BOOL CLinkCtrl::GetItemUrl(int iLink, std::wstring& url) const
{
    if (iLink < 0 || iLink >= GetItemCount())
        return FALSE;
    url = m_links[static_cast<std::size_t>(iLink)].url;
    return TRUE;
}

void CLinkCtrl::ActivateLink(int iLink, bool byKeyboard)
{
    CWnd* parent = GetParent();
    if (!m_hWnd || !parent || !parent->GetSafeHwnd() || iLink < 0 || iLink >= GetItemCount())
        return;
    Link& link = m_links[static_cast<std::size_t>(iLink)];
    if (!(link.state & LIS_ENABLED))
        return;
    // Set before the record is filled, so the parent already sees the link as visited in this very
    // notification.
    link.state |= LIS_VISITED;
    NMLINK nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = byKeyboard ? NM_RETURN : NM_CLICK;
    nm.item.mask = LIF_ITEMINDEX | LIF_STATE | LIF_ITEMID | LIF_URL;
    nm.item.iLink = iLink;
    nm.item.state = link.state;
    nm.item.stateMask = LIS_FOCUSED | LIS_ENABLED | LIS_VISITED;
    // The record takes copies, because a handler that sets new markup rebuilds m_links while the
    // message is still being handled.
    CopyCut(nm.item.szID, link.id);
    CopyCut(nm.item.szUrl, link.url);
    ::SendMessageW(parent->GetSafeHwnd(), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}
