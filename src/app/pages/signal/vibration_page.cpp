// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/signal/vibration_page.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "acoustics/signal_input.h"
#include "acoustics/sound_file_settings.h"
#include "acoustics/vibration_recorder.h"
#include "app/dialogs/batch_progress.h"
#include "app/dialogs/user_dialogs.h"
#include "app/qt_text.h"
#include "base/number_format.h"
#include "data/reference_values.h"
#include "frame/application_state.h"
#include "plot/bar_chart.h"
#include "plot/plot_window.h"
#include "signal/replay_controller.h"
#include "views/signal_feed.h"

namespace k470::app {

namespace {

constexpr double kDefaultExposureHours = 8.0;
constexpr double kBandSpanDb = 100.0;  // of the band chart, below a top that holds the highest band

}  // namespace

bool VibrationPage::Offered(const SignalSourceRef& source) {
    return acoustics::accelerationUnit(source.context(0).units);
}

VibrationPage::VibrationPage(const SessionEnv& env, PageContext& context, SignalSourceRef source,
                             QWidget* parent)
    : SignalAnalysisPage(context, views::PageKind::Vibration, parent), env_(env), source_(source) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("vibrationKind"));
    kind_->addItem(tr("Whole-body (ISO 2631-1)"), static_cast<int>(acoustics::VibrationKind::WholeBody));
    kind_->addItem(tr("Hand-arm (ISO 5349-1)"), static_cast<int>(acoustics::VibrationKind::HandArm));
    // A recording of a vibration meter's kind is measured as that kind to begin with.
    if (const ReplayController* replay = source_.recordings())
        if (auto k = acoustics::vibrationKindOfType(replay->recordDeviceType()))
            kind_->setCurrentIndex(kind_->findData(static_cast<int>(*k)));
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
        fillWeightings();
        Restart();
    });
    row->addWidget(kind_);
    weighting_ = new QComboBox(this);
    weighting_->setObjectName(QStringLiteral("vibrationWeighting"));
    weighting_->setToolTip(tr("The summary for health, or the figures of one weighting on every axis"));
    connect(weighting_, &QComboBox::currentIndexChanged, this, [this] {
        fresh_ = true;
        Refresh();
    });
    row->addWidget(weighting_);
    row->addWidget(new QLabel(tr("Exposure per day [h]"), this));
    exposure_ = new QDoubleSpinBox(this);
    exposure_->setObjectName(QStringLiteral("vibrationExposure"));
    exposure_->setRange(0.0, 24.0);
    exposure_->setDecimals(2);
    exposure_->setSpecialValueText(tr("none"));
    exposure_->setValue(kDefaultExposureHours);
    connect(exposure_, &QDoubleSpinBox::valueChanged, this, [this] {
        fresh_ = true;
        Refresh();
    });
    row->addWidget(exposure_);
    row->addStretch(1);
    auto* copy = new QPushButton(tr("Copy"), this);
    copy->setToolTip(tr("Copy the figures as CSV (as k470-cli vibration --summary)"));
    connect(copy, &QPushButton::clicked, this, [this] { CopyToClipboard(); });
    row->addWidget(copy);
    if (source_.recordings()) {
        records_ = new QPushButton(tr("Make vibration records..."), this);
        connect(records_, &QPushButton::clicked, this, [this] { MakeVibrationRecords(); });
        row->addWidget(records_);
    }
    column->addLayout(row);
    state_ = new QLabel(this);
    column->addWidget(state_);
    table_ = new QTableWidget(0, 3, this);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    column->addWidget(table_, 1);
    column->addLayout(bandRow());
    fillWeightings();
    Restart();
}

QLayout* VibrationPage::bandRow() {
    auto* row = new QVBoxLayout;
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(tr("1/3-octave bands of"), this));
    axis_ = new QComboBox(this);
    axis_->setObjectName(QStringLiteral("vibrationAxis"));
    for (const QString& a : {tr("axis x (channel 1)"), tr("axis y (channel 2)"), tr("axis z (channel 3)")})
        axis_->addItem(a);
    connect(axis_, &QComboBox::currentIndexChanged, this, [this] { showBands(measured()); });
    choice->addWidget(axis_);
    choice->addStretch(1);
    row->addLayout(choice);
    plot_ = new plot::PlotWindow(this);
    plot_->setMinimumSize(400, 200);
    bands_ = &plot_->Add<plot::BarChart>(QRect(0, 0, 400, 200));
    bands_->SetTitle(tr("Band r.m.s. (unweighted)"));
    bands_->SetAxisTitles(tr("Freq band [Hz] "), tr("Level [dB re 1 \u00B5m/s\u00B2]"));
    plot_->Fill(*bands_, QSize(200, 100));
    row->addWidget(plot_, 1);
    return row;
}

