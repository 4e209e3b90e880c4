/*
 * Builds identification replies byte by byte and checks what Identification reads from them:
 * texts, counters, version rules, refusal and the About flags. IdentSpec holds the defaults, a
 * test changes the fields it is about, identFrame() lays them out, and decode() takes the finished
 * frame. One Identification can take several replies in turn, so some tests decode twice to see
 * what survives from the first.
 */
#include "link/Frame.h"
#include "link/Identification.h"

#include <QTest>

namespace {

// The defaults describe a complete reply: 2 header bytes, 69 payload bytes and the checksum make
// 72. decodesEveryField() repeats these values as its expectations, so change both together.
struct IdentSpec {
    int generation = 1;
    QByteArray name = "MirelantLG4";
    QByteArray date = "2024.03.15";
    QByteArray version = "4.20";
    int workGas = 0x012345;
    int workPetrol = 0x000102;
    int liveLength = 78;
    int paramLength = 120;
    int accident = 7;
    int requiredVersion = 302;
    int secondBlockLength = 44;
    int frameLength = 72;
};

QByteArray padded(QByteArray text, int size) {
    // Cutting first keeps the fill count from going negative and the field at its exact width;
    // otherwise the fields behind it would move.
    text = text.left(size);
    return text + QByteArray(size - text.size(), ' ');
}

// An identification frame of the requested total length (checksum included).
QByteArray identFrame(const IdentSpec &s) {
    QByteArray payload;
    payload.append(char(s.generation));
    payload += padded(s.name, 16) + padded(s.date, 10) + padded(s.version, 4);
    // The work counters go high byte first in three bytes, 0x012345 as 01 23 45, while the words
    // further down go low byte first.
    for (const int work : {s.workGas, s.workPetrol}) {
        payload.append(char(work >> 16));
        payload.append(char(work >> 8));
        payload.append(char(work));
    }
    payload.append(char(s.liveLength));
    payload.append(char(s.paramLength));
    payload.append(char(0));
    payload.append(char(s.accident));
    payload.append(char(0));
    // Axis n carries 1000 + n, so a shift by one entry or swapped bytes fails the comparison. Axis
    // 2 is 1002, 0x03ea, and goes out as ea 03.
    for (int i = 1; i <= 12; ++i) {
        const int v = 1000 + i;
        payload.append(char(v & 0xff));
        payload.append(char(v >> 8));
    }
    payload.append(char(s.requiredVersion & 0xff));
    payload.append(char(s.requiredVersion >> 8));
    payload.append(char(s.secondBlockLength));
    // The 3 stands for the two header bytes and the checksum that Frame::make() adds. Truncating
    // can drop trailing fields but not add bytes, so a frameLength above 72 still gives 72.
    payload.truncate(s.frameLength - 3);
    return Frame::make(29, 48, payload);
}

} // namespace

