/*
 * Answers a PC's request frames the way a gas injection ECU does. receive cuts the incoming bytes
 * into frames, with requestLength telling the splitter how long each one is; handle passes them to
 * the boot loader or to handleEcu, and the fault stage decides what of the reply reaches the line.
 * Requests read and write the memories held here, such as the map, the correction table and the
 * parameters. advance moves the engine and the clocks, while liveData moves the states that are
 * counted in live replies. A detection needs both to finish.
 */
#include "EcuSimulator.h"

#include "SimCorrection.h"
#include "SimEncoding.h"
#include "SimParameterTable.h"
#include "link/Frame.h"

#include <QDate>
#include <QLoggingCategory>

#include <algorithm>
#include <bit>

namespace {

Q_LOGGING_CATEGORY(lcSim, "kestro.sim")

enum Command : quint8 {
    Connect = 33,
    SetWorkMode = 34,
    AnnounceLength = 35,
    ServiceAction = 36,
    ReadIdent = 48,
    ReadLive = 49,
    ReadPassword = 50,
    ReadServiceTime = 51,
    ReadCarNumber = 52,
    ReadParams = 53,
    ReadMap = 54,
    ReadCorrection = 55,
    WritePassword = 56,
    WriteServiceTime = 57,
    WriteCarNumber = 58,
    WriteParams = 59,
    WriteMap = 60,
    WriteCorrection = 61,
    ReadParams2 = 62,
    WriteParams2 = 63,
    WriteRcTable = 159,
    ReadRcTable = 160,
};

constexpr int SimpleLength = 5;
constexpr int SensitivityCode = 70;
constexpr quint8 SensitivityStartFlag = 0x80;

bool isSimpleRequest(quint8 command) {
    return (command >= Connect && command <= ReadCorrection) || command == ReadParams2 ||
           command == ReadRcTable;
}

QByteArray ack(quint8 command) {
    return Frame::make(Frame::EcuAddress, command);
}

} // namespace

EcuSimulator::EcuSimulator(const EcuIdentity &identity, quint32 seed, QObject *parent)
    : QObject(parent)
    , m_identity(identity)
    , m_engine(seed)
    , m_faults(seed * 31 + 7)
    , m_rpmInput(seed)
    , m_splitter(
          [this](quint8 address, quint8 command) { return requestLength(address, command); }) {
    resetMemories();
}

// The correction table's size follows the identity's axes and parameter 101 its cylinder count, so
// both are rebuilt here. The map, the password, the car number and the service time stay as they
// were.
void EcuSimulator::setIdentity(const EcuIdentity &identity) {
    m_identity = identity;
    resetCorrection();
    setDefaultParameters();
}

void EcuSimulator::resetMemories() {
    m_map.clear();
    static constexpr int times[MapPoints] = {0, 2000, 4000, 6000, 9000, 12000, 16000, 20000, 25000};
    // Each point is three 16-bit words: a zero, the factor (128 = 1.00) and the petrol time in
    // microseconds. mapFactorAt and storeDetectedMap count on this six-byte layout, and
    // mapFactorAt also on times that rise.
    for (const int time : times) {
        SimEncoding::append16(m_map, 0);
        SimEncoding::append16(m_map, 128);
        SimEncoding::append16(m_map, static_cast<quint16>(time));
    }
    resetCorrection();
    m_password = QByteArray(PasswordLength, static_cast<char>(0xFF));
    m_carNumber = QByteArray(CarNumberLength, static_cast<char>(0xFF));
    m_rcTable.clear();
    for (int i = 0; i < RcTableLength; ++i)
        m_rcTable.append(static_cast<char>(i * 2));
    setDefaultParameters();
}

void EcuSimulator::setMap(const QByteArray &points) {
    if (points.size() == MapLength)
        m_map = points;
}

void EcuSimulator::resetCorrection() {
    // Factors 1.00, offsets 0.
    const auto &axes = m_identity.axes;
    // Axes 3 and 6 hold the last column and row index. With the default 19 and 23 that is 20 * 24
    // = 480 factor bytes of 128; the other 252 of the 732 bytes are offsets and stay 0.
    const int factorCells = (axes[3] + 1) * (axes[6] + 1);
    m_correction = QByteArray(correctionLength() - 3, '\0');
    m_correction.replace(0, factorCells, QByteArray(factorCells, static_cast<char>(128)));
}

void EcuSimulator::setDefaultParameters() {
    m_parameters.clear();
    // Stores the high byte first, so 6600 becomes 0x19, 0xC8, the order word() reads back. Codes
    // not stored below read as zero.
    const auto setWord = [this](int code, int value) {
        storeParameter(code, static_cast<quint8>((value >> 8) & 0xFF),
                       static_cast<quint8>(value & 0xFF));
    };
    storeParameter(65, 0x01, 0x00); // lambda sensor on
    setWord(67, 6600);
    setWord(68, 1307);
    setWord(70, SimEncoding::voltRaw(100, 2500));
    setWord(71, 25);
    setWord(72, SimEncoding::pressureRaw(100, 6600, 1307));
    setWord(73, SimEncoding::rpmRaw(1500));
    setWord(82, 3000);
    setWord(86, 1500);
    storeParameter(94, 1, 1);
    storeParameter(95, 30, 3);
    storeParameter(96, 2, 3);
    storeParameter(101, 1, static_cast<quint8>(m_identity.cylinders()));
    storeParameter(103, 1, 10);
    storeParameter(104, 1, 1);
    // Priming times (halved) and dry-start counts of the six temperature bands.
    storeParameter(105, 105, 60);
    storeParameter(106, 30, 20);
    storeParameter(107, 10, 7);
    storeParameter(120, 8, 8);
    storeParameter(121, 8, 8);
    storeParameter(122, 8, 8);
    setWord(131, 0x03FF);
    // Shift order: each gas injector on its own petrol injector.
    storeParameter(161, 0x21, 0x43);
    storeParameter(162, 0x65, 0x87);
}

