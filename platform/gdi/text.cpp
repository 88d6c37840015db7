/*
 * Draws and measures text in a device context. DrawText passes the text through layout, which
 * splits it into paragraphs, removes '&' prefixes while noting which characters to underline,
 * wraps or ellipsizes as the format asks, and measures each line in the context's font. DrawText
 * then either reports the size (DT_CALCRECT) or clips to the rectangle, places each line by the
 * alignment flags and draws it with drawLine. drawLine also paints the opaque background, the
 * underlines and any rotation given by the font's escapement. TextOut draws one line the same way,
 * skipping layout.
 */
#include "platform/gdi/gdi.h"

#include "platform/gdi/internal.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace gdi {

using namespace detail;

namespace {

/// One line as laid out: the characters shown and the positions of the
/// characters that a '&' prefix underlines.
struct Line {
    QString text;
    QList<int> marks;
    // The line's advance in pixels in the context's font, used for alignment and for DT_CALCRECT.
    int width = 0;
};

// One line of the input before wrapping, with its prefixes already removed.
struct Paragraph {
    QString text;
    QList<int> marks;
};

// With prefixes on, "&&" shows one '&' and "&x" underlines x: "&File && Edit" gives "File & Edit"
// with a mark at 0. Each mark is the index that the next character takes in the output text.
Paragraph stripPrefix(const QString& s, bool prefixes) {
    Paragraph p;
    if (!prefixes) {
        p.text = s;
        return p;
    }
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'&') {
            p.text += s[i];
            continue;
        }
        if (i + 1 >= s.size())
            break; // a lone '&' at the end shows nothing
        if (s[i + 1] == u'&') {
            p.text += u'&';
            ++i;
        } else {
            p.marks.append(int(p.text.size()));
        }
    }
    return p;
}

QString withoutTrailingSpaces(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

// Cuts [from, to) from the paragraph and keeps only the marks that fall on characters still shown
// after trimming, counted from the line's start.
Line slice(const Paragraph& p, int from, int to, const QFontMetrics& fm, bool trimTrailing) {
    Line l;
    l.text = p.text.mid(from, to - from);
    if (trimTrailing)
        l.text = withoutTrailingSpaces(l.text);
    for (int m : p.marks)
        if (m >= from && m < from + l.text.size())
            l.marks.append(m - from);
    l.width = fm.horizontalAdvance(l.text);
    return l;
}

/// Greedy breaking at the line-break opportunities of the text; a segment wider
/// than the rectangle stays whole on a line of its own.
void wrap(const Paragraph& p, int width, const QFontMetrics& fm, QList<Line>& out) {
    // Collects every position where a line may end; the loop stops when the finder answers -1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, p.text);
    QList<int> breaks;
    for (qsizetype b = finder.toNextBoundary(); b > 0; b = finder.toNextBoundary())
        breaks.append(int(b));
    // The end of the text is always added as a break, so the last segment is measured too.
    if (breaks.isEmpty() || breaks.last() != p.text.size())
        breaks.append(int(p.text.size()));
    int start = 0;
    int lastFit = -1;
    for (qsizetype i = 0; i < breaks.size(); ++i) {
        const int b = breaks[i];
        // Trailing spaces are left out of the measure, so a line may end in spaces that run past
        // the width.
        const int w = fm.horizontalAdvance(withoutTrailingSpaces(p.text.mid(start, b - start)));
        if (w <= width) {
            lastFit = b;
            continue;
        }
        // When a segment stops fitting, the line ends at the last break that fitted, and the same
        // break is measured again from there. With breaks at 4, 9 and 15 and room up to 9, breaks
        // 4 and 9 fit and 15 does not, so [0,9) becomes a line and 15 is measured again from 9.
        if (lastFit > start) {
            out.append(slice(p, start, lastFit, fm, true));
            start = lastFit;
            lastFit = -1;
            --i; // measure this segment again on the new line
        } else {
            out.append(slice(p, start, b, fm, true));
            start = b;
            lastFit = -1;
        }
    }
    // The text after the last line end becomes the final line.
    if (start < p.text.size() || out.isEmpty())
        out.append(slice(p, start, int(p.text.size()), fm, true));
}

// A line that fits is left alone. Otherwise characters are dropped from the end until the rest
// plus "..." fits, down to "..." alone. A high surrogate left at the cut is dropped too, so no
// half character shows, and marks on removed characters go with them.
void ellipsize(Line& l, int width, const QFontMetrics& fm) {
    if (l.width <= width)
        return;
    const QString dots = QStringLiteral("...");
    qsizetype k = l.text.size();
    while (k > 0 && fm.horizontalAdvance(l.text.left(k) + dots) > width)
        --k;
    if (k > 0 && l.text[k - 1].isHighSurrogate())
        --k;
    l.text = l.text.left(k) + dots;
    l.marks.removeIf([k](int m) { return m >= k; });
    l.width = fm.horizontalAdvance(l.text);
}

QList<Line> layout(const QString& text, std::uint32_t format, int width, const QFontMetrics& fm) {
    QList<Line> lines;
    // DT_SINGLELINE turns line breaks into spaces and turns off wrapping; otherwise CR is dropped
    // and each LF starts a paragraph, so CRLF and LF both break lines.
    const bool single = format & DT_SINGLELINE;
    QStringList paragraphs;
    if (single) {
        QString s = text;
        s.replace(u'\r', u' ').replace(u'\n', u' ');
        paragraphs << s;
    } else {
        QString s = text;
        s.remove(u'\r');
        paragraphs = s.split(u'\n');
    }
    for (const QString& raw : paragraphs) {
        const Paragraph p = stripPrefix(raw, !(format & DT_NOPREFIX));
        if ((format & DT_WORDBREAK) && !single)
            wrap(p, width, fm, lines);
        else
            lines.append(slice(p, 0, int(p.text.size()), fm, false));
    }
    // The ellipsis applies to every line after wrapping, and both flags cut at the end of the
    // line.
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (Line& l : lines)
            ellipsize(l, width, fm);
    return lines;
}

void drawLine(DC& d, const Line& l, int x, int y, const QFont& font, const QFontMetrics& fm, int escapement) {
    QPainter& p = *d.painter;
    p.save();
    p.translate(x, y);
    if (escapement != 0)
        p.rotate(-escapement / 10.0); // counter-clockwise on the screen
    // In OPAQUE mode the line's box, text width by font height, is filled with the background
    // colour first.
    if (d.bkMode == OPAQUE)
        p.fillRect(QRect(0, 0, l.width, fm.height()), toQColor(d.bkColor));
    p.setFont(font);
    p.setPen(toQColor(d.textColor));
    // The baseline is placed at the ascent, so y is the top of the line rather than its baseline.
    p.drawText(QPoint(0, fm.ascent()), l.text);
    for (int m : l.marks) {
        const int mx = fm.horizontalAdvance(l.text.left(m));
        // The underline is one pixel high, just below the baseline, and as wide as the marked
        // character, but at least one pixel.
        p.fillRect(QRect(mx, fm.ascent() + 1, std::max(1, fm.horizontalAdvance(l.text.mid(m, 1))), 1),
                   toQColor(d.textColor));
    }
    p.restore();
}

} // namespace

