/*
 * Formats a value as text for display under a DataWindow format string. It picks a path by the
 * value's type, and a blank or "[general]" format gives each type's plain text.
 */
#include "platform/dw/display_format.h"

#include "platform/text/runtime.h"

namespace dw {

QString formatValue(const Value& value, const QString& format) {
    if (value.isNull())
        return {};
    const QString f = format.trimmed();
    const bool general = f.isEmpty() || f.compare(QLatin1String("[general]"), Qt::CaseInsensitive) == 0;
    switch (value.type()) {
    case Value::Type::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (general)
            return rt::canonicalDateTime(dt);
        QString pattern = f;
        // The bracket names are replaced before the pattern reaches rt::String, so "[shortdate]
        // [time]" becomes "yyyy-mm-dd hh:mm:ss".
        pattern.replace(QLatin1String("[shortdate]"), QLatin1String("yyyy-mm-dd"), Qt::CaseInsensitive);
        pattern.replace(QLatin1String("[time]"), QLatin1String("hh:mm:ss"), Qt::CaseInsensitive);
        pattern.replace(QLatin1String("[date]"), QLatin1String("yyyy-mm-dd"), Qt::CaseInsensitive);
        return rt::String(dt, pattern);
    }
    case Value::Type::Long:
    case Value::Type::Real:
        // Any other bracketed number format falls back to the plain text.
        if (general || f.startsWith(u'['))
            return value.toText();
        return rt::String(value.toReal(), f);
    default:
        return value.toText();
    }
}

} // namespace dw
