/*
 * Fills a client entry from a configuration file in two stages: read() loads the bytes under a
 * size limit, then parse() looks up the client texts in a temporary key store.
 */
#include "clients/ClientFileReader.h"

#include "config/ConfigFile.h"
#include "config/Key_Store.h"

#include <QFile>

void ClientFileReader::read(const QString &path, const QString &codePage, ClientEntry &entry) {
    // Cleared first, so that an early return leaves no flags or texts from an earlier reading.
    entry.readable = false;
    entry.configuration = false;
    entry.setTexts({});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return;
    // Read at most the limit, even when the file grew since it was listed.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    // The one extra byte requested shows that the file outgrew the limit after the size check.
    if (bytes.size() > MaxFileBytes || file.error() != QFileDevice::NoError)
        return;
    entry.readable = true;
    parse(bytes, codePage, entry);
}

void ClientFileReader::parse(const QByteArray &bytes, const QString &codePage, ClientEntry &entry) {
    Key_Store store(codePage);
    store.Store_Open_Bytes(bytes);
    entry.configuration = store.understood() && ConfigFile::holdsConfiguration(store);
    if (!entry.configuration)
        return;
    ClientEntry::Texts texts;
    for (int i = 0; i < ClientEntry::TextCount; ++i) {
        // A missing key leaves its text empty; the file still counts as a configuration.
        if (const auto found = store.Store_Find(QString(ClientEntry::key(i))))
            texts[size_t(i)] = found->value;
    }
    entry.setTexts(texts);
}
