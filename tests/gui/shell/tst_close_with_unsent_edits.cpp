/*
 * Drives the main window against a simulated ECU and checks when closing it raises the question
 * about unsent edits, and what each answer leads to. A test builds a Program, whose constructor
 * sets up the simulator and starts the session, then reads the ECU, in most cases edits a value,
 * and closes the window. The outcome is judged from independent sides: how often the guard emitted
 * its signal, whether the window is still visible, and which parameter bytes the simulator holds.
 */
#include "AssembledProgram.h"
#include "EcuSimulator.h"
#include "config/ConfigModel.h"
#include "config/ConfigTransmitNow.h"
#include "link/EcuConnection.h"
#include "session/ConfigChannel.h"
#include "session/ConfigTransferStatus.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/MessagePoster.h"
#include "shell/TForm_KestroGAS.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {

constexpr int SensitivityParam = 70;
constexpr int InjectRangeParam = 82;
constexpr int ConfigurationPage = 1;
// Object name of the message box. The lookup searches the children of the main window, so the box
// has to stay parented there under this exact name.
const QString Question = QStringLiteral("MessageBox_CFG_Unsent_Close");

// The real session and main window against a simulated 8.30 ECU with a sensitivity of its
// own; edits wait for Transmit (the setting Transmit_Now is off).
struct Program : AssembledProgram {
    // Identity and parameter are put into the simulator before start(), so the program meets them
    // from its first contact. The settings text has one name and value per line, each ended by CR
    // LF.
    explicit Program(const QByteArray &settings = "Transmit_Now False\r\n") {
        EcuIdentity identity = EcuIdentity::forModel(8);
        identity.firmwareVersion = QStringLiteral("8.30");
        identity.firmwareDate = QStringLiteral("2022.03.14");
        ecu().setIdentity(identity);
        ecu().setParameter(SensitivityParam, 0x01, 0x2C);
        start(settings);
    }

    ConfigChannel &config() { return session->config(); }
    UnsentCloseGuard &guard() { return config().closeGuard(); }
    bool connected() { return session->ecu().connection().EcuConnected(); }

    // Connected, and the configuration read with Receive, so that the program knows what the
    // ECU holds.
    bool connectedAndReceived() {
        // The button doubles as the readiness signal: it has to become enabled within 15 seconds
        // before it is clicked. The click only begins the transfer, so success means reaching
        // Received within a further 10 seconds.
        auto *receive = window->findChild<QPushButton *>(QStringLiteral("Button_CFG_Receiv"));
        if (!QTest::qWaitFor([&] { return receive->isEnabled(); }, 15000))
            return false;
        receive->click();
        using State = ConfigTransferStatus::State;
        return QTest::qWaitFor(
            [this] { return config().transferStatus().state() == State::Received; }, 10000);
    }
    // The cast lets QCOMPARE take a plain int literal, as it wants both sides of the same type.
    int unsent() { return int(config().transferStatus().unsentKeys().size()); }
    void editSensitivity() {
        // The step is relative to the value just received, so the edit is a real change whatever
        // the ECU held.
        config().model().edit([](Configuration_Class &c) { c.RPM_Sensitiv += 100; });
    }

    QMessageBox *question() const { return window->findChild<QMessageBox *>(Question); }
    // Returns false when the box is missing or hidden or has no such button, so a wrong object
    // name fails the caller's QVERIFY instead of passing unnoticed.
    bool answer(const char *buttonName) {
        QMessageBox *box = question();
        if (!box || !box->isVisible())
            return false;
        auto *button = box->findChild<QPushButton *>(QLatin1String(buttonName));
        if (!button)
            return false;
        button->click();
        return true;
    }
    // F10, as the user presses it, or the title bar's close button.
    void closeBy(bool f10) {
        if (!f10) {
            window->close();
            return;
        }
        // Focus is looked up application-wide, so the window is made active first. If the focus is
        // nowhere, or in another window, the key goes to the main window itself.
        QApplication::setActiveWindow(window.get());
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == window.get() ? focus : window.get(),
                        Qt::Key_F10);
    }
};

