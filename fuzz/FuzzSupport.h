#pragma once
// Shared by the fuzz targets whose reader opens a file by name: one private
// folder per process, bytes written there as the file to read, and scripted
// answers so no reader's message ever waits for a person.

#include "platform/Prompts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace FuzzSupport {

// The process's own folder (ending with '/'), emptied by EmptyFolder.
inline const QString& Folder() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvane-fuzz-XXXXXX"));
    static const QString path = dir.path() + QLatin1Char('/');
    return path;
}

inline void EmptyFolder() {
    QDir d(Folder());
    for (const QString& f : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        d.remove(f);
}

inline void Write(const QString& name, const char* data, std::size_t size) {
    QFile f(Folder() + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
    if (f.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size)) __builtin_trap();
}

inline QByteArray Bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace FuzzSupport
