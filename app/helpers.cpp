/*
 * Text and date helpers. The QString overload of get_token wraps the optional one, and f_columname
 * builds one or two letters by base-26 arithmetic.
 */
#include "app/helpers.h"

std::optional<QString> get_token(std::optional<QString>& p_string,
                                 const std::optional<QString>& p_seperator) {
    if (!p_string) {
        // A null input leaves p_string empty rather than null, while the returned token is null.
        p_string = QString();
        return std::nullopt;
    }
    const QString text = *p_string;
    // An empty separator would match at every position; treat it like a separator
    // that does not occur, so a caller walking a list still ends.
    const qsizetype pos = (p_seperator && !p_seperator->isEmpty()) ? text.indexOf(*p_seperator) : -1;
    if (pos < 0) {
        p_string = QString();
        return text;
    }
    p_string = text.mid(pos + p_seperator->size());
    return text.left(pos);
}

QString get_token(QString& p_string, const QString& p_seperator) {
    std::optional<QString> s = p_string;
    const std::optional<QString> token = get_token(s, std::optional<QString>(p_seperator));
    // After the call `s` always holds a string, because every branch of the optional overload
    // assigns one.
    p_string = *s;
    return token.value_or(QString());
}

std::optional<QString> f_columname(std::optional<int> i) {
    if (!i || *i < 1 || *i > 702)
        return std::nullopt;
    if (*i <= 26)
        return QString(QChar(64 + *i));
    // For 28: q = 1, r = 1, giving "A" then "B", so "AB"; for 702: q = 26, r = 25, giving "ZZ".
    const int q = (*i - 1) / 26;
    const int r = (*i - 1) % 26;
    return QString(QChar(64 + q)) + QChar(64 + r + 1);
}

std::optional<QDate> gf_getmonthlastday(std::optional<QDate> argdate) {
    if (!argdate || !argdate->isValid())
        return std::nullopt;
    return QDate(argdate->year(), argdate->month(), argdate->daysInMonth());
}
