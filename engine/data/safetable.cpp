#include "engine/data/safetable.h"

#include "engine/base/numbers.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// ---------------------------------------------------------------------------
// Helpers

DatabaseError::DatabaseError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QString QuotedStr(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

namespace {

QString quoteId(const QString& id)
{
    QString q = id;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool isNumericType(FieldType t)
{
    return t != FieldType::String;
}

QSqlDatabase openDatabase(const QString& connection)
{
    if (!QSqlDatabase::contains(connection))
        throw DatabaseError(QStringLiteral("No database connection \"%1\"").arg(connection));
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("The database of connection \"%1\" is not open").arg(connection));
    return db;
}

// Normalises a value read from SQLite for a field of type `t`.
QVariant normalise(const QVariant& v, FieldType t)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (t) {
    case FieldType::String:
        return v.toString();
    case FieldType::Float: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? QVariant(d) : QVariant(v.toString());
    }
    default: {
        const int id = v.metaType().id();
        if (id == QMetaType::Double) {
            // A value beyond the range of integers stays as it is stored;
            // AsInteger refuses it.
            const double d = v.toDouble();
            if (const auto i = RoundChecked(d))
                return QVariant::fromValue<qlonglong>(*i);
            return QVariant(d);
        }
        bool ok = false;
        const qlonglong i = v.toLongLong(&ok);
        return ok ? QVariant::fromValue<qlonglong>(i) : QVariant(v.toString());
    }
    }
}

// Order of values as SQLite sorts them: empty first, then numbers, then
// texts (binary).
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const bool as = a.metaType().id() == QMetaType::QString, bs = b.metaType().id() == QMetaType::QString;
    if (as != bs)
        return as ? 1 : -1;
    if (as)
        return a.toString().compare(b.toString(), Qt::CaseSensitive) < 0   ? -1
               : a.toString().compare(b.toString(), Qt::CaseSensitive) > 0 ? 1
                                                                            : 0;
    const int ai = a.metaType().id(), bi = b.metaType().id();
    if (ai != QMetaType::Double && bi != QMetaType::Double) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// A key value converted to the type of field `f` for comparison; false when
// it cannot match any value of the field.
bool keyForField(const FieldDef& f, const QVariant& key, QVariant* out)
{
    if (!key.isValid() || key.isNull()) {
        *out = QVariant();
        return true;
    }
    if (f.type == FieldType::String) {
        const int id = key.metaType().id();
        if (id == QMetaType::Double || id == QMetaType::Float)
            *out = FloatToStr(key.toDouble());
        else
            *out = key.toString();
        return true;
    }
    double d = 0;
    if (key.metaType().id() == QMetaType::QString) {
        const auto v = StrToFloat(key.toString());
        if (!v)
            return false;
        d = *v;
    } else {
        bool ok = false;
        d = key.toDouble(&ok);
        if (!ok)
            return false;
    }
    if (f.type == FieldType::Float)
        *out = d;
    else if (d == std::floor(d) && std::fabs(d) < 9e18)
        *out = QVariant::fromValue<qlonglong>(static_cast<qlonglong>(d));
    else
        *out = d;
    return true;
}

bool sameValue(const QVariant& rowValue, const QVariant& key)
{
    const bool rn = !rowValue.isValid() || rowValue.isNull();
    const bool kn = !key.isValid() || key.isNull();
    if (rn || kn)
        return rn && kn;
    // Values of one type compare directly.
    const int id = rowValue.metaType().id();
    if (id == key.metaType().id()) {
        switch (id) {
        case QMetaType::QString: return *static_cast<const QString*>(rowValue.constData())
                                        == *static_cast<const QString*>(key.constData());
        case QMetaType::LongLong: return rowValue.toLongLong() == key.toLongLong();
        case QMetaType::Double: return rowValue.toDouble() == key.toDouble();
        default: break;
        }
    }
    return compareValues(rowValue, key) == 0;
}

