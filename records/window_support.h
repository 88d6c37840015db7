#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

/// Small pieces the record windows share: their font, their colours and the
/// placing of controls given in layout units.
namespace records {

/// "微软雅黑", 10 points, normal weight: the captions of every record window.
QFont windowFont();

/// The client area of a window whose outer size the layout gives in units: the
/// outer size less a thin frame and the title bar.
QSize clientSizeForUnits(int widthUnits, int heightUnits);

/// Places `w` at a rectangle given in layout units.
void placeUnits(QWidget* w, int x, int y, int width, int height);

/// A push button with a caption, placed in layout units, that is never the
/// default button (Enter clicks nothing).
QPushButton* makeButton(QWidget* parent, const QString& caption, int x, int y, int width, int height);

/// Paints `w`'s background in `color`.
void setBackground(QWidget* w, const QColor& color);

/// Message titles and texts shared by the record windows.
inline const QString kInfoTitle = QStringLiteral("提示信息");
inline const QString kSaveFailed = QStringLiteral("保存数据失败 !");

} // namespace records