// Length of the whole frame, with address, command and checksum as the last 3. The default axes
// 19, 23 and 11 give 20 * (24 + 12) + 12 + 3 = 735; resetCorrection takes the 3 off again for the
// memory.
int EcuSimulator::correctionLength() const {
    const auto &axes = m_identity.axes;
    const int columns = axes[3] + 1;
    const int rows = axes[6] + 1;
    const int voltRows = axes[11] + 1;
    return columns * (rows + voltRows) + voltRows + 3;
}

void EcuSimulator::setPlugged(bool plugged) {
    if (m_plugged == plugged)
        return;
    m_plugged = plugged;
    // Drops a half-received request, which would otherwise join up with the first bytes after the
    // cable is back.
    m_splitter.clear();
    emit pluggedChanged(plugged);
}

// Sets the current errors outright but only adds to the stored ones, so lifting a fault leaves its
// trace until clearErrorMemory. The faults are kept apart as well, because advance sets them again
// after the PC has cleared the errors.
void EcuSimulator::setSensorFaults(quint16 errorBits, quint8 injectorMask) {
    m_sensorFaults = errorBits;
    m_faultInjectors = injectorMask;
    m_currentErrors = errorBits;
    m_errorInjectors = injectorMask;
    m_storedFaults |= errorBits;
}

void EcuSimulator::clearErrorMemory() {
    m_currentErrors = 0;
    m_storedFaults = 0;
    m_errorInjectors = 0;
}

// Gives two bytes for any code, zeros for one not stored, so callers can take at(0) and at(1)
// without a size test.
QByteArray EcuSimulator::parameter(int code) const {
    const auto it = m_parameters.constFind(code);
    if (it == m_parameters.constEnd())
        return QByteArray(2, '\0');
    return QByteArray(reinterpret_cast<const char *>(it->data()), 2);
}

void EcuSimulator::setParameter(int code, quint8 a, quint8 b) {
    storeParameter(code, a, b);
}

void EcuSimulator::storeParameter(int code, quint8 a, quint8 b) {
    if (SimParameterTable::isParameterCode(code))
        m_parameters.insert(code, {a, b});
}

quint16 EcuSimulator::word(int code) const {
    const QByteArray bytes = parameter(code);
    return static_cast<quint16>(static_cast<quint8>(bytes.at(0)) << 8 |
                                static_cast<quint8>(bytes.at(1)));
}

QList<int> EcuSimulator::blockList() const {
    return SimParameterTable::blockList(m_identity.versionCode(), m_identity.firmwareDate);
}

QList<int> EcuSimulator::block2List() const {
    return SimParameterTable::block2List(m_identity.versionCode());
}

// Receiving

QList<EcuSimulator::Reply> EcuSimulator::receive(QByteArrayView bytes) {
    QList<Reply> replies;
    if (!m_plugged)
        return replies;
    m_splitter.append(bytes);
    while (auto frame = m_splitter.next()) {
        const QByteArray reply = handle(*frame);
        // An empty reply means the ECU stays silent, and the fault stage is not asked. The delay
        // is only noted in the Reply; waiting is up to the caller.
        if (reply.isEmpty())
            continue;
        if (auto onLine = m_faults.apply(reply))
            replies.append({*onLine, m_faults.settings().delayMs});
    }
    return replies;
}

// Works from the first two bytes of a frame and the state left by earlier frames: the announced
// length, the axes and the boot loader's progress. The answer counts the whole frame, checksum
// included.
int EcuSimulator::requestLength(quint8 address, quint8 command) const {
    if (address == Frame::LoaderAddress) {
        if (command == 129 || command == 131)
            return SimpleLength;
        if (command == 134)
            return m_bootLoader.awaitedBodyLength() > 0 ? m_bootLoader.awaitedBodyLength()
                                                        : RequestSplitter::NotAFrame;
        return RequestSplitter::NotAFrame;
    }
    if (address != Frame::EcuAddress)
        return RequestSplitter::NotAFrame;
    if (isSimpleRequest(command) || SimParameterTable::isParameterCode(command))
        return SimpleLength;
    // An announced length takes the place of the command's own when the splitter looks for the end
    // of the frame. It does not make the frame acceptable: handleEcu still holds it against
    // fitsWriteLength.
    const int required = requiredWriteLength(command);
    if (required != RequestSplitter::NotAFrame && announcementCovers(command))
        return m_announcedLength;
    return required;
}

int EcuSimulator::requiredWriteLength(quint8 command) const {
    switch (command) {
    case WritePassword:
        return PasswordLength + 3;
    case WriteServiceTime:
    case WriteCarNumber:
        return CarNumberLength + 3;
    case WriteMap:
        return MapLength + 3;
    case WriteCorrection:
        return correctionLength();
    case WriteRcTable:
        return RcTableLength + 3;
    case WriteParams:
    case WriteParams2:
        return RequestSplitter::ScanEntries;
    default:
        return RequestSplitter::NotAFrame;
    }
}

