#pragma once

#include <QByteArray>

// A request ready to be staged: the whole frame, checksum included, and the length of the reply
// it must get.
struct Request {
    QByteArray frame;
    int replyLength = 3;
};
