#include "queries/query_window.h"

#include "app/globals.h"
#include "platform/dw/views/cell_editor.h"
#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/freeform_view.h"
#include "platform/text/runtime.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_frame.h"
#include "queries/query_definitions.h"
#include "records/window_support.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace queries {

namespace {
const QString kInfoTitle = QStringLiteral("提示信息");
} // namespace

QueryWindow::QueryWindow(const QString& parameter, const QString& title, const QString& dataObject,
                         QSize size, QRect dwRect, int buttonY, QStringList classNames, QWidget* parent)
    : ui::AnswerDialog(parameter, parent), m_classNames(std::move(classNames)) {
    registerQueryDefinitions();
    setWindowTitle(title);
    ui::setupResponseWindow(this, size.width(), size.height());
    records::setBackground(this, QColor(244, 247, 252));
    setFont(records::windowFont());

    cb_ok = records::makeButton(this, QStringLiteral("确定(&O)"), 1289, buttonY, 375, 104);
    cb_quit = records::makeButton(this, QStringLiteral("取消(&C)"), 1801, buttonY, 375, 104);
    // Enter clicks OK wherever the focus is; Esc cancels.
    cb_ok->setDefault(true);
    dw_1 = new dw::DataWindow(this);
    dw_1->SetDataObject(dataObject);
    records::placeUnits(dw_1, dwRect.x(), dwRect.y(), dwRect.width(), dwRect.height());
    setTabOrder(cb_ok, cb_quit);
    setTabOrder(cb_quit, dw_1);

    // OK answers from what the form holds: the text being typed comes first.
    // An entry the form refuses has been through its input rules (a bound
    // becomes 0), and OK carries on with the values the form then holds.
    // A date the form cannot take stops the query: the user is told which
    // field, and the window stays open for the correction.
    connect(cb_ok, &QPushButton::clicked, this, [this] {
        if (!takeTypedEntry())
            return;
        dw::acceptPendingText(this);
        cb_ok_clicked();
    });
    connect(cb_quit, &QPushButton::clicked, this, [this] { closeWithAnswer(QStringLiteral("cancel")); });

    dw_1->itemchanged = [this](long row, const QString& column, const QString& entry) {
        return itemChanged(row, column, entry);
    };
    // An entry the form cannot take: a bound becomes 0, anything else is
    // dropped, both without a message.
    dw_1->itemerror = [this](long row, const QString& column, const QString& entry) -> long {
        if (!isBound(column))
            return 1;
        if (rt::Trim(entry).isEmpty() || !rt::IsNumber(entry)) {
            dw_1->SetItem(row, column, 0.0);
            // The field shows the 0 it now holds and keeps the focus.
            dw_1->SetText(QStringLiteral("0"));
            return 1;
        }
        return 0;
    };
}

QueryWindow::~QueryWindow() = default;

bool QueryWindow::isBound(const QString& column) const {
    const QString coltype = dw_1->Describe(column + QStringLiteral(".coltype"));
    return coltype == QLatin1String("number") || coltype == QLatin1String("decimal(2)");
}

long QueryWindow::itemChanged(long row, const QString& column, const QString& entry) {
    // The form may take an emptied number as no value: a bound then holds 0.
    if (rt::Trim(entry).isEmpty() && isBound(column)) {
        dw_1->SetItem(row, column, 0.0);
        return 2;
    }
    return 0;
}

void QueryWindow::reject() {
    // Esc, the close box and the cancel button: the list stays as it was.
    setAnswer(QStringLiteral("cancel"));
    ui::AnswerDialog::reject();
}

void QueryWindow::done(int result) {
    dw::acceptPendingText(this);
    ui::AnswerDialog::done(result);
}

long QueryWindow::openForm() {
    dw_1->SetTransObject(sqlca);
    wf_retrieve_dddw(dw_1);
    // Enter in a date field is the window's OK, refused date or not (the form
    // itself would keep a refused one back without a word).
    const long columns = rt::Long(dw_1->Describe(QStringLiteral("datawindow.column.count")));
    for (long i = 1; i <= columns; ++i) {
        const QString column = dw_1->Describe(QStringLiteral("#%1.name").arg(i));
        if (dw_1->Describe(column + QStringLiteral(".coltype")) != QLatin1String("date"))
            continue;
        if (QWidget* field = dw_1->editorWidget(column)) {
            m_dateFields.insert(field);
            field->installEventFilter(this);
        }
    }
    return dw_1->InsertRow(0);
}

bool QueryWindow::takeTypedEntry() {
    const dw::CellEditor* editor = dw_1->activeEditor();
    if (!editor || !editor->isDirty())
        return true;
    const QString column = editor->columnName();
    const QString entry = editor->dataText();
    // A bound the form refuses holds 0 by the input rules, and the query goes on.
    if (dw_1->AcceptText() == 1 || isBound(column))
        return true;
    // The refused entry has already given the focus back to its field, where
    // it returns once the message is closed.
    ui::MessageBox(kInfoTitle, refusalText(column, entry), ui::Icon::Exclamation);
    return false;
}