QStringList splitFieldList(const QString& fields)
{
    QStringList out;
    for (const QString& f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = f.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QVariantList asList(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QVariantList)
        return v.toList();
    if (v.metaType().id() == QMetaType::QStringList) {
        QVariantList l;
        for (const QString& s : v.toStringList())
            l << s;
        return l;
    }
    return {v};
}

// ---------------------------------------------------------------------------
// Filter expressions: comparisons joined by and / or, with parentheses.

struct Token {
    enum Kind { Ident, Number, Text, Op, LParen, RParen, End } kind = End;
    QString text;
};

class FilterParser {
public:
    FilterParser(const QString& text, const QList<FieldDef>& fields) : m_text(text), m_fields(fields) {}

    QString parse(QVariantList& binds)
    {
        tokenize();
        m_pos = 0;
        m_binds = &binds;
        if (peek().kind == Token::End)
            return QString();
        const QString sql = orExpr();
        if (peek().kind != Token::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(peek().text));
        return sql;
    }

private:
    [[noreturn]] void fail(const QString& why) const
    {
        throw DatabaseError(QStringLiteral("Filter expression \"%1\": %2").arg(m_text, why));
    }

    void tokenize()
    {
        const QString& s = m_text;
        int i = 0;
        const int n = s.size();
        while (i < n) {
            const QChar c = s.at(i);
            if (c.isSpace()) {
                ++i;
            } else if (c == QLatin1Char('(')) {
                m_tokens.append({Token::LParen, QStringLiteral("(")});
                ++i;
            } else if (c == QLatin1Char(')')) {
                m_tokens.append({Token::RParen, QStringLiteral(")")});
                ++i;
            } else if (c == QLatin1Char('\'')) {
                QString v;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (s.at(i) == QLatin1Char('\'')) {
                        if (i + 1 < n && s.at(i + 1) == QLatin1Char('\'')) {
                            v += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        closed = true;
                        ++i;
                        break;
                    }
                    v += s.at(i++);
                }
                if (!closed)
                    fail(QStringLiteral("unterminated quoted text"));
                m_tokens.append({Token::Text, v});
            } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
                QString op(c);
                ++i;
                if (i < n && ((c == QLatin1Char('<') && (s.at(i) == QLatin1Char('>') || s.at(i) == QLatin1Char('='))) ||
                              (c == QLatin1Char('>') && s.at(i) == QLatin1Char('='))))
                    op += s.at(i++);
                m_tokens.append({Token::Op, op});
            } else if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')) {
                static const QRegularExpression num(
                    QStringLiteral("[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
                const auto m = num.match(s, i, QRegularExpression::NormalMatch,
                                         QRegularExpression::AnchorAtOffsetMatchOption);
                if (!m.hasMatch())
                    fail(QStringLiteral("unexpected \"%1\"").arg(c));
                m_tokens.append({Token::Number, m.captured(0)});
                i += m.capturedLength(0);
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                int j = i;
                while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
                    ++j;
                m_tokens.append({Token::Ident, s.mid(i, j - i)});
                i = j;
            } else if (c == QLatin1Char('[')) {
                const int j = s.indexOf(QLatin1Char(']'), i + 1);
                if (j < 0)
                    fail(QStringLiteral("unterminated field name"));
                m_tokens.append({Token::Ident, s.mid(i + 1, j - i - 1).trimmed()});
                i = j + 1;
            } else {
                fail(QStringLiteral("unexpected \"%1\"").arg(c));
            }
        }
        m_tokens.append({Token::End, QStringLiteral("end of text")});
    }

    const Token& peek() const { return m_tokens.at(m_pos); }
    Token take() { return m_tokens.at(m_pos++); }
    bool isKeyword(const Token& t, const char* kw) const
    {
        return t.kind == Token::Ident && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    QString orExpr()
    {
        QString sql = andExpr();
        while (isKeyword(peek(), "or")) {
            take();
            sql = sql + QStringLiteral(" OR ") + andExpr();
        }
        return sql;
    }

    QString andExpr()
    {
        QString sql = primary();
        while (isKeyword(peek(), "and")) {
            take();
            sql = sql + QStringLiteral(" AND ") + primary();
        }
        return sql;
    }

    // Nesting ("(" and "not") deeper than this is refused: the parser
    // recurses once per level, and a long enough text would overflow the
    // stack (SQLite's own parser gives up at some 50 parentheses).
    static constexpr int kMaxDepth = 32;

    // One level more of nesting while it lives.
    struct Nesting {
        explicit Nesting(FilterParser& p) : parser(p)
        {
            if (++parser.m_depth > kMaxDepth)
                parser.fail(QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth));
        }
        ~Nesting() { --parser.m_depth; }
        FilterParser& parser;
    };

    QString primary()
    {
        if (isKeyword(peek(), "not")) {
            take();
            const Nesting level(*this);
            return QStringLiteral("NOT ") + primary();
        }
        if (peek().kind == Token::LParen) {
            take();
            const Nesting level(*this);
            const QString inner = orExpr();
            if (peek().kind != Token::RParen)
                fail(QStringLiteral("missing \")\""));
            take();
            return QLatin1Char('(') + inner + QLatin1Char(')');
        }
        const Token field = take();
        if (field.kind != Token::Ident || isKeyword(field, "and") || isKeyword(field, "or"))
            fail(QStringLiteral("a field name expected at \"%1\"").arg(field.text));
        const FieldDef* def = nullptr;
        for (const FieldDef& f : m_fields)
            if (f.name.compare(field.text, Qt::CaseInsensitive) == 0)
                def = &f;
        if (!def)
            fail(QStringLiteral("no field \"%1\"").arg(field.text));
        const Token op = take();
        if (op.kind != Token::Op)
            fail(QStringLiteral("a comparison expected after \"%1\"").arg(field.text));
        const Token value = take();
        QVariant bound;
        if (value.kind == Token::Number) {
            if (isNumericType(def->type)) {
                const auto d = StrToFloat(value.text);
                if (!d)
                    fail(QStringLiteral("\"%1\" is not a number").arg(value.text));
                const auto i = StrToInt(value.text);
                bound = i ? QVariant::fromValue<qlonglong>(*i) : QVariant(*d);
            } else {
                bound = value.text;  // compared as the text written
            }
        } else if (value.kind == Token::Text) {
            if (isNumericType(def->type)) {
                // A quoted number compared with a number field is a number.
                const auto i = StrToInt(value.text);
                const auto d = StrToFloat(value.text);
                bound = i ? QVariant::fromValue<qlonglong>(*i) : d ? QVariant(*d) : QVariant(value.text);
            } else {
                bound = value.text;
            }
        } else {
            fail(QStringLiteral("a value expected after \"%1%2\"").arg(field.text, op.text));
        }
        m_binds->append(bound);
        QString sqlOp = op.text;
        if (sqlOp == QLatin1String("<>"))
            sqlOp = QStringLiteral("<>");
        return quoteId(def->name) + QLatin1Char(' ') + sqlOp + QStringLiteral(" ?");
    }

    QString m_text;
    const QList<FieldDef>& m_fields;
    QList<Token> m_tokens;
    int m_pos = 0;
    int m_depth = 0;  // levels of "(" and "not" open
    QVariantList* m_binds = nullptr;
};

// Every TSafeTable alive (never destroyed: tables may be destroyed at exit
// after other statics).
QList<TSafeTable*>& allTables()
{
    static auto* list = new QList<TSafeTable*>;
    return *list;
}

// Every TQuery alive (never destroyed, as allTables).
QList<TQuery*>& allQueries()
{
    static auto* list = new QList<TQuery*>;
    return *list;
}

quint64 g_tablesGeneration = 1;

// Statements and scopes a data set keeps.
constexpr size_t kKeptStatements = 8;
constexpr size_t kKeptScopes = 8;

// Exactly the same bound values (type and value).
bool sameBinds(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).metaType() != b.at(i).metaType() || a.at(i) != b.at(i))
            return false;
    return true;
}

// The statement of that text among `kept` (moved to the front), prepared and
// added at the front when missing (the oldest dropped beyond the limit).
QSqlQuery& preparedStatement(std::vector<std::pair<QString, std::unique_ptr<QSqlQuery>>>& kept,
                             const QString& connection, const QString& sql)
{
    const QString key = connection + QLatin1Char('\n') + sql;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].first != key)
            continue;
        if (i != 0)
            std::rotate(kept.begin(), kept.begin() + static_cast<long>(i), kept.begin() + static_cast<long>(i) + 1);
        return *kept.front().second;
    }
    QSqlDatabase db = openDatabase(connection);
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        throw DatabaseError(sql + QStringLiteral(": ") + q->lastError().text());
    if (kept.size() >= kKeptStatements)
        kept.pop_back();
    kept.insert(kept.begin(), {key, std::move(q)});
    return *kept.front().second;
}

