#include "Settings_Class.h"

#include "Branding.h"
#include "config/Key_Store.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

using RemarkFn = std::function<QString(const QString &)>;

void readText(Key_Store &store, const char *key, QString &field) {
    if (const auto entry = store.Store_Find(QLatin1String(key)))
        field = entry->value;
}

void readInt(Key_Store &store, const char *key, int &field) {
    if (const auto value = store.Store_Get_Int(QLatin1String(key)))
        field = *value;
}

void readInt(Key_Store &store, const char *key, int &field, int min, int max) {
    if (const auto value = store.Store_Get_Int(QLatin1String(key)))
        field = std::clamp(*value, min, max);
}

void readBool(Key_Store &store, const char *key, bool &field) {
    if (const auto value = store.Store_Get_Bool(QLatin1String(key)))
        field = *value;
}

QString boolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

Settings_Class::Settings_Class(QString settingsPath, QString startDir, QString programName,
                               QObject *parent)
    : QObject(parent)
    , path_(std::move(settingsPath))
    , startDir_(std::move(startDir))
    , programName_(std::move(programName)) {
    setDefaults();
}

QString Settings_Class::defaultPortName() {
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("ttyUSB0");
#endif
}

bool Settings_Class::isBuiltInEdition() const {
    return Branding::isEdition(programName_);
}

void Settings_Class::addSection(Section section) {
    if (section.setDefaults)
        section.setDefaults();
    sections_.push_back(std::move(section));
}

void Settings_Class::setFileDefaults() {
    CFG_File_Path = QDir(startDir_).filePath(QStringLiteral("Config"));
    CFG_File_Name = programName_ + QStringLiteral(".cfg");
    OSC_File_Path = QDir(startDir_).filePath(QStringLiteral("Oscilloscope"));
    OSC_File_Name = programName_ + QStringLiteral(".osc");
}

void Settings_Class::setDisplayDefaults() {
    PRESS_Averaging = false;
    GEN_Averaging = true;
    GEN_Averaging_Num = 20;
    RPM_Change_Time = 1000;
    CLB_View_Grid = true;
    OSC_Max_mls = 32;
    OSC_Max_RPM = 8000;
    OSC_Max_Deg = 1000;
    OSC_Max_Bar = 3200;
    OSC_Max_Volt = 1500;
    OSC_View_RPM = false;
    OSC_View_Gas = true;
    OSC_View_Petrol = true;
    OSC_View_DegAUX1 = false;
    OSC_View_DegAUX2 = false;
    OSC_View_PressInject = true;
    OSC_View_Power = true;
    OSC_View_Lambda = true;
    OSC_View_Grid = true;
    OSC_Step_Grid = 4;
    OSC_Degree_Volt_Pos = 5;
    ACB_SCR_Type = QStringLiteral("Default");
    ACB_Script_Cylinders = 4;
    ACB_Script_Text = QStringLiteral("1+2+3+4");
    ACB_Animate = true;
    ACB_Default_CLB = true;
    for (const Section &section : sections_) {
        if (section.setDefaults)
            section.setDefaults();
    }
}

void Settings_Class::setDefaults() {
    Title_Text = programName_;
    Name_Block_PIC_1 = QStringLiteral("JUN-4");
    Name_Block_PIC_2 = QStringLiteral("JUN-6");
    Name_Block_PIC_3 = QStringLiteral("JUN-8");
    Logo_Top = 2;
    Logo_Width = 20;
    Logo_Height = 30;
    Tech_Box_Show = Firm_Box_Show = false;
    Tech_Text_Data = Tech_Text_Align = Tech_Mail_Data = QString();
    Firm_Box_Name = Firm_Text_Data = Firm_Text_Align = QString();
    Firm_Text_Top = Firm_Text_Left = Firm_Text_Width = Firm_Text_Height = Firm_Data_Number = 0;
    Firm_Address_Data = Firm_Address_Align = QString();
    Firm_Address_Top = Firm_Address_Left = Firm_Address_Width = 0;
    Firm_Phone_Data = Firm_Phone_Align = QString();
    Firm_Phone_Top = Firm_Phone_Left = Firm_Phone_Width = 0;
    Firm_eMail_Data = Firm_eMail_Align = QString();
    Firm_eMail_Top = Firm_eMail_Left = Firm_eMail_Width = 0;
    Firm_Site_Data = Firm_Site_Align = QString();
    Firm_Site_Top = Firm_Site_Left = Firm_Site_Width = 0;
    if (isBuiltInEdition())
        Branding::applyEditionTexts(*this);

    Port_Name = defaultPortName();
    Language = QStringLiteral("English");
    Language_FontName = QStringLiteral("Tahoma");
    Language_FontChar = 1;
    CheckPassword = false;
    Simulator_ON = false;
    Tools_Bar = false;
    Font_Size = 10;
    Font_Style = FontStyle();
    Font_Color = QStringLiteral("clBlack");
    Graph_Text_Size = Graph_Data_Size = 0;
    ICO_Disp_OffSet = 4;
    setUserDefaults();
}

