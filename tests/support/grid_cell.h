#pragma once

#include "platform/dw/views/datawindow.h"
#include "platform/dw/views/grid_model.h"

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

/// Clicks the grid cell of `row` (from 1) in the column or computed field
/// `object`, as the user does: through the table's viewport.
inline void clickGridCell(dw::DataWindow& dw, long row, const QString& object) {
    QTableView* table = dw.gridTable();
    ASSERT_NE(table, nullptr);
    const auto* model = dynamic_cast<const dw::GridModel*>(table->model());
    ASSERT_NE(model, nullptr);
    int section = -1;
    for (size_t i = 0; i < model->gridColumns().size(); ++i) {
        if (model->gridColumns()[i].name.compare(object, Qt::CaseInsensitive) == 0)
            section = static_cast<int>(i);
    }
    ASSERT_GE(section, 0) << object.toStdString();
    const QModelIndex index = table->model()->index(static_cast<int>(row - 1), section);
    table->scrollTo(index);
    const QRect cell = table->visualRect(index);
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}
