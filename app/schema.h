#pragma once

#include <QString>
#include <QStringList>

/// The schema script of the delivered database (tables, indexes and the rows the
/// database ships with), as built into the program.
QString deliveredSchemaScript();

/// The tables the schema script creates, in its order: what a database of this
/// program holds.
QStringList schemaTables();

/// Creates the delivered database as a NEW file at `path` from the schema script.
/// Refuses (false) when the file already exists; on any failure removes the partly
/// written file and puts the reason into `*error` (when given).
[[nodiscard]] bool createDeliveredDatabase(const QString& path, QString* error);