// Parameter writes have no fixed length: three frame bytes plus three per entry, so two entries
// make 9. The other writes must match exactly.
bool EcuSimulator::fitsWriteLength(quint8 command, qsizetype frameLength) const {
    const int required = requiredWriteLength(command);
    if (required == RequestSplitter::ScanEntries)
        return frameLength % 3 == 0;
    return frameLength == required;
}

bool EcuSimulator::announcementCovers(quint8 command) const {
    return m_announcedLength > 0 && (m_announcementUsedBy == 0 || m_announcementUsedBy == command);
}

// An announcement serves one bulk command and its repeats. The first WriteMap after it claims it
// and a second WriteMap may still use it; a WritePassword or a read in between ends it. The
// AnnounceLength frame itself is skipped here, since handleEcu sets the new length.
void EcuSimulator::followAnnouncement(quint8 command) {
    if (command == AnnounceLength)
        return;
    const bool bulk = requiredWriteLength(command) != RequestSplitter::NotAFrame;
    if (bulk && announcementCovers(command)) {
        m_announcementUsedBy = command;
        return;
    }
    m_announcedLength = 0;
    m_announcementUsedBy = 0;
}

QByteArray EcuSimulator::handle(const QByteArray &frame) {
    if (static_cast<quint8>(frame.at(0)) == Frame::LoaderAddress)
        return m_bootLoader.handle(frame);
    // The application answers again: it runs the firmware the boot loader took.
    if (const auto version = m_bootLoader.takeFlashedVersion())
        m_identity.firmwareVersion = *version;
    return handleEcu(frame);
}

QByteArray EcuSimulator::handleEcu(const QByteArray &frame) {
    const auto command = static_cast<quint8>(frame.at(1));
    // The last byte is the checksum, so a data byte is taken only if one more byte follows it;
    // otherwise it counts as 0.
    const auto byte2 = static_cast<quint8>(frame.size() > 3 ? frame.at(2) : 0);
    const auto byte3 = static_cast<quint8>(frame.size() > 4 ? frame.at(3) : 0);
    followAnnouncement(command);
    if (SimParameterTable::isParameterCode(command)) {
        storeParameter(command, byte2, byte3);
        emit singleParameterReceived(command, byte2, byte3);
        // The ECU measures at the new threshold and reports it set a little later.
        if (command == SensitivityCode && (byte2 & SensitivityStartFlag))
            m_confirmReadsLeft = SensitivityConfirmReads;
        markDataStored();
        return ack(command);
    }
    switch (command) {
    case SetWorkMode:
        setWorkMode(byte2, byte3);
        return ack(command);
    case AnnounceLength: {
        const int length = byte2 << 8 | byte3;
        m_announcedLength = length >= 3 && length <= Frame::MaxLength ? length : 0;
        m_announcementUsedBy = 0;
        return ack(command);
    }
    case ServiceAction:
        serviceAction(byte3);
        return ack(command);
    default:
        break;
    }
    if (isSimpleRequest(command))
        return readReply(command);
    if (!fitsWriteLength(command, frame.size())) {
        // A real ECU stores nothing from such a frame; the PC times out and repeats it.
        const int required = requiredWriteLength(command);
        qCWarning(lcSim, "Write %d ignored: %d bytes, the command needs %s", command,
                  int(frame.size()),
                  required == RequestSplitter::ScanEntries ? "3k + 3"
                                                           : qPrintable(QString::number(required)));
        return {};
    }
    return handleWrite(command, frame.mid(2, frame.size() - 3));
}

QByteArray EcuSimulator::readReply(quint8 command) {
    switch (command) {
    case Connect: {
        const char length = static_cast<char>(m_identity.identLength());
        return Frame::make(Frame::EcuAddress, Connect, QByteArrayView(&length, 1));
    }
    case ReadIdent:
        return Frame::make(
            Frame::EcuAddress, command,
            m_identity.payload(2 * int(blockList().size()), 2 * int(block2List().size())));
    case ReadLive:
        return liveData();
    case ReadPassword:
        return Frame::make(Frame::EcuAddress, command, m_password);
    case ReadServiceTime:
        return Frame::make(Frame::EcuAddress, command, serviceTimePayload());
    case ReadCarNumber:
        return Frame::make(Frame::EcuAddress, command, m_carNumber);
    case ReadParams:
        return Frame::make(Frame::EcuAddress, command, parameterPayload(blockList()));
    case ReadMap:
        return Frame::make(Frame::EcuAddress, command, m_map);
    case ReadCorrection:
        return Frame::make(Frame::EcuAddress, command, m_correction);
    case ReadParams2:
        return Frame::make(Frame::EcuAddress, command, parameterPayload(block2List()));
    case ReadRcTable:
        return Frame::make(Frame::EcuAddress, command, m_rcTable);
    default:
        return {};
    }
}

QByteArray EcuSimulator::handleWrite(quint8 command, const QByteArray &payload) {
    // Writes into the memory from its start and never changes its size, which the fixed offsets
    // elsewhere rely on.
    const auto overwrite = [&payload](QByteArray &memory) {
        memory.replace(0, qMin(memory.size(), payload.size()), payload.left(memory.size()));
    };
    switch (command) {
    case WritePassword:
        overwrite(m_password);
        break;
    case WriteServiceTime:
        storeServiceTime(payload);
        break;
    case WriteCarNumber:
        overwrite(m_carNumber);
        break;
    case WriteParams:
    case WriteParams2:
        storeParameters(payload);
        break;
    case WriteMap:
        overwrite(m_map);
        break;
    case WriteCorrection:
        overwrite(m_correction);
        break;
    case WriteRcTable:
        overwrite(m_rcTable);
        break;
    default:
        return {};
    }
    markDataStored();
    return ack(command);
}

