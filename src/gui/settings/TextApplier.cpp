/*
 * Puts the language's texts, hints and accessible names on registered windows. A main window is
 * done on registration, a side window on each show, and the language's change signal redoes the
 * main windows and the visible side windows. A pass loads the language first, walks the child
 * widgets and releases the language at the end. The hint is stored in a widget property apart from
 * the tooltip, so hints can be switched on and off without another lookup.
 */
#include "TextApplier.h"

#include "settings/Language.h"
#include "shell/AccessibleFactory.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace {

// The flag may sit on the widget or on an ancestor, so setting it once on a page covers everything
// inside.
bool hasOwnHelpLine(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(TextApplier::OwnHelpLineProperty).toBool())
            return true;
    }
    return false;
}

// The control strip around the pages and the General page are navigation: their hints stay
// English under the English menu.
bool isNavigation(const QWidget *widget) {
    // The nearest TabSheet_ name, from the widget upwards, decides: a widget on TabSheet_General
    // is navigation, one on another sheet is not, and one on no sheet at all counts as navigation
    // too.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->objectName().startsWith(QLatin1String("TabSheet_")))
            return w->objectName() == QLatin1String("TabSheet_General");
    }
    return true;
}

} // namespace

TextApplier::TextApplier(Language &language, QObject *parent)
    : QObject(parent)
    , m_language(language)
    , m_names(language) {
    AccessibleFactory::install();
    connect(&m_language, &Language::changed, this, &TextApplier::applyAll);
}

void TextApplier::addMainWindow(QWidget *window) {
    m_mainWindows.append(window);
    applyMainWindow(window);
}

void TextApplier::addSideWindow(QWidget *window) {
    m_sideWindows.append(window);
    window->installEventFilter(this);
    // A window that is already open sends no Show event for this, so it is done at once.
    if (window->isVisible())
        applySideWindow(window);
}

// The filter runs before the window handles Show itself, and the event is then passed on as usual.
bool TextApplier::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show) {
        for (const auto &window : std::as_const(m_sideWindows)) {
            if (window == watched)
                applySideWindow(window);
        }
    }
    return QObject::eventFilter(watched, event);
}

void TextApplier::applyAll() {
    for (const auto &window : std::as_const(m_mainWindows)) {
        // The QPointer is null once its window is destroyed; the entry itself stays in the list.
        if (window)
            applyMainWindow(window);
    }
    for (const auto &window : std::as_const(m_sideWindows)) {
        // A hidden side window is skipped because its next Show applies the current language
        // anyway.
        if (window && window->isVisible())
            applySideWindow(window);
    }
}

void TextApplier::applyMainWindow(QWidget *window) {
    const bool english = m_language.isEnglish();
    for (const char *name : {"CheckBox_English_Menu", "Label_English_Menu"}) {
        if (auto *control = window->findChild<QWidget *>(QString::fromLatin1(name)))
            control->setVisible(!english);
    }
    // The text lookups of this pass stay between load and release; the signal goes out after the
    // release.
    m_language.load();
    applyControls(window, true);
    // Navigation texts follow the English menu.
    const auto pageControls = window->findChildren<QTabWidget *>();
    for (QTabWidget *pages : pageControls)
        applyTabCaptions(pages);
    applyWindowCaption(window);
    m_language.release();
    emit mainWindowApplied(window);
}

void TextApplier::applySideWindow(QWidget *window) {
    m_language.load();
    applyControls(window, false);
    applyWindowCaption(window);
    m_language.release();
}

void TextApplier::applyControls(QWidget *root, bool mainWindow) const {
    const auto children = root->findChildren<QWidget *>();
    for (QWidget *widget : children) {
        applyControl(widget);
        applyHint(widget, mainWindow && isNavigation(widget));
    }
    // The accessible names come last, when the controls already carry their new texts.
    m_names.apply(root);
}

void TextApplier::applyControl(QWidget *widget) const {
    const QVariant explicitKey = widget->property(TextKeyProperty);
    const QString key = explicitKey.isValid() ? explicitKey.toString() : widget->objectName();
    // An object name must be known to the language, since many names are not keys, but an explicit
    // key is used unchecked. An empty explicit key leaves the control's text alone.
    if (key.isEmpty() || (!explicitKey.isValid() && !m_language.knows(key)))
        return;
    const QString text = m_language.text(key);
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        group->setTitle(text);
}

void TextApplier::applyHint(QWidget *widget, bool navigation) const {
    const QVariant explicitKey = widget->property(HintKeyProperty);
    const QString key = explicitKey.isValid() ? explicitKey.toString()
                                              : widget->objectName() + QStringLiteral("_Hint");
    // An unnamed widget without an explicit key yields just "_Hint", which is no key. Unlike a
    // text key, an explicit hint key must be known too.
    if (key == QStringLiteral("_Hint") || !m_language.knows(key))
        return;
    const QString hint = navigation ? m_language.menuText(key) : m_language.text(key);
    widget->setProperty(HintProperty, m_language.wrapHint(hint));
    // Going through setHintsShown applies the global switch and the own-help-line rule to the new
    // hint. It also resets what was switched separately for this widget's subtree.
    setHintsShown(widget, m_showHint);
}

void TextApplier::applyTabCaptions(QTabWidget *pages) const {
    const bool hotKeys = pages->objectName() == MainPages;
    for (int i = 0; i < pages->count(); ++i) {
        const QString key = pages->widget(i)->objectName();
        if (key.isEmpty() || !m_language.knows(key))
            continue;
        // The number follows the tab's position and counts skipped tabs too: index 0 gets "F1 ",
        // index 2 gets "F3 ".
        const QString prefix = hotKeys ? QStringLiteral("F%1 ").arg(i + 1) : QString();
        pages->setTabText(i, prefix + m_language.menuText(key));
    }
}

void TextApplier::applyWindowCaption(QWidget *window) const {
    const QString key = window->objectName();
    if (!key.isEmpty() && m_language.knows(key))
        window->setWindowTitle(m_language.menuText(key));
}

void TextApplier::setShowHint(bool on) {
    m_showHint = on;
    for (const auto &list : {m_mainWindows, m_sideWindows}) {
        for (const auto &window : list) {
            if (window)
                setHintsShown(window, on);
        }
    }
}

void TextApplier::setHintsShown(QWidget *root, bool on) const {
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren leaves out the root itself, which may carry a hint too.
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        const QVariant hint = widget->property(HintProperty);
        // Widgets without a stored hint keep their own tooltip and cursor.
        if (!hint.isValid())
            continue;
        const bool shown = on && !hasOwnHelpLine(widget);
        widget->setToolTip(shown ? hint.toString() : QString());
        // Labels that explain something show the help cursor while hints are on.
        if (qobject_cast<QLabel *>(widget)) {
            if (shown)
                widget->setCursor(Qt::WhatsThisCursor);
            else
                widget->unsetCursor();
        }
    }
}

// Empty when no hint was applied, as an invalid property converts to an empty string.
QString TextApplier::hintOf(const QWidget *widget) {
    return widget->property(HintProperty).toString();
}
