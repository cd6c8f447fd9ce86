/*
 * Dialogs and preferences pages are created for real, and the text of each control is measured
 * against the space it has, so a label that would be cut off fails with its control number and
 * both sizes. MisfitOf does the measuring for one control, and the helpers above it apply it to a
 * window's children and do a similar check on the page tree. Simple dialogs come from a table of
 * deferred constructors; the login dialog and the preferences sheet have tests of their own, as
 * they are opened in other ways. An application object must exist before any dialog is made, which
 * the shared fixture base sees to.
 */
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/controls/DlgAbout.h"
#include "gui/controls/DlgAskExtended.h"
#include "gui/controls/DlgCopyOrMove.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/login/DlgAutoLogin.h"
#include "gui/login/DlgDisconnect.h"
#include "gui/login/DlgLogin.h"
#include "gui/login/DlgPassword.h"
#include "gui/login/LoginCommandLine.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/DlgAgent.h"
#include "gui/preferences/DlgNamingServiceTrust.h"
#include "gui/preferences/PropPageOptionsBase.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/shell/layouts/DlgMaintainLayouts.h"
#include "gui/shell/layouts/DlgSaveLayoutAs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <climits>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives the text as it is drawn: a single & goes and the character after it stays, so "Save &&
// &Exit" becomes "Save & Exit".
QString WithoutMnemonics(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The length check keeps a lone & at the very end, which has no character to mark, and
        // prevents a read past the text.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Why the control's text does not fit its rectangle; empty when it fits or shows no text.
std::string MisfitOf(CWnd& control)
{
    QWidget* widget = control.GetWidget();
    // isHidden and not !isVisible: a control inside a dialog that is not shown yet is not visible
    // either, but it still has to be measured.
    if (!widget || widget->isHidden())
        return {};
    const QFontMetrics metrics(widget->font());
    QString text;
    QRect area;
    bool wraps = false;
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        // The title between the frame's corners.
        text = WithoutMnemonics(group->title());
        // 16 pixels of the width are held back for the corners, so a group 100 wide has 84 for its
        // title.
        area = QRect(0, 0, widget->width() - 16, metrics.height());
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        text = WithoutMnemonics(button->text());
        QStyleOptionButton option;
        option.initFrom(button);
        // The style knows how much room the box or the dot takes, so the text is compared with
        // what is left beside it and not with the whole button.
        const QStyle::SubElement element = qobject_cast<QCheckBox*>(button)      ? QStyle::SE_CheckBoxContents
                                           : qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                                                 : QStyle::SE_PushButtonContents;
        area = button->style()->subElementRect(element, &option, button);
    } else if (auto* label = dynamic_cast<CStatic*>(&control)) {
        const DWORD style = label->GetStyle();
        const DWORD kind = style & SS_TYPEMASK;
        // Static controls of other kinds, such as icons and frames, draw no text to measure. Those
        // with an ellipsis style shorten their text on purpose, so for them a long text is no
        // misfit.
        if ((kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_SIMPLE &&
             kind != SS_LEFTNOWORDWRAP) ||
            (style & SS_ELLIPSISMASK))
            return {};
        std::wstring value;
        label->GetWindowText(value);
        text = QString::fromStdWString(value);
        // With SS_NOPREFIX an & is drawn as it is and takes up width, so it has to stay in the
        // measured text.
        if (!(style & SS_NOPREFIX))
            text = WithoutMnemonics(text);
        area = widget->contentsRect();
        // SS_CENTERIMAGE keeps a static control to one line, so such a text is measured without
        // wrapping even if its kind would wrap.
        wraps = kind != SS_SIMPLE && kind != SS_LEFTNOWORDWRAP && !(style & SS_CENTERIMAGE);
    } else {
        return {};
    }
    if (text.isEmpty())
        return {};
    // Wrapping text gets the real width and almost endless height, so the result tells how tall it
    // grows: three lines in a space two lines high fail by height. A single word wider than the
    // space cannot be broken and fails by width. Halving INT_MAX leaves room for sums inside the
    // layout.
    const QSize needed =
        wraps ? metrics.boundingRect(QRect(0, 0, area.width(), INT_MAX / 2), Qt::TextWordWrap, text).size()
              : QSize(metrics.horizontalAdvance(text), metrics.height());
    if (needed.width() <= area.width() && needed.height() <= area.height())
        return {};
    // Reads, for example: control 1001 "Name" needs 40x13, has 36x13.
    std::ostringstream out;
    out << "control " << control.GetDlgCtrlID() << " \"" << text.toStdString() << "\" needs " << needed.width() << "x"
        << needed.height() << ", has " << area.width() << "x" << area.height();
    return out.str();
}

