/*
 * Opens the program's SQLite tables file under one named connection and binds a fixed set of table
 * objects and three queries to it. The tables are linked into master-detail chains: serials lead
 * to refrigerant kinds, then models, then power rows, with range tables under kinds and KJ range
 * tables under models. DMAllDataCreate closes everything, finds the file, opens the connection,
 * arms each table to read rows when first used, then copies program-wide settings from the first
 * parameter row into the app state and the main-window hooks. A single instance, never destroyed,
 * is reached through DMAllData, and resetDMAllData returns it to its freshly constructed wiring.
 */
#include "engine/data/datamodule.h"

#include "engine/base/appstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

// Every table, query and CloseAll use this name, so only one tables connection exists at a time in
// Qt's connection registry.
const char* const kConnection = "DMAllData";

// A file of the program directory, found whatever the case of its name.
QString programDirFile(const QString& name)
{
    QDir dir(appState().AppDir);
    // The exact name is tried first; only when it is absent is the directory scanned, and the
    // first entry that matches without regard to case wins. An empty result means no such file.
    const QString direct = dir.filePath(name);
    if (QFileInfo::exists(direct))
        return direct;
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

}  // namespace

void TPropertyTableRef::Open()
{
    QString name = TableName;
    // Backslashes become slashes so that a relative name such as "sub\\x.db" resolves on every
    // platform. Only existence is checked; the error names the table as given.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (programDirFile(name).isEmpty())
        throw DatabaseError(QStringLiteral("Table does not exist: %1").arg(TableName));
    Active = true;
}

TDMAllData::TDMAllData()
{
    // Names, masters, connections and scroll handlers are all set by wire, which ResetToDefaults
    // calls again.
    wire();
}

void TDMAllData::ResetToDefaults()
{
    // Receivers first: closing emits signals, and a receiver may be gone.
    for (TSafeTable* t : OpenedTables())
        QObject::disconnect(t, nullptr, nullptr, nullptr);
    QObject::disconnect(&tbSerials2, nullptr, nullptr, nullptr);
    for (TQuery* q : {&Query1, &Query2, &Query3})
        QObject::disconnect(q, nullptr, nullptr, nullptr);
    // Signals were cut just above, so the close does not reach handlers that may already be gone.
    CloseAll();
    for (TSafeTable* t : OpenedTables()) {
        // The loop runs until the table reports its controls enabled, so any number of outstanding
        // disables is undone.
        while (t->ControlsDisabled())
            t->EnableControls();
        t->SetFiltered(false);
        t->SetFilter(QString());
    }
    tbSerials2.SetFiltered(false);
    tbSerials2.SetFilter(QString());
    for (TQuery* q : {&Query1, &Query2, &Query3}) {
        q->SQL().clear();
        q->SetParams({});
    }
    // Clearing m_rangePanels keeps scroll handling away from a panel host set before the reset.
    // wire then reconnects the afterScroll handlers that were disconnected above.
    tbSatur = tbSpftr = tbSuphr = TPropertyTableRef();
    m_rangePanels = nullptr;
    wire();
}

