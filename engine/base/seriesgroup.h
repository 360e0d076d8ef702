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
// Whether the rating of a series reads its supply's frequency, so that a
// supply it is rated on must give one. Every series does (its figures at 50
// or 60 Hz, its power factor, a speed and its range that follow the supply)
// but those whose speed is an entry of its own and whose supply lists show
// the voltage alone: the variable-speed centrifugals of group 35 and the
// series 93 to 97, 105 to 107 and 122.
inline bool seriesReadsSupplyFrequency(int serialNo, int group)
{
    return !(group == 35 || (serialNo >= 93 && serialNo <= 97) || (serialNo >= 105 && serialNo <= 107) ||
             serialNo == 122);
}
