#include "TestPaths.h"

#include "settings/CodePage.h"
#include "settings/LanguageTable.h"
#include "settings/Language_En.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// How the program looks a text up by a literal key: the Language calls and the tabs' own
// helpers around them, message keys, remarks of the files it writes, and controls created
// with a caption to fall back on.
const QList<QRegularExpression> &lookups() {
    static const QString key = QStringLiteral(R"re("([A-Za-z][A-Za-z0-9_]*)")re");
    static const QString literal =
        QStringLiteral(R"re((?:QStringLiteral\(\s*|QLatin1String\(\s*|u8?)?)re");
    static const QList<QRegularExpression> patterns{
        // text("Key"), m_text(...), tr(...) and their kin; text("Key", Field, "Key_Rem") is a
        // settings line, not a lookup.
        QRegularExpression(
            QStringLiteral(R"re(\b\w*(?:[tT]ext|[tT]extOnce|tr|Tr|knows|builtin|remark)\(\s*)re") +
            literal + key + QStringLiteral(R"re((?!\s*,\s*[A-Za-z_]+\s*,))re")),
        QRegularExpression(QStringLiteral(R"re(TextKey,\s*)re") + literal + key),
        QRegularExpression(QStringLiteral(
            R"re(\bpost\(\s*QStringLiteral\(\s*"([A-Z][A-Za-z0-9]*_[A-Za-z0-9_]+)")re")),
        QRegularExpression(QStringLiteral(R"re("([A-Za-z][A-Za-z0-9_]*_Rem)")re")),
        QRegularExpression(QStringLiteral(R"re(\b(?:label|button|addButton)\(\s*)re") + literal +
                           QStringLiteral(R"re("([A-Z][A-Za-z0-9]*_[A-Za-z0-9_]+)"\)?,\s*)re") +
                           literal + QStringLiteral("\"")),
    };
    return patterns;
}

// Controls made with a caption helper that show marks or live values, never a text.
const QSet<QString> NotTexts{
    QStringLiteral("Label_Drive_Set_Right"), QStringLiteral("Label_Drive_Set_Up1"),
    QStringLiteral("Label_Drive_Set_Up2"),   QStringLiteral("Label_Drive_RPM_Current"),
    QStringLiteral("Panel_ICO_Dig"),         QStringLiteral("Panel_ICO_Dim")};

// Key -> the first source file that looks it up.
QMap<QString, QString> keysLookedUp() {
    QMap<QString, QString> keys;
    for (const char *folder : {"src/core", "src/gui", "src/app"}) {
        QDirIterator it(TestPaths::sourceDir() + u'/' + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("Language_En")))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString source = QString::fromUtf8(file.readAll());
            for (const QRegularExpression &pattern : lookups()) {
                auto matches = pattern.globalMatch(source);
                while (matches.hasNext()) {
                    const QString found = matches.next().captured(1);
                    if (!keys.contains(found) && !NotTexts.contains(found))
                        keys.insert(found, path.mid(TestPaths::sourceDir().size() + 1));
                }
            }
        }
    }
    return keys;
}

QStringList builtinKeys() {
    QStringList keys;
    for (int i = 0; i < Language_En::PartCount; ++i) {
        for (const Language_En::Entry &entry : Language_En::part(i))
            keys << QString::fromUtf8(entry.key);
    }
    return keys;
}

} // namespace

// The texts behind the keys: every key the program uses has an English text, and the shipped
// German file words every key of the English table.
class TestTextKeys : public QObject {
    Q_OBJECT
private slots:
    void theScanFindsLookups() {
        // The patterns still see the program's lookups (a broken pattern would pass anything).
        const QMap<QString, QString> keys = keysLookedUp();
        for (const char *known :
             {"Error_OverWrite", "Error_Yes", "Error_CFG_data_bad", "Button_Unsent_Write",
              "Port_Name_Rem", "Label_CLB_Grid", "No_port"})
            QVERIFY2(keys.contains(QLatin1String(known)), known);
    }

    void everyKeyUsedHasAnEnglishText() {
        const QMap<QString, QString> keys = keysLookedUp();
        QStringList missing;
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            if (!Language_En::contains(it.key()))
                missing << it.key() + QStringLiteral(" (") + it.value() + u')';
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("keys without an English text:\n") +
                                               missing.join(u'\n')));
    }

    void germanCoversTheEnglishTable() {
        QFile file(TestPaths::sourceDir() + QStringLiteral("/Language/German.lng"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const LanguageTable german =
            LanguageTable::parse(CodePage::decodeFile(file.readAll(), CodePage::defaultName()));
        QStringList missing;
        for (const QString &key : builtinKeys()) {
            if (!german.contains(key) && !missing.contains(key))
                missing << key;
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("%1 keys without a German text:\n").arg(missing.size()) +
                            missing.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestTextKeys)
#include "tst_textkeys.moc"
