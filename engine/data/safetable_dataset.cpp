#include "engine/data/safetable.h"
#include "engine/data/safetable_support.h"

#include "engine/base/messages.h"
#include "engine/base/numbers.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace safetable_support;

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
    const QVariant* v = m_ds->currentField(m_index);
    return !v || !v->isValid() || v->isNull();
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double: return FloatToStr(v.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int: return IntToStr(v.toLongLong());
    default: return v.toString();
    }
}

double TField::AsFloat() const
{
    // Numbers, as the rows hold them, are read in place. A number that is
    // not finite (an infinity the database holds, or a "nan" or "inf" text
    // read as a number) is a damaged field: no calculation can use it.
    if (const QVariant* p = m_ds->currentField(m_index)) {
        const int id = p->typeId();
        if (id == QMetaType::Double) {
            const double d = *static_cast<const double*>(p->constData());
            if (std::isfinite(d)) [[likely]]
                return d;
            throw notFinite(d);
        }
        if (id == QMetaType::LongLong)
            return static_cast<double>(*static_cast<const qlonglong*>(p->constData()));
    }
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (v.metaType().id() == QMetaType::QString) {
        const QString t = v.toString();
        if (t.trimmed().isEmpty())
            return 0.0;
        // (StrToFloat takes no "nan", "inf" or number beyond the range.)
        const auto d = StrToFloat(t);
        if (!d)
            throw ValueError(quotedText(t) + QStringLiteral(" is not a valid floating point value"));
        return *d;
    }
    const double d = v.toDouble();
    if (!std::isfinite(d))
        throw notFinite(d);
    return d;
}

RowValueError TField::notFinite(double value) const
{
    return ValueError(FloatToStr(value) + QStringLiteral(" is not a finite number"));
}

RowValueError TField::ValueError(const QString& why) const
{
    return RowValueError(QStringLiteral("%1 (%2)").arg(why, fieldOfRow()));
}

