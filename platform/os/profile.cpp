#include "platform/os/profile.h"

#include "platform/os/fileio.h"

#include <QStringList>

#include <optional>

namespace os {

namespace {

/// The file's lines and the line ending it uses, so a rewrite keeps its shape.
struct IniText {
    QStringList lines;
    QString newline = QStringLiteral("\n");
    bool bom = false;
    bool endsWithNewline = true;
};

IniText splitIni(const QByteArray& bytes) {
    IniText ini;
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF")) {
        ini.bom = true;
        data.remove(0, 3);
    }
    QString text = QString::fromUtf8(data);
    if (text.contains(QStringLiteral("\r\n")))
        ini.newline = QStringLiteral("\r\n");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ini.endsWithNewline = text.isEmpty() || text.endsWith(u'\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (!text.isEmpty())
        ini.lines = text.split(u'\n');
    return ini;
}

QByteArray joinIni(const IniText& ini) {
    QString text = ini.lines.join(ini.newline);
    if (!ini.lines.isEmpty() && ini.endsWithNewline)
        text += ini.newline;
    QByteArray bytes = ini.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    return bytes + text.toUtf8();
}

QString stripBlanks(const QString& s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

/// The section name of a "[name]" line.
std::optional<QString> sectionName(const QString& line) {
    const QString t = stripBlanks(line);
    if (!t.startsWith(u'[') || !t.contains(u']'))
        return std::nullopt;
    return stripBlanks(t.mid(1, t.indexOf(u']') - 1));
}

bool isComment(const QString& line) {
    const QString t = stripBlanks(line);
    return t.startsWith(u';') || t.startsWith(u'#');
}

/// The key of a "key=value" line (not a comment, not a section).
std::optional<QString> keyName(const QString& line) {
    if (isComment(line) || sectionName(line))
        return std::nullopt;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return stripBlanks(line.left(eq));
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// Where a section's lines are: the header and one past its last line.
struct SectionSpan {
    qsizetype header = -1;
    qsizetype end = -1;
};

SectionSpan findSection(const QStringList& lines, const QString& section) {
    SectionSpan span;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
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
        span.end = lines.size();
    return span;
}

qsizetype findKey(const QStringList& lines, const SectionSpan& span, const QString& key) {
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const auto name = keyName(lines[i]);
        if (name && sameName(*name, key))
            return i;
    }
    return -1;
}

bool validName(const QString& name) {
    const QString t = stripBlanks(name);
    return !t.isEmpty() && t == name && !name.contains(u'\n') && !name.contains(u'\r');
}

} // namespace

QString ProfileString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue) {
    const ReadResult read = readWholeFile(file);
    if (!read)
        return defaultValue;
    const IniText ini = splitIni(read.data);
    const SectionSpan span = findSection(ini.lines, section);
    if (span.header < 0)
        return defaultValue;
    const qsizetype at = findKey(ini.lines, span, key);
    if (at < 0)
        return defaultValue;
    const QString& line = ini.lines[at];
    QString value = stripBlanks(line.mid(line.indexOf(u'=') + 1));
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

int ProfileInt(const QString& file, const QString& section, const QString& key, int defaultValue) {
    bool ok = false;
    const int v = ProfileString(file, section, key, QString()).toInt(&ok);
    return ok ? v : defaultValue;
}

int SetProfileString(const QString& file, const QString& section, const QString& key, const QString& value) {
    if (file.isEmpty() || !validName(section) || !validName(key) || section.contains(u']') ||
        key.contains(u'=') || value.contains(u'\n') || value.contains(u'\r'))
        return -1;
    IniText ini;
    if (FileExists(file)) {
        const ReadResult read = readWholeFile(file);
        if (!read)
            return -1;
        ini = splitIni(read.data);
    }
    const SectionSpan span = findSection(ini.lines, section);
    if (span.header < 0) {
        if (!ini.lines.isEmpty() && !stripBlanks(ini.lines.back()).isEmpty())
            ini.lines << QString();
        ini.lines << QStringLiteral("[%1]").arg(section) << QStringLiteral("%1=%2").arg(key, value);
        ini.endsWithNewline = true;
    } else if (const qsizetype at = findKey(ini.lines, span, key); at >= 0) {
        // Keep the key as the file spells it; only the value changes.
        const QString& line = ini.lines[at];
        ini.lines[at] = stripBlanks(line.left(line.indexOf(u'='))) + u'=' + value;
    } else {
        // After the section's last non-blank line, so blank separators stay in place.
        qsizetype insertAt = span.end;
        while (insertAt - 1 > span.header && stripBlanks(ini.lines[insertAt - 1]).isEmpty())
            --insertAt;
        ini.lines.insert(insertAt, QStringLiteral("%1=%2").arg(key, value));
        if (insertAt == ini.lines.size() - 1)
            ini.endsWithNewline = true;
    }
    return writeWholeFile(file, joinIni(ini)) ? 1 : -1;
}

} // namespace os
