#pragma once

// The injector load picture: lime up to 90 %, red above, and a blue mark at the current load.
class InjectorLoadBar {
public:
    static constexpr int MarkWidth = 6;
    static int limeEnd(int width) { return int(width * 0.9); }
    static int markCentre(int width, int loadPercent) { return width * loadPercent / 100; }
};
