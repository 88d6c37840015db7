#pragma once

#include <QString>
#include <QTemporaryDir>

class Transaction;

/// A delivered database made afresh in its own temporary directory, removed with
/// the fixture. Tests connect `sqlca`-like transactions to it.
class FreshDatabase {
public:
    FreshDatabase();

    /// False when the database could not be made; error() says why.
    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }

    /// The directory holding the database (a good start-up directory for tests).
    QString dir() const { return m_dir.path(); }
    /// The database file.
    QString path() const { return m_path; }
    /// The connection parameter text the login window uses for this file.
    QString dbparm() const;

    /// Sets DBMS and DBParm on `trans` and connects it; returns its SQLCode.
    long connect(Transaction& trans) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_error;
    bool m_valid = false;
};
