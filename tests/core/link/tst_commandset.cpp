/*
 * Tests the requests built for the ECU link, each a frame together with the length of the reply to
 * wait for. The expected bytes show the frame layout: address, command, payload and a last byte
 * that sums the others. CommandSet keeps state that its builders read, such as the announced
 * lengths, WriteLength and ServiceFlags, so the tests set these members before they call a
 * builder.
 */
#include "link/Command.h"
#include "link/CommandSet.h"
#include "link/Frame.h"

#include <QTest>

namespace {
QByteArray hex(const char *h) {
    return QByteArray::fromHex(h);
}
// Takes ints because the frames hold values above 127, which a brace list of char would reject as
// narrowing where char is signed.
QByteArray bytes(std::initializer_list<int> list) {
    QByteArray out;
    for (const int b : list)
        out.append(static_cast<char>(b));
    return out;
}
} // namespace

class TestCommandSet : public QObject {
    Q_OBJECT
private slots:
    void connect() {
        const Request r = CommandSet::Connect();
        // The last byte is the checksum: 29 + 33 + 33 + 33 = 128.
        QCOMPARE(r.frame, bytes({29, 33, 33, 33, 128}));
        QCOMPARE(r.replyLength, 4);
    }

    void simpleRequests_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("replyLength");
        // Lengths as an identification would announce them.
        QTest::newRow("Read_Ident") << int(Command::Read_Ident) << 73 + 3;
        QTest::newRow("Read_Live") << int(Command::Read_Live) << 60 + 3;
        QTest::newRow("Read_Password") << int(Command::Read_Password) << 67;
        QTest::newRow("Read_Service_Time") << int(Command::Read_Service_Time) << 11;
        QTest::newRow("Read_Car_Num") << int(Command::Read_Car_Num) << 11;
        QTest::newRow("Read_Params") << int(Command::Read_Params) << 90 + 3;
        QTest::newRow("Read_Map") << int(Command::Read_Map) << 57;
        QTest::newRow("Read_Correction") << int(Command::Read_Correction) << 735;
        QTest::newRow("Read_Params2") << int(Command::Read_Params2) << 20 + 3;
        QTest::newRow("Read_RC_Table") << int(Command::Read_RC_Table) << 131;
    }
    void simpleRequests() {
        QFETCH(int, code);
        QFETCH(int, replyLength);
        CommandSet set;
        // The first four numbers return in the rows with 3 added for address, command and
        // checksum: 73 gives a Read_Ident reply of 76 bytes, 60 a Read_Live reply of 63.
        set.lengths = {73, 60, 90, 20, 19, 23, 11};
        const auto c = static_cast<std::uint8_t>(code);
        const Request r = set.simple(29, c);
        // A plain read request repeats its own code twice as payload.
        QCOMPARE(r.frame, Frame::make(29, c, bytes({code, code})));
        QCOMPARE(r.replyLength, replyLength);
        // The lookup by code must agree with the length the builder put into the request.
        QCOMPARE(set.replyLength(c), replyLength);
    }

    void namedReadBuildersUseTheirCode() {
        CommandSet set;
        QCOMPARE(set.Read_Car_Num(29).frame, bytes({29, 52, 52, 52, 185}));
        // Byte 0 is the address, so at(1) is the command.
        QCOMPARE(set.Read_Map(29).frame.at(1), char(54));
        QCOMPARE(set.Read_Params(29).frame.at(1), char(53));
        QCOMPARE(set.Read_RC_Table(29).frame.at(1), char(160));
        QCOMPARE(set.Read_Live(253).frame.at(0), char(253)); // address of the last request
    }

    void zeroLengthByteGivesAck() {
        CommandSet set; // nothing announced yet
        // No announced bytes plus the 3 of the framing, the same length as an acknowledgement.
        QCOMPARE(set.replyLength(Command::Read_Live), 3);
    }

    void correctionLengthFollowsAxes() {
        CommandSet set;
        // The axes start with defaults that give 735, the length the Read_Correction row expects
        // too.
        QCOMPARE(set.correctionFrameLength(), 735);
        set.lengths.correctionC = 9;
        set.lengths.correctionR = 10;
        set.lengths.correctionV = 5;
        // The length is worked out from the axes as they now stand, here 179 bytes.
        QCOMPARE(set.correctionFrameLength(), 10 * 17 + 9);
    }

    void acksForWritesAndParameters_data() {
        QTest::addColumn<int>("code");
        for (int code : {34, 35, 36, 56, 57, 58, 59, 60, 61, 63, 159, 65, 158, 161, 166})
            QTest::newRow(qPrintable(QString::number(code))) << code;
    }
    void acksForWritesAndParameters() {
        QFETCH(int, code);
        QCOMPARE(CommandSet().replyLength(static_cast<std::uint8_t>(code)), 3);
    }

    void nextWorkMode_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("sent");
        QTest::newRow("gas to petrol") << 4 << 1;
        QTest::newRow("petrol to automat") << 1 << 2;
        QTest::newRow("automat to gas") << 2 << 4;
        QTest::newRow("unknown keeps staged byte") << 129 << 7;
    }
    void nextWorkMode() {
        QFETCH(int, current);
        QFETCH(int, sent);
        CommandSet set;
        set.currentWorkMode = static_cast<std::uint8_t>(current);
        // The frame passed in supplies the byte to fall back on. Modes 1, 2 and 4 replace its 7
        // with the next mode; 129 is none of them, so the 7 is sent on.
        const Request r = set.Next_Work_Mode(29, bytes({29, 34, 0, 7, 70}));
        QCOMPARE(r.frame, Frame::make(29, 34, bytes({0, sent})));
        QCOMPARE(r.replyLength, 3);
    }

    void workModeVariants() {
        CommandSet set;
        set.forceGasMask = 0x05;
        // The first payload byte carries forceGasMask and the second the mode, 4 for gas.
        QCOMPARE(set.Force_Gas(29).frame, Frame::make(29, 34, bytes({5, 4})));
        QCOMPARE(set.Set_Petrol(29).frame, Frame::make(29, 34, bytes({0, 1})));
        QCOMPARE(set.Set_Automat(29).frame, Frame::make(29, 34, bytes({0, 2})));
        set.autoCalibrationRunning = true;
        // 129 is 128 + 1: a running calibration sets the top bit on top of petrol mode 1.
        QCOMPARE(set.Set_Petrol(29).frame, Frame::make(29, 34, bytes({0, 129})));
    }

    void announceLength() {
        CommandSet set;
        set.WriteLength = 57;
        const Request r = set.Announce_Length(29);
        QCOMPARE(r.frame, bytes({29, 35, 0, 57, 121}));
        QCOMPARE(r.replyLength, 3);
        // 735 takes both bytes, the high one first: 2 * 256 + 223.
        set.WriteLength = 735;
        QCOMPARE(set.Announce_Length(29).frame, Frame::make(29, 35, bytes({2, 223})));
    }

    void serviceActionSendsAndClearsFlags() {
        CommandSet set;
        set.ServiceFlags = Command::ClearErrorMemory | Command::PumpTest;
        // Building the request also clears the flags, so a second call sends 0 instead of
        // repeating the actions. A caller that needs the same frame again has to keep it.
        QCOMPARE(set.Service_Action(29).frame, Frame::make(29, 36, bytes({0, 0x0c})));
        QCOMPARE(int(set.ServiceFlags), 0);
        QCOMPARE(set.Service_Action(29).frame, Frame::make(29, 36, bytes({0, 0})));
    }

    void writeCarNumber() {
        CommandSet set;
        set.WriteLength = 11;
        const Request r = set.Write_Car_Num(29, "AB");
        // The two characters are filled up with 255 to eight bytes, which with 3 bytes of framing
        // makes the WriteLength of 11.
        QCOMPARE(r.frame, Frame::make(29, 58, bytes({65, 66, 255, 255, 255, 255, 255, 255})));
        QCOMPARE(r.frame.size(), 11);
        QCOMPARE(r.replyLength, 3);
        // Longer numbers are cut to the 8 bytes the ECU holds.
        QCOMPARE(set.Write_Car_Num(29, "ABCDEFGHIJ").frame, Frame::make(29, 58, "ABCDEFGH"));
    }

    void bulkWriteHasWriteLength() {
        CommandSet set;
        // WriteLength counts the whole frame: two entries of three bytes plus 3 of framing.
        set.WriteLength = 3 * 2 + 3;
        const Request r = set.Write_Params(29, hex("410102"
                                                   "420304"));
        QCOMPARE(r.frame, Frame::make(29, 59, hex("410102420304")));
        set.WriteLength = 57;
        QCOMPARE(set.Write_Map(29, QByteArray(54, 1)).frame.size(), 57);
        QCOMPARE(set.Write_Map(29, QByteArray(10, 1)).frame.size(), 57); // padded
        // WriteLength has to be set anew for each kind of block, since the builder sizes the frame
        // by it and not by the data.
        set.WriteLength = 131;
        QCOMPARE(set.Write_RC_Table(29, QByteArray(128, 9)).frame,
                 Frame::make(29, 159, QByteArray(128, 9)));
        set.WriteLength = 67;
        QCOMPARE(set.Write_Password(29, QByteArray(64, 3)).frame.at(1), char(56));
        set.WriteLength = 11;
        QCOMPARE(set.Write_Service_Time(29, QByteArray(8, 3)).frame.at(1), char(57));
        set.WriteLength = 735;
        QCOMPARE(set.Write_Correction(29, QByteArray(732, 1)).frame.size(), 735);
        set.WriteLength = 6;
        QCOMPARE(set.Write_Params2(29, hex("a10001")).frame, Frame::make(29, 63, hex("a10001")));
    }

    void parameterEntryAlone() {
        // Static, so no WriteLength is involved: the payload is just the bytes given.
        const Request r = CommandSet::parameterEntry(29, 70, {0x80, 0x10});
        QCOMPARE(r.frame, Frame::make(29, 70, bytes({0x80, 0x10})));
        QCOMPARE(r.replyLength, 3);
    }
};

QTEST_GUILESS_MAIN(TestCommandSet)
#include "tst_commandset.moc"
