/*
 * Builds a made-up shop database of a chosen size for benchmarks and for trying the program by
 * hand. shopDatabase keeps one file per sales count and day in a benchmark directory. When the
 * file is missing, it creates the delivered schema in a per-process part file, fills it through
 * fillShopDatabase, then renames it into place. fillShopDatabase seeds Random from the sales count
 * and writes everything in one transaction: the code tables first, then clients, sales and
 * purchases that refer to the code IDs writeCodes hands back. All writes go through one Writer,
 * which keeps only the first error, skips later steps and makes that message the result.
 */
#include "benchmarks/shop_database.h"

#include "app/schema.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace bench {

namespace {

// Counts of the generated code rows. kBuyers also fixes how many Client rows there are, and the
// range of Sale.ClientID (1..10000).
constexpr int kProducts = 2000;
constexpr int kBuyers = 10000;
constexpr int kConsignees = 5000;

/// A small, fixed pseudo-random source, so that every run makes the same shop.
class Random {
public:
    // Xorshift with shifts 13, 7 and 17. A zero seed would stay zero forever, so the seed must be
    // nonzero.
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // n must be positive. The result lies in 0..n-1.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // True when the draw falls in 0..percent-1, so chance(30) holds for 30 values out of 100.
    bool chance(int percent) { return below(100) < percent; }
    /// Small numbers far more often than large ones: a few products and buyers
    /// make most of the sales, as in a real shop.
    int skewed(int n) {
        // u lies in [0, 1) in steps of one millionth, and n·u³ crowds the results toward 0. With n
        // = 2000, u = 0.5 gives 250, so half of all draws fall below 250, while u = 0.9 gives
        // 1458. The min only bounds the result at n-1.
        const double u = static_cast<double>(next() % 1000000) / 1000000.0;
        return std::min(n - 1, static_cast<int>(n * u * u * u));
    }
    template <class T, std::size_t N> const T& pick(const std::array<T, N>& a) { return a[below(int(N))]; }

private:
    std::uint64_t m_state;
};

// Word lists that the generator combines into names, addresses and remarks. Only their sizes and
// positions shape the data, since each is indexed by a counter or drawn through pick.
const std::array<const char*, 12> kBrands = {"禾曜", "山谷", "晨光", "绿源", "恒丰", "佳禾",
                                             "云岭", "北疆", "海韵", "南山", "金穗", "田园"};
const std::array<const char*, 20> kGoods = {"红枣",   "核桃", "枸杞", "葡萄干", "杏仁", "腰果", "开心果",
                                            "黑木耳", "香菇", "银耳", "莲子",   "桂圆", "蜂蜜", "茶叶",
                                            "小米",   "燕麦", "红豆", "绿豆",   "花生", "芝麻"};
const std::array<const char*, 6> kSpecs = {"250g", "500g", "1kg", "2.5kg", "礼盒装", "散装"};
const std::array<const char*, 5> kGrades = {"特级", "一级", "精选", "家庭装", "新货"};
const std::array<const char*, 30> kSurnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                               "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗",
                                               "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹"};
const std::array<const char*, 24> kGiven = {"伟", "芳", "娜",   "秀英", "敏", "静", "丽",   "强",
                                            "磊", "军", "洋",   "勇",   "艳", "杰", "娟",   "涛",
                                            "明", "超", "秀兰", "霞",   "平", "刚", "桂英", "晓燕"};
const std::array<const char*, 12> kNicks = {"快乐的鱼", "小猫咪",   "阳光男孩", "蓝色天空", "追梦人", "微笑",
                                            "青青草",   "风中的云", "甜甜圈",   "lucky",    "sunny",  "tb"};
const std::array<const char*, 16> kCities = {
    "北京市朝阳区",       "上海市浦东新区",     "广东省广州市天河区", "广东省深圳市南山区",
    "浙江省杭州市西湖区", "江苏省南京市鼓楼区", "四川省成都市武侯区", "湖北省武汉市洪山区",
    "陕西省西安市雁塔区", "山东省济南市历下区", "河南省郑州市金水区", "湖南省长沙市岳麓区",
    "福建省厦门市思明区", "天津市南开区",       "重庆市渝北区",       "辽宁省沈阳市和平区"};
const std::array<const char*, 10> kRoads = {"人民路", "解放路", "中山路", "建设路", "和平路",
                                            "新华路", "文化路", "长江路", "黄河路", "学府路"};
