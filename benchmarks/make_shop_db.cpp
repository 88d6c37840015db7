// Makes a shop database for trying the program by hand at a real shop's size:
//   korvane_make_shop_db <sales> <new file>
// e.g. korvane_make_shop_db 100000 data/dat/korvane.wdf (with no data file there yet).

#include "app/schema.h"
#include "benchmarks/shop_database.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3 || std::atol(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: %s <sales> <new file>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    QString why;
    if (!createDeliveredDatabase(path, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    std::string error;
    if (!bench::fillShopDatabase(path.toStdString(), std::atol(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
