// One run of the program's data-file life, for the crash tests: the real start
// (single instance, login window: data file prepared, unwrapped and connected),
// one committed write, and the real close step (disconnect and wrap). It runs
// in the start-up directory it is started in and reports each stage on stdout,
// so that a test that kills it knows how far it came:
//   started state=<CN> form=<form> leftovers=<n> rows=<name,name,...>
//   committed <name>
//   closed state=<CN> form=<form>
//   message <text>           for every message box the run shows
// The one argument names the row the run writes (an operator "crash-<arg>").
#include "access/w_login.h"
#include "app/datafile.h"
#include "app/globals.h"
#include "app/korvane.h"
#include "platform/sql/transaction.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

/// Answers every box with OK and reports its text.
class ReportedMessages : public ui::MessageService {
public:
    int show(const QString&, const QString& text, ui::Icon, ui::Buttons, int) override {
        say(QStringLiteral("message ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return 1;
    }
};

QString formName(DataFileForm form) {
    switch (form) {
    case DataFileForm::Plain:
        return QStringLiteral("plain");
    case DataFileForm::Wrapped:
        return QStringLiteral("wrapped");
    case DataFileForm::Unknown:
        return QStringLiteral("unknown");
    case DataFileForm::Unreadable:
        break;
    }
    return QStringLiteral("unreadable");
}

QString stateAndForm(const QString& app) {
    return QStringLiteral("state=%1 form=%2")
        .arg(f_readstate(f_statefilepath(gscurdir, app)),
             formName(f_datafileform(f_datafilepath(gscurdir, app))));
}

int leftoverCopies(const QString& app) {
    int n = 0;
    for (const QString& folder : {gscurdir, gscurdir + QStringLiteral("dat")}) {
        n += QDir(folder)
                 .entryList({QStringLiteral(".") + app + QStringLiteral(".*")}, QDir::Files | QDir::Hidden)
                 .size();
    }
    return n;
}

QString crashRows() {
    SqlResult result;
    if (sqlca.Select(QStringLiteral("SELECT OpName FROM Operators WHERE OpName LIKE 'crash-%' ORDER BY ID"),
                     {}, result) != 0)
        return QStringLiteral("<error %1>").arg(sqlca.SQLErrText);
    QStringList names;
    for (const auto& row : result.rows)
        names << row.front().toText();
    sqlca.Commit();
    return names.join(QLatin1Char(','));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (argc < 2)
        return 64;
    const QString name = QStringLiteral("crash-") + QString::fromLocal8Bit(argv[1]);
    ReportedMessages messages;
    ui::setMessageService(&messages);
    setLoginWindowFactory(&makeLoginWindow);

    korvane app;
    app.create();
    if (!app.open()) {
        say(QStringLiteral("ended"));
        app.destroy();
        return 2;
    }
    if (!gbconnect) {
        say(QStringLiteral("not connected"));
        app.close();
        app.destroy();
        return 3;
    }
    say(QStringLiteral("started %1 leftovers=%2 rows=%3")
            .arg(stateAndForm(app.appname))
            .arg(leftoverCopies(app.appname))
            .arg(crashRows()));

    if (sqlca.Execute(QStringLiteral("INSERT INTO Operators (OpName, AutoLogin, Flag) VALUES (?, 0, '1')"),
                      {name}) != 0 ||
        sqlca.Commit() != 0) {
        say(QStringLiteral("write failed ") + sqlca.SQLErrText);
        return 4;
    }
    say(QStringLiteral("committed ") + name);

    if (QWidget* login = w_login::current())
        login->close();
    app.close();
    say(QStringLiteral("closed ") + stateAndForm(app.appname));
    app.destroy();
    ui::setMessageService(nullptr);
    return 0;
}
