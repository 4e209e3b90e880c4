#pragma once

#include <QObject>

// The composition root: creates the program-wide single instances, wires them together and
// releases them at exit. Windows receive the session and read what they show from it.
class KestroSession : public QObject {
    Q_OBJECT
public:
    explicit KestroSession(QObject *parent = nullptr);
    ~KestroSession() override;
};