void VibrationPage::fillWeightings() {
    const QSignalBlocker quiet(weighting_);
    const QString was = weighting_->currentText();
    weighting_->clear();
    weighting_->addItem(tr("Summary"), -1);
    for (acoustics::VibrationWeighting w : acoustics::vibrationKindInfo(kind()).weightings)
        weighting_->addItem(qs(acoustics::weightingName(w)), static_cast<int>(w));
    weighting_->setCurrentIndex(std::max(0, weighting_->findText(was)));
}

std::optional<acoustics::VibrationWeighting> VibrationPage::weighting() const {
    const int w = weighting_->currentData().toInt();
    if (w < 0) return std::nullopt;
    return static_cast<acoustics::VibrationWeighting>(w);
}

acoustics::VibrationKind VibrationPage::kind() const {
    return static_cast<acoustics::VibrationKind>(kind_->currentData().toInt());
}

std::optional<double> VibrationPage::exposureHours() const {
    if (!(exposure_->value() > 0.0)) return std::nullopt;
    return exposure_->value();
}

void VibrationPage::Restart() {
    analyser_.reset();
    problem_.clear();
    fresh_ = true;
    const acoustics::MeasurementContext context = source_.context(0);
    if (!(context.sampleRate > 0.0)) return;
    auto made = acoustics::VibrationAnalyser::Create(kind(), context, {1, 2, 3}, 0.0);
    if (!made) {
        problem_ = qs(made.error().message);
        return;
    }
    analyser_.emplace(std::move(*made));
    Refresh();
}

void VibrationPage::Feed(std::span<const double> frames) {
    if (!analyser_) return;
    constexpr size_t n = views::SignalFeed::kChannels;
    const size_t count = frames.size() / n;
    std::vector<std::vector<double>> axes(n, std::vector<double>(count));
    for (size_t i = 0; i < count; ++i)
        for (size_t k = 0; k < n; ++k) axes[k][i] = frames[i * n + k];
    const std::span<const double> blocks[] = {axes[0], axes[1], axes[2]};
    if (Status s = analyser_->process(blocks, [](const acoustics::VibrationInterval&) { return Status{}; });
        !s)
        problem_ = qs(s.error().message);
    fresh_ = true;
}

void VibrationPage::MakeVibrationRecords() {
    if (!source_.recordings() || source_.path.empty()) return;
    const std::optional<double> interval = AskRecordInterval(env_);
    if (!interval) return;
    const QString out = env_.dialogs.askSavePath(
        tr("Make vibration records"), qs(source_.proposedOutput("_vibration.bin", "vibration.bin")),
        tr("Binary files (*.bin)") + QStringLiteral(";;") + tr("All Files (*)"));
    if (out.isEmpty()) return;
    acoustics::VibrationJob job;
    job.input = source_.path;
    job.options = acoustics::SoundFileInputOptions(env_.frame.store(), source_.path);
    job.kind = kind();
    job.intervalSeconds = *interval;
    BatchProgress progress(tr("Making vibration records..."), 100, env_.window, env_.dialogs.showProgress);
    const auto s = acoustics::writeVibrationRecords(
        job, out.toStdString(), [&progress](int, uint64_t frames, uint64_t total) {
            return progress.Step(total > 0 ? static_cast<int>(frames * 100 / total) : 0);
        });
    progress.Finish();
    if (!s) {
        // A cancel is no failure; either way the shared output left no file.
        if (!progress.cancelled()) env_.dialogs.showError(qs(s.error().message));
        return;
    }
    env_.observer.OpenPathLater(out.toStdString());
}

