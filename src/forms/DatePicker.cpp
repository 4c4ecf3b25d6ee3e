#include "DatePicker.h"

#include "DateUtil.h"
#include "MessagePresenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <utility>

namespace {

bool isSeparator(const QKeyEvent *event)
{
    const QString text = event->text();
    return text.size() == 1 && !text.at(0).isLetterOrNumber() && !text.at(0).isSpace() && text.at(0).isPrint();
}

bool isDigit(const QKeyEvent *event)
{
    const QString text = event->text();
    return text.size() == 1 && text.at(0).isDigit();
}

// One part of the box (day, month or year) and the digits typed into it.
struct Part {
    QDateTimeEdit::Section section = QDateTimeEdit::NoSection;
    int width = 2;
    QString digits;
};

// A part hands the typing on once its digits fill it, or once no further digit could make a
// day or a month of it ("4" is the 4th, "2" the 2nd month).
bool filledByItsDigits(const Part &p)
{
    if (p.digits.size() >= p.width)
        return true;
    if (p.digits.size() != 1)
        return false;
    const int first = p.digits.at(0).digitValue();
    return (p.section == QDateTimeEdit::DaySection && first > 3) || (p.section == QDateTimeEdit::MonthSection && first > 1);
}

// The typed keys laid over the parts, from `start` (from the first part for a whole date).
struct Spread {
    QList<Part> parts;
    int at = 0;          // the part the next digit goes to
    bool past = false;   // typing from a later part ran past it: a whole date
    bool over = false;   // a digit after the last part was filled
};

Spread spread(QList<Part> parts, const QString &typed, int start, bool whole)
{
    Spread s;
    const int n = int(parts.size());
    int at = whole ? 0 : start;
    bool stepped = false;   // the part before was filled by its digits: a separator only confirms
    for (const QChar c : typed) {
        if (c.isDigit()) {
            if (!whole && at != start) {
                s.past = true;
                break;
            }
            if (at >= n) {
                // Kept on the last part, so that the box shows what was typed.
                s.over = true;
                parts[n - 1].digits += c;
                continue;
            }
            parts[at].digits += c;
            stepped = filledByItsDigits(parts[at]);
            if (stepped)
                ++at;
            continue;
        }
        if (std::exchange(stepped, false) || at >= n)
            continue;
        if (!whole && at == n - 1 && !parts[at].digits.isEmpty()) {
            s.past = true;
            break;
        }
        ++at;
    }
    s.parts = std::move(parts);
    s.at = at;
    return s;
}

struct Reading {
    bool past = false;   // typing from a later part ran past it: a whole date
    bool ok = false;
    QDate date;
};

// Reads the typed keys into the parts; the parts not reached keep the date from before the typing.
Reading readTyping(const QList<Part> &parts, const QString &typed, int start, bool whole, const QDate &base)
{
    Reading r;
    const Spread s = spread(parts, typed, start, whole);
    r.past = s.past;
    if (s.past || s.over)
        return r;
    int day = base.day();
    int month = base.month();
    int year = base.year();
    for (const Part &p : s.parts) {
        if (p.digits.isEmpty())
            continue;
        const int v = p.digits.toInt();
        switch (p.section) {
        case QDateTimeEdit::DaySection:
            day = v;
            break;
        case QDateTimeEdit::MonthSection:
            month = v;
            break;
        case QDateTimeEdit::YearSection:
            if (p.digits.size() == 2)
                year = DateUtil::fullYear(v);
            else if (p.digits.size() == 4 && v > 0)
                year = v;
            else
                return r;
            break;
        default:
            return r;
        }
    }
    r.date = QDate(year, month, day);
    r.ok = r.date.isValid();
    return r;
}

// A part as the box shows it while the typing goes on: the digits of the part being typed as
// they are, a part the typing has left as it will be read, an untouched part from `base`.
QString partText(const Part &p, bool left, const QString &token, const QDate &base)
{
    if (p.digits.isEmpty())
        return base.toString(token);
    if (!left)
        return p.digits;
    if (p.section == QDateTimeEdit::YearSection && p.digits.size() == 2)
        return QString::number(DateUtil::fullYear(p.digits.toInt()));
    return p.digits.rightJustified(token.size(), QLatin1Char('0'));
}

// The text of the box for the typing so far, and where the part being typed lies in it.
struct Shown {
    QString text;
    int partStart = 0;
    int partLength = 0;
};

Shown shownTyping(const QString &format, const Spread &s, const QDate &base)
{
    Shown shown;
    int part = 0;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            shown.text += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (!QStringLiteral("dMy").contains(c)) {
            shown.text += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < format.size() && format.at(j) == c)
            ++j;
        const QString token = format.mid(i, j - i);
        i = j;
        if (part >= s.parts.size())
            continue;
        const QString text = partText(s.parts.at(part), part < s.at, token, base);
        if (part == qMin(s.at, int(s.parts.size()) - 1)) {
            shown.partStart = int(shown.text.size());
            shown.partLength = int(text.size());
        }
        shown.text += text;
        ++part;
    }
    return shown;
}

