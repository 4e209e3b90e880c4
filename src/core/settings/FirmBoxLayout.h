#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

class Settings_Class;

// Where the About tab's firm box puts its text and its four lines (address, phone, e-mail,
// site): placements from the settings where they are above 0, otherwise stacked in 16-pixel
// lines below the text, or centred in the box when there is no text.
class FirmBoxLayout {
public:
    static constexpr int LineHeight = 16;
    static constexpr int Margin = 4;
    static constexpr int FirstTop = 16;
    enum Line { Address, Phone, EMail, Site, LineCount };

    struct Item {
        bool visible = false;
        QRect geometry;
        // Empty alignment word: the label keeps its own.
        std::optional<Qt::Alignment> alignment;
    };
    struct Result {
        Item text;
        std::array<Item, LineCount> lines;
    };

    // "Left" and "Right" in any case; any other non-empty word centres; empty: unchanged.
    static std::optional<Qt::Alignment> alignmentOf(const QString &word);

    // box: the firm box's size; firmText: the text shown (it may come from a language file).
    static Result compute(const Settings_Class &settings, const QString &firmText, QSize box);
};
