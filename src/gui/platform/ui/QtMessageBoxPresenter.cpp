#include "gui/platform/ui/QtMessageBoxPresenter.h"

#include "base/platform/win/MessageBox.h"
#include "gui/platform/ui/Stacking.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/Wnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>
#include <map>

namespace kez::ui {

namespace {

// Keeps Escape and the close button from answering a box that has no Cancel button:
// QMessageBox would otherwise pick No or the only button itself.
class NoEscapeFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                event->accept();
                return event->type() == QEvent::KeyPress;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Ends the box when its owner's window is hidden or destroyed, so the box goes with it;
// a box nobody answered gives the answer of Escape or its default button.
class OwnerGoneFilter : public QObject
{
public:
    explicit OwnerGoneFilter(QMessageBox& box) : m_box(box) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous() && m_box.isVisible())
            m_box.done(0);
        return QObject::eventFilter(watched, event);
    }

private:
    QMessageBox& m_box;
};

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Widens the box so that its title bar shows the whole caption: the caption in a bold
// title font with room for the window's icon and buttons, within the screen.
void FitTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid || box.windowTitle().isEmpty())
        return;
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(box.windowTitle()) + 5 * metrics.height();
    if (const QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() - 2 * metrics.height());
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

int ShowOnUiThread(const win::MessageBoxRequest& request)
{
    const std::vector<QtMessageBoxPresenter::Button> buttons = QtMessageBoxPresenter::ButtonsOf(request.type);
    const int defaultAnswer = win::DefaultMessageBoxAnswer(request.type);
    const int escapeAnswer = QtMessageBoxPresenter::EscapeAnswer(request.type);

    QWidget* parent = nullptr;
    if (CWnd* owner = CWnd::FromHandlePermanent(request.owner))
        parent = owner->GetWidget();

    QMessageBox box(parent);
    box.setWindowTitle(QString::fromStdWString(request.caption));
    // Server and file texts can hold '<'; a box shows text as it is.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdWString(request.text));
    box.setIcon(IconOf(request.type));
    box.setWindowModality(Qt::ApplicationModal);
    // A title and Close, never minimise or maximise buttons; Close only where it answers.
    Qt::WindowFlags flags = (box.windowFlags() & ~Qt::WindowMinMaxButtonsHint) | Qt::CustomizeWindowHint |
                            Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (request.type & MB_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    if (escapeAnswer == 0)
        flags &= ~Qt::WindowCloseButtonHint;
    box.setWindowFlags(flags);

    // One role for all, so the buttons keep the platform's order instead of Qt's.
    std::map<QAbstractButton*, int> answers;
    for (const QtMessageBoxPresenter::Button& button : buttons) {
        const auto own = request.buttonTexts.find(button.answer);
        const std::wstring& label = own != request.buttonTexts.end() ? own->second : button.label;
        QPushButton* pushButton = box.addButton(QString::fromStdWString(label), QMessageBox::ActionRole);
        answers[pushButton] = button.answer;
        if (button.answer == defaultAnswer)
            box.setDefaultButton(pushButton);
        if (button.answer == escapeAnswer)
            box.setEscapeButton(pushButton);
    }
    QPushButton* help = nullptr;
    if (request.type & MB_HELP)
        help = box.addButton(QStringLiteral("Help"), QMessageBox::ActionRole);

    QCheckBox* check = nullptr;
    if (!request.checkBoxText.empty()) {
        check = new QCheckBox(QString::fromStdWString(request.checkBoxText), &box);
        check->setChecked(request.checkBoxChecked);
        box.setCheckBox(check);
    }
    FitTitle(box);
    // A box without owner still blocks the whole console.
    KeepOverBlockedWindow(box, nullptr);
    const int checked = check ? XMB_CHECKBOX_CHECKED : 0;

    OwnerGoneFilter ownerGone(box);
    if (parent)
        parent->window()->installEventFilter(&ownerGone);
    NoEscapeFilter noEscape;
    if (escapeAnswer == 0)
        box.installEventFilter(&noEscape);
    if (request.type & MB_SETFOREGROUND) {
        box.show();
        box.raise();
        box.activateWindow();
    }

    const QPointer<QWidget> ownerWindow = parent ? parent->window() : nullptr;
    for (;;) {
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        if (clicked && clicked == help && (!ownerWindow || ownerWindow->isVisible()))
            continue;
        const int state = check && check->isChecked() ? checked : 0;
        auto it = answers.find(clicked);
        if (it != answers.end())
            return it->second + state;
        return (escapeAnswer != 0 ? escapeAnswer : defaultAnswer) + state;
    }
}

} // namespace

std::vector<QtMessageBoxPresenter::Button> QtMessageBoxPresenter::ButtonsOf(UINT type)
{
    static const std::map<int, std::wstring> labels = {{IDOK, L"OK"},
                                                       {IDCANCEL, L"Cancel"},
                                                       {IDABORT, L"&Abort"},
                                                       {IDRETRY, L"&Retry"},
                                                       {IDIGNORE, L"&Ignore"},
                                                       {IDYES, L"&Yes"},
                                                       {IDNO, L"&No"},
                                                       {IDTRYAGAIN, L"&Try Again"},
                                                       {IDCONTINUE, L"&Continue"},
                                                       {IDYESTOALL, L"Y&es to All"},
                                                       {IDNOTOALL, L"N&o to All"}};
    std::vector<Button> buttons;
    for (const int answer : win::MessageBoxButtons(type))
        buttons.push_back({answer, labels.at(answer)});
    return buttons;
}

int QtMessageBoxPresenter::EscapeAnswer(UINT type)
{
    const std::vector<Button> buttons = ButtonsOf(type);
    for (const Button& button : buttons) {
        if (button.answer == IDCANCEL)
            return IDCANCEL;
    }
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : 0;
}

int QtMessageBoxPresenter::Present(const win::MessageBoxRequest& request)
{
    if (ButtonsOf(request.type).empty())
        return 0;
    if (IsUiThread())
        return ShowOnUiThread(request);
    int answer = 0;
    if (!RunOnUiThread([&] { answer = ShowOnUiThread(request); }))
        return win::DefaultMessageBoxAnswer(request.type);
    return answer;
}

std::shared_ptr<win::IMessageBoxPresenter> InstallQtMessageBoxPresenter()
{
    win::SetMessageBoxCaptionProvider([] {
        CWinApp* app = AfxGetApp();
        if (app && app->m_pszAppName && *app->m_pszAppName)
            return std::wstring(app->m_pszAppName);
        return std::wstring(L"Error");
    });
    return win::SetMessageBoxPresenter(std::make_shared<QtMessageBoxPresenter>());
}

} // namespace kez::ui
