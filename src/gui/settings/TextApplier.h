#pragma once

#include "AccessibleNames.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class Language;
class QTabWidget;
class QWidget;

// Gives every control of a window the text of its key: the control's objectName, or the key in
// its "textKey" property; hints come from "<objectName>_Hint" or the "hintKey" property.
// Controls whose key no table knows keep their text. Registered windows are applied again
// whenever the language or the English-menu choice changes, and so are their accessible names.
class TextApplier : public QObject {
    Q_OBJECT
public:
    static constexpr const char *TextKeyProperty = "textKey";
    static constexpr const char *HintKeyProperty = "hintKey";
    static constexpr const char *HintProperty = "kestroHint"; // the wrapped hint, kept when off
    // Set to true on a page that shows hints in its own help line instead of tooltips.
    static constexpr const char *OwnHelpLineProperty = "ownHelpLine";
    static inline const QString MainPages = QStringLiteral("PageControl_KestroGAS");

    explicit TextApplier(Language &language, QObject *parent = nullptr);

    // The main window: applied now and after every language change.
    void addMainWindow(QWidget *window);
    // A side window: applied on each show and, while shown, after a language change.
    void addSideWindow(QWidget *window);

    void applyMainWindow(QWidget *window);
    void applySideWindow(QWidget *window);

    void setShowHint(bool on);
    bool showHint() const { return m_showHint; }
    // Switches the tooltips of one subtree on or off.
    void setHintsShown(QWidget *root, bool on) const;
    // The wrapped hint of a control, whether its tooltip is shown or not.
    static QString hintOf(const QWidget *widget);

signals:
    // Texts were applied to the main window: composed captions and caches are refreshed here.
    void mainWindowApplied(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyAll();
    void applyControls(QWidget *root, bool mainWindow) const;
    void applyControl(QWidget *widget) const;
    void applyHint(QWidget *widget, bool navigation) const;
    void applyTabCaptions(QTabWidget *pages) const;
    void applyWindowCaption(QWidget *window) const;

    Language &m_language;
    AccessibleNames m_names;
    bool m_showHint = true;
    QList<QPointer<QWidget>> m_mainWindows;
    QList<QPointer<QWidget>> m_sideWindows;
};