void EcuSimulator::markDataStored() {
    if (m_detectionReadsLeft > 0)
        return; // the detection reports its own store when it is done
    // When the last live reply already showed the bit, the next one must show it cleared once, or
    // the PC could not tell the new store from the old. That gap reply is not counted among the
    // SavedBitLiveReads.
    m_savedBitGap = m_savedBitShown;
    m_savedReadsLeft = SavedBitLiveReads;
}

void EcuSimulator::storeParameters(const QByteArray &payload) {
    // Entries are code, a, b. A tail shorter than three bytes is left out, and a ServiceAction
    // code within the list starts the action with b as its flags.
    for (qsizetype i = 0; i + 2 < payload.size(); i += 3) {
        const auto code = static_cast<quint8>(payload.at(i));
        const auto a = static_cast<quint8>(payload.at(i + 1));
        const auto b = static_cast<quint8>(payload.at(i + 2));
        if (code == ServiceAction)
            serviceAction(b);
        else
            storeParameter(code, a, b);
    }
}

// Words are stored high byte first but sent low byte first: 6600 is held as 19 C8 and goes out as
// C8 19. Byte pairs keep their order.
QByteArray EcuSimulator::parameterPayload(const QList<int> &codes) const {
    QByteArray out;
    for (const int code : codes) {
        const QByteArray ab = parameter(code);
        if (SimParameterTable::kind(code) == SimParameterTable::Kind::BytePair) {
            out.append(ab);
        } else {
            out.append(ab.at(1));
            out.append(ab.at(0));
        }
    }
    return out;
}

void EcuSimulator::setPassword(const QByteArray &block) {
    m_password = block.left(PasswordLength);
    m_password.append(QByteArray(PasswordLength - m_password.size(), static_cast<char>(0xFF)));
}

bool EcuSimulator::protectWith(const QString &password, const QString &installer, QString *error) {
    constexpr int PasswordBytes = 8;
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (password.size() > PasswordBytes)
        return refuse(QStringLiteral("a password has at most 8 characters"));
    for (const QChar c : password) {
        // 0xFF is the filler behind a short password, so a character with that code could not be
        // told from it.
        if (c.unicode() >= 0xFF)
            return refuse(QStringLiteral("a password takes Latin-1 characters below code 255"));
    }
    QByteArray block = password.toLatin1();
    // The note starts at byte 8 whatever the password's length: "abc" is followed by five 0xFF
    // bytes. An empty password gets no note and leaves the whole block 0xFF, as resetMemories
    // does.
    block.append(QByteArray(PasswordBytes - block.size(), static_cast<char>(0xFF)));
    if (!password.isEmpty()) {
        // The reader splits the note at "/", so a name cannot hold one.
        QString note = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        const QString name = QString(installer).remove(QLatin1Char('/')).trimmed();
        if (!name.isEmpty())
            note += QLatin1Char('/') + name;
        block.append(note.toLatin1().left(PasswordLength - PasswordBytes));
    }
    setPassword(block);
    return true;
}

void EcuSimulator::storeServiceTime(const QByteArray &payload) {
    if (payload.size() < 8)
        return;
    const auto at = [&payload](int frameOffset) {
        return static_cast<quint32>(static_cast<quint8>(payload.at(frameOffset - 2)));
    };
    m_serviceTime.spare = static_cast<quint8>(at(2));
    m_serviceTime.speed = static_cast<quint8>(at(3));
    m_serviceTime.setHours = static_cast<quint16>(at(4) << 8 | at(5));
    m_serviceTime.blockGas = at(6) & 0x80;
    // The write comes high byte first: 80 00 00 3C in frame bytes 6 to 9 sets the block flag and
    // 60 minutes. serviceTimePayload sends the same state back as 00 80 3C 00.
    m_serviceTime.remainingMinutes = (at(6) & 0x7F) << 24 | at(7) << 16 | at(8) << 8 | at(9);
}

QByteArray EcuSimulator::serviceTimePayload() const {
    const quint32 remaining = m_serviceTime.remainingMinutes & 0x7FFFFFFF;
    QByteArray out(8, '\0');
    out[0] = static_cast<char>(m_serviceTime.spare);
    out[1] = static_cast<char>(m_serviceTime.speed);
    out[2] = static_cast<char>(m_serviceTime.setHours & 0xFF);
    out[3] = static_cast<char>(m_serviceTime.setHours >> 8);
    // Frame bytes 6 .. 9: a 32-bit value as two 16-bit words, high word first, each low byte
    // first; the block flag is the top bit.
    out[4] = static_cast<char>((remaining >> 16) & 0xFF);
    out[5] = static_cast<char>(((remaining >> 24) & 0x7F) | (m_serviceTime.blockGas ? 0x80 : 0));
    out[6] = static_cast<char>(remaining & 0xFF);
    out[7] = static_cast<char>((remaining >> 8) & 0xFF);
    return out;
}

// Modes and service actions

void EcuSimulator::setWorkMode(quint8 mask, quint8 mode) {
    // Only the modes 1, 2 and 4 are taken; another value changes nothing, though handleEcu still
    // acknowledges it.
    const quint8 wanted = mode & 7;
    if (wanted != 1 && wanted != 2 && wanted != 4)
        return;
    m_selectedMode = wanted;
    m_forceMask = wanted == 4 ? mask : 0;
    // Leaving mode 2 forgets the warm-up time, so choosing it again starts the delay afresh.
    // Choosing 2 while already in 2 keeps the time and the switch-over.
    if (wanted != 2) {
        m_automatOnGas = false;
        m_warmMs = 0;
    }
}

