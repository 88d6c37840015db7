#pragma once

#include "platform/dw/views/datawindow.h"
#include "queries/query_window.h"
#include "tests/records/records_fixture.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <memory>

/// Midnight of a day, as a date field of a form or list holds it.
inline Value day(int y, int m, int d) {
    return Value(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

/// A field of a query form as a test sets it: a column and a value; a null
/// Value empties the field.
struct FormValue {
    const char* column;
    Value value;
};

/// The delivered database as `sqlca`, today fixed at 2024-05-06, a few codes,
/// and a query window of type `Window` opened on top, as the main window opens
/// it.
template <class Window> class QueryFixture : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        exec(QStringLiteral(
            "INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (12, 'pname', 2, '苹果')"));
        exec(QStringLiteral(
            "INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (13, 'pname', 3, '香蕉')"));
        exec(QStringLiteral(
            "INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (3, 'status', 1, '已付款')"));
        exec(QStringLiteral(
            "INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (4, 'supplier', 1, '果园')"));
        exec(QStringLiteral(
            "INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (7, 'consignee', 1, '汤姆')"));
        exec(QStringLiteral(
            "INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (30, 'username', 1, 'tom')"));
        commit();
    }
    void TearDown() override {
        window.reset();
        RecordsFixture::TearDown();
    }

    void open(const QString& parameter = {}) {
        window = std::make_unique<Window>(parameter);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QWidget* field(const char* column) const {
        return window->dw_1->editorWidget(QString::fromLatin1(column));
    }
    /// Picks the entry showing `name` from a drop-down as the user does: a click
    /// on the arrow opens the list, a click on the entry takes it.
    static bool choose(QWidget* w, const QString& name) {
        auto* box = qobject_cast<QComboBox*>(w);
        if (!box)
            return false;
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = box->isEditable();
        opt.subControls = QStyle::SC_All;
        const QPoint arrow =
            box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box).center();
        QTest::mouseClick(box, Qt::LeftButton, {}, arrow);
        QAbstractItemView* view = box->view();
        if (!QTest::qWaitFor([view] { return view->isVisible(); }, 2000))
            return false;
        // The list holds its entries once it is open.
        const int row = box->findText(name, Qt::MatchExactly);
        if (row < 0) {
            QTest::keyClick(view, Qt::Key_Escape);
            return false;
        }
        const QModelIndex index = view->model()->index(row, box->modelColumn(), box->rootModelIndex());
        view->scrollTo(index);
        // A long entry reaches past the list's edge: its visible part is clicked.
        const QRect rect = view->visualRect(index).intersected(view->viewport()->rect());
        const QPoint at = rect.center();
        QTest::mouseMove(view->viewport(), at - QPoint(1, 1));
        QTest::mouseMove(view->viewport(), at);
        // The list ignores a release right after the click that opened it.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        return QTest::qWaitFor([view] { return !view->isVisible(); }, 2000);
    }
    /// The entries a drop-down's list shows when the user opens it (a click on
    /// the arrow); the list is closed again with Esc.
    static QStringList listed(QWidget* w) {
        auto* box = qobject_cast<QComboBox*>(w);
        if (!box)
            return {};
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = box->isEditable();
        opt.subControls = QStyle::SC_All;
        QTest::mouseClick(
            box, Qt::LeftButton, {},
            box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box).center());
        QAbstractItemView* view = box->view();
        if (!QTest::qWaitFor([view] { return view->isVisible(); }, 2000))
            return {};
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        QTest::keyClick(view, Qt::Key_Escape);
        if (!QTest::qWaitFor([view] { return !view->isVisible(); }, 2000))
            return {};
        return names;
    }
    /// Sets the form's fields and clicks OK; the window's answer, empty when the
    /// window stayed open.
    QString answerFor(std::initializer_list<FormValue> values) {
        for (const FormValue& v : values)
            EXPECT_EQ(window->dw_1->SetItem(1, v.column, v.value), 1) << v.column;
        QTest::mouseClick(window->cb_ok, Qt::LeftButton);
        return window->isVisible() ? QString() : window->answer();
    }

    std::unique_ptr<Window> window;
};

/// Answers print as text when a comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
