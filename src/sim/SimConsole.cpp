/*
 * Turns one line of text into a change of the simulated ECU and returns a line of text as the
 * answer. execute() splits the line, handles short commands itself and passes longer ones to a
 * helper with the remaining words. Names it doesn't know go to setInstallation() and then to
 * setFault(), which reports an unknown command. Errors start with "error: ", and a plain success
 * answers "ok".
 */
#include "SimConsole.h"
#include "SimParameterTable.h"

#include "EcuSimulator.h"
#include "PtyServer.h"

#include <iterator>

// Neither object is owned, so both must outlive the console. The server may be null; unplug and
// replug then act on the ECU alone.
SimConsole::SimConsole(EcuSimulator &ecu, PtyServer *server)
    : m_ecu(ecu)
    , m_server(server) {}

QString SimConsole::help() {
    return QStringLiteral(
        "commands: start | stop | throttle <0..100> | drive on|off | unplug | replug |\n"
        "          drop <n> | corrupt <n> | noise <n> | delay <ms> | faults off |\n"
        "          sensor-faults <bits> | fault <kind> [injector mask] | fault off |\n"
        "          clear | ignition on|off | boot [clear] |\n"
        "          password <pw> [installer] | password off |\n"
        "          service <hours> [remaining minutes] [block] | status | help |\n"
        "          cylinders <n> | dual-injection <scheme 1..3>|off |\n"
        "          injection-config sequential|non-sequential|mono | lambda-type <1..3> |\n"
        "          level-type <1..7> | level-mode <0|16|32|64|128> | petrol-pulse <us> |\n"
        "          accidents <n> | variant <byte> | mode petrol|automat|gas |\n"
        "          rpm-signal <amplitude V> [noise V] | pulses <1..12> | virtual-rpm on|off |\n"
        "          idle <rpm> | injection sequential|pairs|mono | detection-time <ms> | rpm |\n"
        "          param <code> <A> <B> (a configuration parameter as a request carries it)");
}