// Mode 2 reports 4 once updateGas has switched over. gasMask relies on this, so it covers both
// forced and automatic gas.
int EcuSimulator::reportedWorkMode() const {
    if (m_selectedMode == 2 && m_automatOnGas)
        return 4;
    return m_selectedMode;
}

// The PC can write parameter 101 with any value. The clamp keeps the shift in gasMask and the
// per-cylinder frame fields in range.
int EcuSimulator::injectorCount() const {
    const int count = static_cast<quint8>(parameter(101).at(1));
    return std::clamp(count, 1, EngineModel::MaxCylinders);
}

quint8 EcuSimulator::gasMask() const {
    if (reportedWorkMode() != 4)
        return 0;
    const bool blocked =
        m_serviceTime.blockGas && m_serviceTime.setHours > 0 && m_serviceTime.remainingMinutes == 0;
    if (blocked)
        return 0;
    // One bit per injector from bit 0: four injectors give (1 << 4) - 1 = 15. A force mask of 0x05
    // then leaves injectors 1 and 3, and a force mask of 0 leaves them all.
    quint8 all = static_cast<quint8>((1u << injectorCount()) - 1);
    // With dual injection only the petrol injectors that own a gas injector report gas.
    if (dualInjection())
        all &= gasInjectorPetrolMask();
    return m_forceMask != 0 ? (m_forceMask & all) : all;
}

namespace {

// Petrol injector n's additional injector (DIS_PI) and gas injector (DIS_GI), per cylinder
// group (3-4, 5-6, 7-8 cylinders) and scheme.
struct DualScheme {
    int group;
    int scheme;
    std::array<quint8, 8> pi;
    std::array<quint8, 8> gi;
};
constexpr std::array<DualScheme, 6> DualSchemes{{
    {1, 1, {2, 0, 4, 0, 0, 0, 0, 0}, {1, 0, 2, 0, 0, 0, 0, 0}},
    {2, 1, {4, 5, 6, 0, 0, 0, 0, 0}, {1, 2, 3, 0, 0, 0, 0, 0}},
    {2, 2, {2, 0, 4, 0, 6, 0, 0, 0}, {1, 0, 2, 0, 3, 0, 0, 0}},
    {3, 1, {5, 6, 7, 8, 0, 0, 0, 0}, {1, 2, 3, 4, 0, 0, 0, 0}},
    {3, 2, {2, 0, 4, 0, 6, 0, 8, 0}, {1, 0, 2, 0, 3, 0, 4, 0}},
    {3, 3, {2, 0, 4, 0, 6, 0, 8, 0}, {1, 0, 2, 0, 5, 0, 6, 0}},
}};

constexpr int DualInjectionParameter = 66;
constexpr quint8 DualInjectionBit = 0x80; // second byte
constexpr int InjectorsParameter = 101;

} // namespace

void EcuSimulator::setCylinders(int count) {
    const QByteArray injectors = parameter(InjectorsParameter);
    storeParameter(InjectorsParameter, static_cast<quint8>(injectors.at(0)),
                   static_cast<quint8>(std::clamp(count, 1, EngineModel::MaxCylinders)));
}

bool EcuSimulator::dualInjection() const {
    return static_cast<quint8>(parameter(DualInjectionParameter).at(1)) & DualInjectionBit;
}

bool EcuSimulator::setDualInjection(int scheme) {
    const QByteArray flags = parameter(DualInjectionParameter);
    const auto a = static_cast<quint8>(flags.at(0));
    auto b = static_cast<quint8>(flags.at(1));
    if (scheme == 0) {
        storeParameter(DualInjectionParameter, a, b & quint8(~DualInjectionBit));
        return true;
    }
    const int n = injectorCount();
    const int group = n >= 7 ? 3 : n >= 5 ? 2 : n >= 3 ? 1 : 0;
    for (const DualScheme &s : DualSchemes) {
        if (s.group != group || s.scheme != scheme)
            continue;
        // Two injectors share a byte, the lower-numbered one in the low nibble. Group 2, scheme 1
        // starts with 4, 5, 6, 0, which gives 5 * 16 + 4 = 0x54 and 0x06.
        const auto nibbles = [](const std::array<quint8, 8> &v, int first) {
            return std::pair{static_cast<quint8>(v[first + 1] * 16 + v[first]),
                             static_cast<quint8>(v[first + 3] * 16 + v[first + 2])};
        };
        // 125 and 126 take the additional injectors of petrol injectors 1 to 4 and 5 to 8; 127 and
        // 128 take the gas injectors in the same way.
        for (int code = 125; code <= 128; ++code) {
            const auto [lo, hi] = nibbles(code <= 126 ? s.pi : s.gi, (code - 125) % 2 * 4);
            storeParameter(code, lo, hi);
        }
        storeParameter(DualInjectionParameter, a, b | DualInjectionBit);
        return true;
    }
    return false;
}

// Reads back the nibbles setDualInjection packed. Gas injectors 1, 0, 2, 0 set the bits of petrol
// injectors 1 and 3, so the mask is 0x05. For k = 6 the nibble is the high one in the first byte
// of parameter 128.
quint8 EcuSimulator::gasInjectorPetrolMask() const {
    quint8 mask = 0;
    for (int k = 1; k <= EngineModel::MaxCylinders; ++k) {
        const QByteArray pair = parameter(k <= 4 ? 127 : 128);
        const auto byte = static_cast<quint8>(pair.at((k - 1) % 4 / 2));
        const int gasInjector = (k - 1) % 2 ? byte >> 4 : byte & 15;
        if (gasInjector != 0)
            mask |= static_cast<quint8>(1u << (k - 1));
    }
    return mask;
}

