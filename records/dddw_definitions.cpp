/*
 * Builds the three shared pick-list definitions from one read-only grid template, each only once
 * on first use, and adds them to the definition registry. The two code-table lists take the class
 * as their sClass argument; the operator list takes no argument.
 */
#include "records/dddw_definitions.h"

#include "platform/dw/columns.h"

namespace records {

namespace {

// Odd rows light grey-blue, even rows white.
const QString kRowColor = QStringLiteral("if(mod(getrow(),2) = 1,rgb(243,244,248),rgb(255,255,255))");

/// A column on a pick-list's line: x and width given, 4 units down a line 64 high.
constexpr QRect onLine(int x, int width) {
    // Every visible column sits on the same 64-high line, so a 72-unit detail band leaves 4 units
    // above it and 4 below.
    return {x, 4, width, 64};
}

/// The pick-list's key column, read and kept but never shown.
dw::Column hiddenKey(const char* name, const char* dbName) {
    // Width 0 at x 0 means the key takes no room on the line, even before it is hidden.
    dw::Column c = dw::column(name, dw::ColumnType::Long, 0, dbName, onLine(0, 0));
    c.key = true;
    c.visible = false;
    return c;
}

// Only the common look is set here; each maker below adds its own SELECT, arguments and columns.
dw::DataWindowDefinition pickList(const char* name) {
    dw::DataWindowDefinition d;
    d.name = QString::fromLatin1(name);
    d.presentation = dw::Presentation::Grid;
    d.headerHeight = 0; // dropped lists show no header line
    d.detailHeight = 72;
    d.rowColorExpr = kRowColor;
    d.readOnly = true;
    return d;
}

dw::DataWindowDefinition makeDict() {
    dw::DataWindowDefinition d = pickList("d_dddw_dict");
    d.select = QStringLiteral("SELECT DictDetail.ID, DictDetail.DCode, DictDetail.DName FROM DictDetail "
                              "WHERE DictDetail.Class = :sClass ORDER BY DictDetail.DCode ASC");
    // The class is bound as text, so an argument of "supplier" selects the rows of that class.
    d.arguments = {{QStringLiteral("sClass"), dw::ColumnType::Char}};
    // The name fills the line; the code stands to its right, beyond a drop-down
    // no wider than its column.
    d.columns = {hiddenKey("id", "DictDetail.ID"),
                 dw::column("dcode", dw::ColumnType::Long, 0, "DictDetail.DCode", onLine(2414, 274)),
                 dw::column("dname", dw::ColumnType::Char, 50, "DictDetail.DName", onLine(9, 2391))};
    return d;
}

dw::DataWindowDefinition makeDictAll() {
    dw::DataWindowDefinition d = pickList("d_dddw_dict_all");
    d.select = QStringLiteral("SELECT DictDetail.ID, DictDetail.Class, DictDetail.DCode, DictDetail.DName, "
                              "DictDetail.DZJM FROM DictDetail WHERE DictDetail.Class = :sClass OR "
                              "DictDetail.Class = 'All' ORDER BY DictDetail.DCode ASC");
    d.arguments = {{QStringLiteral("sClass"), dw::ColumnType::Char}};
    // Class and DZJM are read with each row but kept off the line, which shows only the name and
    // the code, as in d_dddw_dict.
    dw::Column cls = dw::column("class", dw::ColumnType::Char, 20, "DictDetail.Class", onLine(0, 0));
    cls.visible = false;
    dw::Column dzjm = dw::column("dzjm", dw::ColumnType::Char, 20, "DictDetail.DZJM", onLine(0, 0));
    dzjm.visible = false;
    d.columns = {hiddenKey("id", "DictDetail.ID"), cls,
                 dw::column("dcode", dw::ColumnType::Long, 0, "DictDetail.DCode", onLine(2414, 274)),
                 dw::column("dname", dw::ColumnType::Char, 30, "DictDetail.DName", onLine(9, 2391)), dzjm};
    return d;
}

dw::DataWindowDefinition makeOperator() {
    dw::DataWindowDefinition d = pickList("d_dddw_operator");
    // Operators come highest Flag first; the flag column is read but hidden, and no argument is
    // needed.
    d.select = QStringLiteral("SELECT Operators.ID, Operators.OpName, Operators.Flag FROM Operators "
                              "ORDER BY Operators.Flag DESC");
    dw::Column flag = dw::column("flag", dw::ColumnType::Char, 1, "Operators.Flag", onLine(0, 0));
    flag.visible = false;
    d.columns = {hiddenKey("id", "Operators.ID"),
                 dw::column("opname", dw::ColumnType::Char, 50, "Operators.OpName", onLine(9, 2391)), flag};
    return d;
}

} // namespace

const dw::DataWindowDefinition& d_dddw_dict() {
    // The definition is a function-local static, so it is built on the first call, only once even
    // with concurrent callers, and the same object is returned after that.
    static const dw::DataWindowDefinition d = makeDict();
    return d;
}

const dw::DataWindowDefinition& d_dddw_dict_all() {
    static const dw::DataWindowDefinition d = makeDictAll();
    return d;
}

const dw::DataWindowDefinition& d_dddw_operator() {
    static const dw::DataWindowDefinition d = makeOperator();
    return d;
}

// Each add receives the same static object, which its accessor builds if no earlier call has built
// it.
void registerDddwDefinitions() {
    dw::DefinitionRegistry& registry = dw::DefinitionRegistry::instance();
    registry.add(d_dddw_dict());
    registry.add(d_dddw_dict_all());
    registry.add(d_dddw_operator());
}

} // namespace records
