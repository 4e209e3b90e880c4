#include "PtyProgram.h"
#include "session/ConfigChannel.h"
#include "session/KestroSession.h"
#include "session/SetupChannel.h"
#include "setup/RpmScaler.h"
#include "setup/SetupWindows.h"
#include "setup/TForm_RPM_Scaler.h"

#include <QTest>

namespace {
constexpr int WriteParamsCommand = 59;
constexpr int SensitivityParameter = 70;
} // namespace

// The automatic prescaler and threshold search on a simulated car in another process, through
// a pseudo-terminal and the real serial port path.
class TestE2eRpmScaler : public QObject {
    Q_OBJECT
private slots:
    void scalerSearchOverThePort() {
        PtyProgram p;
        // Two pulses per revolution, a signal of 1.65 V over 0.44 V of noise: the pass finds a
        // speed from 0.40 V to 1.60 V.
        QVERIFY(p.start({"--model", "4", "--pulses", "2", "--idle", "750", "--rpm-signal", "1.65",
                         "--rpm-noise", "0.44"}));
        auto *button = p.window->findChild<QPushButton *>(QStringLiteral("Button_CFG_RPM_Scaler"));
        QVERIFY(button && button->isEnabled());
        button->click();
        SetupWindows *windows = p.window->findChild<SetupWindows *>();
        TForm_RPM_Scaler *w = windows->scalerWindow();
        QVERIFY(w && w->isVisible());
        const qsizetype from = p.requests.size();
        w->findChild<QPushButton *>(QStringLiteral("Button_RPM_StartStop"))->click();
        RpmScaler &scaler = p.session->setup().scaler();
        QVERIFY(scaler.searching());
        QTRY_VERIFY_WITH_TIMEOUT(!scaler.searching(), 120000);
        QCOMPARE(scaler.commentKey(), QStringLiteral("Label_RPM_Comment_Set_Good"));
        const Configuration_Class &c = p.session->config().record();
        QCOMPARE(c.RPM_Divider, QStringLiteral("1:2"));
        QCOMPARE(c.RPM_Sensitiv, 100);
        // Thresholds went out as frames of their own with the measurement flag; the result in
        // one write of the prescaler and the threshold.
        int measured = 0;
        for (const QByteArray &r : p.requests.mid(from)) {
            if (quint8(r.at(1)) == SensitivityParameter && (quint8(r.at(2)) & 0x80))
                ++measured;
        }
        QVERIFY(measured >= 8);
        const QByteArray last = [&] {
            QByteArray found;
            for (const QByteArray &r : p.requests.mid(from)) {
                if (quint8(r.at(1)) == WriteParamsCommand)
                    found = r;
            }
            return found;
        }();
        QCOMPARE(last.size(), 9);
        QCOMPARE(quint8(last.at(2)), 94);
        QCOMPARE(quint8(last.at(3)), 2);
        QCOMPARE(quint8(last.at(5)), SensitivityParameter);
    }
};

QTEST_MAIN(TestE2eRpmScaler)
#include "tst_e2e_rpm_scaler.moc"