void Settings_Class::setUserDefaults() {
    Position_Top = Position_Left = 0;
    Search_Port = false;
    Reply_Delay = DefaultReplyDelay;
    Delay_Compensation = 100;
    Save_Load_Data = true;
    setFileDefaults();
    Full_Screen = true;
    Transmit_Now = false;
    Page_Number = 0;
    Form_Style = false;
    Show_Hint = true;
    TempAUX1_OK = false;
    English_Menu = false;
    Hint_Length = 30;
    setDisplayDefaults();
    emit changed();
}

bool Settings_Class::load() {
    Key_Store store(codePage_);
    if (!store.Store_Open(path_))
        return false;
    fileFound_ = true;
    fileUnderstood_ = store.understood();
    read(store);
    store.Store_Close();
    emit loaded();
    emit changed();
    return true;
}

void Settings_Class::read(Key_Store &store) {
    if (!isBuiltInEdition())
        readAboutKeys(store);
    readCommonKeys(store);
    readTraceKeys(store);
    for (const Section &section : sections_) {
        if (section.read)
            section.read(store);
    }
}

void Settings_Class::readAboutKeys(Key_Store &store) {
    readText(store, "Title_Text", Title_Text);
    readInt(store, "Logo_Top", Logo_Top, -PositionLimit, PositionLimit);
    readInt(store, "Logo_Width", Logo_Width, 0, PositionLimit);
    readInt(store, "Logo_Height", Logo_Height, 0, PositionLimit);
    readText(store, "Name_Block_PIC_1", Name_Block_PIC_1);
    readText(store, "Name_Block_PIC_2", Name_Block_PIC_2);
    readText(store, "Name_Block_PIC_3", Name_Block_PIC_3);
    readBool(store, "Tech_Box_Show", Tech_Box_Show);
    readText(store, "Tech_Text_Data", Tech_Text_Data);
    readText(store, "Tech_Text_Align", Tech_Text_Align);
    readText(store, "Tech_Mail_Data", Tech_Mail_Data);
    readBool(store, "Firm_Box_Show", Firm_Box_Show);
    readText(store, "Firm_Box_Name", Firm_Box_Name);
    readText(store, "Firm_Text_Data", Firm_Text_Data);
    readInt(store, "Firm_Text_Top", Firm_Text_Top, -PositionLimit, PositionLimit);
    readInt(store, "Firm_Text_Left", Firm_Text_Left, -PositionLimit, PositionLimit);
    readInt(store, "Firm_Text_Width", Firm_Text_Width, 0, PositionLimit);
    readInt(store, "Firm_Text_Height", Firm_Text_Height, 0, PositionLimit);
    readText(store, "Firm_Text_Align", Firm_Text_Align);
    readInt(store, "Firm_Data_Number", Firm_Data_Number);
    readText(store, "Firm_Address_Data", Firm_Address_Data);
    readInt(store, "Firm_Address_Top", Firm_Address_Top, -PositionLimit, PositionLimit);
    readInt(store, "Firm_Address_Left", Firm_Address_Left, -PositionLimit, PositionLimit);
    readInt(store, "Firm_Address_Width", Firm_Address_Width, 0, PositionLimit);
    readText(store, "Firm_Address_Align", Firm_Address_Align);
    readText(store, "Firm_Phone_Data", Firm_Phone_Data);
    readInt(store, "Firm_Phone_Top", Firm_Phone_Top, -PositionLimit, PositionLimit);
    readInt(store, "Firm_Phone_Left", Firm_Phone_Left, -PositionLimit, PositionLimit);
    readInt(store, "Firm_Phone_Width", Firm_Phone_Width, 0, PositionLimit);
    readText(store, "Firm_Phone_Align", Firm_Phone_Align);
    readText(store, "Firm_eMail_Data", Firm_eMail_Data);
    readInt(store, "Firm_eMail_Top", Firm_eMail_Top, -PositionLimit, PositionLimit);
    readInt(store, "Firm_eMail_Left", Firm_eMail_Left, -PositionLimit, PositionLimit);
    readInt(store, "Firm_eMail_Width", Firm_eMail_Width, 0, PositionLimit);
    readText(store, "Firm_eMail_Align", Firm_eMail_Align);
    readText(store, "Firm_Site_Data", Firm_Site_Data);
    readInt(store, "Firm_Site_Top", Firm_Site_Top, -PositionLimit, PositionLimit);
    readInt(store, "Firm_Site_Left", Firm_Site_Left, -PositionLimit, PositionLimit);
    readInt(store, "Firm_Site_Width", Firm_Site_Width, 0, PositionLimit);
    readText(store, "Firm_Site_Align", Firm_Site_Align);
}