QString QueryWindow::fieldLabel(const QString& column) const {
    auto caption = [this](const QString& name) {
        QString text = dw_1->Describe(name + QStringLiteral("_t.text"));
        if (text == QLatin1String("!"))
            return QString();
        while (text.endsWith(u'：') || text.endsWith(u':'))
            text.chop(1);
        return text;
    };
    auto exists = [this](const QString& name) {
        return dw_1->Describe(name + QStringLiteral(".name")) != QLatin1String("!");
    };
    // The two ends of a range share the caption before the first; the second
    // has only the dash between them.
    const QString stem = column.chopped(1);
    if (column.endsWith(u'1') && exists(stem + u'2'))
        return caption(column) + QStringLiteral("（起始）");
    if (column.endsWith(u'2') && exists(stem + u'1'))
        return caption(stem + u'1') + QStringLiteral("（截止）");
    const QString own = caption(column);
    return own.isEmpty() ? column : own;
}

QString QueryWindow::refusalText(const QString& column, const QString& entry) const {
    if (dw_1->Describe(column + QStringLiteral(".coltype")) == QLatin1String("date"))
        return QStringLiteral("%1“%2”不是有效的日期，请按“年-月-日”改正后再点确定。")
            .arg(fieldLabel(column), entry.trimmed());
    return QStringLiteral("%1“%2”无法接受，请改正后再点确定。").arg(fieldLabel(column), entry);
}

void QueryWindow::wf_retrieve_dddw(dw::DataWindow* pdw) {
    const long icolnum = rt::Long(pdw->Describe(QStringLiteral("datawindow.column.count")));
    for (long i = 1; i <= icolnum; ++i) {
        const QString scolname = pdw->Describe(QStringLiteral("#%1.name").arg(i));
        const QString scol = rt::Right(scolname, long(scolname.size()) - 2);
        if (!m_classNames.contains(scol))
            continue;
        dw::DataStore* dw_child = nullptr;
        if (pdw->GetChild(scolname, dw_child) == -1 || !dw_child) {
            ui::MessageBox(kInfoTitle, QStringLiteral("获取帮助数据错误!"));
            continue;
        }
        dw_child->SetTransObject(sqlca);
        (void)dw_child->Retrieve(scol);
    }
    if (pdw->freeFormView())
        pdw->freeFormView()->refresh();
}

bool QueryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_dateFields.contains(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cb_ok->click();
            return true;
        }
    }
    return ui::AnswerDialog::eventFilter(watched, event);
}

void QueryWindow::openProductRanges(std::span<const RangeField> ranges) {
    const long row = openForm();
    dw_1->SetItem(row, "f_pname", QStringLiteral("全部"));
    for (const auto& r : ranges) {
        dw_1->SetItem(row, r.start, 0.0);
        dw_1->SetItem(row, r.end, 0.0);
    }
}

void QueryWindow::answerProductRanges(std::span<const RangeField> ranges, const QString& negative,
                                      const QString& inverted) {
    dw_1->AcceptText();
    const long vlrow = dw_1->GetRow();
    std::vector<std::pair<double, double>> bounds;
    for (const auto& r : ranges)
        bounds.emplace_back(bound(vlrow, r.start), bound(vlrow, r.end));
    if (!checkRanges(bounds, negative, inverted))
        return;

    QString vscon = QStringLiteral("1=1");
    const QString vsallid = allId();
    const QString vstmp = text(vlrow, "f_pname");
    if (restricts(vstmp, vsallid))
        vscon += QStringLiteral(" AND Pname = '") + filterText(vstmp) + QStringLiteral("' ");
    for (size_t i = 0; i < ranges.size(); ++i)
        appendRange(vscon, QStringLiteral(" AND "), QString::fromLatin1(ranges[i].column), bounds[i].first,
                    bounds[i].second);
    closeWithAnswer(vscon);
}

double QueryWindow::bound(long row, const char* column) const {
    return dw_1->IsItemNull(row, column) ? 0.0 : dw_1->GetItemDecimal(row, column);
}

QString QueryWindow::text(long row, const char* column) const {
    return dw_1->GetItemString(row, column);
}

bool QueryWindow::checkRanges(const std::vector<std::pair<double, double>>& ranges, const QString& negative,
                              const QString& inverted) {
    for (const auto& [start, end] : ranges) {
        if (start < 0 || end < 0) {
            ui::MessageBox(kInfoTitle, negative);
            return false;
        }
    }
    for (const auto& [start, end] : ranges) {
        if (start > end) {
            ui::MessageBox(kInfoTitle, inverted);
            return false;
        }
    }
    return true;
}

void QueryWindow::appendRange(QString& con, const QString& andText, const QString& column, double start,
                              double end) {
    if (end > 0)
        con += andText + column + QStringLiteral(" >= ") + boundText(start) + andText + column +
               QStringLiteral(" <= ") + boundText(end);
}

QString allId() {
    // Only the row of class All stands for "no restriction": a code named "全部"
    // in another class is an ordinary code.
    SqlResult result;
    if (sqlca.Select(QStringLiteral("SELECT ID FROM DictDetail WHERE DName = ? AND Class = ? ORDER BY ID"),
                     {QStringLiteral("全部"), QStringLiteral("All")}, result) != 0 ||
        result.rows.empty() || result.rows.front().empty() || result.rows.front().front().isNull())
        return QStringLiteral("");
    return result.rows.front().front().toText();
}

bool restricts(const QString& value, const QString& allid) {
    return !value.isEmpty() && value != QStringLiteral("全部") && value != allid;
}

QString filterText(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'~' || c == u'\'')
            out += u'~';
        out += c;
    }
    return out;
}

QString boundText(double value) {
    return rt::String(value);
}

} // namespace queries
