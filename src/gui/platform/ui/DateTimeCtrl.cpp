/*
 * Shows a date and time picker as a frame holding a Qt date-time editor and, with DTS_SHOWNONE, a
 * check box for "no time". SetTime, SetRange and SetFormat convert platform records and format
 * pictures to Qt's and set the editor; GetTime and GetRange convert back. Changes the user makes
 * reach the parent through Notify as DTN_DATETIMECHANGE, while SetTime raises m_setting around its
 * own changes to keep them silent. CreateWidget has to run first: without an editor the calls
 * report failure or zero.
 */
#include "gui/platform/ui/DateTimeCtrl.h"

#include "base/platform/win/Messages.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <cwctype>
#include <optional>

namespace {

// wDayOfWeek is ignored, since the date fixes it. On an invalid date or clock out stays untouched.
bool ToQt(const SYSTEMTIME& time, QDateTime& out)
{
    const QDate date(time.wYear, time.wMonth, time.wDay);
    const QTime clock(time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
    if (!date.isValid() || !clock.isValid())
        return false;
    out = QDateTime(date, clock);
    return true;
}

SYSTEMTIME FromQt(const QDateTime& value)
{
    SYSTEMTIME time{};
    const QDate date = value.date();
    const QTime clock = value.time();
    time.wYear = static_cast<WORD>(date.year());
    time.wMonth = static_cast<WORD>(date.month());
    time.wDay = static_cast<WORD>(date.day());
    // Qt counts Monday 1 to Sunday 7, the platform Sunday 0 to Saturday 6; the remainder turns 7
    // into 0 and keeps the rest.
    time.wDayOfWeek = static_cast<WORD>(date.dayOfWeek() % 7);
    time.wHour = static_cast<WORD>(clock.hour());
    time.wMinute = static_cast<WORD>(clock.minute());
    time.wSecond = static_cast<WORD>(clock.second());
    time.wMilliseconds = static_cast<WORD>(clock.msec());
    return time;
}

// The platform's picture to Qt's: the letters mostly agree; "t" and "tt" are the AM/PM
// marker, and literal text is quoted the same way.
QString ToQtFormat(const std::wstring& format)
{
    QString result;
    for (size_t i = 0; i < format.size(); ++i) {
        const wchar_t c = format[i];
        if (c == L'\'') {
            // An unclosed quote runs to the end of the format and gets its closing quote in the
            // result. Copying quoted text whole keeps a "t" inside it from becoming a marker: "h
            // 'at' tt" gives "h 'at' AP".
            const size_t end = format.find(L'\'', i + 1);
            const size_t stop = end == std::wstring::npos ? format.size() : end;
            result +=
                QLatin1Char('\'') + QString::fromStdWString(format.substr(i + 1, stop - i - 1)) + QLatin1Char('\'');
            i = stop;
        } else if (c == L't') {
            const bool two = i + 1 < format.size() && format[i + 1] == L't';
            result += two ? QStringLiteral("AP") : QStringLiteral("A");
            if (two)
                ++i;
        } else {
            result += QChar(static_cast<char16_t>(c));
        }
    }
    return result;
}

// Shows a fixed text instead of the time while its format has no field, as the platform's
// control does for a format of quoted text only; Qt refuses such a format.
class LiteralDateTimeEdit : public QDateTimeEdit
{
public:
    using QDateTimeEdit::QDateTimeEdit;

    // Only the text is swapped; the display format stays as it was, so ShowTime can go back to it.
    void ShowLiteral(const QString& text)
    {
        m_literal = text;
        m_literalOnly = true;
        Refresh();
    }
    void ShowTime()
    {
        if (!m_literalOnly)
            return;
        m_literalOnly = false;
        Refresh();
    }
    // The calendar pops up with its right edge at the picker's right edge.
    void SetCalendarRightAligned(bool right) { m_calendarRight = right; }

protected:
    // The editor asks here for the text it shows, which is how the literal replaces the time.
    QString textFromDateTime(const QDateTime& value) const override
    {
        return m_literalOnly ? m_literal : QDateTimeEdit::textFromDateTime(value);
    }

    // Typing goes field by field as on the platform's control: a field that is full moves on
    // to the next one, and the separator typed after it is taken as that move, not as another
    // one (the editor's own handling skips a field there). In the AM/PM field a letter picks
    // the marker it starts; blanks and separators change nothing there.
    void keyPressEvent(QKeyEvent* event) override
    {
        // Taken before the base class handles the key, because the branches below decide by the
        // typed character whether it gets the key at all.
        const QString text = event->text();
        const bool printable = text.size() == 1 && text.front().isPrint() &&
                               (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
        if (!printable || m_literalOnly) {
            m_movedOn = false;
            QDateTimeEdit::keyPressEvent(event);
            return;
        }
        const QChar typed = text.front();
        if (currentSection() == QDateTimeEdit::AmPmSection && !typed.isDigit()) {
            m_movedOn = false;
            if (typed.isLetter())
                PickMarker(typed);
            event->accept();
            return;
        }
        if (!typed.isLetterOrNumber()) {
            // With "HH:mm", typing "12" fills the hours and moves to the minutes, so the ":" that
            // follows is swallowed once. After a field that is not full the flag is false and the
            // base class makes the move.
            const bool movedOn = m_movedOn;
            m_movedOn = false;
            if (movedOn) {
                event->accept();
                return;
            }
            QDateTimeEdit::keyPressEvent(event);
            return;
        }
        // The base class reports no move of its own, so comparing the field index before and after
        // the key shows it.
        const int before = currentSectionIndex();
        QDateTimeEdit::keyPressEvent(event);
        m_movedOn = currentSectionIndex() != before;
    }

    void focusInEvent(QFocusEvent* event) override
    {
        m_movedOn = false;
        QDateTimeEdit::focusInEvent(event);
    }

    // A click into a field selects it, so that what is typed next replaces it.
    void mousePressEvent(QMouseEvent* event) override
    {
        m_movedOn = false;
        // The base class goes first: it opens the calendar and sets the current field, and the
        // steps below need both done.
        QDateTimeEdit::mousePressEvent(event);
        if (m_calendarRight)
            AlignCalendarRight();
        if (event->button() == Qt::LeftButton && !m_literalOnly && lineEdit() &&
            lineEdit()->geometry().contains(event->position().toPoint())) {
            const QDateTimeEdit::Section section = currentSection();
            if (section != QDateTimeEdit::NoSection)
                setSelectedSection(section);
        }
    }

private:
    // Setting the same format again makes the editor rebuild its text through textFromDateTime.
    void Refresh() { setDisplayFormat(displayFormat()); }

    // Qt puts the pop-up below the picker from its left edge; this moves it left so that the
    // right edges meet, as far as the screen allows.
    void AlignCalendarRight()
    {
        QCalendarWidget* calendar = calendarPopup() ? calendarWidget() : nullptr;
        QWidget* popup = calendar ? calendar->window() : nullptr;
        // A calendar that is not in a pop-up of its own has the picker's window as its window, and
        // moving that would shift the whole dialog.
        if (!popup || popup == window() || !popup->isVisible())
            return;
        // With the picker's right edge at 300 and a pop-up 250 wide, x is 50. With the edge at 200
        // it would be -50, and the screen's left limit takes over.
        int x = mapToGlobal(QPoint(width(), 0)).x() - popup->frameGeometry().width();
        if (const QScreen* shown = screen())
            x = std::max(x, shown->availableGeometry().left());
        popup->move(x, popup->y());
    }

    // The marker whose text starts with the letter, as the time of day it stands for.
    void PickMarker(QChar letter)
    {
        const QChar wanted = letter.toUpper();
        const auto starts = [wanted](const QString& marker) {
            return !marker.isEmpty() && marker.front().toUpper() == wanted;
        };
        const QLocale shown = locale();
        const bool pm = starts(shown.pmText());
        if (!pm && !starts(shown.amText()))
            return;
        const QDateTime value = dateTime();
        const int hour = value.time().hour();
        // Shifts only when the hour lies in the other half of the day: "p" at 9:00 adds twelve
        // hours and gives 21:00, while at 15:00 it changes nothing.
        if (pm != (hour >= 12))
            setDateTime(value.addSecs(pm ? 12 * 3600 : -12 * 3600));
        // Selects the marker again, so another letter can replace it at once.
        setSelectedSection(QDateTimeEdit::AmPmSection);
    }

    QString m_literal;
    bool m_literalOnly = false;
    // The last key filled its field and the cursor moved on to the next one.
    bool m_movedOn = false;
    bool m_calendarRight = false;
};

// The text of a format made of quoted text only; none when the format has a field.
std::optional<QString> LiteralOnly(const std::wstring& format)
{
    QString text;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'\'') {
            const size_t end = format.find(L'\'', i + 1);
            const size_t stop = end == std::wstring::npos ? format.size() : end;
            text += QString::fromStdWString(format.substr(i + 1, stop - i - 1));
            i = stop;
        } else if (std::iswalpha(static_cast<wint_t>(format[i]))) {
            return std::nullopt;
        } else {
            text += QChar(static_cast<char16_t>(format[i]));
        }
    }
    return text;
}

} // namespace

