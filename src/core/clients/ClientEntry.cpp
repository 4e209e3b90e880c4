/*
 * Keeps a client's texts as one packed string plus the end offset of each text, and cuts single
 * texts out of it as views. setTexts() builds this form from separate strings, while setPacked()
 * accepts it ready-made after checking the offsets.
 */
#include "clients/ClientEntry.h"

QLatin1String ClientEntry::key(int text) {
    static constexpr std::array<QLatin1String, TextCount> keys{
        QLatin1String("Car_Model"),  QLatin1String("Car_Engine"),    QLatin1String("Car_Jet"),
        QLatin1String("Date_Save"),  QLatin1String("Date_Mounting"), QLatin1String("User_Name"),
        QLatin1String("User_Phone"), QLatin1String("User_Address"),  QLatin1String("Car_Comments"),
    };
    return keys.at(size_t(text));
}

// Cuts at the last dot, so "a.b.cfg" gives "a.b". The view points into fileName and must not
// outlive it.
QStringView ClientEntry::carNumber() const {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QStringView(fileName) : QStringView(fileName).left(dot);
}

QStringView ClientEntry::text(int which) const {
    // A text starts where the one before it ends: lengths 3, 0 and 2 give ends 3, 3 and 5, and the
    // second text is empty.
    const quint32 begin = which == 0 ? 0 : m_ends.at(size_t(which - 1));
    return QStringView(m_packed).sliced(begin, m_ends.at(size_t(which)) - begin);
}

void ClientEntry::setTexts(const Texts &texts) {
    qsizetype total = 0;
    for (const QString &t : texts)
        total += t.size();
    m_packed.clear();
    m_packed.reserve(total);
    for (size_t i = 0; i < texts.size(); ++i) {
        m_packed += texts[i];
        m_ends[i] = quint32(m_packed.size());
    }
}

// Rising ends that finish exactly at the string's size keep every slice of text() in bounds. On
// refusal the entry stays unchanged.
bool ClientEntry::setPacked(QString packed, const Ends &ends) {
    quint32 previous = 0;
    for (const quint32 end : ends) {
        if (end < previous)
            return false;
        previous = end;
    }
    if (previous != quint32(packed.size()))
        return false;
    m_packed = std::move(packed);
    m_ends = ends;
    return true;
}