void Settings_Class::readCommonKeys(Key_Store &store) {
    readText(store, "Port_Name", Port_Name);
    readBool(store, "Search_Port", Search_Port);
    readInt(store, "Reply_Delay", Reply_Delay, ReplyDelayMin, ReplyDelayMax);
    readInt(store, "Delay_Compensation", Delay_Compensation, DelayCompensationMin,
            DelayCompensationMax);
    readBool(store, "Save_Load_Data", Save_Load_Data);
    readText(store, "CFG_File_Path", CFG_File_Path);
    readText(store, "CFG_File_Name", CFG_File_Name);
    readText(store, "OSC_File_Path", OSC_File_Path);
    readText(store, "OSC_File_Name", OSC_File_Name);
    readInt(store, "Position_Top", Position_Top, -PositionLimit, PositionLimit);
    readInt(store, "Position_Left", Position_Left, -PositionLimit, PositionLimit);
    readBool(store, "Full_Screen", Full_Screen);
    readBool(store, "Transmit_Now", Transmit_Now);
    readInt(store, "Page_Number", Page_Number, 0, PageCount - 1);
    readBool(store, "Form_Style", Form_Style);
    readBool(store, "Show_Hint", Show_Hint);
    readBool(store, "CheckPassword", CheckPassword);
    readInt(store, "Hint_Length", Hint_Length);
    if (Hint_Length < 1)
        Hint_Length = 30;
    readText(store, "Language", Language);
    readBool(store, "English_Menu", English_Menu);
    readBool(store, "Simulator_ON", Simulator_ON);
    readBool(store, "Tools_Bar", Tools_Bar);
    readInt(store, "Font_Size", Font_Size);
    if (Font_Size < 1)
        Font_Size = 10;
    if (const auto style = store.Store_Find(QStringLiteral("Font_Style")))
        Font_Style = FontStyle::fromText(style->value);
    readText(store, "Font_Color", Font_Color);
    readInt(store, "Graph_Text_Size", Graph_Text_Size, GraphSizeMin, GraphSizeMax);
    readInt(store, "Graph_Data_Size", Graph_Data_Size, GraphSizeMin, GraphSizeMax);
    readInt(store, "ICO_Disp_OffSet", ICO_Disp_OffSet, IcoOffsetMin, IcoOffsetMax);
    readLanguageFont(store);
}

void Settings_Class::readLanguageFont(Key_Store &store) {
    if (const auto name = store.Store_Find(Language + QStringLiteral("_N")))
        Language_FontName = name->value;
    if (const auto charSet = store.Store_Get_Int(Language + QStringLiteral("_C")))
        Language_FontChar = *charSet;
}

bool Settings_Class::readLanguageFont() {
    Key_Store store(codePage_);
    if (!store.Store_Open(path_))
        return false;
    readLanguageFont(store);
    store.Store_Close();
    emit changed();
    return true;
}

void Settings_Class::readTraceKeys(Key_Store &store) {
    readBool(store, "PRESS_Averaging", PRESS_Averaging);
    readBool(store, "GEN_Averaging", GEN_Averaging);
    readInt(store, "GEN_Averaging_Num", GEN_Averaging_Num, AveragingNumMin, AveragingNumMax);
    readInt(store, "RPM_Change_Time", RPM_Change_Time);
    readBool(store, "CLB_View_Grid", CLB_View_Grid);
    readInt(store, "OSC_Max_mls", OSC_Max_mls);
    readInt(store, "OSC_Max_RPM", OSC_Max_RPM);
    readInt(store, "OSC_Max_Deg", OSC_Max_Deg);
    readInt(store, "OSC_Max_Bar", OSC_Max_Bar);
    readInt(store, "OSC_Max_Volt", OSC_Max_Volt);
    readBool(store, "OSC_View_RPM", OSC_View_RPM);
    readBool(store, "OSC_View_Gas", OSC_View_Gas);
    readBool(store, "OSC_View_Petrol", OSC_View_Petrol);
    readBool(store, "OSC_View_DegAUX1", OSC_View_DegAUX1);
    readBool(store, "OSC_View_DegAUX2", OSC_View_DegAUX2);
    readBool(store, "OSC_View_PressInject", OSC_View_PressInject);
    readBool(store, "OSC_View_Power", OSC_View_Power);
    readBool(store, "OSC_View_Lambda", OSC_View_Lambda);
    readBool(store, "OSC_View_Grid", OSC_View_Grid);
    readInt(store, "OSC_Step_Grid", OSC_Step_Grid);
    readInt(store, "OSC_Degree_Volt_Pos", OSC_Degree_Volt_Pos);
}

