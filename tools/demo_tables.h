#pragma once
// Generator of the demonstration tables: every series the main window and
// the start menu offer, with refrigerants, models, supplies, rating points,
// stored polynomials, application ranges and motor currents, computed from
// the physical models of tools/demo_models.h. Deterministic: the same
// property tables give byte-identical CSV files.
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace demo {

struct Table {
    QStringList fields;
    std::vector<QStringList> rows;
};

// All tables by name (the CSV file stem), with the checks of the physical
// plausibility and of the polynomial fits run on the way. False and `error`
// when a property table cannot be read or a check fails.
bool generateDemoTables(const QString& refpropsDir, std::map<QString, Table>* tables, QString* error,
                        QStringList* report = nullptr);

// Writes each table as <dir>/<name>.csv: first line the field names, then one
// line per row, comma-separated, texts quoted when they hold a comma or a
// quote.
bool writeCsvTables(const std::map<QString, Table>& tables, const QString& dir, QString* error);

// Command-line entry of the builder: "progdir-builder --demo-tables <dir>
// [--refprops <dir>]" regenerates the CSV sources and returns the exit code;
// -1 when the arguments ask for something else.
int runDemoTablesCommand(int argc, char** argv);

}  // namespace demo