// Only the command word is lowered here. Arguments keep their case because a password needs it, so
// each command that compares words lowers them itself.
QString SimConsole::execute(const QString &line) {
    // simplified() turns runs of white space into single spaces, so no empty words arise. A blank
    // line gets an empty answer.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString command = words.first().toLower();
    bool ok = true;
    // Base 0 takes C notation: 0x10 is 16, and 010 is octal 8. A missing argument leaves the value
    // at 0 with ok still true, so "drop" alone switches that fault off.
    const int value = words.size() > 1 ? words.at(1).toInt(&ok, 0) : 0;
    // The commands listed here take a word or a decimal fraction first and check it themselves. A
    // new command of that kind must be added, or its argument is refused before its branch is
    // reached.
    if (words.size() > 1 && !ok && command != QLatin1String("drive") &&
        command != QLatin1String("faults") && command != QLatin1String("ignition") &&
        command != QLatin1String("boot") && command != QLatin1String("password") &&
        command != QLatin1String("fault") && command != QLatin1String("dual-injection") &&
        command != QLatin1String("injection-config") && command != QLatin1String("mode") &&
        command != QLatin1String("rpm-signal") && command != QLatin1String("virtual-rpm") &&
        command != QLatin1String("injection"))
        return QStringLiteral("error: not a number: %1").arg(words.at(1));

    if (command == QLatin1String("start")) {
        m_ecu.engine().start();
    } else if (command == QLatin1String("stop")) {
        m_ecu.engine().stop();
    } else if (command == QLatin1String("throttle")) {
        m_ecu.engine().setThrottle(value);
    } else if (command == QLatin1String("drive")) {
        // Anything but "off", even no word at all, switches the drive on.
        m_ecu.engine().setAutoDrive(words.value(1).toLower() != QLatin1String("off"));
    } else if (command == QLatin1String("unplug")) {
        // The server's unplug() also marks the ECU as unplugged, so one call is enough when there
        // is a server.
        if (m_server)
            m_server->unplug();
        else
            m_ecu.setPlugged(false);
    } else if (command == QLatin1String("replug")) {
        QString error;
        // The server opens a new terminal first; if that fails, its error is the answer. The call
        // below serves a console without a server.
        if (m_server && !m_server->replug(&error))
            return QStringLiteral("error: ") + error;
        m_ecu.setPlugged(true);
    } else if (command == QLatin1String("param")) {
        return setParameter(words.mid(1));
    } else if (command == QLatin1String("sensor-faults")) {
        // Replaces the whole fault word, while "fault <kind>" adds one bit to it.
        m_ecu.setSensorFaults(static_cast<quint16>(value));
    } else if (command == QLatin1String("fault")) {
        return setSensorFault(words.mid(1));
    } else if (command == QLatin1String("clear")) {
        m_ecu.clearErrorMemory();
    } else if (command == QLatin1String("faults")) {
        m_ecu.faults().reset();
    } else if (command == QLatin1String("ignition")) {
        // Ignition off: the ECU and its boot loader fall silent, the cable stays in.
        ReplyFaults::Settings faults = m_ecu.faults().settings();
        // Dropping every single reply is what makes the ECU silent. Switching on sets the count to
        // 0, so an earlier "drop <n>" is lost, but the other faults stay as they were.
        faults.dropEvery = words.value(1).toLower() == QLatin1String("off") ? 1 : 0;
        m_ecu.faults().setSettings(faults);
    } else if (command == QLatin1String("boot")) {
        // "boot clear" empties the list before the answer is built, so it reports 0 records. The
        // refused count isn't reset by it.
        SimBootLoader &boot = m_ecu.bootLoader();
        if (words.value(1).toLower() == QLatin1String("clear"))
            boot.clearRecords();
        return QStringLiteral("boot loader %1, device %2, records %3, refused %4")
            .arg(boot.bootVersion)
            .arg(QLatin1Char(boot.deviceLetter))
            .arg(boot.records().size())
            .arg(boot.refusedRecords());
    } else if (command == QLatin1String("status")) {
        // The words in hexadecimal are filled with zeros to four digits: 42 shows as 0x002a.
        return QStringLiteral("rpm %1, mode %2, status 0x%3, plugged %4, errors 0x%5, stored 0x%6")
            .arg(m_ecu.engine().rpm())
            .arg(m_ecu.reportedWorkMode())
            .arg(m_ecu.statusWord(), 4, 16, QLatin1Char('0'))
            .arg(m_ecu.isPlugged() ? QStringLiteral("yes") : QStringLiteral("no"))
            .arg(m_ecu.currentErrors(), 4, 16, QLatin1Char('0'))
            .arg(m_ecu.storedFaults(), 4, 16, QLatin1Char('0'));
    } else if (command == QLatin1String("password")) {
        if (words.size() < 2)
            return QStringLiteral("error: password <pw> [installer] | password off");
        // "off" in any case becomes an empty password, so that word can't be set as a password.
        const QString password =
            words.at(1).toLower() == QLatin1String("off") ? QString() : words.at(1);
        QString error;
        // The installer may have several words; they are joined again with single spaces. The ECU
        // can refuse the request, and its reason is passed on.
        if (!m_ecu.protectWith(password, words.mid(2).join(QLatin1Char(' ')), &error))
            return QStringLiteral("error: ") + error;
    } else if (command == QLatin1String("service")) {
        return setServiceTime(words.mid(1));
    } else if (command == QLatin1String("rpm-signal")) {
        return setRpmSignal(words.mid(1));
    } else if (command == QLatin1String("pulses")) {
        return setPulses(words.mid(1));
    } else if (command == QLatin1String("virtual-rpm")) {
        const QString on = words.value(1).toLower();
        if (on != QLatin1String("on") && on != QLatin1String("off"))
            return QStringLiteral("error: virtual-rpm on|off");
        m_ecu.setVirtualRpm(on == QLatin1String("on"));
    } else if (command == QLatin1String("idle")) {
        // Without an argument the value is 0, which the lower limit refuses.
        if (value < 300 || value > 3000)
            return QStringLiteral("error: idle <300..3000 rpm>");
        m_ecu.engine().setIdleRpm(value);
    } else if (command == QLatin1String("injection")) {
        return setInjection(words.mid(1));
    } else if (command == QLatin1String("detection-time")) {
        // 0 is a legal time here, so a missing argument has to be caught by the word count.
        if (words.size() < 2 || value < 0 || value > 600000)
            return QStringLiteral("error: detection-time <0..600000 ms>");
        m_ecu.setDetectionMs(value);
    } else if (command == QLatin1String("rpm")) {
        return rpmStatus();
    } else if (command == QLatin1String("help")) {
        // This test for setInstallation() must come before setFault(), because setFault() answers
        // every name it doesn't know with an error. An empty result means the command isn't one of
        // the installation commands.
        return help();
    } else if (const QString installed = setInstallation(command, words.mid(1));
               !installed.isEmpty()) {
        return installed;
    } else {
        const QString answer = setFault(command, value);
        if (!answer.isEmpty())
            return answer;
    }
    return QStringLiteral("ok");
}

