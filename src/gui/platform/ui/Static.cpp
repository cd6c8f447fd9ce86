/*
 * Implements a static control as a QFrame that paints text, a picture, a filled rectangle or a
 * frame, chosen by the style bits. CStatic keeps the icon and bitmap handles and answers the
 * messages, while its widget holds the text and pixmap that are painted. Changes go from CStatic
 * into the widget on the UI thread and end in a repaint. Clicks travel back through the widget's
 * owner pointer and reach the parent window as WM_COMMAND.
 */
#include "gui/platform/ui/Static.h"

#include "gui/platform/ui/ControlColors.h"
#include "gui/platform/ui/UiThread.h"

#include <QFontMetrics>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace kez::ui {

// An ampersand is dropped and the character after it kept as it is: "&Open" becomes "Open" and "A
// && B" becomes "A & B". One at the very end has nothing to mark and stays.
QString StripMnemonics(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            out += text[i];
        } else {
            out += text[i];
        }
    }
    return out;
}

QString ElidePath(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const qsizetype slash = std::max(text.lastIndexOf(u'\\'), text.lastIndexOf(u'/'));
    const QString ellipsis = QStringLiteral("...");
    // Without a separator, or with only a leading one, there is no directory part to shorten, so
    // the text is cut at its end.
    if (slash <= 0)
        return metrics.elidedText(text, Qt::ElideRight, width);
    const QString tail = text.mid(slash);
    const int tailWidth = metrics.horizontalAdvance(ellipsis + tail);
    // The last component alone is already too wide, so it is cut too.
    if (tailWidth > width)
        return metrics.elidedText(ellipsis + tail, Qt::ElideRight, width);
    // The longest start that still fits before the ellipsis and the last component.
    qsizetype keep = slash;
    // Drops one character at a time from the directory part, so "C:/work/reports/a.txt" may end as
    // "C:/work.../a.txt". At keep 0 only the ellipsis and the tail remain, which were found to fit
    // above.
    while (keep > 0 && metrics.horizontalAdvance(text.left(keep)) + tailWidth > width)
        --keep;
    return text.left(keep) + ellipsis + tail;
}

// Paints the static control and turns its clicks into notifications.
class StaticWidget : public QFrame
{
public:
    StaticWidget(CStatic* owner, DWORD style, QWidget* parent) : QFrame(parent), m_owner(owner), m_style(style)
    {
        // The frame is settled once, from the style at creation. The frame kinds win over
        // SS_SUNKEN, which counts only for the others.
        switch (style & SS_TYPEMASK) {
        case SS_ETCHEDHORZ:
            setFrameStyle(QFrame::HLine | QFrame::Sunken);
            break;
        case SS_ETCHEDVERT:
            setFrameStyle(QFrame::VLine | QFrame::Sunken);
            break;
        case SS_ETCHEDFRAME:
            setFrameStyle(QFrame::Box | QFrame::Sunken);
            break;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
            setFrameStyle(QFrame::Box | QFrame::Plain);
            break;
        default:
            if (style & SS_SUNKEN)
                setFrameStyle(QFrame::Panel | QFrame::Sunken);
            break;
        }
    }
    void Detach() { m_owner = nullptr; }

    // An elided text shows whole as the tip; a tip the program set stays.
    void UpdateElidedTip()
    {
        if (!IsText() || !(m_style & SS_ELLIPSISMASK))
            return;
        const QString whole = (m_style & SS_NOPREFIX) ? text : StripMnemonics(text);
        const bool elided = Displayed() != whole;
        // m_ownTip tells a tip set here from one set elsewhere: only an empty tip or our own is
        // replaced, and only our own is removed once the text fits again.
        if (elided && (m_ownTip || toolTip().isEmpty())) {
            setToolTip(whole);
            m_ownTip = true;
        } else if (!elided && m_ownTip) {
            setToolTip(QString());
            m_ownTip = false;
        }
    }

    DWORD Kind() const { return m_style & SS_TYPEMASK; }
    bool IsText() const
    {
        const DWORD kind = Kind();
        return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE ||
               kind == SS_LEFTNOWORDWRAP;
    }

