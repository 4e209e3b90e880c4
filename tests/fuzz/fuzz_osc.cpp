// Trace files come from anywhere: any bytes must load and draw (clamped) without a crash.
#include "scope/OscFileReader.h"
#include "scope/OscFileWriter.h"
#include "scope/TraceScale.h"
#include "scope/TraceValueText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<TraceSample> samples = OscFileReader::decode(bytes);
    // The division drops a remainder, so trailing bytes too few for a whole sample must be
    // ignored, and empty input must give no samples.
    if (samples.size() != qsizetype(size / TraceSample::Bytes))
        std::abort();
    // Encoding the decoded samples and decoding them again must lose nothing.
    if (OscFileReader::decode(OscFileWriter::encode(samples)) != samples)
        std::abort();
    TraceViewSettings view;
    if (!samples.isEmpty())
        view.degreeVoltPos = samples.first().values[0]; // any band split, held in range
    const TraceScale scale(view);
    for (const TraceSample &sample : samples) {
        for (int ch = 0; ch < TraceSample::ChannelCount; ++ch) {
            const int y = scale.yOf(ch, sample.channel(ch));
            // A drawn point may lie at most 2 outside the plot at either edge, whatever value the
            // file holds.
            if (y < -2 || y > scale.plotHeight() + 2)
                std::abort();
        }
        (void)TraceValueText::of(sample);
    }
    return 0;
}
