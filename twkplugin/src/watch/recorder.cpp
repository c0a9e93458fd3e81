// Recorder: the CSV text, the columns, sampling at the chosen rate, and the writer thread.
#include "twkplugin/src/watch/recorder.h"

#include "kolv/src/xplog.h"
#include "twkcommon/src/search/format.h"
#include "twkplugin/src/watch/freezes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace twk {

std::string csv_cell(std::string_view text, bool always_quote) {
    if (!always_quote && text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string csv_row(double time, const std::vector<std::optional<DatarefValue>>& values) {
    std::string out = compact_fp_string(time);
    for (const auto& value : values) {
        out += ',';
        if (!value)
            continue;
        const auto kind = value->kind();
        const bool array =
            kind == DatarefValue::Kind::FloatArray || kind == DatarefValue::Kind::IntArray;
        out += csv_cell(value_display_string(*value), array);
    }
    out += '\n';
    return out;
}

std::tm local_time_now() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

std::string recording_file_name(const std::tm& local) {
    char text[64];
    std::snprintf(text, sizeof text, "recording-%04d-%02d-%02d_%02d-%02d-%02d.csv",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    return text;
}

Recorder::~Recorder() {
    end_writer();
}

kolv::Result<void> Recorder::add(std::shared_ptr<RefRecord> record) {
    if (!record || record->get_value().as_dataref() == nullptr || record->is_ignored())
        return kolv::make_error("Only datarefs with a value can be recorded.");
    if (recording())
        return kolv::make_error("Stop the recording before adding datarefs.");
    if (std::find(columns_.begin(), columns_.end(), record) != columns_.end())
        return kolv::make_error(std::string(record->get_name()) + " is already recorded.");
    if (columns_.size() >= MAX_COLUMNS)
        return kolv::make_error("At most " + std::to_string(MAX_COLUMNS) +
                                " datarefs can be recorded at once.");
    columns_.push_back(std::move(record));
    return {};
}

void Recorder::set_rate(float per_second) {
    rate_ = per_second > 0 ? std::clamp(per_second, 1.0f, MAX_RATE) : 0.0f;
}

kolv::Result<void> Recorder::start(const std::filesystem::path& folder,
                                   std::string_view file_name) {
    if (recording())
        return {};
    if (columns_.empty())
        return kolv::make_error("Add datarefs to record first.");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path path = folder / std::filesystem::path(std::string(file_name));
    // Opened here so that a folder that cannot be written is said at once, in the window.
    if (std::ofstream probe(path, std::ios::binary | std::ios::trunc); !probe)
        return kolv::make_error("Cannot write " + path.string() + ": the folder is not writable.");
    std::string header = "time";
    for (const auto& record : columns_)
        header += ',' + csv_cell(record->get_name());
    header += '\n';
    auto [sender, receiver] = kolv::make_channel<Row>();
    writer_ = std::make_unique<Writer>();
    writer_->rows = std::move(sender);
    writer_->progress = std::make_shared<Progress>();
    writer_->thread =
        std::thread(write_rows, path, std::move(header), std::move(receiver), writer_->progress);
    last_progress_ = writer_->progress;
    path_ = path;
    error_.reset();
    last_sample_.reset();
    TWK_INFO("Recording to ", path.string());
    return {};
}

void Recorder::stop() {
    end_writer();
}

void Recorder::end_writer() {
    if (!writer_)
        return;
    // Dropping the sender lets the writer drain the queue and finish.
    writer_->rows = kolv::Sender<Row>();
    if (writer_->thread.joinable())
        writer_->thread.join();
    if (writer_->progress->failed) {
        std::lock_guard lock(writer_->progress->mutex);
        error_ = writer_->progress->error;
    }
    writer_.reset();
}

void Recorder::run_frame(double elapsed_time) {
    if (!writer_)
        return;
    if (writer_->progress->failed) {
        end_writer();
        TWK_ERROR("Recording stopped: ", error_.value_or(""));
        return;
    }
    if (rate_ > 0 && last_sample_ && elapsed_time >= *last_sample_ &&
        elapsed_time - *last_sample_ < 1.0 / rate_)
        return;
    last_sample_ = elapsed_time;
    Row row{elapsed_time, {}};
    row.values.reserve(columns_.size());
    for (const auto& record : columns_) {
        const auto* dataref = record->get_value().as_dataref();
        row.values.push_back(
            read_dataref_value(dataref->dataref, dataref->value.kind(), MAX_ELEMENTS));
    }
    (void)writer_->rows.send(std::move(row));
}

Recorder::Status Recorder::status() const {
    Status status;
    status.path = path_;
    status.recording = recording();
    status.error = error_;
    if (last_progress_) {
        status.rows = last_progress_->rows;
        status.bytes = last_progress_->bytes;
    }
    return status;
}

void Recorder::write_rows(std::filesystem::path path, std::string header, kolv::Receiver<Row> rows,
                          std::shared_ptr<Progress> progress) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto fail = [&] {
        std::lock_guard lock(progress->mutex);
        progress->error =
            "Writing " + path.string() + " failed (is the disk full?); the recording stopped.";
        progress->failed = true;
    };
    std::uint64_t bytes = 0;
    const auto write = [&](const std::string& text) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        bytes += text.size();
    };
    write(header);
    // Every batch of rows taken is flushed before the writer waits again, so rows reach the
    // file within the frame they were taken in, far inside a second.
    for (;;) {
        auto row = rows.recv();
        if (!row)
            break;
        std::uint64_t taken = 0;
        write(csv_row(row->time, row->values));
        ++taken;
        for (auto more = rows.try_recv(); more; more = rows.try_recv()) {
            write(csv_row(more.value().time, more.value().values));
            ++taken;
        }
        out.flush();
        if (!out) {
            fail();
            return;
        }
        progress->rows += taken;
        progress->bytes = bytes;
    }
    out.flush();
    if (!out)
        fail();
    progress->bytes = bytes;
}

} // namespace twk