    QString text;
    QPixmap picture;

    QString Displayed() const
    {
        if (!IsText())
            return QString();
        QString shown = (m_style & SS_NOPREFIX) ? text : StripMnemonics(text);
        const QFontMetrics metrics(font());
        // The width inside the frame, so the result changes with each resize; resizeEvent
        // therefore checks the tip again.
        const int width = contentsRect().width();
        switch (m_style & SS_ELLIPSISMASK) {
        case SS_PATHELLIPSIS:
            return ElidePath(shown, metrics, width);
        case SS_ENDELLIPSIS:
        case SS_WORDELLIPSIS:
            return metrics.elidedText(shown, Qt::ElideRight, width);
        default:
            return shown;
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        UpdateElidedTip();
    }
    void paintEvent(QPaintEvent*) override
    {
        // Brings the control's colours up to date before the painter is opened and the palette
        // read below.
        if (m_owner && m_owner->GetSafeHwnd())
            UpdateControlColors(*m_owner, ToMessage(ControlColorMessage::Static));
        QPainter painter(this);
        const QRect area = contentsRect();
        switch (Kind()) {
        case SS_BLACKRECT:
            painter.fillRect(rect(), palette().color(QPalette::WindowText));
            break;
        case SS_GRAYRECT:
            painter.fillRect(rect(), palette().color(QPalette::Mid));
            break;
        case SS_WHITERECT:
            painter.fillRect(rect(), palette().color(QPalette::Light));
            break;
        case SS_ICON:
        case SS_BITMAP:
            if (!picture.isNull()) {
                // The picture keeps its own size in logical pixels and is not scaled to the
                // control; SS_CENTERIMAGE only moves it.
                QRect target(QPoint(0, 0), picture.deviceIndependentSize().toSize());
                if (m_style & SS_CENTERIMAGE)
                    target.moveCenter(area.center());
                else
                    target.moveTopLeft(area.topLeft());
                painter.drawPixmap(target, picture);
            }
            break;
        default:
            if (IsText())
                PaintText(painter, area);
            break;
        }
        // The frame with the same painter, while it is still active.
        drawFrame(&painter);
        painter.end();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && Notifies()) {
            m_owner->Notify(STN_CLICKED);
            event->accept();
            return;
        }
        QFrame::mousePressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && Notifies()) {
            m_owner->Notify(STN_DBLCLK);
            event->accept();
            return;
        }
        QFrame::mouseDoubleClickEvent(event);
    }

private:
    // Includes the owner check, so the mouse handlers can use m_owner directly afterwards.
    bool Notifies() const { return m_owner && (m_style & SS_NOTIFY); }

    void PaintText(QPainter& painter, const QRect& area)
    {
        int flags = 0;
        switch (Kind()) {
        case SS_CENTER:
            flags |= Qt::AlignHCenter;
            break;
        case SS_RIGHT:
            flags |= Qt::AlignRight;
            break;
        default:
            flags |= Qt::AlignLeft;
            break;
        }
        // Text that is cut with an ellipsis or centred vertically stays on one line, as do
        // SS_SIMPLE and SS_LEFTNOWORDWRAP.
        const bool wraps = (Kind() == SS_LEFT || Kind() == SS_CENTER || Kind() == SS_RIGHT) &&
                           (m_style & (SS_ELLIPSISMASK | SS_CENTERIMAGE)) == 0;
        if (wraps)
            flags |= Qt::TextWordWrap;
        flags |= (m_style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.setFont(font());
        // No mnemonic flag is passed, because Displayed has already removed the ampersands where
        // the style asks for it.
        painter.drawText(area, flags, Displayed());
    }

    CStatic* m_owner;
    DWORD m_style;
    // The tip shows the text an ellipsis cut.
    bool m_ownTip = false;
};

} // namespace kez::ui

using kez::ui::StaticWidget;

// The widget may still get paint and mouse events after this object is gone, so its pointer back
// is cleared.
CStatic::~CStatic()
{
    if (m_static)
        m_static->Detach();
}

