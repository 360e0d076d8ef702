// The XML of an .xlsx part as the workbook link reads it: the pass that
// checks a part before the parser reads it, and the parser after it, on
// parts of 8 MB of tags with more or fewer attributes and namespace
// declarations in force, up to the limits of shell/workbook/xlsxpackage.h.
// The time per byte should grow little from the shortest tags to the
// longest the limits let through; a tag over a limit is refused at once.
#include "shell/workbook/xlsxpackage.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kPartBytes = qsizetype(8) << 20;

// ` p:a0="" p:a1="" ...`: n attributes, with a prefix when one is given.
QByteArray attributes(int n, const QByteArray& prefix = {})
{
    QByteArray a;
    for (int i = 0; i < n; ++i)
        a += ' ' + prefix + 'a' + QByteArray::number(i) + "=\"\"";
    return a;
}

// A part of about kPartBytes: `open`, as many copies of `tag` as fit, `close`.
QByteArray part(const QByteArray& open, const QByteArray& tag, const QByteArray& close)
{
    return open + tag.repeated((kPartBytes - open.size() - close.size()) / tag.size()) + close;
}

// Reads the part to its end; the state fails when it is refused.
void readPart(benchmark::State& state, const QByteArray& xml)
{
    for (auto _ : state) {
        XlsxXmlReader rd(xml);
        while (!rd.atEnd())
            rd.next();
        if (rd.hasError()) {
            state.SkipWithError(rd.errorString().toStdString().c_str());
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * xml.size());
}

// Tags of state.range(0) attributes.
void BM_ReadTagsOfAttributes(benchmark::State& state)
{
    readPart(state, part("<r>", "<x" + attributes(int(state.range(0))) + "/>", "</r>"));
}
BENCHMARK(BM_ReadTagsOfAttributes)->Arg(4)->Arg(16)->Arg(64)->Arg(kXlsxMaxTagAttributes)->Unit(benchmark::kMillisecond);

// Tags of 64 prefixed attributes inside 16 elements that declare
// state.range(0) / 16 namespaces each.
void BM_ReadTagsInNamespaces(benchmark::State& state)
{
    const int each = int(state.range(0)) / 16;
    QByteArray open = "<r xmlns:p=\"u\">", close = "</r>";
    for (int level = 0; level < 16; ++level) {
        open += "<e";
        for (int k = 0; k < each; ++k)
            open += " xmlns:q" + QByteArray::number(level) + '_' + QByteArray::number(k) + "=\"u\"";
        open += '>';
        close.prepend("</e>");
    }
    readPart(state, part(open, "<x" + attributes(64, "p:") + "/>", close));
}
BENCHMARK(BM_ReadTagsInNamespaces)->Arg(16)->Arg(kXlsxMaxXmlNamespaces - 16)->Unit(benchmark::kMillisecond);

// The pass alone, on the part of the longest tags it lets through.
void BM_CheckPart(benchmark::State& state)
{
    const QByteArray xml = part("<r>", "<x" + attributes(kXlsxMaxTagAttributes) + "/>", "</r>");
    for (auto _ : state)
        benchmark::DoNotOptimize(xlsxXmlRefusal(xml));
    state.SetBytesProcessed(state.iterations() * xml.size());
}
BENCHMARK(BM_CheckPart)->Unit(benchmark::kMillisecond);

// A cell of 100,000 attributes, which the parser alone takes half a minute
// over, and a document type whose entity is used 330,000 times, which it
// expands to gigabytes: refused by the pass.
void BM_RefuseHostileParts(benchmark::State& state)
{
    const QByteArray xml = state.range(0) == 0 ? "<c" + attributes(100000) + "/>"
                                               : "<!DOCTYPE q [<!ENTITY a \"" + QByteArray(4000, 'A') + "\">]><v>" +
                                                     QByteArray("&a;").repeated(330000) + "</v>";
    for (auto _ : state) {
        XlsxXmlReader rd(xml);
        benchmark::DoNotOptimize(rd.next());
        if (!rd.hasError()) {
            state.SkipWithError("not refused");
            return;
        }
    }
}
BENCHMARK(BM_RefuseHostileParts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
