/*
 * Turns a constraint failure text from the database into a sentence that names the field by its
 * caption. readableDatabaseError matches the text against four shapes (UNIQUE, NOT NULL, CHECK,
 * stored type), finds the column with captionOf and builds the sentence. When no shape matches or
 * no column has a caption, sql::failureText gives the text instead. A found sentence is followed
 * by the database's own text.
 */
#include "platform/ui/database_error.h"

#include "platform/sql/failure_text.h"

#include <QRegularExpression>

namespace ui {

namespace {

/// The column part of "Table.Column" (or the name itself), without quotes.
QString bareColumn(const QString& name) {
    // Takes the text after the last dot, so "main.Users.Name" and Users."Name" both give Name.
    QString bare = name.section(QLatin1Char('.'), -1);
    bare.remove(QLatin1Char('"'));
    return bare;
}

/// The caption of the column `name` names ("Table.Column" or "Column"). A table
/// on both sides must agree; a bare name on either side matches any table.
QString captionOf(const QString& name, const QList<FieldCaption>& captions) {
    // Only the text before the first dot counts as the table; a name with no dot has none.
    const QString table = name.contains(QLatin1Char('.')) ? name.section(QLatin1Char('.'), 0, 0) : QString();
    for (const FieldCaption& f : captions) {
        if (bareColumn(f.column).compare(bareColumn(name), Qt::CaseInsensitive) != 0)
            continue;
        const QString captionTable =
            f.column.contains(QLatin1Char('.')) ? f.column.section(QLatin1Char('.'), 0, 0) : QString();
        // A caption is skipped only when both sides name a table and the two differ, ignoring
        // case; the first caption that passes is returned.
        if (!table.isEmpty() && !captionTable.isEmpty() &&
            table.compare(captionTable, Qt::CaseInsensitive) != 0)
            continue;
        return f.caption;
    }
    return {};
}

/// The caption of the first captioned column that a CHECK expression names.
QString captionInExpression(const QString& expression, const QList<FieldCaption>& captions) {
    // Each identifier is tried in order, function names such as length included; numbers are never
    // tried, since an identifier cannot start with a digit.
    static const QRegularExpression identifier(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    for (auto it = identifier.globalMatch(expression); it.hasNext();) {
        const QString caption = captionOf(it.next().captured(0), captions);
        if (!caption.isEmpty())
            return caption;
    }
    return {};
}

/// The sentence for a failed CHECK on the field `caption`.
QString checkSentence(const QString& expression, const QString& caption) {
    // The whole expression must be one length limit: length("Name") <= 20 gives the length
    // sentence with 20 as its count, while length(Name) < 20 or a combined expression falls
    // through.
    static const QRegularExpression tooLong(
        QStringLiteral(R"(^\s*length\s*\(\s*"?\w+"?\s*\)\s*<=\s*(\d+)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression date(QStringLiteral(R"(\b(datetime|julianday|date|strftime)\s*\()"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Order matters: a length limit is checked first, then any date function, then typeof;
    // anything else gets the general invalid-value sentence.
    if (const auto m = tooLong.match(expression); m.hasMatch())
        return caption + QStringLiteral("不能超过 %1 个字符").arg(m.captured(1));
    if (date.match(expression).hasMatch())
        return caption + QStringLiteral("不是有效的日期时间");
    if (expression.contains(QLatin1String("typeof"), Qt::CaseInsensitive))
        return caption + QStringLiteral("的类型不正确");
    return caption + QStringLiteral("的值无效");
}

/// What a column of the declared `type` asks for.
QString typeSentence(const QString& type) {
    // Only INT, INTEGER and REAL have their own wording; any other declared type gets the general
    // type sentence.
    if (type.compare(QLatin1String("INT"), Qt::CaseInsensitive) == 0 ||
        type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("必须是整数");
    if (type.compare(QLatin1String("REAL"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("必须是数字");
    return QStringLiteral("的类型不正确");
}

} // namespace

QString readableDatabaseError(const QString& databaseText, const QList<FieldCaption>& captions) {
    static const QRegularExpression unique(QStringLiteral("^UNIQUE constraint failed: (.+)$"));
    static const QRegularExpression notNull(QStringLiteral(R"(^NOT NULL constraint failed: (\S+)$)"));
    // Dots match line breaks, so an expression written over several lines is captured whole.
    static const QRegularExpression check(QStringLiteral("^CHECK constraint failed: (.+)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // For "cannot store TEXT value in INTEGER column Users.Age", group 1 is INTEGER and group 2 is
    // Users.Age.
    static const QRegularExpression wrongType(
        QStringLiteral(R"(^cannot store \w+ value in (\w+) column (\S+)$)"));

    QString sentence;
    if (const auto m = unique.match(databaseText); m.hasMatch()) {
        // Several columns of one key are listed with ", ": the first captioned one names it.
        for (const QString& column : m.captured(1).split(QStringLiteral(", "))) {
            const QString caption = captionOf(column.trimmed(), captions);
            if (!caption.isEmpty()) {
                sentence = caption + QStringLiteral("已存在");
                break;
            }
        }
    } else if (const auto n = notNull.match(databaseText); n.hasMatch()) {
        const QString caption = captionOf(n.captured(1), captions);
        if (!caption.isEmpty())
            sentence = caption + QStringLiteral("不能为空");
    } else if (const auto c = check.match(databaseText); c.hasMatch()) {
        const QString caption = captionInExpression(c.captured(1), captions);
        if (!caption.isEmpty())
            sentence = checkSentence(c.captured(1), caption);
    } else if (const auto t = wrongType.match(databaseText); t.hasMatch()) {
        const QString caption = captionOf(t.captured(2), captions);
        if (!caption.isEmpty())
            sentence = caption + typeSentence(t.captured(1));
    }
    if (sentence.isEmpty())
        return sql::failureText(databaseText);
    return sentence + QLatin1Char('\n') + databaseText;
}

} // namespace ui