// Every label of the window and of the windows inside it that does not fit.
void ExpectLabelsFit(CWnd& window, const std::string& name)
{
    for (CWnd* control : window.GetChildren()) {
        const std::string misfit = MisfitOf(*control);
        EXPECT_TRUE(misfit.empty()) << name << ": " << misfit;
    }
}

// Every caption of the sheet's page tree shows whole beside its indentation.
void ExpectTreeCaptionsFit(CWnd& sheet)
{
    auto* view = sheet.GetWidget()->findChild<QTreeView*>();
    ASSERT_NE(view, nullptr);
    QStyleOptionViewItem option;
    option.initFrom(view);
    // An invalid index stands for the root of the model, so the walk starts with the top-level
    // rows. Each row found is pushed as a parent in turn, which reaches every level without
    // recursion.
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = 0; row < view->model()->rowCount(parent); ++row) {
            const QModelIndex index = view->model()->index(row, 0, parent);
            pending.push_back(index);
            // The left edge already includes the indentation, and the delegate's hint is the width
            // the caption wants. A caption starting at 40 that wants 90 needs a viewport of at
            // least 130.
            const int right = view->visualRect(index).left() + view->itemDelegate()->sizeHint(option, index).width();
            EXPECT_LE(right, view->viewport()->width()) << "page tree: " << index.data().toString().toStdString();
        }
    }
}

// One row of the dialog table. The dialog is only made when the test calls make, since the table
// itself is built before any application object exists.
struct DialogCase
{
    const char* name;
    UINT id;
    std::function<std::unique_ptr<CDialog>()> make;
};

// Stores the constructor arguments by value until the dialog is wanted. Their types are deduced,
// so a null pointer has to be written as nullptr: a plain 0 would be kept as an int and no longer
// convert to a pointer.
template <class Dialog, class... Args> std::function<std::unique_ptr<CDialog>()> Make(Args... args)
{
    return [=] { return std::make_unique<Dialog>(args...); };
}

// CDlgPassword is listed twice because its two constructors set it up differently, and each form
// has to fit.
const DialogCase kDialogs[] = {
    {"copy or move", CDlgCopyOrMove::IDD, Make<CDlgCopyOrMove>(true, nullptr)},
    {"ask extended", CDlgAskExtended::IDD,
     Make<CDlgAskExtended>(nullptr, std::wstring(L"Replace the existing item?"), std::wstring(L"Copy"), 0u, true)},
    {"about", CDlgAbout::IDD, Make<CDlgAbout>(nullptr, SAboutVersions{})},
    {"save layout as", CVDlgSaveLayoutAs::IDD, Make<CVDlgSaveLayoutAs>(std::wstring(L"Layout"), nullptr)},
    {"naming service trust", CDlgNamingServiceTrust::IDD,
     Make<CDlgNamingServiceTrust>(nullptr, std::wstring(L"STUDIO"))},
    {"maintain layouts", CVDlgMaintainLayouts::IDD, Make<CVDlgMaintainLayouts>(nullptr)},
    {"deploy agent", CDlgAgent::IDD, Make<CDlgAgent>(nullptr, static_cast<const CVAgent*>(nullptr))},
    {"disconnect", CDlgDisconnect::IDD, Make<CDlgDisconnect>(nullptr)},
    {"enter password", CDlgPassword::IDD,
     Make<CDlgPassword>(nullptr, std::wstring(L""), std::wstring(L"Password"), TRUE, std::uint8_t{3})},
    {"set password", CDlgPassword::IDD,
     Make<CDlgPassword>(nullptr, std::wstring(L""), true, std::wstring(L"New password"), TRUE, std::uint8_t{3})},
    {"auto login", CDlgAutoLogin::IDD, Make<CDlgAutoLogin>(nullptr, true, std::wstring(L""), false, 3)},
};

// The application the dialogs ask for, made for each test.
class LabelsFixture
{
protected:
    // Old reports are dropped and the echo turned off before the application is made, so its own
    // start is covered as well.
    LabelsFixture()
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        app = std::make_unique<CKezDbManagerApp>();
    }
    // The application goes before the last reset, so reports made while it shuts down do not reach
    // the next test.
    ~LabelsFixture()
    {
        app.reset();
        KezDebug::GetRecordingErrorReportUi().Reset();
    }
    std::unique_ptr<CKezDbManagerApp> app;
};

