#include "gui/preferences/PropPageOptionsArchivesExport.h"

#include "OptionsPageFixture.h"
#include "base/options/ArchiveDefaultTemplate.h"
#include "base/options/KezDbManagerOptions.h"
#include "gui/controls/VArchiveTemplateUti.h"
#include "gui/platform/ui/Menu.h"
#include "support/PopupTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace archivesexport {
namespace {

using Page = CPropPageOptionsArchivesExport;
using Export = COptionsArchivesExport;

void ChooseItem(QMenu* popup, const QString& text)
{
    for (QAction* action : popup->actions()) {
        if (action->text() == text) {
            popup->setActiveAction(action);
            QTest::keyClick(popup, Qt::Key_Return);
            return;
        }
    }
    ADD_FAILURE() << "no item " << text.toStdString();
    popup->close();
}

class ArchivesExportPageTest : public kez::test::OptionsPageFixture<Page, CPropSheetOptions::ePageArchivesExport>
{
protected:
    void ResetOptions() override
    {
        // A write without a current set leaves the templates alone.
        CKezDbManagerOptions::Instance()->GetOptionsArchivesExport();
        Export defaults(true, HKEY_CURRENT_USER);
        CKezDbManagerOptions::Instance()->SetOptionsArchivesExport(defaults);
    }
    // The stored set becomes these templates and values, and the page shows it afresh.
    void StoreAndReopen(const Export::TemplateList& templates, const std::wstring& defaultName, bool extHdr,
                        bool allLinknames)
    {
        Export stored(false, HKEY_CURRENT_USER);
        stored.m_setTemplates = templates;
        stored.SetOptionValue<std::wstring>(Export::idDefaultTemplateNameForNewArchive, defaultName);
        stored.SetOptionValue<bool>(Export::idDefaultExtHdr, extHdr);
        stored.SetOptionValue<bool>(Export::idDefaultAllLinknames, allLinknames);
        CKezDbManagerOptions::Instance()->SetOptionsArchivesExport(stored);
        Reopen();
    }

