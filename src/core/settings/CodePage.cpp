#include "CodePage.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace {

constexpr char utf8Bom[] = "\xEF\xBB\xBF";

// Owns one iconv conversion descriptor.
class Converter {
public:
    Converter(const QString &to, const QString &from)
        : cd_(iconv_open(to.toLatin1().constData(), from.toLatin1().constData())) {}
    ~Converter() {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return cd_; }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
int utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Runs iconv over the whole input; onInvalid decides what an unconvertible input sequence
// becomes and how many input bytes it takes.
template <typename OnInvalid>
QByteArray convert(iconv_t cd, const QByteArray &input, OnInvalid onInvalid) {
    QByteArray out;
    out.reserve(input.size() * 2 + 16);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char buffer[4096];
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
        if (rc != static_cast<size_t>(-1) || error == E2BIG)
            continue;
        // EILSEQ or EINVAL: replace one input sequence and go on.
        const size_t taken = onInvalid(in, inLeft, out);
        in += taken;
        inLeft -= taken;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// Code pages whose lower half is ASCII: the Windows and ISO 8859 pages, KOI8 and the like.
bool asciiCompatible(const QString &codePageName) {
    const QString name = codePageName.toUpper();
    return name.startsWith(QLatin1String("WINDOWS-")) || name.startsWith(QLatin1String("CP125")) ||
           name.startsWith(QLatin1String("ISO-8859-")) ||
           name.startsWith(QLatin1String("ISO8859")) || name.startsWith(QLatin1String("KOI8")) ||
           name == QLatin1String("UTF-8") || name == QLatin1String("ASCII") ||
           name == QLatin1String("LATIN1");
}

} // namespace

bool CodePage::isKnown(const QString &codePageName) {
    return Converter(QStringLiteral("UTF-8"), codePageName).valid();
}

QString CodePage::decode(const QByteArray &bytes, const QString &codePageName) {
    // Plain ASCII reads the same in every code page we use; skip the conversion of big files.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }) &&
        asciiCompatible(codePageName))
        return QString::fromLatin1(bytes);
    const Converter converter(QStringLiteral("UTF-8"), codePageName);
    if (!converter.valid())
        return QString::fromLatin1(bytes);
    const QByteArray utf8 =
        convert(converter.handle(), bytes, [](const char *in, size_t, QByteArray &out) {
            out.append(QString(QChar(static_cast<unsigned char>(*in))).toUtf8());
            return size_t{1};
        });
    return QString::fromUtf8(utf8);
}

QByteArray CodePage::encode(const QString &text, const QString &codePageName) {
    // Plain ASCII is written the same in every code page we use, as in decode().
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }) &&
        asciiCompatible(codePageName))
        return text.toLatin1();
    const Converter converter(codePageName, QStringLiteral("UTF-8"));
    if (!converter.valid())
        return text.toLatin1();
    return convert(
        converter.handle(), text.toUtf8(), [](const char *in, size_t left, QByteArray &out) {
            const size_t length = std::min(
                left, static_cast<size_t>(utf8SequenceLength(static_cast<unsigned char>(*in))));
            const QString character = QString::fromUtf8(in, static_cast<qsizetype>(length));
            // Undefined bytes that decode() kept as C1 characters go back as the same byte.
            const bool c1 = character.size() == 1 && character.at(0).unicode() >= 0x80 &&
                            character.at(0).unicode() <= 0x9F;
            out.append(c1 ? static_cast<char>(character.at(0).unicode()) : '?');
            return length;
        });
}

CodePage::FileText CodePage::readFile(const QByteArray &bytes, const QString &codePageName) {
    FileText file;
    std::optional<QStringConverter::Encoding> encoding;
    qsizetype markLength = 0;
    if (bytes.startsWith(utf8Bom)) {
        encoding = QStringConverter::Utf8;
        markLength = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        markLength = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        markLength = 2;
    }
    if (encoding) {
        file.unicode = true;
        QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
        file.text = decoder(QByteArrayView(bytes).sliced(markLength));
        // A UTF-16 file cut after an odd byte lost its last character.
        const bool cut = *encoding != QStringConverter::Utf8 && (bytes.size() - markLength) % 2;
        file.understood = !decoder.hasError() && !cut;
    } else {
        file.text = decode(bytes, codePageName);
    }
    // No text of ours holds a NUL; binary data and UTF-16 without a mark do.
    if (file.text.contains(QChar(0)))
        file.understood = false;
    return file;
}

QString CodePage::decodeFile(const QByteArray &bytes, const QString &codePageName,
                             bool *wasUnicode) {
    FileText file = readFile(bytes, codePageName);
    if (wasUnicode)
        *wasUnicode = file.unicode;
    return std::move(file.text);
}