// Bits 0x04 and 0x20 exclude each other, and neither set means sequential. The type is also kept
// in m_injectionType, so a later detection finds it even if the PC has written other bits.
void EcuSimulator::setPetrolInjection(InjectionType type) {
    m_injectionType = type;
    const QByteArray flags = parameter(65);
    auto a = static_cast<quint8>(flags.at(0));
    a &= static_cast<quint8>(~(0x04 | 0x20));
    if (type == InjectionType::Mono)
        a |= 0x04;
    else if (type == InjectionType::NonSequential)
        a |= 0x20;
    storeParameter(65, a, static_cast<quint8>(flags.at(1)));
}

void EcuSimulator::setLambdaType(int position) {
    const QByteArray pair = parameter(104);
    storeParameter(104, static_cast<quint8>(pair.at(0)), static_cast<quint8>(position));
}

// Only the second byte is the level type; the first is the divider of the rpm input, see
// divider().
void EcuSimulator::setLevelType(int position) {
    const QByteArray pair = parameter(94);
    storeParameter(94, static_cast<quint8>(pair.at(0)), static_cast<quint8>(position));
}

void EcuSimulator::setAccidentCounter(int count) {
    m_identity.accidentCounter = static_cast<std::uint8_t>(std::clamp(count, 0, 255));
}

// A set pulse length stands in for every cylinder's petrol time in the live data. updateGas does
// not come through here, so the gas factor still follows the engine's own time.
int EcuSimulator::petrolTime(int cylinder) const {
    return m_petrolPulseUs > 0 ? m_petrolPulseUs : m_engine.petrolTime(cylinder);
}

void EcuSimulator::serviceAction(quint8 flags) {
    if (flags & DetectInjection) {
        // The PC waits for the data-saved bit as the detection's result: an earlier store
        // must not answer for it.
        m_detectionReadsLeft = DetectionLiveReads;
        m_detectionMsLeft = m_detectionMs;
        m_savedReadsLeft = 0;
        m_savedBitGap = false;
    } else {
        markDataStored();
    }
    if (flags & ClearAccidentCounter)
        m_identity.accidentCounter = 0;
    if (flags & ClearErrors)
        clearErrorMemory();
    if (flags & PumpTest) {
        m_pumpTestMs = 0;
        m_pumpLabelHidden = false;
    }
    if (flags & ChangeCpuClock)
        m_cpuClockBit = !m_cpuClockBit;
}

// liveData calls this once the detection has used up its reads and its time. It puts the type from
// m_injectionType into parameter 65, over whatever the PC had written in those two bits.
void EcuSimulator::finishDetection() {
    const QByteArray flags = parameter(65);
    auto a = static_cast<quint8>(flags.at(0));
    a &= static_cast<quint8>(~(0x04 | 0x20));
    if (m_injectionType == InjectionType::Mono)
        a |= 0x04;
    else if (m_injectionType == InjectionType::NonSequential)
        a |= 0x20;
    storeParameter(65, a, static_cast<quint8>(flags.at(1)));
    storeDetectedMap();
    markDataStored();
}

// The detection leaves the start map of the type it found: every point's factor 1.00 for
// sequential injection, 1.05 for pairs or groups, 1.10 for a single injector.
void EcuSimulator::storeDetectedMap() {
    // 1.05 * 128 = 134.4 and 1.10 * 128 = 140.8, rounded to 134 and 141. Only the factor word of
    // each point is written; its time stays.
    const int factor = m_injectionType == InjectionType::Mono            ? 141
                       : m_injectionType == InjectionType::NonSequential ? 134
                                                                         : 128;
    for (int k = 0; k < MapPoints; ++k) {
        m_map[k * 6 + 2] = static_cast<char>(factor & 0xFF);
        m_map[k * 6 + 3] = static_cast<char>(factor >> 8);
    }
}

// Time

void EcuSimulator::advance(int ms) {
    if (ms <= 0)
        return;
    // Gas is decided before the engine steps, so the step runs with this mask and factor. The
    // counters come after it and use the rpm and gas times the step produced.
    updateGas(ms);
    m_engine.step(ms);
    if (m_detectionMsLeft > 0)
        m_detectionMsLeft = std::max(0, m_detectionMsLeft - ms);
    updateCounters(ms);
    if (m_pumpTestMs >= 0) {
        m_pumpTestMs += ms;
        if (m_pumpTestMs >= PumpTestMs) {
            m_pumpTestMs = -1;
            m_pumpLabelHidden = true;
        }
    }
    m_currentErrors |= m_sensorFaults;
    m_errorInjectors |= m_faultInjectors;
    m_storedFaults |= m_currentErrors;
}

void EcuSimulator::updateGas(int ms) {
    if (m_selectedMode == 2) {
        const bool warm = m_engine.isRunning() && m_engine.reducerTemp() >= GasSwitchTemp;
        // A stopped engine or a reducer below GasSwitchTemp sets the time back to 0, so the delay
        // must pass in one stretch, and a switch-over already made is undone as well.
        m_warmMs = warm ? m_warmMs + ms : 0;
        m_automatOnGas = m_warmMs >= GasSwitchDelayMs;
    }
    const quint8 mask = m_engine.isRunning() ? gasMask() : 0;
    const int petrolUs = m_engine.petrolTime(1);
    m_engine.setGas(mask, gasFactorAt(petrolUs));
}

