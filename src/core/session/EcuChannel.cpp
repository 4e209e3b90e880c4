/*
 * Builds the ECU link stack and feeds it from the settings and the configuration. The constructor
 * joins the parts through pointers, signals and callbacks, and the wiring methods then pass
 * changes on to the link, the connection and the live data decoder. Callbacks given to the engine
 * read m_settings when they are called, so they also work before useSettings(). A port name, found
 * by the search or chosen by the user, goes into Port_Name and reaches the link through the
 * settings follower. start() decides by these settings, so it belongs after the wiring.
 */
#include "session/EcuChannel.h"
#include "link/ScriptCodes.h"

#include "config/ConfigModel.h"
#include "settings/Language.h"
#include "settings/MessagePoster.h"
#include "settings/Settings_Class.h"

// Members are built in the order the class declares them, so the link, the engine and the
// connection can each take the parts before them.
EcuChannel::EcuChannel(QObject *parent)
    : QObject(parent)
    , m_link(&m_port)
    , m_engine(m_link, m_commands)
    , m_connection(m_link, m_engine, m_commands) {
    m_link.setExchangeClient(&m_engine);
    connect(&m_connection, &EcuConnection::ecuControlsEnabled, this,
            &EcuChannel::ecuControlsRequested);
    connect(&m_engine, &ScriptEngine::ecuControlsEnabled, this, &EcuChannel::ecuControlsRequested);
    m_quality.setCounters([this] { return m_link.goodReplies(); },
                          [this] { return m_link.failedExchanges(); });
    connect(&m_connection, &EcuConnection::connectedChanged, &m_quality,
            &LinkQuality::onConnectedChanged);
    // Counts as false until useSettings() has supplied the settings.
    m_engine.setCondition(ScriptCondition::SaveLoadData,
                          [this] { return m_settings && m_settings->Save_Load_Data; });
}

void EcuChannel::followConfiguration(ConfigModel &model) {
    model.follow(this, [this](const Configuration_Class &c) {
        LiveDataDecoder::Options &options = m_connection.liveData().options();
        options.injectNum = c.Inject_Num;
        options.mapSensorC1 = c.MAP_Sensor_C1;
        options.mapSensorC2 = c.MAP_Sensor_C2;
        options.dualInjection = c.DIS_Active_ON;
        options.gasInjectors = c.DIS_GI;
        // Pulses the ECU filters itself need no warning.
        m_connection.liveData().shortPulseWatch().setFilter(c.Petrol_Filter_ON,
                                                            c.Petrol_Filter_Time);
    });
    // The sweep holds a level at most a minute, as its window's up-down allows: a longer
    // stored time (the factory 1000) would hold each of the 64 levels for a quarter of an hour.
    m_engine.setRpmSettings(
        [this] { return m_settings ? std::clamp(m_settings->RPM_Change_Time, 0, 60) : 0; },
        [&model] { return model.record().RPM_Virtual_ON; });
}

// The engine is destroyed before the link, so the link has to drop its pointer to the engine
// first.
EcuChannel::~EcuChannel() {
    m_link.setExchangeClient(nullptr);
}

void EcuChannel::wireTextsAndMessages(const Language &language, MessagePoster &messages) {
    m_connection.setTextLookup([&language](const QString &key) { return language.text(key); });
    // With the poster as context object, Qt drops these connections when the poster is destroyed.
    const auto post = [&messages](int kind, const QString &text, int colour) {
        messages.post(kind, text, quint32(colour));
    };
    connect(&m_connection, &EcuConnection::messagePosted, &messages, post);
    connect(&m_link, &EcuLink::messagePosted, &messages, post);
    connect(&m_engine, &ScriptEngine::messagePosted, &messages, post);
}

// The pointer must not be null, because followSettings() dereferences it at once. A second call
// would connect everything twice.
void EcuChannel::useSettings(Settings_Class *settings) {
    m_settings = settings;
    connect(&m_connection.portSearch(), &PortSearch::portNameChanged, this,
            [this](const QString &name) { m_settings->set(&Settings_Class::Port_Name, name); });
    followSettings();
}

void EcuChannel::followSettings() {
    Settings_Class &s = *m_settings;
    s.follow(&Settings_Class::Reply_Delay, this, [this](int ms) { m_link.setReplyDelay(ms); });
    s.follow(&Settings_Class::Port_Name, this, [this](const QString &name) {
        m_link.setPortName(name);
        m_connection.portSearch().setStartPort(name);
    });
    s.follow(&Settings_Class::Search_Port, this,
             [this](bool on) { m_connection.setSearchPort(on); });
    // The connection takes the three names as one set, so a change to one of them sends all three
    // again.
    const auto modelNames = [this, &s] {
        m_connection.setModelNames({s.Name_Block_PIC_1, s.Name_Block_PIC_2, s.Name_Block_PIC_3});
    };
    for (auto field : {&Settings_Class::Name_Block_PIC_1, &Settings_Class::Name_Block_PIC_2,
                       &Settings_Class::Name_Block_PIC_3})
        s.follow(field, this, [modelNames](const QString &) { modelNames(); });

    LiveDataDecoder &decoder = m_connection.liveData();
    // The old flag is tested before it is overwritten: off to on clears the windows, a repeated on
    // keeps what they hold.
    s.follow(&Settings_Class::GEN_Averaging, this, [&decoder](bool on) {
        // Switching averaging on starts every window afresh.
        if (on && !decoder.options().averaging)
            decoder.clearWindows();
        decoder.options().averaging = on;
    });
    s.follow(&Settings_Class::GEN_Averaging_Num, this,
             [&decoder](int n) { decoder.options().averagingNum = n; });
    s.follow(&Settings_Class::PRESS_Averaging, this,
             [&decoder](bool on) { decoder.options().pressAveraging = on; });
}

void EcuChannel::start() {
    if (m_settings && m_settings->Search_Port) {
        m_connection.portSearch().start();
        return;
    }
    m_link.reopenIfListed();
    // Still closed means the port was not listed or did not open, so the connect script takes
    // over.
    if (!m_link.port()->isOpen())
        m_engine.startConnectScript();
}

// The name is set before the reopening, which would otherwise use the previous port.
void EcuChannel::choosePort(const QString &name) {
    if (m_settings)
        m_settings->set(&Settings_Class::Port_Name, name);
    else
        m_link.setPortName(name);
    if (m_link.isPortListed(name))
        m_link.reopenIfListed();
}
