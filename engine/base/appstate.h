#pragma once
// Program-wide state owned by the main window's unit: the current series,
// unit system, language, program directory, version texts, the settings
// record with its working variables, and the last rated point's figures.
// One instance, reached through appState().
#include "engine/base/informrec.h"
#include "engine/base/seriesgroup.h"

#include <QString>

struct AppState : InformWorking {
    // Program directory, with a trailing separator.
    QString AppDir;
    int Language = 0;    // 0 English, 1 Chinese, 2 Russian
    int UnitSystem = 0;  // 0 SI, 1 Imperial
    QString Version, Version2, BuildDate;

    // The current series.
    int SerialNo = 0;
    int Serial_Type = 0;
    QString SerialShortName;
    QString MainSerialName;
    QString SerialName;

    bool CloseAllRequested = false;
    // Text last confirmed in the password entry window ("" after Cancel).
    QString PasswordText;
    bool FirstPerformanceShow = true;
    bool FirstRefrigerantChange = true;
    bool ViCorrectionActive = false;

    // Set only by the form translation.
    QString LangName;
    QString LangSuffix = QStringLiteral("_eng");

    // The settings record as read from (and written back to) "Inform".
    TInformRec InformRec = defaultInformRec();

    // Figures of the last rated point (kW, W, A, kg/h, %).
    double PointPower = 0;
    double PointCapacity = 0;
    double PointCurrent = 0;
    double PointMassFlow = 0;
    double PointPF = 0;
};

AppState& appState();
// Back to a freshly started program (tests).
void resetAppState();

// True while figures are shown in Imperial units.
inline bool isImperial()
{
    return appState().UnitSystem == 1;
}
