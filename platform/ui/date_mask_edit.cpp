#include "platform/ui/date_mask_edit.h"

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

void DateMaskEdit::stepBy(int steps) {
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