// Results of recent read-only statements (TQuery), most recent first: a
// select run again with the same values while the tables are unchanged
// (TablesGeneration) gives the rows it gave.
struct KeptResult {
    QString connection;
    QString sql;
    QVariantList params;
    quint64 generation = 0;
    QList<FieldDef> fields;
    std::vector<TDataSet::Row> rows;
};
constexpr size_t kKeptResults = 32;

std::vector<KeptResult>& keptResults()
{
    static auto* kept = new std::vector<KeptResult>;  // never destroyed, as allTables
    return *kept;
}

// A plain select: its rows depend on the tables and the values only.
bool repeatableSelect(const QString& sql)
{
    static const QRegularExpression selectRe(QStringLiteral("^\\s*select\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression volatileRe(
        QStringLiteral("\\b(random|randomblob|changes|total_changes|last_insert_rowid|date|time|datetime|julianday|"
                       "unixepoch|strftime|current_date|current_time|current_timestamp)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return selectRe.match(sql).hasMatch() && !volatileRe.match(sql).hasMatch();
}

// The same rows read once: the same rowids, each with the very same values
// (shared, not copies).
bool sameRows(const std::vector<TDataSet::Row>& a, const std::vector<TDataSet::Row>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].rowid != b[i].rowid || a[i].values.size() != b[i].values.size()
            || a[i].values.constData() != b[i].values.constData())
            return false;
    return true;
}

// Forgets the statement of that text (after it failed).
void dropStatement(std::vector<std::pair<QString, std::unique_ptr<QSqlQuery>>>& kept, const QString& connection,
                   const QString& sql)
{
    const QString key = connection + QLatin1Char('\n') + sql;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const auto& k) { return k.first == key; }), kept.end());
}

}  // namespace

quint64 TablesGeneration() { return g_tablesGeneration; }

void AdvanceTablesGeneration() { ++g_tablesGeneration; }

void ReleaseDataSetStatements(const QString& connectionName)
{
    AdvanceTablesGeneration();
    keptResults().clear();
    for (TSafeTable* t : allTables())
        if (t->m_connection == connectionName) {
            t->m_selects.clear();
            t->m_kept.clear();
        }
    for (TQuery* q : allQueries())
        if (q->m_connection == connectionName)
            q->m_prepared.clear();
}

// ---------------------------------------------------------------------------
// TField

QString TField::FieldName() const
{
    return m_ds->fields().at(m_index).name;
}

FieldType TField::DataType() const
{
    return m_ds->fields().at(m_index).type;
}

int TField::Size() const
{
    return m_ds->fields().at(m_index).size;
}

QVariant TField::Value() const
{
    return m_ds->fieldValue(m_index);
}

bool TField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return FloatToStr(v.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return IntToStr(v.toLongLong());
    default:
        return v.toString();
    }
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (v.metaType().id() == QMetaType::QString) {
        const QString t = v.toString();
        if (t.trimmed().isEmpty())
            return 0.0;
        const auto d = StrToFloat(t);
        if (!d)
            throw DatabaseError(
                QStringLiteral("'%1' is not a valid floating point value (field '%2')").arg(t, FieldName()));
        return *d;
    }
    return v.toDouble();
}

int TField::AsInteger() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    // A value that is no whole number within the range of int (a number
    // beyond it, not finite, or a text that is not a number) is refused.
    auto refuse = [this](const QString& shown) {
        return DatabaseError(QStringLiteral("'%1' is not a valid integer value (field '%2')").arg(shown, FieldName()));
    };
    auto inRange = [](long long x) {
        return x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max();
    };
    switch (v.metaType().id()) {
    case QMetaType::Double: {
        const auto i = RoundChecked(v.toDouble());
        if (!i || !inRange(*i))
            throw refuse(FloatToStr(v.toDouble()));
        return static_cast<int>(*i);
    }
    case QMetaType::QString: {
        const QString t = v.toString();
        if (t.trimmed().isEmpty())
            return 0;
        const auto i = StrToInt(t);
        if (!i || !inRange(*i))
            throw refuse(t);
        return static_cast<int>(*i);
    }
    default: {
        const long long x = v.toLongLong();
        if (!inRange(x))
            throw refuse(IntToStr(x));
        return static_cast<int>(x);
    }
    }
}

bool TField::AsBoolean() const
{
    return AsInteger() != 0;
}

void TField::SetValue(const QVariant& value) const
{
    m_ds->setFieldValue(m_index, value);
}

void TField::SetAsString(const QString& text) const
{
    m_ds->setFieldValue(m_index, text);
}

void TField::SetAsInteger(long long value) const
{
    m_ds->setFieldValue(m_index, QVariant::fromValue<qlonglong>(value));
}

void TField::SetAsFloat(double value) const
{
    m_ds->setFieldValue(m_index, value);
}

void TField::Clear() const
{
    m_ds->setFieldValue(m_index, QVariant());
}

// ---------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet(QObject* parent) : QObject(parent) {}
TDataSet::~TDataSet() = default;

void TDataSet::SetConnectionName(const QString& name)
{
    m_connection = name;
}

void TDataSet::Close()
{
    if (m_state == DataSetState::Inactive)
        return;
    m_state = DataSetState::Inactive;
    m_rows.clear();
    m_buffer.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    emit afterClose();
    changed();
}

void TDataSet::checkActive() const
{
    if (m_state == DataSetState::Inactive)
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset (%1)")
                                .arg(objectName()));
}

const QVariantList* TDataSet::currentValues() const
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return &m_buffer;
    ensureLoaded();
    if (m_cur < 0 || m_cur >= static_cast<int>(m_rows.size()))
        return nullptr;
    return &m_rows[m_cur].values;
}

