#pragma once

#include "settings/FontStyle.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class Key_Store;

// The program's own settings: defaults, the settings file (ProgramName.ini in StartDir) and
// the values the Settings tab edits. Fields are named after their keys.
class Settings_Class : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultReplyDelay = 60;
    static constexpr int PageCount = 8;

    // Key groups of a settings write; sections other parts register name the group they
    // belong to.
    enum KeyGroup {
        CfgPathKeys = 0x01,
        CommonKeys = 0x02,
        TraceKeys = 0x04,
        AutoCalibrationKeys = 0x08,
        IndicatorKeys = 0x10,
        FontKeys = 0x20,
        OscPathKeys = 0x40,
    };
    Q_DECLARE_FLAGS(KeyGroups, KeyGroup)

    // Remark text of a key in a language ("" when the language has none).
    using RemarkLookup = std::function<QString(const QString &language, const QString &key)>;

    // A block of keys another part keeps in this file (auto-calibration, indicator windows...).
    struct Section {
        KeyGroup group;
        std::function<void()> setDefaults;
        std::function<void(Key_Store &)> read;
        // Writes its keys; the function gives remarks in the language of this write.
        std::function<void(Key_Store &, const std::function<QString(const QString &)> &)> write;
    };

    Settings_Class(QString settingsPath, QString startDir, QString programName,
                   QObject *parent = nullptr);

    // --- About tab and edition texts ---
    QString Title_Text;
    QString Name_Block_PIC_1 = QStringLiteral("JUN-4");
    QString Name_Block_PIC_2 = QStringLiteral("JUN-6");
    QString Name_Block_PIC_3 = QStringLiteral("JUN-8");
    int Logo_Top = 2;
    int Logo_Width = 20;
    int Logo_Height = 30;
    bool Tech_Box_Show = false;
    QString Tech_Text_Data;
    QString Tech_Text_Align;
    QString Tech_Mail_Data;
    bool Firm_Box_Show = false;
    QString Firm_Box_Name;
    QString Firm_Text_Data;
    int Firm_Text_Top = 0;
    int Firm_Text_Left = 0;
    int Firm_Text_Width = 0;
    int Firm_Text_Height = 0;
    QString Firm_Text_Align;
    int Firm_Data_Number = 0;
    QString Firm_Address_Data;
    int Firm_Address_Top = 0;
    int Firm_Address_Left = 0;
    int Firm_Address_Width = 0;
    QString Firm_Address_Align;
    QString Firm_Phone_Data;
    int Firm_Phone_Top = 0;
    int Firm_Phone_Left = 0;
    int Firm_Phone_Width = 0;
    QString Firm_Phone_Align;
    QString Firm_eMail_Data;
    int Firm_eMail_Top = 0;
    int Firm_eMail_Left = 0;
    int Firm_eMail_Width = 0;
    QString Firm_eMail_Align;
    QString Firm_Site_Data;
    int Firm_Site_Top = 0;
    int Firm_Site_Left = 0;
    int Firm_Site_Width = 0;
    QString Firm_Site_Align;

    // --- Port, timing, files, window ---
    QString Port_Name = defaultPortName();
    bool Search_Port = false;
    int Reply_Delay = DefaultReplyDelay;
    int Delay_Compensation = 100;
    bool Save_Load_Data = true;
    QString CFG_File_Path;
    QString CFG_File_Name;
    QString OSC_File_Path;
    QString OSC_File_Name;
    int Position_Top = 0;
    int Position_Left = 0;
    bool Full_Screen = true;
    bool Transmit_Now = false;
    int Page_Number = 0;
    bool Form_Style = false;
    bool Show_Hint = true;
    int Hint_Length = 30;
    QString Language = QStringLiteral("English");
    QStringList languageList{QStringLiteral("English")};
    QString Language_FontName = QStringLiteral("Tahoma");
    int Language_FontChar = 1;
    bool English_Menu = false;
    bool CheckPassword = false;
    bool TempAUX1_OK = false; // run-time state, never stored
    bool Simulator_ON = false;

    // --- Fonts ---
    bool Tools_Bar = false;
    int Font_Size = 10;
    FontStyle Font_Style;
    QString Font_Color = QStringLiteral("clBlack");
    int Graph_Text_Size = 0;
    int Graph_Data_Size = 0;
    int ICO_Disp_OffSet = 4;

    // --- Display ---
    bool PRESS_Averaging = false;
    bool GEN_Averaging = true;
    int GEN_Averaging_Num = 20;
    int RPM_Change_Time = 1000;
    bool CLB_View_Grid = true;

    // --- Trace view ---
    int OSC_Max_mls = 32;
    int OSC_Max_RPM = 8000;
    int OSC_Max_Deg = 1000;
    int OSC_Max_Bar = 3200;
    int OSC_Max_Volt = 1500;
    bool OSC_View_RPM = false;
    bool OSC_View_Gas = true;
    bool OSC_View_Petrol = true;
    bool OSC_View_DegAUX1 = false;
    bool OSC_View_DegAUX2 = false;
    bool OSC_View_PressInject = true;
    bool OSC_View_Power = true;
    bool OSC_View_Lambda = true;
    bool OSC_View_Grid = true;
    int OSC_Step_Grid = 4;
    int OSC_Degree_Volt_Pos = 5;

    // --- Auto-calibration (its part reads and writes these through a Section) ---
    QString ACB_SCR_Type = QStringLiteral("Default");
    int ACB_Script_Cylinders = 4;
    QString ACB_Script_Text = QStringLiteral("1+2+3+4");
    bool ACB_Animate = true;
    bool ACB_Default_CLB = true;
    struct AcbStep {
        int pauseMs = 0;
        int stabilMs = 0;
        int compar = 0;
    };
    std::array<AcbStep, 6> ACB_Steps{};

    // Editor ranges; values read from the file are clamped to them.
    static constexpr int ReplyDelayMin = 1, ReplyDelayMax = 999;
    static constexpr int DelayCompensationMin = 1, DelayCompensationMax = 999;
    static constexpr int AveragingNumMin = 1, AveragingNumMax = 100;
    static constexpr int IcoOffsetMin = 0, IcoOffsetMax = 20;
    // The graphic text and data sizes step without a limit in the font window; a hand-edited
    // file is held to a range that still gives readable fonts.
    static constexpr int GraphSizeMin = -40, GraphSizeMax = 40;
    // Window and picture positions and sizes read from the file stay in this range, so no
    // geometry sum can overflow.
    static constexpr int PositionLimit = 32767;

    static QString defaultPortName();

    QString settingsPath() const { return path_; }
    QString startDir() const { return startDir_; }
    QString programName() const { return programName_; }
    // The edition whose About texts are built in and ignore the file's.
    bool isBuiltInEdition() const;

    QString codePage() const { return codePage_; }
    void setCodePage(const QString &codePage) { codePage_ = codePage; }
    void setRemarkLookup(RemarkLookup lookup) { remarkLookup_ = std::move(lookup); }
    void addSection(Section section);

    // Every field to its program-start value.
    void setDefaults();
    // The Settings tab's Default button: everything except the port, language, fonts, the
    // password check and the About texts.
    void setUserDefaults();

    // Reads the file if it exists (the defaults stay otherwise); true when it was read.
    bool load();
    void read(Key_Store &store);
    // The font name and character set the file keeps for the language now set (<Language>_N,
    // <Language>_C); fields the file lacks keep their values. False without a file.
    bool readLanguageFont();
    // True when the file existed at start or has been written since (enables Load).
    bool fileFound() const { return fileFound_; }
    // False when the file last read was no clean settings text (binary data, a broken
    // encoding): what could be read is taken, and the next write first keeps the old file whole
    // as settingsPath() + ".bak".
    bool fileUnderstood() const { return fileUnderstood_; }

    // A settings write of the groups given, then the Language pass. False when the file could
    // not be written; errorString() says why and the old file stays as it was.
    bool write(KeyGroups groups);
    // Button_INI_Save.
    bool writeUserSave();
    // At exit: common, trace and auto-calibration keys, the Language pass, then Secret_Key
    // blanked.
    bool writeAtExit();
    // Deletes keys from the file at once (a closed indicator window); the rest stays as it
    // was. True also when there is no file or none of the keys.
    bool removeKeys(const QStringList &keys);
    QString errorString() const { return error_; }

    // Changes a field and tells its followers; nothing happens when the value is the same.
    // Every change from outside the settings file goes through here.
    template <typename T, typename V> void set(T Settings_Class::*field, V &&value) {
        if (this->*field == value)
            return;
        this->*field = std::forward<V>(value);
        emit changed();
    }
    // Calls follower with the field's value now and whenever it changes (a set(), a load, the
    // defaults), for as long as context lives.
    template <typename T, typename F>
    void follow(T Settings_Class::*field, QObject *context, F follower) {
        auto last = std::make_shared<T>(this->*field);
        follower(*last);
        connect(this, &Settings_Class::changed, context, [this, field, last, follower] {
            if (this->*field == *last)
                return;
            *last = this->*field;
            follower(*last);
        });
    }

    // Reply_Delay off its default shows its editor in the changed colour.
    bool replyDelayChanged() const { return Reply_Delay != DefaultReplyDelay; }