QDateTimeEdit* CDateTimeCtrl::Editor() const
{
    return m_edit.data();
}

QCheckBox* CDateTimeCtrl::NoneBox() const
{
    return m_none.data();
}

// The window goes while the object is still a CDateTimeCtrl; in the base class's destructor
// virtual calls would no longer reach this class.
CDateTimeCtrl::~CDateTimeCtrl()
{
    if (m_hWnd)
        DestroyWindow();
}

QWidget* CDateTimeCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* frame = new QWidget(parentWidget);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    if (cs.style & DTS_SHOWNONE) {
        m_none = new QCheckBox(frame);
        // Checked before the signal is connected, so creation notifies nobody.
        m_none->setChecked(true);
        row->addWidget(m_none);
        // The frame is the connection's context, so the handler, which uses this, is dropped when
        // the frame is destroyed. The editor follows the box even under m_setting; only the
        // notification is held back.
        QObject::connect(m_none, &QCheckBox::toggled, frame, [this](bool on) {
            if (m_edit)
                m_edit->setEnabled(on);
            if (!m_setting)
                Notify();
        });
    }
    auto* edit = new LiteralDateTimeEdit(QDateTime::currentDateTime(), frame);
    m_edit = edit;
    // DTS_TIMEFORMAT shares a bit with DTS_UPDOWN, so the whole mask is compared. A time picker
    // gets arrows instead of a calendar.
    m_edit->setCalendarPopup((cs.style & DTS_UPDOWN) == 0 && (cs.style & DTS_TIMEFORMAT) != DTS_TIMEFORMAT);
    edit->SetCalendarRightAligned((cs.style & DTS_RIGHTALIGN) != 0);
    row->addWidget(m_edit, 1);
    // Between the platform's limits of the control.
    m_edit->setDateTimeRange(QDateTime(QDate(1601, 1, 1), QTime(0, 0)),
                             QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    // Connected after the range is set, so limiting the initial time sends nothing.
    QObject::connect(m_edit, &QDateTimeEdit::dateTimeChanged, frame, [this](const QDateTime&) {
        if (!m_setting)
            Notify();
    });
    // Kept on the editor because SetFormat with null comes back to ApplyDefaultFormat long after
    // cs is gone.
    m_edit->setProperty("kezStyle", static_cast<uint>(cs.style));
    ApplyDefaultFormat();
    return frame;
}

