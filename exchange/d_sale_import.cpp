/*
 * Builds the grid definition of the order import window, and checks an order file's header, from
 * one table of the 32 order-file columns. d_sale_import lays the table's columns out left to right
 * after a row-number column, with a caption text above each one. missingOrderColumns compares each
 * entry that has a key with the header field at the same position. registerImportDefinitions
 * stores the built definition in the registry under its name.
 */
#include "exchange/d_sale_import.h"

#include "platform/dw/grid_parts.h"

namespace exchange {

namespace {

using dw::ColumnType;

// One entry per field of the file, in file order; name, type and size go to the grid column as
// they stand, and caption becomes the header text.
struct FileColumn {
    const char* name;
    const char* caption;
    ColumnType type;
    int size;
    int width;       ///< layout units
    // Null means the header check skips the column, so it is never reported missing.
    const char* key; ///< what the file's header says there, for the columns the import reads
};

// The order file's columns in the order the marketplace writes them.
const FileColumn kColumns[kOrderFileColumns] = {
    {"f_ddbh", "订单编号", ColumnType::Char, 30, 660, "订单编号"},
    {"f_hym", "买家会员名", ColumnType::Char, 100, 400, "会员名"},
    {"f_alipay", "买家支付宝", ColumnType::Char, 100, 480, "支付宝"},
    {"f_yfk", "应付款", ColumnType::Decimal, 2, 260, nullptr},
    {"f_yfyf", "应付邮费", ColumnType::Decimal, 2, 260, nullptr},
    {"f_zfjf", "支付积分", ColumnType::Number, 0, 260, nullptr},
    {"f_zje", "总金额", ColumnType::Decimal, 2, 260, nullptr},
    {"f_fdjf", "反点积分", ColumnType::Number, 0, 260, nullptr},
    {"f_sjzfje", "实际支付金额", ColumnType::Decimal, 2, 360, "实际支付金额"},
    {"f_sjzfjf", "实际支付积分", ColumnType::Number, 0, 360, nullptr},
    {"f_ddzt", "订单状态", ColumnType::Char, 100, 700, "订单状态"},
    {"f_mjly", "买家留言", ColumnType::Char, 300, 600, "留言"},
    {"f_shrxm", "收货人姓名", ColumnType::Char, 50, 320, "收货人"},
    {"f_shrdz", "收货人地址", ColumnType::Char, 300, 900, "地址"},
    {"f_ysfs", "运送方式", ColumnType::Char, 10, 260, "运送方式"},
    {"f_lxdh", "联系电话", ColumnType::Char, 20, 400, "电话"},
    {"f_lxsj", "联系手机", ColumnType::Char, 20, 400, "手机"},
    {"f_cjsj", "创建时间", ColumnType::DateTime, 0, 520, nullptr},
    {"f_fksj", "付款时间", ColumnType::DateTime, 0, 520, "付款时间"},
    {"f_bbbt", "宝贝标题", ColumnType::Char, 50, 900, "宝贝标题"},
    {"f_bbzl", "标题种类", ColumnType::Char, 10, 260, nullptr},
    {"f_wldh", "物流单号", ColumnType::Char, 20, 420, "物流单号"},
    {"f_wlgs", "物流公司", ColumnType::Char, 50, 320, "物流公司"},
    {"f_ddbz", "订单备注", ColumnType::Char, 100, 500, "备注"},
    {"f_zsl", "总数量", ColumnType::Decimal, 2, 220, "数量"},
    {"f_dpid", "店铺ID", ColumnType::Char, 10, 260, nullptr},
    {"f_dpmc", "店铺名称", ColumnType::Char, 50, 400, nullptr},
    {"f_gbyy", "关闭原因", ColumnType::Char, 100, 400, nullptr},
    {"f_mjfuf1", "卖家服务费", ColumnType::Char, 10, 320, nullptr},
    {"f_mjfuf2", "买家服务费", ColumnType::Char, 10, 320, nullptr},
    {"f_fptt", "发票抬头", ColumnType::Char, 10, 320, nullptr},
    {"f_sfsjdd", "是否手机订单", ColumnType::Char, 20, 360, "手机订单"},
};

// Items sit 4 units below the top of a band and are 64 high, so they fit inside the 72-unit header
// and detail bands set below (4 + 64 = 68).
constexpr int kLeft = 9;
constexpr int kRowNumberWidth = 160;
constexpr int kItemY = 4;
constexpr int kItemHeight = 64;

// A caption gets the same x and width as its column, so each caption stays above its column.
dw::Text headerText(const QString& name, const QString& caption, int x, int width) {
    return dw::headerCaption(name, caption, x, kItemY, width, kItemHeight);
}

} // namespace

dw::DataWindowDefinition d_sale_import() {
    dw::DataWindowDefinition d;
    d.name = QStringLiteral("d_sale_import");
    d.presentation = dw::Presentation::Grid;
    // Rows where getrow() is odd get rgb(243,244,248) and the others white, which gives the
    // alternating colours.
    d.rowColorExpr = QStringLiteral("if(mod(getrow(),2) = 1,rgb(243,244,248),rgb(255,255,255))");
    d.headerHeight = 72;
    d.detailHeight = 72;
    d.fontFace = QStringLiteral("微软雅黑");
    d.fontPoints = 10;

    dw::Computed number;
    number.name = QStringLiteral("compute_1");
    number.band = dw::Band::Detail;
    number.expression = QStringLiteral("getrow()");
    number.format = QStringLiteral("[general]");
    number.type = ColumnType::Long;
    number.x = kLeft;
    number.y = kItemY;
    number.width = kRowNumberWidth;
    number.height = kItemHeight;
    number.alignment = 2;
    d.computes.append(number);
    d.texts.append(headerText(QStringLiteral("getrow_t"), QStringLiteral("序号"), kLeft, kRowNumberWidth));

    // The columns start after the row-number column: 9 + 160 = 169. So f_ddbh covers 169 to 829,
    // and f_hym starts at 829.
    int x = kLeft + kRowNumberWidth;
    for (const FileColumn& f : kColumns) {
        dw::Column c;
        c.name = QString::fromLatin1(f.name);
        c.type = f.type;
        c.size = f.size;
        c.x = x;
        c.y = kItemY;
        c.width = f.width;
        c.height = kItemHeight;
        // Only DateTime columns show date and time; every other column uses the general format.
        c.format = f.type == ColumnType::DateTime ? QStringLiteral("[shortdate] [time]")
                                                  : QStringLiteral("[general]");
        c.edit.displayOnly = true;
        d.columns.append(c);
        d.texts.append(headerText(c.name + QStringLiteral("_t"), QString::fromUtf8(f.caption), x, f.width));
        x += f.width;
    }

    // After the loop, x is the right edge of the last column, so the highlight spans the full row
    // at the detail band's height.
    d.rects.append(dw::currentRowHighlight(x, d.detailHeight, 0xD1CECD)); // rgb(205,206,209)
    return d;
}

// The check goes by position, not by name. A field passes when its trimmed text contains the key,
// so "买家会员名" passes for the key "会员名". For a header of 10 fields, fields past the end count as
// empty, so column 12 is reported as "买家留言（第 12 列）". Header fields beyond the 32nd are ignored.
QStringList missingOrderColumns(const QStringList& header) {
    QStringList missing;
    for (int i = 0; i < kOrderFileColumns; ++i) {
        const FileColumn& f = kColumns[i];
        if (!f.key)
            continue;
        const QString field = i < header.size() ? header[i].trimmed() : QString();
        if (!field.contains(QString::fromUtf8(f.key)))
            missing << QStringLiteral("%1（第 %2 列）").arg(QString::fromUtf8(f.caption)).arg(i + 1);
    }
    return missing;
}

void registerImportDefinitions() {
    dw::DefinitionRegistry::instance().add(d_sale_import());
}

} // namespace exchange