QList<Part> partsOf(const QDateTimeEdit *box)
{
    QList<Part> parts;
    const bool longYear = box->displayFormat().contains(QLatin1String("yyyy"));
    for (int i = 0; i < box->sectionCount(); ++i) {
        Part p;
        p.section = box->sectionAt(i);
        p.width = p.section == QDateTimeEdit::YearSection && longYear ? 4 : 2;
        parts << p;
    }
    return parts;
}

}

DatePicker::DatePicker(QWidget *parent) : DatePicker(QDate(2000, 1, 1), parent) {}

DatePicker::DatePicker(const QDate &date, QWidget *parent) : QDateEdit(date, parent)
{
    lineEdit()->installEventFilter(this);
    // The refusal of a date typed before the focus left waits until the focus has settled, so
    // that its message box does not run inside the focus change.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old != this || m_refusal.isEmpty())
            return;
        const QString refusal = std::exchange(m_refusal, QString());
        if (!now || now->window() != window())
            return;
        MsgBoxEx(refusal, vbExclamation);
        setFocus(Qt::OtherFocusReason);
        setSelectedSection(sectionAt(m_start));
    });
}

QDate DatePicker::pendingDate() const
{
    if (m_typed.isEmpty())
        return date();
    const Reading r = readTyping(partsOf(this), m_typed, m_start, m_whole, m_startDate);
    if (!r.ok || r.past || r.date < minimumDate() || r.date > maximumDate())
        return {};
    return r.date;
}

bool DatePicker::goesPastStart() const
{
    return spread(partsOf(this), m_typed, m_start, false).past;
}

void DatePicker::passKey(QKeyEvent *event)
{
    const QScopedValueRollback typing(m_inKey, true);
    QDateEdit::keyPressEvent(event);
}

// The box shows the typing as it goes, read the way it will be read when the typing ends; its
// date follows whenever what is typed so far reads as one.
void DatePicker::showTyping()
{
    if (const QDate sofar = pendingDate(); sofar.isValid() && sofar != date())
        setDate(sofar);
    const Spread s = spread(partsOf(this), m_typed, m_start, m_whole);
    const Shown shown = shownTyping(displayFormat(), s, m_startDate);
    QLineEdit *edit = lineEdit();
    const QSignalBlocker quiet(edit);
    // The box's own check would make a year begun with 0 into "0000".
    const QValidator *check = edit->validator();
    edit->setValidator(nullptr);
    edit->setText(shown.text);
    edit->setValidator(check);
    // The part the next digit goes to is selected while it is empty, as the box does by itself.
    if (s.at < s.parts.size() && s.parts.at(s.at).digits.isEmpty())
        edit->setSelection(shown.partStart, shown.partLength);
    else
        edit->setCursorPosition(shown.partStart + shown.partLength);
}

void DatePicker::backToStart()
{
    m_kept = false;
    m_typed.clear();
    setDate(m_startDate);
    setSelectedSection(sectionAt(m_start));
}

bool DatePicker::finishTyping(QString *refusal)
{
    if (m_typed.isEmpty())
        return true;
    const QDate typedDate = pendingDate();
    if (typedDate.isValid()) {
        m_typed.clear();
        setDate(typedDate);
        return true;
    }
    *refusal = QStringLiteral("Data \"%1\" nu poate fi citita. Scrieti ziua, luna si anul, de exemplu %2.")
                   .arg(m_typed, m_startDate.toString(displayFormat()));
    // A grid cell keeps the typing to be mended: the date the box started from may be one nobody
    // typed (today's, in an empty cell), and the grid would take it.
    if (m_refuseOnLeave)
        backToStart();
    else
        keepTyping();
    return false;
}

// A typing the grid cell keeps after its refusal shows selected whole: the next typing replaces
// it, BackSpace edits it, and it is not refused again until the clerk leaves the cell once more.
void DatePicker::keepTyping()
{
    m_kept = true;
    showTyping();
    lineEdit()->selectAll();
    // The focus coming back from the message box may place a caret first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_kept && !m_typed.isEmpty())
                lineEdit()->selectAll();
        },
        Qt::QueuedConnection);
}

void DatePicker::keepRefused()
{
    if (!m_refuseOnLeave && !m_typed.isEmpty() && !pendingDate().isValid())
        keepTyping();
}

bool DatePicker::finishOrRefuse()
{
    // Refused once already and kept: the key or click leaves it as it is, selected whole.
    if (m_kept && !m_typed.isEmpty() && !pendingDate().isValid()) {
        lineEdit()->selectAll();
        return false;
    }
    QString refusal;
    if (finishTyping(&refusal))
        return true;
    // While the box is up the focus is away: the grid must not read the typing and refuse it a
    // second time under this box.
    const QScopedValueRollback refusing(m_refusing, true);
    MsgBoxEx(refusal, vbExclamation);
    return false;
}