void CDateTimeCtrl::ApplyDefaultFormat()
{
    if (!m_edit)
        return;
    const DWORD style = m_edit->property("kezStyle").toUInt();
    const QLocale locale;
    if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
        m_edit->setDisplayFormat(locale.timeFormat(QLocale::ShortFormat));
    else if (style & DTS_LONGDATEFORMAT)
        m_edit->setDisplayFormat(locale.dateFormat(QLocale::LongFormat));
    else
        m_edit->setDisplayFormat(locale.dateFormat(QLocale::ShortFormat));
}

void CDateTimeCtrl::Notify()
{
    CWnd* parent = GetParent();
    if (!m_hWnd || !parent || !parent->GetSafeHwnd())
        return;
    // The record can live on the stack, since SendMessageW returns only after the parent has
    // handled it.
    NMDATETIMECHANGE nm;
    nm.nmhdr.hwndFrom = m_hWnd;
    nm.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.nmhdr.code = DTN_DATETIMECHANGE;
    // With the box unchecked the flags are GDT_NONE and GetTime does not fill st, so a receiver
    // has to look at dwFlags first.
    nm.dwFlags = GetTime(&nm.st);
    ::SendMessageW(parent->GetSafeHwnd(), WM_NOTIFY, nm.nmhdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* pTime) const
{
    if (!m_edit || !pTime)
        return GDT_ERROR;
    if (m_none && !m_none->isChecked())
        return GDT_NONE;
    *pTime = FromQt(m_edit->dateTime());
    return GDT_VALID;
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* pTime)
{
    if (!m_edit)
        return FALSE;
    if (!pTime) {
        // Without the check box there is no way to show "no time", so null is refused.
        if (!m_none)
            return FALSE;
        m_setting = true;
        m_none->setChecked(false);
        m_setting = false;
        return TRUE;
    }
    QDateTime value;
    // Refused here because the editor would otherwise pull the value to its nearest limit. Testing
    // before any change leaves box and time as they were on failure.
    if (!ToQt(*pTime, value) || value < m_edit->minimumDateTime() || value > m_edit->maximumDateTime())
        return FALSE;
    m_setting = true;
    if (m_none)
        m_none->setChecked(true);
    m_edit->setDateTime(value);
    m_setting = false;
    return TRUE;
}

BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* pMin, const SYSTEMTIME* pMax)
{
    if (!m_edit)
        return FALSE;
    // A null side falls back to the control's full limits, so each call replaces both ends and
    // never keeps an earlier one. Both ends are converted and compared before the editor changes.
    QDateTime low(QDate(1601, 1, 1), QTime(0, 0));
    QDateTime high(QDate(9999, 12, 31), QTime(23, 59, 59));
    if (pMin && !ToQt(*pMin, low))
        return FALSE;
    if (pMax && !ToQt(*pMax, high))
        return FALSE;
    if (low > high)
        return FALSE;
    // Remembers which ends the caller gave, as the editor itself has limits either way and could
    // not tell GetRange.
    m_rangeFlags = (pMin ? GDTR_MIN : 0) | (pMax ? GDTR_MAX : 0);
    m_edit->setDateTimeRange(low, high);
    return TRUE;
}

