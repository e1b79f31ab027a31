// Google Benchmark programs of figures 1-4 and 8: parsers, the task table, one presentation, the
// store's queries.
#include "BenchData.h"
#include "BenchStore.h"

#include "EventDashboard/ui/EventDashboardDlg.h"
#include "EventDashboard/catalogue/EventTypeCatalogue.h"
#include "EventStore.h"
#include "resources/EventDashResources.h"
#include "TarnelGUIToolkit/TableWidget.h"
#include "Trelvon/BARecords.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <simdjson.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeWidget>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

using namespace bench;

// ---- Figures 1 and 2: parsers against a plain RapidJSON DOM parse of the same text ------------

const std::string& taskAnswer20k()
{
    static const std::string text = byTaskAnswer(20000, firstTypes(10));
    return text;
}
const std::string& timeAnswer31x34()
{
    static const std::string text = byTimeAnswer(fixedDates(31), allEventTypes());
    return text;
}
const std::string& typeAnswer34()
{
    static const std::string text = byEventTypeAnswer(allEventTypes());
    return text;
}

void domParse(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.HasParseError());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

template <class Record> void recordParse(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        Record record;
        record.Parse(text);
        benchmark::DoNotOptimize(record);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_F1_ParseByTask(benchmark::State& s)
{
    recordParse<Trelvon::BAResultByTask>(s, taskAnswer20k());
}
void BM_F1_DomByTask(benchmark::State& s)
{
    domParse(s, taskAnswer20k());
}
void BM_F2_ParseByTime(benchmark::State& s)
{
    recordParse<Trelvon::BAResultByTime>(s, timeAnswer31x34());
}
void BM_F2_DomByTime(benchmark::State& s)
{
    domParse(s, timeAnswer31x34());
}
void BM_F2_ParseByEventType(benchmark::State& s)
{
    recordParse<Trelvon::BAResultByEventType>(s, typeAnswer34());
}
void BM_F2_DomByEventType(benchmark::State& s)
{
    domParse(s, typeAnswer34());
}

BENCHMARK(BM_F1_ParseByTask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_F1_DomByTask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_F2_ParseByTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_F2_DomByTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_F2_ParseByEventType)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_F2_DomByEventType)->Unit(benchmark::kMicrosecond);

// ---- Figure 3: 100 000 task rows and the first paint --------------------------------------------

struct RowTexts
{
    QString name, sum, type;
};
const std::vector<RowTexts>& tableRows()
{
    static const std::vector<RowTexts> rows = [] {
        std::vector<RowTexts> r;
        Lcg rng(7);
        const auto& types = allEventTypes();
        for (int i = 0; i < 100000; ++i)
            r.push_back(
                {QStringLiteral("Camera %1").arg(i + 1, 6, 10, QLatin1Char('0')),
                 QString::number(rng.below(100000)),
                 QString::fromStdString(types[rng.below(static_cast<uint32_t>(types.size()))])});
        return r;
    }();
    return rows;
}

void BM_F3_CTableWidget(benchmark::State& state)
{
    const auto& rows = tableRows();
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<TarnelGUIToolkit::CTableWidget>();
        table->SetHeaderLabels(
            {QStringLiteral("Task"), QStringLiteral("Count"), QStringLiteral("Type")});
        table->resize(800, 600);
        table->show();
        QApplication::processEvents();
        state.ResumeTiming();
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            table->AddBottomLevelItem();
            table->SetText(i, 0, rows[static_cast<size_t>(i)].name);
            table->SetText(i, 1, rows[static_cast<size_t>(i)].sum);
            table->SetText(i, 2, rows[static_cast<size_t>(i)].type);
        }
        QApplication::processEvents();
        table->repaint();
        state.PauseTiming();
        table.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_F3_QTreeWidget(benchmark::State& state)
{
    const auto& rows = tableRows();
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<QTreeWidget>();
        tree->setColumnCount(3);
        tree->setHeaderLabels(
            {QStringLiteral("Task"), QStringLiteral("Count"), QStringLiteral("Type")});
        tree->setRootIsDecorated(false);
        tree->setUniformRowHeights(true);
        tree->resize(800, 600);
        tree->show();
        QApplication::processEvents();
        state.ResumeTiming();
        for (const RowTexts& row : rows) {
            auto* item = new QTreeWidgetItem;
            tree->addTopLevelItem(item);
            item->setText(0, row.name);
            item->setText(1, row.sum);
            item->setText(2, row.type);
        }
        QApplication::processEvents();
        tree->repaint();
        state.PauseTiming();
        tree.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_F3_CTableWidget)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_F3_QTreeWidget)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Figure 4: one search result presented (31 days x 15 lines, 15 bars, 1 000 tasks) ----------