QString Settings_Class::remark(const QString &language, const QString &key) const {
    return remarkLookup_ ? remarkLookup_(language, key) : QString();
}

void Settings_Class::writeCfgPathKeys(Key_Store &store, const RemarkFn &rem) {
    store.Store_Set(QStringLiteral("CFG_File_Path"), CFG_File_Path, rem("CFG_File_Path_Rem"));
    store.Store_Set(QStringLiteral("CFG_File_Name"), CFG_File_Name, rem("CFG_File_Name_Rem"));
}

void Settings_Class::writeCommonKeys(Key_Store &store, const RemarkFn &rem) {
    const auto text = [&](const char *key, const QString &value, const char *remarkKey) {
        store.Store_Set(QLatin1String(key), value,
                        remarkKey ? rem(QLatin1String(remarkKey)) : QString());
    };
    const auto number = [&](const char *key, int value, const char *remarkKey) {
        text(key, QString::number(value), remarkKey);
    };
    const auto flag = [&](const char *key, bool value, const char *remarkKey) {
        text(key, boolText(value), remarkKey);
    };
    text("Port_Name", Port_Name, "Port_Name_Rem");
    flag("Search_Port", Search_Port, "Search_Port_Rem");
    number("Reply_Delay", Reply_Delay, "Reply_Delay_Rem");
    number("Delay_Compensation", Delay_Compensation, "Delay_Compens_Rem");
    flag("Save_Load_Data", Save_Load_Data, "Save_Load_Data_Rem");
    number("Position_Top", Position_Top, "Position_Top_Rem");
    number("Position_Left", Position_Left, "Position_Left_Rem");
    flag("Full_Screen", Full_Screen, "Full_Screen_Rem");
    flag("Transmit_Now", Transmit_Now, "Transmit_Now_Rem");
    flag("Form_Style", Form_Style, "Form_Style_Rem");
    flag("Show_Hint", Show_Hint, "Show_Hint_Rem");
    number("Hint_Length", Hint_Length, "Hint_Length_Rem");
    text("Language", Language, "Language_Rem");
    flag("English_Menu", English_Menu, "English_Menu_Rem");
    number("Page_Number", Page_Number, "Page_Number_Rem");
    flag("CheckPassword", CheckPassword, "CheckPassword_Rem");
    flag("Simulator_ON", Simulator_ON, "Simulator_ON_Rem");
    flag("PRESS_Averaging", PRESS_Averaging, nullptr);
    flag("GEN_Averaging", GEN_Averaging, "GEN_Averaging_Rem");
    number("GEN_Averaging_Num", GEN_Averaging_Num, "GEN_Averaging_Num_Rem");
    number("RPM_Change_Time", RPM_Change_Time, "RPM_Change_Time_Rem");
    flag("CLB_View_Grid", CLB_View_Grid, "CLB_View_Grid_Rem");
}

void Settings_Class::writeFontKeys(Key_Store &store, const RemarkFn &rem) {
    store.Store_Set(Language + QStringLiteral("_N"), Language_FontName,
                    rem(QStringLiteral("Language_FontName_Rem")));
    store.Store_Set(Language + QStringLiteral("_C"), QString::number(Language_FontChar),
                    rem(QStringLiteral("Language_FontChar_Rem")));
}

void Settings_Class::writeTraceKeys(Key_Store &store) {
    const auto number = [&](const char *key, int value) {
        store.Store_Set_Int(QLatin1String(key), value);
    };
    const auto flag = [&](const char *key, bool value) {
        store.Store_Set_Bool(QLatin1String(key), value);
    };
    number("OSC_Max_mls", OSC_Max_mls);
    number("OSC_Max_RPM", OSC_Max_RPM);
    number("OSC_Max_Deg", OSC_Max_Deg);
    number("OSC_Max_Bar", OSC_Max_Bar);
    number("OSC_Max_Volt", OSC_Max_Volt);
    flag("OSC_View_RPM", OSC_View_RPM);
    flag("OSC_View_Gas", OSC_View_Gas);
    flag("OSC_View_Petrol", OSC_View_Petrol);
    flag("OSC_View_DegAUX1", OSC_View_DegAUX1);
    flag("OSC_View_DegAUX2", OSC_View_DegAUX2);
    flag("OSC_View_PressInject", OSC_View_PressInject);
    flag("OSC_View_Power", OSC_View_Power);
    flag("OSC_View_Lambda", OSC_View_Lambda);
    flag("OSC_View_Grid", OSC_View_Grid);
    number("OSC_Step_Grid", OSC_Step_Grid);
    number("OSC_Degree_Volt_Pos", OSC_Degree_Volt_Pos);
}

