/*
 * Turns the bytes of an import file into text, then the text into records of fields.
 * decodeImportText chooses the encoding from a leading byte-order mark, or from whether the bytes
 * decode as UTF-8 without error, and otherwise falls back to GB18030. parseDelimited then walks
 * the decoded text one character at a time, keeping the current field, the current record and
 * whether anything was read for it. The two functions share no state: a caller decodes first and
 * passes the resulting QString and a delimiter to the parser.
 */
#include "platform/dw/import.h"

#include <QStringDecoder>

namespace dw {

QString decodeImportText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d(bytes.mid(2));
    }
    // Stateless makes an incomplete sequence at the end of the bytes count as an error instead of
    // being held back for a next call, so hasError covers the whole buffer.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // When Qt offers no GB18030 codec the decoder is invalid, and the UTF-8 result, with its
    // replacement characters, is returned.
    QStringDecoder gb("GB18030");
    if (gb.isValid())
        return gb(bytes);
    return text;
}

QList<QStringList> parseDelimited(const QString& text, QChar delimiter) {
    QList<QStringList> records;
    QStringList fields;
    QString field;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool fieldStarted = false; // anything read for the current record
    auto endField = [&] {
        fields << field;
        field.clear();
    };
    auto endRecord = [&] {
        endField();
        // A blank line gives one empty field with nothing read and is dropped; a line holding only
        // a delimiter has set fieldStarted and yields two empty fields.
        if (!(fields.size() == 1 && fields.first().isEmpty() && !fieldStarted))
            records << fields;
        fields.clear();
        fieldStarted = false;
    };
    while (i < n) {
        const QChar c = text[i];
        // A quote opens a quoted field only at the start of a field, so in a"b the quote stays an
        // ordinary character and the field is a"b.
        if (c == u'"' && field.isEmpty()) {
            // Quoted field: up to the quote that is not doubled.
            fieldStarted = true;
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            // Characters after the closing quote, up to the next delimiter or line break, are
            // added to the same field.
            continue;
        }
        if (c == delimiter) {
            fieldStarted = true;
            endField();
            ++i;
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            endRecord();
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            ++i;
            continue;
        }
        fieldStarted = true;
        field += c;
        ++i;
    }
    // Text without a final line break still yields its last record; a trailing line break has
    // already ended it and left both tests false.
    if (fieldStarted || !field.isEmpty())
        endRecord();
    return records;
}

} // namespace dw
