#include "KestroSession.h"

#include "calibration/CorrectionTables.h"
#include "clients/ClientSearch.h"
#include "clients/ClientsDatabase.h"
#include "clients/ClientsWindow.h"
#include "config/ConfigModel.h"
#include "config/Key_Store.h"
#include "dashboard/Dashboard.h"
#include "link/EcuConnection.h"
#include "link/EcuLink.h"
#include "link/FirmwareLoader.h"
#include "link/LiveDataDecoder.h"
#include "link/ScriptCodes.h"
#include "session/AutoCalibrationChannel.h"
#include "session/CalibrationChannel.h"
#include "session/CompareChannel.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/DashboardChannel.h"
#include "session/EcuChannel.h"
#include "session/PasswordChannel.h"
#include "session/PrimingChannel.h"
#include "session/ScopeChannel.h"
#include "session/SessionPorts.h"
#include "session/SetupChannel.h"
#include "settings/FontChoices.h"
#include "settings/Language.h"
#include "settings/LanguageSettings.h"
#include "settings/MessagePoster.h"
#include "settings/Settings_Class.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString argv0() {
    const QStringList arguments = QCoreApplication::arguments();
    return arguments.isEmpty() ? QString() : arguments.first();
}

} // namespace

KestroSession::KestroSession(QObject *parent)
    : KestroSession(AppState::fromProcess(argv0()), parent) {}

KestroSession::KestroSession(const AppState &app, QObject *parent)
    : QObject(parent)
    , app_(app)
    , settings_(std::make_unique<Settings_Class>(app.settingsFilePath(), app.startDir(),
                                                 app.programName()))
    , m_language(std::make_unique<Language>())
    , m_messages(std::make_unique<MessagePoster>(*m_language))
    , m_ecu(std::make_unique<EcuChannel>())
    , m_ports(std::make_unique<SessionPorts>(*m_ecu))
    , m_dashboard(std::make_unique<DashboardChannel>(*m_ecu))
    , m_config(std::make_unique<ConfigChannel>(*m_ecu))
    , m_calibration(std::make_unique<CalibrationChannel>(*m_ecu, *m_config, *settings_))
    , m_password(std::make_unique<PasswordChannel>(
          *m_ecu, *m_config, QDir(app.startDir()).filePath(QStringLiteral("Passwords.txt"))))
    , m_fonts(std::make_unique<FontChoices>(*settings_)) {
    // The language folder of the start folder; every settings load applies the language.
    LanguageSettings::attach(*settings_, *m_language, app_.startDir());
    m_ecu->wireTextsAndMessages(*m_language, *m_messages);
    m_ecu->useSettings(settings_.get());
    m_ports->useSettings(*settings_);
    m_config->useSettings(settings_.get());
    m_dashboard->wireTexts(*m_language);
    wireModelFollowers();
    wireConfigFiles();
    wireLoader();
    wirePasswordAndPriming();
    m_scope = std::make_unique<ScopeChannel>(*m_ecu, *settings_, *m_language, *m_messages);
    m_autoCalibration = std::make_unique<AutoCalibrationChannel>(*m_ecu, *m_config, *m_calibration,
                                                                 *settings_, *m_messages);
    m_autoCalibration->setStartStopGate([this](std::function<void()> step) {
        m_configFiles->overwrite().whenAllowed(std::move(step));
    });
    wireIndicatorTrace();
    wireClients();
    m_setup = std::make_unique<SetupChannel>(*m_ecu, *m_config, *settings_, *m_messages);
    m_setup->followStatusWord(m_dashboard->dashboard().status());
    m_compare = std::make_unique<CompareChannel>(
        CompareChannel::Parts{*m_ecu, *m_config, *m_calibration, *settings_, *m_language});
    reportUnhandledScriptCodes();
}

static_assert(std::is_same_v<IndicatorTraceTexts, TraceValueText::Texts>,
              "the indicator windows take the trace view's texts as they stand");

// While the trace view shows a recorded trace, the indicator windows show its values.
void KestroSession::wireIndicatorTrace() {
    OscilloscopeModel &scope = m_scope->model();
    IndicatorWindows &indicators = m_dashboard->indicators();
    const auto follow = [&scope, &indicators] {
        if (!scope.fileShown()) {
            indicators.setTraceTexts(std::nullopt);
            return;
        }
        indicators.setTraceTexts(scope.valueTexts());
    };
    connect(&scope, &OscilloscopeModel::stateChanged, this, follow);
    connect(&scope, &OscilloscopeModel::valuesChanged, this, follow);
    follow();
}