enum class WriteEnd { None, Written, LinkLost };

} // namespace

// The data columns and QFETCH carry WriteEnd through Qt's meta-type system. The macro specialises
// a Qt template, so it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(WriteEnd)

// Closing the program while the ECU has not got the latest edits.
class TestCloseWithUnsentEdits : public QObject {
    Q_OBJECT
private slots:
    void eachAnswer_data() {
        QTest::addColumn<bool>("f10");
        QTest::addColumn<QString>("button");
        QTest::addColumn<WriteEnd>("writeEnd");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("ecuHasTheEdit");
        QTest::newRow("F10, write now")
            << true << "Button_Unsent_Write" << WriteEnd::Written << true << true;
        // The one row where writing is chosen and the window still stays open: the write fails, so
        // closing is given up.
        QTest::newRow("close button, write now, link lost")
            << false << "Button_Unsent_Write" << WriteEnd::LinkLost << false << false;
        QTest::newRow("close button, close anyway")
            << false << "Button_Unsent_Close" << WriteEnd::None << true << false;
        QTest::newRow("F10, cancel")
            << true << "Button_Unsent_Cancel" << WriteEnd::None << false << false;
    }
    void eachAnswer() {
        QFETCH(bool, f10);
        QFETCH(QString, button);
        QFETCH(WriteEnd, writeEnd);
        QFETCH(bool, closes);
        QFETCH(bool, ecuHasTheEdit);
        Program p;
        QVERIFY(p.connectedAndReceived());
        // Taken from the simulator rather than the program, so the final comparison shows what
        // really arrived over the link.
        const QByteArray before = p.ecu().parameter(SensitivityParam);
        p.editSensitivity();
        QCOMPARE(p.unsent(), 1);
        QSignalSpy asked(&p.guard(), &UnsentCloseGuard::questionWanted);

        p.closeBy(f10);
        // Checked without waiting: the signal has to come during the close itself. The box may
        // appear a little later, which is why it is polled below.
        QCOMPARE(asked.size(), 1);
        QVERIFY(p.window->isVisible());
        QTRY_VERIFY(p.question() && p.question()->isVisible());
        QVERIFY(p.answer(qPrintable(button)));
        // The link is cut straight after the click, before the test waits for anything, so the
        // write runs into the loss.
        if (writeEnd == WriteEnd::LinkLost)
            p.ecu().setPlugged(false);

        if (closes) {
            QTRY_VERIFY_WITH_TIMEOUT(!p.window->isVisible(), 10000);
        } else if (writeEnd == WriteEnd::LinkLost) {
            // The failure is shown where the edits are, and they stay marked.
            QTRY_COMPARE_WITH_TIMEOUT(p.guard().state(), UnsentCloseGuard::State::Idle, 10000);
            QVERIFY(p.window->isVisible());
            QCOMPARE(p.window->currentPage(), ConfigurationPage);
            const MessagePoster &messages = p.session->messages();
            // The message may still be queued or already on screen; either counts as reported.
            QVERIFY(messages.hasPending() || messages.isOpen());
            QCOMPARE(p.config().transferStatus().state(), ConfigTransferStatus::State::Failed);
        } else {
            QTRY_VERIFY(!p.question() || !p.question()->isVisible());
            QVERIFY(p.window->isVisible());
            QCOMPARE(p.unsent(), 1);
            // Asked once per close: the next close asks again.
            p.closeBy(f10);
            QCOMPARE(asked.size(), 2);
            QVERIFY(p.window->isVisible());
        }
        // The condition groups as (closes || writeEnd != None) ? 1 : 2. Only the cancel row has
        // closes false and None, and it closed twice, so it expects 2; the other three expect 1.
        QCOMPARE(asked.size(), closes || writeEnd != WriteEnd::None ? 1 : 2);
        if (ecuHasTheEdit) {
            QVERIFY(p.ecu().parameter(SensitivityParam) != before);
            // Closed once the whole write had gone out.
            QCOMPARE(p.config().transferStatus().state(), ConfigTransferStatus::State::Transmitted);
        } else {
            QCOMPARE(p.ecu().parameter(SensitivityParam), before);
        }
    }