QVariant TDataSet::fieldValue(int index) const
{
    checkActive();
    const QVariantList* row = currentValues();
    if (!row || index < 0 || index >= row->size())
        return QVariant();
    return row->at(index);
}

void TDataSet::setFieldValue(int index, const QVariant& value)
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode (%1)").arg(objectName()));
    const FieldDef& f = m_fields.at(index);
    if (f.type == FieldType::AutoInc)
        throw DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(f.name));
    QVariant v;
    QString err;
    if (!convertFieldValue(f, value, &v, &err))
        throw DatabaseError(err);
    m_buffer[index] = v;
}

void TDataSet::setFields(const QList<FieldDef>& fields)
{
    m_fields = fields;
}

void TDataSet::scrolled()
{
    if (m_disableCount == 0)
        emit afterScroll();
}

void TDataSet::changed()
{
    if (m_disableCount == 0)
        emit dataChanged();
    else
        m_changedWhileDisabled = true;
}

void TDataSet::First()
{
    checkActive();
    beforeMove();
    ensureLoaded();
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    currentRowChanged();
    scrolled();
}

void TDataSet::Last()
{
    checkActive();
    beforeMove();
    ensureLoaded();
    m_cur = static_cast<int>(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.empty();
    currentRowChanged();
    scrolled();
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance)
{
    checkActive();
    beforeMove();
    ensureLoaded();
    const int n = static_cast<int>(m_rows.size());
    if (n == 0) {
        m_eof = m_bof = true;
        return 0;
    }
    const int from = m_cur;
    long long target = static_cast<long long>(m_cur) + distance;
    m_eof = m_bof = false;
    if (target >= n) {
        target = n - 1;
        m_eof = true;
    } else if (target < 0) {
        target = 0;
        m_bof = true;
    }
    m_cur = static_cast<int>(target);
    const int moved = m_cur - from;
    if (moved != 0) {
        currentRowChanged();
        scrolled();
    }
    return moved;
}

bool TDataSet::Eof() const
{
    checkActive();
    ensureLoaded();
    return m_eof || m_rows.empty();
}

bool TDataSet::Bof() const
{
    checkActive();
    ensureLoaded();
    return m_bof || m_rows.empty();
}

int TDataSet::RecordCount() const
{
    checkActive();
    ensureLoaded();
    return static_cast<int>(m_rows.size());
}

int TDataSet::RecNo() const
{
    checkActive();
    ensureLoaded();
    return m_cur + 1;
}

int TDataSet::FieldCount() const
{
    return m_fields.size();
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const FieldDef& f : m_fields)
        names << f.name;
    return names;
}

int TDataSet::FieldIndex(const QString& name) const
{
    // The name as the table spells it is found first (field names differ
    // in more than case).
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name == name)
            return i;
    const QString n = name.trimmed();
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TField TDataSet::Fields(int index)
{
    if (index < 0 || index >= m_fields.size())
        throw DatabaseError(QStringLiteral("Field index %1 out of range (%2)").arg(index).arg(objectName()));
    return TField(this, index);
}

TField TDataSet::FieldByName(const QString& name)
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found (%2)").arg(name, objectName()));
    return TField(this, i);
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues)
{
    checkActive();
    const QStringList names = splitFieldList(keyFields);
    const QVariantList values = asList(keyValues);
    if (names.isEmpty() || names.size() != values.size())
        throw DatabaseError(QStringLiteral("Locate: %1 fields for %2 values").arg(names.size()).arg(values.size()));
    QList<int> cols;
    QVariantList keys;
    for (int i = 0; i < names.size(); ++i) {
        const int c = FieldIndex(names.at(i));
        if (c < 0)
            throw DatabaseError(QStringLiteral("Field '%1' not found (%2)").arg(names.at(i), objectName()));
        QVariant k;
        if (!keyForField(m_fields.at(c), values.at(i), &k))
            return false;
        cols << c;
        keys << k;
    }
    beforeMove();
    ensureLoaded();
    const int r = findRow(cols, keys);
    if (r < 0)
        return false;
    moveToRow(r);
    return true;
}

int TDataSet::findRow(const QList<int>& cols, const QVariantList& keys) const
{
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        const QVariantList& row = m_rows[r].values;
        bool match = true;
        for (int i = 0; i < cols.size() && match; ++i)
            match = sameValue(row.at(cols.at(i)), keys.at(i));
        if (match)
            return r;
    }
    return -1;
}

void TDataSet::moveToRow(int r)
{
    const bool moved = r != m_cur;
    m_cur = r;
    m_eof = m_bof = false;
    if (moved)
        currentRowChanged();
    scrolled();
}

void TDataSet::DisableControls()
{
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        emit dataChanged();
    }
}

// ---------------------------------------------------------------------------
// TSafeTable

TSafeTable::TSafeTable(QObject* parent) : TDataSet(parent)
{
    allTables().append(this);
}

TSafeTable::~TSafeTable()
{
    m_selects.clear();
    allTables().removeAll(this);
    if (m_master)
        m_master->m_details.removeAll(this);
    for (TSafeTable* d : std::as_const(m_details))
        d->m_master = nullptr;
}

void TSafeTable::SetTableName(const QString& name)
{
    if (Active())
        throw DatabaseError(QStringLiteral("Cannot change the table name of an open table (%1)").arg(objectName()));
    QString n = name.trimmed();
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        n = n.left(dot);
    if (const TableDef* def = findTableDef(n))
        n = def->name;
    m_tableName = n;
}

void TSafeTable::SetIndexFieldNames(const QString& fields)
{
    m_indexFieldNames = fields;
    m_selectHead.clear();
    m_quotedFields.clear();
    m_kept.clear();
    if (Active()) {
        resolveIndex();
        m_stale = true;
        m_toFirst = false;
        changed();
    }
}

void TSafeTable::resolveIndex()
{
    m_indexCols.clear();
    for (const QString& f : splitFieldList(m_indexFieldNames)) {
        const int c = FieldIndex(f);
        if (c < 0)
            throw DatabaseError(QStringLiteral("Index field '%1' not found in table %2").arg(f, m_tableName));
        m_indexCols << c;
    }
}

