#include "KestroSession.h"

#include "link/FirmwareLoader.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/DashboardChannel.h"
#include "session/EcuChannel.h"
#include "settings/Language.h"
#include "settings/MessagePoster.h"
#include "settings/Settings_Class.h"

#include <QCoreApplication>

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
    , m_dashboard(std::make_unique<DashboardChannel>(*m_ecu))
    , m_config(std::make_unique<ConfigChannel>(*m_ecu)) {
    m_ecu->wireTextsAndMessages(*m_language, *m_messages);
    m_config->useSettings(settings_.get());
    m_dashboard->wireTexts(*m_language);
    wireConfigFiles();
    wireLoader();
    reportUnhandledScriptCodes();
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

void KestroSession::wireConfigFiles() {
    ConfigChannel &config = *m_config;
    m_configFiles = std::make_unique<ConfigFileService>(ConfigFileService::Parts{
        config.record(), config.catalogues(), config.transfer(), *settings_, *m_language,
        *m_messages, m_ecu->engine(), app_.startDir(),
        [this] { return m_ecu->connection().EcuConnected(); },
        [this] { return m_config->windowActivated(); }, [this] { m_ecu->refreshEcuControls(); }});
    config.setLastFileLoader([this](Configuration_Class &) { m_configFiles->loadAtStart(); });
    connect(m_configFiles.get(), &ConfigFileService::loaded, &config,
            &ConfigChannel::recordReplaced);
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
    m_config->startUp();
}

bool KestroSession::saveAtExit() {
    if (settings_->writeAtExit())
        return true;
    qWarning("Settings not saved: %s", qPrintable(settings_->errorString()));
    return false;
}
