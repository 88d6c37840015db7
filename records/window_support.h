#pragma once

#include "platform/ui/database_error.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

namespace dw {
struct DataWindowDefinition;
}

/// Small pieces the record windows share: their font, their colours and the
/// placing of controls given in layout units.
namespace records {

/// "微软雅黑", 10 points, normal weight: the captions of every record window.
QFont windowFont();

/// Places `w` at a rectangle given in layout units.
void placeUnits(QWidget* w, int x, int y, int width, int height);

/// A push button with a caption, placed in layout units, that is never the
/// default button (Enter clicks nothing).
QPushButton* makeButton(QWidget* parent, const QString& caption, int x, int y, int width, int height);

/// The caption of every database column that `definition` shows: its heading in
/// a grid, or the text of its label "<name>_t" (less the closing colon) in a form.
QList<ui::FieldCaption> fieldCaptions(const dw::DataWindowDefinition& definition);

/// Paints `w`'s background in `color`.
void setBackground(QWidget* w, const QColor& color);

/// Message titles and texts shared by the record windows.
inline const QString kInfoTitle = QStringLiteral("提示信息");
inline const QString kSaveFailed = QStringLiteral("保存数据失败 !");

} // namespace records
