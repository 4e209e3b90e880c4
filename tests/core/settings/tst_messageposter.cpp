/*
 * Checks the message window's logic without a window. A posted message waits until a timer opens
 * it, current then describes what to show, and dismissal or the end of a countdown closes it. Most
 * tests call onOpenTimer and onTick directly to be independent of real time, while the others let
 * the event loop run the timers. The layout test checks the geometry separately.
 */
#include "settings/Language.h"
#include "settings/MessageLayout.h"
#include "settings/MessagePoster.h"

#include "TestPaths.h"

#include <QSignalSpy>
#include <QTest>

class TestMessagePoster : public QObject {
    Q_OBJECT
private slots:
    void postingOpensLater() {
        Language language;
        MessagePoster poster(language);
        QSignalSpy opened(&poster, &MessagePoster::opened);
        poster.post(MessagePoster::PlainText, "Script error in line 3", 0xff0000);
        // Posting just stores the message and starts the timer. It opens once the event loop runs,
        // which happens in opened.wait.
        QVERIFY(!poster.isOpen());
        QCOMPARE(opened.count(), 0);
        QVERIFY(opened.wait(2000));
        QVERIFY(poster.isOpen());
        const MessageView view = poster.current();
        QCOMPARE(view.text, QString("Script error in line 3"));
        // The colour is unsigned, and QCOMPARE needs both sides to have the same type, hence the
        // u.
        QCOMPARE(view.colour, 0xff0000u);
        QCOMPARE(view.buttonCaptions, QStringList{"OK"});
        QCOMPARE(view.countdownMs, 0);
    }

    void messageTexts_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("posted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("4 as posted") << 4 << "Error_Yes"
                                     << "Error_Yes";
        // Type 7 takes the posted text as a key and type 4 shows it as it is, so Error_Yes above
        // is not translated.
        QTest::newRow("7 by key") << 7 << "Error_CFG_Receiv"
                                  << "Error receiving the configuration";
        // An unknown key gives an empty message, but the window still opens with its OK button.
        QTest::newRow("7 unknown key") << 7 << "No_Such_Key"
                                       << "";
        QTest::newRow("6 saved file") << 6 << ""
                                      << "Configuration data is saved to a file \"Temp.cfg\"";
        QTest::newRow("10 plain") << 10 << ""
                                  << "The ECU needs a newer version of the program";
        // A posted version is placed after the sentence and followed by a second text. With an
        // empty version, as in the row above, both are left out.
        QTest::newRow("10 with version")
            << 10 << "2.31"
            << "The ECU needs a newer version of the program 2.31 or newer is needed";
    }
    void messageTexts() {
        QFETCH(int, type);
        QFETCH(QString, posted);
        QFETCH(QString, shown);
        Language language;
        MessagePoster poster(language);
        poster.post(type, posted);
        // Stands in for the timer, which cannot fire here because the event loop does not run.
        poster.onOpenTimer();
        QVERIFY(poster.isOpen());
        QCOMPARE(poster.current().text, shown);
        QCOMPARE(poster.current().buttons, QList<MessageView::ButtonKind>{MessageView::Ok});
    }

    void textsFollowTheLanguage() {
        Language language;
        language.setFolder(TestPaths::sourceDir() + "/Language");
        language.setLanguage("German");
        MessagePoster poster(language);
        poster.post(MessagePoster::TextKey, "Error_CFG_Receiv");
        poster.onOpenTimer();
        QCOMPARE(poster.current().text, QString("Fehler beim Lesen der Konfiguration"));
        QCOMPARE(poster.current().caption, QString("Meldung"));
    }

    void countdownClosesAfterThreeSeconds() {
        Language language;
        MessagePoster poster(language);
        QSignalSpy ticks(&poster, &MessagePoster::countdownChanged);
        QSignalSpy closed(&poster, &MessagePoster::closed);
        poster.post(MessagePoster::ConfigSaved, QString());
        poster.onOpenTimer();
        QCOMPARE(poster.current().countdownMs, 3000);
        QCOMPARE(poster.current().countdownText, QString("The window will close after"));
        // Each tick takes 100 ms off and then reports, so the first signal shows 2.9 and the 29th
        // shows 0.1. The 30th tick reaches zero and closes the window.
        for (int i = 0; i < 29; ++i)
            poster.onTick();
        QVERIFY(poster.isOpen());
        QCOMPARE(ticks.count(), 29);
        QCOMPARE(ticks.first().at(0).toString(), QString("The window will close after 2.9 sec"));
        QCOMPARE(ticks.last().at(0).toString(), QString("The window will close after 0.1 sec"));
        QCOMPARE(ticks.first().at(1).toInt(), 1);
        // The second argument counts the ticks modulo 26. Index 25 is the 26th tick, and 26 modulo
        // 26 is 0.
        QCOMPARE(ticks.at(25).at(1).toInt(), 0); // the spokes wrap after 26 steps
        poster.onTick();
        QVERIFY(!poster.isOpen());
        QCOMPARE(closed.count(), 1);
    }

