#pragma once
// The rating form's controls as the windows that drive it see them (the table
// window, the batch tools, the Vi change, the entries kept around a run):
// each is a value of an enumeration, not an objectName, so a renamed or
// removed control is a compile error in the form's own files rather than a
// null pointer in a batch run. TfrmPerformance's "Driven by other windows"
// functions take them.

// The entries (line edits).
enum class RatingEdit {
    TE,
    TC,
    RPM,
    RPM2,
    PartLoad,
    LiquidTemp,
    SuctionSH,
    UsefulSH,
    UsefulSH2,
    SuctionSH2_KJM,
    DischTemp,
    Vi_Ini,
};

// The lists (combo boxes).
enum class RatingList {
    Refrigerant,
    CompType,
    Power,
    TLiquid,
    TGas,
    EcoKind,
    EcoMode,
    EcoMode2,
    Application,
    SelectionVi,
    KJ_option,
};

// The ticks (check boxes).
enum class RatingTick {
    Economiser,
    VFD,
};

// The buttons whose state another window sets.
enum class RatingButton {
    ViSelection,
    Print,
    Export,
};

// The (translated) captions other windows and their reports repeat.
enum class RatingCaption {
    Model,
    Refrigerant,
    OperatingMode,
    PowerSupply,
    Frequency,
    RpmUnit,
    UsefulSuperheat,
    Temp3,
    Temp4,
    Temp5,
    KJOption,
    PartLoad,
    KJ1,
    CapacityUnit,
    Coefficients,
    Input,
    Output,
    PrintReportTitle,
    ReportTitle,
    Base,
    Speed,
    Date,
    Version,
};
