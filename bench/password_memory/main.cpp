// Prints how long checking and remembering a password take on the interface thread, against a
// Passwords.txt of n remembered passwords: in the current form (one salt for the file) and in
// the older form salted per entry, where a check cost one key derivation per entry.

#include "config/PasswordMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

double msOf(const std::function<void()> &work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

void writeOlderForm(const QString &path, int n) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (int i = 0; i < n; ++i) {
        const QByteArray salt = QByteArray::number(100000 + i).right(6);
        file.write(PasswordMemory::entrySaltedKey(QString::number(i), salt).toLatin1() +
                   " 2025.01.01 10:00:00 {car}\r\n");
    }
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    std::printf("%-10s %-22s %10s %12s\n", "passwords", "file", "check (ms)", "remember (ms)");
    for (const int n : {1, 10, 50}) {
        QTemporaryDir dir;
        const QString current = dir.filePath(QStringLiteral("current.txt"));
        PasswordMemory memory(current);
        for (int i = 0; i < n; ++i)
            memory.remember(QString::number(i), QStringLiteral("car"));
        const double check = msOf([&] { memory.isRemembered(QStringLiteral("unknown")); });
        const double remember =
            msOf([&] { memory.remember(QStringLiteral("another"), QStringLiteral("car")); });
        std::printf("%-10d %-22s %10.1f %12.1f\n", n, "one salt per file", check, remember);

        const QString older = dir.filePath(QStringLiteral("older.txt"));
        writeOlderForm(older, n);
        PasswordMemory olderMemory(older);
        const double olderCheck =
            msOf([&] { olderMemory.isRemembered(QStringLiteral("unknown")); });
        std::printf("%-10d %-22s %10.1f %12s\n", n, "salt per entry (older)", olderCheck, "");
    }
    return 0;
}
