#pragma once
// Fitted polynomials kept for the next rating.
//
// A fit reads rating points from the tables and works them into
// coefficients through the refrigerant's property tables and the rating
// inputs. FitCache keeps its result under a FitKey made of everything the fit
// reads besides the tables (numbers bit for bit, texts as they stand), for as
// long as no table is written (TablesGeneration: every write through the data
// sets, and the notice after a write through data maintenance or an import,
// drops every kept fit). A fit found there gives the very coefficients it
// gave when it was worked out.
#include "engine/data/safetable.h"
#include "engine/properties/refprops.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstring>
#include <type_traits>

class FitKey {
public:
    FitKey& add(double v) { return raw(&v, sizeof v); }
    FitKey& add(int v) { return raw(&v, sizeof v); }
    FitKey& add(bool v) { return add(v ? 1 : 0); }
    FitKey& add(const QString& text)
    {
        add(static_cast<int>(text.size()));
        return raw(text.constData(), sizeof(QChar) * static_cast<size_t>(text.size()));
    }
    // The open property tables: which refrigerant, where from, with which
    // columns, and the very table set.
    FitKey& addPropertyTables(const PropertyResults& props)
    {
        static_assert(std::is_trivially_copyable_v<PropertyColumnOffsets>);
        add(props.OpenTableNo).add(props.TableDir);
        raw(&props.Offsets, sizeof props.Offsets);
        const void* tables = props.Tables.get();
        return raw(&tables, sizeof tables);
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    FitKey& raw(const void* p, size_t n)
    {
        m_bytes.append(static_cast<const char*>(p), static_cast<qsizetype>(n));
        return *this;
    }
    QByteArray m_bytes;
};

template <typename Value>
class FitCache {
public:
    // The value kept under `key`, nullptr when there is none (or a table was
    // written since).
    const Value* find(const FitKey& key)
    {
        dropWhenWritten();
        const auto it = m_values.constFind(key.bytes());
        return it == m_values.constEnd() ? nullptr : &it.value();
    }
    void store(const FitKey& key, const Value& value)
    {
        dropWhenWritten();
        if (m_values.size() >= kMaxKept)
            m_values.clear();
        m_values.insert(key.bytes(), value);
    }
    void clear() { m_values.clear(); }

private:
    static constexpr qsizetype kMaxKept = 512;
    void dropWhenWritten()
    {
        const quint64 g = TablesGeneration();
        if (g != m_generation) {
            m_values.clear();
            m_generation = g;
        }
    }
    QHash<QByteArray, Value> m_values;
    quint64 m_generation = 0;
};