void TSafeTable::SetMaster(TSafeTable* master, const QString& masterFields)
{
    if (m_master)
        m_master->m_details.removeAll(this);
    m_master = master;
    m_masterFieldNames = masterFields;
    m_masterCols.clear();
    if (m_master)
        m_master->m_details.append(this);
    m_stale = true;
    m_toFirst = true;
}

void TSafeTable::SetFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    if (m_filtered)
        applyScopeChange();
}

void TSafeTable::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    applyScopeChange();
}

// The filter or its switch changed: parse it (when open) and re-scope.
void TSafeTable::applyScopeChange()
{
    if (!Active())
        return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        Post();
    QString sql;
    QVariantList binds;
    // A filter parsed before is not parsed again.
    auto parsed = std::find_if(m_parsedFilters.begin(), m_parsedFilters.end(),
                               [&](const ParsedFilter& p) { return p.filter == m_filter; });
    if (m_filtered && parsed != m_parsedFilters.end()) {
        sql = parsed->sql;
        binds = parsed->binds;
    } else if (m_filtered) {
        try {
            sql = FilterParser(m_filter, m_fields).parse(binds);
        } catch (const DatabaseError&) {
            m_filtered = false;
            m_activeFilterSql.clear();
            m_activeFilterBinds.clear();
            m_stale = true;
            m_toFirst = true;
            changed();
            throw;
        }
        if (m_parsedFilters.size() >= kKeptScopes * 2)
            m_parsedFilters.pop_back();
        m_parsedFilters.insert(m_parsedFilters.begin(), ParsedFilter{m_filter, sql, binds});
    }
    m_activeFilterSql = sql;
    m_activeFilterBinds = binds;
    // The rows are read when next used (switching a filter off and on again
    // reads the table once).
    m_stale = true;
    m_toFirst = true;
    m_cur = 0;
    currentRowChanged();
    changed();
    scrolled();
}

void TSafeTable::Open()
{
    if (Active())
        return;
    if (m_tableName.isEmpty())
        throw DatabaseError(QStringLiteral("No table name (%1)").arg(objectName()));
    QSqlDatabase db = openDatabase(m_connection);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteId(m_tableName))))
        throw DatabaseError(q.lastError().text());
    QList<FieldDef> fields;
    while (q.next())
        fields << fieldDefFromSql(q.value(1).toString(), q.value(2).toString());
    if (fields.isEmpty())
        throw DatabaseError(QStringLiteral("Table \"%1\" does not exist").arg(m_tableName));
    // The canonical spelling of the name, as the database has it.
    QSqlQuery nq(db);
    nq.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE"));
    nq.addBindValue(m_tableName);
    if (nq.exec() && nq.next())
        m_tableName = nq.value(0).toString();
    setFields(fields);
    m_selectHead.clear();
    m_quotedFields.clear();
    m_parsedFilters.clear();
    m_kept.clear();
    resolveIndex();
    for (TSafeTable* d : std::as_const(m_details))
        d->m_masterCols.clear();
    QString sql;
    QVariantList binds;
    if (m_filtered) {
        try {
            sql = FilterParser(m_filter, m_fields).parse(binds);
        } catch (const DatabaseError&) {
            m_filtered = false;
            throw;
        }
    }
    m_activeFilterSql = sql;
    m_activeFilterBinds = binds;
    m_state = DataSetState::Browse;
    m_rows.clear();
    m_cur = -1;
    m_stale = true;
    m_toFirst = true;
    m_loadedMasterKey.clear();
    m_loadedWithMaster = false;
    try {
        ensureLoaded();
    } catch (const DatabaseError&) {
        m_state = DataSetState::Inactive;
        m_rows.clear();
        throw;
    }
    emit afterOpen();
    currentRowChanged();
    changed();
    scrolled();
}

void TSafeTable::Close()
{
    if (!Active())
        return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        try {
            Post();
        } catch (const DatabaseError&) {
            Cancel();
            TDataSet::Close();
            m_selects.clear();
            m_kept.clear();
            currentRowChanged();
            throw;
        }
    }
    TDataSet::Close();
    m_selects.clear();
    m_kept.clear();
    currentRowChanged();
}

void TSafeTable::Refresh()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        Post();
    m_kept.clear();
    m_stale = true;
    m_toFirst = false;
    ensureLoaded();
    currentRowChanged();
    changed();
}

QVariantList TSafeTable::masterKey() const
{
    QVariantList key;
    if (!m_master)
        return key;
    if (!m_master->Active())
        return key;
    const QVariantList* row = m_master->currentValues();
    if (!row)
        return key;
    resolveMasterCols();
    for (int c : m_masterCols)
        key << row->at(c);
    return key;
}

void TSafeTable::resolveMasterCols() const
{
    if (!m_masterCols.isEmpty())
        return;
    for (const QString& f : splitFieldList(m_masterFieldNames)) {
        const int c = m_master->FieldIndex(f);
        if (c < 0)
            throw DatabaseError(QStringLiteral("Master field '%1' not found in table %2").arg(f, m_master->m_tableName));
        m_masterCols << c;
    }
}

bool TSafeTable::masterMoved() const
{
    if (!m_master)
        return false;
    const QVariantList* row = m_master->Active() ? m_master->currentValues() : nullptr;
    if (row)
        resolveMasterCols();
    if (!row || m_masterCols.isEmpty())
        return m_loadedWithMaster || !m_loadedMasterKey.isEmpty();
    if (!m_loadedWithMaster || m_masterCols.size() != m_loadedMasterKey.size())
        return true;
    for (int i = 0; i < m_masterCols.size(); ++i)
        if (!sameValue(row->at(m_masterCols.at(i)), m_loadedMasterKey.at(i)))
            return true;
    return false;
}