    static Export& Current() { return *CKezDbManagerOptions::Instance()->GetOptionsArchivesExport(); }
    const Export& Working() const { return page->GetWorkingOptions(); }
    std::wstring Text(UINT id) const
    {
        std::wstring text;
        page->GetDlgItem(static_cast<int>(id))->GetWindowText(text);
        return text;
    }
    void Type(const wchar_t* text) { page->GetDlgItem(Page::IDC_ED_NEW_TEMPLATE)->SetWindowTextW(text); }
    // The list's rows: template and preview.
    std::vector<std::pair<std::wstring, std::wstring>> Rows() const
    {
        std::vector<std::pair<std::wstring, std::wstring>> rows;
        CVListCtrl& list = page->GetTemplateList();
        for (std::uint64_t i = 0; i < list.GetRowCount(); ++i) {
            CRowForVListCtrl* row = list.GetRowAt(i);
            rows.emplace_back(row->GetColumn<std::wstring>(Page::kColTemplate),
                              row->GetColumn<std::wstring>(Page::kColPreview));
        }
        return rows;
    }
    std::vector<std::wstring> ComboEntries() const
    {
        auto* combo = dynamic_cast<CComboBox*>(page->GetDlgItem(Page::IDC_CB_DEFAULT_TEMPLATE));
        std::vector<std::wstring> entries;
        for (int i = 0; combo && i < combo->GetCount(); ++i) {
            std::wstring text;
            combo->GetLBText(i, text);
            entries.push_back(text);
        }
        return entries;
    }
    void SelectRows(std::initializer_list<std::uint64_t> indices)
    {
        CVListCtrl& list = page->GetTemplateList();
        list.DeselectAllRows();
        for (std::uint64_t index : indices)
            list.SelectRowAt(index, false, false);
    }
    COLORREF PreviewColor() { return page->GetPreviewEdit().GetBkColor(); }
    void ChooseToken(const QString& item)
    {
        kez::ui::test::WhenPopupShows([item](QMenu* popup) { ChooseItem(popup, item); });
        Click(Page::IDC_PB_ADD_TOKEN);
    }
};

TEST_F(ArchivesExportPageTest, FillsFromTheStoredSet)
{
    EXPECT_EQ(page->m_strCaption, L"Archives::Export");
    EXPECT_EQ(page->GetTreeIconId(), 923u);
    // The built-in defaults: the default template, listed and chosen.
    const std::wstring defaultTemplate = KezOptions::GetArchiveDefaultTemplate();
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].first, defaultTemplate);
    EXPECT_EQ(SelectedText(Page::IDC_CB_DEFAULT_TEMPLATE), defaultTemplate);
    EXPECT_FALSE(Checked(Page::IDC_CB_EXTENDED_HEADER));
    EXPECT_TRUE(Checked(Page::IDC_CB_ALL_LINKNAMES));
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    EXPECT_FALSE(Enabled(Page::IDC_PB_ADD));
    EXPECT_FALSE(Enabled(Page::IDC_PB_REMOVE));
    EXPECT_FALSE(Enabled(Page::IDC_ED_PREVIEW));
    EXPECT_FALSE(ApplyEnabled());

    StoreAndReopen({L"b-<NICK>", L"A_<QZ>"}, L"b-<NICK>", true, false);
    // Sorted by template, each with the preview without a logged-in server.
    const std::vector<std::pair<std::wstring, std::wstring>> rows = {{L"A_<QZ>", L"A_QZ@Host"},
                                                                     {L"b-<NICK>", L"b-Nick"}};
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(ComboEntries(), (std::vector<std::wstring>{L"", L"A_<QZ>", L"b-<NICK>"}));
    EXPECT_EQ(SelectedText(Page::IDC_CB_DEFAULT_TEMPLATE), L"b-<NICK>");
    EXPECT_TRUE(Checked(Page::IDC_CB_EXTENDED_HEADER));
    EXPECT_FALSE(Checked(Page::IDC_CB_ALL_LINKNAMES));
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    EXPECT_FALSE(ApplyEnabled());

    // A default name that is not listed shows the empty entry.
    StoreAndReopen({L"x"}, L"gone", false, true);
    EXPECT_EQ(Selection(Page::IDC_CB_DEFAULT_TEMPLATE), 0);
}

TEST_F(ArchivesExportPageTest, PreviewFollowsTheEdit)
{
    struct Case
    {
        const wchar_t* typed;
        std::wstring preview;
        bool marked;
    };
    const std::vector<Case> cases = {
        {L"<NICK>-<USER>", L"Nick-User", false},
        {L"a<b>", L"a<b>", true},
        {L"<Mm>", L"<Mm>", true},
        {L"plain", L"plain", false},
        {L"", L"", false},
    };
    for (const Case& c : cases) {
        Type(c.typed);
        EXPECT_EQ(Text(Page::IDC_ED_PREVIEW), c.preview) << c.typed;
        EXPECT_EQ(PreviewColor(), c.marked ? Page::kInvalidPreviewColor : CColorCtrl<CEdit>::kDefaultColor) << c.typed;
        EXPECT_EQ(Enabled(Page::IDC_PB_ADD), *c.typed != 0) << c.typed;
    }
}

TEST_F(ArchivesExportPageTest, EditRefusesCharactersNoFileNameHolds)
{
    QWidget* edit = Widget(Page::IDC_ED_NEW_TEMPLATE);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QString::fromWCharArray(L"a:b\\c/d|e*f\"g?h<i>"));
    EXPECT_EQ(Text(Page::IDC_ED_NEW_TEMPLATE), L"abcdefgh<i>");
    const CEdNewTemplateInputValidator validator;
    for (wchar_t c : std::wstring(L":\\/|*\"?"))
        EXPECT_FALSE(validator.IsValidChar(&c)) << static_cast<int>(c);
    for (wchar_t c : std::wstring(L"<>aZ9 -_.'"))
        EXPECT_TRUE(validator.IsValidChar(&c)) << static_cast<int>(c);
}