bool DatePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) {
        m_refusedLeaving = false;
        if (!finishOrRefuse())
            return true;
    }
    // Queued, so that the text box has placed its caret (or a double click its selection) first.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!lineEdit()->hasSelectedText())
                    setSelectedSection(currentSection());
            },
            Qt::QueuedConnection);
    }
    return QDateEdit::eventFilter(watched, event);
}

bool DatePicker::focusNextPrevChild(bool next)
{
    // The box moves on to its next part by this same call when a separator is typed.
    if (m_inKey)
        return QDateEdit::focusNextPrevChild(next);
    const bool typed = !m_typed.isEmpty();
    if (!finishOrRefuse())
        return true;
    // Tab after a typed date leaves the box; otherwise it goes through the parts first.
    if (typed)
        return QWidget::focusNextPrevChild(next);
    return QDateEdit::focusNextPrevChild(next);
}

void DatePicker::keyPressEvent(QKeyEvent *event)
{
    m_refusedLeaving = false;
    const bool digit = isDigit(event);
    if (!isReadOnly() && (digit || (isSeparator(event) && !m_typed.isEmpty()))) {
        // A typing selected whole (kept after a refusal, or Ctrl+A) is replaced by a new one.
        if (!m_typed.isEmpty() && digit && lineEdit()->hasSelectedText()
            && lineEdit()->selectedText() == lineEdit()->text()) {
            m_typed.clear();
            m_kept = false;
            setDate(m_startDate);
            m_start = 0;
            m_whole = true;
            m_typed += event->text().at(0);
            showTyping();
            event->accept();
            return;
        }
        m_kept = false;
        if (m_typed.isEmpty()) {
            m_startDate = date();
            m_start = currentSectionIndex();
            if (m_start < 0 || m_start >= sectionCount())
                m_start = 0;
            m_whole = m_start == 0;
        }
        m_typed += event->text().at(0);
        if (!m_whole && goesPastStart())
            m_whole = true;
        showTyping();
        event->accept();
        return;
    }
    if (!m_typed.isEmpty()) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            m_kept = false;
            m_typed.chop(1);
            if (m_typed.isEmpty()) {
                backToStart();
            } else {
                m_whole = m_start == 0 || goesPastStart();
                showTyping();
            }
            event->accept();
            return;
        case Qt::Key_Escape:
            m_kept = false;
            backToStart();
            event->accept();
            return;
        case Qt::Key_Enter: case Qt::Key_Return:
            // In a grid cell Enter has the cell written: the grid reads the typing and says why
            // it refuses it.
            if (!m_refuseOnLeave && !pendingDate().isValid()) {
                event->accept();
                return;
            }
            if (!finishOrRefuse()) {
                event->accept();
                return;
            }
            break;
        case Qt::Key_Up: case Qt::Key_Down:
        case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Left: case Qt::Key_Right:
        case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Delete: case Qt::Key_F4:
            if (!finishOrRefuse()) {
                event->accept();
                return;
            }
            break;
        default:
            // A letter or a blank is no part of a date; modifier keys pass.
            if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
                event->accept();
                return;
            }
            // The box would select a part of a text that is no date: the whole is selected.
            if (event->matches(QKeySequence::SelectAll)) {
                lineEdit()->selectAll();
                event->accept();
                return;
            }
            break;
        }
    }
    passKey(event);
}

void DatePicker::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    // Typing kept while the focus was away (another application, a grid refusing the cell) is
    // shown again as it was typed; a grid cell's, refused as the focus left, is selected whole.
    if (!m_typed.isEmpty()) {
        if (!m_refuseOnLeave && !pendingDate().isValid())
            keepTyping();
        else
            showTyping();
    }
}

void DatePicker::focusOutEvent(QFocusEvent *event)
{
    // A grid that refused the cell has already put the focus back.
    if (hasFocus())
        return;
    m_refusedLeaving = false;
    const Qt::FocusReason reason = event->reason();
    // A grid cell leaves the typing for the grid to read and refuse.
    if (m_refuseOnLeave && !m_typed.isEmpty() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        QString refusal;
        if (!finishTyping(&refusal)) {
            m_refusal = refusal;
            m_refusedLeaving = true;
        }
    }
    QDateEdit::focusOutEvent(event);
    // The box's own focus-out shows its date again; a typing kept for the grid stays in view.
    if (!m_refuseOnLeave && !m_typed.isEmpty())
        showTyping();
}

void DatePicker::mousePressEvent(QMouseEvent *event)
{
    m_refusedLeaving = false;
    if (!finishOrRefuse()) {
        event->accept();
        return;
    }
    QDateEdit::mousePressEvent(event);
}

void DatePicker::wheelEvent(QWheelEvent *event)
{
    if (!finishOrRefuse()) {
        event->accept();
        return;
    }
    QDateEdit::wheelEvent(event);
}