QString TSafeTable::buildWhere(QVariantList& binds, bool* empty) const
{
    QStringList conds;
    *empty = false;
    if (m_master) {
        const QVariantList key = masterKey();
        if (key.isEmpty()) {
            *empty = true;
            return QStringLiteral("0");
        }
        if (key.size() > m_indexCols.size())
            throw DatabaseError(QStringLiteral("Table %1: more master fields than index fields").arg(m_tableName));
        if (m_quotedFields.isEmpty())
            for (const FieldDef& f : m_fields)
                m_quotedFields << quoteId(f.name);
        for (int i = 0; i < key.size(); ++i) {
            const QString& col = m_quotedFields.at(m_indexCols.at(i));
            const QVariant& v = key.at(i);
            if (!v.isValid() || v.isNull()) {
                conds << col + QStringLiteral(" IS NULL");
            } else {
                conds << col + QStringLiteral(" = ?");
                binds << v;
            }
        }
    }
    if (!m_activeFilterSql.isEmpty()) {
        conds << QLatin1Char('(') + m_activeFilterSql + QLatin1Char(')');
        binds << m_activeFilterBinds;
    }
    return conds.isEmpty() ? QStringLiteral("1") : conds.join(QStringLiteral(" AND "));
}

bool TSafeTable::masterKeyChanged(const QVariantList& key) const
{
    if (!m_master)
        return false;
    const bool withMaster = !key.isEmpty();
    if (withMaster != m_loadedWithMaster || key.size() != m_loadedMasterKey.size())
        return true;
    for (int i = 0; i < key.size(); ++i)
        if (!sameValue(key.at(i), m_loadedMasterKey.at(i)))
            return true;
    return false;
}

void TSafeTable::ensureLoaded() const
{
    if (!Active())
        return;
    // Follow the master: re-scope when its key moved.
    if (!m_stale && m_master && masterMoved()) {
        m_stale = true;
        m_toFirst = true;
    }
    if (m_stale) {
        const bool have = m_cur >= 0 && m_cur < static_cast<int>(m_rows.size());
        reload(have ? m_rows[m_cur].rowid : -1, m_cur);
    }
}

// Reads the rows of the scope. Unless the scope moved to another master key
// (or m_toFirst asks for it), the cursor stays on the row `keepRowid`, or at
// position `keepIndex` when that row is gone.
void TSafeTable::reload(qint64 keepRowid, int keepIndex) const
{
    bool toFirst = m_toFirst;
    m_stale = false;
    m_toFirst = false;

    QVariantList binds;
    bool empty = false;
    const QString where = buildWhere(binds, &empty);
    const QVariantList key = masterKey();
    if (masterKeyChanged(key))
        toFirst = true;
    m_loadedMasterKey = key;
    m_loadedWithMaster = !key.isEmpty();

    std::vector<Row> rows;
    bool reuse = false;
    if (!empty) {
        if (m_selectHead.isEmpty()) {
            QStringList cols{QStringLiteral("rowid")};
            for (const FieldDef& f : m_fields)
                cols << quoteId(f.name);
            QStringList order;
            for (int c : m_indexCols)
                order << quoteId(m_fields.at(c).name);
            order << QStringLiteral("rowid");
            m_selectHead = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(cols.join(QLatin1Char(',')), quoteId(m_tableName));
            m_selectTail = QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
        }
        // The rest of the select is the same for every scope of the open
        // table: the condition and its values tell the scopes apart.
        if (const std::vector<Row>* kept = keptScope(where, binds)) {
            // The rows shown may be those very rows (a filter switched off
            // and on again): then nothing is copied.
            if (sameRows(m_rows, *kept))
                reuse = true;
            else
                rows = *kept;
        } else {
            const QString sql = m_selectHead + where + m_selectTail;
            // One prepared statement per shape (the values change, the
            // text does not).
            QSqlQuery& q = preparedStatement(m_selects, m_connection, sql);
            for (int i = 0; i < binds.size(); ++i)
                q.bindValue(i, binds.at(i));
            if (!q.exec()) {
                const QString why = q.lastError().text();
                dropStatement(m_selects, m_connection, sql);
                throw DatabaseError(sql + QStringLiteral(": ") + why);
            }
            const int n = m_fields.size();
            while (q.next()) {
                Row r;
                r.rowid = q.value(0).toLongLong();
                r.values.reserve(n);
                for (int i = 0; i < n; ++i)
                    r.values << normalise(q.value(i + 1), m_fields.at(i).type);
                rows.push_back(std::move(r));
            }
            q.finish();
            keepScope(where, binds, rows);
        }
    }
    if (!reuse)
        m_rows = std::move(rows);
    const int count = static_cast<int>(m_rows.size());
    if (count == 0) {
        m_cur = -1;
        m_eof = m_bof = true;
        return;
    }
    if (toFirst || keepIndex < 0) {
        m_cur = 0;
        m_bof = true;
        m_eof = false;
        return;
    }
    int found = -1;
    for (int i = 0; i < count && keepRowid >= 0; ++i)
        if (m_rows[i].rowid == keepRowid) {
            found = i;
            break;
        }
    m_cur = found >= 0 ? found : std::min(keepIndex, count - 1);
    m_eof = m_bof = false;
}

const std::vector<TDataSet::Row>* TSafeTable::keptScope(const QString& where, const QVariantList& binds) const
{
    const quint64 generation = TablesGeneration();
    for (size_t i = 0; i < m_kept.size(); ++i) {
        const KeptScope& k = m_kept[i];
        if (k.generation != generation || k.where != where || !sameBinds(k.binds, binds))
            continue;
        if (i != 0)
            std::rotate(m_kept.begin(), m_kept.begin() + static_cast<long>(i),
                        m_kept.begin() + static_cast<long>(i) + 1);
        return &m_kept.front().rows;
    }
    return nullptr;
}

void TSafeTable::keepScope(const QString& where, const QVariantList& binds, const std::vector<Row>& rows) const
{
    const quint64 generation = TablesGeneration();
    // Scopes read before the last write are of no further use.
    m_kept.erase(std::remove_if(m_kept.begin(), m_kept.end(),
                                [&](const KeptScope& k) { return k.generation != generation; }),
                 m_kept.end());
    if (m_kept.size() >= kKeptScopes)
        m_kept.pop_back();
    m_kept.insert(m_kept.begin(), KeptScope{where, binds, generation, rows});
}

void TSafeTable::beforeMove()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        Post();
}

void TSafeTable::currentRowChanged()
{
    // Details re-scope lazily (on their next use); tell their views now.
    for (TSafeTable* d : std::as_const(m_details)) {
        if (!d->Active())
            continue;
        d->changed();
        d->currentRowChanged();
    }
}

