/*
 * Shows the messages of MessagePoster in one reusable window. The opened signal makes showMessage
 * build the labels and buttons, countdownChanged updates them, and closed hides the window and
 * drops them. The buttons and the close icon do not end a message themselves: they call dismiss,
 * and the poster's signal does the rest. The panels and the picture label live as long as the
 * window, while the text, countdown and buttons are made anew for each message.
 */
#include "TForm_MSG.h"

#include "WaitPicture.h"
#include "settings/MessageLayout.h"
#include "settings/MessagePoster.h"
#include "shell/TabOrder.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

namespace {

const QColor CountdownColour(91, 247, 255);

// Splits a 0xRRGGBB number: 0x5BF7FF gives 91, 247, 255. Bits above the lower 24 are ignored.
QColor fromRgb(quint32 rgb) {
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

} // namespace

TForm_MSG::TForm_MSG(MessagePoster &messages, QWidget *mainWindow)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_messages(messages)
    , m_mainWindow(mainWindow) {
    // No parent: the main window is disabled under a type-10 message, this window must not be.
    setObjectName(QStringLiteral("Form_MSG"));
    TabOrder::follow(this);
    QFont font = this->font();
    font.setBold(true);
    // Child widgets such as the buttons inherit this font; the message text gets its own size in
    // showMessage.
    font.setPixelSize(13);
    setFont(font);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_MSG"));
    panel->setGeometry(0, 0, MessageLayout::AreaWidth, MessageLayout::AreaHeight + 61);
    m_panelTxt = new QWidget(panel);
    m_panelTxt->setObjectName(QStringLiteral("Panel_MSG_Txt"));
    m_panelBtn = new QWidget(panel);
    m_panelBtn->setObjectName(QStringLiteral("Panel_MSG_Btn"));
    m_image = new QLabel(m_panelBtn);
    m_image->setObjectName(QStringLiteral("Image_MSG"));
    m_image->setGeometry(2, 2, 41, 41);
    m_image->hide();

    // A starting size. showMessage sets the panel and the window anew from the computed layout.
    setFixedSize(MessageLayout::AreaWidth, MessageLayout::AreaHeight + 40);
    connect(&m_messages, &MessagePoster::opened, this, &TForm_MSG::showMessage);
    connect(&m_messages, &MessagePoster::countdownChanged, this, &TForm_MSG::showCountdown);
    connect(&m_messages, &MessagePoster::closed, this, &TForm_MSG::onClosed);
    connect(&m_messages, &MessagePoster::programEndRequested, this, &TForm_MSG::onProgramEnd);
}

// Builds the whole window for one view. All positions come from a single MessageLayout, so the
// number of buttons and the countdown choice must be known before anything is placed.
void TForm_MSG::showMessage(const MessageView &view) {
    // A message may arrive while another is displayed; its widgets would otherwise stay under the
    // new ones.
    clearMessage();
    setWindowTitle(view.caption);
    const bool countdown = view.countdownMs > 0;
    const MessageLayout l =
        MessageLayout::compute(int(view.buttons.size()), countdown, view.buttonPercent);
    m_panelTxt->setGeometry(l.messageArea);
    m_panelBtn->setGeometry(l.strip);
    m_panelBtn->parentWidget()->resize(MessageLayout::AreaWidth, l.windowHeight);

    m_text = new QLabel(view.text, m_panelTxt);
    m_text->setObjectName(QStringLiteral("Label_MSG_Text"));
    m_text->setGeometry(QRect(QPoint(0, 0), l.messageArea.size()));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    // Takes the window's bold font and replaces its 13 pixels with 16 points, as a point size
    // overrides a pixel size.
    QFont textFont = font();
    textFont.setPointSize(16);
    m_text->setFont(textFont);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, fromRgb(view.colour));
    m_text->setPalette(palette);
    // Needed when the window is already visible: Qt does not show children that are added later by
    // itself.
    m_text->show();

