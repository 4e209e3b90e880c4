/*
 * Checks the message window on its own: a MessagePoster receives posts and TForm_MSG shows them
 * over a small main window with two pages. A post does not open the window at once, so the tests
 * wait for it to appear. From there they follow the three ways it can go away: its button, its
 * close icon and the countdown.
 */
#include "settings/Language.h"
#include "settings/MessagePoster.h"
#include "settings/TForm_MSG.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

class TestFormMsg : public QObject {
    Q_OBJECT
private slots:
    void init() {
        mainWindow = std::make_unique<QWidget>();
        pages = new QTabWidget(mainWindow.get());
        pages->setObjectName("PageControl_KestroGAS");
        pages->addTab(new QWidget, "F1");
        pages->addTab(new QWidget, "F2");
        // The second page is in front, so that the jump to page 0 for type 10 can be seen.
        pages->setCurrentIndex(1);
        mainWindow->show();
        poster = std::make_unique<MessagePoster>(language);
        // Shortest intervals, so that a posted message appears with little delay.
        poster->setIntervals(1, 1);
        form = std::make_unique<TForm_MSG>(*poster, mainWindow.get());
    }
    // The form goes first because it was built from the other two objects, and the main window
    // last. The members' order of declaration gives the same sequence on destruction.
    void cleanup() {
        form.reset();
        poster.reset();
        mainWindow.reset();
    }

    void unknownKeyShowsEmptyTextWithOk() {
        poster->post(MessagePoster::TextKey, "No_Such_Key", 0xff0000);
        QTRY_VERIFY(form->isVisible());
        auto *text = form->findChild<QLabel *>("Label_MSG_Text");
        QVERIFY(text);
        QVERIFY(text->text().isEmpty());
        // The colour is read as 0xRRGGBB: 0xff0000 is red.
        QCOMPARE(text->palette().color(QPalette::WindowText), QColor(Qt::red));
        const auto buttons = form->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QString("OK"));
        QCOMPARE(form->size(), QSize(405, 197));
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QVERIFY(!poster->isOpen());
        QVERIFY(mainWindow->isVisible());
    }

    void countdownClosesTheWindow() {
        poster->setIntervals(1, 1000000); // ticks driven by hand below
        poster->post(MessagePoster::ConfigSaved, QString());
        QTRY_VERIFY(form->isVisible());
        auto *countdown = form->findChild<QLabel *>("Label_MSG_Countdown");
        QVERIFY(countdown);
        QCOMPARE(form->height(), 157 + 61);
        QVERIFY(form->findChild<QLabel *>("Image_MSG")->isVisible());
        // The count starts at 3.0 s and a tick takes off 0.1 s, so the first one shows 2.9.
        poster->onTick();
        QCOMPARE(countdown->text(), QString("The window will close after 2.9 sec"));
        // 28 more ticks make 29 in all: 3.0 - 2.9 = 0.1 s left and the window still open. The 30th
        // tick closes it.
        for (int i = 1; i < 29; ++i)
            poster->onTick();
        QCOMPARE(countdown->text(), QString("The window will close after 0.1 sec"));
        QVERIFY(form->isVisible());
        poster->onTick();
        QVERIFY(!form->isVisible());
    }

    void dismissingType10EndsTheProgram_data() {
        QTest::addColumn<bool>("byCloseIcon");
        QTest::newRow("OK button") << false;
        QTest::newRow("close icon") << true;
    }
    void dismissingType10EndsTheProgram() {
        QFETCH(bool, byCloseIcon);
        poster->post(MessagePoster::ProgramTooOld, QString());
        QTRY_VERIFY(form->isVisible());
        QVERIFY(!mainWindow->isEnabled());
        QCOMPARE(pages->currentIndex(), 0);
        // The main window is blocked, but the message must stay usable or nobody could dismiss it.
        QVERIFY(form->isEnabled());
        if (byCloseIcon)
            form->close();
        else
            QTest::mouseClick(form->findChild<QPushButton *>(), Qt::LeftButton);
        QVERIFY(!mainWindow->isVisible());
    }

private:
    // No folder is set, so the texts expected here are the English ones. Declared first, it
    // outlives the poster that is built on it.
    Language language;
    std::unique_ptr<QWidget> mainWindow;
    QTabWidget *pages = nullptr;
    std::unique_ptr<MessagePoster> poster;
    std::unique_ptr<TForm_MSG> form;
};

QTEST_MAIN(TestFormMsg)
#include "tst_formmsg.moc"