int TField::AsInteger() const
{
    if (const QVariant* p = m_ds->currentField(m_index); p && p->typeId() == QMetaType::LongLong) {
        const qlonglong x = *static_cast<const qlonglong*>(p->constData());
        if (x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max())
            return static_cast<int>(x);
    }
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    // A value that is no whole number within the range of int (a number
    // beyond it, not finite, or a text that is not a number) is refused.
    auto refuse = [this](const QString& shown) {
        return ValueError(quotedText(shown) + QStringLiteral(" is not a valid integer value"));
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

namespace {

// Tables whose rows have a name: the field of the name, what a row is, and
// the field of its record number (absent from some of these tables).
struct RowNaming {
    QLatin1StringView nameField;
    QLatin1StringView what;
    QLatin1StringView numberField;
};
constexpr RowNaming kRowNamings[] = {
    {QLatin1StringView("ModelName"), QLatin1StringView("model"), QLatin1StringView("ModelNo")},
    {QLatin1StringView("SerialName"), QLatin1StringView("series"), QLatin1StringView("SerialNo")},
    {QLatin1StringView("Ref_Kind"), QLatin1StringView("refrigerant"), QLatin1StringView("Ref_No")},
};

// A value of a row as a message shows it: numbers as they read, a text
// quoted (and shortened when long).
QString shownValue(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double: return FloatToStr(v.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int: return IntToStr(v.toLongLong());
    default: return quotedText(v.toString().trimmed());
    }
}

}  // namespace

QString TField::fieldOfRow() const
{
    return QStringLiteral("field '%1'").arg(FieldName()) + OfRow();
}

QString TField::OfRow() const
{
    QString out = ratingPointOfRow();
    if (out.isEmpty())
        out = rangeVertexOfRow();
    if (!out.isEmpty())
        return out;
    for (const RowNaming& naming : kRowNamings) {
        const int nameIndex = m_ds->FieldIndex(naming.nameField);
        if (nameIndex < 0)
            continue;
        // (Copies: a value read in place may move when the rows are read again.)
        const QString name = nameIndex == m_index ? QString() : m_ds->fieldValue(nameIndex).toString().trimmed();
        const int numberIndex = m_ds->FieldIndex(naming.numberField);
        const QVariant number = numberIndex < 0 || numberIndex == m_index ? QVariant() : m_ds->fieldValue(numberIndex);
        const bool numbered = number.isValid() && !number.isNull();
        if (!name.isEmpty())
            out += QStringLiteral(" of the %1 %2").arg(naming.what, quotedText(name));
        else if (numbered)
            out += QStringLiteral(" of the %1 with").arg(naming.what);
        if (numbered)
            out += (name.isEmpty() ? QStringLiteral(" ") : QStringLiteral(", ")) + naming.numberField +
                   QLatin1Char(' ') + shownValue(number);
        break;
    }
    if (!out.isEmpty())
        return out;
    // A row of a detail table that has no name of its own (a supply of a
    // model) is named by its table and the master row it belongs to.
    if (const auto* table = dynamic_cast<const TSafeTable*>(m_ds); table && table->Master()) {
        const QString master = TField(table->Master(), -1).OfRow();
        if (!master.isEmpty())
            return QStringLiteral(" of a '%1' row").arg(table->TableName()) + master;
    }
    return out;
}

QString TField::valuesOfRow(std::initializer_list<QLatin1StringView> names) const
{
    QStringList shown;
    for (const QLatin1StringView name : names) {
        const int index = m_ds->FieldIndex(name);
        if (index < 0 || index == m_index)
            continue;
        const QVariant v = m_ds->fieldValue(index);
        if (v.isValid() && !v.isNull())
            shown << name + QLatin1Char(' ') + shownValue(v);
    }
    return shown.join(QStringLiteral(", "));
}

QString TField::ratingPointOfRow() const
{
    // The rows of the rating points (table Data, and the fits' queries of
    // it) have no name: a point is named by its temperatures and speed and
    // the refrigerant and series group it belongs to, those of them the row
    // holds (not the field the message is about).
    const auto has = [this](const char* name) { return m_ds->FieldIndex(QLatin1StringView(name)) >= 0; };
    if (!has("TE") || !has("TC") || (!has("REFRI") && !has("CAPACITY") && !has("POWER")))
        return QString();
    QString out = QStringLiteral(" of the rating point");
    if (const QString group = valuesOfRow({QLatin1StringView("REFRI"), QLatin1StringView("Serial_Type")});
        !group.isEmpty())
        out += QStringLiteral(" of ") + group + QLatin1Char(',');
    if (const QString place = valuesOfRow({QLatin1StringView("TE"), QLatin1StringView("TC"), QLatin1StringView("RPM")});
        !place.isEmpty())
        out += QStringLiteral(" at ") + place;
    else if (out.endsWith(QLatin1Char(',')))
        out.chop(1);
    return out;
}

QString TField::rangeVertexOfRow() const
{
    // The rows of the application-range tables (Ref_Range, Ref_Range_2 ..,
    // KJ_Range_00 ..) have no name either: a vertex is named by the
    // refrigerant record, the model (in the KJ tables) and the place in the
    // polygon it holds, and the table, for the same refrigerant has a
    // polygon in each of them.
    const auto has = [this](const char* name) { return m_ds->FieldIndex(QLatin1StringView(name)) >= 0; };
    if (!has("TE") || !has("TC") || !has("Sequence") || !has("Ref_No"))
        return QString();
    QString out = QStringLiteral(" of the application-range vertex");
    if (const QString which =
            valuesOfRow({QLatin1StringView("Ref_No"), QLatin1StringView("ModelName"), QLatin1StringView("Sequence")});
        !which.isEmpty())
        out += QStringLiteral(" of ") + which;
    if (const QString table = m_ds->rowsTable(); !table.isEmpty())
        out += QStringLiteral(" in ") + table;
    return out;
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
    touched();
    m_eof = m_bof = true;
    emit afterClose();
    changed();
}

void TDataSet::failInactive() const
{
    throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset (%1)").arg(objectName()));
}

QVariant TDataSet::fieldValue(int index) const
{
    const QVariant* v = currentField(index);
    return v ? *v : QVariant();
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
    touched();
}

void TDataSet::setFields(const QList<FieldDef>& fields)
{
    m_fields = fields;
    m_namedFields.fill(NamedField{});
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
    const quint64 shown = m_shownVersion;
    ensureLoaded();
    // Already on the first row of rows that stayed as they were: the
    // current row is the same (nobody else need be told).
    const bool stays = m_cur == 0 && !m_rows.empty() && m_shownVersion == shown && m_state == DataSetState::Browse;
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    if (!stays) {
        touched();
        currentRowChanged();
    }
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
    touched();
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
    touched();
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
    // A literal's text stays where it is for the life of the program: a
    // name read before from the same text is the field found then (when the
    // table spells it so; no two fields share a name).
    // (Each text has one slot, chosen by its address.)
    const bool literal = !name.data_ptr().isMutable();
    NamedField* slot = nullptr;
    if (literal) {
        const auto address = reinterpret_cast<quintptr>(name.constData());
        slot = &m_namedFields[(address >> 1) % m_namedFields.size()];
        if (slot->text == name.constData() && m_fields.at(slot->index).name == name)
            return slot->index;
    }
    // The name as the table spells it is found first (field names differ
    // in more than case).
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name == name) {
            if (slot)
                *slot = {name.constData(), i};
            return i;
        }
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
    // One field and one value, the usual case, are taken as they stand.
    const bool single = isSingleFieldName(keyFields) && !isValueList(keyValues);
    const QStringList names = single ? QStringList() : splitFieldList(keyFields);
    const QVariantList values = single ? QVariantList() : asList(keyValues);
    const qsizetype count = single ? 1 : names.size();
    if (count == 0 || (!single && names.size() != values.size()))
        throw DatabaseError(QStringLiteral("Locate: %1 fields for %2 values").arg(names.size()).arg(values.size()));
    QVarLengthArray<int, 4> cols;
    QVarLengthArray<QVariant, 4> keys;
    for (qsizetype i = 0; i < count; ++i) {
        const QString& name = single ? keyFields : names.at(i);
        const int c = FieldIndex(name);
        if (c < 0)
            throw DatabaseError(QStringLiteral("Field '%1' not found (%2)").arg(name, objectName()));
        QVariant k;
        if (!keyForField(m_fields.at(c), single ? keyValues : values.at(i), &k))
            return false;
        cols.append(c);
        keys.append(k);
    }
    beforeMove();
    ensureLoaded();
    const int r = findRow(cols.constData(), keys.constData(), count);
    if (r < 0)
        return false;
    moveToRow(r);
    return true;
}

int TDataSet::findRow(const int* cols, const QVariant* keys, qsizetype count) const
{
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        const QVariantList& row = m_rows[r].values;
        bool match = true;
        for (qsizetype i = 0; i < count && match; ++i)
            match = sameValue(row.at(cols[i]), keys[i]);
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
    touched();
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
