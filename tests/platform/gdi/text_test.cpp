/*
 * Tests text output and measurement through the gdi layer: building fonts from LOGFONT, DrawText
 * with its layout flags, and the measuring context. TextDC wraps a PaintDC with a 13-pixel DejaVu
 * Sans font selected and a transparent background, so anything drawn through it leaves only glyph
 * ink. On destruction it restores the old font and deletes its own. calc runs DrawText with
 * DT_CALCRECT and returns the adjusted rectangle. Most expected sizes come from
 * GetTextExtentPoint32 or lineHeight rather than fixed pixel counts.
 */
#include "platform/gdi/gdi.h"

#include "tests/platform/gdi/pixels.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace gdi;
using gdi::test::canvas;
using gdi::test::inkBox;

namespace {

// A negative lfHeight asks for a pixel size. Escapement and orientation are set alike, in tenths
// of a degree.
LOGFONT font(int pixels, int escapement = 0) {
    LOGFONT lf;
    lf.lfHeight = -pixels;
    lf.lfWeight = 400;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfFaceName = QStringLiteral("DejaVu Sans");
    return lf;
}

/// A context on `image` with a 13-pixel font selected; releases everything.
class TextDC {
public:
    // m_dc is declared before m_font, so it is built first. TRANSPARENT stops text from filling
    // its cell with the background colour.
    explicit TextDC(QImage& image, int escapement = 0)
        : m_dc(&image), m_font(CreateFontIndirect(font(13, escapement))) {
        m_old = SelectObject(m_dc, m_font);
        SetBkMode(m_dc, TRANSPARENT);
    }
    ~TextDC() {
        // The old font goes back in before deletion, because a selected font cannot be deleted.
        SelectObject(m_dc, m_old);
        DeleteObject(m_font);
    }
    operator Handle() const { return m_dc; }

private:
    PaintDC m_dc;
    Handle m_font;
    Handle m_old = 0;
};

int lineHeight() {
    const Handle h = CreateFontIndirect(font(13));
    // The line height comes from the same 13-pixel font, so wrapped heights can be compared as
    // whole lines.
    const int height = QFontMetrics(fontOf(h)).height();
    DeleteObject(h);
    return height;
}

// r is taken by value, so DT_CALCRECT rewrites only the copy that is returned.
RECT calc(Handle dc, const QString& text, RECT r, std::uint32_t format) {
    DrawText(dc, text, -1, r, format | DT_CALCRECT);
    return r;
}

TEST(GdiFont, NegativeHeightIsPixelSizeAndWeightUnderlineCarry) {
    LOGFONT lf = font(11);
    lf.lfWeight = 700;
    lf.lfUnderline = 1;
    const Handle h = CreateFontIndirect(lf);
    const QFont f = fontOf(h);
    EXPECT_EQ(f.pixelSize(), 11);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_TRUE(f.underline());
    DeleteObject(h);
}

// Measuring from 5,7 must grow right and bottom by exactly the text extent, and leave no ink on
// the image.
TEST(GdiText, CalcRectMeasuresWithoutDrawingAndMatchesTextExtent) {
    QImage image = canvas(200, 40);
    TextDC dc(image);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32(dc, QStringLiteral("Hello world"), -1, size));
    const RECT r = calc(dc, QStringLiteral("Hello world"), {5, 7, 5, 7}, DT_LEFT);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.right, 5 + size.cx);
    EXPECT_EQ(r.bottom, 7 + size.cy);
    EXPECT_TRUE(inkBox(image).isEmpty());
}

TEST(GdiText, WordBreakWrapsBetweenWordsAndKeepsLongWordsWhole) {
    QImage image = canvas(10, 10);
    TextDC dc(image);
    int widest = 0;
    for (const char* word : {"alpha", "beta", "gamma"}) {
        SIZE s;
        GetTextExtentPoint32(dc, QString::fromLatin1(word), -1, s);
        widest = std::max(widest, int(s.cx));
    }
    const int h = lineHeight();
    // Widest word plus 2 pixels leaves no room for two words on one line, so the text wraps to
    // three lines.
    const RECT wrapped = calc(dc, QStringLiteral("alpha beta gamma"), {0, 0, widest + 2, 0}, DT_WORDBREAK);
    EXPECT_EQ(wrapped.bottom, 3 * h);
    EXPECT_LE(wrapped.right, widest + 2);
    // A rectangle without width: every word on its own line, the widest sets the right edge.
    const RECT narrow = calc(dc, QStringLiteral("alpha beta gamma"), {0, 0, 0, 0}, DT_WORDBREAK);
    EXPECT_EQ(narrow.bottom, 3 * h);
    EXPECT_EQ(narrow.right, widest);
    // Without DT_WORDBREAK only newlines break.
    const RECT lines = calc(dc, QStringLiteral("a b\nc"), {0, 0, 0, 0}, DT_LEFT);
    EXPECT_EQ(lines.bottom, 2 * h);
}