void TDMAllData::wire()
{
    struct Setup {
        TSafeTable* table;
        const char* component;
        const char* tableName;
        const char* index;
    };
    // tbSerials2 is a second cursor on the Serial table. It is not among OpenedTables, so the
    // close and reset steps handle it separately.
    const Setup setups[] = {
        {&tbSerials, "tbSerials", "Serial", ""},
        {&tbRef_Kind, "tbRef_Kind", "Ref_Kind", "SerialNo"},
        {&tbModel, "tbModel", "Model", "REFNO;ModelSerial"},
        {&tbHz_Volt, "tbHz_Volt", "Power", "ModelNo"},
        {&tbData, "tbData", "Data", ""},
        {&tbParam, "tbParam", "Param", ""},
        {&tbRef_Range, "tbRef_Range", "Ref_Range", "Ref_No;Sequence"},
        {&tbRef_Range_2, "tbRef_Range_2", "Ref_Range_2", "Ref_No;Sequence"},
        {&tbRef_Range_3, "tbRef_Range_3", "Ref_Range_3", "Ref_No;Sequence"},
        {&tbRef_Range_7, "tbRef_Range_7", "Ref_Range_7", "Ref_No;Sequence"},
        {&tbRef_Range_8, "tbRef_Range_8", "Ref_Range_8", "Ref_No;Sequence"},
        {&tbDataNEW, "tbDataNEW", "DataNEW", ""},
        {&tbSerials2, "tbSerials2", "Serial", ""},
    };
    for (const Setup& s : setups) {
        s.table->setObjectName(QString::fromLatin1(s.component));
        s.table->SetTableName(QString::fromLatin1(s.tableName));
        s.table->SetIndexFieldNames(QString::fromLatin1(s.index));
        s.table->SetConnectionName(ConnectionName());
    }
    const auto kj = KJRangeTables();
    for (int i = 0; i < 11; ++i) {
        // The object name pads to three digits and the table name to at least two. For example, i
        // = 3 gives "tbKJ_Range_030" and "KJ_Range_30", and i = 10 gives "tbKJ_Range_100" and
        // "KJ_Range_100".
        kj[i]->setObjectName(QStringLiteral("tbKJ_Range_%1").arg(i * 10, 3, 10, QLatin1Char('0')));
        kj[i]->SetTableName(QStringLiteral("KJ_Range_%1").arg(i * 10, 2, 10, QLatin1Char('0')));
        kj[i]->SetIndexFieldNames(QStringLiteral("Ref_No;ModelName;Sequence"));
        kj[i]->SetConnectionName(ConnectionName());
        kj[i]->SetMaster(&tbModel, QStringLiteral("RefNo;ModelName"));
    }
    // Each detail follows its master's current row through the named link field.
    tbRef_Kind.SetMaster(&tbSerials, QStringLiteral("SerialNo"));
    tbModel.SetMaster(&tbRef_Kind, QStringLiteral("Ref_No"));
    tbHz_Volt.SetMaster(&tbModel, QStringLiteral("ModelNo"));
    for (TSafeTable* t : {&tbRef_Range, &tbRef_Range_2, &tbRef_Range_3, &tbRef_Range_7, &tbRef_Range_8})
        t->SetMaster(&tbRef_Kind, QStringLiteral("Ref_No"));

    Query1.setObjectName(QStringLiteral("Query1"));
    Query2.setObjectName(QStringLiteral("Query2"));
    Query3.setObjectName(QStringLiteral("Query3"));
    for (TQuery* q : {&Query1, &Query2, &Query3})
        q->SetConnectionName(ConnectionName());

    // Both serials cursors go to the same handler, each passing itself, so the panels follow
    // whichever cursor scrolled.
    QObject::connect(&tbSerials, &TDataSet::afterScroll, [this] { tbSerialsAfterScroll(tbSerials); });
    QObject::connect(&tbSerials2, &TDataSet::afterScroll, [this] { tbSerialsAfterScroll(tbSerials2); });
}

TSafeTable* TDMAllData::KJRangeTable(int step)
{
    // Steps 0 to 10 map to tbKJ_Range_000 to tbKJ_Range_100; step 5, for example, gives
    // tbKJ_Range_050. Any other step gives null.
    if (step < 0 || step > 10)
        return nullptr;
    return KJRangeTables()[step];
}

std::array<TSafeTable*, 11> TDMAllData::KJRangeTables()
{
    return {&tbKJ_Range_000, &tbKJ_Range_010, &tbKJ_Range_020, &tbKJ_Range_030, &tbKJ_Range_040, &tbKJ_Range_050,
            &tbKJ_Range_060, &tbKJ_Range_070, &tbKJ_Range_080, &tbKJ_Range_090, &tbKJ_Range_100};
}