void EcuSimulator::updateCounters(int ms) {
    if (!m_engine.isRunning())
        return;
    // Each fuel has its own remainder below a minute, so time run on one fuel is not credited to
    // the other.
    int &carry = gasMask() ? m_gasMsCarry : m_petrolMsCarry;
    carry += ms;
    while (carry >= 60000) {
        carry -= 60000;
        // Asked anew for each minute: the remaining service time may reach 0 in this loop and
        // block the gas, and further minutes then count as petrol.
        if (gasMask()) {
            m_identity.gasMinutes = (m_identity.gasMinutes + 1) & 0xFFFFFF;
            if (m_serviceTime.remainingMinutes > 0)
                --m_serviceTime.remainingMinutes;
        } else {
            m_identity.petrolMinutes = (m_identity.petrolMinutes + 1) & 0xFFFFFF;
        }
    }
    // Injector work in 32 us units: each cylinder injects once per two turns.
    const double injectionsPerCylinder = m_engine.rpm() / 120000.0 * ms;
    for (int k = 1; k <= EngineModel::MaxCylinders; ++k)
        m_levelCounter += m_engine.gasTime(k) * injectionsPerCylinder / 32.0;
}

int EcuSimulator::gasFactorAt(int petrolUs) const {
    return SimCorrection::gasFactor(m_correction, m_identity.axes, mapFactorAt(petrolUs), petrolUs,
                                    m_engine.pressure(), m_engine.batteryCentivolts());
}

// Interpolates linearly between the map points, with 10000 for a factor of 1.00. Between raw
// factors 128 at 2000 us and 144 at 4000 us, 3000 us gives 10000 + 1250 * 1000 / 2000 = 10625.
// Before the first and after the last point the factor stays flat.
int EcuSimulator::mapFactorAt(int petrolUs) const {
    const auto point = [this](int k) {
        const int offset = k * 6;
        const int factor = (static_cast<quint8>(m_map.at(offset + 2)) |
                            static_cast<quint8>(m_map.at(offset + 3)) << 8) *
                           10000 / 128;
        const int time = static_cast<quint8>(m_map.at(offset + 4)) |
                         static_cast<quint8>(m_map.at(offset + 5)) << 8;
        return std::pair{time, factor};
    };
    auto [lastTime, lastFactor] = point(0);
    if (petrolUs <= lastTime)
        return lastFactor;
    for (int k = 1; k < MapPoints; ++k) {
        const auto [time, factor] = point(k);
        if (petrolUs <= time) {
            if (time == lastTime)
                return factor;
            return lastFactor + (factor - lastFactor) * (petrolUs - lastTime) / (time - lastTime);
        }
        lastTime = time;
        lastFactor = factor;
    }
    return lastFactor;
}

// Live data

quint16 EcuSimulator::pumpTestBits() const {
    quint16 bits = m_pumpLabelHidden ? PumpLabelHidden : 0;
    if (m_pumpTestMs < 0)
        return bits;
    if (m_pumpTestMs < 2000)
        return bits | PumpRunning | PumpStartPressure;
    if (m_pumpTestMs < 5000)
        return bits | PumpRunning | PumpLevelling;
    return bits | PumpTestDone | PumpTestPassed;
}

quint16 EcuSimulator::statusWord() const {
    quint16 status = pumpTestBits();
    if (m_engine.isRunning())
        status |= EngineRunning;
    const bool sensorBroken = m_sensorFaults & 0x0002;
    const bool onGas = gasMask() != 0 && m_engine.isRunning();
    if (!sensorBroken && (!onGas || m_engine.pressure() >= 60))
        status |= PressureNormal;
    if (onGas)
        status |= PumpRunning;
    if (m_savedReadsLeft > 0 && !m_savedBitGap)
        status |= DataSaved;
    if (m_sensitivityEvent)
        status |= SensitivitySet;
    return status;
}

int EcuSimulator::sensorC1() const {
    const int c1 = word(67);
    return c1 > 0 ? c1 : 6600;
}

int EcuSimulator::sensorC2() const {
    return word(68);
}

bool EcuSimulator::virtualRpm() const {
    return static_cast<quint8>(parameter(66).at(0)) & 0x02;
}

void EcuSimulator::setVirtualRpm(bool on) {
    const QByteArray flags = parameter(66);
    auto a = static_cast<quint8>(flags.at(0));
    a = on ? (a | 0x02) : (a & ~0x02);
    storeParameter(66, a, static_cast<quint8>(flags.at(1)));
}

quint16 EcuSimulator::thresholdWord() const {
    // Keeps the 10 bits of the threshold; SensitivityStartFlag in the high byte falls away.
    return word(SensitivityCode) & 1023;
}

int EcuSimulator::threshold() const {
    return SimEncoding::volt25(thresholdWord());
}

int EcuSimulator::divider() const {
    return std::clamp(static_cast<int>(static_cast<quint8>(parameter(94).at(0))), 1, 6);
}

int EcuSimulator::readRpm() {
    // The input compares the signal with the word's own voltage.
    return m_rpmInput.reading(m_engine.rpm(), thresholdWord() * 2500.0 / 1023, divider(),
                              virtualRpm());
}

