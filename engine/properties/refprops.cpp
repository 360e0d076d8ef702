#include "engine/properties/refprops.h"

#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/wholefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <shapefil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// ---- The open tables ------------------------------------------------------

namespace {

// One row of Satur (keyed by pressure) or Spftr (keyed by temperature), the
// column offsets removed. a, b: Satur bubble and dew temperature (STC,
// STC2); Spftr bubble and dew pressure (ABSPRESS1, ABSPRESS2).
struct SatRow {
    double key = 0;
    double a = 0, b = 0;
    double V1 = 0, V2 = 0, H1 = 0, H2 = 0, S1 = 0, S2 = 0;
};

// One Suphr row, offsets removed.
struct StateRow {
    double TC = 0, V = 0, H = 0, S = 0;
};

// The Suphr rows of one Satur pressure: rows [begin, end) in ascending
// entropy (and temperature); [begin, split) is the liquid side (subcooled
// rows and the saturated liquid), [split, end) the vapour side (the
// saturated vapour and the superheated rows).
struct Block {
    int begin = 0, split = 0, end = 0;
};

}  // namespace

struct PropertyTableSet {
    int number = 0;
    // Keys as stored (with the key offset): the searches add the key offset
    // to the argument and look for it here.
    std::vector<double> saturStoredKeys, spftrStoredKeys;
    std::vector<SatRow> satur, spftr;
    std::vector<StateRow> suphr;
    std::vector<Block> blocks;  // one per Satur row
};

// ---- Column layout ------------------------------------------------------

QStringList propertyTableColumns(PropertyTableKind kind)
{
    switch (kind) {
    case PropertyTableKind::Satur:
        return {QStringLiteral("ABSPRESS"), QStringLiteral("STC"), QStringLiteral("STC2"),
                QStringLiteral("V1"),       QStringLiteral("V2"),  QStringLiteral("H1"),
                QStringLiteral("H2"),       QStringLiteral("S1"),  QStringLiteral("S2")};
    case PropertyTableKind::Spftr:
        return {QStringLiteral("STC"), QStringLiteral("ABSPRESS1"), QStringLiteral("ABSPRESS2"),
                QStringLiteral("V1"),  QStringLiteral("V2"),        QStringLiteral("H1"),
                QStringLiteral("H2"),  QStringLiteral("S1"),        QStringLiteral("S2")};
    case PropertyTableKind::Suphr:
        return {QStringLiteral("KEY1"), QStringLiteral("KEY2"), QStringLiteral("ABSPRESS"), QStringLiteral("TC"),
                QStringLiteral("V2"),   QStringLiteral("H2"),   QStringLiteral("S2")};
    }
    return {};
}

QString propertyFieldName(int column)
{
    const QChar c(QLatin1Char(char('A' + column)));
    return QString(2, c);
}

double propertyColumnShift(PropertyTableKind kind, int column, const PropertyColumnOffsets& o)
{
    switch (kind) {
    case PropertyTableKind::Satur: {
        const auto& c = o.Satur;
        const double shifts[] = {o.Key, c.STC, -c.STC2, c.V1, -c.V2, c.H1, -c.H2, c.S1, -c.S2};
        return column >= 0 && column < 9 ? shifts[column] : 0.0;
    }
    case PropertyTableKind::Spftr: {
        const auto& c = o.Spftr;
        const double shifts[] = {o.Key, c.ABSPRESS1, -c.ABSPRESS2, c.V1, -c.V2, c.H1, -c.H2, c.S1, -c.S2};
        return column >= 0 && column < 9 ? shifts[column] : 0.0;
    }
    case PropertyTableKind::Suphr: {
        const auto& c = o.Suphr;
        const double shifts[] = {0.0, 0.0, o.Key, -c.TC, c.V2, -c.H2, c.S2};
        return column >= 0 && column < 7 ? shifts[column] : 0.0;
    }
    }
    return 0.0;
}

QString propertyTableFileName(PropertyTableKind kind, int n)
{
    const char* stem = kind == PropertyTableKind::Satur   ? "Satur"
                       : kind == PropertyTableKind::Spftr ? "Spftr"
                                                          : "Suphr";
    return QLatin1String(stem) + QString::number(n) + QLatin1String(".dbf");
}

// ---- Result records -------------------------------------------------------

