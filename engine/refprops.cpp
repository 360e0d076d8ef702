/*
 * Gives the refrigerant property interface fixed behaviour: indexed results read zero, tables
 * never open, calculations change nothing, and only the file names depend on the table number.
 */
#include "engine/refprops.h"


// Zeroes and returns one static shared by all indices and objects, so a value written through it
// is lost at the next call.
double& TSatByPResult::operator[](int i) { static double d; d = 0; return d; }
double TSatByPResult::operator[](int i) const { return 0; }
double& TSatByTResult::operator[](int i) { static double d; d = 0; return d; }
double TSatByTResult::operator[](int i) const { return 0; }
double& TStateResult::operator[](int i) { static double d; d = 0; return d; }
double TStateResult::operator[](int i) const { return 0; }

PropertyResults& propertyResults()
{
    static PropertyResults r;
    return r;
}

// Assigns in place, so references taken from propertyResults() stay valid.
void resetPropertyResults() { propertyResults() = PropertyResults(); }

int SelectRefTableNo(const QString& refName) { return 0; }
// For example, n = 3 gives "Satur3.dbf".
QString saturFileName(int n) { return QStringLiteral("Satur%1.dbf").arg(n); }
QString suphrFileName(int n) { return QStringLiteral("Suphr%1.dbf").arg(n); }
QString spftrFileName(int n) { return QStringLiteral("Spftr%1.dbf").arg(n); }
bool OpenPropertyTables(int n, QString* error) { return false; }
bool propertyTablesOpen() { return false; }
void CalcSaturationByP(double P) {}
void CalcSaturationByT(double T) {}
void CalcStatePT(double P, double T) {}
void CalcStatePS(double P, double S) {}
