// INI profile: any file content with any section, key and value reads and
// writes without crashing. A write that succeeds changes no other line of the
// file, reads back as written, and leaves another key's value as it was.
//
// Input: three bytes give the lengths of the section, the key and a second key,
// then one byte the length of the value; those texts (UTF-8) follow, and the
// rest is the file's content.
#include "platform/os/fileio.h"
#include "platform/os/profile.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

/// Reads `n` bytes of the input as UTF-8 text.
QString take(const std::uint8_t*& data, std::size_t& size, std::size_t n) {
    n = n < size ? n : size;
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(n));
    data += n;
    size -= n;
    return s;
}

/// A folder in memory when there is one: every write is flushed to disk.
const QString& profileFile() {
    static std::unique_ptr<QTemporaryDir> dir = [] {
        const QString shm = QStringLiteral("/dev/shm");
        return std::make_unique<QTemporaryDir>((QDir(shm).exists() ? shm : QDir::tempPath()) +
                                               QStringLiteral("/korvane-profile-fuzz-XXXXXX"));
    }();
    static const QString file = dir->filePath(QStringLiteral("fuzz.ini"));
    return file;
}

/// The bytes cut after each line feed.
QList<QByteArray> lines(const QByteArray& bytes) {
    QList<QByteArray> out;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', from);
        const qsizetype end = nl < 0 ? bytes.size() : nl + 1;
        out << bytes.mid(from, end - from);
        from = end;
    }
    return out;
}

/// Whether `after` is `before` with at most one line changed (the key's line, or
/// a last line that got its line break) and any number of lines added in one place.
bool otherLinesKept(const QByteArray& before, const QByteArray& after) {
    const QList<QByteArray> a = lines(before);
    const QList<QByteArray> b = lines(after);
    qsizetype prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    return a.size() - prefix - suffix <= 1;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const std::size_t sectionLength = data[0] % 16;
    const std::size_t keyLength = data[1] % 16;
    const std::size_t otherLength = data[2] % 16;
    const std::size_t valueLength = data[3] % 32;
    data += 4;
    size -= 4;
    const QString section = take(data, size, sectionLength);
    const QString key = take(data, size, keyLength);
    const QString other = take(data, size, otherLength);
    const QString value = take(data, size, valueLength);
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString& file = profileFile();
    if (!os::writeWholeFile(file, content))
        std::abort();
    const QString missing = QStringLiteral("\x01missing");
    (void)os::ProfileInt(file, section, key, 0);
    const QString otherBefore = os::ProfileString(file, section, other, missing);

    if (os::SetProfileString(file, section, key, value) != 1)
        return 0;
    const os::ReadResult once = os::readWholeFile(file);
    if (!once || !otherLinesKept(content, once.data))
        std::abort();
    if (os::ProfileString(file, section, key, missing) != value)
        std::abort();
    if (!sameName(key, other) && os::ProfileString(file, section, other, missing) != otherBefore)
        std::abort();
    // Writing the value that is already there changes no byte.
    if (os::SetProfileString(file, section, key, value) != 1)
        std::abort();
    const os::ReadResult twice = os::readWholeFile(file);
    if (!twice || once.data != twice.data)
        std::abort();
    return 0;
}
