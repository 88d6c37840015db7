#include "records/dddw_definitions.h"

namespace records {

namespace {

// Odd rows light grey-blue, even rows white.
const QString kRowColor = QStringLiteral("if(mod(getrow(),2) = 1,rgb(243,244,248),rgb(255,255,255))");

dw::Column column(const char* name, dw::ColumnType type, int size, const char* dbName, int x, int width,
                  bool key = false) {
    dw::Column c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.size = size;
    c.dbName = QString::fromLatin1(dbName);
    c.key = key;
    c.x = x;
    c.width = width;
    c.height = 64;
    c.y = 4;
    c.format = QStringLiteral("[general]");
    return c;
}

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
    d.arguments = {{QStringLiteral("sClass"), dw::ColumnType::Char}};
    // The name fills the line; the code stands to its right, beyond a drop-down
    // no wider than its column.
    dw::Column id = column("id", dw::ColumnType::Long, 0, "DictDetail.ID", 0, 0, true);
    id.visible = false;
    d.columns = {id, column("dcode", dw::ColumnType::Long, 0, "DictDetail.DCode", 2414, 274),
                 column("dname", dw::ColumnType::Char, 50, "DictDetail.DName", 9, 2391)};
    return d;
}

dw::DataWindowDefinition makeDictAll() {
    dw::DataWindowDefinition d = pickList("d_dddw_dict_all");
    d.select = QStringLiteral("SELECT DictDetail.ID, DictDetail.Class, DictDetail.DCode, DictDetail.DName, "
                              "DictDetail.DZJM FROM DictDetail WHERE DictDetail.Class = :sClass OR "
                              "DictDetail.Class = 'All' ORDER BY DictDetail.DCode ASC");
    d.arguments = {{QStringLiteral("sClass"), dw::ColumnType::Char}};
    dw::Column id = column("id", dw::ColumnType::Long, 0, "DictDetail.ID", 0, 0, true);
    id.visible = false;
    dw::Column cls = column("class", dw::ColumnType::Char, 20, "DictDetail.Class", 0, 0);
    cls.visible = false;
    dw::Column dzjm = column("dzjm", dw::ColumnType::Char, 20, "DictDetail.DZJM", 0, 0);
    dzjm.visible = false;
    d.columns = {id, cls, column("dcode", dw::ColumnType::Long, 0, "DictDetail.DCode", 2414, 274),
                 column("dname", dw::ColumnType::Char, 30, "DictDetail.DName", 9, 2391), dzjm};
    return d;
}

dw::DataWindowDefinition makeOperator() {
    dw::DataWindowDefinition d = pickList("d_dddw_operator");
    d.select = QStringLiteral("SELECT Operators.ID, Operators.OpName, Operators.Flag FROM Operators "
                              "ORDER BY Operators.Flag DESC");
    dw::Column id = column("id", dw::ColumnType::Long, 0, "Operators.ID", 0, 0, true);
    id.visible = false;
    dw::Column flag = column("flag", dw::ColumnType::Char, 1, "Operators.Flag", 0, 0);
    flag.visible = false;
    d.columns = {id, column("opname", dw::ColumnType::Char, 50, "Operators.OpName", 9, 2391), flag};
    return d;
}

} // namespace

const dw::DataWindowDefinition& d_dddw_dict() {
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

void registerDddwDefinitions() {
    dw::DefinitionRegistry& registry = dw::DefinitionRegistry::instance();
    registry.add(d_dddw_dict());
    registry.add(d_dddw_dict_all());
    registry.add(d_dddw_operator());
}

} // namespace records
