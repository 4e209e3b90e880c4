/*
 * Turns a list of differences into CSV or aligned plain text and saves it. Both formats put the
 * side names in their heading and take each row's note from stateText, so a marked row reads the
 * same in either. The saving step picks the format from the path's ending and replaces the target
 * only once the whole text has been written.
 */
#include "compare/DifferenceExport.h"

#include <QSaveFile>
#include <QStringList>
#include <algorithm>

namespace {

// Quotes a field only when it needs it: a,"b" becomes "a,""b""". A semicolon also triggers
// quoting, because spreadsheets in some locales split on it.
QString csvField(QString s) {
    if (s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) ||
        s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char(';'))) {
        // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would
        // be doubled too.
        s.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    }
    return s;
}

} // namespace

// An empty text means an ordinary difference, and plainText leaves out the brackets on that
// account.
QString DifferenceExport::stateText(ConfigDifference::State state, const Sides &sides) {
    switch (state) {
    case ConfigDifference::State::Differs:
        return {};
    case ConfigDifference::State::NotCompared:
        return QStringLiteral("not compared (firmware)");
    case ConfigDifference::State::OnlyLeft:
        return QStringLiteral("only in %1").arg(sides.left);
    case ConfigDifference::State::OnlyRight:
        return QStringLiteral("only in %1").arg(sides.right);
    }
    return {};
}

QString DifferenceExport::csv(const QList<ConfigDifference> &rows, const Sides &sides) {
    QStringList lines;
    lines << QStringList{QStringLiteral("Section"), QStringLiteral("Field"), QStringLiteral("Unit"),
                         csvField(sides.left),      csvField(sides.right),   QStringLiteral("Note")}
                 .join(QLatin1Char(','));
    for (const ConfigDifference &d : rows)
        lines << QStringList{csvField(d.section), csvField(d.caption), csvField(d.unit),
                             csvField(d.left),    csvField(d.right),   stateText(d.state, sides)}
                     .join(QLatin1Char(','));
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString DifferenceExport::plainText(const QList<ConfigDifference> &rows, const Sides &sides) {
    // Widths are measured over all rows before any line is built, so the columns line up across
    // sections. The left width allows for the unit and the blank before it: "12.5" with "ms" needs
    // 4 + 2 + 1 = 7.
    int captionWidth = 5;
    int leftWidth = int(sides.left.size());
    for (const ConfigDifference &d : rows) {
        captionWidth = std::max(captionWidth, int(d.caption.size()));
        leftWidth = std::max(leftWidth, int(d.left.size() + d.unit.size() + 1));
    }
    QStringList lines;
    lines << QStringLiteral("%1 <-> %2: %3 difference(s)")
                 .arg(sides.left, sides.right)
                 .arg(rows.size());
    QString section;
    for (const ConfigDifference &d : rows) {
        // A heading appears whenever the section changes from the row before, so rows of one
        // section must be adjacent or their heading repeats. Rows with an empty section at the
        // start get none.
        if (d.section != section) {
            section = d.section;
            lines << QString() << section;
        }
        const QString unit = d.unit.isEmpty() ? QString() : QLatin1Char(' ') + d.unit;
        // A negative width makes arg() pad on the right, which aligns the text to the left.
        QString line = QStringLiteral("  %1  %2  %3")
                           .arg(d.caption, -captionWidth)
                           .arg(d.left + unit, -leftWidth)
                           .arg(d.right + unit);
        const QString note = stateText(d.state, sides);
        if (!note.isEmpty())
            line += QStringLiteral("  (") + note + QLatin1Char(')');
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool DifferenceExport::write(const QString &path, const QList<ConfigDifference> &rows,
                             const Sides &sides, QString *error) {
    const bool isCsv = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    // QSaveFile writes to a temporary file and renames it in commit(), so returning early leaves
    // the target untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The result of write() needs no check here, as QSaveFile remembers a write error and commit()
    // then fails.
    file.write((isCsv ? csv(rows, sides) : plainText(rows, sides)).toUtf8());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