std::optional<QVariantList> TSafeTable::indexKeys(const char* op, const QVariantList& values,
                                                   bool textWhenNotNumber) const
{
    checkActive();
    if (m_indexCols.isEmpty())
        throw DatabaseError(QStringLiteral("Table %1 has no active index").arg(m_tableName));
    if (values.isEmpty() || values.size() > m_indexCols.size())
        throw DatabaseError(QStringLiteral("%1 on %2: %3 values for %4 index fields")
                                .arg(QLatin1String(op))
                                .arg(m_tableName)
                                .arg(values.size())
                                .arg(m_indexCols.size()));
    QVariantList keys;
    for (int i = 0; i < values.size(); ++i) {
        QVariant k;
        if (!keyForField(m_fields.at(m_indexCols.at(i)), values.at(i), &k)) {
            if (!textWhenNotNumber)
                return std::nullopt;
            k = values.at(i).toString();  // a text that is no number sorts after every number
        }
        keys << k;
    }
    return keys;
}

bool TSafeTable::FindKey(const QVariantList& values)
{
    const auto keys = indexKeys("FindKey", values, false);
    if (!keys)
        return false;
    beforeMove();
    ensureLoaded();
    const int r = findRow(m_indexCols.mid(0, keys->size()), *keys);
    if (r < 0)
        return false;
    moveToRow(r);
    return true;
}

void TSafeTable::FindNearest(const QVariantList& values)
{
    const auto found = indexKeys("FindNearest", values, true);
    const QVariantList& keys = *found;
    beforeMove();
    ensureLoaded();
    const int n = static_cast<int>(m_rows.size());
    if (n == 0)
        return;
    int target = n - 1;
    for (int r = 0; r < n; ++r) {
        int cmp = 0;
        for (int i = 0; i < keys.size() && cmp == 0; ++i)
            cmp = compareValues(m_rows[r].values.at(m_indexCols.at(i)), keys.at(i));
        if (cmp >= 0) {
            target = r;
            break;
        }
    }
    moveToRow(target);
}

void TSafeTable::Edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    ensureLoaded();
    if (m_cur < 0) {
        // Editing an empty table starts a new row.
        Append();
        return;
    }
    m_buffer = m_rows[m_cur].values;
    m_state = DataSetState::Edit;
}

void TSafeTable::Append()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        Post();
    ensureLoaded();
    m_buffer = QVariantList();
    for (int i = 0; i < m_fields.size(); ++i)
        m_buffer << QVariant();
    if (m_master) {
        const QVariantList key = masterKey();
        for (int i = 0; i < key.size() && i < m_indexCols.size(); ++i) {
            QVariant v;
            QString err;
            if (convertFieldValue(m_fields.at(m_indexCols.at(i)), key.at(i), &v, &err))
                m_buffer[m_indexCols.at(i)] = v;
        }
    }
    m_state = DataSetState::Insert;
}

void TSafeTable::Cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    m_buffer.clear();
    m_state = DataSetState::Browse;
}

void TSafeTable::Post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    QSqlDatabase db = openDatabase(m_connection);
    QSqlQuery q(db);
    QStringList cols;
    QVariantList binds;
    qint64 rowid = -1;
    QString sql;
    if (m_state == DataSetState::Insert) {
        QStringList marks;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields.at(i).type == FieldType::AutoInc && m_buffer.at(i).isNull())
                continue;
            cols << quoteId(m_fields.at(i).name);
            marks << QStringLiteral("?");
            binds << m_buffer.at(i);
        }
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteId(m_tableName))
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(quoteId(m_tableName), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    } else {
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields.at(i).type == FieldType::AutoInc)
                continue;
            cols << quoteId(m_fields.at(i).name) + QStringLiteral(" = ?");
            binds << m_buffer.at(i);
        }
        rowid = m_rows[m_cur].rowid;
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoteId(m_tableName), cols.join(QLatin1Char(',')));
        binds << rowid;
    }
    if (!q.prepare(sql))
        throw DatabaseError(sql + QStringLiteral(": ") + q.lastError().text());
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec())
        throw DatabaseError(QStringLiteral("Table %1: %2").arg(m_tableName, q.lastError().text()));
    AdvanceTablesGeneration();
    if (rowid < 0)
        rowid = q.lastInsertId().toLongLong();
    m_state = DataSetState::Browse;
    m_buffer.clear();
    // Stay on the written row (the index may have moved it).
    const int keepIndex = m_cur < 0 ? 0 : m_cur;
    m_toFirst = false;
    reload(rowid, keepIndex);
    NotifyTableChanged(m_connection, m_tableName);
    m_stale = false;
    emit afterPost();
    currentRowChanged();
    changed();
}

void TSafeTable::Delete()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        Cancel();
    ensureLoaded();
    if (m_cur < 0)
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset (%1)").arg(m_tableName));
    const qint64 rowid = m_rows[m_cur].rowid;
    const int index = m_cur;
    QSqlDatabase db = openDatabase(m_connection);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteId(m_tableName)));
    q.addBindValue(rowid);
    if (!q.exec())
        throw DatabaseError(QStringLiteral("Table %1: %2").arg(m_tableName, q.lastError().text()));
    AdvanceTablesGeneration();
    // Stay at the same position: the row after the deleted one.
    m_toFirst = false;
    reload(-1, index);
    NotifyTableChanged(m_connection, m_tableName);
    m_stale = false;
    emit afterDelete();
    currentRowChanged();
    changed();
}

QString TSafeTable::ScopeSqlCondition() const
{
    checkActive();
    QVariantList binds;
    bool empty = false;
    QString where = buildWhere(binds, &empty);
    if (empty)
        return QStringLiteral("0");
    QSqlDatabase db = openDatabase(m_connection);
    QSqlDriver* driver = db.driver();
    QString out;
    int b = 0;
    // Replace each '?' (outside quoted names) with its literal.
    bool inId = false;
    for (const QChar c : where) {
        if (c == QLatin1Char('"'))
            inId = !inId;
        if (c == QLatin1Char('?') && !inId && b < binds.size()) {
            const QVariant& v = binds.at(b++);
            QSqlField f(QStringLiteral("v"), v.metaType());
            f.setValue(v);
            out += driver->formatValue(f);
        } else {
            out += c;
        }
    }
    return out;
}

