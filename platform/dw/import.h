#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace dw {

/// The text of an import file: UTF-8 or UTF-16 with a byte-order mark, otherwise
/// UTF-8 when the bytes are valid UTF-8, otherwise GB18030 (the encoding of the
/// marketplace's Chinese exports).
QString decodeImportText(const QByteArray& bytes);

/// Splits delimited text into records of fields. A field that starts with a quote
/// runs to the closing quote ("" inside stands for one quote, delimiters and line
/// breaks inside are kept); a quote elsewhere is an ordinary character. Lines end
/// with LF, CR LF or CR. Empty lines yield no record.
QList<QStringList> parseDelimited(const QString& text, QChar delimiter);

} // namespace dw