    // Nothing to lose, nothing could be written, or closed from outside: no question.
    void closesWithoutAsking_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("disconnect");
        QTest::addColumn<bool>("fromOutside");
        QTest::newRow("nothing unsent") << false << false << false;
        // The edit is made while still connected and the link dropped afterwards, so there is
        // something unsent but nowhere to write it.
        QTest::newRow("edited, no longer connected") << true << true << false;
        QTest::newRow("edited, closed by a signal") << true << false << true;
    }
    void closesWithoutAsking() {
        QFETCH(bool, edit);
        QFETCH(bool, disconnect);
        QFETCH(bool, fromOutside);
        Program p;
        QVERIFY(p.connectedAndReceived());
        if (edit)
            p.editSensitivity();
        if (disconnect) {
            p.ecu().setPlugged(false);
            // Unplugging acts on the simulator; the program notices only after a while, and
            // closing before that would still count as connected.
            QTRY_VERIFY_WITH_TIMEOUT(!p.connected(), 10000);
            // Shows that the edit is still pending, so the missing question below is due to the
            // lost connection and not to an empty list.
            QVERIFY(p.unsent() >= 1);
        }
        QSignalSpy asked(&p.guard(), &UnsentCloseGuard::questionWanted);
        if (fromOutside)
            p.window->closeWithoutQuestion();
        else
            p.closeBy(true);
        QVERIFY(!p.window->isVisible());
        QVERIFY(asked.isEmpty());
        // Stricter than checking visibility: the box must not even have been created.
        QVERIFY(!p.question());
    }

    // With "transmit now" on, an edit still inside its delayed send is not written yet either.
    void editWaitingForItsDelayedSendAsks() {
        Program p("Transmit_Now True\r\n");
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window.get()) || p.window->windowActivated());
        QVERIFY(p.connectedAndRead());
        auto *range = p.child<QSpinBox>("UpDown_CFG_Inject_Range");
        QTRY_VERIFY_WITH_TIMEOUT(range->isEnabled(), 5000);
        const QByteArray before = p.ecu().parameter(InjectRangeParam);
        // Setting a spin box to the value it already has emits no change, so the target avoids the
        // current one: 25 becomes 26, and 30 becomes 25.
        range->setValue(range->value() == 25 ? 26 : 25);
        // Has to run before any event processing, while the delayed send is still pending. The
        // close that follows relies on that state.
        QVERIFY(p.config().transmitNow().waiting());
        QSignalSpy asked(&p.guard(), &UnsentCloseGuard::questionWanted);
        p.closeBy(true);
        QCOMPARE(asked.size(), 1);
        QVERIFY(p.window->isVisible());
        QTRY_VERIFY(p.question() && p.question()->isVisible());
        QVERIFY(p.answer("Button_Unsent_Cancel"));
        // Once the edit has gone out, nothing is lost by closing.
        QTRY_VERIFY_WITH_TIMEOUT(p.ecu().parameter(InjectRangeParam) != before, 10000);
        // The simulator can hold the new value before the program has finished its side of the
        // send, so both are awaited, in this order, before closing again.
        QTRY_VERIFY(!p.config().transmitNow().waiting());
        p.closeBy(true);
        // Still 1 from the first close, so the second one went through without a question.
        QCOMPARE(asked.size(), 1);
        QVERIFY(!p.window->isVisible());
    }
};

// Supplies the QApplication the widgets need and runs the private slots; a slot ending in _data
// feeds its rows to the slot of the same name.
QTEST_MAIN(TestCloseWithUnsentEdits)
#include "tst_close_with_unsent_edits.moc"