namespace {
template <typename R, std::size_t N>
double& recordField(R& r, double R::*const (&fields)[N], int i)
{
    static double outside;
    if (i < 0 || i >= int(N)) {
        outside = 0;
        return outside;
    }
    return r.*fields[i];
}

double TSatByPResult::*const kSatByPFields[] = {&TSatByPResult::STC, &TSatByPResult::STC2, &TSatByPResult::H1,
                                                &TSatByPResult::H2,  &TSatByPResult::V1,   &TSatByPResult::V2,
                                                &TSatByPResult::S1,  &TSatByPResult::S2};
double TSatByTResult::*const kSatByTFields[] = {
    &TSatByTResult::ABSPRESS1, &TSatByTResult::ABSPRESS2, &TSatByTResult::H1, &TSatByTResult::H2,
    &TSatByTResult::V1,        &TSatByTResult::V2,        &TSatByTResult::S1, &TSatByTResult::S2};
double TStateResult::*const kStateFields[] = {
    &TStateResult::STC, &TStateResult::H,    &TStateResult::S,   &TStateResult::V,   &TStateResult::H1,
    &TStateResult::H2,  &TStateResult::STC2, &TStateResult::V1,  &TStateResult::V2,  &TStateResult::S1,
    &TStateResult::S2,  &TStateResult::F11,  &TStateResult::F12, &TStateResult::F13, &TStateResult::TwoPhase};
}  // namespace

double& TSatByPResult::operator[](int i)
{
    return recordField(*this, kSatByPFields, i);
}
double TSatByPResult::operator[](int i) const
{
    return recordField(const_cast<TSatByPResult&>(*this), kSatByPFields, i);
}
double& TSatByTResult::operator[](int i)
{
    return recordField(*this, kSatByTFields, i);
}
double TSatByTResult::operator[](int i) const
{
    return recordField(const_cast<TSatByTResult&>(*this), kSatByTFields, i);
}
double& TStateResult::operator[](int i)
{
    return recordField(*this, kStateFields, i);
}
double TStateResult::operator[](int i) const
{
    return recordField(const_cast<TStateResult&>(*this), kStateFields, i);
}

// ---- State ----------------------------------------------------------------

PropertyResults& propertyResults()
{
    static PropertyResults r;
    return r;
}

void resetPropertyResults()
{
    propertyResults() = PropertyResults();
}

bool propertyTablesOpen()
{
    return propertyResults().Tables != nullptr;
}

// ---- Refrigerant numbers --------------------------------------------------

int SelectRefTableNo(const QString& refName)
{
    static const char* const codes[] = {"134",    "22",   "404",  "407",   "410",   "717",    "1234ze",
                                        "1234yf", "513A", "450A", "R448A", "R449A", "R245fa", "R1233zd",
                                        "R744",   "R290", "507",  "600",   "515"};
    for (int i = 0; i < int(std::size(codes)); ++i)
        if (refName.contains(QLatin1String(codes[i]), Qt::CaseSensitive))
            return i + 1;
    return 0;
}

// ---- Reading the files ----------------------------------------------------