DWORD CDateTimeCtrl::GetRange(SYSTEMTIME* pMin, SYSTEMTIME* pMax) const
{
    if (!m_edit)
        return 0;
    if (pMin && (m_rangeFlags & GDTR_MIN))
        *pMin = FromQt(m_edit->minimumDateTime());
    if (pMax && (m_rangeFlags & GDTR_MAX))
        *pMax = FromQt(m_edit->maximumDateTime());
    // The flags tell the caller which records were filled; the others are left untouched.
    return m_rangeFlags;
}

BOOL CDateTimeCtrl::SetFormat(LPCWSTR pszFormat)
{
    if (!m_edit)
        return FALSE;
    // Holds because CreateWidget makes the editor as a LiteralDateTimeEdit.
    auto* edit = static_cast<LiteralDateTimeEdit*>(m_edit.data());
    if (pszFormat) {
        if (const std::optional<QString> literal = LiteralOnly(pszFormat)) {
            edit->ShowLiteral(*literal);
            return TRUE;
        }
    }
    // Literal mode has to end before a format with fields is set, or textFromDateTime would go on
    // giving the fixed text.
    edit->ShowTime();
    if (!pszFormat)
        ApplyDefaultFormat();
    else
        m_edit->setDisplayFormat(ToQtFormat(pszFormat));
    return TRUE;
}

namespace kez::ui {

BOOL SetDateTimeCtrlRangeMinimum(const CDateTimeCtrl& source, CDateTimeCtrl& target)
{
    SYSTEMTIME earliest{};
    if (source.GetTime(&earliest) != GDT_VALID)
        return FALSE;
    SYSTEMTIME latest{};
    // SetRange replaces both ends, so the target's own maximum is read and handed back. With a
    // maximum of 31 December and a source at 1 March, the range becomes 1 March to 31 December; a
    // source later than the maximum is refused by SetRange.
    const bool bounded = (target.GetRange(nullptr, &latest) & GDTR_MAX) != 0;
    return target.SetRange(&earliest, bounded ? &latest : nullptr);
}

BOOL SetDateTimeCtrlRangeMaximum(const CDateTimeCtrl& source, CDateTimeCtrl& target)
{
    SYSTEMTIME latest{};
    // A source set to "no time" gives no limit, so the target keeps its range.
    if (source.GetTime(&latest) != GDT_VALID)
        return FALSE;
    SYSTEMTIME earliest{};
    const bool bounded = (target.GetRange(&earliest, nullptr) & GDTR_MIN) != 0;
    return target.SetRange(bounded ? &earliest : nullptr, &latest);
}

} // namespace kez::ui