int DrawText(Handle hdc, const QString& text, int count, RECT& rect, std::uint32_t format) {
    DC* d = dc(hdc);
    if (!d)
        return 0;
    // A negative count takes the whole string.
    const QString s = count < 0 ? text : text.left(count);
    const QFont font = fontOf(d->font);
    const QFontMetrics fm(font);
    // The rectangle's width is the limit for both wrapping and ellipsis.
    const int width = rect.right - rect.left;
    const QList<Line> lines = layout(s, format, width, fm);
    const int lineHeight = fm.height();
    // The height is the number of lines times the font height; empty text has height 0 even though
    // layout still gives it a line.
    const int total = s.isEmpty() ? 0 : int(lines.size()) * lineHeight;

    // DT_CALCRECT only measures: it moves right to fit the widest line and bottom to fit all
    // lines, and draws nothing.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, l.width);
        rect.right = rect.left + widest;
        rect.bottom = rect.top + total;
        return total;
    }
    if (s.isEmpty())
        return 0;

    prepare(*d);
    // Without DT_NOCLIP, drawing is limited to the rectangle, intersected with the context's own
    // clip and with the clip of a borrowed painter.
    if (!(format & DT_NOCLIP)) {
        QRegion clip(QRect(rect.left, rect.top, std::max(0, width), std::max(0, rect.bottom - rect.top)));
        if (d->clip)
            clip &= *d->clip;
        if (d->baseClip)
            clip &= *d->baseClip;
        d->painter->setClipRegion(clip);
    }
    int y = rect.top;
    // Vertical alignment applies only to single-line text. With a 20-pixel rectangle and a
    // 14-pixel line, DT_VCENTER starts at top + 3.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect.bottom - lineHeight;
    }
    LOGFONT lf;
    GetLogFont(d->font, lf);
    const int top = y;
    for (const Line& l : lines) {
        int x = rect.left;
        if (format & DT_CENTER)
            x = rect.left + (width - l.width) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - l.width;
        drawLine(*d, l, x, y, font, fm, lf.lfEscapement);
        y += lineHeight;
    }
    // This equals y - rect.top: the height from the rectangle's top to the end of the last line,
    // including any offset from vertical alignment.
    return y - top + (top - rect.top);
}

bool GetTextExtentPoint32(Handle hdc, const QString& text, int count, SIZE& size) {
    const DC* d = dc(hdc);
    if (!d)
        return false;
    const QFontMetrics fm(fontOf(d->font));
    // Only the advance and the font height are measured; prefixes are not stripped.
    size.cx = fm.horizontalAdvance(count < 0 ? text : text.left(count));
    size.cy = fm.height();
    return true;
}

bool TextOut(Handle hdc, int x, int y, const QString& text, int count) {
    DC* d = dc(hdc);
    if (!d)
        return false;
    prepare(*d);
    const QFont font = fontOf(d->font);
    const QFontMetrics fm(font);
    Line l;
    // TextOut draws the text as given, with no prefix handling, wrapping or alignment.
    l.text = count < 0 ? text : text.left(count);
    l.width = fm.horizontalAdvance(l.text);
    LOGFONT lf;
    GetLogFont(d->font, lf);
    drawLine(*d, l, x, y, font, fm, lf.lfEscapement);
    return true;
}

} // namespace gdi
