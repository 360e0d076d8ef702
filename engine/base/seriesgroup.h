#pragma once
// What a series number and its series group mean, in one place: the group of
// a series, and which compressor family a group is (the table in
// engine/README.md). No state and no Qt, so the program-directory builder
// shares it.
#include <initializer_list>

// True when v is one of values.
inline bool inAny(int v, std::initializer_list<int> values)
{
    for (int x : values)
        if (v == x)
            return true;
    return false;
}

// Series group of a series number: SerialNo div 10, but 0 for 14, 15 and 16.
inline int serialTypeOf(int serialNo)
{
    if (serialNo == 14 || serialNo == 15 || serialNo == 16)
        return 0;
    return serialNo / 10;
}

// Centrifugal compressors with inlet guide vanes: 3, 33 (fixed speed), 34, 35 (variable speed).
inline bool isKJGroup(int group)
{
    return group == 3 || group == 33 || group == 34 || group == 35;
}
// The fixed-speed centrifugal groups, whose opening is the guide vane opening only.
inline bool isFixedSpeedKJGroup(int group)
{
    return group == 3 || group == 33;
}
// The variable-speed centrifugal groups: a second guide vane step and a
// speed (35-term polynomial sets per step).
inline bool isVariableSpeedKJGroup(int group)
{
    return group == 34 || group == 35;
}
// Frequency-controlled screws, fitted per speed.
inline bool isFrequencyScrewGroup(int group)
{
    return group == 4 || group == 5;
}
// Screws rated from the stored "P", "Q", "V", "Pm", "Vo" polynomials.
inline bool isStoredPolyGroup(int group)
{
    return group == 10 || group == 12;
}