signals:
    // Emitted at the start of every write, so the window can put its position and page in.
    void aboutToWrite();
    // Emitted after load or defaults: the Settings tab shows the values again.
    void loaded();
    // Some field may have changed (a set(), a load, the defaults).
    void changed();

private:
    bool write(KeyGroups groups, bool blankSecretKey);
    void setFileDefaults();
    void setDisplayDefaults();
    void readAboutKeys(Key_Store &store);
    void readCommonKeys(Key_Store &store);
    void readTraceKeys(Key_Store &store);
    void readLanguageFont(Key_Store &store);
    void writeCfgPathKeys(Key_Store &store, const std::function<QString(const QString &)> &rem);
    void writeCommonKeys(Key_Store &store, const std::function<QString(const QString &)> &rem);
    void writeFontKeys(Key_Store &store, const std::function<QString(const QString &)> &rem);
    void writeTraceKeys(Key_Store &store);
    void writeSections(Key_Store &store, KeyGroup group,
                       const std::function<QString(const QString &)> &rem);
    QString remark(const QString &language, const QString &key) const;
    bool fail(const Key_Store &store);

    QString path_;
    QString startDir_;
    QString programName_;
    QString codePage_;
    RemarkLookup remarkLookup_;
    std::vector<Section> sections_;
    bool fileFound_ = false;
    bool fileUnderstood_ = true;
    QString error_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Settings_Class::KeyGroups)