// Changes one fault and keeps the others, as it starts from the present settings. Storing them
// restarts the reply count in ReplyFaults, so "drop 3" loses the third reply after the command. An
// empty result means success.
QString SimConsole::setFault(const QString &name, int value) {
    ReplyFaults::Settings faults = m_ecu.faults().settings();
    // A negative count becomes 0, which switches the fault off.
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

namespace {

// The error kinds in the order of the ECU's error words; kind k is bit k + 2.
constexpr const char *SensorFaultNames[] = {
    "injectors",   "pump",         "solenoid", "pressure-sensor",   "pressure-low", "pressure-high",
    "voltage-low", "voltage-high", "rpm",      "temperature-sensor"};

} // namespace

// fault <kind> [injector mask]: the sensor of that kind breaks (its bit joins the current and
// stored error words); fault off: every sensor mends, the stored errors stay.
QString SimConsole::setSensorFault(const QStringList &args) {
    // Works on the present fault word, so faults given one after another add up until "off" clears
    // them all.
    const QString kind = args.value(0).toLower();
    if (kind == QLatin1String("off")) {
        m_ecu.setSensorFaults(0);
        return QStringLiteral("ok");
    }
    bool maskOk = true;
    // A missing mask reads as 0, and 0 keeps the injectors the ECU already has marked.
    const int mask = args.size() > 1 ? args.at(1).toInt(&maskOk, 0) : 0;
    for (int k = 0; k < int(std::size(SensorFaultNames)); ++k) {
        if (kind != QLatin1String(SensorFaultNames[k]))
            continue;
        if (!maskOk || mask < 0 || mask > 0xFF)
            return QStringLiteral("error: injector mask 0..255");
        const quint8 injectors = mask ? quint8(mask) : m_ecu.errorInjectors();
        // The bit is the position in the name table plus 2: "pump" is entry 1 and sets bit 3,
        // value 8. Reordering the table would therefore change which fault a name sets.
        m_ecu.setSensorFaults(quint16(m_ecu.sensorFaults() | (1u << (k + 2))), injectors);
        return QStringLiteral("ok");
    }
    // No name matched, so the error lists every kind from the table.
    QStringList names;
    for (const char *name : SensorFaultNames)
        names << QLatin1String(name);
    return QStringLiteral("error: fault %1 | off").arg(names.join(QLatin1Char('|')));
}

// service <hours> [remaining minutes] [block]: the countdown as the ECU keeps it; remaining
// 0 makes the service due.
QString SimConsole::setServiceTime(const QStringList &args) {
    bool ok = !args.isEmpty();
    const int hours = args.value(0).toInt(&ok);
    bool remainingOk = true;
    // Without the second argument the full interval remains: 300 hours give 18000 minutes.
    const int remaining = args.size() > 1 ? args.at(1).toInt(&remainingOk) : hours * 60;
    if (!ok || !remainingOk || hours < 0 || hours > 32000 || remaining < 0)
        return QStringLiteral("error: service <hours 0..32000> [remaining minutes] [block]");
    // Starts from the present values, so fields not named here keep theirs.
    EcuSimulator::ServiceTime st = m_ecu.serviceTime();
    st.setHours = static_cast<quint16>(hours);
    st.remainingMinutes = static_cast<quint32>(remaining);
    // The word is looked for in third place only, so blocking needs the minutes too. Leaving it
    // out switches blocking off.
    st.blockGas = args.value(2).toLower() == QLatin1String("block");
    m_ecu.setServiceTime(st);
    return QStringLiteral("ok");
}

// Handles the commands that describe the car's installation. An empty result tells execute() that
// the command isn't one of these, so each branch that recognises its command must return some
// text, "ok" or an error.
QString SimConsole::setInstallation(const QString &command, const QStringList &args) {
    const QString word = args.value(0).toLower();
    bool ok = false;
    // Parsed before the command is known; for word arguments ok is simply false and the value goes
    // unused.
    const int value = word.toInt(&ok, 0);
    if (command == QLatin1String("injection-config")) {
        if (word == QLatin1String("sequential"))
            m_ecu.setPetrolInjection(EcuSimulator::InjectionType::Sequential);
        else if (word == QLatin1String("non-sequential"))
            m_ecu.setPetrolInjection(EcuSimulator::InjectionType::NonSequential);
        else if (word == QLatin1String("mono"))
            m_ecu.setPetrolInjection(EcuSimulator::InjectionType::Mono);
        else
            return QStringLiteral("error: injection-config sequential|non-sequential|mono");
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("mode")) {
        // 0 marks a word that is no mode, so it must not become the value of a real one.
        const int mode = word == QLatin1String("petrol")    ? 1
                         : word == QLatin1String("automat") ? 2
                         : word == QLatin1String("gas")     ? 4
                                                            : 0;
        if (mode == 0)
            return QStringLiteral("error: mode petrol|automat|gas");
        m_ecu.selectWorkMode(mode);
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("dual-injection")) {
        const int scheme = word == QLatin1String("off") ? 0 : value;
        // "off" isn't a number, so it is exempt from the ok test and passed on as 0. The ECU has
        // the last word on whether a scheme is accepted.
        if ((word != QLatin1String("off") && !ok) || !m_ecu.setDualInjection(scheme))
            return QStringLiteral("error: dual-injection <scheme of the cylinder count>|off");
        return QStringLiteral("ok");
    }
    // Includes ok, so a missing number is an error here: "accidents" alone is refused, not taken
    // as 0.
    const auto inRange = [&](int min, int max) { return ok && value >= min && value <= max; };
    if (command == QLatin1String("cylinders")) {
        if (!inRange(1, 8))
            return QStringLiteral("error: cylinders 1..8");
        m_ecu.setCylinders(value);
    } else if (command == QLatin1String("lambda-type")) {
        if (!inRange(1, 3))
            return QStringLiteral("error: lambda-type 1..3");
        m_ecu.setLambdaType(value);
    } else if (command == QLatin1String("level-type")) {
        if (!inRange(1, 7))
            return QStringLiteral("error: level-type 1..7");
        m_ecu.setLevelType(value);
    } else if (command == QLatin1String("level-mode")) {
        if (!inRange(0, 255))
            return QStringLiteral("error: level-mode 0|16|32|64|128");
        m_ecu.setLevelMode(value);
    } else if (command == QLatin1String("petrol-pulse")) {
        if (!inRange(0, 30000))
            return QStringLiteral("error: petrol-pulse <us>, 0 = the engine's own");
        m_ecu.setPetrolPulse(value);
    } else if (command == QLatin1String("accidents")) {
        if (!inRange(0, 255))
            return QStringLiteral("error: accidents 0..255");
        m_ecu.setAccidentCounter(value);
    } else if (command == QLatin1String("variant")) {
        if (!inRange(0, 255))
            return QStringLiteral("error: variant 0..255");
        m_ecu.setVariantCode(quint8(value));
    } else {
        // Not an installation command; execute() goes on to setFault().
        return {};
    }
    return QStringLiteral("ok");
}
namespace {

// "1.60" or "1,60" volts in 0.01 V; -1 when it is no voltage of 0 ... 25 V.
int centivolts(const QString &text) {
    bool ok = false;
    // Works on a copy because replace() changes the string in place.
    const double volts = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || volts < 0 || volts > 25)
        return -1;
    // Rounds because the product can fall just short: 1.15 * 100 is slightly below 115, and
    // cutting it off would give 114.
    return qRound(volts * 100);
}

} // namespace