TEST_F(ArchivesExportPageTest, AddsValidTemplatesAndRefusesTheOthers)
{
    StoreAndReopen({L"A-<NICK>"}, L"", false, true);
    struct Case
    {
        const wchar_t* typed;
        const wchar_t* message;
    };
    const std::vector<Case> cases = {
        {L"x<b>", Page::kInvalidTemplate},
        {L"A-<NICK>", Page::kDuplicateTemplate},
        // Letter case makes another template.
        {L"A-<nick>", nullptr},
        {L"<yyyy>-<MM>", nullptr},
    };
    std::size_t expectedRows = 1;
    for (const Case& c : cases) {
        boxes.Clear();
        Type(c.typed);
        Click(Page::IDC_PB_ADD);
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 1u) << c.typed;
            EXPECT_EQ(boxes.Last().text, c.message);
            EXPECT_EQ(Text(Page::IDC_ED_NEW_TEMPLATE), c.typed);
        } else {
            EXPECT_EQ(boxes.Count(), 0u) << c.typed;
            ++expectedRows;
            EXPECT_EQ(Working().m_setTemplates.count(c.typed), 1u) << c.typed;
            EXPECT_EQ(Text(Page::IDC_ED_NEW_TEMPLATE), L"");
        }
        EXPECT_EQ(Rows().size(), expectedRows) << c.typed;
        EXPECT_EQ(ComboEntries().size(), expectedRows + 1) << c.typed;
    }
    EXPECT_TRUE(ApplyEnabled());
}

TEST_F(ArchivesExportPageTest, InsertMenuPutsTheTokenAtTheCaret)
{
    struct Case
    {
        const wchar_t* text;
        int selStart;
        int selEnd;
        QString item;
        const wchar_t* expected;
    };
    const std::vector<Case> cases = {
        {L"x-", 2, 2, QStringLiteral("Year (4 digits) - <YYYY>"), L"x-<yyyy>"},
        {L"abc", 1, 2, QStringLiteral("Day - <dd>"), L"a<dd>c"},
        {L"", 0, 0, QStringLiteral("PM/AM - <tt>"), L"<TT>"},
        {L"", 0, 0, QStringLiteral("User nickname - <NICK>"), L"<NICK>"},
    };
    for (const Case& c : cases) {
        Type(c.text);
        page->GetNewTemplateEdit().SetSel(c.selStart, c.selEnd);
        ChooseToken(c.item);
        EXPECT_EQ(Text(Page::IDC_ED_NEW_TEMPLATE), c.expected) << c.item.toStdString();
    }
    // Preview follows the inserted token.
    Type(L"");
    ChooseToken(QStringLiteral("Folder name - <FOLDER>"));
    EXPECT_EQ(Text(Page::IDC_ED_PREVIEW), L"Scenes");

    // Closing the menu without a choice inserts nothing.
    Type(L"keep");
    kez::ui::test::WhenPopupShows([](QMenu* popup) { QTest::keyClick(popup, Qt::Key_Escape); });
    Click(Page::IDC_PB_ADD_TOKEN);
    EXPECT_EQ(Text(Page::IDC_ED_NEW_TEMPLATE), L"keep");
}

TEST_F(ArchivesExportPageTest, TokenMenuListsTheTokensInOrder)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(Page::IDR_MENU_TOKENS));
    CMenu* tokens = menu.GetSubMenu(0);
    ASSERT_NE(tokens, nullptr);
    const std::vector<UINT> expected = {33800, 33801, 33802, 33803, 33804, 33805, 33807, 33809, 33812, 33814,
                                        33816, 33818, 33822, 33824, 33820, 33825, 33826, 33827, 33828};
    ASSERT_EQ(tokens->GetMenuItemCount(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(tokens->GetMenuItemID(static_cast<int>(i)), expected[i]);
        std::wstring text;
        tokens->GetMenuString(expected[i], text, MF_BYCOMMAND);
        // Each item names the token it inserts, letter case aside.
        const std::wstring& token = CVArchiveTemplateUti::GetInstance()->GetTokenText(expected[i]);
        std::wstring shown = text.substr(text.rfind(L" - ") + 3);
        EXPECT_EQ(QString::fromStdWString(shown).compare(QString::fromStdWString(token), Qt::CaseInsensitive), 0)
            << QString::fromStdWString(text).toStdString();
    }
}

