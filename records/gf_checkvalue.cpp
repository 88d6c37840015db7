#include "records/gf_checkvalue.h"

#include "platform/dw/datastore.h"
#include "platform/sql/transaction.h"
#include "platform/text/runtime.h"

#include <cmath>
#include <cstdint>

namespace records {

namespace {

// The whole number a picked value stands for; false when it is no whole number.
bool wholeNumber(const QString& value, std::int64_t* out) {
    if (!rt::IsNumber(value))
        return false;
    const double d = rt::Dec(value);
    if (d != std::floor(d))
        return false;
    *out = rt::Long(value);
    return true;
}

CodeLookup byId(Transaction& trans, const QString& pclass, const QString& value, std::int64_t id) {
    std::int64_t found = 0;
    const long rc = trans.SelectInto(QStringLiteral("SELECT ID FROM DictDetail WHERE Class = ? AND ID = ?"),
                                     {pclass, id}, found);
    if (rc == 0)
        return {rt::String(found), {}};
    if (rc < 0)
        return {{}, trans.SQLErrText};
    return {{}, QStringLiteral("类别 %1 没有编号为 %2 的代码").arg(pclass, value)};
}

void refreshPickList(Transaction& trans, dw::DataStore* pdw, const QString& pclass) {
    if (!pdw || pdw->columnNumber(pclass) == 0)
        return;
    dw::DataStore* child = nullptr;
    if (pdw->GetChild(pclass, child) != 1 || !child)
        return;
    child->SetTransObject(trans);
    child->Retrieve(pclass);
}

CodeLookup byName(Transaction& trans, dw::DataStore* pdw, const QString& pclass, const QString& name) {
    SqlResult found;
    if (trans.Select(QStringLiteral("SELECT ID FROM DictDetail WHERE Class = ? AND DName = ? "
                                    "ORDER BY ID LIMIT 1"),
                     {pclass, name}, found) != 0)
        return {{}, trans.SQLErrText};
    if (!found.rows.empty())
        return {rt::String(found.rows.front().front().toLong()), {}};

    // The new code is the class's largest one plus one (1 for an empty class or
    // one holding only codes below 1), read by the insert itself.
    const QString referred = pclass == QLatin1String("pname") ? rt::Right(name, 5) : QString();
    if (trans.Execute(QStringLiteral("INSERT INTO DictDetail (Class, DCode, DName, Referred) VALUES (?, "
                                     "(SELECT max(coalesce(max(DCode), 0), 0) + 1 FROM DictDetail "
                                     "WHERE Class = ?), ?, ?)"),
                      {pclass, pclass, name, referred}) != 0)
        return {{}, trans.SQLErrText};
    const std::int64_t id = trans.LastInsertId();
    refreshPickList(trans, pdw, pclass);
    return {rt::String(id), {}, true};
}

} // namespace

CodeLookup lookupCode(Transaction& trans, dw::DataStore* pdw, const QString& pclass, const QString& value,
                      CodeValue kind) {
    if (value.isEmpty())
        return {};
    if (kind == CodeValue::Picked && rt::IsNumber(value)) {
        std::int64_t id = 0;
        if (!wholeNumber(value, &id))
            return {{}, QStringLiteral("类别 %1 没有编号为 %2 的代码").arg(pclass, value)};
        return byId(trans, pclass, value, id);
    }
    return byName(trans, pdw, pclass, value);
}

} // namespace records