    void countdownRunsOnItsTimer() {
        Language language;
        MessagePoster poster(language);
        // Short intervals keep the test quick. They are set before post, which starts the first
        // timer.
        poster.setIntervals(1, 1);
        QSignalSpy closed(&poster, &MessagePoster::closed);
        poster.post(MessagePoster::ConfigSaved, QString());
        QVERIFY(closed.wait(5000));
        QCOMPARE(poster.remainingMs(), 0);
    }

    void dismissingType10EndsTheProgram() {
        Language language;
        MessagePoster poster(language);
        QSignalSpy endProgram(&poster, &MessagePoster::programEndRequested);
        poster.post(MessagePoster::ProgramTooOld, "2.31");
        poster.onOpenTimer();
        QVERIFY(poster.current().endsProgram);
        // This message is posted while the type 10 message is open. Dismissing that one asks for
        // the program's end and drops the waiting message instead of opening it.
        poster.post(MessagePoster::TextKey, "Error_CFG_Receiv");
        poster.dismiss();
        QCOMPARE(endProgram.count(), 1);
        QVERIFY(!poster.hasPending());
    }

    void postWhileShownReplacesThePendingMessage() {
        Language language;
        MessagePoster poster(language);
        QSignalSpy opened(&poster, &MessagePoster::opened);
        poster.post(MessagePoster::PlainText, "first");
        poster.onOpenTimer();
        poster.post(MessagePoster::PlainText, "second");
        // There is one waiting place, so this message overwrites the second, which is never shown.
        poster.post(MessagePoster::PlainText, "third");
        poster.onOpenTimer(); // the window is still open: nothing changes
        QCOMPARE(poster.current().text, QString("first"));
        QCOMPARE(opened.count(), 1);
        poster.dismiss();
        // After dismiss the waiting message opens through the timer again, so the event loop has
        // to run.
        QVERIFY(opened.wait(2000));
        QCOMPARE(poster.current().text, QString("third"));
        QVERIFY(!poster.hasPending());
    }

    void layout_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("countdown");
        QTest::addColumn<int>("stripHeight");
        QTest::addColumn<QRect>("firstButton");
        QTest::addColumn<bool>("picture");
        // 405 - 5 - 57 - 5 = 338, 30 % = 101, centred right of the 57-pixel picture.
        QTest::newRow("OK with countdown")
            << 1 << true << 61 << QRect(57 + 123, 5, 101, 30) << true;
        // 405 - 5 - 5 = 395, 30 % = 118, centred in the strip.
        QTest::newRow("OK") << 1 << false << 40 << QRect(143, 5, 118, 30) << false;
        // Two buttons leave 405 - 3 * 5 = 390, and 30 % of that is 117. Both with the gap take
        // 239, so the first starts at (405 - 239) / 2 = 83. The strip is 5 + 30 + 5 = 40 high.
        QTest::newRow("two buttons") << 2 << false << 40 << QRect(83, 5, 117, 30) << false;
        QTest::newRow("countdown only") << 0 << true << 54 << QRect() << true;
    }
    void layout() {
        QFETCH(int, buttons);
        QFETCH(bool, countdown);
        QFETCH(int, stripHeight);
        QFETCH(QRect, firstButton);
        QFETCH(bool, picture);
        const MessageLayout l = MessageLayout::compute(buttons, countdown, 30);
        QCOMPARE(l.strip, QRect(0, 157, 405, stripHeight));
        QCOMPARE(l.windowHeight, 157 + stripHeight);
        QCOMPARE(l.pictureVisible, picture);
        QCOMPARE(l.buttons.size(), buttons);
        // With no buttons the list is empty and first must not be called on it, so the empty
        // rectangle in that row is not compared.
        if (buttons > 0)
            QCOMPARE(l.buttons.first(), firstButton);
    }
};

QTEST_GUILESS_MAIN(TestMessagePoster)
#include "tst_messageposter.moc"
