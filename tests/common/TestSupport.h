#pragma once
// Shared helpers for the test binaries.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace TestSupport {

// Folder of the checked-in fixtures, ending with '/'.
QString DataFolder();

// A fresh temporary folder per test; its path ends with '/'.
class TempFolder {
public:
    TempFolder();
    QString path() const;  // with trailing '/'
    QString file(const QString& name) const { return path() + name; }
    bool ok() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
};

QByteArray ReadAll(const QString& path);
bool WriteAll(const QString& path, const QByteArray& bytes);

// Parses a hex fixture: lines "offset: hh hh hh*count ..." (# starts a comment),
// placed into a zero-filled buffer of `size` bytes.
QByteArray HexFixture(const QString& path, int size);

}  // namespace TestSupport
