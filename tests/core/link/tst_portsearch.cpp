/*
 * Checks how a port search orders its candidates, moves between them and waits when nothing can be
 * opened. The search reaches the machine through hooks that FakePorts answers from plain lists, so
 * no real port is involved. The tests move it along by hand: start() begins a round,
 * onConnectRequest() uses up one request on the open port, and onTimerTick() stands for the timer
 * running out.
 */
#include "link/PortSearch.h"

#include <QTest>

namespace {

// The ports of the machine and what opening them does, for the search's hooks.
struct FakePorts {
    QStringList listed;
    QStringList opened;
    bool openSucceeds = true;
    int markedNotOpen = 0;

    // The lambdas capture this and read the fields when called, so a test can change listed after
    // setHooks() and the next enumeration sees it. The object must stay in place and outlive the
    // search, so declare it before the PortSearch.
    PortSearch::Hooks hooks() {
        return {[this] { return listed; }, [this](const QString &n) { return listed.contains(n); },
                [this](const QString &n) {
                    // Recorded before the result is returned, so a refused open shows up in opened
                    // as well.
                    opened << n;
                    return openSucceeds;
                },
                [this] { ++markedNotOpen; }};
    }
};

} // namespace

class TestPortSearch : public QObject {
    Q_OBJECT
private slots:
    void candidates_data() {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QStringList>("candidates");
        // The preferred port goes before each of the other ports, wherever it was listed: A, P, B
        // and P, A, B both give P, A, P, B. With one other port there is no repeat.
        QTest::newRow("start port second")
            << QStringList{"A", "P", "B"} << "P" << QStringList{"P", "A", "P", "B"};
        QTest::newRow("start port first")
            << QStringList{"P", "A", "B"} << "P" << QStringList{"P", "A", "P", "B"};
        QTest::newRow("no preferred") << QStringList{"A", "B"} << "" << QStringList{"A", "B"};
        QTest::newRow("single port") << QStringList{"P"} << "P" << QStringList{"P"};
        QTest::newRow("two ports") << QStringList{"A", "P"} << "P" << QStringList{"P", "A"};
    }
    void candidates() {
        QFETCH(QStringList, listed);
        QFETCH(QString, preferred);
        QFETCH(QStringList, candidates);
        QCOMPARE(PortSearch::candidatesFor(listed, preferred), candidates);
    }

    // Three ports, start port second: P, A, P, B, three connect requests each.
    void triesCandidatesThreeTimesEach() {
        FakePorts ports;
        ports.listed = {"ttyS0", "ttyUSB0", "ttyUSB1"};
        PortSearch search;
        search.setHooks(ports.hooks());
        search.setStartPort("ttyUSB0");
        search.start();
        QVERIFY(search.searching());
        QCOMPARE(search.candidates(), (QStringList{"ttyUSB0", "ttyS0", "ttyUSB0", "ttyUSB1"}));
        QCOMPARE(search.progressMaximum(), 4);
        QCOMPARE(ports.opened, QStringList{"ttyUSB0"});
        QCOMPARE(search.shownNumber(), 1);

        // start() has already opened the first candidate, so the third, sixth and ninth requests
        // move on to the next port and the twelfth finds none left.
        for (int i = 0; i < 3 * 4; ++i)
            search.onConnectRequest();
        QCOMPARE(ports.opened, (QStringList{"ttyUSB0", "ttyS0", "ttyUSB0", "ttyUSB1"}));
        // The last candidate had its three requests: wait a second, then enumerate again.
        QCOMPARE(search.shownNumber(), 0);
        QVERIFY(search.timerActive());
        QCOMPARE(search.timerInterval(), PortSearch::RetryMs);

        search.onTimerTick();
        // The new round takes the ports in listed order, without the start port's lead and repeat.
        QCOMPARE(search.candidates(), (QStringList{"ttyS0", "ttyUSB0", "ttyUSB1"}));
        QCOMPARE(ports.opened.last(), QStringLiteral("ttyS0"));
    }

    void noPortWaitsThenFindsNewPortFirst() {
        FakePorts ports;
        PortSearch search;
        search.setHooks(ports.hooks());
        search.setStartPort("COM1");
        search.start();
        QVERIFY(search.noPort());
        QVERIFY(search.waitingForPorts());
        QCOMPARE(search.label(), PortSearch::Label::SearchPort);
        QCOMPARE(search.timerInterval(), PortSearch::WaitForPortsMs);
        QVERIFY(!search.setupPortEnabled());

        search.onTimerTick();
        QCOMPARE(search.waitSpoke(), 1);
        QVERIFY(search.timerActive());

        ports.listed = {"ttyUSB0"};
        search.onTimerTick();
        // Seeing a port does not open it at once: label and interval change first, and the open
        // comes with the next tick.
        QCOMPARE(search.label(), PortSearch::Label::FindsPort);
        QCOMPARE(search.timerInterval(), PortSearch::RetryMs);
        QVERIFY(ports.opened.isEmpty());

        // Plugged in after a first enumeration saw an empty machine: a new port, tried first.
        ports.listed = {"ttyS0", "ttyUSB0"};
        search.onTimerTick();
        QVERIFY(!search.noPort());
        QCOMPARE(ports.opened, QStringList{"ttyS0"});
        QCOMPARE(search.portName(), QStringLiteral("ttyS0"));
    }

    void failedOpenWaitsAndRetries() {
        FakePorts ports;
        ports.listed = {"ttyS0"};
        ports.openSucceeds = false;
        PortSearch search;
        search.setHooks(ports.hooks());
        search.start();
        QCOMPARE(ports.opened, QStringList{"ttyS0"});
        // A refused open leaves the search as a finished round does, with shownNumber at 0 and the
        // retry timer running.
        QCOMPARE(search.shownNumber(), 0);
        QVERIFY(search.timerActive());
        QCOMPARE(search.timerInterval(), PortSearch::RetryMs);
    }

    void attemptsCountOnlyWhileSearching() {
        FakePorts ports;
        ports.listed = {"A", "B"};
        PortSearch search;
        search.setHooks(ports.hooks());
        search.start();
        search.stop();
        QVERIFY(!search.searching());
        QVERIFY(!search.timerActive());
        // Ten requests would be enough to leave A after the third and open B if stop() did not end
        // the counting.
        for (int i = 0; i < 10; ++i)
            search.onConnectRequest();
        QCOMPARE(ports.opened, QStringList{"A"});
    }
};

QTEST_GUILESS_MAIN(TestPortSearch)
#include "tst_portsearch.moc"