std::array<TSafeTable*, 23> TDMAllData::OpenedTables()
{
    // 23 tables: the 11 named tables, the 11 KJ range tables and tbDataNEW.
    return {&tbSerials,      &tbRef_Kind,     &tbModel,        &tbHz_Volt,      &tbData,         &tbParam,
            &tbRef_Range,    &tbRef_Range_2,  &tbRef_Range_3,  &tbRef_Range_7,  &tbRef_Range_8,  &tbKJ_Range_000,
            &tbKJ_Range_010, &tbKJ_Range_020, &tbKJ_Range_030, &tbKJ_Range_040, &tbKJ_Range_050, &tbKJ_Range_060,
            &tbKJ_Range_070, &tbKJ_Range_080, &tbKJ_Range_090, &tbKJ_Range_100, &tbDataNEW};
}

QString TDMAllData::ConnectionName()
{
    return QString::fromLatin1(kConnection);
}

bool TDMAllData::DMAllDataCreate(MainWindowHooks* hooks, QString* error)
{
    // A missing hooks object is replaced by a default one, so the code below calls hooks without
    // checks.
    static MainWindowHooks noHooks;
    if (!hooks)
        hooks = &noHooks;
    // Every failure goes through here, so a failed create leaves nothing open and reports its
    // reason only when error is given.
    auto fail = [&](const QString& why) {
        CloseAll();
        if (error)
            *error = why;
        return false;
    };
    // Any earlier connection is dropped before addDatabase reuses the same connection name.
    CloseAll();

    const QString path = programDirFile(QString::fromLatin1(kTablesFileName));
    if (path.isEmpty()) {
        // A program directory deeper than the system reaches holds no file
        // it can find.
        const QString expected = QDir(appState().AppDir).filePath(QString::fromLatin1(kTablesFileName));
        // The encoded length of the expected path decides which message is given: a path too long
        // to reach, or a missing file.
        if (QFile::encodeName(expected).size() > SqliteFileName::longestPath())
            return fail(QStringLiteral("The tables database \"%1\" cannot be opened: %2")
                            .arg(QString::fromLatin1(kTablesFileName),
                                 SqliteFileName::tooLongText(expected, SqliteFileName::longestPath())));
        return fail(QStringLiteral("The tables database \"%1\" is missing in %2.")
                        .arg(QString::fromLatin1(kTablesFileName), QDir::toNativeSeparators(appState().AppDir)));
    }
    {
        // The database handle lives only in this block. The busy timeout makes a locked file wait
        // up to 5000 ms instead of failing at once.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName());
        // Another instance may be writing: wait for it rather than fail.
        QString why;
        if (!m_file.nameFile(db, path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"), &why))
            return fail(QStringLiteral("The tables database \"%1\" cannot be opened: %2")
                            .arg(QDir::toNativeSeparators(path), why));
        if (!db.open())
            return fail(QStringLiteral("The tables database \"%1\" cannot be opened: %2")
                            .arg(QDir::toNativeSeparators(path), db.lastError().text()));
    }
    m_path = path;
    m_open = true;
    AdvanceTablesGeneration();

    // The tables read their rows when first used: a damaged one is reported
    // by the step that reaches it (tableerrors.h).
    try {
        // One read of the schema serves every table.
        const TSchemaBatch batch(ConnectionName());
        for (TSafeTable* t : OpenedTables()) {
            t->Close();
            t->OpenRowsWhenUsed();
        }
    } catch (const DatabaseError& e) {
        return fail(QStringLiteral("The tables database \"%1\" cannot be used: %2")
                        .arg(QDir::toNativeSeparators(path), e.message()));
    }

    // Program-wide settings of the parameter table (an empty table gives 0
    // and empty texts).
    AppState& s = appState();
    int unit = 0, lang = 0;
    QString version, version2, buildDate;
    try {
        tbParam.First();
        // Any read error here fails the whole create, even though the connection itself opened.
        unit = tbParam.FieldByName(QStringLiteral("Set_Unit")).AsInteger();
        lang = tbParam.FieldByName(QStringLiteral("int_Lang")).AsInteger();
        version = tbParam.FieldByName(QStringLiteral("Version")).AsString();
        version2 = tbParam.FieldByName(QStringLiteral("Version2")).AsString();
        buildDate = tbParam.FieldByName(QStringLiteral("BuildDate")).AsString();
    } catch (const DatabaseError& e) {
        return fail(QStringLiteral("The parameter table cannot be read: %1").arg(e.message()));
    }

    s.UnitSystem = unit;
    s.InformRec.UnitSystem = unit;
    // Unit 1 ticks the second unit item, and any other value ticks the first.
    if (unit == 1)
        hooks->setUnitMenuTicks(false, true);
    else
        hooks->setUnitMenuTicks(true, false);

    s.Language = lang;
    // Only languages 0 and 1 change the menus, and 1 also switches the interface through
    // Chinese1Click. Any other value is stored without touching the menus.
    if (lang == 0) {
        hooks->setLanguageMenuTicks(true, false);
    } else if (lang == 1) {
        hooks->setLanguageMenuTicks(false, true);
        hooks->Chinese1Click();
    }

    s.Version = version;
    s.Version2 = version2;
    s.BuildDate = buildDate;
    hooks->setCaption(QStringLiteral("Corvane(") + s.Version + QLatin1Char(')'));
    return true;
}

void TDMAllData::CloseAll()
{
    for (TSafeTable* t : OpenedTables()) {
        try {
            // Close errors are swallowed so that one bad table does not stop the rest of the
            // shutdown.
            t->Close();
        } catch (const DatabaseError&) {
            // A pending edit that cannot be written is dropped on shut-down.
        }
    }
    try {
        tbSerials2.Close();
    } catch (const DatabaseError&) {
    }
    for (TQuery* q : {&Query1, &Query2, &Query3})
        q->Close();
    for (TPropertyTableRef* p : {&tbSatur, &tbSpftr, &tbSuphr})
        p->Close();
    // Cached statements are released first, and the handle goes out of scope in its own block
    // before removeDatabase. Qt warns when a connection is removed while a handle to it is still
    // alive.
    ReleaseDataSetStatements(ConnectionName());
    if (QSqlDatabase::contains(ConnectionName())) {
        {
            QSqlDatabase db = QSqlDatabase::database(ConnectionName(), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(ConnectionName());
    }
    // The connection is gone: the folder its name went through may close.
    m_file.release();
    m_open = false;
    m_path.clear();
}

bool TDMAllData::SeriesHasThreeEnvelopes(const QString& serialName)
{
    // This is a substring test, so a name such as "VD5-AVI 60Hz" matches.
    for (const char* key : {"VD5-V", "VD5-AV", "VD5-AVI", "KJ-HeatPump"})
        if (serialName.contains(QLatin1String(key)))
            return true;
    return false;
}

void TDMAllData::tbSerialsAfterScroll(TSafeTable& dataSet)
{
    // Nothing happens before range panels are attached or while their form is inactive.
    if (!m_rangePanels || !m_rangePanels->isActiveForm())
        return;
    const QString name = dataSet.FieldByName(QStringLiteral("SerialName")).AsString();
    m_rangePanels->showRangePanels(SeriesHasThreeEnvelopes(name));
}

namespace {
// Never destroyed: at exit it would outlive Qt's database globals (the
// program closes it with CloseAll before it ends).
TDMAllData* instance()
{
    static TDMAllData* dm = new TDMAllData;
    return dm;
}
}  // namespace

TDMAllData& DMAllData()
{
    return *instance();
}

void resetDMAllData()
{
    // Resetting keeps the same instance, so references taken earlier through DMAllData stay valid.
    instance()->ResetToDefaults();
}
