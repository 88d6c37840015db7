#include "queries/query_window.h"

#include "app/globals.h"
#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/freeform_view.h"
#include "platform/text/runtime.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_frame.h"
#include "queries/query_definitions.h"
#include "records/window_support.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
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
    connect(cb_ok, &QPushButton::clicked, this, [this] {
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
    return dw_1->InsertRow(0);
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
        dw_child->Reset();
        // Read when the field is first used: entered (by a click, Tab or a
        // key), or scrolled with the wheel. A field without a widget of its
        // own is read at once.
        const UnreadPickList list{pdw, scolname, scol};
        QWidget* field = pdw->editorWidget(scolname);
        if (!field) {
            readPickList(list);
            continue;
        }
        QList<QWidget*> widgets{field};
        if (auto* box = qobject_cast<QComboBox*>(field); box && box->lineEdit())
            widgets << box->lineEdit();
        for (QWidget* w : widgets) {
            m_unread.insert(w, list);
            w->installEventFilter(this);
        }
    }
    if (pdw->freeFormView())
        pdw->freeFormView()->refresh();
}

bool QueryWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        if (const auto it = m_unread.constFind(watched); it != m_unread.cend())
            readPickList(*it);
        break;
    default:
        break;
    }
    return ui::AnswerDialog::eventFilter(watched, event);
}

void QueryWindow::readPickList(const UnreadPickList& list) {
    // Copied: forgetting the field's widgets drops the entry `list` may be.
    const UnreadPickList read = list;
    for (auto it = m_unread.begin(); it != m_unread.end();) {
        if (it->form == read.form && it->column == read.column) {
            it.key()->removeEventFilter(this);
            it = m_unread.erase(it);
        } else {
            ++it;
        }
    }
    dw::DataStore* dw_child = nullptr;
    if (read.form->GetChild(read.column, dw_child) != 1 || !dw_child)
        return;
    dw_child->Retrieve(read.className);
    if (read.form->freeFormView())
        read.form->freeFormView()->refresh();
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
