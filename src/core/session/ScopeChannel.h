#pragma once

#include "scope/OscilloscopeModel.h"

#include <QObject>

class EcuChannel;
class Language;
class MessagePoster;
class Settings_Class;

// The oscilloscope wired to the session: it follows every decoded live data reply, keeps its
// view and file names in the settings and posts its messages to the message window.
class ScopeChannel : public QObject {
    Q_OBJECT
public:
    ScopeChannel(EcuChannel &ecu, Settings_Class &settings, Language &language,
                 MessagePoster &messages, QObject *parent = nullptr);

    OscilloscopeModel &model() { return m_model; }
    // The settings' view and file names into the oscilloscope (at start and whenever the
    // settings change: a load, the defaults).
    void applySettings();
    // Program exit: samples still waiting are written to the record file.
    void flushAtExit() { m_model.flushRecording(); }

private:
    Settings_Class &m_settings;
    OscilloscopeModel m_model;
    bool m_started = false;
    bool m_storing = false;
};
