// Recorder: datarefs sampled on the simulator's thread, handed as rows to a writer thread of its
// own, which formats them and appends them to a CSV file.
#pragma once

#include "kolv/src/util/channel.h"
#include "kolv/src/util/result.h"
#include "twkcommon/src/search/ref.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace twk {

// A CSV cell: as it is, or quoted (inner quotes doubled) when it holds a comma, a quote or a line
// break, or when always_quote says so.
std::string csv_cell(std::string_view text, bool always_quote = false);
// One row of cells joined by commas and ended by a line feed. Each value takes its number of
// cells in `widths`: an array one per element (empty past its end, cut at the width), anything
// else one; an absent value (the dataref is gone) empty cells.
std::string csv_row(double time, const std::vector<std::optional<DatarefValue>>& values,
                    const std::vector<std::size_t>& widths);
// The header: "time", then a cell per column, "name[0]", "name[1]", ... for each element of an
// array column of that width.
std::string csv_header(const std::vector<std::shared_ptr<RefRecord>>& columns,
                       const std::vector<std::size_t>& widths);
// "recording-YYYY-MM-DD_HH-MM-SS.csv" for a local date and time.
std::string recording_file_name(const std::tm& local);
// Creates an empty file named file_name in the folder, or, when that name is taken, the same name
// with "-2", "-3"... before the extension (up to MAX_NAME_SUFFIX); an existing file is never
// opened. suffix is the first one tried (1: the name itself) and becomes the one used.
inline constexpr int MAX_NAME_SUFFIX = 1000;
kolv::Result<std::filesystem::path> create_recording_file(const std::filesystem::path& folder,
                                                          std::string_view file_name, int& suffix);
// The local date and time now.
std::tm local_time_now();

class Recorder {
public:
    // More columns than this are refused: a row would cost more than a frame can spare.
    static constexpr std::size_t MAX_COLUMNS = 500;
    // Arrays are recorded up to this many elements.
    static constexpr std::size_t MAX_ELEMENTS = ARRAY_PREFIX_ELEMENTS;
    // Samples a second at most; 0 samples every frame.
    static constexpr float MAX_RATE = 50.0f;

    struct Status {
        std::filesystem::path path;
        std::uint64_t rows = 0;
        std::uint64_t bytes = 0;
        bool recording = false;
        // Why the last recording stopped by itself.
        std::optional<std::string> error;
    };

    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    // Stops a recording, waiting for its rows to be written.
    ~Recorder();

    // A dataref joins the columns; refused (with the reason) for one already in, one without a
    // value, or past MAX_COLUMNS. While recording, the file is closed and the recording goes on
    // in a new one with the new columns, so that every file has one header for all its rows.
    kolv::Result<void> add(std::shared_ptr<RefRecord> record);
    // The dataref leaves the columns, while recording as add does; with no column left the
    // recording stops.
    void remove(const RefRecord& record);
    const std::vector<std::shared_ptr<RefRecord>>& columns() const { return columns_; }

    // Samples per second (1 to MAX_RATE), or 0 for every frame.
    void set_rate(float per_second);
    float rate() const { return rate_; }

    // Starts writing to a new file in the folder (made when missing); refused with the reason
    // when it cannot be opened or there is nothing to record. When the columns change, the
    // recording goes on in files named as this one with "-2", "-3", ... before ".csv".
    kolv::Result<void> start(const std::filesystem::path& folder, std::string_view file_name);
    // Ends the recording; the writer finishes the rows already taken.
    void stop();
    bool recording() const { return writer_ != nullptr; }

    // Once per frame, at the simulator's elapsed time: takes a row when one is due. A writer
    // that failed ends the recording here.
    void run_frame(double elapsed_time);
    Status status() const;

private:
    struct Row {
        double time;
        std::vector<std::optional<DatarefValue>> values;
    };
    // What the writer thread shares with the simulator's thread.
    struct Progress {
        std::atomic<std::uint64_t> rows{0};
        std::atomic<std::uint64_t> bytes{0};
        std::atomic<bool> failed{false};
        std::mutex mutex;
        std::string error;
    };
    struct Writer {
        kolv::Sender<Row> rows;
        std::shared_ptr<Progress> progress;
        std::thread thread;
    };

    static void write_rows(const std::filesystem::path& path, const std::string& header,
                           const std::vector<std::size_t>& widths, kolv::Receiver<Row> rows,
                           std::shared_ptr<Progress> progress);
    void end_writer();
    // Starts the writer on a file just made.
    void open_file(const std::filesystem::path& path);
    // After the columns changed while recording: the next part's file, or the end.
    void next_part();

    std::vector<std::shared_ptr<RefRecord>> columns_;
    float rate_ = 0.0f;
    std::optional<double> last_sample_;
    std::unique_ptr<Writer> writer_;
    std::filesystem::path path_;
    // The recording's first file, and which part of it is written now (1 for that file).
    std::filesystem::path first_path_;
    int part_ = 1;
    std::shared_ptr<Progress> last_progress_;
    std::optional<std::string> error_;
};

} // namespace twk
