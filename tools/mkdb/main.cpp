// korvane_mkdb OUTPUT: writes the delivered database to OUTPUT. The database is
// built beside OUTPUT under a temporary name and renamed over it, so a failed
// build never leaves a half-written database in its place.

#include "app/schema.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: korvane_mkdb OUTPUT\n");
        return 2;
    }
    const QString output = args.at(1);
    const QString building = output + QStringLiteral(".building");
    QFile::remove(building);
    QString error;
    if (!createDeliveredDatabase(building, &error)) {
        std::fprintf(stderr, "korvane_mkdb: %s\n", qPrintable(error));
        return 1;
    }
    QFile::remove(output);
    if (!QFile::rename(building, output)) {
        std::fprintf(stderr, "korvane_mkdb: cannot move %s to %s\n", qPrintable(building),
                     qPrintable(output));
        QFile::remove(building);
        return 1;
    }
    return 0;
}
