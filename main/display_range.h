#pragma once

#include <QDate>
#include <QString>

namespace dw {
class DataWindow;
}

/// The display range of the sales and purchase lists and the stock alarm.
///
/// The range limits which rows a list reads: all, the newest 20, the current
/// month or the current day. It replaces the list's SELECT by its stored
/// statement (the one its DataWindow object was defined with) wrapped with the
/// range's conditions on the list's time column, and reads the list again; the
/// list keeps its columns, pick-lists, sort and filter. The dates come from the
/// clock at the moment of choosing and are written into the statement as
/// canonical literals; a day runs from 00:00:00 to 23:59:59.
///
/// The stock alarm writes a threshold into `alarmqty` of every row of the stock
/// list, whose colour expression then shows the rows below it in red.
namespace mainwin {

/// The four entries of the range list, in their order.
inline const QStringList& displayRangeEntries() {
    static const QStringList entries{QStringLiteral("全部"), QStringLiteral("最近20条"),
                                     QStringLiteral("当月收据"), QStringLiteral("当天收据")};
    return entries;
}

/// The statement that reads `baseSelect` limited to the range named `entry`
/// over the column `timeColumn` (its newest 20 by time, then ID, descending).
/// An entry that is none of the four reads everything.
QString displayRangeSelect(const QString& baseSelect, const QString& timeColumn, const QString& entry,
                           const QDate& today);

/// Installs the range's statement in `list` and reads it; answers the rows
/// read, or -1 (the list reports a failed read itself).
long applyDisplayRange(dw::DataWindow& list, const QString& timeColumn, const QString& entry,
                       const QDate& today);

/// The threshold the alarm box's text stands for: its whole number, 0 for a
/// text that is no number; a fraction is cut off.
long alarmThreshold(const QString& text);

/// Sets `alarmqty` of every row of the stock list to the threshold of `text`.
void applyStockAlarm(dw::DataWindow& stock, const QString& text);

} // namespace mainwin
