#pragma once

#include "platform/ui/answer_dialog.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <span>
#include <utility>
#include <vector>

class QPushButton;

namespace dw {
class DataWindow;
}

namespace queries {

/// The frame of the query windows: a modal dialog with the OK button `cb_ok`
/// (the default button), the cancel button `cb_quit` and the condition form
/// `dw_1`, in that tab order, so that OK holds the focus when the window opens.
///
/// The window answers one text: "cancel" unless OK closed it (the cancel
/// button, Esc and the close box all answer "cancel"), or from OK a filter
/// expression that begins "1=1" with one clause per condition. A refused OK
/// (negative or inverted bounds, or a typed date the form cannot take, named
/// by its caption) shows its message and leaves the window open; Enter in a
/// date field is OK.
/// The form's code-table pick-lists are read once, while the window opens and
/// before the form's row exists, and kept while the window is open. The OK
/// command reads the code table once more, for the ID of the "全部" row.
class QueryWindow : public ui::AnswerDialog {
    Q_OBJECT
public:
    ~QueryWindow() override;

    /// A range of the form: its two bound columns and the list column it filters.
    struct RangeField {
        const char* start;
        const char* end;
        const char* column;
    };

    // Controls, in the order the window creates them.
    QPushButton* cb_ok = nullptr;
    QPushButton* cb_quit = nullptr;
    dw::DataWindow* dw_1 = nullptr;

    /// Reads the code-table pick-list of every form column whose name, without
    /// its first two characters, is one of the window's class names, with that
    /// class; a column that has no pick-list is reported.
    void wf_retrieve_dddw(dw::DataWindow* pdw);

    /// The OK button's script.
    virtual void cb_ok_clicked() = 0;

protected:
    /// `size` and the form's `dwRect` are layout units; `buttonY` is the row of
    /// the two buttons.
    QueryWindow(const QString& parameter, const QString& title, const QString& dataObject, QSize size,
                QRect dwRect, int buttonY, QStringList classNames, QWidget* parent);

    void reject() override;
    /// Every close takes the text being typed first; a refused entry does not
    /// hold the window open.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    /// The form's item-change rule: a bound emptied holds 0, without a message;
    /// any other change is taken. 0 takes the entry, 2 puts the item back.
    virtual long itemChanged(long row, const QString& column, const QString& entry);

    /// The form's one row with its pick-lists read, as the open steps begin.
    long openForm();

    /// Whether a form column is a range bound (a number column).
    bool isBound(const QString& column) const;

    /// The open step of a window that asks for a product and ranges: the form's
    /// row with the product "全部" and every bound 0.
    void openProductRanges(std::span<const RangeField> ranges);

    /// The OK step of a window that asks for a product and ranges: refuses
    /// negative or inverted bounds with the given messages, else answers the
    /// product (quoted, as `Pname`) and one clause per range whose end is above 0.
    void answerProductRanges(std::span<const RangeField> ranges, const QString& negative,
                             const QString& inverted);

    // ---- helpers of the OK commands ----------------------------------------------------------
    /// A bound of the form's row (a bound without a value counts as 0).
    double bound(long row, const char* column) const;
    /// A field of the form's row as text (null when it holds no value).
    QString text(long row, const char* column) const;
    /// Refuses negative bounds, then inverted ranges, with one message each;
    /// true when the ranges pass both checks.
    static bool checkRanges(const std::vector<std::pair<double, double>>& ranges, const QString& negative,
                            const QString& inverted);
    /// " <and>col >= start<and>col <= end" when the range's end is above 0.
    static void appendRange(QString& con, const QString& andText, const QString& column, double start,
                            double end);

    QStringList m_classNames;

private:
    /// Takes the entry being typed into the form. An entry the form refuses
    /// (a date that does not exist) is reported, naming its field, and the
    /// field gets the focus back: false, and the OK goes no further. A bound
    /// the form refuses holds 0 and passes.
    bool takeTypedEntry();
    /// A field as the form's captions name it: "卖出时间（起始）" for the first
    /// end of a range, "卖出时间（截止）" for the second.
    QString fieldLabel(const QString& column) const;
    /// The message for an entry the form refused.
    QString refusalText(const QString& column, const QString& entry) const;

    /// The form's date fields, whose Enter is the OK.
    QSet<QObject*> m_dateFields;
};

/// The ID of the code-table row "全部" of class All, as decimal text; empty when
/// there is none (or the lookup fails).
QString allId();

/// Whether a coded field's value restricts the list: it holds a value that is
/// neither empty, nor "全部", nor the all-ID.
bool restricts(const QString& value, const QString& allid);

/// A text written into a quoted constant of a filter expression: the filter's
/// escape character and quotes escaped, so that the value stays one constant.
QString filterText(const QString& value);

/// A bound written into a filter: plain decimal text.
QString boundText(double value);

} // namespace queries