// rpm-signal <amplitude V> [noise V]: the pulses on the car's RPM wire.
QString SimConsole::setRpmSignal(const QStringList &args) {
    // Changes a copy and stores it only after the checks, so a refused command leaves the signal
    // as it was. Leaving out the noise keeps its present value.
    SimRpmInput::Car car = m_ecu.rpmInput().car();
    car.amplitude = centivolts(args.value(0));
    if (args.size() > 1)
        car.noise = centivolts(args.at(1));
    if (args.isEmpty() || car.amplitude < 0 || car.noise < 0)
        return QStringLiteral("error: rpm-signal <amplitude 0..25 V> [noise 0..25 V]");
    m_ecu.rpmInput().setCar(car);
    return QStringLiteral("ok");
}

QString SimConsole::setPulses(const QStringList &args) {
    bool ok = false;
    const int pulses = args.value(0).toInt(&ok);
    if (!ok || pulses < 1 || pulses > 12)
        return QStringLiteral("error: pulses <1..12 per revolution>");
    // Reads the car's data first so that amplitude and noise survive the change.
    SimRpmInput::Car car = m_ecu.rpmInput().car();
    car.pulsesPerRev = pulses;
    m_ecu.rpmInput().setCar(car);
    return QStringLiteral("ok");
}

// Sets the injection type through setInjectionType(), while "injection-config" uses
// setPetrolInjection(); the two commands don't replace each other. "pairs", "groups" and
// "non-sequential" mean the same here.
QString SimConsole::setInjection(const QStringList &args) {
    using Type = EcuSimulator::InjectionType;
    const QString name = args.value(0).toLower();
    if (name == QLatin1String("sequential"))
        m_ecu.setInjectionType(Type::Sequential);
    else if (name == QLatin1String("pairs") || name == QLatin1String("groups") ||
             name == QLatin1String("non-sequential"))
        m_ecu.setInjectionType(Type::NonSequential);
    else if (name == QLatin1String("mono"))
        m_ecu.setInjectionType(Type::Mono);
    else
        return QStringLiteral("error: injection sequential|pairs|mono");
    return QStringLiteral("ok");
}

