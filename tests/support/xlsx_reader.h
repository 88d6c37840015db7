/*
 * Reads a workbook in two stages. unzip finds the end record of the zip, walks the central
 * directory and follows each entry to its local header to pick up the data. read then parses three
 * parts in a fixed order: shared strings, then styles, then sheet1. The sheet comes last because
 * its cells refer to the other two by index. Each cell's text, type and resolved Format lands in
 * the Worksheet maps under its reference.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zlib.h>

#include <cstdint>
#include <map>
#include <vector>

/// Reads back what the export wrote: the zip container of an .xlsx file
/// (stored or deflated entries, inflated with zlib) and the parts of its one
/// worksheet that a reader sees: cell texts (shared or inline), merges, column
/// widths and the cell formats' font size, boldness, alignment and number
/// format (its built-in number or its own format code).
namespace xlsx_reader {

// Little-endian. The caller keeps `at + 1` (for u32, `at + 3`) inside `b`.
inline std::uint32_t u16(const QByteArray& b, qsizetype at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8;
}
inline std::uint32_t u32(const QByteArray& b, qsizetype at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

// Zip stores raw deflate data, hence the negative window bits (no zlib header). The output is
// sized from the directory's uncompressed size and inflated in one Z_FINISH call; any result but
// Z_STREAM_END yields an empty array.
inline QByteArray inflateRaw(const QByteArray& data, std::uint32_t size) {
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

/// Every entry of the archive by name; empty when it is no zip file.
inline std::map<QString, QByteArray> unzip(const QByteArray& zip) {
    std::map<QString, QByteArray> entries;
    // The end record is at least 22 bytes long. Scanning backwards from the last place it could
    // start finds it even when a comment follows.
    qsizetype end = zip.size() - 22;
    while (end >= 0 && u32(zip, end) != 0x06054b50)
        --end;
    if (end < 0)
        return entries;
    // Offset 10 of the end record holds the total entry count; offset 16 holds where the central
    // directory starts.
    const std::uint32_t count = u16(zip, end + 10);
    qsizetype at = u32(zip, end + 16);
    // Each central directory header is 46 fixed bytes followed by name, extra and comment. The
    // loop stops at the count, at the data's end, or at a header without its signature.
    for (std::uint32_t i = 0; i < count && at + 46 <= zip.size() && u32(zip, at) == 0x02014b50; ++i) {
        const std::uint32_t method = u16(zip, at + 10);
        const std::uint32_t packed = u32(zip, at + 20);
        const std::uint32_t size = u32(zip, at + 24);
        const std::uint32_t nameLength = u16(zip, at + 28);
        const qsizetype local = u32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // Skips the name plus the extra (length at 30) and comment (length at 32) fields.
        at += 46 + nameLength + u16(zip, at + 30) + u16(zip, at + 32);
        // The local header is 30 bytes plus its own name and extra lengths, read there at 26 and
        // 28, since its extra field can differ from the directory's.
        const qsizetype data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        const QByteArray raw = zip.mid(data, packed);
        // Method 0 is stored and 8 is deflated; any other method gives an empty entry. For a
        // repeated name, the last one wins.
        entries[name] = method == 0 ? raw : method == 8 ? inflateRaw(raw, size) : QByteArray();
    }
    return entries;
}

// Defaults stand for a cell whose style or font index is not found: size 11, not bold, numFmtId 0.
struct Format {
    int numFmtId = 0;
    QString numFmtCode; ///< the workbook's own format code for numFmtId 164 and up
    double fontSize = 11;
    bool bold = false;
    QString horizontal;
};

// An inclusive range of column numbers counted from 1.
struct Column {
    int min = 0;
    int max = 0;
    double width = 0;
    bool hidden = false;
};

struct Worksheet {
    bool valid = false;
    std::map<QString, QString> values; ///< "A1" -> text or number as written
    std::map<QString, QString> types;  ///< "A1" -> "s" (text, shared or inline), "n" (number)
    std::map<QString, Format> formats; ///< "A1" -> its cell format
    QStringList merges;
    std::vector<Column> columns;

    QString text(const QString& cell) const {
        const auto it = values.find(cell);
        return it == values.end() ? QString() : it->second;
    }
    /// The column entry covering column number `n` (from 1); a zero entry when none.
    Column column(int n) const {
        for (const Column& c : columns) {
            if (n >= c.min && n <= c.max)
                return c;
        }
        return {};
    }
};

inline Worksheet read(const QString& path) {
    Worksheet w;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return w;
    const std::map<QString, QByteArray> parts = unzip(f.readAll());
    auto part = [&parts](const char* name) {
        const auto it = parts.find(QString::fromLatin1(name));
        return it == parts.end() ? QByteArray() : it->second;
    };

    QStringList shared;
    // Each si joins all its t elements, so rich-text runs become one string. Its position in
    // `shared` is the index a cell of type "s" holds.
    for (QXmlStreamReader x(part("xl/sharedStrings.xml")); !x.atEnd();) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si") {
            QString s;
            while (!(x.readNext() == QXmlStreamReader::EndElement && x.name() == u"si") && !x.atEnd()) {
                if (x.isStartElement() && x.name() == u"t")
                    s += x.readElementText();
            }
            shared << s;
        }
    }

    std::vector<Format> fonts;
    std::vector<Format> xfs;
    std::map<int, QString> numFmts;
    bool inFonts = false;
    bool inCellXfs = false;
    // The flags confine b and sz to fonts and xf to cellXfs, so xf elements elsewhere in the part
    // are not counted. The lookups below assume numFmts and fonts come before cellXfs in the part.
    for (QXmlStreamReader x(part("xl/styles.xml")); !x.atEnd();) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"numFmt")
                numFmts[x.attributes().value(QLatin1String("numFmtId")).toInt()] =
                    x.attributes().value(QLatin1String("formatCode")).toString();
            else if (x.name() == u"fonts")
                inFonts = true;
            else if (x.name() == u"cellXfs")
                inCellXfs = true;
            else if (inFonts && x.name() == u"font")
                fonts.push_back({});
            else if (inFonts && x.name() == u"b" && !fonts.empty())
                fonts.back().bold = true;
            else if (inFonts && x.name() == u"sz" && !fonts.empty())
                fonts.back().fontSize = x.attributes().value(QLatin1String("val")).toDouble();
            else if (inCellXfs && x.name() == u"xf") {
                // An xf starts as a copy of its font's size and boldness; a fontId out of range
                // leaves the defaults.
                Format xf;
                const auto font = x.attributes().value(QLatin1String("fontId")).toInt();
                if (font >= 0 && font < static_cast<int>(fonts.size()))
                    xf = fonts[static_cast<std::size_t>(font)];
                xf.numFmtId = x.attributes().value(QLatin1String("numFmtId")).toInt();
                if (const auto code = numFmts.find(xf.numFmtId); code != numFmts.end())
                    xf.numFmtCode = code->second;
                xfs.push_back(xf);
            } else if (inCellXfs && x.name() == u"alignment" && !xfs.empty())
                xfs.back().horizontal = x.attributes().value(QLatin1String("horizontal")).toString();
        } else if (x.isEndElement()) {
            if (x.name() == u"fonts")
                inFonts = false;
            else if (x.name() == u"cellXfs")
                inCellXfs = false;
        }
    }

    // valid is true only when sheet1 exists and is not empty.
    const QByteArray sheet = part("xl/worksheets/sheet1.xml");
    w.valid = !sheet.isEmpty();
    // These carry a c element's reference and type over to its v or is child that follows.
    QString cell;
    QString type;
    for (QXmlStreamReader x(sheet); !x.atEnd();) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto a = x.attributes();
        if (x.name() == u"col") {
            w.columns.push_back({a.value(QLatin1String("min")).toInt(), a.value(QLatin1String("max")).toInt(),
                                 a.value(QLatin1String("width")).toDouble(),
                                 a.value(QLatin1String("hidden")) == u"1"});
        } else if (x.name() == u"mergeCell") {
            w.merges << a.value(QLatin1String("ref")).toString();
        } else if (x.name() == u"c") {
            cell = a.value(QLatin1String("r")).toString();
            // A missing t means a number. inlineStr folds into "s", so both kinds of text report
            // "s".
            type = a.hasAttribute(QLatin1String("t")) ? a.value(QLatin1String("t")).toString()
                                                      : QStringLiteral("n");
            if (type == u"inlineStr")
                type = QStringLiteral("s");
            // A missing s attribute reads as 0, the first xf.
            const int style = a.value(QLatin1String("s")).toInt();
            w.formats[cell] =
                style < static_cast<int>(xfs.size()) ? xfs[static_cast<std::size_t>(style)] : Format{};
            w.types[cell] = type;
        } else if (x.name() == u"v") {
            const QString v = x.readElementText();
            // A shared index out of range gives an empty text.
            w.values[cell] = type == u"s" ? shared.value(v.toInt()) : v;
        } else if (x.name() == u"is") {
            // An inline string joins the t elements inside its is, as si does above.
            QString s;
            while (!(x.readNext() == QXmlStreamReader::EndElement && x.name() == u"is") && !x.atEnd()) {
                if (x.isStartElement() && x.name() == u"t")
                    s += x.readElementText();
            }
            w.values[cell] = s;
        }
    }
    return w;
}

} // namespace xlsx_reader
