#pragma once

// Private to the drawing layer: the handle tables behind the GDI functions.

#include "platform/gdi/gdi.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <memory>
#include <optional>

namespace gdi::detail {

struct Object {
    int kind = 0; // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_REGION, OBJ_BITMAP
    bool stock = false;
    int selectedCount = 0;
    COLORREF color = 0;
    int style = 0; // pen style; for brushes 1 means hollow
    int width = 0;
    LOGFONT logfont;
    QFont font;
    QRegion region;
    QImage image;
};

struct DC {
    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> ownedPainter;
    std::unique_ptr<QImage> scratch; // measuring contexts draw here
    Handle pen = 0;
    Handle brush = 0;
    Handle font = 0;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    std::optional<QRegion> clip;
    std::optional<QRegion> baseClip; // clip of a borrowed painter, kept under ours
    QPoint current;
};

/// Next handle value; one counter serves objects, contexts, windows and lists.
Handle newHandle();
Object* object(Handle h, int kind = 0);
Handle addObject(Object o);
DC* dc(Handle h);
Handle createDC(QPainter* painter, std::unique_ptr<QPainter> owned, std::unique_ptr<QImage> scratch);
void releaseDC(Handle h);

/// Prepares the context's painter for one drawing call: no antialiasing, the
/// context's clip region (or none), plain source-over composition.
void prepare(DC& d);
/// The pixels of a rounded rectangle with the right column and bottom row left
/// out, as CreateRoundRectRgn makes it.
QRegion roundRectRegion(int left, int top, int right, int bottom, int width, int height);
/// Fills one span of pixels honouring the clip.
void fillPixels(DC& d, const QRect& r, COLORREF color);

} // namespace gdi::detail
