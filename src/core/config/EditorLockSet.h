#pragma once

#include <QObject>
#include <QSet>

// Which parameters' editors are locked while a single-parameter send is pending. The editors
// of the Configuration and Errors tabs follow it: an editor is enabled only while its
// parameter is not locked (and its own rules allow it).
class EditorLockSet : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isLocked(int code) const { return locked_.contains(code); }
    bool anyLocked() const { return !locked_.isEmpty(); }

    // Locks every parameter's editors except those of code.
    void lockAllExcept(int code);
    void lockAll();
    void unlockAll();

signals:
    void changed();

private:
    void set(QSet<int> locked);

    QSet<int> locked_;
};
