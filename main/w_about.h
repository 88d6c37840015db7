#pragma once

#include "platform/dw/views/picture_banner.h"

#include <QDialog>

class QLabel;
class QPushButton;

/// The about box's display object: external columns `f_login` and `f_pass`
/// that nothing shows, the picture `p_1` ("src\canshu.JPG") filling the
/// object, and the welcome text `f_company_t` in "隶书" 26 pt, dark blue, in a
/// box narrower than two characters, so that it runs down the picture.
const dw::DataWindowDefinition& d_about();

/// The control `dw_1` of the about box, showing `d_about`: the picture across
/// the whole control and the welcome text one character per line down its box
/// (a run of blanks leaves one empty line).
class AboutBanner : public dw::PictureBanner {
    Q_OBJECT
public:
    explicit AboutBanner(QWidget* parent = nullptr);

    /// The lines the welcome text is drawn in, top to bottom.
    static QStringList verticalLines(const QString& text);

protected:
    void drawTexts(QPainter& painter, const QFont& font) override;
};

/// The about box: a response window titled "关于", 2331 by 1616 units and
/// centred on the screen, with the banner on the left, the product's name and
/// version, a description and an invitation on the right, and the one button
/// "确定" that closes it. The "系统信息" button is created hidden; if shown, it
/// would start the desktop's system-information tool when one is installed.
class w_about : public QDialog {
    Q_OBJECT
public:
    explicit w_about(QWidget* parent = nullptr);

    AboutBanner* dw_1 = nullptr;
    QLabel* st_6 = nullptr;
    QLabel* st_2 = nullptr;
    QLabel* st_1 = nullptr;
    QPushButton* cb_1 = nullptr;
    QPushButton* cb_ok = nullptr;
};