void TSafeTable::NotifyTableChanged(const QString& connectionName, const QString& tableName)
{
    AdvanceTablesGeneration();
    for (TSafeTable* t : allTables()) {
        if (!t->Active() || t->m_connection != connectionName ||
            t->m_tableName.compare(tableName, Qt::CaseInsensitive) != 0)
            continue;
        if (t->m_state == DataSetState::Edit || t->m_state == DataSetState::Insert)
            continue;
        t->m_stale = true;
        t->changed();
    }
}

// ---------------------------------------------------------------------------
// TQuery

TQuery::TQuery(QObject* parent) : TDataSet(parent) { allQueries().append(this); }

TQuery::~TQuery()
{
    m_prepared.clear();
    allQueries().removeAll(this);
}

void TQuery::Open()
{
    if (Active())
        return;
    run(true, nullptr);
}

void TQuery::Open(const QString& sql, const QVariantList& params)
{
    Close();
    m_sql = QStringList{sql};
    m_params = params;
    Open();
}

int TQuery::ExecSQL()
{
    int affected = 0;
    run(false, &affected);
    return affected;
}

int TQuery::ExecSQL(const QString& sql, const QVariantList& params)
{
    Close();
    m_sql = QStringList{sql};
    m_params = params;
    return ExecSQL();
}

void TQuery::setFieldValue(int, const QVariant&)
{
    throw DatabaseError(QStringLiteral("The fields of a query cannot be modified (%1)").arg(objectName()));
}

void TQuery::run(bool select, int* affected)
{
    const QString sql = SQLText().trimmed();
    if (sql.isEmpty())
        throw DatabaseError(QStringLiteral("No SQL statement (%1)").arg(objectName()));
    // A select run before with the same values on unchanged tables.
    const bool repeatable = select && repeatableSelect(sql);
    if (repeatable) {
        std::vector<KeptResult>& kept = keptResults();
        const quint64 generation = TablesGeneration();
        for (size_t i = 0; i < kept.size(); ++i) {
            const KeptResult& k = kept[i];
            if (k.generation != generation || k.connection != m_connection || k.sql != sql
                || !sameBinds(k.params, m_params))
                continue;
            setFields(k.fields);
            m_rows = k.rows;
            m_state = DataSetState::Browse;
            m_cur = m_rows.empty() ? -1 : 0;
            m_bof = true;
            m_eof = m_rows.empty();
            if (i != 0)
                std::rotate(kept.begin(), kept.begin() + static_cast<long>(i), kept.begin() + static_cast<long>(i) + 1);
            emit afterOpen();
            changed();
            scrolled();
            return;
        }
    }
    // A statement run before is not prepared again; one that was run with
    // more values than given now is (no value of the earlier run may stand
    // in for a missing one).
    QSqlQuery* kept = &preparedStatement(m_prepared, m_connection, sql);
    if (kept->boundValues().size() > m_params.size()) {
        dropStatement(m_prepared, m_connection, sql);
        kept = &preparedStatement(m_prepared, m_connection, sql);
    }
    QSqlQuery& q = *kept;
    for (int i = 0; i < m_params.size(); ++i)
        q.bindValue(i, m_params.at(i));
    if (!q.exec()) {
        const QString why = q.lastError().text();
        dropStatement(m_prepared, m_connection, sql);
        throw DatabaseError(sql + QStringLiteral(": ") + why);
    }
    if (!select || !q.isSelect()) {
        if (affected)
            *affected = q.numRowsAffected();
        q.finish();
        AdvanceTablesGeneration();
        // Tables of this connection re-read what the statement changed.
        for (TSafeTable* t : allTables())
            if (t->ConnectionName() == m_connection && t->Active())
                TSafeTable::NotifyTableChanged(m_connection, t->TableName());
        if (select)
            throw DatabaseError(QStringLiteral("The statement returns no rows: %1").arg(sql));
        return;
    }
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    std::vector<Row> rows;
    while (q.next()) {
        Row r;
        r.values.reserve(n);
        for (int i = 0; i < n; ++i) {
            QVariant v = q.value(i);
            if (!v.isValid() || v.isNull()) {
                v = QVariant();
            } else {
                switch (v.metaType().id()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                    v = QVariant::fromValue<qlonglong>(v.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    v = QVariant(v.toDouble());
                    break;
                default:
                    v = QVariant(v.toString());
                    break;
                }
            }
            r.values << v;
        }
        rows.push_back(std::move(r));
    }
    q.finish();
    // Field types from the values (SQLite types values, not columns).
    QList<FieldDef> fields;
    for (int i = 0; i < n; ++i) {
        FieldDef f{rec.fieldName(i), FieldType::Float, 0};
        for (const Row& r : rows) {
            const QVariant& v = r.values.at(i);
            if (v.isNull())
                continue;
            if (v.metaType().id() == QMetaType::QString)
                f.type = FieldType::String;
            else if (v.metaType().id() == QMetaType::LongLong)
                f.type = FieldType::Integer;
            break;
        }
        fields << f;
    }
    // A "select distinct" without an order comes back in ascending order.
    static const QRegularExpression distinctRe(QStringLiteral("^\\s*select\\s+distinct\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression orderRe(QStringLiteral("\\border\\s+by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (distinctRe.match(sql).hasMatch() && !orderRe.match(sql).hasMatch())
        std::stable_sort(rows.begin(), rows.end(), [n](const Row& a, const Row& b) {
            for (int i = 0; i < n; ++i) {
                const int c = compareValues(a.values.at(i), b.values.at(i));
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    if (repeatable) {
        std::vector<KeptResult>& results = keptResults();
        const quint64 generation = TablesGeneration();
        results.erase(std::remove_if(results.begin(), results.end(),
                                  [&](const KeptResult& k) { return k.generation != generation; }),
                   results.end());
        if (results.size() >= kKeptResults)
            results.pop_back();
        results.insert(results.begin(), KeptResult{m_connection, sql, m_params, generation, fields, rows});
    }
    setFields(fields);
    m_rows = std::move(rows);
    m_state = DataSetState::Browse;
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    emit afterOpen();
    changed();
    scrolled();
}
