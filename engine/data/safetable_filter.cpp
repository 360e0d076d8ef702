/*
 * Turns a filter text (comparisons of a field with a value, joined by and, or, not and
 * parentheses) into an SQL condition with "?" placeholders, appending each compared value to a
 * bind list in the order its placeholder appears. parseFilter builds one FilterParser per text;
 * parse first splits the whole text into tokens, then descends through orExpr, andExpr and
 * primary, so "and" groups tighter than "or". Field names are matched case-insensitively against
 * the given definitions and written out through quoteId as the definitions spell them. Any syntax
 * or lookup error throws a DatabaseError that quotes the text.
 */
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

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace safetable_support {
namespace {

// ---------------------------------------------------------------------------
// Filter expressions: comparisons joined by and / or, with parentheses.

struct Token {
    enum Kind { Ident, Number, Text, Op, LParen, RParen, End } kind = End;
    QString text;
};

class FilterParser {
public:
    FilterParser(const QString& text, const QList<FieldDef>& fields) : m_text(text), m_fields(fields) {}

    // A blank text gives an empty string and adds no binds. Otherwise the whole token list must be
    // used up, so "a = 1 b" fails at "b". Binds are appended to the caller's list, which is not
    // cleared first.
    QString parse(QVariantList& binds)
    {
        tokenize();
        m_pos = 0;
        m_binds = &binds;
        if (peek().kind == Token::End)
            return QString();
        const QString sql = orExpr();
        if (peek().kind != Token::End)
            fail(QStringLiteral("unexpected ") + quotedText(peek().text, QLatin1Char('"')));
        return sql;
    }

private:
    [[noreturn]] void fail(const QString& why) const
    {
        // The expression may hold values of the tables: quoted short.
        throw DatabaseError(QStringLiteral("Filter expression \"%1\": %2").arg(quotedDetail(m_text), why));
    }

    // Each token is built before any parsing starts. The closing End token lets peek and the
    // checks in primary stop on a kind rather than on an index.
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
                static const QRegularExpression num(QStringLiteral("[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
                const auto m =
                    num.match(s, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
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

    // Each operand comes from andExpr, so "a=1 or b=2 and c=3" becomes "a = ? OR b = ? AND c = ?".
    // SQL groups that text the same way.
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
        // The level stays open for the whole nested call and closes when it returns or throws. A
        // 33rd "(" or "not" inside the others fails.
        explicit Nesting(FilterParser& p) : parser(p)
        {
            if (++parser.m_depth > kMaxDepth)
                parser.fail(QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth));
        }
        ~Nesting() { --parser.m_depth; }
        FilterParser& parser;
    };

    // Reads "not", a parenthesised expression, or a single comparison of a field, an operator and
    // a value. Only a field compared with a value is accepted; a value may not stand first.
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
            fail(QStringLiteral("a field name expected at ") + quotedText(field.text, QLatin1Char('"')));
        // Every definition is scanned, so if two names differ only in case, the last one wins.
        const FieldDef* def = nullptr;
        for (const FieldDef& f : m_fields)
            if (f.name.compare(field.text, Qt::CaseInsensitive) == 0)
                def = &f;
        if (!def)
            fail(QStringLiteral("no field ") + quotedText(field.text, QLatin1Char('"')));
        const Token op = take();
        if (op.kind != Token::Op)
            fail(QStringLiteral("a comparison expected after ") + quotedText(field.text, QLatin1Char('"')));
        const Token value = take();
        QVariant bound;
        // A number compared with a numeric field binds as an integer when it has no fraction ("3"
        // gives 3) and as a double otherwise ("2.5"). Compared with any other field, it binds as
        // the text written.
        if (value.kind == Token::Number) {
            if (isNumericType(def->type)) {
                const auto d = StrToFloat(value.text);
                if (!d)
                    fail(quotedText(value.text, QLatin1Char('"')) + QStringLiteral(" is not a number"));
                const auto i = StrToInt(value.text);
                bound = i ? QVariant::fromValue<qlonglong>(*i) : QVariant(*d);
            } else {
                bound = value.text;  // compared as the text written
            }
        } else if (value.kind == Token::Text) {
            // A quoted '7' compared with a numeric field binds as 7. 'abc' stays text.
            if (isNumericType(def->type)) {
                // A quoted number compared with a number field is a number.
                const auto i = StrToInt(value.text);
                const auto d = StrToFloat(value.text);
                bound = i ? QVariant::fromValue<qlonglong>(*i) : d ? QVariant(*d) : QVariant(value.text);
            } else {
                bound = value.text;
            }
        } else {
            fail(QStringLiteral("a value expected after ") + quotedText(field.text + op.text, QLatin1Char('"')));
        }
        // Comparisons are read left to right, so each value lands at the index of its "?".
        m_binds->append(bound);
        QString sqlOp = op.text;
        if (sqlOp == QLatin1String("<>"))
            sqlOp = QStringLiteral("<>");
        return quoteId(def->name) + QLatin1Char(' ') + sqlOp + QStringLiteral(" ?");
    }

    QString m_text;
    // The parser holds only a reference to the definitions, so they must outlive it. parseFilter
    // keeps both within one call.
    const QList<FieldDef>& m_fields;
    QList<Token> m_tokens;
    int m_pos = 0;
    int m_depth = 0;  // levels of "(" and "not" open
    QVariantList* m_binds = nullptr;
};

}  // namespace

// Returns the condition, or an empty string for a blank filter. The values are appended to binds
// in the order of the placeholders.
QString parseFilter(const QString& text, const QList<FieldDef>& fields, QVariantList& binds)
{
    return FilterParser(text, fields).parse(binds);
}

}  // namespace safetable_support
