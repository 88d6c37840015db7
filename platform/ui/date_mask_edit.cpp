#include "platform/ui/date_mask_edit.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace ui {

DateMaskEdit::DateMaskEdit(QWidget* parent) : QDateEdit(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCalendarPopup(false);
    // A field whose text is not a whole date yet goes back to its last date
    // when it is left.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    SetMask(QStringLiteral("yyyy年mm月"));
}

void DateMaskEdit::SetMask(const QString& mask) {
    m_mask = mask;
    // The runtime writes the month "mm"; Qt reads "mm" as minutes.
    QString format = mask;
    format.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    setDisplayFormat(format);
    // The spin control steps the smallest part the mask shows until the user
    // puts the cursor elsewhere.
    setCurrentSectionIndex(sectionCount() - 1);
}

int DateMaskEdit::sectionIndexAtCursor() const {
    // The mask's parts are runs of digits, in the order of the sections. The
    // cursor belongs to the part it stands in or just after, else to the next
    // part; after the last part (behind "月") it belongs to the last.
    const QString shown = lineEdit()->text();
    const qsizetype cursor = lineEdit()->cursorPosition();
    int index = -1;
    for (qsizetype at = 0; at < shown.size();) {
        if (!shown[at].isDigit()) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < shown.size() && shown[end].isDigit())
            ++end;
        ++index;
        if (cursor <= end)
            return index;
        at = end;
    }
    return std::max(0, index);
}

void DateMaskEdit::stepBy(int steps) {
    // Qt knows no section behind the mask's last character and would step
    // nothing there; the arrow keys and the spin buttons step the part the
    // cursor belongs to wherever it stands.
    if (currentSection() == NoSection && sectionCount() > 0)
        setCurrentSectionIndex(std::min(sectionIndexAtCursor(), sectionCount() - 1));
    const QDate shown = date();
    QDate next;
    switch (currentSection()) {
    case YearSection:
        next = shown.addYears(steps);
        break;
    case MonthSection:
        next = shown.addMonths(steps);
        break;
    case DaySection:
        next = shown.addDays(steps);
        break;
    default:
        QDateEdit::stepBy(steps);
        return;
    }
    if (next.isValid() && next >= minimumDate() && next <= maximumDate())
        setDate(next);
}

void DateMaskEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (typed.size() == 1 && typed.front().isDigit() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        overtype(typed.front());
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DateMaskEdit::overtype(QChar digit) {
    QLineEdit* line = lineEdit();
    const QString shown = line->text();
    qsizetype at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    while (at < shown.size() && !shown[at].isDigit())
        ++at;
    if (at >= shown.size())
        return; // past the last digit: nothing to type over
    qsizetype partEnd = at;
    while (partEnd < shown.size() && shown[partEnd].isDigit())
        ++partEnd;
    const auto dateOf = [this](const QString& text) {
        const QDate d = QDate::fromString(text, displayFormat());
        return d.isValid() && d >= minimumDate() && d <= maximumDate() ? d : QDate();
    };
    QString text = shown;
    text[at] = digit;
    QDate date = dateOf(text);
    // A digit that makes no date with the digits after it in its part (1 over
    // the 0 of 09 makes month 19) sets those to the first that make one (10).
    for (const QChar last : {u'0', u'1'}) {
        if (date.isValid() || at + 1 >= partEnd)
            break;
        for (qsizetype i = at + 1; i < partEnd; ++i)
            text[i] = i + 1 == partEnd ? last : u'0';
        date = dateOf(text);
    }
    if (!date.isValid())
        return; // no date takes this digit here
    setDate(date);
    line->deselect();
    line->setCursorPosition(static_cast<int>(at + 1));
}

QAbstractSpinBox::StepEnabled DateMaskEdit::stepEnabled() const {
    // Stepping goes on across the year's and the month's ends, within the range.
    StepEnabled enabled = StepNone;
    if (date() > minimumDate())
        enabled |= StepDownEnabled;
    if (date() < maximumDate())
        enabled |= StepUpEnabled;
    return enabled;
}

} // namespace ui
