#pragma once

#include "shell/TabPage.h"

#include <QList>
#include <QPointer>
#include <QRect>

#include <array>

class Form_TG_Drive;
class OscilloscopeModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class TracePicture;

// The Oscilloscope tab sheet: the trace picture and the controls of the live view, recording,
// file replay and view settings. Shows the session's OscilloscopeModel and forwards every
// action to it; its dialogs report their choice by signal (no nested event loop).
class OscilloscopeTab : public TabPage {
    Q_OBJECT
public:
    static constexpr QSize DesignSize{772, 466};

    explicit OscilloscopeTab(KestroSession &session, QWidget *parent = nullptr);
    ~OscilloscopeTab() override;

    TracePicture *picture() const { return m_picture; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Placed {
        QWidget *widget;
        QRect design;
    };
    void nameChannels();
    template <typename W> W *add(const char *name, const QRect &design);
    QPushButton *addButton(const char *name, const QString &caption, const QRect &design,
                           bool checkable = false);
    QLineEdit *addEdit(const char *name, const QRect &design);
    void buildButtons();
    void buildFiles();
    void buildChannels();
    void buildScales();
    void wireModel();
    void showState();
    void showValues();
    void showView();
    void showSaveDialog(const QString &folder, const QString &name);
    void showOpenDialog();
    void showExportDialog();
    void askFileExists(const QString &text);
    void showTestDrive();
    void applyScale();
    void focusTab();

    OscilloscopeModel &m_model;
    TracePicture *m_picture = nullptr;
    QList<Placed> m_placed;
    bool m_showing = false;       // the program sets controls: no user change
    bool m_valuesPending = false; // new values came while the tab was out of sight

    QPushButton *Button_OSC_StartStop = nullptr;
    QPushButton *Button_OSC_Record = nullptr;
    QPushButton *Button_OSC_FromFile = nullptr;
    QPushButton *Button_OSC_Clear = nullptr;
    QPushButton *Button_OSC_Test_Drive = nullptr;
    QPushButton *Button_OSC_Export_CSV = nullptr;
    QLabel *Label_OSC_Record = nullptr;
    std::array<QLineEdit *, 2> Edit_OSC_FileName{};
    std::array<QSlider *, 2> TrackBar_OSC{};
    std::array<QSpinBox *, 2> UpDown_OSC_FromFile{};
    QCheckBox *CheckBox_OSC_File_Both = nullptr;
    QLabel *Label_OSC_File_Both = nullptr;
    std::array<QCheckBox *, 7> m_channelBoxes{};
    std::array<QLabel *, 7> m_channelLabels{};
    std::array<QLineEdit *, 7> m_valueEdits{};
    QCheckBox *CheckBox_OSC_View_Grid = nullptr;
    QSlider *TrackBar_OSC_Step_Grid = nullptr;
    QLineEdit *Edit_OSC_One_Pixel = nullptr;
    QSlider *TrackBar_OSC_Degree_Volt = nullptr;
    std::array<QSpinBox *, 5> m_scaleUpDowns{};
    std::array<QLineEdit *, 5> m_scaleEdits{};
    QPointer<Form_TG_Drive> m_drive;
};