// The fixture is a base class, so the application is ready before the test body starts and
// outlives the dialog made there.
class DialogLabelsFitTest : public ::testing::TestWithParam<DialogCase>, protected LabelsFixture
{
};

class DialogLabelsFitFixture : public ::testing::Test, protected LabelsFixture
{
};

TEST_P(DialogLabelsFitTest, EveryLabelShowsItsWholeText)
{
    const DialogCase& entry = GetParam();
    std::unique_ptr<CDialog> dialog = entry.make();
    ASSERT_TRUE(dialog->Create(entry.id, nullptr)) << entry.name;
    ExpectLabelsFit(*dialog, std::string(entry.name) + " (dialog " + std::to_string(entry.id) + ")");
    // Only the window ends here; the dialog object still belongs to the unique_ptr.
    dialog->DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogLabelsFitTest, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<DialogCase>& info) {
                             // Test names may hold only letters, digits and underscores, so "save
                             // layout as" becomes "save_layout_as".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

TEST_F(DialogLabelsFitFixture, LoginDialogShowsItsWholeTexts)
{
    // The window deletes the dialog.
    auto* dialog = new CDlgLogin(SLoginCommandLine{}, nullptr);
    ASSERT_TRUE(dialog->Create(nullptr));
    ExpectLabelsFit(*dialog, "login (dialog " + std::to_string(CDlgLogin::IDD) + ")");
    // The last use of the pointer, since the dialog is deleted along with its window.
    dialog->CloseOnExit();
}

// Each page of the preferences' page table, opened in its sheet as the program opens it.
TEST_F(DialogLabelsFitFixture, EveryPreferencesPageShowsItsWholeTexts)
{
    CDlgLogin login(SLoginCommandLine{}, nullptr);
    // Registers a local object, so the test has to end by setting null again before that object
    // goes.
    CDlgLogin::SetLoginDialog(&login);
    const auto table = CPropSheetOptions::GetPageTable();
    ASSERT_FALSE(table.empty());
    for (size_t index = 0; index < table.size(); ++index) {
        // The loop counter is only the position in the table; the entry's own index is what names
        // the page to the sheet.
        CPropSheetOptions* sheet = CPropSheetOptions::Display(nullptr, table[index].index);
        ASSERT_NE(sheet, nullptr);
        CPropPageOptionsBase* page = sheet->GetOptionsPage(static_cast<int>(table[index].index));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetSafeHwnd(), nullptr);
        ExpectLabelsFit(*page, "preferences page (dialog " + std::to_string(page->GetTemplateID()) + ")");
        ExpectLabelsFit(*sheet, "preferences sheet");
        ExpectTreeCaptionsFit(*sheet);
        // Closed in each round, so the next page is opened in a sheet of its own and not by
        // switching an open one.
        sheet->DestroyWindow();
    }
    CDlgLogin::SetLoginDialog(nullptr);
}

// A shown sheet grows to hold each page whole as the user switches to it.
TEST_F(DialogLabelsFitFixture, ShownSheetGrowsToEachPage)
{
    CDlgLogin login(SLoginCommandLine{}, nullptr);
    CDlgLogin::SetLoginDialog(&login);
    const auto table = CPropSheetOptions::GetPageTable();
    CPropSheetOptions* sheet = CPropSheetOptions::Display(nullptr, table.front().index);
    ASSERT_NE(sheet, nullptr);
    sheet->ShowWindow(SW_SHOW);
    // Layout requests are posted, not carried out at once. Sending them here settles the sizes
    // before the first measurement, and the call at the end of the loop does the same for the next
    // round.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto* stack = sheet->GetWidget()->findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    // Starts at 1 because Display has already opened the first page.
    for (size_t index = 1; index < table.size(); ++index) {
        const QSize before = sheet->GetWidget()->size();
        const QSize area = stack->size();
        const int pageIndex = static_cast<int>(table[index].index);
        ASSERT_TRUE(sheet->SelectOptionsPage(pageIndex));
        const QSize page = sheet->GetOptionsPage(pageIndex)->GetWidget()->minimumSize();
        const QSize after = sheet->GetWidget()->size();
        // The sheet must gain at least what the page lacks. With a sheet 600 wide, a page area of
        // 400 and a page that needs 450, it has to reach 650. A page of 300 only asks for 500, so
        // the sheet need not grow.
        EXPECT_GE(after.width(), before.width() + page.width() - area.width()) << "page " << index;
        EXPECT_GE(after.height(), before.height() + page.height() - area.height()) << "page " << index;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    sheet->DestroyWindow();
    CDlgLogin::SetLoginDialog(nullptr);
}

} // namespace