void Settings_Class::writeSections(Key_Store &store, KeyGroup group, const RemarkFn &rem) {
    for (const Section &section : sections_) {
        if (section.group == group && section.write)
            section.write(store, rem);
    }
}

bool Settings_Class::fail(const Key_Store &store) {
    error_ = store.errorString();
    return false;
}

bool Settings_Class::removeKeys(const QStringList &keys) {
    error_.clear();
    Key_Store store(codePage_);
    if (!store.Store_Open(path_))
        return true;
    bool removed = false;
    for (const QString &key : keys)
        removed = store.Store_Delete(key) || removed;
    if (!removed)
        return true;
    if (!store.Store_Save(path_))
        return fail(store);
    return true;
}

bool Settings_Class::write(KeyGroups groups) {
    return write(groups, false);
}

bool Settings_Class::write(KeyGroups groups, bool blankSecretKey) {
    emit aboutToWrite();
    error_.clear();
    // With English menus the remarks are the English ones; the file still gets the real
    // language in the pass below.
    const QString remarkLanguage = English_Menu ? QStringLiteral("English") : Language;
    const RemarkFn rem = [this, remarkLanguage](const QString &key) {
        return remark(remarkLanguage, key);
    };

    Key_Store store(codePage_);
    if (!store.Store_Open_Or_New(path_))
        return fail(store);
    if (groups & CfgPathKeys)
        writeCfgPathKeys(store, rem);
    if (groups & OscPathKeys) {
        store.Store_Set(QStringLiteral("OSC_File_Path"), OSC_File_Path,
                        rem(QStringLiteral("OSC_File_Path_Rem")));
        store.Store_Set(QStringLiteral("OSC_File_Name"), OSC_File_Name,
                        rem(QStringLiteral("OSC_File_Name_Rem")));
    }
    if (groups & CommonKeys)
        writeCommonKeys(store, rem);
    if (groups & (CommonKeys | FontKeys))
        writeFontKeys(store, rem);
    if (groups & (CommonKeys | IndicatorKeys))
        writeSections(store, IndicatorKeys, rem);
    if (groups & (CommonKeys | FontKeys)) {
        store.Store_Set_Bool(QStringLiteral("Tools_Bar"), Tools_Bar);
        store.Store_Set_Int(QStringLiteral("Font_Size"), Font_Size);
        store.Store_Set(QStringLiteral("Font_Style"), Font_Style.toText());
        store.Store_Set(QStringLiteral("Font_Color"), Font_Color);
        store.Store_Set_Int(QStringLiteral("Graph_Text_Size"), Graph_Text_Size);
        store.Store_Set_Int(QStringLiteral("Graph_Data_Size"), Graph_Data_Size);
        store.Store_Set_Int(QStringLiteral("ICO_Disp_OffSet"), ICO_Disp_OffSet);
    }
    if (groups & TraceKeys) {
        writeTraceKeys(store);
        writeSections(store, TraceKeys, rem);
    }
    if (groups & AutoCalibrationKeys)
        writeSections(store, AutoCalibrationKeys, rem);
    // The real language with its own remark, even while English menus chose the remarks. Done
    // in the same store, so one save writes the whole file and the keys keep their spelling.
    store.Store_Set(QStringLiteral("Language"), Language,
                    remark(Language, QStringLiteral("Language_Rem")));
    if (blankSecretKey)
        store.Store_Set(QStringLiteral("Secret_Key"), QString(), QString());
    if (!store.Store_Save(path_))
        return fail(store);
    fileFound_ = true;
    return true;
}

bool Settings_Class::writeUserSave() {
    return write(KeyGroups(CfgPathKeys) | CommonKeys | TraceKeys);
}

bool Settings_Class::writeAtExit() {
    // The program never reads Secret_Key; whatever was put there is not kept.
    return write(KeyGroups(CommonKeys) | TraceKeys | AutoCalibrationKeys, true);
}
