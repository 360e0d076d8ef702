// engine/base: what each series group number means, the guards that keep
// the calculations' message boxes off or send them elsewhere for a while,
// and how a message quotes a text from outside.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/ratingstate.h"
#include "engine/base/seriesgroup.h"

#include <gtest/gtest.h>

#include <stdexcept>

// Every predicate is checked against the group that serialTypeOf should give, so one row pins a
// whole family. For example, 331 falls in group 33, which is fixed-speed KJ. 341 falls in group
// 34, which is KJ but not fixed-speed, so it must count as variable-speed.
TEST(SeriesGroup, EachSeriesFallsInItsGroupAndFamily)
{
    // serialNo is the input. group is the expected serialTypeOf result. The four flags are the
    // expected answers of the group predicates for that group.
    struct Case {
        int serialNo, group;
        bool kj, fixedKj, frequency, storedPoly;
    };
    const Case cases[] = {
        {4, 0, false, false, false, false},    {14, 0, false, false, false, false},
        {15, 0, false, false, false, false},   {16, 0, false, false, false, false},
        {81, 8, false, false, false, false},   {21, 2, false, false, false, false},
        {31, 3, true, true, false, false},     {331, 33, true, true, false, false},
        {341, 34, true, false, false, false},  {351, 35, true, false, false, false},
        {41, 4, false, false, true, false},    {51, 5, false, false, true, false},
        {101, 10, false, false, false, true},  {122, 12, false, false, false, true},
        {131, 13, false, false, false, false}, {151, 15, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Tags each failure with the serial number of its row.
        SCOPED_TRACE(c.serialNo);
        EXPECT_EQ(serialTypeOf(c.serialNo), c.group);
        // The predicates are fed the expected group rather than serialTypeOf's answer, so a wrong
        // mapping fails only the first check and not all six.
        EXPECT_EQ(isKJGroup(c.group), c.kj);
        EXPECT_EQ(isFixedSpeedKJGroup(c.group), c.fixedKj);
        // The KJ family is its fixed-speed and its variable-speed groups.
        EXPECT_EQ(isVariableSpeedKJGroup(c.group), c.kj && !c.fixedKj);
        EXPECT_EQ(isFrequencyScrewGroup(c.group), c.frequency);
        EXPECT_EQ(isStoredPolyGroup(c.group), c.storedPoly);
    }
    // inAny is plain membership. The empty list matches nothing, not even 0.
    EXPECT_TRUE(inAny(5, {1, 4, 5}));
    EXPECT_FALSE(inAny(3, {1, 4, 5}));
    EXPECT_FALSE(inAny(0, {}));
}

TEST(SeriesGroup, ImperialFollowsTheUnitSystem)
{
    // After a reset, UnitSystem is 0 and the units are not imperial. The test resets again at the
    // end because appState is shared by every later test.
    resetAppState();
    EXPECT_FALSE(isImperial());
    appState().UnitSystem = 1;
    EXPECT_TRUE(isImperial());
    resetAppState();
}

// The setting from before comes back however the guarded run ends, nested
// guards included.
TEST(SilentScope, SetsSilentAndRestoresTheEarlierSetting)
{
    // Both earlier settings are run. With 0, the restore has to write back a value that differs
    // from the one the guard set.
    for (int before : {0, 1}) {
        SCOPED_TRACE(before);
        resetRatingState();
        ratingState().SilentMode = before;
        {
            const SilentScope outer;
            EXPECT_EQ(ratingState().SilentMode, 1);
            {
                // The inner guard records 1 and restores 1, so the outer scope stays silent after
                // the inner one ends.
                const SilentScope inner;
                EXPECT_EQ(ratingState().SilentMode, 1);
            }
            EXPECT_EQ(ratingState().SilentMode, 1);
        }
        EXPECT_EQ(ratingState().SilentMode, before);
        // The guard's destructor must restore the setting during stack unwinding too, not only on
        // a normal exit.
        try {
            const SilentScope silent;
            throw std::runtime_error("stopped");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(ratingState().SilentMode, before);
    }
    resetRatingState();
}

TEST(MessageSinkScope, InstallsAndRestoresTheEarlierSink)
{
    // Installed first, so it is the sink from before that every later scope hands back.
    MessageCapture outer;
    QStringList inner;
    // The replacement sink records the text and answers Ok, so no box is needed.
    auto sink = [&inner](const QString& text, MsgKind, const QString&) {
        inner << text;
        return MsgAnswer::Ok;
    };
    {
        const MessageSinkScope scope(sink);
        // A message goes only to the innermost sink. "inside" must reach inner and never reach
        // outer.
        showMessage(QStringLiteral("inside"));
        // The sink from before is at hand, for the messages the scope passes on.
        scope.previous()(QStringLiteral("passed on"), MsgKind::Information, QString());
    }
    // A scope left by an exception must still put the earlier sink back.
    try {
        const MessageSinkScope scope(sink);
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    showMessage(QStringLiteral("after"));
    EXPECT_EQ(inner, QStringList{QStringLiteral("inside")});
    // outer got exactly "passed on" and "after". Nothing shown inside either scope leaked to it,
    // and the sink was restored after the throw.
    EXPECT_EQ(outer.texts(), (QStringList{QStringLiteral("passed on"), QStringLiteral("after")}));
}

TEST(QuotedText, ShortTextsWholeLongOnesByAPrefixAndTheirLength)
{
    // Exactly kQuotedTextChars long, the longest text that is quoted whole.
    const QString forty(kQuotedTextChars, QLatin1Char('a'));
    // Far over the limit, so it is cut to a prefix, followed by "..." and the full length.
    const QString longName = QString(8000, QLatin1Char('R'));
    // A character of two UTF-16 units across the cut stays whole.
    const QString astral =
        QString(kQuotedTextChars - 1, QLatin1Char('b')) + QString::fromUtf8("\U0001F600") + QStringLiteral("tail");
    // mark is the quote character. A null QChar gives no quotes at all, as the last two cases
    // show.
    struct Case {
        QString text;
        QChar mark;
        QString expected;
    } cases[] = {
        {QStringLiteral("R134a"), QLatin1Char('\''), QStringLiteral("'R134a'")},
        {QString(), QLatin1Char('"'), QStringLiteral("\"\"")},
        {forty, QLatin1Char('"'), QLatin1Char('"') + forty + QLatin1Char('"')},
        {longName, QLatin1Char('\''),
         QLatin1Char('\'') + longName.left(kQuotedTextChars) + QStringLiteral("...' (8000 characters)")},
        {longName, QChar(), longName.left(kQuotedTextChars) + QStringLiteral("... (8000 characters)")},
        {astral, QChar(), astral.left(kQuotedTextChars - 1) + QStringLiteral("... (%1 characters)").arg(astral.size())},
    };
    for (const Case& c : cases) {
        // Only the first 50 characters go into the trace, so the 8000-character case keeps the
        // failure output short.
        SCOPED_TRACE(c.text.left(50).toStdString());
        EXPECT_EQ(quotedText(c.text, c.mark), c.expected);
    }
    // The Chinese variant uses corner brackets and puts its length note inside them, after the cut
    // text.
    EXPECT_EQ(quotedTextZh(QStringLiteral("R22")), QStringLiteral("「R22」"));
    EXPECT_EQ(quotedTextZh(longName),
              QStringLiteral("「") + longName.left(kQuotedTextChars) + QStringLiteral("...」（共 8000 個字元）"));
    // A reason is kept whole up to a longer length, and cut alike.
    const QString reason = QStringLiteral("Namespace prefix '") + longName + QStringLiteral("' not declared");
    // A reason exactly kQuotedDetailChars long comes back unchanged, with no marks added.
    EXPECT_EQ(quotedDetail(reason.left(kQuotedDetailChars)), reason.left(kQuotedDetailChars));
    EXPECT_EQ(quotedDetail(reason),
              reason.left(kQuotedDetailChars) + QStringLiteral("... (%1 characters)").arg(reason.size()));
}
