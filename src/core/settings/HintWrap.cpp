/*
 * Splits a hint at blanks into lines of similar length.
 */
#include "HintWrap.h"

#include <algorithm>

int HintWrap::effectiveLength(int hintLength) {
    return hintLength < 1 ? DefaultLength : hintLength;
}

QString HintWrap::wrap(const QString &text, int hintLength) {
    const qsizetype n = text.size();
    // 70 characters at length 30 make 70 / 30 + 1 = 3 lines, so target is 70 / 3 = 23.
    const qsizetype length = effectiveLength(hintLength);
    // Cut into n div L + 1 lines of about the same length.
    const qsizetype target = std::max<qsizetype>(1, n / (n / length + 1));
    QString out;
    out.reserve(n + n / target + 1);
    qsizetype pos = 0;
    while (n - pos > target) {
        // A line runs on to the first blank at or after its target length; without one the whole
        // rest becomes one line.
        qsizetype cut = text.indexOf(u' ', pos + target - 1);
        cut = cut < 0 ? n : cut + 1;
        out += QStringView(text).sliced(pos, cut - pos);
        pos = cut;
        if (pos < n)
            out += u'\n';
    }
    out += QStringView(text).sliced(pos);
    return out;
}
