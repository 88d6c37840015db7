#pragma once

#include <QDateEdit>

/// The runtime's edit mask with a date mask and a spin control: it shows a date
/// in the mask's form ("yyyy年mm月", where `mm` is the month) and takes only
/// dates that exist, so a month field refuses "2026年13月". The spin control
/// and the arrow keys step the part of the date the cursor is in (the month
/// when the mask has one), and a step past the end of a year or a month goes
/// on into the next: 2025年12月 and up is 2026年01月.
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

private:
    QString m_mask;
};

} // namespace ui
