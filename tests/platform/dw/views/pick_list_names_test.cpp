/*
 * Checks that each place that shows a product's name follows every change to its pick-list rows.
 * SetUp builds a window with a grid and a form, and each control gets its own pick-list child read
 * from the database. `shown()` gathers the names from four places into one block of text, and
 * `expect()` builds the same block from three names. The single test resets the database and both
 * children for each case and checks the starting names, which also builds every index. It then
 * applies one change to both children and compares the text again.
 */
#include "tests/platform/dw/views/views_fixture.h"

#include <QComboBox>
#include <QTableView>
#include <QTest>

#include <functional>
#include <map>
#include <string>

using dw::DataStore;
using dw::DataWindow;

namespace {

/// The names a coded column shows come from the pick-list's display index:
/// the grid's cells, the drop-down of a form, LookupDisplay and
/// lookupdisplay() must all follow every change of the pick-list's rows,
/// after they have already shown names from it once.
class PickListNamesTest : public ViewsFixture {
protected:
    void SetUp() override {
        ViewsFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        grid = new DataWindow(window.get());
        grid->setGeometry(0, 0, 900, 340);
        // `saleList()` stores the product as a Long code, so this pick-list matches whole numbers
        // against its `id` column.
        grid->setDefinition(saleList()); // pname: a whole-number code
        grid->SetTransObject(trans);
        // This must follow `setDefinition`, because `GetChild` only finds the child once the
        // drop-down column is defined.
        fillPickList(*grid, "pname", "pname", trans);
        form = new DataWindow(window.get());
        form->setGeometry(0, 350, 640, 340);
        form->setDefinition(saleForm()); // pname: the code as text
        form->SetTransObject(trans);
        fillPickList(*form, "pname", "pname", trans);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Returns null when the control has no child named `pname`; the test asserts that the result
    // is not null before using it.
    static DataStore* pickList(DataWindow& control) {
        DataStore* list = nullptr;
        control.GetChild(QStringLiteral("pname"), list);
        return list;
    }

    /// Names by code as each place shows them: the grid lists products 13, 12
    /// and 11 (latest payment first), the form shows sale 1 (product 11).
    std::string shown() const {
        QStringList cells, lookups, evaluated;
        for (int r = 0; r < 3; ++r) {
            // Column 1 of the view's model is read as the product cell, and `expect()` compares it
            // to names. Rows 0 to 2 hold sales 3, 2 and 1 because the list sorts by payment time,
            // latest first.
            cells << grid->gridTable()->model()->index(r, 1).data().toString();
            // `LookupDisplay` and `evaluate()` take rows starting at 1, hence `r + 1`.
            lookups << grid->store().LookupDisplay(r + 1, QStringLiteral("pname"));
            evaluated << grid->Describe(QStringLiteral("evaluate('lookupdisplay(pname)', %1)").arg(r + 1));
        }
        // If the form has no combo box, the text "(no drop-down)" never equals a name, so the
        // failure message shows what was missing.
        const auto* box = qobject_cast<QComboBox*>(form->editorWidget(QStringLiteral("pname")));
        // `std::map` orders the places by key, and `expect()` builds the same map, so both texts
        // list their lines in the same order.
        return lines({{"grid", cells},
                      {"LookupDisplay", lookups},
                      {"lookupdisplay()", evaluated},
                      {"drop-down",
                       {box ? box->currentText() : QStringLiteral("(no drop-down)"),
                        form->store().LookupDisplay(1, QStringLiteral("pname"))}}});
    }

    // Takes the names for products 13, 12 and 11 in grid order. The form shows sale 1, so the
    // drop-down line repeats the name for 11 twice: once as the combo text and once as
    // `LookupDisplay`.
    static std::string expect(const char* n13, const char* n12, const char* n11) {
        const QStringList grid{QString::fromUtf8(n13), QString::fromUtf8(n12), QString::fromUtf8(n11)};
        return lines({{"grid", grid},
                      {"LookupDisplay", grid},
                      {"lookupdisplay()", grid},
                      {"drop-down", {QString::fromUtf8(n11), QString::fromUtf8(n11)}}});
    }

    /// One line per place, readable in a failure's message.
    static std::string lines(const std::map<QString, QStringList>& places) {
        QString text;
        for (const auto& [place, names] : places)
            text += place + QStringLiteral(": ") + names.join(QStringLiteral(" | ")) + u'\n';
        return text.toStdString();
    }

    std::unique_ptr<QWidget> window;
    DataWindow* grid = nullptr;
    DataWindow* form = nullptr;
};

TEST_F(PickListNamesTest, NamesFollowEveryChangeOfThePickList) {
    // Returns the first row from 1 to `RowCount` whose `id` matches. With no match, the change
    // would act on whatever `Find` returns.
    auto rowOf = [](DataStore& list, int id) {
        return list.Find(QStringLiteral("id = %1").arg(id), 1, list.RowCount());
    };
    struct Case {
        const char* change;
        std::function<void(DataStore&)> apply;
        std::string expected;
    };
    const Case cases[] = {
        {"name changed", [&](DataStore& l) { l.SetItem(rowOf(l, 11), "dname", QStringLiteral("青苹果")); },
         expect("梨", "香蕉", "青苹果")},
        {"code changed", [&](DataStore& l) { l.SetItem(rowOf(l, 11), "id", 14); },
         expect("梨", "香蕉", "11")},
        {"code given to another entry",
         [&](DataStore& l) {
             // Moving 11 to 15 first leaves code 12 with no entry, which is then shown as "12".
             // Code 11 then takes the name 香蕉 from the entry that held 12.
             l.SetItem(rowOf(l, 11), "id", 15);
             l.SetItem(rowOf(l, 12), "id", 11);
         },
         expect("梨", "12", "香蕉")},
        {"entry deleted", [&](DataStore& l) { l.DeleteRow(rowOf(l, 11)); }, expect("梨", "香蕉", "11")},
        {"entry inserted before the old one",
         [&](DataStore& l) {
             // `InsertRow(1)` puts the new entry before the existing entry for 11, and the
             // expected 红苹果 shows that the first matching row wins. The case at 116 appends with
             // `InsertRow(0)`, so the original 苹果 stays first.
             const long row = l.InsertRow(1);
             l.SetItem(row, "id", 11);
             l.SetItem(row, "dname", QStringLiteral("红苹果"));
         },
         expect("梨", "香蕉", "红苹果")},
        {"entry added after the old one",
         [&](DataStore& l) {
             const long row = l.InsertRow(0);
             l.SetItem(row, "id", 11);
             l.SetItem(row, "dname", QStringLiteral("红苹果"));
         },
         expect("梨", "香蕉", "苹果")},
        {"new entry for a code no entry held",
         [&](DataStore& l) {
             l.DeleteRow(rowOf(l, 13));
             const long row = l.InsertRow(0);
             // The name is set before the code, so the index must pick the row up when its `id`
             // changes, not only when the row is inserted.
             l.SetItem(row, "dname", QStringLiteral("雪梨"));
             l.SetItem(row, "id", 13);
         },
         expect("雪梨", "香蕉", "苹果")},
        {"list filtered",
         [&](DataStore& l) {
             // Rows hidden by the filter do not count, so code 11 falls back to showing its raw
             // value "11".
             l.SetFilter(QStringLiteral("id <> 11"));
             l.Filter();
         },
         expect("梨", "香蕉", "11")},
        {"list emptied", [&](DataStore& l) { l.Reset(); }, expect("13", "12", "11")},
        {"list read again after the database changed",
         [&](DataStore& l) {
             ASSERT_EQ(trans.Execute(QStringLiteral("UPDATE DictDetail SET DName = '鸭梨' WHERE ID = 13")),
                       0);
             ASSERT_EQ(trans.Commit(), 0);
             l.Retrieve(QStringLiteral("pname"));
         },
         expect("鸭梨", "香蕉", "苹果")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // The last case writes 鸭梨 to the database, so every case first restores 梨 for ID 13.
        ASSERT_EQ(trans.Execute(QStringLiteral("UPDATE DictDetail SET DName = '梨' WHERE ID = 13")), 0);
        ASSERT_EQ(trans.Commit(), 0);
        for (DataWindow* control : {grid, form}) {
            DataStore* list = pickList(*control);
            ASSERT_NE(list, nullptr);
            // Clears the filter left by "list filtered"; `Retrieve` then expects exactly the three
            // `pname` entries.
            list->SetFilter(QString());
            ASSERT_EQ(list->Retrieve(QStringLiteral("pname")), 3);
        }
        ASSERT_EQ(grid->Retrieve(), 3);
        ASSERT_EQ(form->Retrieve(1), 1);
        // Every place shows the names once, so that each index is built.
        ASSERT_EQ(shown(), expect("梨", "香蕉", "苹果"));
        // Each control holds its own child, so the same change is applied to both lists.
        c.apply(*pickList(*grid));
        c.apply(*pickList(*form));
        EXPECT_EQ(shown(), c.expected);
    }
}

} // namespace
