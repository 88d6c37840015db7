#include "platform/os/profile.h"

#include "platform/os/fileio.h"

#include <optional>
#include <vector>

namespace os {

namespace {

/// One line of the file as raw bytes: its text and the line break after it
/// ("\n", "\r\n", or nothing on a last line without one). Lines a write does
/// not change are written back exactly as they were read, whatever their
/// encoding.
struct RawLine {
    QByteArray body;
    QByteArray end;
};

/// The file's lines, a byte-order mark in front of them, and the line break
/// new lines get.
struct IniText {
    std::vector<RawLine> lines;
    QByteArray bom;
    QByteArray newline = "\n";
};

const QByteArray kBom = "\xEF\xBB\xBF";

IniText splitIni(const QByteArray& bytes) {
    IniText ini;
    qsizetype from = 0;
    if (bytes.startsWith(kBom)) {
        ini.bom = kBom;
        from = kBom.size();
    }
    while (from < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', from);
        RawLine line;
        if (nl < 0) {
            line.body = bytes.mid(from);
            from = bytes.size();
        } else {
            qsizetype bodyEnd = nl;
            if (bodyEnd > from && bytes[bodyEnd - 1] == '\r')
                --bodyEnd;
            line.body = bytes.mid(from, bodyEnd - from);
            line.end = bytes.mid(bodyEnd, nl + 1 - bodyEnd);
            from = nl + 1;
        }
        if (line.end == "\r\n")
            ini.newline = "\r\n";
        ini.lines.push_back(std::move(line));
    }
    return ini;
}

QByteArray joinIni(const IniText& ini) {
    QByteArray bytes = ini.bom;
    for (const RawLine& line : ini.lines)
        bytes += line.body + line.end;
    return bytes;
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

QString stripBlanks(const QString& s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b].unicode()))
        ++b;
    while (e > b && isBlank(s[e - 1].unicode()))
        --e;
    return s.mid(b, e - b);
}

QByteArray stripBlanks(const QByteArray& s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

/// A line's text as the reader sees it: carriage returns left at its end (a
/// stray one before the end of the file) belong to the line break.
QString lineText(const RawLine& line) {
    QByteArray body = line.body;
    while (body.endsWith('\r'))
        body.chop(1);
    return QString::fromUtf8(body);
}

/// The section name of a "[name]" line.
std::optional<QString> sectionName(const QString& text) {
    const QString t = stripBlanks(text);
    if (!t.startsWith(u'[') || !t.contains(u']'))
        return std::nullopt;
    return stripBlanks(t.mid(1, t.indexOf(u']') - 1));
}

bool isComment(const QString& text) {
    const QString t = stripBlanks(text);
    return t.startsWith(u';') || t.startsWith(u'#');
}

/// The key of a "key=value" line (not a comment, not a section).
std::optional<QString> keyName(const QString& text) {
    if (isComment(text) || sectionName(text))
        return std::nullopt;
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return stripBlanks(text.left(eq));
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// Where a section's lines are: the header and one past its last line.
struct SectionSpan {
    qsizetype header = -1;
    qsizetype end = -1;
};

SectionSpan findSection(const IniText& ini, const QString& section) {
    SectionSpan span;
    const qsizetype count = static_cast<qsizetype>(ini.lines.size());
    for (qsizetype i = 0; i < count; ++i) {
        const auto name = sectionName(lineText(ini.lines[i]));
        if (!name)
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (sameName(*name, section))
            span.header = i;
    }
    if (span.header >= 0)
        span.end = count;
    return span;
}

qsizetype findKey(const IniText& ini, const SectionSpan& span, const QString& key) {
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const auto name = keyName(lineText(ini.lines[i]));
        if (name && sameName(*name, key))
            return i;
    }
    return -1;
}

/// The value of a key line: blanks around it and one pair of quotes taken off.
QString lineValue(const QString& text) {
    QString value = stripBlanks(text.mid(text.indexOf(u'=') + 1));
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

/// The text to write for `value` so that reading it back gives `value` again:
/// a value the reader would change (blanks at an end, quotes around it) is
/// written inside one more pair of quotes.
QString storedValue(const QString& value) {
    const bool blankEnds =
        !value.isEmpty() && (isBlank(value.front().unicode()) || isBlank(value.back().unicode()));
    const bool quoted = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"');
    return blankEnds || quoted ? u'"' + value + u'"' : value;
}

/// A section or key name that the reader finds again: not empty, no blanks at
/// its ends, no line break, and nothing that would make its line a comment, a
/// section header or a different key.
bool validName(const QString& name) {
    if (name.isEmpty() || stripBlanks(name) != name)
        return false;
    if (name.front() == u';' || name.front() == u'#' || name.front() == u'[')
        return false;
    return !name.contains(u'=') && !name.contains(u'\n') && !name.contains(u'\r');
}

/// Inserts a new line before line `at`; a last line without a line break
/// gets one first.
void insertLine(IniText& ini, qsizetype at, const QString& text) {
    if (at > 0 && ini.lines[at - 1].end.isEmpty())
        ini.lines[at - 1].end = ini.newline;
    ini.lines.insert(ini.lines.begin() + at, RawLine{text.toUtf8(), ini.newline});
}

} // namespace

QString ProfileString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue) {
    const ReadResult read = readWholeFile(file);
    if (!read)
        return defaultValue;
    const IniText ini = splitIni(read.data);
    const SectionSpan span = findSection(ini, section);
    if (span.header < 0)
        return defaultValue;
    const qsizetype at = findKey(ini, span, key);
    if (at < 0)
        return defaultValue;
    return lineValue(lineText(ini.lines[at]));
}

int ProfileInt(const QString& file, const QString& section, const QString& key, int defaultValue) {
    bool ok = false;
    const int v = ProfileString(file, section, key, QString()).toInt(&ok);
    return ok ? v : defaultValue;
}

int SetProfileString(const QString& file, const QString& section, const QString& key, const QString& value) {
    if (file.isEmpty() || !validName(section) || section.contains(u']') || !validName(key) ||
        value.contains(u'\n') || value.contains(u'\r'))
        return -1;
    IniText ini;
    if (FileExists(file)) {
        const ReadResult read = readWholeFile(file);
        if (!read)
            return -1;
        ini = splitIni(read.data);
    }
    const QString keyLine = key + u'=' + storedValue(value);
    const SectionSpan span = findSection(ini, section);
    if (span.header < 0) {
        qsizetype end = static_cast<qsizetype>(ini.lines.size());
        if (end > 0 && !stripBlanks(lineText(ini.lines.back())).isEmpty())
            insertLine(ini, end++, QString());
        insertLine(ini, end++, u'[' + section + u']');
        insertLine(ini, end, keyLine);
    } else if (const qsizetype at = findKey(ini, span, key); at >= 0) {
        // Keep the key as the file spells it and the line's own break; only
        // the value changes.
        RawLine& line = ini.lines[at];
        const qsizetype eq = line.body.indexOf('=');
        qsizetype crs = 0;
        while (crs < line.body.size() && line.body[line.body.size() - 1 - crs] == '\r')
            ++crs;
        line.body =
            stripBlanks(line.body.left(eq)) + '=' + storedValue(value).toUtf8() + line.body.right(crs);
    } else {
        // After the section's last non-blank line, so blank separators stay in place.
        qsizetype insertAt = span.end;
        while (insertAt - 1 > span.header && stripBlanks(lineText(ini.lines[insertAt - 1])).isEmpty())
            --insertAt;
        insertLine(ini, insertAt, keyLine);
    }
    return writeWholeFile(file, joinIni(ini)) ? 1 : -1;
}

} // namespace os
