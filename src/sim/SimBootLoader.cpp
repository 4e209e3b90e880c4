#include "SimBootLoader.h"

#include "link/Frame.h"

namespace {
constexpr quint8 Connect = 129;
constexpr quint8 Header = 131;
constexpr quint8 Body = 134;
} // namespace

QByteArray SimBootLoader::handle(const QByteArray &frame) {
    const auto command = static_cast<quint8>(frame.at(1));
    switch (command) {
    case Connect: {
        m_bodyLength = 0;
        const char payload[] = {static_cast<char>(bootVersion), deviceLetter};
        return Frame::make(Frame::LoaderAddress, Connect, QByteArrayView(payload, 2));
    }
    case Header:
        if (frame.size() != 5)
            return {};
        m_kind = static_cast<quint8>(frame.at(2)) & 0xC0;
        m_bodyLength = static_cast<quint8>(frame.at(3));
        return Frame::make(Frame::LoaderAddress, Header);
    case Body:
        if (m_bodyLength == 0 || frame.size() != m_bodyLength)
            return {};
        m_records.append({m_kind, frame.mid(2, frame.size() - 3)});
        m_bodyLength = 0;
        return Frame::make(Frame::LoaderAddress, Body);
    default:
        return {};
    }
}
