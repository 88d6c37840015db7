#pragma once

#include <QList>
#include <QString>

/// Readable texts for the database's refusals that a user can cause by what
/// he types: a text too long for its column, a name that must be unique and is
/// already stored, a value of the wrong type or an impossible date.
namespace ui {

/// The caption a window shows for one database column. `column` is the column
/// as the database names it, "Table.Column" or "Column" (letter case aside).
struct FieldCaption {
    QString column;
    QString caption;
};

/// Turns the database's text of a constraint failure on a captioned column into
/// a Chinese sentence naming the field, followed on the next line by the
/// database's own text:
///   too long        "<caption>不能超过 n 个字符"
///   duplicate       "<caption>已存在"
///   wrong type      "<caption>必须是整数" (a whole-number column), "<caption>必须是数字"
///                   (a number column), "<caption>的类型不正确" (any other)
///   impossible date "<caption>不是有效的日期时间"
///   missing value   "<caption>不能为空"
///   other check     "<caption>的值无效"
/// Any other text of the database (no constraint failure, or one on a column
/// without caption) comes back in the user's words as sql::failureText gives
/// it; a text that is none of the database's comes back unchanged, and so does
/// a text this function already made.
QString readableDatabaseError(const QString& databaseText, const QList<FieldCaption>& captions);

} // namespace ui
