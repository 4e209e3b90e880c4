/*
 * Turns the access block's five text fields into bytes and back. On the way out noteText joins the
 * note fields and payload lays password and note over a block of filler; on the way in fromReply
 * strips the frame, fromBlock splits the block after the password and parseNote separates the
 * fields. payload cuts what does not fit without reporting it, so isEncodable has to be asked
 * before a write.
 */
#include "config/PasswordBlock.h"

#include <QDate>

namespace {

bool printable(std::uint8_t c) {
    return c >= 0x20 || c == '\r' || c == '\n';
}

// Dropped bytes leave no gap, wherever they stand: 41 FF 42 reads as "AB".
QString decodeBytes(QByteArrayView bytes) {
    QByteArray kept;
    for (const char ch : bytes) {
        const auto c = std::uint8_t(ch);
        if (c != 0xFF && printable(c))
            kept.append(ch);
    }
    return QString::fromLatin1(kept);
}

} // namespace

bool PasswordBlock::isValidPassword(const QString &password) {
    if (password.isEmpty() || password.size() > PasswordMax)
        return false;
    for (const QChar c : password) {
        if (c.unicode() >= 0xFF || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// Trims the comments just as noteText does, so the count matches what is written: "Ann", "12" and
// " ok " use 4 + 4 + 5 = 13.
int PasswordBlock::noteUsed(const QString &name, const QString &phone, const QString &comments) {
    const QString c = comments.trimmed();
    return (name.isEmpty() ? 0 : name.size() + 1) + (phone.isEmpty() ? 0 : phone.size() + 2) +
           (c.isEmpty() ? 0 : c.size() + 3);
}

// An empty password passes here, although isValidPassword refuses it, and leaves its bytes as
// filler. U+00FF is refused because its Latin-1 byte equals the filler and would vanish on
// reading.
bool PasswordBlock::isEncodable() const {
    const bool latin = [this] {
        for (const QString &s : {password, date, name, phone, comments})
            for (const QChar c : s)
                if (c.unicode() >= 0xFF)
                    return false;
        return true;
    }();
    return latin && (password.isEmpty() || isValidPassword(password)) && isValidField(name) &&
           isValidField(phone) && noteUsed() <= NoteShared && date.size() <= DateLength;
}

QString PasswordBlock::noteText() const {
    QString note = date;
    if (!name.isEmpty())
        note += u'/' + name;
    if (!phone.isEmpty())
        note += QStringLiteral("//") + phone;
    const QString c = comments.trimmed();
    if (!c.isEmpty())
        note += QStringLiteral("///") + c;
    return note;
}

QByteArray PasswordBlock::payload() const {
    QByteArray out(BlockLength, Filler);
    const QByteArray pass = password.toLatin1().left(PasswordMax);
    // Replacing as many bytes as are inserted keeps the block at its fixed length.
    out.replace(0, pass.size(), pass);
    const QByteArray note = noteText().toLatin1().left(BlockLength - PasswordMax);
    out.replace(PasswordMax, note.size(), note);
    return out;
}

PasswordBlock PasswordBlock::fromBlock(QByteArrayView block) {
    PasswordBlock b;
    b.password = decodeBytes(block.first(qMin<qsizetype>(block.size(), PasswordMax)));
    if (block.size() > PasswordMax)
        parseNote(decodeBytes(block.sliced(PasswordMax)), b);
    return b;
}

PasswordBlock PasswordBlock::fromReply(QByteArrayView reply) {
    // Keeps the length below from going negative; a reply of exactly 3 bytes gives an empty block.
    if (reply.size() < 3)
        return {};
    return fromBlock(reply.sliced(2, qMin<qsizetype>(reply.size() - 3, BlockLength)));
}

// The date is taken by position, the rest by slashes: after the date, "/Ann//12///a/b" gives name
// "Ann", phone "12" and comments "a/b". A note no longer than the date leaves the other fields
// empty.
void PasswordBlock::parseNote(const QString &note, PasswordBlock &into) {
    into.date = note.left(DateLength);
    into.name.clear();
    into.phone.clear();
    into.comments.clear();
    qsizetype i = DateLength;
    while (i < note.size()) {
        int slashes = 0;
        while (i < note.size() && note[i] == u'/' && slashes < 3) {
            ++slashes;
            ++i;
        }
        if (slashes == 3) { // comments run to the end and may hold slashes themselves
            into.comments = note.mid(i);
            return;
        }
        const qsizetype end = note.indexOf(u'/', i);
        const QString field = note.mid(i, end < 0 ? -1 : end - i);
        if (slashes == 1)
            into.name = field;
        else if (slashes == 2)
            into.phone = field;
        if (end < 0)
            return;
        // Stays on the slash, so the next pass counts it.
        i = end;
    }
}

QString PasswordBlock::noteOneLine() const {
    QString note = noteText();
    // Removing the carriage returns first makes each "\r\n" one blank, not two.
    note.remove(u'\r');
    note.replace(u'\n', u' ');
    return note;
}

QString PasswordBlock::today() {
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}