// A single ampersand is dropped, a doubled one shows once, and a trailing one vanishes.
// DT_NOPREFIX keeps every ampersand. Each case is checked against the width of the text as shown.
TEST(GdiText, PrefixAmpersandsAreRemovedUnlessNoPrefix) {
    QImage image = canvas(10, 10);
    TextDC dc(image);
    struct Case {
        QString text;
        QString shown;
        std::uint32_t format;
    };
    const Case cases[] = {{"&File", "File", DT_LEFT},
                          {"A&&B", "A&B", DT_LEFT},
                          {"&File", "&File", DT_NOPREFIX},
                          {"End&", "End", DT_LEFT}};
    for (const Case& c : cases) {
        SIZE expected;
        GetTextExtentPoint32(dc, c.shown, -1, expected);
        EXPECT_EQ(calc(dc, c.text, {0, 0, 0, 0}, c.format).right, expected.cx) << c.text.toStdString();
    }
}

// The clipped ink must stay within x 2..19 and y up to 8. With DT_NOCLIP the same text runs past
// column 19.
TEST(GdiText, DrawingIsClippedToTheRectangleUnlessNoClip) {
    QImage clipped = canvas(120, 30);
    QImage free = canvas(120, 30);
    RECT r{2, 2, 20, 9};
    {
        TextDC dc(clipped);
        RECT rc = r;
        DrawText(dc, QStringLiteral("Wide caption text"), -1, rc, DT_LEFT);
    }
    {
        TextDC dc(free);
        RECT rc = r;
        DrawText(dc, QStringLiteral("Wide caption text"), -1, rc, DT_LEFT | DT_NOCLIP);
    }
    const QRect inClip = inkBox(clipped);
    ASSERT_FALSE(inClip.isEmpty());
    EXPECT_GE(inClip.left(), 2);
    EXPECT_LE(inClip.right(), 19);
    EXPECT_LE(inClip.bottom(), 8);
    EXPECT_GT(inkBox(free).right(), 19);
}

// Right-aligned ink must end within 5 pixels of column 99. The midpoint of the centred ink must
// lie within 3 pixels of 50.
TEST(GdiText, RightAndCentreAlignWithinTheRectangle) {
    QImage right = canvas(120, 20);
    QImage centre = canvas(120, 20);
    {
        TextDC dc(right);
        RECT r{0, 0, 100, 20};
        DrawText(dc, QStringLiteral("IIII"), -1, r, DT_RIGHT);
    }
    {
        TextDC dc(centre);
        RECT r{0, 0, 100, 20};
        DrawText(dc, QStringLiteral("IIII"), -1, r, DT_CENTER);
    }
    EXPECT_LE(inkBox(right).right(), 99);
    EXPECT_GE(inkBox(right).right(), 94);
    const QRect c = inkBox(centre);
    EXPECT_NEAR((c.left() + c.right()) / 2.0, 50.0, 3.0);
}

// The full caption is wider than 60 pixels. With DT_WORD_ELLIPSIS the measured width fits in 60
// and stays above 20, so the line is shortened, not emptied.
TEST(GdiText, WordEllipsisCutsTheLineToTheRectangle) {
    QImage image = canvas(10, 10);
    TextDC dc(image);
    const RECT full = calc(dc, QStringLiteral("A rather long caption"), {0, 0, 0, 0}, DT_LEFT);
    const RECT cut = calc(dc, QStringLiteral("A rather long caption"), {0, 0, 60, 0}, DT_WORD_ELLIPSIS);
    EXPECT_GT(full.right, 60);
    EXPECT_LE(cut.right, 60);
    EXPECT_GT(cut.right, 20);
}

// A plain PaintDC starts in OPAQUE mode, so the green background fills the text cell from 0,0.
TEST(GdiText, OpaqueModeFillsTheTextCellWithTheBackground) {
    QImage image = canvas(60, 20);
    {
        PaintDC dc(&image);
        SetBkColor(dc, RGB(0, 255, 0));
        RECT r{0, 0, 60, 20};
        DrawText(dc, QStringLiteral("ab"), -1, r, DT_LEFT);
    }
    EXPECT_EQ(gdi::test::px(image, 0, 0), RGB(0, 255, 0));
}

// 2700 tenths of a degree is 270 degrees: the text runs down from 40,5 and lies left of x 40, with
// ink more than twice as tall as it is wide.
TEST(GdiText, Escapement2700DrawsDownwardLeftOfTheStartPoint) {
    QImage image = canvas(60, 140);
    {
        TextDC dc(image, 2700);
        RECT r{40, 5, 40, 5};
        DrawText(dc, QStringLiteral("Downward"), -1, r, DT_LEFT | DT_NOCLIP);
    }
    const QRect ink = inkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), ink.width() * 2);
    EXPECT_LE(ink.right(), 40);
    EXPECT_GE(ink.top(), 5);
}

TEST(GdiText, MeasuringContextMeasuresAndIsGoneAfterDelete) {
    // A compatible context with no window or image can still measure text.
    const Handle dc = CreateCompatibleDC(0);
    ASSERT_TRUE(IsDC(dc));
    RECT r{0, 0, 0, 0};
    DrawText(dc, QStringLiteral("measure"), -1, r, DT_CALCRECT);
    EXPECT_GT(r.right, 0);
    EXPECT_GT(r.bottom, 0);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(IsDC(dc));
    RECT after{0, 0, 0, 0};
    // After DeleteDC the handle is dead: DrawText returns 0 and leaves the rectangle unchanged.
    EXPECT_EQ(DrawText(dc, QStringLiteral("measure"), -1, after, DT_CALCRECT), 0);
    EXPECT_EQ(after.right, 0);
}

} // namespace