// Shows the engine's true speed beside the one the ECU reports, so a poor signal or setting can be
// seen at once. Voltages are kept in 0.01 V and divided for display: 160 shows as 1.60.
QString SimConsole::rpmStatus() const {
    const SimRpmInput::Car &car = m_ecu.rpmInput().car();
    return QStringLiteral("true %1 rpm, read %2 rpm; signal %3 V, noise %4 V, %5 pulses/rev, "
                          "virtual %6; threshold %7 V, prescaler 1:%8")
        .arg(m_ecu.engine().rpm())
        .arg(m_ecu.reportedRpm())
        .arg(car.amplitude / 100.0, 0, 'f', 2)
        .arg(car.noise / 100.0, 0, 'f', 2)
        .arg(car.pulsesPerRev)
        .arg(m_ecu.virtualRpm() ? QStringLiteral("on") : QStringLiteral("off"))
        .arg(m_ecu.threshold() / 100.0, 0, 'f', 2)
        .arg(m_ecu.divider());
}

// Another workshop's change: one stored parameter, as the write request would carry it.
QString SimConsole::setParameter(const QStringList &args) {
    bool okCode = false;
    bool okA = false;
    bool okB = false;
    // A missing word reads as an empty string, which fails to parse and clears its flag. Base 0
    // allows hexadecimal, as in 0x1F for 31.
    const int code = args.value(0).toInt(&okCode, 0);
    const int a = args.value(1).toInt(&okA, 0);
    const int b = args.value(2).toInt(&okB, 0);
    // Exactly three words are needed, and A and B must fit a byte, so the casts below lose
    // nothing. Codes that the parameter table doesn't know are refused before they reach the ECU.
    if (args.size() != 3 || !okCode || !okA || !okB || a < 0 || a > 255 || b < 0 || b > 255 ||
        !SimParameterTable::isParameterCode(code))
        return QStringLiteral("error: param <code> <A 0..255> <B 0..255>");
    m_ecu.setParameter(code, quint8(a), quint8(b));
    return QStringLiteral("ok");
}
