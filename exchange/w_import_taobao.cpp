#include "exchange/w_import_taobao.h"

#include "app/globals.h"
#include "exchange/d_sale_import.h"
#include "platform/dw/import.h"
#include "platform/dw/views/datawindow.h"
#include "platform/os/clock.h"
#include "platform/os/fileio.h"
#include "platform/ui/busy_pointer.h"
#include "platform/ui/database_error.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_frame.h"
#include "records/after_add.h"
#include "records/window_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace exchange {

namespace {

const QString kTitle = QStringLiteral("提示信息");
// The first line of a file is its header; lines 2 to 1000 hold the orders read.
constexpr long kFirstOrderLine = 2;
constexpr long kLastOrderLine = 1000;
constexpr long kMostOrders = kLastOrderLine - kFirstOrderLine + 1;

// The database columns the import writes from the file, by their captions, so
// that a value the database refuses is named as the file names it.
const QList<ui::FieldCaption> kFields = {
    {QStringLiteral("Sale.OrderNo"), QStringLiteral("订单编号")},
    {QStringLiteral("Sale.Comments"), QStringLiteral("买家留言")},
    {QStringLiteral("Sale.PayTime"), QStringLiteral("付款时间")},
    {QStringLiteral("Sale.DeliveryNo"), QStringLiteral("物流单号")},
    {QStringLiteral("Sale.PreparedBy"), QStringLiteral("制单人")},
    {QStringLiteral("Client.Alipay"), QStringLiteral("买家支付宝")},
    {QStringLiteral("Client.Address"), QStringLiteral("收货人地址")},
    {QStringLiteral("Client.Tel"), QStringLiteral("联系电话")},
    {QStringLiteral("Client.Phone"), QStringLiteral("联系手机")},
};

// The file's text, or false when its bytes are neither UTF-8 (with or without a
// byte-order mark), UTF-16 with a mark, nor GB18030. GB18030 covers every
// character, so its valid bytes are exactly those that its text encodes back to.
bool decodeOrderFile(const QByteArray& bytes, QString* text) {
    *text = dw::decodeImportText(bytes);
    const bool marked =
        bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (marked)
        return true;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8(bytes); // decoding happens on conversion
    if (!utf8.hasError())
        return true;
    QStringEncoder gb("GB18030", QStringConverter::Flag::Stateless);
    return gb.isValid() && QByteArray(gb(*text)) == bytes;
}

QCheckBox* makeOption(QWidget* parent, const QString& text, int x, int y, int width, int height) {
    auto* box = new QCheckBox(text, parent);
    box->setFont(records::windowFont());
    box->setChecked(true);
    box->setFocusPolicy(Qt::ClickFocus);
    records::placeUnits(box, x, y, width, height);
    // The stand-in face runs a little wider than the one the layout was made
    // for; the option's text must not be cut.
    box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
    return box;
}

} // namespace

w_import_taobao::w_import_taobao(AfterAddListener* mainWindow, QWidget* parent)
    : ui::AnswerDialog({}, parent), m_main(mainWindow) {
    registerImportDefinitions();
    setObjectName(QStringLiteral("w_import_taobao"));
    setWindowTitle(QStringLiteral("导入淘宝记录"));
    setWindowIcon(QApplication::windowIcon());
    ui::setupResponseWindow(this, 3442, 1784);
    records::setBackground(this, palette().color(QPalette::Button));
    setFont(records::windowFont());

    cbx_2 = makeOption(this, QStringLiteral("无进货记录时，自动生成单价为 0 的进货记录"), 855, 104, 1285, 96);
    cbx_2->setObjectName(QStringLiteral("cbx_2"));
    cbx_1 = makeOption(this, QStringLiteral("存在相同记录时覆盖"), 855, 12, 745, 96);
    cbx_1->setObjectName(QStringLiteral("cbx_1"));
    cb_import = records::makeButton(this, QStringLiteral("导入(&I)"), 3008, 64, 375, 104);
    cb_import->setObjectName(QStringLiteral("cb_import"));
    p_1 = new QLabel(this);
    p_1->setObjectName(QStringLiteral("p_1"));
    p_1->setPixmap(QPixmap(QStringLiteral(":/src/taobao_logo.png")));
    p_1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    records::placeUnits(p_1, 55, 40, 640, 140);
    cb_open = records::makeButton(this, QStringLiteral("打开(&O)"), 2551, 64, 375, 104);
    cb_open->setObjectName(QStringLiteral("cb_open"));
    dw_1 = new dw::DataWindow(this);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->SetDataObject(QStringLiteral("d_sale_import"));
    records::placeUnits(dw_1, 18, 220, 3378, 1444);
    // The grid fills the rest of the window: its last pixel row stays inside.
    dw_1->resize(dw_1->width(), std::min(dw_1->height(), height() - dw_1->y()));
    setTabOrder(dw_1, cb_open);
    setTabOrder(cb_open, cb_import);

    connect(cb_open, &QPushButton::clicked, this, [this] { cb_open_clicked(); });
    connect(cb_import, &QPushButton::clicked, this, [this] { cb_import_clicked(); });

    // The open step: the grid can be read and scrolled, never edited.
    dw_1->Modify(QStringLiteral("datawindow.readonly=yes"));
    dw_1->setReadOnly(true);
    dw_1->setFocus();
}

