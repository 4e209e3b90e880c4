#pragma once

#include <QByteArray>
#include <QString>

// 8-bit text of the program's files (.ini, .cfg, .lng, Passwords.txt). Those files stay
// exchangeable with installations that write them in the language's Windows code page.
class CodePage {
public:
    // The code page used when a language names none.
    static QString defaultName() { return QStringLiteral("WINDOWS-1252"); }

    // True when the system's iconv knows the code page.
    static bool isKnown(const QString &codePageName);

    // Bytes the code page leaves undefined come back as the character of the same number, so a
    // file read and written again keeps them. An unknown code page is read as Latin-1.
    static QString decode(const QByteArray &bytes, const QString &codePageName);

    // Characters the code page cannot hold become "?". An unknown code page writes Latin-1.
    static QByteArray encode(const QString &text, const QString &codePageName);

    // A whole file's text and how it was stored.
    struct FileText {
        QString text;
        // It carried a Unicode byte-order mark (UTF-8, UTF-16 LE or BE): write it back as UTF-8
        // with a mark, so no character is lost to the code page.
        bool unicode = false;
        // False when the bytes are no text of ours: a NUL (binary data, UTF-16 without a mark)
        // or a broken Unicode encoding.
        bool understood = true;
    };
    // Reads a whole file's bytes: UTF-8 or UTF-16 (either byte order) when they start with the
    // byte-order mark (which is dropped), otherwise the code page.
    static FileText readFile(const QByteArray &bytes, const QString &codePageName);
    // readFile's text; sets *wasUnicode when given.
    static QString decodeFile(const QByteArray &bytes, const QString &codePageName,
                              bool *wasUnicode = nullptr);
};