namespace {

// Size and modification time of a file.
struct FileTimes {
    long long size = 0, sec = 0, nsec = 0;
    bool operator==(const FileTimes&) const = default;
};

// False when the file is no regular file.
bool fileTimes(const QByteArray& encodedPath, FileTimes* times)
{
    struct stat st;
    if (::stat(encodedPath.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *times = {static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
              static_cast<long long>(st.st_mtim.tv_nsec)};
    return true;
}

QString stampText(const FileTimes& t)
{
    return QString::number(t.size) + QLatin1Char(':') + QString::number(t.sec) + QLatin1Char('.') +
           QString::number(t.nsec);
}

// Size and modification time of a regular file, as text; false when `path`
// is no regular file.
bool fileStamp(const QString& path, QString* stamp, FileTimes* times)
{
    if (!fileTimes(QFile::encodeName(path), times))
        return false;
    *stamp = stampText(*times);
    return true;
}

// The files of the last tables opened: their directory, number, paths and
// times, and the identity made of them.
struct FoundFiles {
    QString dir;
    int n = 0;
    QStringList paths;
    std::array<QByteArray, 3> encoded;
    std::array<FileTimes, 3> times;
    QStringList identity;
};

FoundFiles& lastFound()
{
    static FoundFiles found;
    return found;
}

// `name` in `dir`, matched without regard to case when the exact name is
// missing; empty when there is no such file.
QString findFile(const QDir& dir, const QString& name)
{
    const QString exact = dir.filePath(name);
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return QString();
}

// The columns of one table, offsets removed: columns[c][row].
using Columns = std::vector<std::vector<double>>;

// The true value of a stored figure with `decimals` places: the shift
// removed and the result brought to the nearest double of its decimal
// figure, the value the table was written from (so equal true values stored
// with different shifts, like a pure fluid's bubble and dew temperatures,
// compare equal).
double unshift(double stored, double shift, int decimals)
{
    const double v = stored - shift;
    if (decimals <= 0 || decimals > 15)
        return v;
    static const double scale[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double scaled = v * scale[decimals];
    if (!(std::fabs(scaled) < 4e15))
        return v;
    return std::round(scaled) / scale[decimals];
}

// shapelib reads the tables through these hooks, which open regular files
// only and never wait on the open: the table itself, and the code-page file
// (".cpg") that shapelib looks for beside it. A named pipe or a device in
// their place is taken for a file that is not there. The tables are only
// read: nothing is written to them or removed.
std::FILE* tableStream(SAFile file)
{
    return reinterpret_cast<std::FILE*>(file);
}

SAFile openTableFile(const char* name, const char* access)
{
    if (!name || !access || access[0] != 'r' || std::strchr(access, '+'))
        return nullptr;
    const int fd = openRegularFileDescriptor(QByteArray(name));
    if (fd < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream) {
        ::close(fd);
        return nullptr;
    }
    return reinterpret_cast<SAFile>(stream);
}

SAOffset readTableFile(void* to, SAOffset size, SAOffset count, SAFile file)
{
    return std::fread(to, size, count, tableStream(file));
}

SAOffset writeNoTableFile(void*, SAOffset, SAOffset, SAFile)
{
    return 0;
}

SAOffset seekTableFile(SAFile file, SAOffset offset, int whence)
{
    return ::fseeko(tableStream(file), static_cast<off_t>(offset), whence) == 0 ? 0 : static_cast<SAOffset>(-1);
}

SAOffset tellTableFile(SAFile file)
{
    return static_cast<SAOffset>(::ftello(tableStream(file)));
}

int flushTableFile(SAFile file)
{
    return std::fflush(tableStream(file));
}

int closeTableFile(SAFile file)
{
    return std::fclose(tableStream(file));
}

int removeNoTableFile(const char*)
{
    return -1;
}

// A numeric field's text as its value, '.' as the decimal point whatever
// locale the C library was given (shapelib's own parser follows it, so on a
// desktop with a decimal comma "10.10" would read as 10). A field that is not
// a number as a whole reads as NaN, which the reader names.
double tableFieldNumber(const char* text)
{
    return FileTextToFloat(text).value_or(NAN);
}

const SAHooks& tableFileHooks()
{
    static const SAHooks hooks = [] {
        SAHooks h;
        SASetupDefaultHooks(&h);  // its error report
        h.FOpen = openTableFile;
        h.FRead = readTableFile;
        h.FWrite = writeNoTableFile;
        h.FSeek = seekTableFile;
        h.FTell = tellTableFile;
        h.FFlush = flushTableFile;
        h.FClose = closeTableFile;
        h.Remove = removeNoTableFile;
        h.Atof = tableFieldNumber;
        return h;
    }();
    return hooks;
}

// Why the table `h` that shapelib has open cannot be read whole, before a
// record is read: its header claims more records than a property table
// holds, or more than its file holds (header and records, each record as
// long as the header says). Empty when it can be read.
QString claimedRecordsProblem(DBFHandle h, const QString& name)
{
    const qint64 records = h->nRecords;
    if (records < 0 || records > kMaxPropertyTableRecords)
        return QStringLiteral("The property table %1 claims %2 records, more than a property table holds (%3).")
            .arg(name)
            .arg(static_cast<quint32>(h->nRecords))
            .arg(kMaxPropertyTableRecords);
    struct stat st {};
    if (::fstat(::fileno(tableStream(h->fp)), &st) != 0)
        return QStringLiteral("Cannot read the property table %1.").arg(name);
    const qint64 needed = qint64(h->nHeaderLength) + records * qint64(h->nRecordLength);
    if (needed > qint64(st.st_size))
        return QStringLiteral("The property table %1 claims %2 records, more than its %3 bytes hold.")
            .arg(name)
            .arg(records)
            .arg(qint64(st.st_size));
    return QString();
}

bool readTable(const QString& path, PropertyTableKind kind, const PropertyColumnOffsets& offsets, Columns& columns,
               QString* error)
{
    const QString name = QFileInfo(path).fileName();
    SAHooks hooks = tableFileHooks();
    DBFHandle h = DBFOpenLL(QFile::encodeName(path).constData(), "rb", &hooks);
    if (!h) {
        *error = QStringLiteral("Cannot read the property table %1.").arg(name);
        return false;
    }
    if (const QString problem = claimedRecordsProblem(h, name); !problem.isEmpty()) {
        DBFClose(h);
        *error = problem;
        return false;
    }
    const int count = int(propertyTableColumns(kind).size());
    std::vector<int> fields(count), decimals(count, 0);
    for (int c = 0; c < count; ++c) {
        fields[c] = DBFGetFieldIndex(h, propertyFieldName(c).toLatin1().constData());
        const DBFFieldType type =
            fields[c] < 0 ? FTInvalid : DBFGetFieldInfo(h, fields[c], nullptr, nullptr, &decimals[c]);
        if (type != FTDouble && type != FTInteger) {
            DBFClose(h);
            *error = QStringLiteral("The property table %1 has no numeric field %2.").arg(name, propertyFieldName(c));
            return false;
        }
    }
    const int records = DBFGetRecordCount(h);
    columns.assign(count, {});
    for (auto& col : columns)
        col.reserve(records);
    for (int r = 0; r < records; ++r) {
        if (DBFIsRecordDeleted(h, r))
            continue;
        for (int c = 0; c < count; ++c) {
            const double v = DBFIsAttributeNULL(h, r, fields[c]) ? NAN : DBFReadDoubleAttribute(h, r, fields[c]);
            if (!std::isfinite(v)) {
                DBFClose(h);
                *error = QStringLiteral("The property table %1 has no number in field %2 of record %3.")
                             .arg(name, propertyFieldName(c))
                             .arg(r + 1);
                return false;
            }
            columns[c].push_back(unshift(v, propertyColumnShift(kind, c, offsets), decimals[c]));
        }
    }
    DBFClose(h);
    return true;
}

bool strictlyAscending(const std::vector<double>& v)
{
    for (std::size_t i = 1; i < v.size(); ++i)
        if (!(v[i] > v[i - 1]))
            return false;
    return true;
}

std::vector<SatRow> satRows(const Columns& c)
{
    std::vector<SatRow> rows(c[0].size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = {c[0][i], c[1][i], c[2][i], c[3][i], c[4][i], c[5][i], c[6][i], c[7][i], c[8][i]};
    return rows;
}

std::shared_ptr<PropertyTableSet> loadTables(const QString& saturPath, const QString& spftrPath,
                                             const QString& suphrPath, int n, const PropertyColumnOffsets& offsets,
                                             QString* error)
{
    Columns sat, spf, sup;
    if (!readTable(saturPath, PropertyTableKind::Satur, offsets, sat, error) ||
        !readTable(spftrPath, PropertyTableKind::Spftr, offsets, spf, error) ||
        !readTable(suphrPath, PropertyTableKind::Suphr, offsets, sup, error))
        return nullptr;
    const QString saturName = QFileInfo(saturPath).fileName();
    const QString spftrName = QFileInfo(spftrPath).fileName();
    const QString suphrName = QFileInfo(suphrPath).fileName();
    if (sat[0].size() < 2 || !strictlyAscending(sat[0])) {
        *error = QStringLiteral("The property table %1 needs two or more rows in ascending pressure.").arg(saturName);
        return nullptr;
    }
    if (spf[0].size() < 2 || !strictlyAscending(spf[0])) {
        *error =
            QStringLiteral("The property table %1 needs two or more rows in ascending temperature.").arg(spftrName);
        return nullptr;
    }

    auto t = std::make_shared<PropertyTableSet>();
    t->number = n;
    t->satur = satRows(sat);
    t->spftr = satRows(spf);
    for (const SatRow& r : t->satur)
        t->saturStoredKeys.push_back(r.key + offsets.Key);
    for (const SatRow& r : t->spftr)
        t->spftrStoredKeys.push_back(r.key + offsets.Key);

    // Suphr: rows in ascending KEY2 with KEY1 never falling, grouped by
    // pressure; every Satur pressure needs its rows on both sides of the
    // saturation line.
    const std::size_t rows = sup[0].size();
    const auto& key1 = sup[0];
    const auto& key2 = sup[1];
    for (std::size_t i = 1; i < rows; ++i) {
        if (!(key2[i] > key2[i - 1]) || key1[i] < key1[i - 1]) {
            *error = QStringLiteral("The property table %1 is not in ascending key order at record %2.")
                         .arg(suphrName)
                         .arg(i + 1);
            return nullptr;
        }
    }
    t->suphr.resize(rows);
    for (std::size_t i = 0; i < rows; ++i)
        t->suphr[i] = {sup[3][i], sup[4][i], sup[5][i], sup[6][i]};

    t->blocks.assign(t->satur.size(), Block{});
    std::vector<bool> seen(t->satur.size(), false);
    std::size_t i = 0;
    while (i < rows) {
        const double p = sup[2][i];
        std::size_t end = i;
        while (end < rows && sup[2][end] == p)
            ++end;
        const double tolerance = 1e-9 * std::max(1.0, std::fabs(p));
        const auto it = std::lower_bound(t->satur.begin(), t->satur.end(), p - tolerance,
                                         [](const SatRow& r, double v) { return r.key < v; });
        if (it == t->satur.end() || std::fabs(it->key - p) > tolerance || seen[it - t->satur.begin()]) {
            *error = QStringLiteral(
                         "The property table %1 has rows at a pressure (%2) that %3 does not list "
                         "or lists apart.")
                         .arg(suphrName)
                         .arg(p)
                         .arg(saturName);
            return nullptr;
        }
        const int s = int(it - t->satur.begin());
        seen[s] = true;
        const double mid = (it->S1 + it->S2) / 2;
        Block b{int(i), int(i), int(end)};
        while (b.split < b.end && t->suphr[b.split].S <= mid)
            ++b.split;
        bool ordered = b.split > b.begin && b.split < b.end;
        for (int k = b.begin + 1; ordered && k < b.end; ++k)
            ordered = t->suphr[k].S >= t->suphr[k - 1].S &&
                      (k == b.split ? t->suphr[k].TC >= t->suphr[k - 1].TC : t->suphr[k].TC > t->suphr[k - 1].TC);
        if (!ordered) {
            *error = QStringLiteral("The property table %1 has no ordered liquid and vapour rows at pressure %2.")
                         .arg(suphrName)
                         .arg(p);
            return nullptr;
        }
        t->blocks[s] = b;
        i = end;
    }
    for (std::size_t s = 0; s < seen.size(); ++s) {
        if (!seen[s]) {
            *error = QStringLiteral("The property table %1 has no rows at pressure %2 of %3.")
                         .arg(suphrName)
                         .arg(t->satur[s].key)
                         .arg(saturName);
            return nullptr;
        }
    }
    return t;
}

// Tables read before, by file identity and offsets.
struct CacheEntry {
    QStringList identity;
    PropertyColumnOffsets offsets;
    std::shared_ptr<const PropertyTableSet> tables;
};

bool sameOffsets(const PropertyColumnOffsets& a, const PropertyColumnOffsets& b)
{
    for (auto kind : {PropertyTableKind::Satur, PropertyTableKind::Spftr, PropertyTableKind::Suphr})
        for (int c = 0; c < 9; ++c)
            if (propertyColumnShift(kind, c, a) != propertyColumnShift(kind, c, b))
                return false;
    return true;
}

std::vector<CacheEntry>& tableCache()
{
    static std::vector<CacheEntry> cache;
    return cache;
}

constexpr std::size_t kCacheSize = 8;

}  // namespace

bool OpenPropertyTables(int n, QString* error)
{
    QString localError;
    QString& err = error ? *error : localError;
    err.clear();
    PropertyResults& state = propertyResults();
    if (n < 1 || n > 19) {
        err = QStringLiteral("There are no property tables for refrigerant number %1.").arg(n);
        return false;
    }
    QString dirPath = state.TableDir;
    if (dirPath.isEmpty())
        dirPath = appState().AppDir;
    const QString dirKey = dirPath.isEmpty() ? QDir::currentPath() : dirPath;

    // The files and what tells a changed file (its size and modification
    // time, one stat each). The files found last are not looked for again
    // while their times stay.
    FoundFiles& last = lastFound();
    bool same = last.n == n && last.dir == dirKey && !last.paths.isEmpty();
    for (size_t i = 0; same && i < last.times.size(); ++i) {
        FileTimes t;
        same = fileTimes(last.encoded[i], &t) && t == last.times[i];
    }
    QStringList paths;
    QStringList identity;
    if (same) {
        paths = last.paths;
        identity = last.identity;
    } else {
        const QDir dir(dirKey);
        FoundFiles found{dirKey, n, {}, {}, {}, {}};
        size_t i = 0;
        bool exactNames = true;  // (a file found under another case is looked for each time)
        for (auto kind : {PropertyTableKind::Satur, PropertyTableKind::Spftr, PropertyTableKind::Suphr}) {
            const QString name = propertyTableFileName(kind, n);
            QString path = dir.absoluteFilePath(name);
            QString stamp;
            if (!fileStamp(path, &stamp, &found.times[i])) {
                exactNames = false;
                path = findFile(dir, name);
                if (!path.isEmpty())
                    path = QFileInfo(path).absoluteFilePath();
                if (path.isEmpty() || !fileStamp(path, &stamp, &found.times[i])) {
                    err = QStringLiteral("The property table %1 is missing in %2.")
                              .arg(name, QDir::toNativeSeparators(dir.absolutePath()));
                    return false;
                }
            }
            found.encoded[i++] = QFile::encodeName(path);
            paths << path;
            identity << path << stamp;
        }
        found.paths = paths;
        found.identity = identity;
        last = exactNames ? std::move(found) : FoundFiles{};
    }

    auto& cache = tableCache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->identity == identity && sameOffsets(it->offsets, state.Offsets)) {
            state.Tables = it->tables;
            state.OpenTableNo = state.RefTableNo = n;
            std::rotate(cache.begin(), it, it + 1);  // most recent first
            return true;
        }
    }
    std::shared_ptr<const PropertyTableSet> tables = loadTables(paths[0], paths[1], paths[2], n, state.Offsets, &err);
    if (!tables)
        return false;
    cache.insert(cache.begin(), CacheEntry{identity, state.Offsets, tables});
    if (cache.size() > kCacheSize)
        cache.resize(kCacheSize);
    state.Tables = std::move(tables);
    state.OpenTableNo = state.RefTableNo = n;
    return true;
}

// ---- Lookups --------------------------------------------------------------

namespace {

// Linear interpolation at x between (x0, v0) and (x1, v1); outside them the
// same straight line. Equal abscissas give v0.
inline double lerp(double x, double x0, double x1, double v0, double v1)
{
    if (x1 == x0)
        return v0;
    return ((x - x0) * v1 + (x1 - x) * v0) / (x1 - x0);
}

// Position of a key among ascending keys: the row itself (exact), or the two
// rows to interpolate between (the first row not below the key and the row
// before it; below the first or above the last row, the two end rows).
struct Bracket {
    int lo = 0, hi = 0;
    bool exact = false;
};

template <typename Key>
Bracket bracketOf(int count, double x, Key key)
{
    int first = 0, len = count;  // lower bound: first index with key(i) >= x
    while (len > 0) {
        const int half = len / 2;
        if (key(first + half) < x) {
            first += half + 1;
            len -= half + 1;
        } else {
            len = half;
        }
    }
    if (first < count && key(first) == x)
        return {first, first, true};
    if (count == 1)
        return {0, 0, true};
    if (first == 0)
        return {0, 1, false};
    if (first == count)
        return {count - 2, count - 1, false};
    return {first - 1, first, false};
}

// Saturation at key x in Satur or Spftr: exact row or interpolation.
SatRow saturationAt(const std::vector<SatRow>& rows, const std::vector<double>& storedKeys, double keyOffset, double x,
                    Bracket* where = nullptr)
{
    const Bracket b = bracketOf(int(rows.size()), x + keyOffset, [&](int i) { return storedKeys[i]; });
    if (where)
        *where = b;
    if (b.exact)
        return rows[b.lo];
    const SatRow& lo = rows[b.lo];
    const SatRow& hi = rows[b.hi];
    auto f = [&](double SatRow::*m) { return lerp(x, lo.key, hi.key, lo.*m, hi.*m); };
    SatRow r;
    r.key = x;
    r.a = f(&SatRow::a);
    r.b = f(&SatRow::b);
    r.V1 = f(&SatRow::V1);
    r.V2 = f(&SatRow::V2);
    r.H1 = f(&SatRow::H1);
    r.H2 = f(&SatRow::H2);
    r.S1 = f(&SatRow::S1);
    r.S2 = f(&SatRow::S2);
    return r;
}

void storeSaturation(TStateResult& r, const SatRow& s)
{
    r.STC = s.a;
    r.STC2 = s.b;
    r.H1 = s.H1;
    r.H2 = s.H2;
    r.V1 = s.V1;
    r.V2 = s.V2;
    r.S1 = s.S1;
    r.S2 = s.S2;
}

// A state found at one tabulated pressure. For the entropy search, aboveDew
// and belowBubble tell where both rows used lie.
struct Found {
    double T = 0, V = 0, H = 0, S = 0;
    bool aboveDew = false, belowBubble = false;
};

// State at temperature T on the Suphr rows of Satur row `s`, on the vapour
// side (superheated) or the liquid side.
Found stateAtTemperature(const PropertyTableSet& t, int s, double T, bool superheated)
{
    const SatRow& sat = t.satur[s];
    const Block& b = t.blocks[s];
    const StateRow* rows = t.suphr.data();

    // A row at exactly T (the first of the pressure's rows in file order).
    const Bracket any = bracketOf(b.end - b.begin, T, [&](int i) { return rows[b.begin + i].TC; });
    if (any.exact && rows[b.begin + any.lo].TC == T) {
        const StateRow& r = rows[b.begin + any.lo];
        const bool wrongSide = superheated ? !(r.TC > sat.b) : r.TC > sat.a;
        if (!wrongSide)
            return {r.TC, r.V, r.H, r.S};
        // The row lies across the saturation line: the saturated state of
        // that pressure stands for it. The saturation at the row's
        // temperature is looked up on the way, its values then replaced by
        // the pressure's.
        CalcSaturationByT(r.TC);
        TSatByTResult& st = propertyResults().SatByT;
        if (superheated) {
            st.V2 = sat.V2;
            st.H2 = sat.H2;
            st.S2 = sat.S2;
            return {r.TC, sat.V2, sat.H2, sat.S2};
        }
        st.V1 = sat.V1;
        st.H1 = sat.H1;
        st.S1 = sat.S1;
        return {r.TC, sat.V1, sat.H1, sat.S1};
    }

    // Otherwise the two rows of the state's side around T (the end rows of
    // that side when T lies beyond them).
    const int first = superheated ? b.split : b.begin;
    const int count = superheated ? b.end - b.split : b.split - b.begin;
    const Bracket br = bracketOf(count, T, [&](int i) { return rows[first + i].TC; });
    const StateRow& r1 = rows[first + br.lo];
    const StateRow& r2 = rows[first + br.hi];
    if (br.exact)
        return {r1.TC, r1.V, r1.H, r1.S};
    return {T, lerp(T, r1.TC, r2.TC, r1.V, r2.V), lerp(T, r1.TC, r2.TC, r1.H, r2.H), lerp(T, r1.TC, r2.TC, r1.S, r2.S)};
}

// State at entropy S on the Suphr rows of Satur row `s`, on the vapour side
// or the liquid side; a row of exactly that entropy is taken as it is.
Found stateAtEntropy(const PropertyTableSet& t, int s, double S, bool vapour)
{
    const SatRow& sat = t.satur[s];
    const Block& b = t.blocks[s];
    const StateRow* rows = t.suphr.data();
    auto where = [&](Found f, const StateRow& r1, const StateRow& r2) {
        f.aboveDew = r1.TC > sat.b && r2.TC > sat.b;
        f.belowBubble = r1.TC < sat.a && r2.TC < sat.a;
        return f;
    };

    const Bracket any = bracketOf(b.end - b.begin, S, [&](int i) { return rows[b.begin + i].S; });
    if (any.exact && rows[b.begin + any.lo].S == S) {
        const StateRow& r = rows[b.begin + any.lo];
        return where({r.TC, r.V, r.H, r.S}, r, r);
    }
    const int first = vapour ? b.split : b.begin;
    const int count = vapour ? b.end - b.split : b.split - b.begin;
    const Bracket br = bracketOf(count, S, [&](int i) { return rows[first + i].S; });
    const StateRow& r1 = rows[first + br.lo];
    const StateRow& r2 = rows[first + br.hi];
    if (br.exact || r1.S == r2.S)
        return where({r1.TC, r1.V, r1.H, r1.S}, r1, r1);
    return where(
        {lerp(S, r1.S, r2.S, r1.TC, r2.TC), lerp(S, r1.S, r2.S, r1.V, r2.V), lerp(S, r1.S, r2.S, r1.H, r2.H), S}, r1,
        r2);
}

// Value at P on the straight line through (p0, x0) and (p1, x1).
inline double alongPressure(double P, double p0, double p1, double x0, double x1)
{
    if (p1 == p0)
        return x0;
    return x0 + (x1 - x0) * (P - p0) / (p1 - p0);
}

// Temperatures of the Suphr rows of Satur row s (ascending in the file).
PropertyRange blockTemperatures(const PropertyTableSet& t, int s)
{
    const Block& b = t.blocks[s];
    return {t.suphr[b.begin].TC, t.suphr[b.end - 1].TC};
}

}  // namespace

std::optional<PropertyRange> saturationPressureRange()
{
    const PropertyTableSet* t = propertyResults().Tables.get();
    if (!t)
        return std::nullopt;
    return PropertyRange{t->satur.front().key, t->satur.back().key};
}

std::optional<PropertyRange> saturationTemperatureRange()
{
    const PropertyTableSet* t = propertyResults().Tables.get();
    if (!t)
        return std::nullopt;
    return PropertyRange{t->spftr.front().key, t->spftr.back().key};
}

std::optional<PropertyRange> statePressureRange()
{
    const std::optional<PropertyRange> sat = saturationPressureRange();
    if (!sat)
        return std::nullopt;
    const PropertyRange r{std::max(0.02, sat->low), std::min(60.0, sat->high)};
    if (!(r.low <= r.high))
        return std::nullopt;
    return r;
}

std::optional<PropertyRange> stateTemperatureRange(double P)
{
    const PropertyResults& state = propertyResults();
    const std::optional<PropertyRange> pressures = statePressureRange();
    if (!pressures || !pressures->contains(P))
        return std::nullopt;
    const PropertyTableSet& t = *state.Tables;
    Bracket b;
    const SatRow sat = saturationAt(t.satur, t.saturStoredKeys, state.Offsets.Key, P, &b);
    PropertyRange r = blockTemperatures(t, b.lo);
    if (!b.exact) {
        const PropertyRange hi = blockTemperatures(t, b.hi);
        r = {std::max(r.low, hi.low), std::min(r.high, hi.high)};
    }
    // From the bubble to the dew temperature at P the state is two-phase and
    // comes from the saturation rows alone.
    return PropertyRange{std::min(r.low, sat.a), std::max(r.high, sat.b)};
}

void CalcSaturationByP(double P)
{
    PropertyResults& state = propertyResults();
    state.SatByP = {};
    const PropertyTableSet* t = state.Tables.get();
    if (!t || !std::isfinite(P))
        return;
    const SatRow s = saturationAt(t->satur, t->saturStoredKeys, state.Offsets.Key, P);
    state.SatByP = {s.a, s.b, s.H1, s.H2, s.V1, s.V2, s.S1, s.S2};
}

void CalcSaturationByT(double T)
{
    PropertyResults& state = propertyResults();
    state.SatByT = {};
    const PropertyTableSet* t = state.Tables.get();
    if (!t || !std::isfinite(T))
        return;
    const SatRow s = saturationAt(t->spftr, t->spftrStoredKeys, state.Offsets.Key, T);
    state.SatByT = {s.a, s.b, s.H1, s.H2, s.V1, s.V2, s.S1, s.S2};
}

void CalcStatePT(double P, double T)
{
    PropertyResults& state = propertyResults();
    state.StatePT = {};
    if (!(P >= 0.02 && P <= 60))
        return;
    const PropertyTableSet* t = state.Tables.get();
    if (!t || !std::isfinite(T))
        return;

    Bracket b;
    const SatRow sat = saturationAt(t->satur, t->saturStoredKeys, state.Offsets.Key, P, &b);
    TStateResult r;
    storeSaturation(r, sat);
    if (sat.a <= T && T <= sat.b) {
        r.TwoPhase = 1.0;
        state.StatePT = r;
        return;
    }
    const bool superheated = T > sat.b;

    Found lo = stateAtTemperature(*t, b.lo, T, superheated);
    if (b.exact) {
        r.H = lo.H;
        r.S = lo.S;
        r.V = lo.V;
        state.StatePT = r;
        return;
    }
    Found hi = stateAtTemperature(*t, b.hi, T, superheated);
    const SatRow& sLo = t->satur[b.lo];
    const SatRow& sHi = t->satur[b.hi];
    double pLo = sLo.key, pHi = sHi.key;
    if (superheated && (hi.H < sHi.H2 || T < sHi.b) && sHi.b != sLo.b) {
        // T is below the dew temperature of the upper pressure: the upper end
        // moves onto the dew line, where the isotherm meets it.
        const double f = (T - sLo.b) / (sHi.b - sLo.b);
        pHi = sLo.key + f * (sHi.key - sLo.key);
        hi.V = sLo.V2 + f * (sHi.V2 - sLo.V2);
        hi.H = sLo.H2 + f * (sHi.H2 - sLo.H2);
        hi.S = sLo.S2 + f * (sHi.S2 - sLo.S2);
    } else if (!superheated && (lo.H > sLo.H1 || T > sLo.a) && sHi.a != sLo.a) {
        // T is above the bubble temperature of the lower pressure: the lower
        // end moves onto the bubble line.
        const double f = (T - sLo.a) / (sHi.a - sLo.a);
        pLo = sLo.key + f * (sHi.key - sLo.key);
        lo.V = sLo.V1 + f * (sHi.V1 - sLo.V1);
        lo.H = sLo.H1 + f * (sHi.H1 - sLo.H1);
        lo.S = sLo.S1 + f * (sHi.S1 - sLo.S1);
    }
    r.H = alongPressure(P, pLo, pHi, lo.H, hi.H);
    r.S = alongPressure(P, pLo, pHi, lo.S, hi.S);
    r.V = alongPressure(P, pLo, pHi, lo.V, hi.V);
    state.StatePT = r;
}

void CalcStatePS(double P, double S)
{
    PropertyResults& state = propertyResults();
    state.StatePS = {};
    if (!(P >= 0.7 && P <= 50))
        return;
    const PropertyTableSet* t = state.Tables.get();
    if (!t || !std::isfinite(S))
        return;

    Bracket b;
    const SatRow sat = saturationAt(t->satur, t->saturStoredKeys, state.Offsets.Key, P, &b);
    TStateResult r;
    storeSaturation(r, sat);
    if (sat.S1 < S && S < sat.S2) {
        // Two-phase: lever rule between the saturated liquid and vapour.
        const double w = sat.S2 - sat.S1;
        r.TwoPhase = 1.0;
        r.H = ((sat.S2 - S) * sat.H1 + (S - sat.S1) * sat.H2) / w;
        r.S = ((sat.S2 - S) * sat.a + (S - sat.S1) * sat.b) / w;
        r.V = ((sat.S2 - S) * sat.V1 + (S - sat.S1) * sat.V2) / w;
        state.StatePS = r;
        return;
    }
    const bool vapour = S >= sat.S2;

    const Found lo = stateAtEntropy(*t, b.lo, S, vapour);
    if (b.exact) {
        r.H = lo.H;
        r.S = lo.T;
        r.V = lo.V;
        state.StatePS = r;
        return;
    }
    const Found hi = stateAtEntropy(*t, b.hi, S, vapour);
    if (lo.aboveDew && hi.belowBubble) {
        // The isentrope crosses the whole two-phase zone between the two
        // pressures: the saturated state at P on the side the lower end lies.
        r.TwoPhase = 1.0;
        if (lo.T > sat.a) {
            r.S = sat.b;
            r.H = sat.H2;
            r.V = sat.V2;
        } else {
            r.S = sat.a;
            r.H = sat.H1;
            r.V = sat.V1;
        }
        state.StatePS = r;
        return;
    }
    const double pLo = t->satur[b.lo].key, pHi = t->satur[b.hi].key;
    r.H = alongPressure(P, pLo, pHi, lo.H, hi.H);
    r.S = alongPressure(P, pLo, pHi, lo.T, hi.T);
    r.V = alongPressure(P, pLo, pHi, lo.V, hi.V);
    state.StatePS = r;
}