std::optional<acoustics::VibrationInterval> VibrationPage::measured() const {
    if (!analyser_) return std::nullopt;
    acoustics::VibrationInterval whole = analyser_->current();
    if (!(whole.durationSeconds > 0.0)) return std::nullopt;
    return whole;
}

std::vector<acoustics::SummaryRow> VibrationPage::summary() const {
    const auto whole = measured();
    return whole ? acoustics::vibrationSummary(*whole, kind(), exposureHours())
                 : std::vector<acoustics::SummaryRow>{};
}

std::vector<QStringList> VibrationPage::tableRows(const acoustics::VibrationInterval& whole) const {
    std::vector<QStringList> rows;
    const auto w = weighting();
    if (!w) {
        for (const acoustics::SummaryRow& r : acoustics::vibrationSummary(whole, kind(), exposureHours()))
            rows.push_back({qs(r.quantity), qs(formatGeneral(r.value, 4)), qs(unitShown(r.unit))});
        return rows;
    }
    // The figures as the CSV of the command writes them, one row per axis.
    const auto text = [](double v) { return qs(acoustics::VibrationValueText(v)); };
    for (const acoustics::ChannelVibration& c : whole.channels)
        if (const acoustics::VibrationReading* r = acoustics::WeightedReading(c, kind(), *w))
            rows.push_back({QStringLiteral("xyz").mid(c.channel - 1, 1), text(r->rms), text(r->peak),
                            text(r->mtvv), text(r->vdv), text(r->crestFactor())});
    return rows;
}

void VibrationPage::showBands(const std::optional<acoustics::VibrationInterval>& whole) {
    std::vector<double> levels;
    QStringList labels;
    const int axis = axis_->currentIndex() + 1;
    if (whole)
        for (const acoustics::ChannelVibration& c : whole->channels)
            if (c.channel == axis) {
                const acoustics::BandLevels b = acoustics::thirdOctaveLevels(c, kind());
                levels = b.levels;
                for (const std::string& l : b.labels) labels << qs(l);
            }
    double top = 0.0;
    for (double l : levels) top = std::max(top, std::isfinite(l) ? l : 0.0);
    top = 10.0 * std::ceil(top / 10.0) + 10.0;  // room for the highest bar's value above it
    for (double& l : levels)
        if (!std::isfinite(l)) l = top - kBandSpanDb;
    bands_->SetBandLabels(labels);
    bands_->SetValueRange(top - kBandSpanDb, top);
    bands_->SetBands(std::move(levels), false);
    plot_->scheduleRedraw();
}

void VibrationPage::Refresh() {
    if (!fresh_) return;
    fresh_ = false;
    const std::optional<acoustics::VibrationInterval> whole = measured();
    state_->setText(!problem_.isEmpty() ? problem_
                    : !whole            ? tr("No signal has arrived yet.")
                                        : tr("Since the start: %1 s").arg(whole->durationSeconds, 0, 'f', 1));
    const std::vector<QStringList> rows = whole ? tableRows(*whole) : std::vector<QStringList>{};
    const QStringList headings = weighting() ? QStringList{tr("Axis"),
                                                           tr("r.m.s. [m/s\u00B2]"),
                                                           tr("Peak [m/s\u00B2]"),
                                                           tr("MTVV [m/s\u00B2]"),
                                                           tr("VDV [m/s^1.75]"),
                                                           tr("Crest factor")}
                                             : QStringList{tr("Quantity"), tr("Value"), tr("Unit")};
    table_->setColumnCount(static_cast<int>(headings.size()));
    table_->setHorizontalHeaderLabels(headings);
    table_->setRowCount(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < rows[i].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[i][c]);
            if (c > 0 && (weighting() || c == 1)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(static_cast<int>(i), c, item);
        }
    showBands(whole);
}

QString VibrationPage::ClipboardText() const {
    if (const auto w = weighting()) {
        const auto whole = measured();
        if (!whole) return {};
        std::string csv = acoustics::VibrationCsvHeader();
        acoustics::AppendVibrationCsvRows(csv, *whole, kind(), *w);
        return qs(csv);
    }
    const std::vector<acoustics::SummaryRow> rows = summary();
    return rows.empty() ? QString() : qs(acoustics::SummaryCsv(rows));
}

}  // namespace k470::app
