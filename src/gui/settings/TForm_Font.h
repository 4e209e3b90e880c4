#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class FontChoices;
class QCheckBox;
class QColorDialog;
class QFontDialog;
class QLabel;
class QPushButton;

// Form_FONT: the program font (the font dialog), the graphic text and data sizes, the
// indicator windows' frame offset, the tools bar and Default. A thin window over the session's
// FontChoices; every choice is kept in the settings file at once.
class TForm_Font : public QWidget {
    Q_OBJECT
public:
    TForm_Font(FontChoices &choices, QWidget *mainWindow);

    // Opens the window centred on the main window, which is set to its normal size meanwhile.
    void open();
    void showValues();

    QCheckBox *CheckBox_FONT_Tools_Bar = nullptr;
    QLabel *Label_FONT_Text_Size_Data = nullptr;
    QLabel *Label_FONT_Data_Size_Data = nullptr;
    QLabel *Label_FONT_ICO_OffSet_Data = nullptr;
    QPushButton *Button_FONT_Setting = nullptr;
    QPushButton *Button_FONT_Color = nullptr;
    QPushButton *Button_FONT_Default = nullptr;
    // Created when the font setting is pressed.
    QPointer<QFontDialog> FontDialog_KestroGAS;
    QPointer<QColorDialog> ColorDialog_KestroGAS;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // One −/+ row; step changes the value by the given delta.
    void addRow(const char *name, QLabel *&value, const std::function<void(int)> &step);
    void openFontDialog();
    void openColourDialog();
    void restoreMainWindow();

    FontChoices &m_choices;
    QWidget *m_mainWindow;
    bool m_mainWasMaximized = false;
};