const std::array<const char*, 10> kMessages = {
    "请尽快发货，谢谢！",       "麻烦帮忙挑大一点的",   "送人的，请不要放价格单", "周末不在家，请工作日送达",
    "请用顺丰发货，运费我补",   "上次买的很好吃，回购", "包装结实一点，怕压坏",   "能否多送一包试吃装？",
    "收货地址写详细了，请核对", "请在箱子上写易碎"};
// The order is relied on by writeSales: index 0 is the common status, index 4 leaves PayTime NULL,
// and indexes 0 and 1 get a delivery number and carrier.
const std::array<const char*, 5> kStatuses = {"交易成功", "卖家已发货", "等待卖家发货", "交易关闭",
                                              "等待买家付款"};
const std::array<const char*, 3> kShipping = {"快递", "EMS", "平邮"};
const std::array<const char*, 6> kCarriers = {"圆通速递", "申通E物流", "中通快递",
                                              "韵达快递", "顺丰速运",  "EMS"};
const std::array<const char*, 5> kSaleRemarks = {"加急", "赠品", "补发", "换货", "批发"};
const std::array<const char*, 4> kPurchaseRemarks = {"月结", "现金", "样品", "退货换新"};

QString text(const char* s) {
    return QString::fromUtf8(s);
}

/// The statements of one fill, each stepped with its values bound.
class Writer {
public:
    // Every statement prepared here is finalized by the destructor. fillShopDatabase therefore
    // scopes the Writer so that it dies before sqlite3_close.
    explicit Writer(sqlite3* db) : m_db(db) {}
    ~Writer() {
        for (sqlite3_stmt* st : m_statements)
            sqlite3_finalize(st);
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            return fail(sql), nullptr;
        m_statements.push_back(st);
        return st;
    }
    void bind(sqlite3_stmt* st, int i, const QString& v) {
        const QByteArray utf8 = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, because utf8 is freed when bind returns.
        sqlite3_bind_text(st, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(sqlite3_stmt* st, int i, long long v) { sqlite3_bind_int64(st, i, v); }
    void bind(sqlite3_stmt* st, int i, double v) { sqlite3_bind_double(st, i, v); }
    void bindNull(sqlite3_stmt* st, int i) { sqlite3_bind_null(st, i); }
    // Once an error is kept, no further rows are written. The reset lets the statement be stepped
    // again with new values. Bindings survive a reset, so each loop rebinds every parameter for
    // each row.
    void step(sqlite3_stmt* st) {
        if (!m_error.empty())
            return;
        if (sqlite3_step(st) != SQLITE_DONE)
            fail(sqlite3_sql(st));
        sqlite3_reset(st);
    }
    void exec(const char* sql) {
        if (m_error.empty() && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    const std::string& error() const { return m_error; }

private:
    // Only the first failure is kept, so the message names the statement that started the trouble.
    void fail(const char* sql) {
        if (m_error.empty())
            m_error = std::string(sql) + ": " + sqlite3_errmsg(m_db);
    }
    sqlite3* m_db;
    std::vector<sqlite3_stmt*> m_statements;
    std::string m_error;
};

// The DictDetail IDs of each class, in the order the rows were written. The generators index into
// these vectors.
struct Codes {
    std::vector<long long> products, buyers, consignees, statuses, shipping, carriers, saleRemarks, suppliers,
        purchaseRemarks;
};

/// Writes the code tables and answers the IDs of each class's rows.
Codes writeCodes(Writer& w, Random& random) {
    Codes codes;
    sqlite3_stmt* st =
        w.prepare("INSERT INTO DictDetail (Class, DCode, DName, DZJM, Referred) VALUES (?, ?, ?, ?, ?)");
    if (!st)
        return codes;
    // The IDs are counted here, not read back. They match the rows only when the new rows take
    // consecutive IDs after 1.
    long long id = 1; // the delivered "All" row
    auto add = [&](const char* cls, int code, const QString& name, const QString& mnemonic,
                   const QString& shortName, std::vector<long long>& ids) {
        w.bind(st, 1, text(cls));
        w.bind(st, 2, static_cast<long long>(code));
        w.bind(st, 3, name);
        w.bind(st, 4, mnemonic);
        w.bind(st, 5, shortName);
        w.step(st);
        ids.push_back(++id);
    };
    // The good cycles every product, the brand changes every 20 products, the spec every 240, and
    // the grade cycles every 5. For example, i = 245 takes good 5, brand 0, spec 1, grade 0 and
    // the number 246.
    for (int i = 0; i < kProducts; ++i) {
        const char* good = kGoods[i % kGoods.size()];
        const QString name =
            QStringLiteral("%1 %2 %3 %4 %5号")
                .arg(text(kBrands[(i / 20) % kBrands.size()]), text(good),
                     text(kSpecs[(i / 240) % kSpecs.size()]), text(kGrades[i % kGrades.size()]))
                .arg(i + 1);
        // Most products carry a short name for the charts; some were never given one.
        const QString shortName = i % 50 == 49 ? QString() : (text(good) + QString::number(i + 1)).left(10);
        // Because i % 50 == 49 leaves the short name empty, 40 of the 2,000 products have none.
        add("pname", i + 1, name, QStringLiteral("SP%1").arg(i + 1), shortName, codes.products);
    }
    for (int i = 0; i < kBuyers; ++i) {
        // Member names are distinct: the marketplace gives each buyer one.
        const QString member = i % 3 == 0
                                   ? QStringLiteral("tb%1").arg(20000000 + i * 7919 % 9999999)
                                   : QStringLiteral("%1%2").arg(text(kNicks[i % kNicks.size()])).arg(i + 1);
        add("username", i + 1, member, QString(), QString(), codes.buyers);
    }
    for (int i = 0; i < kConsignees; ++i) {
        // The surname cycles every 30 consignees and the given name every 30·24 = 720. Past the
        // first 720, the index is appended, so i = 725 gets surname 5, given name 0 and "725".
        const QString name = text(kSurnames[i % kSurnames.size()]) +
                             text(kGiven[(i / kSurnames.size()) % kGiven.size()]) +
                             (i < int(kSurnames.size() * kGiven.size()) ? QString() : QString::number(i));
        add("consignee", i + 1, name, QString(), QString(), codes.consignees);
    }
    // Codes of each class run 1, 2, ... in list order.
    auto addAll = [&](const char* cls, const auto& names, std::vector<long long>& ids) {
        int code = 0;
        for (const char* name : names)
            add(cls, ++code, text(name), QString(), QString(), ids);
    };
    addAll("status", kStatuses, codes.statuses);
    addAll("shippingmethod", kShipping, codes.shipping);
    addAll("deliverycmp", kCarriers, codes.carriers);
    addAll("remark", kSaleRemarks, codes.saleRemarks);
    for (int i = 0; i < 50; ++i)
        add("supplier", i + 1,
            QStringLiteral("%1%2商贸有限公司").arg(text(kCities[i % kCities.size()]).left(2)).arg(i + 1),
            QString(), QString(), codes.suppliers);
    addAll("remark", kPurchaseRemarks, codes.purchaseRemarks);
    (void)random;
    return codes;
}

QString phone(Random& random) {
    static const std::array<const char*, 8> prefixes = {"138", "139", "137", "150",
                                                        "186", "158", "135", "189"};
    // The 8 digits are zero-padded, so 4521 becomes 00004521 after the prefix.
    return text(random.pick(prefixes)) +
           QStringLiteral("%1").arg(random.below(100000000), 8, 10, QLatin1Char('0'));
}

void writeClients(Writer& w, Random& random, const Codes& codes) {
    sqlite3_stmt* st =
        w.prepare("INSERT INTO Client (ID, ClientClass, Username, Alipay, Consignee, Address, Tel, "
                  "Phone, ClientRemark, QQ, Email) VALUES (?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!st)
        return;
    for (int i = 0; i < kBuyers; ++i) {
        w.bind(st, 1, static_cast<long long>(i + 1));
        // The Client's Username holds the buyer's DictDetail ID as text, and Consignee holds a
        // random consignee's ID.
        w.bind(st, 2, QString::number(codes.buyers[i]));
        w.bind(st, 3, QStringLiteral("buyer%1@example.com").arg(i + 1));
        w.bind(st, 4, QString::number(codes.consignees[random.below(kConsignees)]));
        w.bind(st, 5,
               QStringLiteral("%1%2%3号%4栋%5室")
                   .arg(text(random.pick(kCities)), text(random.pick(kRoads)))
                   .arg(random.below(999) + 1)
                   .arg(random.below(30) + 1)
                   .arg(random.below(2800) + 101));
        if (random.chance(20))
            w.bind(
                st, 6,
                QStringLiteral("0%1-%2").arg(random.below(900) + 100).arg(random.below(90000000) + 10000000));
        else
            w.bind(st, 6, QString());
        w.bind(st, 7, phone(random));
        w.bind(st, 8, random.chance(5) ? QStringLiteral("老客户") : QString());
        w.bind(st, 9, random.chance(30) ? QString::number(100000 + random.below(900000000)) : QString());
        w.bind(st, 10, random.chance(30) ? QStringLiteral("user%1@example.com").arg(i + 1) : QString());
        w.step(st);
    }
}

// One fixed, zero-padded format, so comparing the text orders times correctly, as the range
// filters on PayTime rely on.
QString canonical(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void writeSales(Writer& w, Random& random, const Codes& codes, long sales, const QDate& first,
                const QDate& last, const std::vector<double>& basePrice) {
    sqlite3_stmt* st =
        w.prepare("INSERT INTO Sale (ID, OrderNo, ClientID, Amount, Status, Comments, ShippingMethod, "
                  "OrderTime, PayTime, "
                  "PName, Qty, Price, DeliveryNo, DeliveryCmp, isPhoneOrder, PreparedBy, Remark) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Admin', ?)");
    if (!st)
        return;
    // The span runs from midnight of the first day to 10:00 of the last, in UTC. Over about five
    // years that is roughly 157.8 million seconds.
    const QDateTime start(first, QTime(0, 0), Qt::UTC);
    // The shop closes its books at noon of the last day, so no time lies ahead of the clock.
    const qint64 span = start.secsTo(QDateTime(last, QTime(10, 0), Qt::UTC));
    long long order = 1234567890123LL;
    for (long i = 0; i < sales; ++i) {
        // Sales are entered in time order, the last ones on the last day.
        const qint64 at = span * i / sales + random.below(int(std::max<qint64>(1, span / sales)));
        const QDateTime orderTime = start.addSecs(at);
        const int product = random.skewed(kProducts);
        const int qty = 1 + random.skewed(5);
        const double price = basePrice[product];
        // Index 0 comes out 80% + 20%/5 = 84% of the time, and each other status 4%.
        const int status = random.below(100) < 80 ? 0 : random.below(int(kStatuses.size()));
        // Order numbers rise by 1 to 97 each sale, so they are distinct and increasing.
        order += 1 + random.below(97);
        w.bind(st, 1, static_cast<long long>(i + 1));
        w.bind(st, 2, QString::number(order));
        w.bind(st, 3, static_cast<long long>(random.skewed(kBuyers) + 1));
        w.bind(st, 4, price * qty);
        w.bind(st, 5, QString::number(codes.statuses[status]));
        w.bind(st, 6, random.chance(30) ? text(random.pick(kMessages)) : QString());
        w.bind(st, 7, QString::number(codes.shipping[random.skewed(int(kShipping.size()))]));
        w.bind(st, 8, canonical(orderTime));
        // An order not paid yet has no pay time.
        if (status == 4)
            w.bindNull(st, 9);
        else
            w.bind(st, 9, canonical(orderTime.addSecs(30 + random.below(3600))));
        w.bind(st, 10, codes.products[product]);
        w.bind(st, 11, static_cast<double>(qty));
        w.bind(st, 12, price);
        // Shipped statuses get a 12-character delivery number: one digit from 1 to 9, then 11
        // zero-padded digits.
        if (status <= 1)
            w.bind(st, 13,
                   QStringLiteral("%1%2")
                       .arg(random.below(9) + 1)
                       .arg(random.below(1000000000), 11, 10, QLatin1Char('0')));
        else
            w.bind(st, 13, QString());
        w.bind(st, 14,
               status <= 1 ? QString::number(codes.carriers[random.below(int(kCarriers.size()))])
                           : QString());
        w.bind(st, 15, random.chance(60) ? QStringLiteral("1") : QStringLiteral("0"));
        w.bind(st, 16,
               random.chance(5) ? QString::number(codes.saleRemarks[random.below(int(kSaleRemarks.size()))])
                                : QString());
        w.step(st);
    }
}

void writePurchases(Writer& w, Random& random, const Codes& codes, long purchases, const QDate& first,
                    const QDate& last, const std::vector<double>& basePrice) {
    sqlite3_stmt* st =
        w.prepare("INSERT INTO Purchase (ID, DealTime, PName, Qty, Price, Amount, IsPay, Supplier, "
                  "PreparedBy, Remark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Admin', ?)");
    if (!st)
        return;
    // Inclusive count of days, so the last day can receive purchases too.
    const qint64 days = first.daysTo(last) + 1;
    for (long i = 0; i < purchases; ++i) {
        // Every product is bought at least once, so the stock list holds them all.
        const int product = i < kProducts ? int(i) : random.skewed(kProducts);
        const QDate day = first.addDays(i < kProducts ? 0 : days * i / purchases);
        const double qty = 10 * (1 + random.below(20));
        // Cost is 60% of the base price, rounded to cents: 12.34 gives 740.4, which rounds to 740,
        // so 7.40.
        const double price = std::round(basePrice[product] * 60) / 100;
        w.bind(st, 1, static_cast<long long>(i + 1));
        w.bind(st, 2, day.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        w.bind(st, 3, codes.products[product]);
        w.bind(st, 4, qty);
        w.bind(st, 5, price);
        w.bind(st, 6, qty * price);
        w.bind(st, 7, random.chance(90) ? QStringLiteral("1") : QStringLiteral("0"));
        w.bind(st, 8, QString::number(codes.suppliers[random.below(int(codes.suppliers.size()))]));
        w.bind(st, 9,
               random.chance(10)
                   ? QString::number(codes.purchaseRemarks[random.below(int(codes.purchaseRemarks.size()))])
                   : QString());
        w.step(st);
    }
}

} // namespace

// An unset, non-numeric, zero or negative value falls back to 100,000 sales.
long shopSales() {
    const char* env = std::getenv("KORVANE_SHOP_SALES");
    const long sales = env ? std::atol(env) : 0;
    return sales > 0 ? sales : 100000;
}

bool fillShopDatabase(const std::string& path, long sales, std::string* error) {
    sqlite3* db = nullptr;
    // The file is opened without SQLITE_OPEN_CREATE, so it must already exist with its schema, as
    // createDeliveredDatabase makes it.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return false;
    }
    {
        Writer w(db);
        // The seed depends on the sales count, so each size gets its own repeatable shop. The
        // dates still depend on today.
        Random random(0x5eed5a1e5ULL + static_cast<std::uint64_t>(sales));
        const QDate last = QDate::currentDate();
        const QDate first = last.addYears(-5).addDays(1);
        w.exec("BEGIN");
        const Codes codes = writeCodes(w, random);
        std::vector<double> basePrice(kProducts);
        for (int i = 0; i < kProducts; ++i)
            basePrice[i] = (990 + random.below(40000)) / 100.0;
        // Clients, sales and purchases need the code IDs, so they are skipped once writing the
        // codes has failed.
        if (w.error().empty()) {
            writeClients(w, random, codes);
            writeSales(w, random, codes, sales, first, last, basePrice);
            // Purchases are a fifth of the sales, so 100,000 sales bring 20,000 purchases.
            writePurchases(w, random, codes, sales / 5, first, last, basePrice);
        }
        // After an error this exec is skipped. Closing the connection with the transaction still
        // open then rolls back every row.
        w.exec("COMMIT");
        *error = w.error();
    }
    sqlite3_close(db);
    return error->empty();
}

// The file name carries the sales count and today's date. Runs on the same day share one file, and
// the next day builds a new one whose dates end on that day.
std::string shopDatabase(long sales) {
    const char* env = std::getenv("KORVANE_BENCH_DIR");
    const QString dir = env && *env ? QString::fromLocal8Bit(env) : QStringLiteral("/tmp/korvane-bench");
    QDir().mkpath(dir);
    const QString path = QStringLiteral("%1/shop-%2-%3.wdf")
                             .arg(dir)
                             .arg(sales)
                             .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    if (QFile::exists(path))
        return path.toStdString();
    // Made under a name of its own and renamed when whole, so that two
    // benchmarks starting together never read a half-filled shop.
    const QString partial = QStringLiteral("%1.%2.part").arg(path).arg(getpid());
    QFile::remove(partial);
    QString why;
    std::string error;
    if (!createDeliveredDatabase(partial, &why)) {
        std::fprintf(stderr, "shop database: %s\n", qPrintable(why));
        std::abort();
    }
    std::fprintf(stderr, "making the shop database of %ld sales at %s ...\n", sales, qPrintable(path));
    if (!fillShopDatabase(partial.toStdString(), sales, &error)) {
        std::fprintf(stderr, "shop database: %s\n", error.c_str());
        QFile::remove(partial);
        std::abort();
    }
    // QFile::rename does not overwrite an existing file, so a failure here leaves the other run's
    // finished file in place and drops this one.
    if (!QFile::rename(partial, path)) {
        // Another run finished the same file first.
        QFile::remove(partial);
    }
    return path.toStdString();
}

} // namespace bench