struct SearchAnswers
{
    std::string byTime, byType, byTask;
    SetupParameters param;
};
// Answers of one search; `variant` gives other counts and other task names, so that no text the
// view measured for one result is the next one's.
SearchAnswers makeSearchAnswers(int variant)
{
    SearchAnswers s;
    const auto types = firstTypes(15);
    std::vector<std::string> dates;
    for (int i = 30; i >= 0; --i)
        dates.push_back(
            QDate::currentDate().addDays(-i).toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    const auto seed = static_cast<uint64_t>(variant);
    s.byTime = byTimeAnswer(dates, types, 2 + 3 * seed);
    s.byType = byEventTypeAnswer(types, 3 + 3 * seed);
    s.byTask = byTaskAnswer(1000, types, 1 + 3 * seed, 1 + 1000 * variant);
    s.param.EventTypes = listString(types);
    s.param.Is7days = false;
    s.param.IsHalfHour = true;
    return s;
}
const SearchAnswers& searchAnswers()
{
    static const SearchAnswers a = makeSearchAnswers(0);
    return a;
}

// The results of one search as the manager hands them over.
struct ParsedResult
{
    EventDashboard::SearchResults results;
    SetupParameters param;
};
ParsedResult parsedResult(const SearchAnswers& a)
{
    return {EventDashboard::CDashboardModel::resultsOf(Trelvon::BAResultByTime(a.byTime),
                                                       Trelvon::BAResultByEventType(a.byType),
                                                       Trelvon::BAResultByTask(a.byTask)),
            a.param};
}

// One presentation per iteration, each of a result the view has not shown before (a fresh
// result as a search gives, with its own counts and task names); the results are parsed before
// the timing.
void BM_F4_Present(benchmark::State& state)
{
    constexpr int kResults = 64;
    std::vector<ParsedResult> results;
    results.reserve(kResults);
    for (int i = 0; i < kResults; ++i) {
        results.push_back(parsedResult(makeSearchAnswers(i + 1)));
    }
    EventDashboard::CEventDashboardDlg view;
    view.resize(1920, 1077);
    view.show();
    QApplication::processEvents();
    const int mode = static_cast<int>(state.range(0));
    size_t next = 0;
    for (auto _ : state) {
        if (next == results.size()) {
            state.PauseTiming();
            // More iterations than results: the rest reuse them, read again from fresh answers.
            for (int i = 0; i < kResults; ++i) {
                results[static_cast<size_t>(i)] = parsedResult(makeSearchAnswers(
                    kResults + 1 + i + static_cast<int>(state.iterations())));
            }
            next = 0;
            state.ResumeTiming();
        }
        const ParsedResult& r = results[next++];
        view.presentResults(r.results, r.param);
        // 0: the view's own work only; 1: and everything it posted (layouts, the charts, the
        // paint of what changed).
        if (mode >= 1)
            QApplication::processEvents();
    }
}

// The paint floor: the marks that presenting one result draws (15 lines x 30 segments at 2 px
// anti-aliased, 465 point markers, grid, 79 labels, 15 bars, the 34 visible table rows) painted
// into an image of the view's size with the primitives the charts use (straight lines as separate
// segments with square caps, markers filled without a pen), the application's font and the texts
// a user reads (event type names through the installed translation). Nothing can present a full
// result faster.
void BM_PaintFloor(benchmark::State& state)
{
    QImage image(1920, 1077, QImage::Format_ARGB32_Premultiplied);
    QFont font = QApplication::font();
    font.setPixelSize(12);
    const QRectF bars(60, 120, 1800, 300);
    const QRectF lines(60, 480, 1800, 300);
    const auto& keys = allEventTypes();
    QStringList names;
    for (const std::string& key : keys)
        names << EventDashboard::getEventTypeName(QString::fromStdString(key));
    for (auto _ : state) {
        image.fill(QColor(0x1B, 0x1F, 0x27));
        QPainter p(&image);
        p.setFont(font);
        p.setPen(QColor(255, 255, 255, 26));
        for (const QRectF& plot : {bars, lines}) {
            for (int g = 0; g <= 5; ++g)
                p.drawLine(QPointF(plot.left(), plot.top() + g * plot.height() / 5),
                           QPointF(plot.right(), plot.top() + g * plot.height() / 5));
        }
        p.setPen(QColor(0xC5, 0xCA, 0xD3));
        int labels = 0;
        for (int i = 0; i < 15; ++i, ++labels)
            p.drawText(QPointF(bars.left() + i * 120, bars.bottom() + 16), names.at(i));
        for (int i = 0; i < 31; ++i, ++labels)
            p.drawText(QPointF(lines.left() + i * 58, lines.bottom() + 16),
                       QStringLiteral("12-%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        for (int i = 0; i < 12; ++i, ++labels)
            p.drawText(QPointF(8, (i < 6 ? bars : lines).top() + (i % 6) * 60),
                       QString::number(i * 250));
        for (int i = 0; labels < 79; ++i, ++labels)
            p.drawText(QPointF(60 + (i % 7) * 260, 820 + (i / 7) * 14), names.at(i % 15));
        for (int i = 0; i < 15; ++i)
            p.fillRect(QRectF(bars.left() + i * 120 + 30, bars.bottom() - 20 * i - 10, 60,
                              20 * i + 10),
                       QColor::fromHsv(i * 24, 160, 240));
        p.setRenderHint(QPainter::Antialiasing);
        for (int s = 0; s < 15; ++s) {
            const QColor colour = QColor::fromHsv(s * 24, 160, 240);
            p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            QVector<QPointF> points;
            for (int d = 0; d < 31; ++d)
                points << QPointF(lines.left() + d * 58,
                                  lines.bottom() - 30 - s * 15 - 20 * std::sin(d * 0.7 + s));
            QVector<QLineF> segments;
            for (int i = 0; i + 1 < points.size(); ++i)
                segments.append(QLineF(points.at(i), points.at(i + 1)));
            p.drawLines(segments);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            for (const QPointF& point : points)
                p.drawEllipse(point, 3.5, 3.5);
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(0xC5, 0xCA, 0xD3));
        for (int r = 0; r < 34; ++r) {
            const double y = 300 + r * 22;
            p.drawText(QPointF(60, y), QStringLiteral("Camera %1").arg(r + 1, 6, 10, QLatin1Char('0')));
            p.drawText(QPointF(900, y), QString::number(r * 17));
            p.drawText(QPointF(1400, y), names.at(r % 15));
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_F4_ParseThree(benchmark::State& state)
{
    const SearchAnswers& a = searchAnswers();
    for (auto _ : state) {
        Trelvon::BAResultByTime byTime(a.byTime);
        Trelvon::BAResultByEventType byType(a.byType);
        Trelvon::BAResultByTask byTask(a.byTask);
        benchmark::DoNotOptimize(byTime);
        benchmark::DoNotOptimize(byType);
        benchmark::DoNotOptimize(byTask);
    }
}

BENCHMARK(BM_F4_Present)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);
BENCHMARK(BM_PaintFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_F4_ParseThree)->Unit(benchmark::kMillisecond);

// ---- Figure 11: a 100 000-task answer into the product's record vs simdjson into a flat vector ---

const std::string& taskAnswer100k()
{
    static const std::string text = byTaskAnswer(100000, firstTypes(10));
    return text;
}

void BM_F11_ParseByTask100k(benchmark::State& s)
{
    recordParse<Trelvon::BAResultByTask>(s, taskAnswer100k());
}

// The least a reader can do: simdjson On-Demand over the same text (padded once, outside the
// timing), every count into one flat vector of (type, count) with the type a view into the
// parser's buffer, one (id, name, first count) row per task.
void BM_F11_SimdjsonFlat100k(benchmark::State& state)
{
    namespace od = simdjson::ondemand;
    const simdjson::padded_string text(taskAnswer100k());
    struct Count
    {
        std::string_view type;
        int64_t count;
    };
    struct Task
    {
        std::string_view id, name;
        size_t firstCount;
    };
    od::parser parser;
    for (auto _ : state) {
        std::vector<Task> tasks;
        std::vector<Count> counts;
        od::document doc = parser.iterate(text);
        for (auto task : doc["CountByTaskResult"]["results"]) {
            Task t{task["taskID"].get_string().value(), task["taskName"].get_string().value(),
                   counts.size()};
            for (auto entry : task["eventCount"])
                counts.push_back(
                    {entry["eventType"].get_string().value(), entry["count"].get_int64().value()});
            tasks.push_back(t);
        }
        benchmark::DoNotOptimize(tasks.data());
        benchmark::DoNotOptimize(counts.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_F11_ParseByTask100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_F11_SimdjsonFlat100k)->Unit(benchmark::kMillisecond);

// clang-format off
// ---- Figure 8: the simulator's three count queries over 5 000 000 events ------------------------
// clang-format on

std::string storePath(int64_t events)
{
    const char* dir = std::getenv("EVENTDASH_BENCH_DATA");
    const std::string name =
        events == 5000000 ? "events-5m.db" : "events-" + std::to_string(events) + ".db";
    return std::string(dir && *dir ? dir : ".") + "/" + name;
}

constexpr int kStoreDays = 31;
constexpr int64_t kFigureEvents = 5000000;

// The store of `events` events over 31 days (1 000 tasks, 34 types), built once per size.
devicesim::EventStore* bigStore(int64_t events = kFigureEvents)
{
    static std::map<int64_t, std::unique_ptr<devicesim::EventStore>> stores;
    auto& store = stores[events];
    if (!store) {
        StoreSpec spec;
        spec.events = events;
        spec.tasks = 1000;
        spec.types = allEventTypes();
        spec.start = fixedDayStart(0);
        spec.end = fixedDayStart(kStoreDays) - 1;
        std::string error;
        auto s = std::make_unique<devicesim::EventStore>();
        if (!ensureStore(storePath(events), spec, &error) || !s->open(storePath(events), &error)) {
            std::fprintf(stderr, "bench: no store of %lld events: %s\n",
                         static_cast<long long>(events), error.c_str());
            return nullptr;
        }
        store = std::move(s);
    }
    return store.get();
}

bool threeQueries(devicesim::EventStore* store, int64_t start, int64_t end, std::string* error)
{
    std::vector<devicesim::DayBucket> days;
    devicesim::TypeCounts types;
    std::vector<devicesim::TaskCounts> tasks;
    const bool ok = store->countByTime(start, end, days, error) &&
                    store->countByEventType(start, end, types, error) &&
                    store->countByTask(start, end, tasks, error);
    benchmark::DoNotOptimize(tasks);
    return ok;
}

void BM_F8_ThreeQueries(benchmark::State& state)
{
    devicesim::EventStore* store = bigStore();
    if (!store) {
        state.SkipWithError("no store");
        return;
    }
    const int64_t start = fixedDayStart(0), end = fixedDayStart(kStoreDays) - 1;
    for (auto _ : state) {
        std::string error;
        if (!threeQueries(store, start, end, &error))
            state.SkipWithError(error.c_str());
    }
}

double countScanMs(int64_t events)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(storePath(events).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const double t0 = nowMs();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM events", -1, &st, nullptr);
    sqlite3_step(st);
    benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    const double ms = nowMs() - t0;
    sqlite3_close(db);
    return ms;
}

void BM_F8_CountScan(benchmark::State& state)
{
    if (!bigStore()) {
        state.SkipWithError("no store");
        return;
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(storePath(kFigureEvents).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM events", -1, &st, nullptr);
        sqlite3_step(st);
        benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

BENCHMARK(BM_F8_ThreeQueries)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_F8_CountScan)->Unit(benchmark::kMillisecond)->Iterations(3);

// The curve of figure 8 over the store's size, for the whole 31 days (cut 0) and for a period whose
// ends cut two days at noon (cut 1, counted from the events there). The counter "per_count_scan" is
// the ratio to the count scan of the same store.
void BM_F8_Size(benchmark::State& state)
{
    const int64_t events = state.range(0);
    devicesim::EventStore* store = bigStore(events);
    if (!store) {
        state.SkipWithError("no store");
        return;
    }
    const int64_t noon = state.range(1) ? 12 * 3600 : 0;
    const int64_t start = fixedDayStart(0) + noon, end = fixedDayStart(kStoreDays) - 1 - noon;
    double total = 0;
    for (auto _ : state) {
        const double t0 = nowMs();
        std::string error;
        if (!threeQueries(store, start, end, &error))
            state.SkipWithError(error.c_str());
        total += nowMs() - t0;
    }
    const double scan = countScanMs(events);
    state.counters["per_count_scan"] =
        scan > 0 ? total / static_cast<double>(state.iterations()) / scan : 0;
}

BENCHMARK(BM_F8_Size)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{1000000, 2000000, 5000000}, {0, 1}})
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dataDir;
    qputenv("EVENTDASH_DATA_DIR", dataDir.path().toLocal8Bit());
    QApplication app(argc, argv);
    EventDashResources::ensureRegistered();
    // The texts a user reads, as the client installs them (the English file of the resources).
    QTranslator translator;
    if (translator.load(QStringLiteral(":/i18n/eventdash_en.qm")))
        QCoreApplication::installTranslator(&translator);
    else
        std::fprintf(stderr, "bench: no English texts; the paint floor lays out keys\n");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
