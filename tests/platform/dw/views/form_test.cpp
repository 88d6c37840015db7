#include "tests/platform/dw/views/views_fixture.h"

#include "platform/dw/views/freeform_view.h"
#include "tests/support/drop_down.h"

#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

using dw::DataWindow;
using dw::ValueOrigin;

namespace {

/// The sale form in a shown, active window, editing sale 1.
class FormTest : public ViewsFixture {
protected:
    void SetUp() override {
        ViewsFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(640, 360);
        control = new DataWindow(window.get());
        control->setGeometry(10, 10, 600, 320);
        control->setDefinition(saleForm());
        control->SetTransObject(trans);
        addDict(22, "status", 2, "等待发货");
        ASSERT_EQ(trans.Commit(), 0);
        fillPickList(*control, "pname", "pname", trans);
        fillPickList(*control, "status", "status", trans);
        ASSERT_EQ(control->Retrieve(1), 1);
        control->itemchanged = [this](long row, const QString& column, const QString& data) -> long {
            log << QStringLiteral("itemchanged %1 %2").arg(column, data);
            // The sale form's rule: a negative quantity is set to 0 and refused.
            if (column == "qty" && rt_number(data) < 0) {
                control->SetItem(row, "qty", 0.0);
                return 1;
            }
            if (column == "qty")
                control->SetItem(row, "amount", rt_number(data) * control->GetItemNumber(row, "price"));
            return 0;
        };
        control->itemfocuschanged = [this](long, const QString& column) {
            log << "itemfocuschanged " + column;
        };
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    static double rt_number(const QString& s) { return s.toDouble(); }

    QLineEdit* line(const char* column) const {
        return qobject_cast<QLineEdit*>(control->editorWidget(QString::fromUtf8(column)));
    }
    QComboBox* combo(const char* column) const {
        return qobject_cast<QComboBox*>(control->editorWidget(QString::fromUtf8(column)));
    }
    void focus(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(w->hasFocus() ||
                    (qobject_cast<QComboBox*>(w) && static_cast<QComboBox*>(w)->lineEdit()->hasFocus()));
    }
    void type(QWidget* w, const QString& text) {
        QLineEdit* edit = qobject_cast<QLineEdit*>(w);
        if (!edit)
            edit = qobject_cast<QComboBox*>(w)->lineEdit();
        edit->selectAll();
        // Key events carrying the text, as an input method delivers Chinese.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }
    enum class Way { Mouse, F4, AltDown };
    static bool pick(QComboBox* box, const QString& entry, Way way) {
        switch (way) {
        case Way::Mouse:
            return dropdown::pickWithMouse(box, entry);
        case Way::F4:
            return dropdown::pickWithKeyboard(box, entry, dropdown::OpenKey::F4);
        case Way::AltDown:
            return dropdown::pickWithKeyboard(box, entry, dropdown::OpenKey::AltDown);
        }
        return false;
    }
    void tab(QWidget* w) {
        QWidget* target = qobject_cast<QComboBox*>(w) ? static_cast<QComboBox*>(w)->lineEdit() : w;
        QTest::keyClick(target, Qt::Key_Tab);
    }

    std::unique_ptr<QWidget> window;
    DataWindow* control = nullptr;
    QStringList log;
};

TEST_F(FormTest, FieldsShowTheRowWithTheirFormatsAndLabels) {
    EXPECT_EQ(combo("pname")->currentText(), "苹果");
    EXPECT_EQ(line("qty")->text(), "3");
    EXPECT_EQ(line("price")->text(), "12.50");
    EXPECT_EQ(line("amount")->text(), "37.50");
    EXPECT_EQ(line("paytime")->text(), "2024-03-05 14:07:09");
    EXPECT_EQ(combo("status")->currentText(), "交易成功");
    auto* caption = control->findChild<QLabel*>("qty_t");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "数量：");
    EXPECT_LT(caption->geometry().right(), line("qty")->geometry().left());
    // Positions follow the layout units: x 421 → 92 px, y 364 → 91 px.
    EXPECT_EQ(line("qty")->geometry().topLeft(), QPoint(92, 91));
    EXPECT_TRUE(line("amount")->isReadOnly());
}

TEST_F(FormTest, TabFollowsTheDefinitionsTabOrder) {
    focus(combo("pname"));
    QStringList visited;
    for (int i = 0; i < 5; ++i) {
        QWidget* w = QApplication::focusWidget();
        if (auto* c = qobject_cast<QComboBox*>(w->parentWidget()))
            w = c;
        visited << w->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // amount is display-only but a tab stop; pname again after paytime would follow.
    EXPECT_EQ(visited, (QStringList{"pname", "orderno", "qty", "price", "amount"}));
}

TEST_F(FormTest, FocusOnTheControlGoesToTheCurrentFieldsEditor) {
    struct Case {
        const char* current; // made current by the program
        const char* focused;
    };
    // The display-only amount is a tab stop; a protected field is not, and the
    // first field takes the focus instead.
    const Case cases[] = {{"qty", "qty"}, {"amount", "amount"}, {"price", "pname"}};
    control->Modify(QStringLiteral("price.protect='1'"));
    for (const Case& c : cases) {
        focus(line("orderno"));
        control->SetColumn(c.current);
        window->setFocus();
        control->setFocus();
        EXPECT_TRUE(control->editorWidget(c.focused)->hasFocus()) << c.current;
    }
}

// orderno is char(30): typing stops at 30 characters and a paste is cut there;
// a longer value the program stored is shown whole.
TEST_F(FormTest, CharColumnTakesAtMostItsWidth) {
    const QString forty = QString(u'订').repeated(40);
    focus(line("orderno"));
    type(line("orderno"), forty);
    EXPECT_EQ(line("orderno")->text(), forty.left(30));
    QTest::keyClick(line("orderno"), u'x');
    EXPECT_EQ(line("orderno")->text(), forty.left(30));
    tab(line("orderno"));
    EXPECT_EQ(control->GetItemString(1, "orderno"), forty.left(30));

    QApplication::clipboard()->setText(QStringLiteral("P") + forty);
    focus(line("orderno"));
    line("orderno")->selectAll();
    QTest::keyClick(line("orderno"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(line("orderno")->text(), (QStringLiteral("P") + forty).left(30));
    tab(line("orderno"));
    EXPECT_EQ(control->GetItemString(1, "orderno"), (QStringLiteral("P") + forty).left(30));

    control->SetItem(1, "orderno", forty);
    EXPECT_EQ(line("orderno")->text(), forty);
    focus(line("price"));
    EXPECT_EQ(line("orderno")->text(), forty);
    EXPECT_EQ(control->GetItemString(1, "orderno"), forty);
}

TEST_F(FormTest, RefusedEntryKeepsItsTextAndTheFocus) {
    focus(line("qty"));
    type(line("qty"), "-1");
    tab(line("qty"));
    EXPECT_TRUE(line("qty")->hasFocus());
    EXPECT_EQ(line("qty")->text(), "-1");
    EXPECT_EQ(control->GetItemNumber(1, "qty"), 0.0); // the rule's own SetItem
    EXPECT_TRUE(log.contains("itemchanged qty -1"));
    // A good entry then passes and Tab moves on.
    type(line("qty"), "4");
    tab(line("qty"));
    EXPECT_EQ(control->GetItemNumber(1, "qty"), 4.0);
    EXPECT_DOUBLE_EQ(control->GetItemNumber(1, "amount"), 50.0);
    EXPECT_TRUE(line("price")->hasFocus());
    EXPECT_EQ(line("amount")->text(), "50.00");
}

TEST_F(FormTest, AcceptTextRunsThePendingEntryThroughItemChanged) {
    focus(line("qty"));
    type(line("qty"), "2");
    EXPECT_EQ(control->GetItemNumber(1, "qty"), 3.0); // still pending
    EXPECT_EQ(control->AcceptText(), 1);
    EXPECT_EQ(control->GetItemNumber(1, "qty"), 2.0);
    EXPECT_EQ(control->AcceptText(), 1); // nothing pending any more
    EXPECT_EQ(log.filter("itemchanged").size(), 1);
    type(line("qty"), "-5");
    EXPECT_EQ(control->AcceptText(), -1);
    EXPECT_EQ(line("qty")->text(), "-5");
    EXPECT_EQ(control->GetColumnName(), "qty");
}

TEST_F(FormTest, EntryThatDoesNotFitTheTypeGoesToItemError) {
    QStringList errors;
    control->itemerror = [&](long row, const QString& column, const QString& data) -> long {
        errors << column + "=" + data;
        // The query forms' rule: a numeric entry that is no number becomes 0, silently.
        control->SetItem(row, column, 0.0);
        return 1;
    };
    struct Case {
        const char* typed;
        bool error;
    };
    const Case cases[] = {{"abc", true}, {"1.2.3", true}, {"-", true}, {"7.5", false}};
    for (const Case& c : cases) {
        errors.clear();
        log.clear();
        focus(line("price"));
        type(line("price"), QString::fromUtf8(c.typed));
        EXPECT_EQ(control->AcceptText(), c.error ? -1 : 1) << c.typed;
        EXPECT_EQ(errors.size(), c.error ? 1 : 0) << c.typed;
        EXPECT_EQ(log.filter("itemchanged").size(), c.error ? 0 : 1) << c.typed;
        EXPECT_EQ(control->GetItemNumber(1, "price"), c.error ? 0.0 : 7.5) << c.typed;
    }
}

TEST_F(FormTest, EmptiedNumberGoesToItemChangedAndIsStoredAsNull) {
    QStringList errors;
    control->itemerror = [&](long, const QString& column, const QString& data) -> long {
        errors << column + "=" + data;
        return 1;
    };
    focus(line("price"));
    line("price")->selectAll();
    QTest::keyClick(line("price"), Qt::Key_Backspace);
    tab(line("price"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u',').toStdString();
    EXPECT_TRUE(log.contains("itemchanged price ")) << log.join(u',').toStdString();
    EXPECT_TRUE(control->IsItemNull(1, "price"));
    EXPECT_EQ(line("price")->text(), "");
}

// Every way a user takes an entry from the open list, on every kind of drop-down:
// the entry's data value is stored, counts as picked, and stays shown when the
// field is left.
TEST_F(FormTest, PickFromTheOpenListStoresTheEntrysDataValue) {
    struct Case {
        const char* column;
        const char* before; // stored value set by the program first
        const char* entry;
        const char* stored;
    };
    const Case cases[] = {
        {"pname", "11", "香蕉", "12"},      // drop-down DataWindow, typing allowed
        {"status", "21", "等待发货", "22"}, // drop-down DataWindow, choosing only
        {"isphoneorder", "1", "否", "0"},   // drop-down list with a code table
    };
    for (const Case& c : cases) {
        for (const Way way : {Way::Mouse, Way::F4, Way::AltDown}) {
            const QString label = QStringLiteral("%1 by %2").arg(c.column).arg(int(way));
            control->SetItem(1, c.column, QString::fromUtf8(c.before));
            log.clear();
            QComboBox* box = combo(c.column);
            ASSERT_TRUE(pick(box, QString::fromUtf8(c.entry), way)) << label.toStdString();
            EXPECT_EQ(control->GetItemString(1, c.column), QString::fromUtf8(c.stored))
                << label.toStdString();
            EXPECT_TRUE(control->lastEditWasPicked(1, c.column)) << label.toStdString();
            EXPECT_EQ(log.filter("itemchanged").join(u'|'),
                      QStringLiteral("itemchanged %1 %2").arg(c.column, c.stored))
                << label.toStdString();
            EXPECT_EQ(box->currentText(), QString::fromUtf8(c.entry)) << label.toStdString();
            // Leaving the field keeps the picked entry.
            focus(line("orderno"));
            EXPECT_EQ(box->currentText(), QString::fromUtf8(c.entry)) << label.toStdString();
            EXPECT_EQ(control->GetItemString(1, c.column), QString::fromUtf8(c.stored))
                << label.toStdString();
        }
    }
}

TEST_F(FormTest, ReturnOnTheShownEntryKeepsTheValue) {
    // Opening the list and taking the entry already shown changes nothing.
    for (const Way way : {Way::F4, Way::AltDown}) {
        ASSERT_TRUE(pick(combo("pname"), "苹果", way));
        EXPECT_EQ(control->GetItemString(1, "pname"), "11");
        EXPECT_EQ(combo("pname")->currentText(), "苹果");
        focus(line("orderno"));
        EXPECT_EQ(combo("pname")->currentText(), "苹果");
        EXPECT_EQ(control->GetItemString(1, "pname"), "11");
    }
}

TEST_F(FormTest, TypedTextMapsToAnEntryOrStaysAsTyped) {
    struct Case {
        const char* typed;
        const char* stored;
        ValueOrigin origin;
    };
    const Case cases[] = {
        {"梨", "13", ValueOrigin::FromList},  // a name of the list: its ID
        {"123", "123", ValueOrigin::Typed},   // digits are a typed name, not an ID
        {"荔枝", "荔枝", ValueOrigin::Typed}, // a new name stays as typed
        {"11", "11", ValueOrigin::Typed},     // even digits equal to an existing ID
    };
    for (const Case& c : cases) {
        focus(combo("pname"));
        type(combo("pname"), QString::fromUtf8(c.typed));
        tab(combo("pname"));
        EXPECT_EQ(control->GetItemString(1, "pname"), QString::fromUtf8(c.stored)) << c.typed;
        EXPECT_EQ(control->valueOrigin(1, "pname"), c.origin) << c.typed;
        EXPECT_EQ(control->lastEditWasPicked(1, "pname"), c.origin == ValueOrigin::FromList) << c.typed;
    }
    // A value the program sets counts as neither.
    control->SetItem(1, "pname", QStringLiteral("12"));
    EXPECT_EQ(control->valueOrigin(1, "pname"), ValueOrigin::Program);
    EXPECT_EQ(combo("pname")->currentText(), "香蕉");
}

TEST_F(FormTest, TheOpenedListFollowsEveryChangeOfThePickList) {
    // The form shows its row again on every item set without taking the
    // pick-list's rows again; each change of those rows must still reach the
    // list the user opens, and picking from it must store the new entry's code.
    dw::DataStore* list = nullptr;
    ASSERT_EQ(control->GetChild(QStringLiteral("pname"), list), 1);
    auto rowOf = [list](int id) {
        return list->Find(QStringLiteral("id = %1").arg(id), 1, list->RowCount());
    };
    struct Case {
        const char* change;
        std::function<void()> apply;
        QStringList entries; // as the opened list shows them
        const char* pick;
        const char* stored;
    };
    const Case cases[] = {
        {"name changed",
         [&] { list->SetItem(rowOf(11), "dname", QStringLiteral("青苹果")); },
         {"青苹果", "香蕉", "梨"},
         "青苹果",
         "11"},
        {"entry inserted",
         [&] {
             const long row = list->InsertRow(0);
             list->SetItem(row, "id", 14);
             list->SetItem(row, "dname", QStringLiteral("荔枝"));
         },
         {"青苹果", "香蕉", "梨", "荔枝"},
         "荔枝",
         "14"},
        {"entry deleted", [&] { list->DeleteRow(rowOf(12)); }, {"青苹果", "梨", "荔枝"}, "梨", "13"},
        {"list filtered",
         [&] {
             list->SetFilter(QStringLiteral("id <> 13"));
             list->Filter();
         },
         {"青苹果", "荔枝"},
         "荔枝",
         "14"},
        {"list read again after the database changed",
         [&] {
             ASSERT_EQ(trans.Execute(QStringLiteral("UPDATE DictDetail SET DName = '鸭梨' WHERE ID = 13")),
                       0);
             ASSERT_EQ(trans.Commit(), 0);
             list->SetFilter(QString());
             list->Filter();
             list->Retrieve(QStringLiteral("pname"));
         },
         {"苹果", "香蕉", "鸭梨"},
         "鸭梨",
         "13"},
    };
    QComboBox* box = combo("pname");
    for (const Case& c : cases) {
        // The form has shown the row, with the list as it was, before the change.
        control->SetItem(1, "qty", 2.0);
        c.apply();
        control->SetItem(1, "qty", 3.0);
        ASSERT_TRUE(dropdown::openWithMouse(box)) << c.change;
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        EXPECT_EQ(shown, c.entries) << c.change;
        ASSERT_TRUE(dropdown::clickEntry(box, QString::fromUtf8(c.pick),
                                         box->mapToGlobal(dropdown::arrowCenter(box))))
            << c.change;
        EXPECT_EQ(control->GetItemString(1, "pname"), QString::fromUtf8(c.stored)) << c.change;
        EXPECT_EQ(box->currentText(), QString::fromUtf8(c.pick)) << c.change;
        focus(line("orderno"));
    }
}

TEST_F(FormTest, PickListWithoutTypingShowsAValueNoEntryHolds) {
    control->SetItem(1, "status", QStringLiteral("全部"));
    EXPECT_EQ(combo("status")->currentText(), "全部");
    EXPECT_TRUE(combo("status")->lineEdit()->isReadOnly());
}

TEST_F(FormTest, ProtectByModifyLocksTheField) {
    control->Modify(QStringLiteral("qty.protect='1' qty.background.color = 67108864 "));
    EXPECT_TRUE(line("qty")->isReadOnly());
    EXPECT_EQ(line("qty")->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(line("qty")->palette().color(QPalette::Base), QColor(240, 240, 240)); // button face
    control->Modify(QStringLiteral("qty.protect='0' qty.background.color = 16777215 "));
    EXPECT_FALSE(line("qty")->isReadOnly());
    EXPECT_EQ(line("qty")->palette().color(QPalette::Base), QColor(255, 255, 255));
}

TEST_F(FormTest, MaskedTimeTakesDatesRefusesImpossibleOnesAndClearsToNull) {
    QStringList errors;
    control->itemerror = [&](long, const QString& column, const QString& data) -> long {
        errors << column + "=" + data;
        return 1;
    };
    struct Case {
        const char* digits; // typed into the mask "yyyy-mm-dd hh:mm:ss"
        int result;
        const char* stored; // canonical text, "" for null
    };
    const Case cases[] = {
        {"20240308100000", 1, "2024-03-08 10:00:00"},
        {"20241345000000", -1, "2024-03-08 10:00:00"}, // no 13th month: refused, old value kept
        {"", 1, ""},                                   // a cleared time is null
    };
    for (const Case& c : cases) {
        focus(line("paytime"));
        line("paytime")->selectAll();
        QTest::keyClick(line("paytime"), Qt::Key_Backspace);
        QTest::keyClicks(line("paytime"), QString::fromUtf8(c.digits));
        if (QString::fromUtf8(c.digits).isEmpty())
            control->SetText(line("paytime")->text()); // the cleared mask is an entry too
        EXPECT_EQ(control->AcceptText(), c.result) << c.digits;
        const QDateTime stored = control->GetItemDateTime(1, "paytime");
        EXPECT_EQ(stored.isValid() ? stored.toString("yyyy-MM-dd HH:mm:ss") : QString(),
                  QString::fromUtf8(c.stored))
            << c.digits;
    }
    EXPECT_EQ(errors, (QStringList{"paytime=2024-13-45 00:00:00"}));
}

} // namespace
