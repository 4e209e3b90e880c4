#pragma once

#include <QList>
#include <QVector>

// The exchange scripts the program runs, as code lists (cell 1 on). "tail" below is 197 5 0:
// end of transfer, then back to the polling loop.
namespace BuiltInScripts {

QVector<int> connect();
QVector<int> polling();                       // chain 0
QVector<int> readCarNumberAndConfiguration(); // chain 1, operation 12
QVector<int> readConfiguration();             // chain 2, operation 3
QVector<int> writeConfiguration();            // chain 3, operation 2
QVector<int> sensitivityFinal();              // chain 4, operation 27
QVector<int> scalerFinish();                  // chain 5, operation 29
QVector<int> scalerThreshold();               // chain 6
QVector<int> readMap();                       // operation 5
QVector<int> readServiceTime();               // operation 24
QVector<int> writeParams2();                  // operation 30
QVector<int> writeMap();                      // operation 4
QVector<int> writeServiceTime();              // operation 23
QVector<int> serviceAction();                 // operation 22
QVector<int> writePassword();                 // operation 20
QVector<int> writePasswordAndConfiguration(); // operation 21
QVector<int> sendSensitivity();               // operation 14
QVector<int> prepareLoader();                 // operation 16
QVector<int> writeParameterGroup();           // operations 65 ... 166, after the list is built
QVector<int> writePendingGroup();             // operation 32, after the list is built
QVector<int> injectionDetection();            // operation 18
QVector<int> pumpTest();                      // operation 25
// Operation 26; changeTime = RPM_Change_Time in seconds.
QVector<int> sensitivitySearch(int changeTime);
QVector<int> nextWorkMode(); // operation 1
QVector<int> forceGas();     // operation 6
QVector<int> petrol();       // operation 7
QVector<int> automat();      // operation 8
// Operation 28; with a virtual RPM signal the threshold pass is left out.
QVector<int> scalerStart(bool rpmVirtual);

// Target of control code 5; empty for an unknown number.
QVector<int> chain(int n);

// Every script above, each variant once (for checking that every code has a handler).
QList<QVector<int>> all();

} // namespace BuiltInScripts
