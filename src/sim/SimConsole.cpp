#include "SimConsole.h"

#include "EcuSimulator.h"
#include "PtyServer.h"

SimConsole::SimConsole(EcuSimulator &ecu, PtyServer *server)
    : m_ecu(ecu)
    , m_server(server) {}

QString SimConsole::help() {
    return QStringLiteral(
        "commands: start | stop | throttle <0..100> | drive on|off | unplug | replug |\n"
        "          drop <n> | corrupt <n> | noise <n> | delay <ms> | faults off |\n"
        "          sensor-faults <bits> | ignition on|off | boot [clear] |\n"
        "          password <pw> [installer] | password off |\n"
        "          service <hours> [remaining minutes] [block] | status | help");
}

QString SimConsole::execute(const QString &line) {
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString command = words.first().toLower();
    bool ok = true;
    const int value = words.size() > 1 ? words.at(1).toInt(&ok, 0) : 0;
    if (words.size() > 1 && !ok && command != QLatin1String("drive") &&
        command != QLatin1String("faults") && command != QLatin1String("ignition") &&
        command != QLatin1String("boot") && command != QLatin1String("password"))
        return QStringLiteral("error: not a number: %1").arg(words.at(1));

    if (command == QLatin1String("start")) {
        m_ecu.engine().start();
    } else if (command == QLatin1String("stop")) {
        m_ecu.engine().stop();
    } else if (command == QLatin1String("throttle")) {
        m_ecu.engine().setThrottle(value);
    } else if (command == QLatin1String("drive")) {
        m_ecu.engine().setAutoDrive(words.value(1).toLower() != QLatin1String("off"));
    } else if (command == QLatin1String("unplug")) {
        if (m_server)
            m_server->unplug();
        else
            m_ecu.setPlugged(false);
    } else if (command == QLatin1String("replug")) {
        QString error;
        if (m_server && !m_server->replug(&error))
            return QStringLiteral("error: ") + error;
        m_ecu.setPlugged(true);
    } else if (command == QLatin1String("sensor-faults")) {
        m_ecu.setSensorFaults(static_cast<quint16>(value));
    } else if (command == QLatin1String("faults")) {
        m_ecu.faults().reset();
    } else if (command == QLatin1String("ignition")) {
        // Ignition off: the ECU and its boot loader fall silent, the cable stays in.
        ReplyFaults::Settings faults = m_ecu.faults().settings();
        faults.dropEvery = words.value(1).toLower() == QLatin1String("off") ? 1 : 0;
        m_ecu.faults().setSettings(faults);
    } else if (command == QLatin1String("boot")) {
        SimBootLoader &boot = m_ecu.bootLoader();
        if (words.value(1).toLower() == QLatin1String("clear"))
            boot.clearRecords();
        return QStringLiteral("boot loader %1, device %2, records %3, refused %4")
            .arg(boot.bootVersion)
            .arg(QLatin1Char(boot.deviceLetter))
            .arg(boot.records().size())
            .arg(boot.refusedRecords());
    } else if (command == QLatin1String("status")) {
        return QStringLiteral("rpm %1, mode %2, status 0x%3, plugged %4")
            .arg(m_ecu.engine().rpm())
            .arg(m_ecu.reportedWorkMode())
            .arg(m_ecu.statusWord(), 4, 16, QLatin1Char('0'))
            .arg(m_ecu.isPlugged() ? QStringLiteral("yes") : QStringLiteral("no"));
    } else if (command == QLatin1String("password")) {
        if (words.size() < 2)
            return QStringLiteral("error: password <pw> [installer] | password off");
        const QString password =
            words.at(1).toLower() == QLatin1String("off") ? QString() : words.at(1);
        QString error;
        if (!m_ecu.protectWith(password, words.mid(2).join(QLatin1Char(' ')), &error))
            return QStringLiteral("error: ") + error;
    } else if (command == QLatin1String("service")) {
        return setServiceTime(words.mid(1));
    } else if (command == QLatin1String("help")) {
        return help();
    } else {
        const QString answer = setFault(command, value);
        if (!answer.isEmpty())
            return answer;
    }
    return QStringLiteral("ok");
}

QString SimConsole::setFault(const QString &name, int value) {
    ReplyFaults::Settings faults = m_ecu.faults().settings();
    const int count = qMax(0, value);
    if (name == QLatin1String("drop"))
        faults.dropEvery = count;
    else if (name == QLatin1String("corrupt"))
        faults.corruptEvery = count;
    else if (name == QLatin1String("noise"))
        faults.noiseEvery = count;
    else if (name == QLatin1String("delay"))
        faults.delayMs = qMin(count, 60000);
    else
        return QStringLiteral("error: unknown command %1 (try help)").arg(name);
    m_ecu.faults().setSettings(faults);
    return {};
}

// service <hours> [remaining minutes] [block]: the countdown as the ECU keeps it; remaining
// 0 makes the service due.
QString SimConsole::setServiceTime(const QStringList &args) {
    bool ok = !args.isEmpty();
    const int hours = args.value(0).toInt(&ok);
    bool remainingOk = true;
    const int remaining = args.size() > 1 ? args.at(1).toInt(&remainingOk) : hours * 60;
    if (!ok || !remainingOk || hours < 0 || hours > 32000 || remaining < 0)
        return QStringLiteral("error: service <hours 0..32000> [remaining minutes] [block]");
    EcuSimulator::ServiceTime st = m_ecu.serviceTime();
    st.setHours = static_cast<quint16>(hours);
    st.remainingMinutes = static_cast<quint32>(remaining);
    st.blockGas = args.value(2).toLower() == QLatin1String("block");
    m_ecu.setServiceTime(st);
    return QStringLiteral("ok");
}
