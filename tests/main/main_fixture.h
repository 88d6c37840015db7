/*
 * Sets up a fresh database with a few dictionary entries, three clients, three sales and two
 * purchases, then builds seven grids over it that share one transaction. Each grid is stored both
 * in the MainGrids slot of its name and in the owning list. SetUp retrieves every grid and then
 * its pick-lists, and clears the read log afterwards, so each test sees only the reads it causes.
 * ScriptedWindows logs each open call, runs an optional callback and returns one configured text.
 */
#pragma once

#include "main/command_dispatcher.h"
#include "main/main_views.h"
#include "platform/dw/definition.h"
#include "platform/dw/views/datawindow.h"
#include "platform/sql/transaction.h"
#include "records/dddw_definitions.h"
#include "tests/support/fresh_database.h"
#include "tests/support/message_recorder.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

/// A shop's few records and the main window's seven grids on small lists of
/// them: sales and purchases with their product, stock and profit counts,
/// clients with member name and consignee, the period chart and the pie. Every
/// read of a grid is logged by the grid's name.
class MainFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion here returns from SetUp, and gtest then skips the test body.
        ASSERT_TRUE(db.isValid()) << db.error().toStdString();
        ASSERT_EQ(db.connect(trans), 0);
        // Runs before any grid is built; the coded columns below name d_dddw_dict as their
        // pick-list.
        records::registerDddwDefinitions();
        exec("INSERT INTO DictDetail (ID, Class, DCode, DName) VALUES (11, 'pname', 1, '苹果'), (12, "
             "'pname', 2, "
             "'香蕉'), (501, 'username', 1, 'alice'), (502, 'username', 2, 'bob'), (601, 'consignee', 1, "
             "'甲'), (602, 'consignee', 2, '乙')");
        // Username and Consignee hold DictDetail IDs as text, so client 1 maps to entries 501 and
        // 601, and clients 2 and 3 share 502 and 602.
        exec("INSERT INTO Client (ID, Username, Consignee) VALUES (1, '501', '601'), (2, '502', '602'), (3, "
             "'502', "
             "'602')");
        // Product 11 is sold twice and product 12 once, so the grouped sale grid yields two rows
        // and the sale count is 3.
        exec(
            "INSERT INTO Sale (ID, PName, Qty, ClientID) VALUES (1, 11, 1, 1), (2, 12, 2, 1), (3, 11, 3, 2)");
        exec("INSERT INTO Purchase (ID, PName, Qty) VALUES (1, 11, 10), (2, 12, 20)");
        ASSERT_EQ(trans.Commit(), 0);

        add("dw_sale", "SELECT Sale.ID, Sale.PName FROM Sale ORDER BY Sale.ID", {"id", "pname"});
        add("dw_purchase", "SELECT Purchase.ID, Purchase.PName FROM Purchase ORDER BY Purchase.ID",
            {"id", "pname"});
        add("dw_stock", "SELECT PName, count(*) FROM Purchase GROUP BY PName", {"pname", "n"});
        add("dw_analyse", "SELECT PName, count(*) FROM Sale GROUP BY PName", {"pname", "n"});
        add("dw_report", "SELECT count(*) FROM Sale", {"n"});
        add("dw_pie", "SELECT count(*) FROM Sale", {"n"});
        add("dw_client", "SELECT Client.ID, Client.Username, Client.Consignee FROM Client ORDER BY Client.ID",
            {"id", "username", "consignee"});
        // Retrieval follows the order of the add calls above, and each finished retrieval appends
        // the grid's name to reads.
        for (auto& [name, grid] : owned) {
            grid->Retrieve();
            wf_retrieve(name);
        }
        reads.clear();
    }

    // A failing statement reports the driver's error text, but ASSERT returns only from this
    // helper, so SetUp carries on after it.
    void exec(const char* sql) {
        ASSERT_EQ(trans.Execute(QString::fromUtf8(sql)), 0) << trans.SQLErrText.toStdString();
    }
    // Returns -1 unless SelectInto writes a value into n.
    long count(const char* sql) {
        long n = -1;
        trans.SelectInto(QString::fromUtf8(sql), {}, n);
        return n;
    }

    void add(const char* name, const char* select, std::initializer_list<const char*> columns) {
        dw::DataWindowDefinition def;
        // Each definition is named t_ plus the grid's name, for example t_dw_sale.
        def.name = QStringLiteral("t_") + QString::fromLatin1(name);
        def.select = QString::fromUtf8(select);
        for (const char* c : columns) {
            dw::Column col;
            col.name = QString::fromLatin1(c);
            // Types follow the column names: username and consignee are Char of size 100, and all
            // other columns are Long with size 0. The columns pname, username and consignee also
            // get a DropDownDW edit over d_dddw_dict that stores id and shows dname.
            const bool coded = col.name == "pname" || col.name == "username" || col.name == "consignee";
            col.type = col.name == "username" || col.name == "consignee" ? dw::ColumnType::Char
                                                                         : dw::ColumnType::Long;
            col.size = col.type == dw::ColumnType::Char ? 100 : 0;
            col.width = 300;
            if (coded) {
                col.edit.kind = dw::EditKind::DropDownDW;
                col.edit.dddwName = QStringLiteral("d_dddw_dict");
                col.edit.dddwDataColumn = QStringLiteral("id");
                col.edit.dddwDisplayColumn = QStringLiteral("dname");
            }
            def.columns << col;
        }
        auto grid = std::make_unique<dw::DataWindow>();
        grid->setDefinition(def);
        grid->SetTransObject(trans);
        const QString logged = QString::fromLatin1(name);
        // The lambda captures this, so the grid must not outlive the fixture.
        grid->retrieveend = [this, logged](long) { reads << logged; };
        // Picks the MainGrids pointer to fill by name, and any name not listed lands in dw_client.
        // grids keeps raw pointers while owned keeps the unique_ptr, whose pointee stays put when
        // the vector grows.
        dw::DataWindow*& slot = logged == "dw_sale"       ? grids.dw_sale
                                : logged == "dw_purchase" ? grids.dw_purchase
                                : logged == "dw_stock"    ? grids.dw_stock
                                : logged == "dw_analyse"  ? grids.dw_analyse
                                : logged == "dw_report"   ? grids.dw_report
                                : logged == "dw_pie"      ? grids.dw_pie
                                                          : grids.dw_client;
        slot = grid.get();
        owned.emplace_back(logged, std::move(grid));
    }
    void wf_retrieve(const QString& name) {
        // Loads the pick-lists of every owned grid with that name; an unknown name does nothing.
        for (auto& [n, grid] : owned) {
            if (n == name)
                mainwin::wf_retrieve_dddw(grid.get(), trans);
        }
    }
    /// The number of rows of a grid's pick-list for a column.
    static long pickListRows(dw::DataWindow* grid, const char* column) {
        dw::DataStore* child = nullptr;
        // Gives -1 when GetChild does not return 1, and otherwise the child store's row count.
        return grid->GetChild(QString::fromLatin1(column), child) == 1 ? child->RowCount() : -1;
    }

    FreshDatabase db;
    Transaction trans;
    MessageRecorder boxes;
    mainwin::MainGrids grids;
    std::vector<std::pair<QString, std::unique_ptr<dw::DataWindow>>> owned;
    QStringList reads;
};

/// The windows the commands open, scripted: each call is logged and answers
/// the scripted text; `onOpen` runs while the "window" is open, as a save does.
class ScriptedWindows : public mainwin::CommandWindows {
public:
    QString openImport() override { return opened(QStringLiteral("import")); }
    QString openEntry(long view, const QString& parameter) override {
        return opened(QStringLiteral("entry %1 %2").arg(view).arg(parameter));
    }
    QString openQuery(long view) override { return opened(QStringLiteral("query %1").arg(view)); }
    void exportGrid(dw::DataWindow& grid, const QString& title) override {
        log << QStringLiteral("export %1 %2").arg(grid.DataObject(), title);
    }

    QStringList log;
    QString answer;
    std::function<void()> onOpen;

private:
    // Logs first, then runs onOpen if it is set, then returns answer, so the callback already sees
    // its own entry in log.
    QString opened(const QString& what) {
        log << what;
        if (onOpen)
            onOpen();
        return answer;
    }
};
