#include "records/gf_checkvalue.h"

#include "app/globals.h"
#include "platform/dw/datastore.h"
#include "platform/sql/transaction.h"
#include "platform/text/runtime.h"
#include "records/code_classes.h"

#include <cmath>
#include <cstdint>

namespace records {

namespace {

/// A picked number as the ID it stands for: a whole number as such; a number
/// with a fraction stays a fraction, so that it matches no row.
Value pickedId(const QString& value) {
    const double d = rt::Dec(value);
    if (d != std::floor(d))
        return Value(d);
    return Value(static_cast<std::int64_t>(rt::Long(value)));
}

/// Reads the pick-list of `pdw`'s column `pclass` again, when it has one.
void refreshPickList(dw::DataStore* pdw, const QString& pclass) {
    if (!pdw || pdw->columnNumber(pclass) == 0)
        return;
    dw::DataStore* child = nullptr;
    if (pdw->GetChild(pclass, child) != 1 || !child)
        return;
    child->SetTransObject(sqlca);
    child->Retrieve(pclass);
}

} // namespace

QString gf_checkvalue(dw::DataStore* pdw, const QString& pclass, const QString& pname, CodeValue kind) {
    if (pname.isEmpty())
        return QStringLiteral("");

    if (kind == CodeValue::Picked && rt::IsNumber(pname)) {
        std::int64_t id = 0;
        if (sqlca.SelectInto(QStringLiteral("SELECT ID FROM DictDetail WHERE Class = ? AND ID = ?"),
                             {pclass, pickedId(pname)}, id) != 0)
            return QStringLiteral("");
        return rt::String(id);
    }

    // A name the class holds answers its row (the first one, should it hold it twice).
    SqlResult found;
    if (sqlca.Select(QStringLiteral("SELECT ID FROM DictDetail WHERE Class = ? AND DName = ? "
                                    "ORDER BY ID LIMIT 1"),
                     {pclass, pname}, found) != 0)
        return QStringLiteral("");
    if (!found.rows.empty())
        return rt::String(found.rows.front().front().toLong());

    // A new name takes the class's largest code plus one (1 for an empty class
    // or one holding only codes below 1), read by the insert itself; its ID
    // comes from the insert.
    const QString sreferred = pclass == QLatin1String("pname") ? rt::Right(pname, 5) : QStringLiteral("");
    if (sqlca.Execute(QStringLiteral("INSERT INTO DictDetail (Class, DCode, DName, Referred) VALUES (?, "
                                     "(SELECT max(coalesce(max(DCode), 0), 0) + 1 FROM DictDetail "
                                     "WHERE Class = ?), ?, ?)"),
                      {pclass, pclass, pname, sreferred}) != 0)
        return QStringLiteral("");
    const std::int64_t lid = sqlca.LastInsertId();
    refreshPickList(pdw, pclass);
    return rt::String(lid);
}

QString codeFailureReason(const QString& pclass, const QString& pname) {
    if (sqlca.SQLCode == -1)
        return sqlca.SQLErrText;
    return QStringLiteral("类别 %1 没有编号为 %2 的代码").arg(codeClassCaption(pclass), pname);
}

} // namespace records
