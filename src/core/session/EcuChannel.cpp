#include "session/EcuChannel.h"
#include "link/ScriptCodes.h"

#include "link/QtSerialPortAdapter.h"
#include "settings/Language.h"
#include "settings/MessagePoster.h"
#include "settings/Settings_Class.h"

EcuChannel::EcuChannel(QObject *parent)
    : QObject(parent)
    , m_link(&m_port)
    , m_engine(m_link, m_commands)
    , m_connection(m_link, m_engine, m_commands) {
    m_link.setExchangeClient(&m_engine);
    m_connection.setDecodePreparation([this](LiveDataDecoder &decoder) { prepareDecode(decoder); });
    m_port.setFactory([this](const QString &name) -> std::unique_ptr<SerialPort> {
        if (name == PortCatalogue::SimulatorPort && m_simulatorFactory)
            return m_simulatorFactory();
        return std::make_unique<QtSerialPortAdapter>();
    });
    m_connection.setPortCatalogue(
        [this] { return m_catalogue.ports(); },
        [this](const QString &name) { return m_catalogue.isListed(name); });
    connect(&m_connection, &EcuConnection::ecuControlsEnabled, this,
            &EcuChannel::ecuControlsRequested);
    connect(&m_engine, &ScriptEngine::ecuControlsEnabled, this, &EcuChannel::ecuControlsRequested);
    m_engine.setCondition(ScriptCondition::SaveLoadData,
                          [this] { return m_settings && m_settings->Save_Load_Data; });
    m_engine.setRpmSettings([this] { return m_settings ? m_settings->RPM_Change_Time : 0; },
                            [] { return false; });
}

EcuChannel::~EcuChannel() {
    m_link.setExchangeClient(nullptr);
}

void EcuChannel::wireTextsAndMessages(const Language &language, MessagePoster &messages) {
    m_connection.setTextLookup([&language](const QString &key) { return language.text(key); });
    const auto post = [&messages](int kind, const QString &text, int colour) {
        messages.post(kind, text, quint32(colour));
    };
    connect(&m_connection, &EcuConnection::messagePosted, &messages, post);
    connect(&m_link, &EcuLink::messagePosted, &messages, post);
    connect(&m_engine, &ScriptEngine::messagePosted, &messages, post);
}

void EcuChannel::useSettings(Settings_Class *settings) {
    m_settings = settings;
    applySettings();
    connect(&m_connection.portSearch(), &PortSearch::portNameChanged, this,
            [this](const QString &name) {
                if (m_settings)
                    m_settings->Port_Name = name;
            });
    connect(m_settings, &Settings_Class::loaded, this, &EcuChannel::applySettings);
}

void EcuChannel::applySettings() {
    if (!m_settings)
        return;
    m_link.setReplyDelay(m_settings->Reply_Delay);
    m_catalogue.setSimulatorOn(m_settings->Simulator_ON);
    m_link.setPortName(m_settings->Port_Name);
    m_connection.portSearch().setStartPort(m_settings->Port_Name);
    m_connection.setSearchPort(m_settings->Search_Port);
    m_connection.setModelNames(
        {m_settings->Name_Block_PIC_1, m_settings->Name_Block_PIC_2, m_settings->Name_Block_PIC_3});
}

void EcuChannel::prepareDecode(LiveDataDecoder &decoder) {
    if (!m_settings)
        return;
    LiveDataDecoder::Options &options = decoder.options();
    if (options.averaging != m_settings->GEN_Averaging && m_settings->GEN_Averaging)
        decoder.clearWindows();
    options.averaging = m_settings->GEN_Averaging;
    options.averagingNum = m_settings->GEN_Averaging_Num;
    options.pressAveraging = m_settings->PRESS_Averaging;
    m_link.setReplyDelay(m_settings->Reply_Delay);
}

void EcuChannel::start() {
    if (m_settings && m_settings->Search_Port) {
        m_connection.portSearch().start();
        return;
    }
    m_link.reopenIfListed();
    if (!m_link.port()->isOpen())
        m_engine.startConnectScript();
}