w_import_taobao::~w_import_taobao() = default;

void w_import_taobao::cb_open_clicked() {
    const QString path =
        ui::chooseOpenFile(QStringLiteral("选择文件"), QStringLiteral("CSV文件(*.csv),*.csv"));
    if (path.isEmpty())
        return;
    addFile(path);
}

void w_import_taobao::addFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // A pipe or a device chosen in the dialog is refused, never waited on.
    const os::ReadResult read = os::readWholeFile(path);
    if (!read) {
        ui::MessageBox(kTitle, QStringLiteral("无法读取文件 %1：%2").arg(name, read.reason));
        return;
    }
    const QByteArray& bytes = read.data;
    QString text;
    if (!decodeOrderFile(bytes, &text)) {
        ui::MessageBox(
            kTitle,
            QStringLiteral("文件 %1 的编码无法识别（应为 GBK 或 UTF-8），没有读入任何记录。").arg(name));
        return;
    }
    // The grid reads the file as below; the lines are read here too to know
    // the file's own texts of the typed fields and how many orders it holds.
    const QChar delimiter =
        QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0 ? u',' : u'\t';
    const QList<QStringList> lines = dw::parseDelimited(text, delimiter);
    const long orders = std::max<long>(0, static_cast<long>(lines.size()) - 1);
    // Fields are read by their place: a file whose header does not name the
    // order file's columns there would fill the grid with the wrong fields.
    const QStringList missing = missingOrderColumns(lines.isEmpty() ? QStringList() : lines.front());
    if (!missing.isEmpty()) {
        ui::MessageBox(kTitle,
                       QStringLiteral("文件 %1 不是淘宝订单导出文件，没有读入任何记录。\n表头缺少：%2")
                           .arg(name, missing.join(QStringLiteral("、"))));
        return;
    }

    const long added = dw_1->ImportFile(path, kFirstOrderLine, kLastOrderLine, 1, kOrderFileColumns);
    if (added <= 0)
        return;
    const dw::DataStore& grid = dw_1->store();
    const int amount = grid.columnNumber(QStringLiteral("f_sjzfje")) - 1;
    const int quantity = grid.columnNumber(QStringLiteral("f_zsl")) - 1;
    const int payTime = grid.columnNumber(QStringLiteral("f_fksj")) - 1;
    for (long i = 0; i < added; ++i) {
        const auto line = static_cast<qsizetype>(kFirstOrderLine - 1 + i);
        const QStringList fields = line < lines.size() ? lines[line] : QStringList();
        auto field = [&fields](int index) { return index < fields.size() ? fields[index] : QString(); };
        m_sources.push_back(OrderSource{name, i + 1, field(amount), field(quantity), field(payTime)});
    }
    if (orders > kMostOrders)
        ui::MessageBox(kTitle, QStringLiteral("文件 %1 有 %2 条订单记录，一次最多读入 %3 条：已读入前 %4 条，"
                                              "其余 %5 条请另存为文件后再打开。")
                                   .arg(name)
                                   .arg(orders)
                                   .arg(kMostOrders)
                                   .arg(added)
                                   .arg(orders - added));
}

void w_import_taobao::cb_import_clicked() {
    if (dw_1->RowCount() < 1) {
        ui::MessageBox(kTitle, QStringLiteral("没有可导入的数据!"));
        return;
    }
    OrderImportOptions options;
    options.overwrite = cbx_1->isChecked();
    options.placeholderPurchases = cbx_2->isChecked();
    options.operatorName = gsopname;
    options.today = os::today();
    OrderImportResult result;
    {
        ui::BusyPointer busy;
        result = importOrders(dw_1->store(), m_sources, options);
    }
    if (!result.ok) {
        QString where;
        if (result.failedRow > 0) {
            const auto row = static_cast<std::size_t>(result.failedRow);
            where = row <= m_sources.size() ? QStringLiteral("\n（文件 %1 第 %2 条订单，表格第 %3 行）")
                                                  .arg(m_sources[row - 1].fileName)
                                                  .arg(m_sources[row - 1].order)
                                                  .arg(result.failedRow)
                                            : QStringLiteral("\n（表格第 %1 行）").arg(result.failedRow);
        }
        // A text the code table refuses is named by the file's column it came from.
        QList<ui::FieldCaption> fields = kFields;
        if (!result.codeField.isEmpty())
            fields << ui::FieldCaption{QStringLiteral("DictDetail.DName"), result.codeField}
                   << ui::FieldCaption{QStringLiteral("DictDetail.Referred"), result.codeField};
        ui::MessageBox(kTitle, QStringLiteral("保存数据失败 !") +
                                   ui::readableDatabaseError(result.error, fields) + where);
        return;
    }
    // Orders written again under "覆盖" are counted apart, so that a second
    // import of a file does not read as twice the sales.
    ui::MessageBox(kTitle, QStringLiteral("已导入订单记录：新增 %1 条，更新 %2 条!")
                               .arg(result.imported - result.updated)
                               .arg(result.updated));
    if (m_main)
        m_main->ue_AfterAdd();
    accept();
}

} // namespace exchange
