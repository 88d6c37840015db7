#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

/// A home folder of the test's own while it lives, so that exports land in
/// its documents folder ("<home>/Documents", with no user-dirs.dirs naming
/// another) instead of the user's. Restores the environment afterwards.
class ExportHome {
public:
    explicit ExportHome(const QString& under) : m_home(QDir(under).filePath(QStringLiteral("home"))) {
        QDir().mkpath(m_home);
        set("HOME", m_home);
        set("XDG_CONFIG_HOME", QDir(m_home).filePath(QStringLiteral(".config")));
    }
    ~ExportHome() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first);
            else
                qputenv(it->first, it->second);
        }
    }
    ExportHome(const ExportHome&) = delete;
    ExportHome& operator=(const ExportHome&) = delete;

    QString home() const { return m_home; }
    QString documents() const { return QDir(m_home).filePath(QStringLiteral("Documents")); }
    /// Every name in the documents folder, hidden ones included.
    QStringList documentNames() const {
        return QDir(documents())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    /// Sets an environment variable until the guard goes.
    void set(const char* name, const QString& value) {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, QFile::encodeName(value));
    }

private:
    QString m_home;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};
