// Recorder: the CSV text, the columns, sampling at the chosen rate, and the writer thread.
#include "twkplugin/src/watch/recorder.h"

#include "kolv/src/os/file_open.h"
#include "kolv/src/xplog.h"
#include "twkcommon/src/search/format.h"
#include "twkplugin/src/watch/freezes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace twk {

// Samples datarefs on the calling thread and writes them as CSV on a thread of its own. start()
// makes the file and open_file() launches a writer with a fixed header and fixed widths;
// run_frame() then sends rows through a channel, and end_writer() closes that channel and joins
// the thread. A change of columns while recording goes through next_part(), which ends the writer
// before it opens the next file. Besides the channel, the threads share only Progress: atomic
// counts and a failure flag, and an error text under a mutex.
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

namespace {

// Header, rows and widths all ask this one question, so they agree on which columns spread over
// several cells.
bool is_number_array(DatarefValue::Kind kind) {
    return kind == DatarefValue::Kind::FloatArray || kind == DatarefValue::Kind::IntArray;
}

} // namespace

// With widths {3, 1}, an absent first value and a present second one, the row is the time, three
// bare commas, then a comma and the second cell, so later columns stay under their headers.
std::string csv_row(double time, const std::vector<std::optional<DatarefValue>>& values,
                    const std::vector<std::size_t>& widths) {
    std::string out = compact_fp_string(time);
    for (std::size_t column = 0; column < values.size(); ++column) {
        const auto& value = values[column];
        // A column with no entry in widths takes one cell.
        const std::size_t width = column < widths.size() ? widths[column] : 1;
        if (!value) {
            out.append(width, ',');
        } else if (is_number_array(value->kind())) {
            for (std::size_t i = 0; i < width; ++i)
                out += ',' + value_element_string(*value, i);
        } else {
            out += ',' + csv_cell(value_export_string(*value));
        }
    }
    out += '\n';
    return out;
}

// Unlike csv_row, this reads widths without a bounds check for array columns, so widths must have
// an entry for each of them. An array "a" of width 2 gives the cells a[0] and a[1].
std::string csv_header(const std::vector<std::shared_ptr<RefRecord>>& columns,
                       const std::vector<std::size_t>& widths) {
    std::string header = "time";
    for (std::size_t column = 0; column < columns.size(); ++column) {
        const std::string name(columns[column]->get_name());
        const auto* dataref = columns[column]->get_value().as_dataref();
        if (dataref == nullptr || !is_number_array(dataref->value.kind())) {
            header += ',' + csv_cell(name);
            continue;
        }
        for (std::size_t i = 0; i < widths[column]; ++i)
            header += ',' + csv_cell(name + "[" + std::to_string(i) + "]");
    }
    header += '\n';
    return header;
}

// Both variants fill the caller's own tm instead of the static buffer that std::localtime shares
// between calls; they take their arguments in opposite order.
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

// tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
std::string recording_file_name(const std::tm& local) {
    char text[64];
    std::snprintf(text, sizeof text, "recording-%04d-%02d-%02d_%02d-%02d-%02d.csv",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    return text;
}

kolv::Result<std::filesystem::path> create_recording_file(const std::filesystem::path& folder,
                                                          std::string_view file_name, int& suffix) {
    const std::filesystem::path first = folder / std::filesystem::path(std::string(file_name));
    const std::string stem = first.stem().string();
    const std::string extension = first.extension().string();
    // Created exclusively, so that a file of the same name (two recordings started within a
    // second) is never replaced; it gets the next free suffix instead.
    for (; suffix <= MAX_NAME_SUFFIX; ++suffix) {
        // For "a.csv" and suffix 2 this tries a-2.csv, then a-3.csv while names are taken. suffix
        // is the caller's variable, so on return it holds the number used.
        const std::filesystem::path path =
            suffix == 1 ? first : folder / kolv::concat(stem, "-", suffix, extension);
        if (kolv::create_new_file(path))
            return path;
        // errno is read right after the failed call, before anything else can overwrite it. Only a
        // taken name is worth another try; other errors end the search at once.
        if (errno != EEXIST)
            return kolv::make_error("Cannot write " + path.string() +
                                    ": the folder is not writable.");
    }
    return kolv::make_error("Cannot write " + first.string() + ": " +
                            std::to_string(MAX_NAME_SUFFIX) + " files of that name exist.");
}

Recorder::~Recorder() {
    end_writer();
}

kolv::Result<void> Recorder::add(std::shared_ptr<RefRecord> record) {
    if (!record || record->get_value().as_dataref() == nullptr || record->is_ignored())
        return kolv::make_error("Only datarefs with a value can be recorded.");
    // Compares pointers, so the same record object is refused, not another record of the same
    // name.
    if (std::find(columns_.begin(), columns_.end(), record) != columns_.end())
        return kolv::make_error(std::string(record->get_name()) + " is already recorded.");
    if (columns_.size() >= MAX_COLUMNS)
        return kolv::make_error("At most " + std::to_string(MAX_COLUMNS) +
                                " datarefs can be recorded at once.");
    // The column goes in before next_part(), which builds the new file's header from columns_.
    columns_.push_back(std::move(record));
    next_part();
    return {};
}

void Recorder::remove(const RefRecord& record) {
    // A record that was not among the columns leaves the current file going.
    if (std::erase_if(columns_, [&](const auto& r) { return r.get() == &record; }) != 0)
        next_part();
}

void Recorder::next_part() {
    if (!recording())
        return;
    // Copied because open_file() replaces path_, and the log line below still needs the old one.
    const std::filesystem::path previous = path_;
    // Joins the writer first, so the row count read next is final. last_progress_ outlives the
    // writer and can still be read.
    end_writer();
    const std::uint64_t rows = last_progress_->rows;
    if (columns_.empty()) {
        TWK_INFO("Recording stopped: no dataref is left to record; ", rows, " rows in ",
                 previous.string());
        return;
    }
    // Never over a file already there: a part of an earlier recording may have the name.
    ++part_;
    // Names are built on first_path_, not on path_, so suffixes do not pile up from part to part.
    // part_ is already raised: the first change tries "-2", and a taken name moves part_ further
    // on.
    auto created =
        create_recording_file(first_path_.parent_path(), first_path_.filename().string(), part_);
    // The old writer has already ended, so the recording is over here; the columns stay as
    // changed, and the reason is given by status().
    if (!created) {
        error_ = created.error_text();
        TWK_ERROR("Recording stopped: ", *error_);
        return;
    }
    const std::filesystem::path path = std::move(created).value();
    open_file(path);
    TWK_INFO("Recording goes on in ", path.string(), " with ", columns_.size(), " columns; ", rows,
             " rows are in ", previous.string());
}

// 0, negative rates and NaN all mean every frame; 0.3 becomes 1, and 80 becomes MAX_RATE.
void Recorder::set_rate(float per_second) {
    rate_ = per_second > 0 ? std::clamp(per_second, 1.0f, MAX_RATE) : 0.0f;
}

kolv::Result<void> Recorder::start(const std::filesystem::path& folder,
                                   std::string_view file_name) {
    // Starting twice is no error: the running recording and its file are left alone.
    if (recording())
        return {};
    if (columns_.empty())
        return kolv::make_error("Add datarefs to record first.");
    // The error code is not looked at: if the folder could not be made, creating the file in it
    // fails and gives the reason.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int suffix = 1;
    auto created = create_recording_file(folder, file_name, suffix);
    if (!created)
        return kolv::make_error(created.error_text());
    const std::filesystem::path path = std::move(created).value();
    open_file(path);
    first_path_ = path;
    part_ = 1;
    TWK_INFO("Recording to ", path.string());
    return {};
}

void Recorder::open_file(const std::filesystem::path& path) {
    // An array takes a column per element it has now; a later longer array is cut to them.
    std::vector<std::size_t> widths;
    // An array that is empty now still gets one column, and a long one stops at MAX_ELEMENTS.
    for (const auto& record : columns_) {
        const auto* dataref = record->get_value().as_dataref();
        widths.push_back(dataref && is_number_array(dataref->value.kind())
                             ? std::clamp<std::size_t>(record->get_array_length(), 1, MAX_ELEMENTS)
                             : 1);
    }
    // Built before widths is moved into the thread, and on this thread, so the writer never
    // touches the records.
    std::string header = csv_header(columns_, widths);
    auto [sender, receiver] = kolv::make_channel<Row>();
    writer_ = std::make_unique<Writer>();
    writer_->rows = std::move(sender);
    writer_->progress = std::make_shared<Progress>();
    // std::thread copies or moves its arguments into storage of its own, so the reference
    // parameters of write_rows do not refer to locals of this function.
    writer_->thread = std::thread(write_rows, path, std::move(header), std::move(widths),
                                  std::move(receiver), writer_->progress);
    // Shared, so that status() can report rows and bytes after the writer is gone.
    last_progress_ = writer_->progress;
    path_ = path;
    error_.reset();
    // With no last sample, the first frame of the new file takes a row whatever the rate.
    last_sample_.reset();
}

void Recorder::stop() {
    end_writer();
}

// Blocks the calling thread until the queued rows are written. Without a writer it does nothing,
// so stop() and the destructor may call it at any time.
void Recorder::end_writer() {
    if (!writer_)
        return;
    // Dropping the sender lets the writer drain the queue and finish.
    writer_->rows = kolv::Sender<Row>();
    if (writer_->thread.joinable())
        writer_->thread.join();
    // Read after the join, when the writer can no longer fail, and before the reset drops the
    // Writer.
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
        // Comes before the log line, since it is what copies the writer's error into error_.
        end_writer();
        TWK_ERROR("Recording stopped: ", error_.value_or(""));
        return;
    }
    // At rate 10 a row is due every 0.1 s: after one at 5.00, a frame at 5.06 is skipped and one
    // at 5.12 is taken, and the next wait counts from 5.12. A clock that ran backwards takes a row
    // at once.
    if (rate_ > 0 && last_sample_ && elapsed_time >= *last_sample_ &&
        elapsed_time - *last_sample_ < 1.0 / rate_)
        return;
    last_sample_ = elapsed_time;
    Row row{elapsed_time, {}};
    row.values.reserve(columns_.size());
    // One value per column in the order of columns_, which the open file's header and widths
    // follow too, as each change of columns while recording starts a new file.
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
    // Null until the first recording starts; afterwards the counts of the last one stay readable.
    if (last_progress_) {
        status.rows = last_progress_->rows;
        status.bytes = last_progress_->bytes;
    }
    return status;
}