// A code no part answers would silently do nothing in a transfer; say so once at start.
void KestroSession::reportUnhandledScriptCodes() const {
    const QList<int> missing = m_ecu->engine().unhandledCodes();
    if (missing.isEmpty())
        return;
    QStringList codes;
    for (const int code : missing)
        codes << QString::number(code);
    qCritical("Exchange script codes without a handler: %s", qPrintable(codes.join(u' ')));
}

// Consumers of the configuration and the settings subscribe once, here.
void KestroSession::wireModelFollowers() {
    ConfigModel &model = m_config->model();
    m_ecu->followConfiguration(model);
    m_dashboard->followConfiguration(model);
    // The switch shows the level-measurement mode only with the software level sensor.
    model.follow(this, [this](const Configuration_Class &c) {
        const Catalogues &catalogues = m_config->catalogues();
        m_dashboard->dashboard().lamps().setSoftwareLevel(
            Catalogues::positionOf(catalogues.levelSensorNames(), c.Level_Type) ==
            Catalogues::SoftwareLevelSensor);
    });
    m_dashboard->followSettings(*settings_);
    m_ecu->connection().liveData().setTemperatureTable(&m_temperatures);
    m_config->transfer().codec().setTemperatureTable(&m_temperatures);
    // Windows 10 to 12 show the live cells of the correction tables.
    m_dashboard->indicators().setFactorTexts([this](int n) {
        using Kind = CorrectionTable::Kind;
        const Kind kind = n == IndicatorWindows::FactorPressPetrol  ? Kind::Cor_Factor
                          : n == IndicatorWindows::FactorPressPower ? Kind::OffSet_Gas
                                                                    : Kind::OffSet_Petrol;
        const CorrectionTable &table = m_calibration->tables().table(kind);
        if (table.liveRow() < 0 || table.liveColumn() < 0 || table.liveRow() >= table.rows() ||
            table.liveColumn() >= table.columns())
            return QString();
        return CorrectionTable::text(table.value(table.liveRow(), table.liveColumn()));
    });
    // Connected after the dashboard and the correction tables took the reply, so windows 10
    // to 12 show this reply's live cells.
    connect(&m_ecu->connection().liveData(), &LiveDataDecoder::decoded, this,
            [this] { m_dashboard->indicators().refresh(); });
    // The AUX1 sensor is usable unless the ECU's current error word says otherwise.
    connect(&m_dashboard->dashboard().errors(), &ErrorStatus::TempAUX1_OKChanged, this,
            [this](bool ok) { settings_->set(&Settings_Class::TempAUX1_OK, ok); });
}

void KestroSession::wireConfigFiles() {
    ConfigChannel &config = *m_config;
    m_configFiles = std::make_unique<ConfigFileService>(ConfigFileService::Parts{
        config.model(), config.catalogues(), config.transfer(), *settings_, *m_language,
        *m_messages, m_ecu->engine(), app_.startDir(),
        [this] { return m_ecu->connection().EcuConnected(); },
        [this] { return m_config->windowActivated(); }, [this] { m_ecu->refreshEcuControls(); }});
    m_calibration->addFileSections(m_configFiles->file());
    // While the ECU reports a current error the file keeps the error and the values with it.
    const ErrorStatus &errors = m_dashboard->dashboard().errors();
    const LiveDataDecoder &live = m_ecu->connection().liveData();
    m_configFiles->file().setErrorSnapshotSource([&errors, &live] {
        return ConfigFile::snapshotOf(live.data(), errors.OBD_Error_Mode(),
                                      errors.OBD_Error_Injectors());
    });
    // The Errors tab's Load shows the file's error word (none when the file kept no error).
    connect(m_configFiles.get(), &ConfigFileService::errorRecordsLoaded, this,
            [this](const ConfigFile::SnapshotRead &snapshot) {
                m_dashboard->dashboard().errors().showLoaded(
                    quint16(snapshot[ConfigFile::SnapshotErrorWord].value_or(0)),
                    quint8(snapshot[ConfigFile::SnapshotInjectors].value_or(0)));
            });
    // A lost connection forgets which file the data belongs to (not the loader's own drop).
    connect(&m_ecu->connection(), &EcuConnection::notConnectedEntered, this, [this] {
        if (!m_ecu->link().loaderMode())
            m_configFiles->forgetFileName();
    });
    config.setLastFileLoader([this](Configuration_Class &) {
        m_calibration->startUp();
        m_configFiles->loadAtStart();
    });
}

