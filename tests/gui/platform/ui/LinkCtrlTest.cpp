/*
 * Checks how link markup is split into parts and how CLinkCtrl reports a used link to its parent.
 * ParseLinkMarkup is tested alone, by comparing its parts with expected ones built by Text and
 * Link. For the control, the fixture creates a CLinkParent and a link control inside it.
 * ActivateLink or the label's linkActivated signal leads to a WM_NOTIFY, which the parent copies
 * into its seen list for the test to read.
 */
#include "gui/platform/ui/LinkCtrl.h"
#include "gui/platform/ui/MessageMap.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kez::ui::LinkMarkupPart;
using kez::ui::ParseLinkMarkup;

namespace {

// Holds its own copies of the strings, so a record stays valid after the notification has
// returned.
struct SeenLink
{
    UINT code = 0;
    UINT_PTR id = 0;
    int link = 0;
    std::wstring linkId;
    std::wstring url;
};

class CLinkParent : public CWnd
{
public:
    std::vector<SeenLink> seen;
    LRESULT OnNotify(WPARAM, LPARAM lParam)
    {
        // The notification code is not looked at before the cast, so controls in this parent must
        // send NMLINK records.
        const auto* nm = reinterpret_cast<const NMLINK*>(lParam);
        seen.push_back({nm->hdr.code, nm->hdr.idFrom, nm->item.iLink, nm->item.szID, nm->item.szUrl});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLinkParent, CWnd)
ON_MESSAGE(WM_NOTIFY, &CLinkParent::OnNotify)
END_MESSAGE_MAP()

LinkMarkupPart Text(std::wstring text)
{
    return {std::move(text), false, {}, {}};
}
// Takes the id before the url, although the markup in the cases often names href first.
LinkMarkupPart Link(std::wstring text, std::wstring id, std::wstring url)
{
    return {std::move(text), true, std::move(id), std::move(url)};
}

TEST(LinkMarkupTest, SplitsTextAndLinks)
{
    struct Case
    {
        std::wstring markup;
        std::vector<LinkMarkupPart> parts;
    };
    // Tag and attribute names match in either case, and values may stand in single or double
    // quotes. A missing id or href gives an empty string, and adjoining links have no empty text
    // part between them.
    const Case cases[] = {
        {L"", {}},
        {L"plain", {Text(L"plain")}},
        {L"See <a href=\"http://x/y\">the page</a>.",
         {Text(L"See "), Link(L"the page", L"", L"http://x/y"), Text(L".")}},
        {L"<A ID='more' HREF='u'>More</A>", {Link(L"More", L"more", L"u")}},
        {L"<a>one</a><a id=\"b\">two</a>", {Link(L"one", L"", L""), Link(L"two", L"b", L"")}},
        {L"<a href = \"sp ace\" id=\"i\" >x</a>", {Link(L"x", L"i", L"sp ace")}},
        // What is not a whole tag stays text.
        {L"a < b and <b>bold</b>", {Text(L"a < b and <b>bold</b>")}},
        {L"<a href=\"never closed\">dangling", {Text(L"<a href=\"never closed\">dangling")}},
        {L"<a href=\"unterminated>x</a>", {Text(L"<a href=\"unterminated>x</a>")}},
        {L"<a title=\"t\">x</a>", {Text(L"<a title=\"t\">x</a>")}},
        {L"<abbr>x</a>", {Text(L"<abbr>x</a>")}},
        {L"<a href=\"1\">x<y</a>", {Link(L"x<y", L"", L"1")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLinkMarkup(c.markup), c.parts) << std::string(c.markup.begin(), c.markup.end());
}

class LinkCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, L"Parent", L"Parent", WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
        // The first link has an id and a url, the second only an id, so the tests can tell a
        // missing url from a given one.
        ASSERT_TRUE(link.Create(L"Go <a id=\"first\" href=\"http://a/1\">one</a> or <a id=\"second\">two</a>",
                                WS_VISIBLE, RECT{0, 0, 280, 40}, &parent, 21));
    }

    CLinkParent parent;
    CLinkCtrl link;
};

TEST_F(LinkCtrlTest, ReportsClicksAndEnterWithTheLinkItsIdAndUrl)
{
    EXPECT_EQ(link.GetItemCount(), 2);
    // The second argument chooses the code, NM_CLICK for false and NM_RETURN for true. Index 2
    // lies past the two links and adds no record.
    link.ActivateLink(0, false);
    link.ActivateLink(1, true);
    link.ActivateLink(2, false);
    ASSERT_EQ(parent.seen.size(), 2u);
    EXPECT_EQ(parent.seen[0].code, NM_CLICK);
    EXPECT_EQ(parent.seen[0].id, 21u);
    EXPECT_EQ(parent.seen[0].link, 0);
    EXPECT_EQ(parent.seen[0].linkId, L"first");
    EXPECT_EQ(parent.seen[0].url, L"http://a/1");
    EXPECT_EQ(parent.seen[1].code, NM_RETURN);
    EXPECT_EQ(parent.seen[1].link, 1);
    EXPECT_EQ(parent.seen[1].linkId, L"second");
    EXPECT_EQ(parent.seen[1].url, L"");
}

TEST_F(LinkCtrlTest, TheLabelShowsTheTextAndItsClickArrivesAsNmClick)
{
    QLabel* label = link.Label();
    ASSERT_NE(label, nullptr);
    // The address stays out of the label's text; the label names a link by its index instead.
    EXPECT_EQ(label->text().contains(QStringLiteral("http://")), false);
    emit label->linkActivated(QStringLiteral("kezlink:1"));
    // An address that is not in the kezlink form is ignored, so just the signal before it leaves a
    // record.
    emit label->linkActivated(QStringLiteral("http://a/1"));
    ASSERT_EQ(parent.seen.size(), 1u);
    EXPECT_EQ(parent.seen[0].code, NM_CLICK);
    EXPECT_EQ(parent.seen[0].link, 1);
}

TEST_F(LinkCtrlTest, MarkupIsTheWindowTextAndReplacesTheLinks)
{
    // Entities are not decoded: the url keeps its four characters of &lt; and the window text
    // returns the markup unchanged. The one new link replaces the fixture's two.
    link.SetWindowTextW(L"<a href=\"x&lt;\">&amp;</a>");
    std::wstring text;
    link.GetWindowText(text);
    EXPECT_EQ(text, L"<a href=\"x&lt;\">&amp;</a>");
    EXPECT_EQ(link.GetItemCount(), 1);
    std::wstring url;
    ASSERT_TRUE(link.GetItemUrl(0, url));
    EXPECT_EQ(url, L"x&lt;");
    EXPECT_FALSE(link.GetItemUrl(1, url));
    // Markup text is shown as it stands, never read as rich text.
    EXPECT_TRUE(link.Label()->text().contains(QStringLiteral("&amp;amp;")));
}

TEST_F(LinkCtrlTest, ItemRecordsCutLongValuesAndKeepTheirTerminator)
{
    // The id is longer than the record's field, so GetItem must cut it to MAX_LINKID_TEXT - 1
    // characters and end it with a zero.
    const std::wstring longId(100, L'i');
    link.SetWindowTextW((L"<a id=\"" + longId + L"\">x</a>").c_str());
    LITEM item;
    item.mask = LIF_ITEMID | LIF_URL;
    item.iLink = 0;
    ASSERT_TRUE(link.GetItem(&item));
    EXPECT_EQ(std::wstring(item.szID), std::wstring(MAX_LINKID_TEXT - 1, L'i'));
    item.iLink = -1;
    EXPECT_FALSE(link.GetItem(&item));

    item.iLink = 0;
    // The mask limits SetItem to the url. The notification then carries the new value, which shows
    // that the control itself was changed.
    item.mask = LIF_URL;
    std::wcscpy(item.szUrl, L"changed");
    ASSERT_TRUE(link.SetItem(&item));
    link.ActivateLink(0, false);
    ASSERT_EQ(parent.seen.size(), 1u);
    EXPECT_EQ(parent.seen[0].url, L"changed");
}

TEST_F(LinkCtrlTest, ADisabledLinkReportsNothing)
{
    LITEM item;
    item.mask = LIF_STATE;
    item.iLink = 0;
    // stateMask picks the enabled bit and the zero in state clears it, which turns the link off.
    item.stateMask = LIS_ENABLED;
    item.state = 0;
    ASSERT_TRUE(link.SetItem(&item));
    link.ActivateLink(0, false);
    EXPECT_TRUE(parent.seen.empty());
}

} // namespace