void Recorder::write_rows(const std::filesystem::path& path, const std::string& header,
                          const std::vector<std::size_t>& widths, kolv::Receiver<Row> rows,
                          std::shared_ptr<Progress> progress) {
    // Binary mode keeps line feeds as they are on Windows too, so the bytes counted here match the
    // file's size.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::uint64_t bytes = 0;
    // What reached the file whole: the header and the rows of every batch flushed.
    std::uint64_t flushed = 0;
    // With 40 bytes flushed and the next batch failing after 130 more, the file is cut back to 40.
    // The stream is closed first, so it cannot write again after the cut.
    const auto fail = [&] {
        // A batch cut off midway would leave half a row at the end: the file keeps whole rows.
        out.close();
        std::error_code ignored;
        std::filesystem::resize_file(path, flushed, ignored);
        progress->bytes = flushed;
        std::lock_guard lock(progress->mutex);
        progress->error =
            "Writing " + path.string() + " failed (is the disk full?); the recording stopped.";
        // Set last, so whoever sees the flag finds the error text complete.
        progress->failed = true;
    };
    // Checks nothing itself: a stream that failed stays failed, so the test after each flush
    // catches it.
    const auto write = [&](const std::string& text) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        bytes += text.size();
    };
    write(header);
    out.flush();
    if (!out) {
        fail();
        return;
    }
    flushed = bytes;
    progress->bytes = bytes;
    // Every batch of rows taken is flushed before the writer waits again, so rows reach the
    // file within the frame they were taken in, far inside a second.
    for (;;) {
        // Waits for a row; an empty result means the sender is gone and the queue is drained.
        auto row = rows.recv();
        if (!row)
            break;
        std::uint64_t taken = 0;
        write(csv_row(row->time, row->values, widths));
        ++taken;
        // Takes whatever else is queued without waiting, so a backlog costs one flush and not one
        // per row.
        for (auto more = rows.try_recv(); more; more = rows.try_recv()) {
            write(csv_row(more.value().time, more.value().values, widths));
            ++taken;
        }
        out.flush();
        if (!out) {
            fail();
            return;
        }
        // The counts move only after a good flush, so status() does not count rows still in the
        // buffer.
        flushed = bytes;
        progress->rows += taken;
        progress->bytes = bytes;
    }
    out.flush();
    if (!out)
        fail();
    progress->bytes = bytes;
}

} // namespace twk