// The index lives in the start folder, never beside the files: the configuration folder may be
// a network share, where SQLite's locking is not safe.
void KestroSession::wireClients() {
    m_clients = std::make_unique<ClientsDatabase>(ClientsDatabase::Parts{
        [this] { return settings_->CFG_File_Path; }, [this] { return m_language->codePage(); },
        app_.filePath(app_.programName() + QStringLiteral("_Clients.sqlite"))});
    m_clientSearch = std::make_unique<ClientSearch>(
        ClientSearch::Parts{*m_clients, *m_configFiles, m_config->model(), *settings_});
    m_clientsWindow = std::make_unique<ClientsWindow>(
        *m_clients, *m_configFiles, [this](const QString &key) { return m_language->text(key); });
    // A save of ours shows in the list at once.
    connect(m_configFiles.get(), &ConfigFileService::saved, m_clients.get(), [this] {
        if (m_clients->scanned())
            m_clients->refresh();
    });
}

void KestroSession::wirePasswordAndPriming() {
    m_password->useSettings(settings_.get());
    m_password->useStatusList(&m_dashboard->statusMessages(),
                              [this](const QString &key) { return m_language->text(key); });
    // Created after the sensor state follows the live data, so a reply is judged by its own
    // sensor bit.
    m_priming =
        std::make_unique<PrimingChannel>(*m_config, m_ecu->connection().liveData(), *settings_);
    Dashboard &dashboard = m_dashboard->dashboard();
    m_priming->setReportedPrimingTime([&dashboard] { return dashboard.pump().levellingSeconds(); });
}

void KestroSession::wireLoader() {
    EcuChannel &ecu = *m_ecu;
    EcuConnection &connection = ecu.connection();
    m_loader = std::make_unique<FirmwareLoader>(ecu.link(), ecu.engine());
    FirmwareLoader::Hooks hooks;
    hooks.ecuConnected = [&connection] { return connection.EcuConnected(); };
    hooks.ecuVersionCode = [&connection] { return connection.identification().versionCode(); };
    hooks.showMainNotConnected = [&connection] { connection.enterNotConnected(); };
    hooks.closePortSearch = [&connection] {
        if (connection.portSearch().searching())
            connection.portSearch().stop();
    };
    hooks.saveConfiguration = [this] { return m_configFiles->saveLoaderCopy(); };
    hooks.text = [this](const QString &key) { return m_language->text(key); };
    hooks.post = [this](int type, const QString &text, std::uint32_t colour) {
        m_messages->post(type, text, colour);
    };
    m_loader->setHooks(std::move(hooks));
    ecu.link().setLoader(m_loader.get());
    connect(m_loader.get(), &FirmwareLoader::connectAttempt, &connection.portSearch(),
            &PortSearch::onConnectRequest);
    // The main window's enabled state and percentage follow the loader mode.
    connect(m_loader.get(), &FirmwareLoader::loaderModeChanged, &connection,
            &EcuConnection::stateChanged);
}

KestroSession::~KestroSession() {
    // The link must not reach a loader that is gone.
    if (m_loader)
        m_ecu->link().setLoader(nullptr);
}

void KestroSession::load() {
    settings_->load();
    if (!settings_->fileUnderstood())
        reportUnreadableSettings();
    // Without the table temperatures show as unknown and are never sent.
    if (!m_temperatures.load(app_.temperatureTablePath()))
        qInfo("No temperature table %s.dat: temperatures are shown as unknown",
              qPrintable(app_.programName()));
    m_config->startUp();
}

void KestroSession::reportUnreadableSettings() {
    const QString text = m_language->textOnce(u"Error_INI_Not_Understood");
    const QString path = QDir::toNativeSeparators(settings_->settingsPath());
    m_messages->post(MessagePoster::PlainText, text.arg(path, Key_Store::backupPathFor(path)),
                     UnreadableFileColour);
}

bool KestroSession::saveAtExit() {
    m_scope->flushAtExit();
    if (settings_->writeAtExit())
        return true;
    qWarning("Settings not saved: %s", qPrintable(settings_->errorString()));
    return false;
}
