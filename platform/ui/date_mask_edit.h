#pragma once

#include <QDateEdit>

/// The runtime's edit mask with a date mask and a spin control: it shows a date
/// in the mask's form ("yyyy年mm月", where `mm` is the month) and takes only
/// dates that exist, so a month field refuses "2026年13月". The spin control
/// and the arrow keys step the part of the date the cursor is in (the month
/// when the mask has one), and a step past the end of a year or a month goes
/// on into the next: 2025年12月 and up is 2026年01月. Typed digits take the
/// places of the shown ones from the cursor on, passing over 年, 月 and 日, as
/// in the runtime's other masks: a click before the year's last digit and
/// "1" make 2026 into 2021.
namespace ui {

class DateMaskEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateMaskEdit(QWidget* parent = nullptr);

    /// Sets the date mask ("yyyy年mm月", "yyyy年", "yyyy年mm月dd日"); the date
    /// is kept and shown in the new form.
    void SetMask(const QString& mask);
    QString mask() const { return m_mask; }

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// The section the cursor belongs to, by its place among the mask's digits.
    int sectionIndexAtCursor() const;
    /// Puts `digit` in the place of the digit at the cursor (or the next one).
    void overtype(QChar digit);

    QString m_mask;
};

} // namespace ui
