#include "session/UnsentCloseGuard.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The guard with a connection, a count of unsent edits and a write it can start.
struct GuardRig {
    bool connected = true;
    int unsent = 3;
    int writesStarted = 0;
    UnsentCloseGuard guard{
        {[this] { return connected; }, [this] { return unsent; }, [this] { ++writesStarted; }}};
    QSignalSpy asked{&guard, &UnsentCloseGuard::questionWanted};
    QSignalSpy approved{&guard, &UnsentCloseGuard::closeApproved};
    QSignalSpy failed{&guard, &UnsentCloseGuard::writeFailed};
};

enum class WriteEnd { None, Written, Failed, ConnectionLost };

} // namespace

Q_DECLARE_METATYPE(UnsentCloseGuard::Answer)
Q_DECLARE_METATYPE(WriteEnd)

class TestUnsentCloseGuard : public QObject {
    Q_OBJECT
private slots:
    void asksOnlyWhenEditsCouldBeLost_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("unsent");
        QTest::addColumn<bool>("asks");
        QTest::newRow("connected with edits") << true << 2 << true;
        QTest::newRow("connected, nothing unsent") << true << 0 << false;
        QTest::newRow("not connected with edits") << false << 2 << false;
    }
    void asksOnlyWhenEditsCouldBeLost() {
        QFETCH(bool, connected);
        QFETCH(int, unsent);
        QFETCH(bool, asks);
        GuardRig rig;
        rig.connected = connected;
        rig.unsent = unsent;
        QCOMPARE(rig.guard.mayClose(), !asks);
        QCOMPARE(rig.asked.size(), asks ? 1 : 0);
        if (asks)
            QCOMPARE(rig.asked.at(0).at(0).toInt(), unsent);
        // While the question is open a second close does not ask again.
        if (asks) {
            QVERIFY(!rig.guard.mayClose());
            QCOMPARE(rig.asked.size(), 1);
        }
    }

    // Each answer, and how the write of "write now" ends.
    void answers_data() {
        QTest::addColumn<UnsentCloseGuard::Answer>("answer");
        QTest::addColumn<WriteEnd>("writeEnd");
        QTest::addColumn<int>("writes");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("fails");
        using A = UnsentCloseGuard::Answer;
        QTest::newRow("write now, written")
            << A::WriteNow << WriteEnd::Written << 1 << true << false;
        QTest::newRow("write now, write failed")
            << A::WriteNow << WriteEnd::Failed << 1 << false << true;
        QTest::newRow("write now, connection lost")
            << A::WriteNow << WriteEnd::ConnectionLost << 1 << false << true;
        QTest::newRow("close anyway") << A::CloseAnyway << WriteEnd::None << 0 << true << false;
        QTest::newRow("cancel") << A::Cancel << WriteEnd::None << 0 << false << false;
    }
    void answers() {
        QFETCH(UnsentCloseGuard::Answer, answer);
        QFETCH(WriteEnd, writeEnd);
        QFETCH(int, writes);
        QFETCH(bool, closes);
        QFETCH(bool, fails);
        GuardRig rig;
        QVERIFY(!rig.guard.mayClose());
        rig.guard.answer(answer);
        QCOMPARE(rig.writesStarted, writes);
        if (writes) {
            // Nothing closes before the write has gone out, and closing again does not ask.
            QVERIFY(rig.approved.isEmpty());
            QVERIFY(!rig.guard.mayClose());
            QCOMPARE(rig.asked.size(), 1);
        }
        switch (writeEnd) {
        case WriteEnd::Written:
            rig.unsent = 0;
            rig.guard.writeFinished(true);
            break;
        case WriteEnd::Failed:
            rig.guard.writeFinished(false);
            break;
        case WriteEnd::ConnectionLost:
            rig.connected = false;
            rig.guard.connectionLost();
            break;
        case WriteEnd::None:
            break;
        }
        QCOMPARE(rig.approved.size(), closes ? 1 : 0);
        QCOMPARE(rig.failed.size(), fails ? 1 : 0);
        if (fails)
            QCOMPARE(rig.failed.at(0).at(0).toString(), QStringLiteral("Error_CFG_Transmitt"));
        if (closes) {
            QVERIFY(rig.guard.mayClose());
            QCOMPARE(rig.asked.size(), 1);
        } else if (rig.connected) {
            // Still open with the edits: the next close asks again.
            QVERIFY(!rig.guard.mayClose());
            QCOMPARE(rig.asked.size(), 2);
        }
    }

    // A transfer that ends while nobody is closing is none of the guard's business.
    void writesNotAskedForAreIgnored() {
        GuardRig rig;
        rig.guard.writeFinished(true);
        rig.guard.writeFinished(false);
        rig.guard.connectionLost();
        QVERIFY(rig.approved.isEmpty());
        QVERIFY(rig.failed.isEmpty());
        QVERIFY(!rig.guard.mayClose());
    }

    // The connection ended between the question and "write now": nothing can be written.
    void writeNowWithoutConnectionFails() {
        GuardRig rig;
        QVERIFY(!rig.guard.mayClose());
        rig.connected = false;
        rig.guard.answer(UnsentCloseGuard::Answer::WriteNow);
        QCOMPARE(rig.writesStarted, 0);
        QCOMPARE(rig.failed.size(), 1);
        QVERIFY(rig.approved.isEmpty());
    }

    // A close from outside never waits for an answer, even with the question open.
    void approvedCloseNeverAsks() {
        GuardRig rig;
        rig.guard.approve();
        QVERIFY(rig.guard.mayClose());
        QVERIFY(rig.asked.isEmpty());

        GuardRig asking;
        QVERIFY(!asking.guard.mayClose());
        asking.guard.approve();
        QVERIFY(asking.guard.mayClose());
        // The late answer of the question changes nothing.
        asking.guard.answer(UnsentCloseGuard::Answer::Cancel);
        QVERIFY(asking.guard.mayClose());
    }
};

QTEST_GUILESS_MAIN(TestUnsentCloseGuard)
#include "tst_unsentcloseguard.moc"