// Every call uses up one live read of the detection, confirmation and data-saved countdowns. The
// order is therefore fixed: first the countdowns that may end with this reply, then the status
// word, then the bookkeeping for the next reply.
QByteArray EcuSimulator::liveData() {
    // The count runs down to 1 and waits there until the detection time has passed too, so neither
    // fast polling nor a long time step ends it alone.
    if (m_detectionReadsLeft > 1)
        --m_detectionReadsLeft;
    else if (m_detectionReadsLeft == 1 && m_detectionMsLeft == 0) {
        // Must be 0 before finishDetection, since markDataStored does nothing while a detection is
        // counted.
        m_detectionReadsLeft = 0;
        finishDetection();
    }
    if (m_confirmReadsLeft > 0 && --m_confirmReadsLeft == 0)
        m_sensitivityEvent = true;
    // Read once per reply, so the rpm field and the period in bytes 76 to 79 agree.
    m_reportedRpm = readRpm();
    QByteArray frame(EcuIdentity::LiveDataLength + 3, '\0');
    frame[0] = static_cast<char>(Frame::EcuAddress);
    frame[1] = static_cast<char>(ReadLive);
    frame[2] = static_cast<char>(reportedWorkMode() | (m_cpuClockBit ? 0x80 : 0));
    const quint8 mask = gasMask();
    frame[3] = static_cast<char>(mask);
    const quint16 status = statusWord();
    SimEncoding::put16(frame, 4, status);
    SimEncoding::put16(frame, 6, m_currentErrors);
    fillLiveSensors(frame);
    SimEncoding::put16(frame, 70, m_storedFaults);
    frame[72] = static_cast<char>(m_variantCode);
    frame[73] = static_cast<char>(m_errorInjectors);
    // Comes last, over all the bytes before it; a field set later would leave it wrong.
    frame.back() =
        static_cast<char>(Frame::checksum(QByteArrayView(frame).first(frame.size() - 1)));
    // Remembered for markDataStored, which needs to know whether the PC was last shown the bit. A
    // gap reply uses up the gap and not one of the counted reads.
    m_savedBitShown = status & DataSaved;
    if (m_savedBitGap)
        m_savedBitGap = false;
    else if (m_savedReadsLeft > 0)
        --m_savedReadsLeft;
    m_sensitivityEvent = false;
    return frame;
}

void EcuSimulator::fillLiveSensors(QByteArray &frame) const {
    using namespace SimEncoding;
    const int cylinders = injectorCount();
    int gasSum = 0;
    for (int k = 1; k <= EngineModel::MaxCylinders; ++k) {
        // Fields of injectors that are not fitted stay 0 from the frame's creation.
        if (k > cylinders)
            continue;
        put16(frame, 10 + 2 * (k - 1), static_cast<quint16>(petrolTime(k)));
        const int gas = m_engine.gasTime(k);
        gasSum += gas;
        put16(frame, 24 + 2 * k, static_cast<quint16>(gas));
    }
    put16(frame, 42, volt5Raw(150));
    const int rpm = m_reportedRpm;
    put16(frame, 44, rpmRaw(rpm));
    put16(frame, 46, volt20Raw(m_engine.batteryCentivolts()));
    put16(frame, 48, volt5Raw(m_engine.lambdaCentivolts()));
    put16(frame, 50, temperatureRaw(m_engine.ecuTemp()));
    const bool pressureBroken = m_sensorFaults & 0x0002;
    const quint16 pressure =
        pressureBroken ? 0 : pressureRaw(m_engine.pressure(), sensorC1(), sensorC2());
    put16(frame, 52, pressure);
    const bool auxBroken = m_sensorFaults & 0x0001;
    // A broken sensor reads at the end of its 10-bit range: this one at 1023, the pressure above
    // at 0.
    put16(frame, 54, auxBroken ? 1023 : temperatureRaw(m_engine.reducerTemp()));
    const int level = 614;
    frame[56] = static_cast<char>(level & 0xFF);
    // The level has 10 bits: 614 = 0x266 puts 0x66 in byte 56 and 2 in the low bits here, beside
    // the level mode.
    frame[57] = static_cast<char>(((level >> 8) & 3) | m_levelMode);
    put16(frame, 58, volt5Raw(210));
    put16(frame, 60, pressure);
    frame[62] = static_cast<char>(
        gasSum ? std::min(255, gasFactorAt(m_engine.petrolTime(1)) * 128 / 10000) : 0);
    // Counts down from 10 by one every 800 ms and stays at 0 from 8000 ms.
    frame[63] = static_cast<char>(m_pumpTestMs >= 0 ? std::max(0, 10 - m_pumpTestMs / 800) : 0);
    put32(frame, 64, static_cast<quint32>(m_levelCounter));
    const bool pumping = m_pumpTestMs >= 0 && m_pumpTestMs < 5000;
    put16(frame, 68, pumping ? pressureRaw(250, sensorC1(), sensorC2()) : 0);
    put16(frame, 74, volt5Raw(330));
    // Two turns in microseconds: 3000 rpm gives 40000. A standing engine gives 0, and the load
    // below is then 0 too.
    const quint32 period = rpm > 0 ? static_cast<quint32>(120000000 / rpm) : 0;
    put32(frame, 76, period);
    // Average over the injectors on gas. The mask may already be 0 while the engine still holds
    // gas times from its last step, hence the divisor of at least 1.
    const int activeGas =
        gasSum ? gasSum / std::max(1, std::popcount(static_cast<unsigned>(gasMask()))) : 0;
    // A gas time of 8000 us in a period of 40000 gives 20 %. The limit of 100 keeps the value
    // within 7 bits, which leaves the top bit free for the 0x80 set below.
    const int load = period ? std::min<int>(100, static_cast<int>(activeGas * 100LL / period)) : 0;
    frame[80] = static_cast<char>(load | 0x80);
}
