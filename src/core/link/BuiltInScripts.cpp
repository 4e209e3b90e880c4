/*
 * Supplies the exchange scripts as integer lists in which codes and operands share the cells. A
 * closing 5 with a number names the chain to go on with, which chain() resolves:
 * readCarNumberAndConfiguration() ends in 5 2, readConfiguration() follows and ends in 5 0,
 * polling. Each call builds a new list, so callers may alter theirs.
 */
#include "BuiltInScripts.h"

namespace BuiltInScripts {

namespace {
// Works on its own copy of the list. The tail adds three cells at the end and so leaves the
// positions of the cells before it unchanged.
QVector<int> withTail(QVector<int> codes) {
    codes << 197 << 5 << 0;
    return codes;
}
} // namespace

// The pair 5 0 stands here twice, at cells 7 and 8 and at the end. Counted from its own cell 5,
// the operand 4 lands on cell 9, the code 204, just past the first pair.
QVector<int> connect() {
    return {21, 30, 50, 206, 4,  71, 5,  0,  204, 3,   32, 76, 74, 71,  31, 51,  196, 201, 3, 33,
            53, 34, 54, 36,  56, 35, 55, 37, 57,  219, 3,  38, 58, 220, 3,  112, 113, 75,  5, 0};
}

QVector<int> polling() {
    return {72, 31, 51, 198, 1, 1};
}

QVector<int> readCarNumberAndConfiguration() {
    return {74, 34, 54, 75, 5, 2};
}

QVector<int> readConfiguration() {
    return {74, 34, 54, 36, 56, 37, 57, 220, 3, 112, 113, 207, 3, 35, 55, 201, 3, 33, 53, 75, 5, 0};
}

// Operands here depend on cell positions. Counted from their own cells, 5 lands on 66, 11 on 221,
// and the 2 after 203 steps over 77 to 197, the first cell of the tail. Adding or removing a cell
// in such a span means adjusting its operand.
QVector<int> writeConfiguration() {
    return withTail({202, 5,   73, 64, 26, 41, 66,  26, 42,  208, 11,  205, 4, 67, 26,
                     44,  207, 4,  65, 26, 43, 221, 4,  110, 26,  111, 203, 2, 77});
}

QVector<int> sensitivityFinal() {
    return {94, 97, 90, 80, 31, 51, 198, 212, -4, 98, 5, 0};
}

QVector<int> scalerFinish() {
    return {102, 89, 26, 42, 31, 51, 198, 211, -4, 103, 5, 0};
}

// Two passes of 16 cells that differ in two codes: 105 and 108 in the first, 106 and 107 in the
// second. The closing 5 5 leads to scalerFinish().
QVector<int> scalerThreshold() {
    return {94, 105, 90, 80, 31,  51,  198, 212, -4, 215, 5,  3, 11, 3,   0,   108, 94, 106,
            90, 80,  31, 51, 198, 212, -4,  215, 5,  3,   11, 3, 0,  107, 101, 5,   5};
}

QVector<int> readMap() {
    return {74, 35, 55, 75, 5, 0};
}

QVector<int> readServiceTime() {
    return {33, 53, 5, 0};
}

QVector<int> writeParams2() {
    return withTail({68, 26, 45, 203, 2, 77});
}

QVector<int> writeMap() {
    return withTail({65, 26, 43, 208, 7, 202, 5, 73, 64, 26, 41, 203, 2, 77});
}

QVector<int> writeServiceTime() {
    return {63, 26, 40, 203, 2, 77, 5, 0};
}

QVector<int> serviceAction() {
    return {72, 27, 5, 0};
}

QVector<int> writePassword() {
    return {24, 62, 26, 39, 86, 5, 0};
}

QVector<int> writePasswordAndConfiguration() {
    return withTail({24, 62, 26, 39, 86, 66, 26, 42, 67, 26, 44, 65, 26, 43, 203, 2, 77});
}

QVector<int> sendSensitivity() {
    return {80, 203, 2, 77, 5, 0};
}

// There is no 5 in this list, so it names no chain to follow.
QVector<int> prepareLoader() {
    return {72, 24, 31, 51, 3, 2, 7, 0, 83};
}

QVector<int> writeParameterGroup() {
    return withTail({26, 42, 203, 2, 77});
}

// The cells of writeParameterGroup() with 24 in front.
QVector<int> writePendingGroup() {
    return withTail({24, 26, 42, 203, 2, 77});
}

QVector<int> injectionDetection() {
    return {72, 24, 66, 26, 42, 197, 72, 27,  31, 51, 209, -3,
            85, 27, 36, 56, 35, 55,  87, 203, 2,  77, 5,   0};
}

QVector<int> pumpTest() {
    return {88, 72, 24, 4, 3, 31, 51, 210, -3, 27, 5, 0};
}

QVector<int> sensitivitySearch(int changeTime) {
    // The longer form has four more cells: 4 with changeTime, and 210 with -4. Counted back from
    // their own cells, -14 here and -10 below therefore land on the same code 94. Zero and
    // negative times take the short form.
    if (changeTime > 0)
        return {72,  24,  94, 96,  90, 80,  4,   changeTime, 31, 51,
                198, 210, -4, 212, -8, 213, -14, 5,          4};
    return {72, 24, 94, 96, 90, 80, 31, 51, 198, 212, -4, 213, -10, 5, 4};
}

QVector<int> nextWorkMode() {
    return {22, 5, 0};
}
QVector<int> forceGas() {
    return {23, 5, 0};
}
// Code 24 also stands inside longer scripts such as writePassword() and pumpTest(), so a change to
// its handling reaches those too.
QVector<int> petrol() {
    return {24, 5, 0};
}
QVector<int> automat() {
    return {25, 5, 0};
}

QVector<int> scalerStart(bool rpmVirtual) {
    // Counted from its own cell 15, x lands on cell 39, the code 99, for 24 and on cell 45, the
    // code 218, for 30. Inserting cells in between means changing both values.
    const int x = rpmVirtual ? 24 : 30;
    // The chain named by the last code 5: 6 is scalerThreshold(), while 5 goes straight to
    // scalerFinish().
    const int y = rpmVirtual ? 5 : 6;
    return {72, 24, 214, 10,  109, 89, 26,  42, 31,  51, 198, 211, -4, 215, x,   217, 11, 89,  26,
            42, 31, 51,  198, 211, -4, 1,   14, 109, 89, 26,  42,  31, 51,  198, 211, -4, 216, 4,
            99, 5,  5,   101, 5,   y,  218, -7, 94,  90, 80,  31,  51, 198, 212, -4,  1,  14};
}

// These numbers are written as literals behind code 5 in the scripts, so renumbering a case means
// changing those lists as well.
QVector<int> chain(int n) {
    switch (n) {
    case 0:
        return polling();
    case 1:
        return readCarNumberAndConfiguration();
    case 2:
        return readConfiguration();
    case 3:
        return writeConfiguration();
    case 4:
        return sensitivityFinal();
    case 5:
        return scalerFinish();
    case 6:
        return scalerThreshold();
    default:
        return {};
    }
}

QList<QVector<int>> all() {
    // Both forms of the two scripts with a parameter are listed; 1 stands for any positive time,
    // as only that operand varies.
    QList<QVector<int>> scripts{connect(),
                                readMap(),
                                readServiceTime(),
                                writeParams2(),
                                writeMap(),
                                writeServiceTime(),
                                serviceAction(),
                                writePassword(),
                                writePasswordAndConfiguration(),
                                sendSensitivity(),
                                prepareLoader(),
                                writeParameterGroup(),
                                writePendingGroup(),
                                injectionDetection(),
                                pumpTest(),
                                sensitivitySearch(0),
                                sensitivitySearch(1),
                                nextWorkMode(),
                                forceGas(),
                                petrol(),
                                automat(),
                                scalerStart(false),
                                scalerStart(true)};
    // Stops at the first empty chain, so the numbers must run from 0 without a gap and no chain
    // may be empty. The seven chains bring the list to 30 scripts.
    for (int n = 0; !chain(n).isEmpty(); ++n)
        scripts << chain(n);
    return scripts;
}

} // namespace BuiltInScripts