TEST_F(ArchivesExportPageTest, SelectionShowsOneTemplateAndRemovesSeveral)
{
    StoreAndReopen({L"a", L"b-<NICK>", L"c", L"d"}, L"b-<NICK>", false, true);
    SelectRows({1});
    EXPECT_TRUE(Enabled(Page::IDC_PB_REMOVE));
    EXPECT_EQ(Text(Page::IDC_ED_NEW_TEMPLATE), L"b-<NICK>");
    EXPECT_EQ(Text(Page::IDC_ED_PREVIEW), L"b-Nick");
    // A second row: the edit keeps what it showed.
    SelectRows({0});
    EXPECT_EQ(Text(Page::IDC_ED_NEW_TEMPLATE), L"a");
    page->GetTemplateList().SelectRowAt(2, false, false);
    EXPECT_EQ(page->GetTemplateList().GetSelectedCount(), 2u);
    EXPECT_TRUE(Enabled(Page::IDC_PB_REMOVE));
    EXPECT_EQ(Text(Page::IDC_ED_NEW_TEMPLATE), L"a");
    EXPECT_EQ(Text(Page::IDC_ED_PREVIEW), L"a");

    // The list's context menu, from the mouse and from the keyboard.
    auto* view = qobject_cast<QAbstractScrollArea*>(Widget(Page::IDC_LC_TEMPLATES));
    ASSERT_NE(view, nullptr);
    for (const QContextMenuEvent::Reason reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
        std::map<std::wstring, bool> entries;
        kez::ui::test::WhenPopupShows([&entries](QMenu* popup) {
            entries = kez::ui::test::PopupEntryStates(*popup);
            popup->close();
        });
        const QPoint at(5, 5);
        QContextMenuEvent event(reason, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        EXPECT_EQ(entries, (std::map<std::wstring, bool>{{L"&Remove selected\tDel", true}})) << reason;
    }

    Click(Page::IDC_PB_REMOVE);
    EXPECT_EQ(Rows(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"b-<NICK>", L"b-Nick"}, {L"d", L"d"}}));
    EXPECT_EQ(Working().m_setTemplates, (Export::TemplateList{L"b-<NICK>", L"d"}));
    EXPECT_EQ(ComboEntries(), (std::vector<std::wstring>{L"", L"b-<NICK>", L"d"}));
    EXPECT_EQ(SelectedText(Page::IDC_CB_DEFAULT_TEMPLATE), L"b-<NICK>");
    EXPECT_TRUE(ApplyEnabled());

    // The Del key in the list.
    SelectRows({1});
    QTest::keyClick(Widget(Page::IDC_LC_TEMPLATES), Qt::Key_Delete);
    EXPECT_EQ(Working().m_setTemplates, Export::TemplateList{L"b-<NICK>"});
    EXPECT_EQ(ComboEntries(), (std::vector<std::wstring>{L"", L"b-<NICK>"}));

    // Removing the default empties it; here through the context menu's command.
    SelectRows({0});
    page->SendMessage(WM_COMMAND, Page::ID_TEMPLATES_REMOVE_SELECTED, 0);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Selection(Page::IDC_CB_DEFAULT_TEMPLATE), 0);
    EXPECT_EQ(Working().GetOptionString(Export::idDefaultTemplateNameForNewArchive), L"");
    EXPECT_FALSE(Enabled(Page::IDC_PB_REMOVE));

    // Nothing selected: the menu item is greyed and removing does nothing.
    CMenu empty;
    ASSERT_TRUE(page->BuildContextMenu(empty));
    EXPECT_NE(empty.GetSubMenu(0)->GetMenuState(Page::ID_TEMPLATES_REMOVE_SELECTED, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(ArchivesExportPageTest, ApplyStoresTheWorkingCopy)
{
    Type(L"<NICK>-<yyyy>");
    Click(Page::IDC_PB_ADD);
    Click(Page::IDC_CB_EXTENDED_HEADER);
    Click(Page::IDC_CB_ALL_LINKNAMES);
    const std::vector<std::wstring> entries = ComboEntries();
    const auto added = std::find(entries.begin(), entries.end(), L"<NICK>-<yyyy>");
    ASSERT_NE(added, entries.end());
    Choose(Page::IDC_CB_DEFAULT_TEMPLATE, static_cast<int>(added - entries.begin()));
    EXPECT_EQ(Working().GetOptionString(Export::idDefaultTemplateNameForNewArchive), L"<NICK>-<yyyy>");
    EXPECT_TRUE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    ASSERT_TRUE(ApplyEnabled());
    PressApply();
    EXPECT_FALSE(ApplyEnabled());

    const Export::TemplateList expected = {KezOptions::GetArchiveDefaultTemplate(), L"<NICK>-<yyyy>"};
    EXPECT_EQ(Current().m_setTemplates, expected);
    EXPECT_EQ(Current().GetOptionString(Export::idDefaultTemplateNameForNewArchive), L"<NICK>-<yyyy>");
    EXPECT_TRUE(Current().GetValue<bool>(Export::idDefaultExtHdr));
    EXPECT_FALSE(Current().GetValue<bool>(Export::idDefaultAllLinknames));
    // What was written is read back from the registry.
    Export reread(false, HKEY_CURRENT_USER);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.m_setTemplates, expected);
    EXPECT_TRUE(reread.GetValue<bool>(Export::idDefaultExtHdr));
}

TEST_F(ArchivesExportPageTest, SetDefaultsRestoresTheBuiltInSet)
{
    StoreAndReopen({L"a", L"b"}, L"a", true, false);
    Click(Page::IDC_PB_SET_DEFAULTS);
    EXPECT_FALSE(Enabled(Page::IDC_PB_SET_DEFAULTS));
    EXPECT_EQ(Working().m_setTemplates, Export::TemplateList{KezOptions::GetArchiveDefaultTemplate()});
    EXPECT_EQ(SelectedText(Page::IDC_CB_DEFAULT_TEMPLATE), KezOptions::GetArchiveDefaultTemplate());
    EXPECT_FALSE(Checked(Page::IDC_CB_EXTENDED_HEADER));
    EXPECT_TRUE(Checked(Page::IDC_CB_ALL_LINKNAMES));
    EXPECT_TRUE(ApplyEnabled()) << "the stored set is not the defaults";

    // Back to the stored values by hand: nothing to apply.
    ResetOptions();
    Reopen();
    Type(L"z");
    Click(Page::IDC_PB_ADD);
    EXPECT_TRUE(ApplyEnabled());
    Click(Page::IDC_PB_SET_DEFAULTS);
    EXPECT_FALSE(ApplyEnabled());
}

TEST_F(ArchivesExportPageTest, PageNeverShownAppliesNothing)
{
    StoreAndReopen({L"kept"}, L"kept", true, true);
    Close();
    CPropSheetOptions::SetPageTable({});
    CPropSheetOptions* other = CPropSheetOptions::Display(nullptr, CPropSheetOptions::ePageKez);
    ASSERT_NE(other, nullptr);
    CPropPageOptionsBase* exportPage = other->GetOptionsPage(CPropSheetOptions::ePageArchivesExport);
    ASSERT_NE(dynamic_cast<Page*>(exportPage), nullptr);
    EXPECT_EQ(exportPage->GetSafeHwnd(), nullptr);
    other->GetOptionsPage(CPropSheetOptions::ePageKez)->SetModified(TRUE);
    EXPECT_TRUE(other->ApplyPages());
    EXPECT_EQ(Current().m_setTemplates, Export::TemplateList{L"kept"});
    EXPECT_TRUE(Current().GetValue<bool>(Export::idDefaultExtHdr));
}

} // namespace
} // namespace archivesexport
