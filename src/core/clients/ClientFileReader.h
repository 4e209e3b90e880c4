#pragma once

#include "clients/ClientEntry.h"

#include <QByteArray>

// Reads the client texts of one configuration file. Safe to call from a worker thread: it
// touches nothing but the file and its arguments.
//
// A file that cannot be opened or is larger than MaxFileBytes is not readable; a file that
// holds no configuration key (empty, garbage, binary) is read but keeps empty texts.
class ClientFileReader {
public:
    // A car's file is some 20 KB; anything far larger is not one and is not read whole.
    static constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

    // entry names the file and its stamp; the texts and flags are filled in.
    static void read(const QString &path, const QString &codePage, ClientEntry &entry);
    // The same from bytes already read.
    static void parse(const QByteArray &bytes, const QString &codePage, ClientEntry &entry);
};