class TestIdentification : public QObject {
    Q_OBJECT
private slots:
    void versionCode_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("cylinders");
        QTest::addColumn<bool>("level20");
        QTest::addColumn<bool>("level99");
        QTest::newRow("4.20") << "4.20" << 420 << 4 << true << false;
        QTest::newRow("6.05") << "6.05" << 605 << 6 << false << false;
        QTest::newRow("8.99") << "8.99" << 899 << 8 << true << true;
        // Text that is not a version gives code 0, no feature level and a cylinder limit of 8.
        QTest::newRow("empty") << "" << 0 << 8 << false << false;
        QTest::newRow("garbage") << "x.1a" << 0 << 8 << false << false;
        QTest::newRow("no minor") << "4." << 0 << 8 << false << false;
        QTest::newRow("no dot") << "420" << 420 << 4 << true << false;
        QTest::newRow("no dot garbage") << "4a20" << 0 << 8 << false << false;
        QTest::newRow("two dots") << "4.2." << 0 << 8 << false << false;
        QTest::newRow("negative") << "-4.2" << 0 << 8 << false << false;
        // The number is read, but this family has no level 20 although its minor part 50 is above
        // that. The 9.99 row is the same case.
        QTest::newRow("family 5") << "5.50" << 550 << 4 << false << false;
        QTest::newRow("9.99") << "9.99" << 999 << 8 << false << false;
    }
    void versionCode() {
        QFETCH(QString, version);
        QFETCH(int, code);
        QFETCH(int, cylinders);
        QFETCH(bool, level20);
        QFETCH(bool, level99);

        IdentSpec spec;
        spec.version = version.toLatin1();
        Identification ident;
        QVERIFY(ident.decode(identFrame(spec), ModelNames()));
        QCOMPARE(ident.versionCode(), code);
        QCOMPARE(ident.maxCylinders(), cylinders);
        QCOMPARE(ident.hasFeatureLevel(20), level20);
        QCOMPARE(ident.hasFeatureLevel(99), level99);
        if (code == 899) {
            for (int level = 0; level <= 99; ++level)
                QVERIFY(ident.hasFeatureLevel(level));
        }
    }

    void decodesEveryField() {
        Identification ident;
        QVERIFY(ident.decode(identFrame(IdentSpec()), ModelNames()));
        QCOMPARE(ident.generation(), 1);
        QCOMPARE(ident.deviceName(), QStringLiteral("MirelantLG4"));
        QCOMPARE(ident.programName(), QStringLiteral("Zoni 4"));
        QCOMPARE(ident.quotedModelName(), QStringLiteral("\"Zoni 4\""));
        QCOMPARE(ident.programDate(), QStringLiteral("2024.03.15"));
        QCOMPARE(ident.programVersion(), QStringLiteral("4.20"));
        QCOMPARE(ident.workGas(), 0x012345);
        QCOMPARE(ident.workPetrol(), 0x000102);
        QCOMPARE(ident.liveDataLength(), 78);
        QCOMPARE(ident.paramBlockLength(), 120);
        QCOMPARE(ident.accidentCounter(), 7);
        for (int n = 1; n <= 12; ++n)
            QCOMPARE(ident.correctionAxes().value(n), 1000 + n);
        // The map offset is the value of the second correction axis, 1000 + 2.
        QCOMPARE(ident.mapOffset(), 1002);
        QCOMPARE(ident.requiredVersion(), 302);
        QCOMPARE(ident.requiredVersionText(), QStringLiteral("3.02"));
        QCOMPARE(ident.secondParamBlockLength(), 44);
        QVERIFY(ident.showAboutProgram());
        QVERIFY(ident.showAboutWork());
    }

    void modelName_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("model");
        QTest::newRow("four") << "MirelantLG4"
                              << "Zoni 4";
        QTest::newRow("four with 4") << "Mirelant LG 44"
                                     << "Zoni 4";
        QTest::newRow("six, case") << "mirelantlg6"
                                   << "Zoni 6";
        QTest::newRow("eight") << "MIRELANT LG8"
                               << "Zoni 8";
        QTest::newRow("other") << "OtherBox"
                               << "Unknow";
        QTest::newRow("empty") << ""
                               << "Unknow";
    }
    void modelName() {
        QFETCH(QString, device);
        QFETCH(QString, model);
        QCOMPARE(Identification::modelNameOf(device, ModelNames()), model);
    }

    void modelNamesComeFromSettings() {
        const ModelNames names{"Four", "Six", "Eight"};
        QCOMPARE(Identification::modelNameOf("MirelantLG8", names), QStringLiteral("Eight"));
    }

    // The optional fields are read only when the payload holds them, never from the checksum.
    void optionalFields_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<int>("required");
        QTest::addColumn<int>("secondBlock");
        // Frame offsets 68 and 69 hold the required version, 70 the second block length, and the
        // checksum comes last. At 70 bytes just the low half of the version is there, so it stays
        // 0; 71 bytes complete it. 72 bytes add the block length, which also needs feature level
        // 20, so 4.19 leaves the earlier 5.
        QTest::newRow("69 bytes") << 69 << QByteArray("4.20") << 0 << 5;
        QTest::newRow("70 bytes") << 70 << QByteArray("4.20") << 0 << 5;
        QTest::newRow("71 bytes") << 71 << QByteArray("4.20") << 302 << 5;
        QTest::newRow("72 bytes, .20") << 72 << QByteArray("4.20") << 302 << 44;
        QTest::newRow("72 bytes, no .20") << 72 << QByteArray("4.19") << 302 << 5;
    }
    void optionalFields() {
        QFETCH(int, length);
        QFETCH(QByteArray, version);
        QFETCH(int, required);
        QFETCH(int, secondBlock);

        // A previous ECU left its values behind.
        IdentSpec previous;
        previous.requiredVersion = 0;
        previous.secondBlockLength = 5;
        Identification ident;
        QVERIFY(ident.decode(identFrame(previous), ModelNames()));

        IdentSpec spec;
        spec.version = version;
        spec.frameLength = length;
        QVERIFY(ident.decode(identFrame(spec), ModelNames()));
        QCOMPARE(ident.requiredVersion(), required);
        QCOMPARE(ident.secondParamBlockLength(), secondBlock);
    }

    void shortFrameIsRefused() {
        Identification ident;
        IdentSpec spec;
        spec.frameLength = 72;
        QVERIFY(ident.decode(identFrame(spec), ModelNames()));
        // Sixty bytes end inside the correction axes. decode() has to say no, and the version code
        // must still read 420 afterwards.
        QVERIFY(!ident.decode(identFrame(spec).left(60), ModelNames()));
        QCOMPARE(ident.versionCode(), 420);
    }

    void refusal_data() {
        QTest::addColumn<int>("generation");
        QTest::addColumn<int>("required");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("message");
        // The highest generation accepted. The message is compared for refused rows only, so the
        // empty one here is not looked at.
        QTest::newRow("generation 15") << 15 << 302 << false << "";
        QTest::newRow("generation 16") << 16 << 302 << true << "Old 3.02 New";
        // Goes out as the byte 0xff and must be read as unsigned, since -1 would pass as a low
        // generation. A required version of 0 leaves the number and the closing text out of the
        // message.
        QTest::newRow("generation 255") << 255 << 0 << true << "Old";
        QTest::newRow("asks for our version") << 16 << 230 << true << "Old";
    }
    void refusal() {
        QFETCH(int, generation);
        QFETCH(int, required);
        QFETCH(bool, refused);
        QFETCH(QString, message);
        IdentSpec spec;
        spec.generation = generation;
        spec.requiredVersion = required;
        Identification ident;
        QVERIFY(ident.decode(identFrame(spec), ModelNames()));
        QCOMPARE(ident.refused(), refused);
        if (refused)
            QCOMPARE(ident.refusalMessage("Old", "New"), message);
    }

    void emptyNameHidesAbout() {
        IdentSpec spec;
        // The name field then holds 16 spaces, which match no model.
        spec.name = "";
        spec.workGas = 0;
        spec.workPetrol = 0;
        Identification ident;
        QVERIFY(ident.decode(identFrame(spec), ModelNames()));
        QCOMPARE(ident.programName(), QStringLiteral("Unknow"));
        QVERIFY(!ident.showAboutProgram());
        QVERIFY(!ident.showAboutWork());
    }
};

QTEST_GUILESS_MAIN(TestIdentification)
#include "tst_identification.moc"