    for (int i = 0; i < view.buttons.size(); ++i) {
        auto *button = new QPushButton(view.buttonCaptions.value(i), m_panelBtn);
        button->setObjectName(QStringLiteral("Button_MSG_%1").arg(i + 1));
        button->setProperty("buttonKind", int(view.buttons.at(i)));
        // at(i) needs a rectangle for each button, which is why compute was given the size of the
        // same list.
        button->setGeometry(l.buttons.at(i));
        // All buttons lead to the same slot; the kind is kept just as a property of the button.
        connect(button, &QPushButton::clicked, &m_messages, &MessagePoster::dismiss);
        button->show();
        m_buttons.append(button);
    }

    m_image->setVisible(l.pictureVisible);
    if (l.pictureVisible) {
        m_image->setGeometry(l.picture);
        m_image->setPixmap(WaitPicture::draw(l.picture.width(), 0));
    }
    if (l.countdownVisible) {
        m_countdown = new QLabel(view.countdownText, m_panelBtn);
        m_countdown->setObjectName(QStringLiteral("Label_MSG_Countdown"));
        m_countdown->setGeometry(l.countdownLabel);
        m_countdown->setAlignment(Qt::AlignCenter);
        QPalette countdownPalette = m_countdown->palette();
        countdownPalette.setColor(QPalette::WindowText, CountdownColour);
        m_countdown->setPalette(countdownPalette);
        m_countdown->show();
    }

    // Must come before the centring, which uses the window's size.
    setFixedSize(MessageLayout::AreaWidth, l.windowHeight);
    centreOnMainWindow();
    if (view.endsProgram)
        lockMainWindow();
    show();
    raise();
    activateWindow();
}

// Either part may be absent. m_countdown is null for a message without a countdown, and the
// picture is redrawn only while it is visible, with spoke as its new phase.
void TForm_MSG::showCountdown(const QString &text, int spoke) {
    if (m_countdown)
        m_countdown->setText(text);
    if (m_image->isVisible())
        m_image->setPixmap(WaitPicture::draw(m_image->width(), spoke));
}

void TForm_MSG::onClosed() {
    hide();
    clearMessage();
}

// close() also works on a main window that lockMainWindow has disabled, since disabling blocks
// just user input.
void TForm_MSG::onProgramEnd() {
    if (m_mainWindow)
        m_mainWindow->close();
}

void TForm_MSG::closeEvent(QCloseEvent *event) {
    // The close icon counts as the OK button.
    if (m_messages.isOpen())
        m_messages.dismiss();
    // The window closes even if no message was open.
    event->accept();
}

// Can be called with nothing displayed: the list is empty and the pointers are null then. The
// picture label is hidden, not deleted, because the constructor makes it once.
void TForm_MSG::clearMessage() {
    // A button may be the sender of the click that closes the window: delete it later.
    for (QPushButton *button : std::as_const(m_buttons)) {
        // Hidden at once, because deleteLater waits for the event loop and the old button would
        // remain on screen until then.
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    for (QLabel *label : {m_text, m_countdown}) {
        if (label) {
            label->hide();
            label->deleteLater();
        }
    }
    // Nulled so that a later showCountdown does not write to a label waiting for deletion.
    m_text = nullptr;
    m_countdown = nullptr;
    m_image->hide();
}

// Uses the main window's frame, or the free screen area when that window is missing or hidden.
// With neither, the position is left alone. For an area of 1920 by 1040 at the origin and a window
// of 400 by 200, (959, 519) minus (199, 99) gives (760, 420).
void TForm_MSG::centreOnMainWindow() {
    const QRect frame = m_mainWindow && m_mainWindow->isVisible()
                            ? m_mainWindow->frameGeometry()
                            : (screen() ? screen()->availableGeometry() : QRect());
    if (frame.isValid())
        move(frame.center() - rect().center());
}

// Turns to the first page and then disables the main window with all its children. This message
// window is not one of them, so its buttons still work. The named tab widget is preferred, and
// otherwise the first one found is used.
void TForm_MSG::lockMainWindow() {
    if (!m_mainWindow)
        return;
    auto *pages = m_mainWindow->findChild<QTabWidget *>(QStringLiteral("PageControl_KestroGAS"));
    if (!pages)
        pages = m_mainWindow->findChild<QTabWidget *>();
    if (pages)
        pages->setCurrentIndex(0);
    m_mainWindow->setEnabled(false);
}