QWidget* CStatic::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* widget = new StaticWidget(this, static_cast<DWORD>(cs.style), parentWidget);
    // No tip is worked out yet, as the width is not final; the first resize does that.
    if (cs.lpszName)
        widget->text = QString::fromWCharArray(cs.lpszName);
    m_static = widget;
    return widget;
}

void CStatic::Notify(WORD code)
{
    // The low word carries the control's id and the high word the notification code. Without a
    // parent or a handle nothing is sent.
    if (CWnd* parent = GetParent(); parent && m_hWnd)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), code),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

void CStatic::Refresh()
{
    if (m_static)
        m_static->update();
}

void CStatic::SetWindowTextW(LPCWSTR lpszString)
{
    if (!kez::ui::IsUiThread()) {
        // The lambda captures by reference, so the call has to have finished before RunOnUiThread
        // returns; the other calls in this class rely on that too.
        kez::ui::RunOnUiThread([&] { SetWindowTextW(lpszString); });
        return;
    }
    // The base class gets the text as well, since GetWindowText reads it from there while no
    // widget exists.
    CWnd::SetWindowTextW(lpszString);
    if (m_static) {
        m_static->text = QString::fromWCharArray(lpszString ? lpszString : L"");
        m_static->UpdateElidedTip();
        Refresh();
    }
}

void CStatic::GetWindowText(std::wstring& text) const
{
    if (!m_static) {
        CWnd::GetWindowText(text);
        return;
    }
    if (!kez::ui::IsUiThread()) {
        kez::ui::RunOnUiThread([&] { GetWindowText(text); });
        return;
    }
    text = m_static->text.toStdWString();
}

HICON CStatic::SetIcon(HICON hIcon)
{
    // Taken before the lambda overwrites it. The caller gets the old handle back, and nothing is
    // destroyed here.
    const HICON previous = m_icon;
    kez::ui::RunOnUiThread([&] {
        m_icon = hIcon;
        if (m_static) {
            const QIcon icon = kez::ui::IconFromHandle(hIcon);
            // Icons are drawn at 32 by 32; a null icon clears the picture.
            m_static->picture = icon.isNull() ? QPixmap() : icon.pixmap(32, 32);
            Refresh();
        }
    });
    return previous;
}

HBITMAP CStatic::SetBitmap(HBITMAP hBitmap)
{
    const HBITMAP previous = m_bitmap;
    kez::ui::RunOnUiThread([&] {
        m_bitmap = hBitmap;
        if (m_static) {
            const CBitmap* bitmap = CBitmap::FromHandle(hBitmap);
            // Icon and bitmap share the widget's one picture, so the one set last is drawn, while
            // both handles stay remembered.
            m_static->picture = bitmap ? bitmap->Pixmap() : QPixmap();
            Refresh();
        }
    });
    return previous;
}

// What is painted after mnemonics and ellipsis, as opposed to GetWindowText, which gives the whole
// text. Empty without a widget or for a kind that shows no text.
QString CStatic::DisplayedText() const
{
    QString text;
    kez::ui::RunOnUiThread([&] {
        if (m_static)
            text = m_static->Displayed();
    });
    return text;
}

LRESULT CStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case STM_SETICON:
        return reinterpret_cast<LRESULT>(SetIcon(reinterpret_cast<HICON>(wParam)));
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(GetIcon());
    // Here wParam names the image type and lParam holds the handle, unlike STM_SETICON, which has
    // the handle in wParam. Types other than icon and bitmap answer 0.
    case STM_SETIMAGE:
        if (wParam == IMAGE_ICON)
            return reinterpret_cast<LRESULT>(SetIcon(reinterpret_cast<HICON>(lParam)));
        if (wParam == IMAGE_BITMAP)
            return reinterpret_cast<LRESULT>(SetBitmap(reinterpret_cast<HBITMAP>(lParam)));
        return 0;
    case STM_GETIMAGE:
        if (wParam == IMAGE_ICON)
            return reinterpret_cast<LRESULT>(GetIcon());
        if (wParam == IMAGE_BITMAP)
            return reinterpret_cast<LRESULT>(GetBitmap());
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
