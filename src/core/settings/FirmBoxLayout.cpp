/*
 * Computes where the firm text and its four lines go in a box, as plain rectangles and alignments.
 * compute collects the lines through linesOf, places the text if there is one, then walks the
 * lines with a running top, next. A setting below 1 counts as not set and is replaced by a default
 * through orDefault; the alignment words go through alignmentOf.
 */
#include "FirmBoxLayout.h"

#include "Settings_Class.h"

namespace {

// The two strings are references into the settings object, so an array of these must not outlive
// it.
struct LineSettings {
    const QString &data;
    int top;
    int left;
    int width;
    const QString &align;
};

// The order must match the enum Line, because compute uses one index for this array and for
// Result::lines.
std::array<LineSettings, FirmBoxLayout::LineCount> linesOf(const Settings_Class &s) {
    return {{{s.Firm_Address_Data, s.Firm_Address_Top, s.Firm_Address_Left, s.Firm_Address_Width,
              s.Firm_Address_Align},
             {s.Firm_Phone_Data, s.Firm_Phone_Top, s.Firm_Phone_Left, s.Firm_Phone_Width,
              s.Firm_Phone_Align},
             {s.Firm_eMail_Data, s.Firm_eMail_Top, s.Firm_eMail_Left, s.Firm_eMail_Width,
              s.Firm_eMail_Align},
             {s.Firm_Site_Data, s.Firm_Site_Top, s.Firm_Site_Left, s.Firm_Site_Width,
              s.Firm_Site_Align}}};
}

int orDefault(int value, int fallback) {
    return value < 1 ? fallback : value;
}

} // namespace

std::optional<Qt::Alignment> FirmBoxLayout::alignmentOf(const QString &word) {
    const QString w = word.trimmed();
    if (w.isEmpty())
        return std::nullopt;
    if (w.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
        return Qt::AlignLeft | Qt::AlignVCenter;
    if (w.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::Alignment(Qt::AlignCenter);
}

FirmBoxLayout::Result FirmBoxLayout::compute(const Settings_Class &s, const QString &firmText,
                                             QSize box) {
    // Items start out invisible, so whatever is skipped below stays hidden.
    Result result;
    const int w = box.width() - 2 * Margin;
    const auto lines = linesOf(s);
    int k = 0;
    for (const LineSettings &line : lines)
        k += line.data.isEmpty() ? 0 : 1;

    int next = 0;
    if (!firmText.isEmpty()) {
        // Room is kept for r lines: Firm_Data_Number if it is set, else the count of non-empty
        // lines. With a box height of 200, three lines and no other settings, the text gets 200 -
        // 48 - 20 = 132 pixels from top 16, and the lines follow at 148, 164 and 180.
        const int r = orDefault(s.Firm_Data_Number, k);
        const int top = orDefault(s.Firm_Text_Top, FirstTop);
        const int height =
            s.Firm_Text_Height < 1 ? box.height() - r * LineHeight - 20 : s.Firm_Text_Height;
        result.text = {true,
                       QRect(orDefault(s.Firm_Text_Left, Margin), top,
                             orDefault(s.Firm_Text_Width, w), std::max(0, height)),
                       alignmentOf(s.Firm_Text_Align)};
        next = s.Firm_Text_Top < 1 ? top + std::max(0, height) : FirstTop;
    } else {
        if (k == 0)
            return result;
        // Centres the block of k lines: in a box of height 100 two lines give (100 - 32) / 2 = 34,
        // so they sit at 34 and 50.
        next = (box.height() - LineHeight * k) / 2;
    }
    for (int i = 0; i < LineCount; ++i) {
        const LineSettings &line = lines[size_t(i)];
        if (line.data.isEmpty())
            continue;
        int top = line.top;
        // Only a line without its own top takes the next slot; a line placed by its setting leaves
        // no gap in the stack.
        if (top < 1) {
            top = next;
            next += LineHeight;
        }
        result.lines[size_t(i)] = {
            true, QRect(orDefault(line.left, Margin), top, orDefault(line.width, w), LineHeight),
            alignmentOf(line.align)};
    }
    return result;
}
