#pragma once

#include "kit/base/point.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

/// One item of the toolbar strip: a button, a separator or an embedded control.
/// Colours are 0x00BBGGRR, sizes and positions pixels. The strip's layout fills
/// the outline, colours, sizes and `hidden`; the item painting only reads them.
struct toolbaritem {
    QString text;
    QString tiptext;
    QString image;
    bool enabled = false;
    bool visible = false;
    bool displaytext = false;
    bool separator = false;
    bool toggle = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    /// Outline: separator ends (points 1, 2); a button's corners from the top
    /// left clockwise (1 to 4); an embedded control's label place (1, 3).
    QList<point> paintregion;
    bool mouseover = false;
    bool mousedown = false;
    /// -1 when the button shows no box.
    std::int32_t backcolor1 = 0;
    std::int32_t backcolor2 = 0;
    std::int32_t bordercolor = 0;
    std::int32_t separatorcolor = 0;
    std::int32_t imagesize = 0;
    /// Picture number from 1; 0 for none.
    std::int32_t imageindex = 0;
    bool objecttype = false;
    QPointer<QWidget> objectreference;
    bool hidden = false;
    std::int32_t textwidth = 0;
    std::int32_t textheight = 0;
    std::int32_t position = 0;
};
