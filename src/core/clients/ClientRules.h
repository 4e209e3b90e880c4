#pragma once

#include "clients/ClientEntry.h"

#include <QStringList>

class Configuration_Class;

// The rules of the clients search and list that do not depend on any state.
class ClientRules {
public:
    // A file matches the typed text T when one of its searched texts begins with T, letter case
    // ignored, or its car number (file name without extension) is T as typed. upperTyped is T
    // in upper case.
    static bool matches(const ClientEntry &entry, const QString &typed, const QString &upperTyped);

    // The client card's labels the search colours blue after a match on T: the car number's
    // when CFG_File_Name without extension is T in upper case, the others when their field
    // begins with T, letter case ignored.
    static QStringList highlightedLabels(const QString &typed, const Configuration_Class &record,
                                         const QString &cfgFileName);
    // Every label the highlight colours; the car number's (the first) is red when not blue.
    static const QStringList &clientLabels();

    // The list's order of a column: character by character by code, a-z counted as A-Z (other
    // letters keep their codes), a text that begins another first.
    static bool sortsBefore(QStringView a, QStringView b);
};
